// The domains and contours rebuilt from the sub-faces of a domain's faces: the domains built from
// the faces, the useless ones filtered, and the final domains and their contours.
#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopActivateEdgeTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
using SubFace = VyrQelTopActivateEdgeAlgorithms::SubFace;
using SubFaceContour = VyrQelTopActivateEdgeAlgorithms::SubFaceContour;
using VyrQelTopActivateEdgeLocal::BoundedComponents;

// Positions are one-based, as in the arrays' own operator[]: the first use is at 1 and the last at
// Size().
VyrQelTopEdgeUse* UseAt(const VyrQelArrayOfPtr& uses, int i) { return static_cast<VyrQelTopEdgeUse*>(uses[i]); }

// The caller tests the use first, since it is dereferenced here. The result is null when
// GetCurrentVertices leaves the start unset, so callers test that too.
VyrQelTopVertex* StartOf(VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return start;
}

// The use after a position of a contour, cyclically (positions are one-based).
int NextPosition(const VyrQelArrayOfPtr& uses, int position) { return position >= uses.Size() ? 1 : position + 1; }
}  // namespace

// Works on one face. Each edge of faceEdges whose uses all lie on that face is given a sub-face
// contour if it has none, and is then activated or left inactive according to its current edge.
// Sub-faces split on the way are replaced in subFaces by the ones that now hold the uses.
// ComputeDomains later groups sub-faces through the same contour owners, so the Owner links must
// be right on return.
long VyrQelTopActivateEdgeAlgorithms::BuildDomainsFromFaces(VyrQelTopFace* face, VyrQelHashPTab& faceEdges,
                                                            int remainingEdges, VyrQelArrayOfPtr& subFaces,
                                                            VyrQelMapPtrToPtr& useFaces)
{
  if (!face || !_Manager)
    return E_INVALIDARG;
  if (!face->GetFirstContour())
    return VYR_FAIL("the face has no contour");
  VyrQelTessFace* tessFace = face->GetTessFace();
  _Manager->ActivateAllTessFace(1, &tessFace);
  if (subFaces.IsEmpty())
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::BuildDomainsFromFaces : face = %u not initialized with Sub-Faces\n",
        face->GetTag());
    return VYR_FAIL("the face has no sub-faces");
  }
  // When this is false the edge loop is skipped as a whole, and subFaces comes back as it was
  // given.
  const bool arHeaded = face->GetFirstContour()->IsAnEdgeAR();
  // With one sub-face and at most one remaining edge there is no choice to make, so the vertex
  // lists and boxes, which serve to choose a sub-face, are not filled in advance.
  const bool several = subFaces.Size() > 1 || remainingEdges > 1;

  // The sub-faces around each vertex, and the boxes of the edges.
  VyrQelArrayOfPtr remembered;
  VyrQelMapPtrToPtr subFacesOfVertex(80, 8);
  // The map holds bare pointers and this vector owns the lists. When the vector grows it moves the
  // unique_ptrs and not the lists, so the pointers in the map stay valid until the function
  // returns.
  std::vector<std::unique_ptr<VyrQelArrayOfPtr>> vertexLists;
  VyrQelMapPtrToPtr edgeBoxes(80, 8);
  std::vector<std::unique_ptr<VyrMathBox>> boxes;
  // Gives the list of a vertex, making an empty one on first demand, so the result can be used
  // without a null test.
  auto listAt = [&](VyrQelTopVertex* vertex) {
    auto* list = static_cast<VyrQelArrayOfPtr*>(VyrActivationLookup(subFacesOfVertex, vertex));
    if (!list)
    {
      vertexLists.push_back(std::make_unique<VyrQelArrayOfPtr>(0, 1));
      list = vertexLists.back().get();
      subFacesOfVertex.Add(vertex, list);
    }
    return list;
  };
  // The current key marks the edges already boxed. It has to be released before any return, and
  // the loop below has no exit but its end.
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  for (SubFace* subFace : VyrTyped<SubFace>(subFaces))
  {
    // A sub-face whose first face is another one takes no part here, neither as a candidate nor in
    // the vertex lists.
    if (!subFace || subFace->Faces.GetAt(0) != face)
      continue;
    remembered.Append(subFace);
    if (!arHeaded || !several)
      continue;
    for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
      for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
      {
        VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
        if (!edge)
          continue;
        // An edge can be met several times through its different uses. The key lets the first
        // meeting compute the box and the later ones go straight on to the vertex list.
        if (!edge->HasCurrentKey())
        {
          edge->SetCurrentKey();
          boxes.push_back(std::make_unique<VyrMathBox>());
          edge->Get3DBoundingBox(*boxes.back(), 0.0);
          edgeBoxes.Add(edge, boxes.back().get());
        }
        if (VyrQelTopVertex* start = StartOf(use))
          listAt(start)->Append(subFace);
      }
  }
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);

  long result = S_OK;
  // Changes to subFaces are collected in these three arrays and applied after the loop, and only
  // if every edge succeeded. Until then the loop takes out of subFaces just the sub-faces that no
  // longer exist.
  VyrQelArrayOfPtr toRegister(0, 1);
  VyrQelArrayOfPtr toReregister(0, 1);
  VyrQelArrayOfPtr toDrop(0, 1);
  if (arHeaded)
  {
    // The edges are copied out first, so the loop does not walk the table while ActivateEdge runs.
    std::vector<VyrQelTopEdge*> edges;
    for (const void* entry : faceEdges)
      edges.push_back(static_cast<VyrQelTopEdge*>(const_cast<void*>(entry)));
    for (VyrQelTopEdge* edge : edges)
    {
      if (!edge)
        continue;
      // An edge is handled only if all its uses are on this face; the first use found elsewhere
      // ends the search. The face is read from useFaces when recorded there, and otherwise asked
      // for at mid-length.
      bool onFace = true;
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      for (VyrQelTopEdgeUse* use = uses.Next(); use && onFace; use = uses.Next())
      {
        auto* useFace = static_cast<VyrQelTopFace*>(VyrActivationLookup(useFaces, use));
        if (!useFace)
        {
          VyrQelTopEdgeUse* local = nullptr;
          double localAbscissa = -1.0;
          useFace = use->GetFace(0.5 * edge->GetLengthOnTess(), local, localAbscissa);
        }
        onFace = useFace == face;
      }
      if (!onFace)
        continue;
      VyrQelTopVertex* v1 = nullptr;
      VyrQelTopVertex* v2 = nullptr;
      edge->GetCurrentVertices(v1, v2);
      VyrQelTopEdgeUse* firstUse = edge->GetFirstUse();
      SubFaceContour* contour = nullptr;
      SubFace* subFace = nullptr;
      // An edge not yet known as internal lies inside a sub-face without belonging to any contour.
      // It gets a contour of its own holding all its uses, and the branch then has to find which
      // sub-face surrounds it.
      if (!IsKnownInternalEdgeUse(firstUse))
      {
        contour = CreateSubFaceContour(nullptr, 0);
        if (!contour)
        {
          result = E_OUTOFMEMORY;
          break;
        }
        VyrQelTopEdgeUseIterator all(edge, 0, nullptr);
        for (VyrQelTopEdgeUse* use = all.Next(); use; use = all.Next())
        {
          contour->EdgeUses.Append(use);
          MapUse(use, contour);
          // Once recorded, these uses send a later meeting to the other branch, which takes the
          // existing contour instead of making a second one.
          _KnownInternalEdgeUses.FindOrAdd(use);
        }
        // Undoes the contour while no sub-face refers to it: the uses are unmapped before the
        // delete, so that ContourOf cannot hand out a dead pointer. It must not be called once the
        // contour has been appended to a sub-face.
        auto discard = [&](const char* message) {
          if (message)
            VyrQelTraceServices::_Print->TraPrint(message, face->GetTag());
          for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
            UnmapUse(u);
          delete contour;
        };
        // The size is read again here because purge may have shortened subFaces since the loop
        // began.
        if (subFaces.Size() == 1 && remainingEdges < 2)
          subFace = static_cast<SubFace*>(subFaces[1]);
        else
        {
          // The sub-faces touching both ends of the edge are the candidates. If v1 has {A, B} and
          // v2 has {B, C}, only B remains. If one end alone touches known sub-faces, its list is
          // taken, and an edge touching nothing may lie in any remembered sub-face.
          VyrQelArrayOfPtr candidates(0, 1);
          auto* at1 = v1 ? static_cast<VyrQelArrayOfPtr*>(VyrActivationLookup(subFacesOfVertex, v1)) : nullptr;
          auto* at2 = v2 ? static_cast<VyrQelArrayOfPtr*>(VyrActivationLookup(subFacesOfVertex, v2)) : nullptr;
          const bool has1 = at1 && !at1->IsEmpty();
          const bool has2 = at2 && !at2->IsEmpty();
          if (has1 && has2)
          {
            for (void* s : *at1)
              if (at2->Contains(s))
                candidates.Append(s);
          }
          else if (has1)
            candidates.Append(*at1);
          else if (has2)
            candidates.Append(*at2);
          else
            candidates.Append(remembered);
          if (candidates.IsEmpty())
          {
            discard("VyrQelTopActivateEdgeAlgorithms::BuildDomainsFromFaces : No common faces for face = %u\n");
            result = E_FAIL;
            break;
          }
          // A lone candidate is accepted without any geometry; LocateInDomain is needed just to
          // decide between several.
          if (candidates.Size() == 1)
            subFace = static_cast<SubFace*>(candidates[1]);
          else
          {
            VyrQelArrayOfPtr alone;
            alone.Append(contour);
            SubFaceContour* located = nullptr;
            // The call is given one contour, so a valid answer has to name that very contour
            // together with a sub-face. Any other outcome drops the contour and ends the loop with
            // E_FAIL.
            const long located_result = LocateInDomain(alone, candidates, edgeBoxes, located, subFace);
            if (FAILED(located_result) || located != contour || !subFace)
            {
              discard("VyrQelTopActivateEdgeAlgorithms::BuildDomainsFromFaces : LocateInDomain failed for face = %u\n");
              result = E_FAIL;
              break;
            }
          }
        }
        if (!subFace)
        {
          discard(
              "VyrQelTopActivateEdgeAlgorithms::BuildDomainsFromFaces : No solution in LocateInDomain for face = "
              "%u\n");
          result = E_FAIL;
          break;
        }
        // From here the contour hangs from the sub-face and discard is no longer used. The uses
        // are mapped again now that the contour has its owner.
        contour->Owner = subFace;
        subFace->Contours.Append(contour);
        for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour->EdgeUses))
          MapUse(u, contour);
        // Both ends now touch this sub-face. A later edge that starts from one of them, as in a
        // chain of edges inside the sub-face, finds it through these lists.
        if (v1)
          listAt(v1)->Append(subFace);
        if (v2)
          listAt(v2)->Append(subFace);
      }
      else
      {
        contour = ContourOf(firstUse);
        if (!contour)
        {
          result = E_OUTOFMEMORY;
          break;
        }
        subFace = contour->Owner;
        if (several && subFace)
        {
          if (v1)
            listAt(v1)->Append(subFace);
          if (v2)
            listAt(v2)->Append(subFace);
        }
        // A contour already flagged as an active boundary has had its edge dealt with, so there is
        // nothing to activate.
        if (contour->Flags & SubFaceContour::ActiveBoundary)
          continue;
      }

      // The state is read from the current edge found at half the tessellated length, which need
      // not be the edge itself.
      VyrQelTopEdge* middle = nullptr;
      double middleAbscissa = 0.0;
      edge->GetCurrentAbsc(0.5 * edge->GetLengthOnTess(), middle, middleAbscissa);
      if (!middle)
        continue;
      // An inactive edge separates nothing. The contour loses its flag and the sub-face is queued
      // so that its uses are registered again at the end.
      if (!middle->IsActive())
      {
        contour->Flags &= ~static_cast<std::uint32_t>(SubFaceContour::ActiveBoundary);
        if (subFace)
          toReregister.Append(subFace);
        continue;
      }
      contour->Flags |= SubFaceContour::ActiveBoundary;
      // This call can split and delete the sub-face. After it, subFace is just an address to
      // compare or to remove from lists, and must not be dereferenced unless _SubFaces still knows
      // it.
      result = ActivateEdge(edge);
      if (FAILED(result))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::BuildDomainsFromFaces : ActivateEdge failed for edge = %u, in face = "
            "%u\n",
            edge->GetTag(), face->GetTag());
        break;
      }
      // The uses of the edge are asked again who owns them. Their owners are queued for
      // registration, and the former sub-face is queued for removal if none of the uses belongs to
      // it any more.
      bool stillHolds = false;
      VyrQelTopEdgeUseIterator after(edge, 0, nullptr);
      for (VyrQelTopEdgeUse* use = after.Next(); use; use = after.Next())
      {
        SubFaceContour* holder = ContourOf(use);
        if (holder && holder->Owner)
        {
          toRegister.Append(holder->Owner);
          stillHolds = stillHolds || holder->Owner == subFace;
        }
      }
      if (subFace && !stillHolds)
        toDrop.Append(subFace);
      // A split sub-face is deleted at once: the lists that named it name its halves instead.
      auto purge = [&](VyrQelArrayOfPtr& list) {
        // Going from the end keeps the positions still to be visited unchanged when an entry is
        // removed.
        for (int i = list.Size(); i >= 1; --i)
          if (!_SubFaces.IsIn(list[i]))
            list.RemovePosition(i);
      };
      purge(subFaces);
      purge(remembered);
      for (auto& list : vertexLists)
        purge(*list);
      // toRegister grows over all the edges, so a sub-face queued by an earlier edge may have been
      // split since; the test against _SubFaces skips it. The live ones join remembered and the
      // vertex lists, and become candidates for the next edges.
      for (SubFace* holder : VyrTyped<SubFace>(toRegister))
      {
        if (!_SubFaces.IsIn(holder))
          continue;
        remembered.Append(holder);
        for (SubFaceContour* c : VyrTyped<SubFaceContour>(holder->Contours))
          for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(c->EdgeUses))
            if (VyrQelTopVertex* start = u ? StartOf(u) : nullptr)
              listAt(start)->Append(holder);
      }
      remembered.RemoveDuplicate();
    }
  }

  // After a failure none of the queued changes is applied.
  if (SUCCEEDED(result))
  {
    // RemoveValue is repeated until it finds nothing more, so duplicates go as well. A dropped
    // sub-face that is also registered comes back in the loop below.
    for (void* s : toDrop)
      while (subFaces.RemoveValue(s) == S_OK)
        ;
    for (void* s : toReregister)
      while (subFaces.RemoveValue(s) == S_OK)
        ;
    VyrQelArrayOfPtr registered(toRegister);
    registered.Append(toReregister);
    registered.RemoveDuplicate();
    for (SubFace* subFace : VyrTyped<SubFace>(registered))
    {
      // Sub-faces split after they were queued are gone from _SubFaces and are passed over before
      // anything in them is read.
      if (!_SubFaces.IsIn(subFace))
        continue;
      for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
        for (void* u : c->EdgeUses)
          if (u)
            VyrActivationSet(_SubFaceOfEdgeUse, u, subFace);
      if (!subFaces.Contains(subFace))
        subFaces.Append(subFace);
    }
  }
  return result;
}

// Takes out of subFaces each sub-face having a contour with a use outside the initial domain; the
// sub-face itself is not deleted. Before that, the contour's uses that do belong to the initial
// domain must agree with its flag. On a flagged contour, for example, an inactive edge of the
// initial domain makes the whole call fail, and removals already made stay.
long VyrQelTopActivateEdgeAlgorithms::FilterUselessDomains(VyrQelArrayOfPtr& subFaces,
                                                           VyrQelHashPTab& initialDomainUses)
{
  if (!_Edge)
    return E_UNEXPECTED;
  // Backwards, because RemovePosition shifts the entries that follow.
  for (int i = subFaces.Size(); i >= 1; --i)
  {
    auto* subFace = static_cast<SubFace*>(subFaces[i]);
    SubFaceContour* outside = nullptr;
    for (SubFaceContour* c : VyrTyped<SubFaceContour>(subFace->Contours))
    {
      for (void* u : c->EdgeUses)
        if (u && !initialDomainUses.IsIn(u))
        {
          outside = c;
          break;
        }
      if (outside)
        break;
    }
    // With all its uses in the initial domain, the sub-face is kept and nothing in it is checked.
    if (!outside)
      continue;
    const bool flagged = (outside->Flags & SubFaceContour::ActiveBoundary) != 0;
    for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(outside->EdgeUses))
    {
      if (!use || !initialDomainUses.IsIn(use) || !use->GetEdge())
        continue;
      if ((use->GetEdge()->IsActive() != 0) != flagged)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::FilterUselessDomains : Inconstency found for domain = %u, for edge "
            "activation = %u\n",
            subFace->Number, _Edge->GetTag());
        return VYR_FAIL("a use's activity disagrees with its flag in the domain");
      }
    }
    subFaces.RemovePosition(i);
  }
  return S_OK;
}

// Every sub-face starts as a group of its own, and each inactive processed edge joins the groups
// on its two sides. With sub-faces 1, 2 and 3 and an inactive edge between 1 and 2, group 1 goes
// into group 2, leaving {2, 1} and {3}: two domains. The result is in _DomainGroups, which is
// empty after a failure.
long VyrQelTopActivateEdgeAlgorithms::ComputeDomains(VyrQelArrayOfPtr& subFaces, VyrQelHashPTab& processedEdges)
{
  if (!_Edge)
    return E_UNEXPECTED;
  _DomainGroups[0].RemoveAll();
  _DomainGroups[1].RemoveAll();
  if (subFaces.IsEmpty())
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::ComputeDomains : No subfaces for edge activation = %u\n", _Edge->GetTag());
    return VYR_FAIL("there are no sub-faces for the edge");
  }
  // The map refers to arrays owned by the vector below. A group's key is the one-based position of
  // the sub-face it began with, and each member's Group has to equal that key at all times.
  VyrQelMapUIntToPtr groups(subFaces.Size(), 8);
  std::vector<std::unique_ptr<VyrQelArrayOfPtr>> arrays;
  for (int i = 1; i <= subFaces.Size(); ++i)
  {
    auto* subFace = static_cast<SubFace*>(subFaces[i]);
    subFace->Group = i;
    arrays.push_back(std::make_unique<VyrQelArrayOfPtr>());
    arrays.back()->Append(subFace);
    groups.Add(static_cast<unsigned>(i), arrays.back().get());
  }
  auto fail = [&](long code) {
    VyrQelTraceServices::_Print->TraPrint("VyrQelTopActivateEdgeAlgorithms::ComputeDomains failed for edge activation = %u\n",
                                          _Edge->GetTag());
    return code;
  };

  for (const void* entry : processedEdges)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(const_cast<void*>(entry));
    // Active edges are the borders between domains, so they join nothing.
    if (!edge || edge->IsActive())
      continue;
    for (VyrQelTopEdge* component : BoundedComponents(edge))
    {
      // The first two uses give the two sides. A component with a single use, or with a side
      // lacking an owned contour, joins nothing.
      VyrQelTopEdgeUseIterator uses(component, 0, nullptr);
      VyrQelTopEdgeUse* u1 = uses.Next();
      VyrQelTopEdgeUse* u2 = u1 ? uses.Next() : nullptr;
      SubFaceContour* c1 = u1 ? ContourOf(u1) : nullptr;
      SubFaceContour* c2 = u2 ? ContourOf(u2) : nullptr;
      SubFace* s1 = c1 ? c1->Owner : nullptr;
      SubFace* s2 = c2 ? c2->Owner : nullptr;
      // Sub-faces already in one group must be skipped: a1 and a2 would be the same array, which
      // would be appended to itself and then emptied.
      if (!s1 || !s2 || s1->Group == s2->Group)
        continue;
      void* g1 = nullptr;
      void* g2 = nullptr;
      if (groups.Lookup(static_cast<unsigned>(s1->Group), g1) < 0 ||
          groups.Lookup(static_cast<unsigned>(s2->Group), g2) < 0)
        return fail(E_FAIL);
      auto* a1 = static_cast<VyrQelArrayOfPtr*>(g1);
      auto* a2 = static_cast<VyrQelArrayOfPtr*>(g2);
      // The smaller group is absorbed; on equal sizes the first use's.
      VyrQelArrayOfPtr* absorbed = a1->Size() <= a2->Size() ? a1 : a2;
      VyrQelArrayOfPtr* kept = absorbed == a1 ? a2 : a1;
      // Both indices are read before the loop below changes Group. Read afterwards, the absorbed
      // index would equal the kept one and the wrong key would be removed from the map.
      const std::int64_t absorbedIndex = absorbed == a1 ? s1->Group : s2->Group;
      const std::int64_t keptIndex = absorbed == a1 ? s2->Group : s1->Group;
      for (SubFace* s : VyrTyped<SubFace>(*absorbed))
        s->Group = keptIndex;
      kept->Append(*absorbed);
      absorbed->RemoveAll();
      groups.Remove(static_cast<unsigned>(absorbedIndex));
    }
  }

  // Activating an edge leaves its domain whole or cuts it in two, so any other number of groups is
  // refused.
  if (groups.Count() != 1 && groups.Count() != 2)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::ComputeDomains : Invalid number of domains = %i for edge activation = %u\n",
        groups.Count(), _Edge->GetTag());
    return fail(E_FAIL);
  }
  // The map is read slot by slot and slots without an entry are skipped. With one group
  // _DomainGroups[1] stays empty, which is how ComputeFinalDomainsAndContours knows that there is
  // no split.
  int k = 0;
  for (int i = 0; i < groups.Size() && k < 2; ++i)
  {
    unsigned key = 0;
    void* value = nullptr;
    if (!groups.GetElement(i, key, value))
      continue;
    _DomainGroups[k++].Append(*static_cast<VyrQelArrayOfPtr*>(value));
  }
  return S_OK;
}

// Goes round the sub-face contours from an active use to the next active one, passing through
// inactive edges into the neighbouring contour. The indices are zero-based while array positions
// are one-based. A null contour and a negative index ask for the starting place to be looked up; a
// caller that passes back the previous results saves that search.
long VyrQelTopActivateEdgeAlgorithms::GetNextActiveEdgeUse(VyrQelTopEdgeUse* use, SubFaceContour* contour, int index,
                                                           VyrQelTopEdgeUse*& next, SubFaceContour*& nextContour,
                                                           int& nextIndex)
{
  next = nullptr;
  nextContour = nullptr;
  nextIndex = -1;
  if (!use)
    return E_INVALIDARG;
  VyrQelTopEdgeUse* current = use->GetCurrentEdgeUse();
  if (!current || !current->GetEdge() || !current->GetEdge()->IsActive() || !current->GetEdge()->IsExternal())
    return VYR_FAIL("the use's current edge is not active and external");
  if (!contour)
    contour = ContourOf(use);
  if (!contour || !contour->Owner)
    return VYR_FAIL("the use lies on no owned sub-face contour");
  if (index < 0)
  {
    // Locate gives a one-based position, so a use that is absent ends up below zero here.
    index = contour->EdgeUses.Locate(use) - 1;
    if (index < 0)
      return VYR_FAIL("the use is not in its sub-face contour");
  }
  // The limit stops a walk that would go round through inactive edges without ever meeting an
  // active one.
  for (int crossing = 0; crossing < 100; ++crossing)
  {
    // In a contour of three uses, index 2 is position 3, which wraps to position 1 and is returned
    // as index 0.
    const int position = NextPosition(contour->EdgeUses, index + 1);
    auto* following = UseAt(contour->EdgeUses, position);
    VyrQelTopEdgeUse* followingCurrent = following ? following->GetCurrentEdgeUse() : nullptr;
    VyrQelTopEdge* currentEdge = followingCurrent ? followingCurrent->GetEdge() : nullptr;
    if (!following || !following->GetEdge() || !currentEdge || !currentEdge->IsExternal())
      return VYR_FAIL("the next use of the contour is not on an external edge");
    if (currentEdge->IsActive())
    {
      // The use returned is the one held by the contour, not its current use. ComputeContours
      // relies on this to recognise its starting use and converts to current uses afterwards.
      next = following;
      nextContour = contour;
      nextIndex = position - 1;
      return S_OK;
    }
    // Cross the inactive edge to its other side.
    VyrQelTopEdgeUse* other = nullptr;
    // The first other use of the edge is taken as its far side, and the walk resumes just after it
    // in its own contour. An edge with a single use has no far side, and the call fails.
    VyrQelTopEdgeUseIterator uses(following->GetEdge(), 0, nullptr);
    for (VyrQelTopEdgeUse* candidate = uses.Next(); candidate && !other; candidate = uses.Next())
      if (candidate != following)
        other = candidate;
    contour = other ? ContourOf(other) : nullptr;
    if (!contour || !contour->Owner)
      return VYR_FAIL("the use across the edge lies on no owned sub-face contour");
    index = contour->EdgeUses.Locate(other) - 1;
    if (index < 0)
      return VYR_FAIL("the use across the edge is not in its sub-face contour");
  }
  return VYR_FAIL("no next active use round the sub-faces");
}

// Walks with GetNextActiveEdgeUse from each of the two uses of the edge's first component until it
// is back at the start. The sub-face contours and the activity of the edges must be final by then.
// ComputeFinalDomainsAndContours turns the resulting lists into real contours.
long VyrQelTopActivateEdgeAlgorithms::ComputeContours()
{
  if (!_Edge)
    return E_UNEXPECTED;
  _NewContours[0].RemoveAll();
  _NewContours[1].RemoveAll();
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 0;
  _Edge->GetComponentAt(0, component, first, second, orientation);
  if (!component || !first || !second)
    return VYR_FAIL("the edge's first component lacks its edge or vertices");
  VyrQelTopEdgeUseIterator uses(component, 0, nullptr);
  VyrQelTopEdgeUse* starts[2] = {uses.Next(), nullptr};
  starts[1] = starts[0] ? uses.Next() : nullptr;
  // Set when the first walk also runs along the other side of the starting component. Both sides
  // are then on one closed contour, and a second walk would give it twice.
  bool passesThrough = false;
  for (int k = 0; k < 2; ++k)
  {
    if (!starts[k] || (k == 1 && passesThrough))
      continue;
    _NewContours[k].Append(starts[k]);
    VyrQelTopEdgeUse* last = starts[k];
    // Null and -1 make the first call look up the place of the starting use; the following calls
    // continue from the place just reached.
    SubFaceContour* contour = nullptr;
    int index = -1;
    for (;;)
    {
      VyrQelTopEdgeUse* next = nullptr;
      SubFaceContour* nextContour = nullptr;
      int nextIndex = -1;
      const long result = GetNextActiveEdgeUse(last, contour, index, next, nextContour, nextIndex);
      if (FAILED(result))
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ComputeContours:GetNextActiveEdgeUse failed for edge activation = %u\n",
            _Edge->GetTag());
        return result;
      }
      if (next == starts[k])
        break;
      if (next->GetEdge() == component)
        passesThrough = true;
      _NewContours[k].Append(next);
      last = next;
      contour = nextContour;
      index = nextIndex;
    }
  }

  // Replace the uses by their current uses, dropping the repeats.
  for (VyrQelArrayOfPtr& contour : _NewContours)
  {
    const int count = contour.Size();
    if (count == 0)
      continue;
    // The pass starts at a use that does not begin inside a wire, so a wire's uses are met in a
    // row. Take [w2, a, w1], where w1 and w2 have the same current use W and a has A. Starting at
    // a gives A, W and a dropped repeat, hence [A, W]; starting at w2 would keep W twice.
    int start = 1;
    for (int i = 1; i <= count; ++i)
    {
      VyrQelTopVertex* vertex = StartOf(UseAt(contour, i));
      if (!vertex || !vertex->IsInWire())
      {
        start = i;
        break;
      }
    }
    VyrQelTopEdgeUse* previous = nullptr;
    for (int k = 0; k < count; ++k)
    {
      // With count 3 and start 2, the positions visited are 2, 3 and 1.
      const int i = (start - 1 + k) % count + 1;
      VyrQelTopEdgeUse* current = UseAt(contour, i)->GetCurrentEdgeUse();
      contour[i] = current == previous ? nullptr : current;
      // This is updated for dropped entries too, so a run of any length leaves a single use.
      previous = current;
    }
    while (contour.RemoveValue(nullptr) == S_OK)
      ;
  }
  return S_OK;
}

// Applies what ComputeDomains and ComputeContours left in _DomainGroups and _NewContours, so both
// have to run first. With one group the initial domain stays and at most its contours are rebuilt.
// With two, its faces, contours and isolated vertices are shared between two new domains and it is
// made inactive at the end.
long VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours()
{
  if (!_Manager || !_Edge || !_InitialDomain)
    return E_INVALIDARG;
  const unsigned edgeTag = _Edge->GetTag();
  const int domains = (_DomainGroups[0].IsEmpty() ? 0 : 1) + (_DomainGroups[1].IsEmpty() ? 0 : 1);

  VyrQelArrayOfPtr impacted;
  // The key keeps a contour reached through several uses from entering impacted twice. It is
  // released on the error return as well as after the loop.
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::DomainContour);
  for (VyrQelArrayOfPtr& contour : _NewContours)
    for (VyrQelTopEdgeUse* u : VyrTyped<VyrQelTopEdgeUse>(contour))
    {
      VyrQelTopDomainContour* domainContour = u->GetContour();
      if (!domainContour || domainContour->HasCurrentKey())
        continue;
      // This is checked for all the contours before the domain is touched, so a failure here
      // leaves it unchanged.
      if (domainContour->GetDomain() != _InitialDomain)
      {
        _Manager->SetKeyReleased(VyrQelTopologicalDimension::DomainContour);
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours failed : Impacted contour not in domain for "
            "edge = %u\n",
            edgeTag);
        return VYR_FAIL("an impacted contour is not in the initial domain");
      }
      domainContour->SetCurrentKey();
      impacted.Append(domainContour);
    }
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::DomainContour);

  auto replaceContours = [&]() -> long {
    for (VyrQelTopDomainContour* c : VyrTyped<VyrQelTopDomainContour>(impacted))
      _InitialDomain->RemoveContour(c, 1, 0);
    for (VyrQelArrayOfPtr& uses : _NewContours)
    {
      if (uses.IsEmpty())
        continue;
      VyrQelTopDomainContour* created = _InitialDomain->CreateContour(0);
      if (!created)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours failed : NewContour NULL for edge = %u\n",
            edgeTag);
        return VYR_FAIL("a contour of the initial domain could not be created");
      }
      created->SetActive();
      for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
      {
        created->AddComponents(&use, 1);
      }
    }
    return S_OK;
  };

  // Without a split, the contours are rebuilt only when the new ones run over two or more old
  // ones, which the activation has joined. Otherwise the domain is left as it is.
  if (domains <= 1)
    return impacted.Size() > 1 ? replaceContours() : S_OK;

  long result = replaceContours();
  if (FAILED(result))
    return result;
  // Both are created before either is tested, so if one is missing the other is removed again.
  VyrQelTopDomain* created[2] = {_Manager->CreateDomain(nullptr, _InitialDomain->GetStatus()),
                                 _Manager->CreateDomain(nullptr, _InitialDomain->GetStatus())};
  if (!created[0] || !created[1])
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours failed : Unable to create domains  for edge = "
        "%u\n",
        edgeTag);
    for (VyrQelTopDomain*& domain : created)
      if (domain)
        _Manager->RemoveDomain(domain);
    return VYR_FAIL("the final domains could not be created");
  }
  // The faces leave the initial domain before AddFaces gives them to the new ones. Index 0 is
  // taken each time because the list shrinks.
  while (_InitialDomain->GetNumberOfFaces(1) > 0)
    _InitialDomain->RemoveFace(_InitialDomain->GetIemeFace(0));

  // The contours follow the sub-faces of their first use.
  for (int i = _InitialDomain->GetNumberOfParents() - 1; i >= 0; --i)
  {
    VyrQelTopDomainContour* contour = _InitialDomain->GetDomainContour(i);
    if (!contour || contour->GetNumberOfComponents() == 0)
      continue;
    VyrQelTopEdgeUse* use = contour->GetComponentAt(0);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    // ContourOf is asked about the use of a component, so a wire's use is first replaced by its
    // inner use for the first component.
    if (edge && edge->IsEdgeType(kVyrActivationWireEdge) && edge->GetNumberOfComponents() >= 2)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      edge->GetComponentAt(0, component, first, second, orientation);
      // The contour's use of a wire edge is the wire's own use, which holds the component uses.
      auto* wire = dynamic_cast<VyrQelTopEdgeUseWire*>(use);
      use = component && first && second && wire ? wire->GetInnerEdgeUse(component) : nullptr;
    }
    SubFaceContour* subContour = use ? ContourOf(use) : nullptr;
    SubFace* subFace = subContour ? subContour->Owner : nullptr;
    // A contour whose sub-face is in neither group stays with the initial domain, and the count of
    // remaining parents at the end then reports it.
    for (int k = 0; k < 2 && subFace; ++k)
      if (_DomainGroups[k].Contains(subFace))
      {
        _InitialDomain->RemoveContour(contour, 0, 0);
        created[k]->AddContour(contour);
        break;
      }
  }
  for (int k = 0; k < 2; ++k)
  {
    VyrQelListOfTopologicalObject faces;
    for (SubFace* s : VyrTyped<SubFace>(_DomainGroups[k]))
      for (VyrQelTopologicalObject* face : s->Faces)
        faces.Append(face);
    if (!faces.IsEmpty())
      created[k]->AddFaces(faces);
  }

  // The vertices left with the initial domain.
  int vertices = 0;
  // The vertices are gathered before any is placed, so the loop below does not depend on the
  // parent list while it works.
  std::vector<VyrQelTopVertex*> isolated;
  for (int i = 0; i < _InitialDomain->GetNumberOfParents(); ++i)
    if (VyrQelTopVertex* vertex = _InitialDomain->GetIsolatedVertex(i))
      isolated.push_back(vertex);
  for (VyrQelTopVertex* vertex : isolated)
  {
    bool placed = false;
    if (vertex->GetDegree(0) == 0)
    {
      double distance = 0.0;
      const short r1 = created[0]->IsOutside(vertex->GetPointOnSupport(), distance, 1);
      const short r2 = created[1]->IsOutside(vertex->GetPointOnSupport(), distance, 1);
      VyrQelTopDomain* target = nullptr;
      // -1 is read as inside and 1 as outside, and a clear answer from one domain is enough: r1 =
      // 0 with r2 = 1 selects the first. When neither is clear the vertex is not counted, and the
      // final check fails.
      if (r1 == -1 || r2 == 1)
        target = created[0];
      else if (r1 == 1 || r2 == -1)
        target = created[1];
      if (target)
      {
        target->AddIsolatedVertex(vertex);
        placed = true;
      }
      else
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours failed to locate vertex =  %u  for edge = "
            "%u\n",
            vertex->GetTag(), edgeTag);
    }
    else
      for (VyrQelTopDomain* domain : created)
      {
        bool connected = false;
        // A vertex that has edges is placed by connection: it joins each new domain having an
        // active contour with a use that starts at it. That may be both.
        for (int i = 0; i < domain->GetNumberOfParents() && !connected; ++i)
        {
          VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
          if (!contour || !contour->IsActive())
            continue;
          for (int j = 0; j < contour->GetNumberOfComponents() && !connected; ++j)
            connected = StartOf(contour->GetComponentAt(j)) == vertex;
        }
        if (!connected)
          continue;
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours: Repositionnement du vertex isol\351 connect\351 "
            "= %u dans domain = %u \n",
            vertex->GetTag(), domain->GetTag());
        domain->AddIsolatedVertex(vertex);
        placed = true;
      }
    // Counted once per vertex, even if both domains received it, since it is a single parent of
    // the initial domain.
    vertices += placed ? 1 : 0;
  }
  // Every contour has gone to a new domain: what is left are the vertices just placed.
  const int children = _InitialDomain->GetNumberOfParents();
  if (children != vertices)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopActivateEdgeAlgorithms::ComputeFinalDomainsAndContours failed : %i Remaining parents for domain = %u  "
        "for edge = %u\n",
        children, _InitialDomain->GetTag(), edgeTag);
    return VYR_FAIL("the initial domain keeps parents beyond its isolated vertices");
  }
  // The regions follow the new domains; what they report does not undo the activation.
  _Manager->UpdateRegions(_InitialDomain, created);
  _InitialDomain->SetNotActive();
  return S_OK;
}
