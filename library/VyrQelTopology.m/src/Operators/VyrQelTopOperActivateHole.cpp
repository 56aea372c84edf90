/*
 * Reopens a hole that was cleaned earlier, by switching off the face that fills it and clearing
 * the hole's cleaned state. SetHole or UnStream supplies the hole, InternalCheck tests the step,
 * the hole and its face, and Run then makes the change. The face work is left to
 * VyrQelTopOperInactivateHole, whose test and switch are both used here. Stream and UnStream carry
 * the hole and the undo flag in the same order, so a record reads back as it was written.
 */
#include "VyrQelTopOperActivateHole.h"

#include "VyrFillDictionary.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopOperInactivateHole.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateHole, VyrQelTopOperator, "VyrQelTopOperator034");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateHole);

namespace
{
constexpr int kStepMinimum = 10;
constexpr int kStepMaximum = 100;
}  // namespace

VyrQelTopOperActivateHole::VyrQelTopOperActivateHole() : VyrQelTopOperator(34)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperActivateHole::SetHole(VyrQelTopFaceContour* hole, int undoFlag)
{
  _Hole = hole;
  _UndoFlag = undoFlag;
  Reset();
}

void VyrQelTopOperActivateHole::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Hole);
  StreamInt(&_UndoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ho%9u MaxOp%9u\n", IsA(), _Hole ? _Hole->GetTag() : 0u,
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperActivateHole::UnStream()
{
  UnStreamOperatorVersion(4);
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  // The dimension is tested before the static_cast below, which has no check of its own. An object
  // of another topology manager is refused too, and SetHole is then not reached, so the operator
  // keeps its former hole.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::FaceContour)
    return E_FAIL;
  SetHole(static_cast<VyrQelTopFaceContour*>(object), undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ho%9u MaxOp%9u\n", IsA(), _Hole->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperActivateHole::InternalCheck()
{
  if (FAILED(CheckStep(kStepMinimum, kStepMaximum)))
    return VYR_FAIL("the operator's step is out of range");
  if (!_Hole)
  {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopOperActivateHole :  No Hole !\n");
    return E_INVALIDARG;
  }
  if (_Hole->GetTag() == 0 || _Hole->GetNumberOfComponents() == 0)
    return VYR_FAIL("the hole is deleted or has no components");
  if (!_Hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
    return VYR_FAIL("the hole has not been cleaned");
  // Only an active face has to pass the inactivation test. A hole with no face, or with a face
  // that is already off, is accepted as it is.
  VyrQelTopFace* face = _Hole->GetFace();
  if (!face || !face->IsActive() || VyrQelTopOperInactivateHole::IsInActivable(face))
    return S_OK;
  VyrQelTraceServices::_Print->TraPrint("face %u ->IsInActivable() renvoie FALSE\n", face->GetTag());
  return VYR_FAIL("the hole's face cannot be inactivated");
}

HRESULT VyrQelTopOperActivateHole::Run()
{
  if (!_Hole)
    return VYR_FAIL("the operator has no hole");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  // The registration comes before the first change to the hole and is made whatever _UndoFlag
  // holds; the flag is only passed on to InactivateFace.
  manager->RegisterObjectModification(_Hole, -1);
  _Hole->SetActivation(1);
  _Hole->SetNotFlag(VyrQelTopFaceContourStatus::HoleCleaned);
  if (VyrQelTopFace* face = _Hole->GetFace())
  {
    if (!face->GetTessFace() && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
      return VYR_FAIL("the hole's face is neither tessellated nor sewn on the support");
    // Cleaning switched this face on to fill the hole, so reopening switches it off with its domain:
    // switching on a face that is already on would do nothing and leave the hole filled.
    if (VyrQelTopOperInactivateHole::InactivateFace(face, 1, _UndoFlag) != 0)
      return VYR_FAIL("the hole's face could not be switched off");
  }
  _Hole->SetModified();
  return S_OK;
}

bool VyrQelTopOperActivateHole::IsFaceActivable(VyrQelTopFace* face)
{
  VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
  if (!manager)
    return false;
  if (!face->GetTessFace() && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
    return false;
  // Below step 20 a tessellated or sewn face is enough. From 20 on the face must also have an
  // equivalent domain: at step 19 a face without one passes, at step 20 it does not.
  if (static_cast<int>(manager->GetStep()) < 20)
    return true;
  return face->GetEquivalentDomain() != nullptr;
}
