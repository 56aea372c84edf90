#include "VyrQelTopOperInactivateInclusions.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateInclusions, VyrQelTopOperator, "VyrQelTopOperator003");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateInclusions);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperInactivateInclusions::VyrQelTopOperInactivateInclusions() : VyrQelTopOperator(3)
{
  SetRecordVersions(3, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperInactivateInclusions::~VyrQelTopOperInactivateInclusions() = default;

void VyrQelTopOperInactivateInclusions::ResetOperator() { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperInactivateInclusions::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateInclusions::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateInclusions::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateInclusions::Run() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateInclusions::DeleteFaces(VyrQelListOfTopologicalObject&, int)
{
  return VYR_NOT_YET("topology operators");
}

void VyrQelTopOperInactivateInclusions::ReleaseComponents() { VYR_NOT_YET("topology operators"); }
