#include "VyrQelTopOperIdentify2DHoles.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperIdentify2DHoles, VyrQelTopOperator, "VyrQelTopOperator012");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperIdentify2DHoles);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperIdentify2DHoles::VyrQelTopOperIdentify2DHoles() : VyrQelTopOperator(12)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperIdentify2DHoles::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperIdentify2DHoles::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperIdentify2DHoles::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperIdentify2DHoles::Run() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperIdentify2DHoles::ComputeHoleSides(VyrQelTopFaceContour*)
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperIdentify2DHoles::IdentifyHoleShape(VyrQelTopFaceContour*)
{
  return VYR_NOT_YET("topology operators");
}
