#include "VyrQelTopOperDeleteFillets.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperDeleteFillets, VyrQelTopOperator, "VyrQelTopOperator006");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperDeleteFillets);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperDeleteFillets::VyrQelTopOperDeleteFillets() : VyrQelTopOperator(6)
{
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperDeleteFillets::~VyrQelTopOperDeleteFillets() = default;

void VyrQelTopOperDeleteFillets::SetFaces(const VyrQelListOfTopologicalObject*)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperDeleteFillets::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteFillets::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteFillets::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteFillets::Run() { return VYR_NOT_YET("topology operators"); }
