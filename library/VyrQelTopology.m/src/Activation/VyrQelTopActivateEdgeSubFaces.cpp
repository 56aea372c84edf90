// The sub-faces of the faces of a domain: their contours, the map from uses to sub-face contours,
// the update of the sub-faces as edges are activated, and the joins of contours. The domains and
// contours rebuilt from them are in VyrQelTopActivateEdgeDomains.cpp.
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQelTopActivateEdgeTools.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
using SubFace = VyrQelTopActivateEdgeAlgorithms::SubFace;
using SubFaceContour = VyrQelTopActivateEdgeAlgorithms::SubFaceContour;
using VyrQelTopActivateEdgeLocal::CurrentUsesInOrder;
using VyrQelTopActivateEdgeLocal::UsesStoodFor;

VyrQelTopEdgeUse* UseAt(const VyrQelArrayOfPtr& uses, int i) { return static_cast<VyrQelTopEdgeUse*>(uses[i]); }

// Null when the use has no end vertex, so callers test the result or compare it with a vertex they
// know is set.
VyrQelTopVertex* EndOf(VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}

// The use after a position of a contour, cyclically (positions are one-based).
int NextPosition(const VyrQelArrayOfPtr& uses, int position) { return position >= uses.Size() ? 1 : position + 1; }

VyrQelTopFaceContour* PrevContour(VyrQelTopFaceContour* contour)
{
  return static_cast<VyrQelTopFaceContour*>(contour->GetPrev());
}
}  // namespace

// The box is worked out on first demand and kept. An empty box means "not computed yet", so code
// that changes EdgeUses has to set Box to empty again, as JoinContours and UpdateListOfSubFaces
// do.
VyrMathBox VyrQelTopActivateEdgeAlgorithms::SubFaceContour::GetBox() const
{
  if (Box.IsEmpty())
  {
    VyrMathBox& box = const_cast<VyrMathBox&>(Box);
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(EdgeUses))
    {
      if (!use || !use->GetEdge())
        continue;
      VyrMathBox edgeBox;
      // An edge that gives no box is passed over. If none gives one, Box stays empty and the next
      // call tries again.
      if (SUCCEEDED(use->GetEdge()->Get3DBoundingBox(edgeBox, 0.0)))
        box.AddInside(edgeBox);
    }
  }
  return Box;
}

SubFace* VyrQelTopActivateEdgeAlgorithms::CreateSubFace(VyrQelTopFace* face)
{
  auto* subFace = new (std::nothrow) SubFace;
  if (!subFace)
    return nullptr;
  // Sub-faces and their contours draw their numbers from the same counter, so a number names one
  // record of either kind.
  subFace->Number = ++_RecordCounter;
  if (face)
    subFace->Faces.Append(face);
  _SubFaces.FindOrAdd(subFace);
  return subFace;
}

// With a null owner the contour is put in no list, and the caller holds the only pointer to it.
// MapUse then records no sub-face for its uses.
SubFaceContour* VyrQelTopActivateEdgeAlgorithms::CreateSubFaceContour(SubFace* owner, std::uint32_t flags)
{
  auto* contour = new (std::nothrow) SubFaceContour;
  if (!contour)
    return nullptr;
  contour->Flags = flags;
  contour->Number = ++_RecordCounter;
  contour->Box.SetToEmpty();
  if (owner)
  {
    contour->Owner = owner;
    owner->Contours.Append(contour);
  }
  return contour;
}

// Keeps the two maps in step: the sub-face recorded for a use is the owner of its contour. Mapping
// to a null or ownerless contour therefore drops the sub-face entry, so that no stale one remains.
void VyrQelTopActivateEdgeAlgorithms::MapUse(VyrQelTopEdgeUse* use, SubFaceContour* contour)
{
  VyrActivationSet(_ContourOfEdgeUse, use, contour);
  if (contour && contour->Owner)
    VyrActivationSet(_SubFaceOfEdgeUse, use, contour->Owner);
  else
    _SubFaceOfEdgeUse.Remove(use);
}

void VyrQelTopActivateEdgeAlgorithms::UnmapUse(VyrQelTopEdgeUse* use)
{
  // A use already in the map keeps its key with a null contour. ContourOf answers null both for
  // such a use and for one never mapped.
  if (_ContourOfEdgeUse.IsIn(use))
    VyrActivationSet(_ContourOfEdgeUse, use, nullptr);
  _SubFaceOfEdgeUse.Remove(use);
}

SubFaceContour* VyrQelTopActivateEdgeAlgorithms::ContourOf(const VyrQelTopEdgeUse* use) const
{
  return static_cast<SubFaceContour*>(VyrActivationLookup(_ContourOfEdgeUse, use));
}

SubFace* VyrQelTopActivateEdgeAlgorithms::SubFaceOf(const VyrQelTopEdgeUse* use) const
{
  return static_cast<SubFace*>(VyrActivationLookup(_SubFaceOfEdgeUse, use));
}

// Takes the contour out of its owner's list but leaves the maps alone. Uses still mapped to it
// must be mapped elsewhere first, or ContourOf would return a deleted contour.
void VyrQelTopActivateEdgeAlgorithms::DeleteContour(SubFaceContour* contour)
{
  if (contour->Owner)
    contour->Owner->Contours.RemoveValue(contour);
  delete contour;
}

// The first visit to a face builds one sub-face from its contours. Later visits replace the uses
// of the sub-faces already known by their current uses. Either way the sub-faces concerned are
// appended to subFaces, and boundary edges are taken out of faceEdges, with remainingEdges lowered
// to match.
long VyrQelTopActivateEdgeAlgorithms::UpdateListOfSubFaces(VyrQelTopFace* face, VyrQelArrayOfPtr& faceUses,
                                                           VyrQelHashPTab& faceEdges, int& remainingEdges,
                                                           VyrQelArrayOfPtr& subFaces, VyrQelArrayOfPtr& scratch)
{
  if (!face || !_Manager)
    return E_INVALIDARG;
  scratch.RemoveAll();
  const bool arHeaded = face->GetFirstContour() && face->GetFirstContour()->IsAnEdgeAR();
  // Boundary edges leave the set of the face's inner edges.
  auto applyEdgeRule = [&](SubFaceContour* contour, VyrQelTopEdgeUse* use) {
    if (!arHeaded || !(contour->Flags & SubFaceContour::ActiveBoundary) || faceEdges.IsEmpty())
      return;
    // Remove answers S_OK only while the edge is still in the set, so an edge met through two uses
    // lowers the count once.
    if (faceEdges.Remove(use->GetEdge()) == S_OK)
      --remainingEdges;
  };

  int index = -1;
  if (_ProcessedFaces.FindOrAdd(face, 1, index) == 1)
  {
    const bool severalContours = face->GetFirstContour() && face->GetFirstContour()->GetNext();
    // The vertex key marks the end vertices already met. It is needed only when contours could
    // touch, and each way out below must release it.
    if (severalContours)
      _Manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
    SubFace* subFace = CreateSubFace(face);
    if (!subFace)
    {
      if (severalContours)
        _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
      return E_OUTOFMEMORY;
    }
    VyrQelArrayOfPtr shared(0, 1);
    VyrQelArrayOfPtr current;
    // Contours are walked from last to first, stopping at an edge AR contour, which gets no
    // sub-face contour of its own.
    for (VyrQelTopFaceContour* faceContour = face->GetLastContour(); faceContour && !faceContour->IsAnEdgeAR();
         faceContour = PrevContour(faceContour))
    {
      SubFaceContour* contour = CreateSubFaceContour(subFace, SubFaceContour::ActiveBoundary);
      if (!contour)
      {
        if (severalContours)
          _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
        return E_OUTOFMEMORY;
      }
      for (int i = 0; i < faceContour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = faceContour->GetComponentAt(i);
        if (!use || !use->GetEdge())
          continue;
        UsesStoodFor(use, current);
        for (VyrQelTopEdgeUse* taken : VyrTyped<VyrQelTopEdgeUse>(current))
        {
          contour->EdgeUses.Append(taken);
          MapUse(taken, contour);
          applyEdgeRule(contour, taken);
          if (!severalContours)
            continue;
          if (VyrQelTopVertex* end = EndOf(taken))
          {
            // A vertex that already carries the key has a second use arriving at it, from another
            // contour or the same one. The join loop below tells the two cases apart.
            if (end->HasCurrentKey())
              shared.Append(end);
            end->SetCurrentKey();
          }
        }
      }
    }
    if (severalContours)
      _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);

    // Contours that touch at a vertex make one contour.
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(shared))
    {
      // The arriving uses are collected before any join, because a join deletes a contour and
      // changes the list being walked here.
      VyrQelArrayOfPtr arriving(0, 1);
      for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
          if (u && EndOf(u) == vertex)
            arriving.Append(u);
      for (int i = 1; i <= arriving.Size(); ++i)
        for (int j = i + 1; j <= arriving.Size(); ++j)
        {
          VyrQelTopEdgeUse* useA = UseAt(arriving, i);
          VyrQelTopEdgeUse* useJ = UseAt(arriving, j);
          // Contours are looked up afresh for each pair, since an earlier join may have moved a
          // use. Two uses already on one contour need no join, which also makes a vertex listed
          // twice in shared harmless.
          SubFaceContour* a = ContourOf(useA);
          SubFaceContour* b = ContourOf(useJ);
          if (!a || !b || a == b)
            continue;
          const int position = b->EdgeUses.Locate(useJ);
          if (position <= 0)
            continue;
          // useJ ends at the shared vertex, so the use that follows it in b starts there and can
          // come right after useA.
          JoinContours(a, b, useA, UseAt(b->EdgeUses, NextPosition(b->EdgeUses, position)));
        }
    }
    subFaces.Append(subFace);
    return S_OK;
  }

  // A later visit: refresh the sub-faces met before from the current uses.
  ReserveOwnKey();
  VyrQelArrayOfPtr collected;
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(faceUses))
  {
    SubFace* subFace = nullptr;
    // A use created since the last visit may not be mapped yet, so the search climbs through first
    // parents until one belongs to a sub-face.
    for (VyrQelTopEdgeUse* ancestor = use; ancestor && !subFace; ancestor = ancestor->GetParentAt(0))
      subFace = SubFaceOf(ancestor);
    // The stamp lets a sub-face reached through several uses be collected only once.
    if (subFace && subFace->Stamp != _OwnKeyCounter)
    {
      subFace->Stamp = _OwnKeyCounter;
      collected.Append(subFace);
    }
  }
  ReleaseOwnKey();

  VyrQelArrayOfPtr current;
  for (SubFace* subFace : VyrTyped<SubFace>(collected))
  {
    subFaces.Append(subFace);
    for (SubFaceContour* contour : VyrTyped<SubFaceContour>(subFace->Contours))
    {
      scratch.RemoveAll();
      for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
      {
        if (!use)
          continue;
        // The use of an external edge stands for itself, the same rule that UsesStoodFor applies
        // on the first visit.
        if (use->GetEdge() && use->GetEdge()->IsExternal())
        {
          scratch.Append(use);
          applyEdgeRule(contour, use);
          continue;
        }
        CurrentUsesInOrder(use, current);
        if (current.Size() == 1 && current[1] == use)
        {
          scratch.Append(use);
          applyEdgeRule(contour, use);
          continue;
        }
        // Unmapping comes before the mapping below. In the reverse order, a use that is among its
        // own current uses would lose its new entry.
        UnmapUse(use);
        for (VyrQelTopEdgeUse* taken : VyrTyped<VyrQelTopEdgeUse>(current))
        {
          scratch.Append(taken);
          MapUse(taken, contour);
          applyEdgeRule(contour, taken);
        }
      }
      // The uses are replaced only after the loop over them has ended. The box no longer fits them
      // and is emptied so that GetBox computes it again.
      contour->EdgeUses.RemoveAll();
      contour->EdgeUses.Append(scratch);
      contour->Box.SetToEmpty();
    }
  }
  return S_OK;
}

// Splices the uses of b into a, right after useA and starting with useB, then deletes b, so the
// caller's pointer to b is dead after success. useA must end at the vertex where useB starts. The
// checks all come before the first change, so a failed call leaves both contours as they were.
long VyrQelTopActivateEdgeAlgorithms::JoinContours(SubFaceContour* a, SubFaceContour* b, VyrQelTopEdgeUse* useA,
                                                   VyrQelTopEdgeUse* useB)
{
  if (!a || !b || !useA || !useB)
    return E_INVALIDARG;
  if (a == b)
    return E_UNEXPECTED;
  if (ContourOf(useA) != a || ContourOf(useB) != b)
    return VYR_FAIL("a use to join is not on its sub-face contour");
  // Only the ActiveBoundary flag has to agree; the contours may differ in other flags.
  if ((a->Flags & SubFaceContour::ActiveBoundary) != (b->Flags & SubFaceContour::ActiveBoundary) || useA == useB)
    return VYR_FAIL("the contours to join differ in boundary, or the uses are one");
  VyrQelTopVertex* startA = nullptr;
  VyrQelTopVertex* endA = nullptr;
  VyrQelTopVertex* startB = nullptr;
  VyrQelTopVertex* endB = nullptr;
  useA->GetCurrentVertices(startA, endA);
  useB->GetCurrentVertices(startB, endB);
  if (!startA || !endA || !startB || !endB || endA != startB)
    return VYR_FAIL("the uses to join do not meet end to start");
  // The two owners need not be the same: MapUse below files the moved uses under the owner of a.
  if (!a->Owner || !b->Owner || b->EdgeUses.IsEmpty())
    return VYR_FAIL("a contour to join has no owner, or the second no uses");
  const int start = b->EdgeUses.Locate(useB);
  if (start <= 0)
    return VYR_FAIL("the second use is not in its contour");
  int insertAt = a->EdgeUses.Locate(useA);
  if (insertAt <= 0)
    return VYR_FAIL("the first use is not in its contour");
  const int count = b->EdgeUses.Size();
  for (int k = 0; k < count; ++k)
  {
    // Walks b cyclically from useB with one-based positions. With three uses and start 3, the
    // positions are 3, 1, 2. If a is a1, a2 and useA is a1, the result is a1, b3, b1, b2, a2.
    auto* use = UseAt(b->EdgeUses, (start - 1 + k) % count + 1);
    if (!use)
      continue;
    // A use skipped here does not advance insertAt, so the uses that follow still go in next to
    // each other.
    if (a->EdgeUses.IsUnique() && a->EdgeUses.Contains(use))
      continue;
    a->EdgeUses.InsertAt(++insertAt, use);
    MapUse(use, a);
  }
  b->EdgeUses.RemoveAll();
  DeleteContour(b);
  a->Box.SetToEmpty();
  return S_OK;
}

// Answers from the set or from the nearest ancestor in it. This is more than a query: when an
// ancestor answers, its entry is replaced by its current uses, so later questions about those are
// answered by the first lookup.
bool VyrQelTopActivateEdgeAlgorithms::IsKnownInternalEdgeUse(VyrQelTopEdgeUse* use)
{
  if (!use)
    return false;
  if (_KnownInternalEdgeUses.IsIn(use))
    return true;
  for (VyrQelTopEdgeUse* ancestor = use->GetParentAt(0); ancestor; ancestor = ancestor->GetParentAt(0))
  {
    if (!_KnownInternalEdgeUses.IsIn(ancestor))
      continue;
    VyrQelArrayOfPtr current;
    VyrQelArrayOfPtr work;
    ancestor->GetCurrentEdgeUses(current, work);
    for (void* entry : current)
      _KnownInternalEdgeUses.FindOrAdd(entry);
    _KnownInternalEdgeUses.Remove(ancestor);
    return true;
  }
  return false;
}
