#include "VyrQelTopOperInactivateEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateEdge, VyrQelTopOperator, "VyrQelTopOperator033");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperInactivateEdge::VyrQelTopOperInactivateEdge() : VyrQelTopOperator(33)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperInactivateEdge::SetOperands(VyrQelTopEdge*, int, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperInactivateEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateEdge::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperInactivateEdge::IsInactivable(VyrQelTopEdge*)
{
  VYR_NOT_YET("topology operators");
  return false;
}

bool VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(VyrQelTopEdge*, unsigned char, unsigned char)
{
  VYR_NOT_YET("topology operators");
  return false;
}

HRESULT VyrQelTopOperInactivateEdge::Inactivate() { return VYR_NOT_YET("topology operators"); }
