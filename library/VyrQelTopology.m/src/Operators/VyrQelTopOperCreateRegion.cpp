#include "VyrQelTopOperCreateRegion.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateRegion, VyrQelTopOperator, "VyrQelTopOperator039");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateRegion);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateRegion::VyrQelTopOperCreateRegion() : VyrQelTopOperator(39)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateRegion::SetOperands(VyrQelTopVolume*) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateRegion::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateRegion::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateRegion::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateRegion::Run() { return VYR_NOT_YET("topology operators"); }
