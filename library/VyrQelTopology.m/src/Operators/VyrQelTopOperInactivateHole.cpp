/*
 * Fills a hole by retiring its contour and activating the face stored as the contour's first
 * child, and offers the reverse switch for a face through a separate entry point. SetOperands or
 * UnStream supplies the hole and the undo flag, InternalCheck decides whether the topology allows
 * the change, and Run carries it out. Run registers the hole, and ActivateFace the face and its
 * edge pieces, with the manager before changing them. The face's equivalent domain is switched
 * together with the face, in place or, with undo, through a copy.
 */
#include "VyrQelTopOperInactivateHole.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperActivateHole.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateHole, VyrQelTopOperator, "VyrQelTopOperator035");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateHole);

namespace
{
  constexpr int kStepLoaded = 10;
  // From this step on a face must have an equivalent domain to be inactivated, and a hole without
  // a face is refused. Steps between the two constants, such as 15, need neither a domain nor the
  // specification test.
  constexpr int kStepClustered = 20;

  VyrQelTopFaceContour* NextContour(const VyrQelTopFaceContour* contour)
  {
    return static_cast<VyrQelTopFaceContour*>(contour->GetNext());
  }

  bool IsInternal(const VyrQelTopFaceContour* contour)
  {
    return contour->HasStatus(VyrQelTopFaceContourStatus::InternalContour) != 0;
  }

  int StepOf(const VyrQelTopManager* manager) { return static_cast<int>(manager->GetStep()); }

  // Every edge of an internal contour becomes Constraint (constrain 1) or loses it (0).
  void SetInternalEdgesConstraint(VyrQelTopManager* manager, VyrQelTopFaceContour* contour, bool constrain)
  {
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge)
        continue;
      // Registration comes before the flags change, because the manager has to be told while the
      // edge still has its former state.
      manager->RegisterObjectModification(edge, -1);
      // Constraining sets one flag and clears its opposite; releasing clears Constraint alone and
      // leaves Unconstraint as it stands.
      if (constrain)
      {
        edge->SetFlag(VyrQelTopStatus::Constraint);
        edge->SetNotFlag(VyrQelTopStatus::Unconstraint);
      }
      else
        edge->SetNotFlag(VyrQelTopStatus::Constraint);
      edge->SetModified(1);
    }
  }

  // Whether one of the face's external current edges, used by an active domain, carries a mesh
  // specification.
  bool HasSpecifiedExternalEdge(const VyrQelTopFace* face)
  {
    VyrQelListOfTopologicalObject edges;
    face->GetCurrentEdges(static_cast<int>(VyrQelTopStatus::External), edges);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (!edge)
        continue;
      VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
      // One use is enough to qualify the edge, so the iterator is advanced once and not walked to
      // its end.
      if (!uses.Next())
        continue;
      VyrIQelStSpec* spec = nullptr;
      if (edge->HasASpec(spec, 0) != VyrQelSpecOfType::None)
        return true;
    }
    return false;
  }

  void LogInvalidEquivalentDomain(const VyrQelTopFace* face)
  {
    face->Dump();
    VYR_QEL_LOG_ERROR("\" Invalid EquivalentDomain not found for Face Activation  \"", E_FAIL);
  }

  // The face's domain switched on or off with its first contour; with undo the domain is first
  // replaced by a new copy of it. False when no copy was made.
  bool SwitchEquivalentDomain(VyrQelTopManager* manager, VyrQelTopDomain*& domain, bool activate, int undoFlag)
  {
    if (undoFlag == 1)
    {
      unsigned char removed = 0;
      VyrQelTopDomain* copy = domain->CreateDomainFrom(removed);
      if (!copy)
        return false;
      // The parameter is a reference to the caller's pointer, so the switch and the registration
      // below, and the caller afterwards, work on the copy.
      domain = copy;
    }
    // A domain's parents need not be contours, so the first one is switched only when its
    // dimension says it is a domain contour.
    VyrQelTopologicalObject* first = domain->GetNumberOfParents() > 0 ? domain->GetParentAt(0) : nullptr;
    if (activate)
    {
      domain->SetActive();
      if (first && first->GetDimension() == VyrQelTopologicalDimension::DomainContour)
        first->SetActive();
    }
    else
    {
      domain->SetNotActive();
      if (first && first->GetDimension() == VyrQelTopologicalDimension::DomainContour)
        first->SetNotActive();
    }
    // The copy is registered as created after its activation has been set, so it is announced in
    // its final state.
    if (undoFlag == 1)
      manager->RegisterObjectCreation(domain, -1);
    return true;
  }

  // Both successful ends of InactivateFace pass through here; the three calls mirror the ones that
  // close ActivateFace.
  void SwitchFaceOff(VyrQelTopFace* face)
  {
    face->SetNotActive();
    face->ActivateTessFace(0);
    face->UpdateBorderEdges();
  }
}

VyrQelTopOperInactivateHole::VyrQelTopOperInactivateHole() : VyrQelTopOperator(35)
{
  SetRecordVersions(0, 0);
  Reset();
}

void VyrQelTopOperInactivateHole::SetOperands(VyrQelTopFaceContour* hole, int undoFlag)
{
  _Hole = hole;
  _UndoFlag = undoFlag;
  Reset();
}

void VyrQelTopOperInactivateHole::Stream()
{
  StreamOperatorVersion();
  StreamTopObject(_Hole);
  StreamInt(&_UndoFlag);
  if (_Hole)
    VyrQelTraceServices::_MshRef->TraPrint("Stream   %-40s Ho%9u MaxOp%9u\n", IsA(), _Hole->GetTag(),
                                           GetMaxStreamNumber());
}

HRESULT VyrQelTopOperInactivateHole::UnStream()
{
  UnStreamOperatorVersion(4);
  // The object and the flag are read in the order Stream writes them, and both are read before any
  // check can leave the method.
  VyrQelTopologicalObject* object = UnStreamTopObject();
  const int undoFlag = UnStreamInt();
  // An object of another topology is refused, and the dimension test is what makes the cast to a
  // face contour below valid.
  if (!object || object->GetTopManager() != GetTopologyManager() ||
      object->GetDimension() != VyrQelTopologicalDimension::FaceContour)
    return E_FAIL;
  SetOperands(static_cast<VyrQelTopFaceContour*>(object), undoFlag);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s Ho%9u MaxOp%9u\n", IsA(), object->GetTag(),
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperInactivateHole::InternalCheck()
{
  if (FAILED(CheckStep(10, 100)))
    return VYR_FAIL("the topology is not at a step where holes are inactivated");
  if (!_Hole)
    return E_INVALIDARG;
  // Run sets HoleCleaned, so a hole that has already been treated does not pass this check a
  // second time.
  if (_Hole->GetTag() == 0 || _Hole->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
    return VYR_FAIL("the hole has no tag or was cleaned");
  if (_Hole->IsActive() && !IsInactivable(_Hole))
  {
    VyrQelTraceServices::_Print->TraPrint("holeContour ( %u ) ->IsInactivable() renvoie %i\n", _Hole->GetTag(), 0);
    return VYR_FAIL("the hole cannot be inactivated");
  }
  // The first child of the hole contour is the face that fills it. It may already be active;
  // otherwise it must be activable, since Run will have to activate it.
  if (auto* face = static_cast<VyrQelTopFace*>(_Hole->GetChildrenAt(0)))
  {
    if (face->IsActive() || VyrQelTopOperActivateHole::IsFaceActivable(face))
      return S_OK;
    VyrQelTraceServices::_Print->TraPrint("face %u ->IsActivable() renvoie FALSE\n", face->GetTag());
    return VYR_FAIL("the hole's face is inactive and cannot be activated");
  }
  // Without a face there is nothing to put in the hole, which is accepted only before the
  // clustered step: step 10 passes, step 20 fails.
  VyrQelTopManager* manager = GetTopologyManager();
  if (manager && StepOf(manager) < kStepClustered)
    return S_OK;
  return VYR_FAIL("a hole without a face cannot be inactivated once the topology is clustered");
}

HRESULT VyrQelTopOperInactivateHole::Run()
{
  if (!_Hole)
    return VYR_FAIL("the operator has no hole");
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->RegisterObjectModification(_Hole, -1);
  _Hole->SetActivation(0);
  _Hole->SetFlag(VyrQelTopFaceContourStatus::HoleCleaned);
  if (auto* face = static_cast<VyrQelTopFace*>(_Hole->GetChildrenAt(0)))
  {
    // The face needs something to rest on: either its own tessellation face or the status that it
    // is sewn on the support.
    if (!face->GetTessFace() && !face->HasStatus(VyrQelTopFaceStatus::SewnOnTessSupport))
      return VYR_FAIL("the hole's face is neither tessellated nor sewn on the support");
    // An already active face gives S_FALSE, which FAILED does not catch, so Run goes on and
    // succeeds.
    const HRESULT activated = ActivateFace(face);
    if (FAILED(activated))
      return activated;
  }
  _Hole->SetModified();
  return S_OK;
}

// Tells whether the hole's edges leave it free to be filled. An inactive hole passes at once,
// while a null hole or an active one without components is refused.
bool VyrQelTopOperInactivateHole::IsInactivable(VyrQelTopFaceContour* hole)
{
  if (!hole)
    return false;
  if (!hole->IsActive())
    return true;
  const int count = hole->GetNumberOfComponents();
  if (count == 0)
    return false;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* edge = hole->GetEdgeAt(i);
    if (!edge)
      continue;
    VyrIQelStSpec* spec = nullptr;
    const VyrQelSpecOfType kind = edge->HasASpec(spec, 0);
    // CaptureObject is the one kind of specification that does not hold the hole open; a single
    // edge with another kind is enough to refuse.
    if (kind != VyrQelSpecOfType::None && kind != VyrQelSpecOfType::CaptureObject)
      return false;
  }
  return true;
}

// Activates the face with its contours, edges and equivalent domain. S_FALSE means that it was
// active already and that nothing but its registration took place.
HRESULT VyrQelTopOperInactivateHole::ActivateFace(VyrQelTopFace* face)
{
  if (!face)
    return VYR_FAIL("no face is given");
  VyrQelTopManager* manager = face->GetTopManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->RegisterObjectModification(face, -1);
  if (face->IsActive())
    return S_FALSE;
  if (!VyrQelTopOperActivateHole::IsFaceActivable(face))
  {
    VyrQelTraceServices::_Print->TraPrint(" Face %u ->IsTopologicallyActivable KO\n", face->GetTag());
    return VYR_FAIL("the face cannot be activated topologically");
  }

  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour; contour = NextContour(contour))
  {
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      if (!edge)
        continue;
      // An edge of the contour may stand for several current edges, so the External flag is put on
      // those pieces and not on the contour's edge as such.
      VyrQelListOfTopologicalObject current;
      edge->GetCurrentEdges(0, current, nullptr);
      for (VyrQelTopologicalObject* piece : current)
      {
        if (!piece)
          continue;
        manager->RegisterObjectModification(piece, -1);
        // Collapsed pieces must not become External, and pieces that are External already need no
        // new modification mark.
        if (piece->HasStatus(VyrQelTopStatus::External) || piece->HasStatus(VyrQelTopEdgeStatus::Collapsed))
          continue;
        piece->SetFlag(VyrQelTopStatus::External);
        piece->SetModified(1);
      }
    }
    contour->SetActivation(1);
    // Once the face fills the hole, the edges of its internal contours no longer have to be held;
    // InactivateFace constrains them again.
    if (IsInternal(contour))
      SetInternalEdgesConstraint(manager, contour, false);
  }

  if (face->GetNumberOfDomain() > 0)
  {
    VyrQelTopDomain* domain = face->GetEquivalentDomain();
    // The domain must still be inactive and have exactly one contour, because
    // SwitchEquivalentDomain switches no more than the first contour.
    if (!domain || domain->IsActive() || domain->GetNumberOfContour() != 1)
    {
      LogInvalidEquivalentDomain(face);
      return VYR_FAIL("the face's equivalent domain is missing, active or has several contours");
    }
    SwitchEquivalentDomain(manager, domain, true, _UndoFlag);
  }

  face->SetActive();
  face->ActivateTessFace(1);
  face->UpdateBorderEdges();
  return S_OK;
}

// Switches the face off with its contours and equivalent domain. It returns -1 without a face or
// manager, 11 when no usable equivalent domain is found, and 0 otherwise. A refusal under
// checkOption also gives 0, so the face's active state tells the two cases apart.
short VyrQelTopOperInactivateHole::InactivateFace(VyrQelTopFace* face, int checkOption, int undoFlag)
{
  VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
  if (!manager)
    return -1;
  manager->RegisterObjectModification(face, -1);

  if (checkOption)
  {
    // The last active face of the topology is kept. These tests follow the same rules as
    // IsInActivable and should change together with it.
    if (manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face) == 1)
      return 0;
    const int step = StepOf(manager);
    if (step != kStepLoaded)
    {
      if (step >= kStepClustered && !face->GetEquivalentDomain())
        return 0;
    }
    else if (HasSpecifiedExternalEdge(face))
      return 0;
    if (face->GetNumberOfEdgeOnFace(0) != 0)
      return 0;
  }

  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour; contour = NextContour(contour))
  {
    contour->SetActivation(0);
    if (IsInternal(contour))
      SetInternalEdgesConstraint(manager, contour, true);
  }

  // Active domains decide how far the switch goes: with none, the face alone is switched off; with
  // one or more, the equivalent domain is switched off first.
  int activeDomains = 0;
  const int domains = face->GetNumberOfDomain();
  for (int i = 0; i < domains; ++i)
    if (VyrQelTopDomain* domain = face->GetIemeDomain(i); domain && domain->IsActive())
      ++activeDomains;
  if (activeDomains == 0)
  {
    SwitchFaceOff(face);
    return 0;
  }
  if (activeDomains > 1)
    VyrQelTraceServices::_Print->TraPrint(" VyrQelTopFace::Inactivate : nbActiveDom = %d\n", activeDomains);

  VyrQelTopDomain* domain = face->GetEquivalentDomain();
  if (!domain || domain->GetNumberOfContour() != 1)
  {
    LogInvalidEquivalentDomain(face);
    return 11;
  }
  SwitchEquivalentDomain(manager, domain, false, undoFlag);
  SwitchFaceOff(face);
  return 0;
}

// Gives the verdict of InactivateFace's optional checks without changing or registering anything.
// A null face or one without a manager is not inactivable.
bool VyrQelTopOperInactivateHole::IsInActivable(VyrQelTopFace* face)
{
  VyrQelTopManager* manager = face ? face->GetTopManager() : nullptr;
  if (!manager || manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face) == 1)
    return false;
  const int step = StepOf(manager);
  // The loaded step looks at specifications on the external edges, later steps at the equivalent
  // domain; both end with the requirement that no edge lies on the face.
  if (step != kStepLoaded)
  {
    if (step >= kStepClustered && !face->GetEquivalentDomain())
      return false;
    return face->GetNumberOfEdgeOnFace(0) == 0;
  }
  if (HasSpecifiedExternalEdge(face))
    return false;
  return face->GetNumberOfEdgeOnFace(0) == 0;
}
