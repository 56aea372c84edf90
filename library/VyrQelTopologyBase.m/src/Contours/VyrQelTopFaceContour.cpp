// The face contour: its face, its place in the face's chain, and its activation.
#include "VyrQelTopFaceContour.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTraceServices.h"

// Keeps the contours of a face in a doubly linked chain whose two ends the face holds, and carries
// the activation of a contour down to its edges. The face is the single entry of the contour's
// children list, which is why it is read at position 0. A contour created with its face enters at
// the head of the chain, while one that gets its face later is put at the tail. Chaining and
// unchaining need that face entry, so it has to be in place before the first and until after the
// second.
VYR_DEFINE_CLASS(VyrQelTopFaceContour, VyrQelTopContour);
VYR_DEFINE_POOL(VyrQelTopFaceContour);

// The old head goes to the constructor, which links it to the new contour; the face's head moves
// only afterwards. With a chain A, B, creating C gives C, A, B and the last contour stays B. In an
// empty chain C becomes both first and last.
VyrQelTopFaceContour* VyrQelTopFaceContour::CreateContour(VyrQelTopManager* manager, VyrQelTopFace* face, int type)
{
  auto* contour = new VyrQelTopFaceContour(face ? face->GetFirstContour() : nullptr, manager, face, type);
  if (face)
  {
    if (!face->GetLastContour())
      face->SetLastContour(contour);
    face->SetFirstContour(contour);
  }
  return contour;
}

// An InternalEdge contour gets both flags, InternalContour and EdgeAR, because it is also not
// Outer. Without a face the constructor stops after the flags: no face entry, no link and no
// activity are set.
VyrQelTopFaceContour::VyrQelTopFaceContour(VyrQelTopFaceContour* next, VyrQelTopManager* manager, VyrQelTopFace* face,
                                           int type)
  : VyrQelTopContour(manager)
{
  if (type != static_cast<int>(VyrQelTopFaceContourType::Outer))
    SetFlag(VyrQelTopFaceContourStatus::InternalContour);
  if (type == static_cast<int>(VyrQelTopFaceContourType::InternalEdge))
    SetFlag(VyrQelTopFaceContourStatus::EdgeAR);
  if (!face)
    return;
  std::unique_ptr<VyrQelListOfTopologicalObject>& owner = ChildrenList();
  if (!owner)
    owner = VyrQelTopLists::Make(false);
  VyrQelTopLists::Append(*owner, face);
  VyrQelTopologicalObject::SetNext(next);
  if (next)
    next->SetPrev(this);
  // The activity is copied from the face once, at creation; a later change of the face does not
  // come through here.
  if (face->IsActive())
    SetFlag(VyrQelTopStatus::Active);
  else
    SetNotFlag(VyrQelTopStatus::Active);
}

VyrQelTopFaceContour::~VyrQelTopFaceContour() = default;

VyrQelTopologicalDimension VyrQelTopFaceContour::GetDimension() const
{
  return VyrQelTopologicalDimension::FaceContour;
}

VyrQelTopFace* VyrQelTopFaceContour::GetFace() const { return static_cast<VyrQelTopFace*>(GetChildrenAt(0)); }

// Puts the contour at the head when atHead is 1 and at the tail otherwise. It does not unlink
// first, so the contour must not already be in the chain. The old end is linked to this contour
// before the face's pointer moves, or that neighbour would be lost.
void VyrQelTopFaceContour::Chain(unsigned char atHead)
{
  VyrQelTopFace* face = GetFace();
  if (!face)
    return;
  if (atHead == 1)
  {
    SetPrev(nullptr);
    if (!face->GetLastContour())
      face->SetLastContour(this);
    VyrQelTopologicalObject::SetNext(face->GetFirstContour());
    if (face->GetFirstContour())
      face->GetFirstContour()->SetPrev(this);
    face->SetFirstContour(this);
  }
  else
  {
    VyrQelTopologicalObject::SetNext(nullptr);
    if (!face->GetFirstContour())
      face->SetFirstContour(this);
    SetPrev(face->GetLastContour());
    if (face->GetLastContour())
      face->GetLastContour()->VyrQelTopologicalObject::SetNext(this);
    face->SetLastContour(this);
  }
}

// The contour must be in the chain. A null neighbour is read as the end of the chain and moves the
// face's pointer, so an unlinked contour would clear both ends. The contour's own links are left
// as they were; Chain sets both of them again.
void VyrQelTopFaceContour::Unchain()
{
  VyrQelTopFace* face = GetFace();
  if (!face)
    return;
  auto* prev = static_cast<VyrQelTopFaceContour*>(GetPrev());
  auto* next = static_cast<VyrQelTopFaceContour*>(VyrQelTopologicalObject::GetNext());
  if (prev)
    prev->VyrQelTopologicalObject::SetNext(next);
  else
    face->SetFirstContour(next);
  if (next)
    next->SetPrev(prev);
  else
    face->SetLastContour(prev);
}

void VyrQelTopFaceContour::SetFace(VyrQelTopFace* face)
{
  if (!face)
    return;
  // Only a face created from a hole or in a hole can be given to a contour afterwards.
  if (!face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole) && !face->HasStatus(VyrQelTopFaceStatus::CreatedInHole))
  {
    VYR_QEL_LOG_ERROR("\"Invalid face\"", E_FAIL);
    return;
  }
  if (GetFace() && GetFace() != face)
  {
    VYR_QEL_LOG_ERROR("\"Face already defined\"", E_FAIL);
    return;
  }
  std::unique_ptr<VyrQelListOfTopologicalObject>& owner = ChildrenList();
  if (!owner)
    owner = VyrQelTopLists::Make(false);
  // Clearing first keeps the face as the single entry, where GetFace looks for it.
  VyrQelTopLists::Clear(*owner);
  VyrQelTopLists::Append(*owner, face);
  if (face->IsActive())
    SetActive();
  else
    SetNotActive();
  Chain(0);
}

void VyrQelTopFaceContour::Remove(unsigned char fromMap)
{
  // Done before the base class removes the contour, while the face entry and both links are still
  // there for Unchain to read.
  if (GetFace())
    Unchain();
  SetFlag(VyrQelTopStatus::Removed);
  VyrQelTopContour::Remove(fromMap);
}

// The contour, its edges and their current edges are registered with the manager before their
// state changes; keep that order. Without a manager nothing changes, not even the contour's own
// activity.
void VyrQelTopFaceContour::SetActivation(short active)
{
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return;
  manager->RegisterObjectModification(this, -1);
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = GetEdgeAt(i);
    if (!edge)
      continue;
    manager->RegisterObjectModification(edge, -1);
    const auto currentEdges = VyrQelTopLists::Make(false);
    edge->GetCurrentEdges(0, *currentEdges, nullptr);
    // The contour's own edge joins its current edges, so that one loop treats both.
    VyrQelTopLists::Append(*currentEdges, edge);
    for (int k = 0; k < VyrQelTopLists::Count(currentEdges.get()); ++k)
    {
      auto* changed = static_cast<VyrQelTopEdge*>(VyrQelTopLists::At(*currentEdges, k));
      if (!changed)
        continue;
      manager->RegisterObjectModification(changed, -1);
      // Each direction clears the opposite flag and sets none: activation drops Unconstraint,
      // deactivation drops Constraint.
      if (active)
        changed->SetNotFlag(VyrQelTopStatus::Unconstraint);
      else
        changed->SetNotFlag(VyrQelTopStatus::Constraint);
      changed->SetModified(1);
    }
  }
  if (active)
    SetActive();
  else
    SetNotActive();
}

void VyrQelTopFaceContour::SetModified()
{
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (VyrQelTopEdge* edge = GetEdgeAt(i))
      edge->SetModified(1);
}

// One frozen current edge is enough to freeze the contour; a contour without current edges is not
// frozen.
unsigned char VyrQelTopFaceContour::IsFrozen() const
{
  const auto currentEdges = VyrQelTopLists::Make(false);
  GetCurrentEdges(0, *currentEdges);
  for (int i = 0; i < VyrQelTopLists::Count(currentEdges.get()); ++i)
  {
    const VyrQelTopologicalObject* edge = VyrQelTopLists::At(*currentEdges, i);
    if (edge && edge->IsFrozen())
      return 1;
  }
  return 0;
}

int VyrQelTopFaceContour::IsAnEdgeAR() const { return IsFlagged(VyrQelTopFaceContourStatus::EdgeAR); }

// Looks only at the edge of the first component and goes round its uses. One face around it that
// was created from a hole makes the contour an internal hole. An outer contour, an EdgeAR contour
// or an empty one is ruled out first.
unsigned char VyrQelTopFaceContour::IsInternalHole() const
{
  if (!HasStatus(VyrQelTopFaceContourStatus::InternalContour) || HasStatus(VyrQelTopFaceContourStatus::EdgeAR) ||
      GetNumberOfComponents() == 0)
    return 0;
  const VyrQelTopEdge* edge = GetEdgeAt(0);
  if (!edge)
    return 0;
  for (const VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
    if (const VyrQelTopFace* face = use->GetFace(); face && face->HasStatus(VyrQelTopFaceStatus::CreatedFromHole))
      return 1;
  return 0;
}

void VyrQelTopFaceContour::Set2DHoleProperties(VyrQelTop2DHoleProperties* properties)
{
  // Plain access: the previous analysis, if any, is left to whoever attached it.
  static_cast<void>(_HoleProperties.release());
  _HoleProperties.reset(properties);
}

void VyrQelTopFaceContour::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopContour::SizeOf(allocated, used);
  // Counts the pointer to the hole properties, not the object it points to.
  allocated += sizeof(_HoleProperties);
  used += sizeof(_HoleProperties);
}
