#include "VyrQelTopOperSetSpecFlag.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperSetSpecFlag, VyrQelTopOperator, "VyrQelTopOperator028");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperSetSpecFlag);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperSetSpecFlag::VyrQelTopOperSetSpecFlag() : VyrQelTopOperator(28)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperSetSpecFlag::~VyrQelTopOperSetSpecFlag() = default;

void VyrQelTopOperSetSpecFlag::SetOperands(unsigned char) { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperSetSpecFlag::AddObject(VyrQelTopologicalObject*, int)
{
  return VYR_NOT_YET("topology operators");
}

void VyrQelTopOperSetSpecFlag::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperSetSpecFlag::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperSetSpecFlag::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperSetSpecFlag::Run() { return VYR_NOT_YET("topology operators"); }
