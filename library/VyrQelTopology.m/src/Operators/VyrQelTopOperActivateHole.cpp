#include "VyrQelTopOperActivateHole.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateHole, VyrQelTopOperator, "VyrQelTopOperator034");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateHole);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperActivateHole::VyrQelTopOperActivateHole() : VyrQelTopOperator(34)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperActivateHole::SetHole(VyrQelTopFaceContour*, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperActivateHole::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateHole::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateHole::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateHole::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperActivateHole::IsFaceActivable(VyrQelTopFace* face)
{
  VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
  if (!manager)
    return false;
  if (!face->GetTessFace() && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
    return false;
  if (static_cast<int>(manager->GetStep()) < 20)
    return true;
  return face->GetEquivalentDomain() != nullptr;
}
