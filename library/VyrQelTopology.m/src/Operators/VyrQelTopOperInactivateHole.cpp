#include "VyrQelTopOperInactivateHole.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateHole, VyrQelTopOperator, "VyrQelTopOperator035");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateHole);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperInactivateHole::VyrQelTopOperInactivateHole() : VyrQelTopOperator(35)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperInactivateHole::SetOperands(VyrQelTopFaceContour*, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperInactivateHole::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateHole::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateHole::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperInactivateHole::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperInactivateHole::IsInactivable(VyrQelTopFaceContour*)
{
  VYR_NOT_YET("topology operators");
  return false;
}

HRESULT VyrQelTopOperInactivateHole::ActivateFace(VyrQelTopFace*)
{
  return VYR_NOT_YET("topology operators");
}

short VyrQelTopOperInactivateHole::InactivateFace(VyrQelTopFace*, int, int)
{
  VYR_NOT_YET("topology operators");
  return short{};
}

bool VyrQelTopOperInactivateHole::IsInActivable(VyrQelTopFace*)
{
  VYR_NOT_YET("topology operators");
  return false;
}
