// The walk of a recombination in the work studio (condensations, swaps and edge splits that move
// the triangle node by node) and the recombination at the end. The dry run that tells whether a pair
// of triangles could be walked at all lives in VyrQelStRecombineTriasFeasibility.cpp, the acceptance
// of the result and its path smoothing in VyrQelStRecombineTriasAcceptance.cpp.
#include "VyrQelStRecombineTrias.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStRecombinationPath.h"
#include "VyrQelStRecombineTriasLocal.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <vector>

using namespace VyrQelStRecombineTriasLocal;

namespace
{
// IdentifySplitEdge looks at no more than this many entries of its edgesToCover list. With 10
// edges it prints a warning, tests the first 8 and ignores the last two.
constexpr int kMaxEdgesToCover = 8;
constexpr int kMaxFacesToReach = 4;

// Looks up an existing TR3 element on three nodes and creates nothing. The walk uses it because a
// condensation, swap or split leaves the old triangle pointer unusable, while the nodes that the
// new triangle must lie on are known. The arguments are cast without a check, so they must be
// nodes; a null one gives null.
VyrQelStFace* TriangleOn(VyrIQelStudio* studio, VyrQelStObject* a, VyrQelStObject* b, VyrQelStObject* c)
{
  if (!a || !b || !c)
    return nullptr;
  VyrQelStNode* nodes[3] = {static_cast<VyrQelStNode*>(a), static_cast<VyrQelStNode*>(b),
                            static_cast<VyrQelStNode*>(c)};
  return static_cast<VyrQelStFace*>(
      studio->FindElement(VyrQelConnectivityServices::GetConnectivity("TR3"), 3, nodes));
}
}  // namespace

// Gives 1 in optimisation mode, except for a step onto the end node of a path that merges there,
// which gives 0. It reads _WorkPath, so that member must be set before the walk starts.
int VyrQelStRecombineTrias::RegularityFlag(const VyrQelStNode* target) const
{
  const VyrQelStRecombinationPath& path = *_WorkPath;
  return _Mode == VyrQelStOperatorModeOptimization && (target != path._EndNode || !path._MergeAtEnd) ? 1 : 0;
}

// ---- The walk ----------------------------------------------------------------------------------

HRESULT VyrQelStRecombineTrias::MoveTriangleAlongPath(VyrQelStRecombinationPath& path, VyrQelStFace*& moved,
                                                      VyrQelStNode*& finalNode)
{
  // moved and finalNode are both the outputs and the state of the walk. Step k aims at
  // intermediate node k, and step n at the end node: with two intermediate nodes there are three
  // steps. A step condenses if the triangle already holds the target, otherwise swaps with a
  // neighbour around the target, and otherwise splits an edge.
  moved = path._StartTriangle;
  finalNode = path._StartNode;
  if (!IsTriangle(moved) || !finalNode)
    return VYR_FAIL("the path starts on no triangle or no node");
  VyrQelStListOfObjects& intermediate = *path._Intermediate;
  const int n = intermediate.GetNumberOf();
  const auto nodeAt = [&](int k) -> VyrQelStNode* {
    return k < n ? static_cast<VyrQelStNode*>(intermediate[k]) : path._EndNode;
  };
  VyrQelStListOfObjects list(10);
  HRESULT result = S_OK;
  for (int k = 0; k <= n; ++k)
  {
    if (!IsTriangle(moved) || !finalNode)
      return VYR_FAIL("the triangle moved along the path was lost");
    // The walk has already arrived, for example when the path starts on its end node. S_FALSE is a
    // success code that tells the caller nothing more was done.
    if (finalNode == path._EndNode)
      return S_FALSE;
    VyrQelStNode* target = nodeAt(k);
    if (!target)
      return VYR_FAIL("a node of the path is missing");

    if (Holds(moved, target))
    {
      VyrQelStNode* third = nullptr;
      for (VyrQelStObject* node : NodesOf(moved))
        if (node != finalNode && node != target)
          third = static_cast<VyrQelStNode*>(node);
      // Before the last step, the edge from finalNode to the end node may already separate the
      // moved triangle from the end triangle. The walk then stops with both outputs unchanged,
      // because a condensation would destroy the shared edge on which RecombineAtEnd merges the
      // two.
      if (target == path._EndNode && path._EndTriangle && path._MergeAtEnd)
      {
        VyrQelStEdge* edge = Joining(finalNode, target);
        if (!edge)
          return VYR_FAIL("no edge joins the moved triangle to the end of the path");
        const Few faces = FacesOf(edge);
        if (std::find(faces.begin(), faces.end(), moved) != faces.end() &&
            std::any_of(faces.begin(), faces.end(),
                        [&](VyrQelStObject* face) { return IsWorkEndTriangle(face, path._EndTriangle); }))
          return S_FALSE;
      }
      VyrQelStNode* after = k < n ? nodeAt(k + 1) : nullptr;
      // The triangle already holds the node after the target, so the target is a detour. With a
      // triangle (F, T, A) and a path that goes on T, A, the slot of T is set to null and the next
      // step goes from F straight to A. n was read before the loop, so the step numbers do not
      // shift.
      if (k < n && after == third)
      {
        intermediate.Replace(k, nullptr);
        continue;
      }
      // The regularity of a condensation is judged on the node after the target.
      const int regularity = k < n ? RegularityFlag(after) : (_Mode == VyrQelStOperatorModeOptimization ? 1 : 0);
      result = MoveTriangleViaCondensation(moved, target, third, regularity, list, path._MergeAtEnd, 1, after);
      if (FAILED(result))
        return result;
      // This can hold only after the swap fallback: third differed from after before the call, and
      // a condensation that ran sets it to null. The turned triangle now has the next path node as
      // a corner, so the current target is dropped from the path.
      if (after && third == after)
      {
        intermediate.Replace(k, nullptr);
        continue;
      }
      // Fewer than three nodes mean that there is no triangle to carry on with. A triangle across
      // the condensed edge leaves two nodes and a border leaves none; moved is then null. The list
      // is also empty when the fallback met a triangle beyond the side, and moved is then still
      // the old triangle. The walk counts as finished at the end node.
      if (list.GetNumberOf() < 3)
      {
        finalNode = path._EndNode;
        return result;
      }
      if (list.GetNumberOf() > 3)
        return E_INVALIDARG;
      moved = TriangleOn(_WorkStudio, list[0], list[1], list[2]);
      if (!moved)
        return VYR_FAIL("no triangle lies on the nodes that a condensation left");
      finalNode = target;
      continue;
    }

    // Swap case: a neighbour of the triangle that lies around the target.
    VyrQelStEdge* edge = nullptr;
    VyrQelStFace* neighbour = nullptr;
    // Takes the first side that has a suitable face behind it. edge and neighbour are set
    // together, because the swap needs the side and the element across it as a pair.
    for (VyrQelStObject* side : EdgesOf(moved))
    {
      for (VyrQelStObject* face : FacesOf(side))
        if (face != moved && FacesAround(target, face))
        {
          edge = static_cast<VyrQelStEdge*>(side);
          neighbour = static_cast<VyrQelStFace*>(face);
          break;
        }
      if (neighbour)
        break;
    }
    if (neighbour)
    {
      // A triangle as neighbour gives S_FALSE with an empty list, which ends the walk here with
      // moved unchanged.
      result = MoveTriangleViaSwap(moved, target, edge, neighbour, RegularityFlag(target), list);
      if (FAILED(result) || list.GetNumberOf() < 4)
        return result;
      // The list holds the corners that the neighbour had before the swap. For a quadrangle (F, a,
      // b, T) with F as finalNode, removing F leaves a, b and T, on which the new triangle is
      // looked up. A count other than three means that the neighbour was no such quadrangle.
      list.Remove(finalNode);
      if (list.GetNumberOf() != 3)
        return E_INVALIDARG;
      moved = TriangleOn(_WorkStudio, list[0], list[1], list[2]);
      if (!moved)
        return VYR_FAIL("no triangle lies on the nodes that a swap left");
      finalNode = target;
      continue;
    }

    // Split case.
    VyrQelStEdge* toTarget = Joining(finalNode, target);
    if (!toTarget)
      return VYR_FAIL("no edge joins the moved triangle to the next node of the path");
    // The edge to split must lie between the triangle and the edge that leads to the target: one
    // of its faces has that edge as a side, and one is the moved triangle or touches it. The
    // triangle's own sides and the edge to the target are excluded, since they must survive the
    // split.
    VyrQelStListOfObjects excluded(10);
    for (VyrQelStObject* side : EdgesOf(moved))
      excluded.Add(side);
    excluded.Add(toTarget);
    VyrQelStListOfObjects cover(1);
    cover.Add(toTarget);
    VyrQelStListOfObjects reach(1);
    reach.Add(moved);
    VyrQelStEdge* split = nullptr;
    IdentifySplitEdge(finalNode, split, excluded, cover, reach, nullptr);
    // The return code of the search is not read, because IdentifySplitEdge sets split to null
    // before it looks and fills it only on success.
    if (!split)
      return VYR_FAIL("no edge can be split to bring the triangle to the next node");
    if (_Mode == VyrQelStOperatorModeOptimization && !IsOptimisable(split))
      return VYR_FAIL("the edge to split may not be optimised");
    VyrQelStListOfObjects faces(1);
    faces.Add(moved);
    VyrQelStNode* created = nullptr;
    VYR_TRY(Split(split, faces, RegularityFlag(target), &created));
    // The split puts a new node on the chosen edge, and the triangle that goes on is the one
    // between finalNode, that node and the target.
    moved = TriangleOn(_WorkStudio, finalNode, created, target);
    if (!moved)
      return VYR_FAIL("no triangle lies on the nodes that a split left");
    finalNode = target;
    // An earlier step may have left S_FALSE in result; without this line a walk that ends on a
    // split would report it.
    result = S_OK;
  }
  return result;
}

// Checks and runs the edge split for both the walk and RecombineAtEnd. The topological test comes
// first, and the geometrical one runs only if it passes. The failure exits call ResetPoint before
// they return, so the operator does not keep the point of a refused split. created may be null
// when the caller has no use for the new node.
HRESULT VyrQelStRecombineTrias::Split(VyrQelStEdge* edge, VyrQelStListOfObjects& faces, int regularity,
                                      VyrQelStNode** created)
{
  VyrQelStSplitEdge& split = Made(_SplitEdge);
  split.SplitMode = VyrQelStSplitEdge::QuadSplit;
  split.SetObject(edge, &faces);
  if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      split.GeometricalStatus(regularity, 1, 0, nullptr, 0) < VyrQelStOpValid)
  {
    split.ResetPoint();
    return VYR_FAIL("the split that moves the triangle is invalid");
  }
  const HRESULT executed = split.Execute();
  if (FAILED(executed))
  {
    split.ResetPoint();
    return executed;
  }
  if (created)
  {
    *created = split.GetInfos()._NewNode;
    if (!*created)
    {
      split.ResetPoint();
      return VYR_FAIL("the split that moves the triangle made no node");
    }
  }
  return S_OK;
}

// Moves the triangle by condensing third onto target, so that the element across their edge
// becomes the new triangle. If that is refused and allowSwap is set, the triangle first turns
// across its opposite side and the condensation is tried once more. After a condensation, triangle
// and third are null and nodes holds the corners on which the caller finds the new triangle.
HRESULT VyrQelStRecombineTrias::MoveTriangleViaCondensation(VyrQelStFace*& triangle, VyrQelStNode* target,
                                                            VyrQelStNode*& third, int regularity,
                                                            VyrQelStListOfObjects& nodes, int merge, int allowSwap,
                                                            VyrQelStNode* next)
{
  nodes.Reset();
  if (!target || !third || !triangle)
    return E_INVALIDARG;
  VyrQelStEdge* edge = Joining(target, third);
  if (!edge)
    return E_UNEXPECTED;
  // The element that shares the edge to condense with the triangle; it stays null on a border.
  VyrQelStFace* across = nullptr;
  for (VyrQelStObject* face : FacesOf(edge))
    if (face != triangle)
    {
      across = static_cast<VyrQelStFace*>(face);
      break;
    }

  // The refusals are tested in turn. Without a merge at the end, a border or a triangle across the
  // edge is refused, since the condensation would leave no triangle to move on; that refusal is
  // S_FALSE, the others E_FAIL. _Protected is compared with the exported counterparts of the faces
  // around third, so it has to hold exported objects.
  bool condense = true;
  HRESULT refusal = E_FAIL;
  if (_Mode == VyrQelStOperatorModeOptimization && !IsOptimisable(edge))
    condense = false;
  else if (!merge && (!across || IsTriangle(across)))
  {
    condense = false;
    refusal = S_FALSE;
  }
  else if (_Protected->GetNumberOf() > 0)
  {
    VyrQelStListOfObjects around(10);
    third->GetLinkedFaces(around, nullptr);
    for (VyrQelStObject* face : around)
      if (_Protected->IsIn(static_cast<VyrQelStObject*>(face->GetExported())))
        condense = false;
  }
  if (!condense && !allowSwap)
    return refusal;

  if (condense)
  {
    // The nodes are collected before Execute, while the element across still exists. A quadrangle
    // (third, target, x, y) gives target, x and y, which become the new triangle; a triangle
    // (third, target, x) gives just two nodes.
    if (across)
      for (VyrQelStObject* node : NodesOf(across))
        if (node != third)
          nodes.Add(node);
    VyrQelStCondensation& condensation = Made(_Condensation);
    condensation.SetNodes(third, target);
    if (condensation.TopologicalStatus() >= VyrQelStOpTopologicallyValid &&
        condensation.GeometricalStatus(regularity, 1, 0, nullptr, 0) >= VyrQelStOpValid)
    {
      // An operator that succeeds with a count of 0 has changed nothing, so it is treated as a
      // failure. The two pointers are cleared either way.
      int count = 0;
      const HRESULT executed = condensation.Execute(count, nullptr);
      triangle = nullptr;
      third = nullptr;
      return SUCCEEDED(executed) && count ? S_OK : E_FAIL;
    }
    if (!allowSwap)
      return VYR_FAIL("the condensation towards the target is invalid and no swap is allowed");
  }

  // Swap fallback: the triangle turns across its edge (c, t) first.
  nodes.Reset();
  VyrQelStNode* corner = nullptr;
  for (VyrQelStObject* node : NodesOf(triangle))
    if (node != target && node != third)
      corner = static_cast<VyrQelStNode*>(node);
  VyrQelStEdge* side = nullptr;
  for (VyrQelStObject* candidate : EdgesOf(triangle))
    if (!Holds(candidate, third))
    {
      side = static_cast<VyrQelStEdge*>(candidate);
      break;
    }
  VyrQelStFace* beyond = nullptr;
  for (VyrQelStObject* face : FacesOf(side))
    if (face != triangle)
    {
      beyond = static_cast<VyrQelStFace*>(face);
      break;
    }
  if (!side || !beyond || !corner)
    return VYR_FAIL("the triangle has no side across which it can turn");
  // m is the node beyond the side that is joined to the corner. In a quadrangle (c, t, x, m)
  // beyond the side (c, t), it is the neighbour of c on the ring, which leaves x as the node to
  // impose.
  VyrQelStListOfObjects linked(10);
  corner->GetLinkedNodes(linked);
  VyrQelStNode* m = nullptr;
  for (VyrQelStObject* node : NodesOf(beyond))
    if (node != target && node != corner && linked.IsIn(node))
    {
      m = static_cast<VyrQelStNode*>(node);
      break;
    }
  if (!m)
    return VYR_FAIL("no node beyond the triangle's side is linked to its corner");
  // A triangle beyond the side is not swapped. nodes is still empty at this point, and the walk
  // reads that as having no triangle to go on with.
  if (IsTriangle(beyond))
    return S_FALSE;
  for (VyrQelStObject* node : NodesOf(beyond))
    nodes.Add(node);
  VyrQelStNode* imposed = nullptr;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    if (node != m && !Holds(triangle, node))
    {
      imposed = node;
      break;
    }
  if (!imposed)
    return VYR_FAIL("the element beyond the triangle has no node to impose on the swap");
  VyrQelStSwap& swap = Made(_Swap);
  swap.SetObject(side);
  swap.SetSwaper(imposed);
  if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      swap.GeometricalStatus(_Mode == VyrQelStOperatorModeOptimization ? 2 : 0, 1, 0, nullptr, 0) < VyrQelStOpValid)
    return VYR_FAIL("the swap that turns the triangle is invalid");
  int count = 0;
  if (FAILED(swap.Execute(count, nullptr)) || count == 0)
    return VYR_FAIL("the swap that turns the triangle failed");
  triangle = nullptr;
  // Continuing the example, the list c, t, x, m loses c, the turned triangle lies on t, x and m,
  // and x becomes the new third.
  nodes.Remove(corner);
  if (nodes.GetNumberOf() != 3)
    return E_INVALIDARG;
  triangle = TriangleOn(_WorkStudio, nodes[0], nodes[1], nodes[2]);
  if (!triangle)
    return VYR_FAIL("no triangle lies on the nodes that the swap left");
  third = nullptr;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    if (node != m && node != target)
      third = node;
  if (!third)
    return VYR_FAIL("the turned triangle has no third node");
  // The turned triangle already touches the next node of the path, so no condensation is needed.
  // triangle and third stay set, and the walk recognises the case by third being equal to its next
  // node.
  if (third == next)
    return S_FALSE;
  // allowSwap is 0 here, which limits the recursion to one level: a second refusal is returned and
  // does not turn the triangle again.
  return MoveTriangleViaCondensation(triangle, target, third, regularity, nodes, merge, 0, nullptr);
}

// Swaps the edge between the triangle and a neighbour of more than three corners. nodes receives
// the neighbour's corners before the swap, from which the caller works out the new triangle. Once
// the swap has been tried, triangle, edge and neighbour are null, because they may no longer
// exist.
HRESULT VyrQelStRecombineTrias::MoveTriangleViaSwap(VyrQelStFace*& triangle, VyrQelStNode* target,
                                                    VyrQelStEdge*& edge, VyrQelStFace*& neighbour, int regularity,
                                                    VyrQelStListOfObjects& nodes)
{
  nodes.Reset();
  if (!edge || !neighbour || !triangle)
    return E_INVALIDARG;
  if (IsTriangle(neighbour))
    return S_FALSE;
  for (VyrQelStObject* node : NodesOf(neighbour))
    nodes.Add(node);
  VyrQelStNode* imposed = nullptr;
  for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    if (node != target && !Holds(triangle, node))
    {
      imposed = node;
      break;
    }
  if (!imposed)
    return VYR_FAIL("the element beyond the triangle has no node to impose on the swap");
  VyrQelStSwap& swap = Made(_Swap);
  swap.SetObject(edge);
  swap.SetSwaper(imposed);
  if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      swap.GeometricalStatus(regularity ? 2 : 0, 1, 0, nullptr, 0) < VyrQelStOpValid)
    return VYR_FAIL("the swap that moves the triangle is invalid");
  int count = 0;
  const HRESULT executed = swap.Execute(count, nullptr);
  triangle = nullptr;
  edge = nullptr;
  neighbour = nullptr;
  return SUCCEEDED(executed) && count ? S_OK : E_FAIL;
}

// Returns the first edge at the node that can be split, or S_FALSE with a null edge. A frozen
// edge, an excluded one, one outside the given partition, or one with a frozen or triangular face
// is passed over. The faces of the chosen edge must together contain the edges to cover and be, or
// touch, the faces to reach.
HRESULT VyrQelStRecombineTrias::IdentifySplitEdge(VyrQelStNode* node, VyrQelStEdge*& edge,
                                                  VyrQelStListOfObjects& excluded, VyrQelStListOfObjects& edgesToCover,
                                                  VyrQelStListOfObjects& facesToReach, VyrIQelStPartition* partition)
{
  edge = nullptr;
  if (!node)
    return E_INVALIDARG;
  int nbCover = edgesToCover.GetNumberOf();
  if (nbCover > kMaxEdgesToCover)
  {
    VyrQelTraceServices::_Print->TraPut("[WARNING] VyrQelStRecombineTrias::IdentifySplitEdge: More than 8 edges\n");
    nbCover = kMaxEdgesToCover;
  }
  int nbReach = facesToReach.GetNumberOf();
  if (nbReach > kMaxFacesToReach)
  {
    VyrQelTraceServices::_Print->TraPut("[WARNING] VyrQelStRecombineTrias::IdentifySplitEdge: More than 4 brothers\n");
    nbReach = kMaxFacesToReach;
  }
  short n = 0;
  VyrQelStObject** sons = node->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
  {
    VyrQelStObject* candidate = sons[i];
    if (!candidate || candidate->GetDimension() != 1 || candidate->IsFrozen() ||
        (partition && candidate->GetPartition() != partition) || excluded.IsIn(candidate))
      continue;
    const Few faces = FacesOf(candidate);
    bool rejected = false;
    for (VyrQelStObject* face : faces)
      rejected = rejected || face->IsFrozen() || IsTriangle(face);
    if (rejected)
      continue;
    // The marks add up over the faces of the candidate: one face may hold the edge to cover while
    // the other touches the triangle to reach.
    std::vector<bool> covered(static_cast<std::size_t>(nbCover), false);
    std::vector<bool> reached(static_cast<std::size_t>(nbReach), false);
    for (VyrQelStObject* face : faces)
    {
      VyrIQelStPartition* own = face->GetPartition();
      if (!own)
        continue;
      const Few sides = EdgesOf(face);
      for (int k = 0; k < nbCover; ++k)
        if (std::find(sides.begin(), sides.end(), edgesToCover[k]) != sides.end())
          covered[static_cast<std::size_t>(k)] = true;
      for (int k = 0; k < nbReach; ++k)
      {
        VyrQelStObject* target = facesToReach[k];
        if (target == face)
          reached[static_cast<std::size_t>(k)] = true;
        // A shared side counts only if it lies in the same partition as the face, so a contact
        // across a boundary line with a partition of its own does not reach the target.
        for (VyrQelStObject* side : EdgesOf(target))
          if (side->GetPartition() == own && std::find(sides.begin(), sides.end(), side) != sides.end())
            reached[static_cast<std::size_t>(k)] = true;
      }
    }
    // An empty list has no marks and passes, which is how RecombineAtEnd asks for an edge without
    // naming one to cover.
    if (std::all_of(covered.begin(), covered.end(), [](bool b) { return b; }) &&
        std::all_of(reached.begin(), reached.end(), [](bool b) { return b; }))
    {
      edge = static_cast<VyrQelStEdge*>(candidate);
      return S_OK;
    }
  }
  return S_FALSE;
}

// The address is compared before the tag is read, so endTriangle itself is not dereferenced and
// may point to an element that is gone. The tag must match too, since a new face could lie at the
// same address.
bool VyrQelStRecombineTrias::IsWorkEndTriangle(const VyrQelStObject* face, const VyrQelStFace* endTriangle) const
{
  return face && face == endTriangle && face->GetInternalTag() == _EndTriangleTag;
}

// Tries three endings in order: a merge when both triangles share an edge, a split of an edge that
// touches both, and a split along the border on which the final node lies. If none applies it
// returns S_OK and the triangle stays where it is.
HRESULT VyrQelStRecombineTrias::RecombineAtEnd(VyrQelStFace* moved, VyrQelStNode* finalNode,
                                               VyrQelStFace* endTriangle)
{
  const int regularity = _Mode == VyrQelStOperatorModeOptimization ? 1 : 0;
  // The end triangle is looked for among the live faces around the final node: a walk step that
  // removed it leaves no end triangle to recombine with.
  VyrQelStListOfObjects around(10);
  if (endTriangle)
    finalNode->GetLinkedFaces(around, nullptr);
  if (!std::any_of(around.begin(), around.end(),
                   [&](VyrQelStObject* face) { return IsWorkEndTriangle(face, endTriangle); }))
    endTriangle = nullptr;
  if (endTriangle)
  {
    if (VyrQelStEdge* shared = moved->GetCommonEdge(endTriangle, nullptr))
    {
      VyrQelStMerge& merge = Made(_Merge);
      merge.SetObject(shared);
      if (merge.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          merge.GeometricalStatus(static_cast<unsigned char>(regularity), 1, 0, nullptr, 0) < VyrQelStOpValid)
        return VYR_FAIL("the merge with the end triangle is invalid");
      int count = 0;
      return SUCCEEDED(merge.Execute(count, nullptr)) && count ? S_OK : E_FAIL;
    }
    // Without a shared edge, one split must serve both triangles. Their own sides are excluded and
    // both are listed as faces to reach. If no such edge exists, control falls through to the
    // border case.
    VyrQelStListOfObjects excluded(10);
    for (VyrQelStObject* side : EdgesOf(moved))
      excluded.Add(side);
    for (VyrQelStObject* side : EdgesOf(endTriangle))
      excluded.Add(side);
    VyrQelStListOfObjects none(1);
    VyrQelStListOfObjects reach(2);
    reach.Add(moved);
    reach.Add(endTriangle);
    VyrQelStEdge* split = nullptr;
    IdentifySplitEdge(finalNode, split, excluded, none, reach, nullptr);
    if (split)
    {
      if (split->GetPartition() && !split->GetPartition()->IsTopoOpimizable())
        return VYR_FAIL("the edge to split at the end may not be optimised");
      return Split(split, reach, regularity, nullptr);
    }
  }
  // The border ending needs a final node on a one-dimensional partition with exactly one son.
  // Elsewhere the method ends with success and leaves the triangle.
  VyrIQelStPartition* partition = finalNode->GetPartition();
  if (!partition || partition->GetDimension() != 1 || partition->GetNumberOfSons() != 1)
    return S_OK;
  VyrQelStListOfObjects excluded(10);
  for (VyrQelStObject* side : EdgesOf(moved))
    excluded.Add(side);
  VyrQelStListOfObjects none(1);
  VyrQelStListOfObjects reach(1);
  reach.Add(moved);
  VyrQelStEdge* border = nullptr;
  // Passing the partition restricts the search to edges of the same line as the final node, so the
  // split puts its new node on that line.
  IdentifySplitEdge(finalNode, border, excluded, none, reach, partition);
  if (!border)
    return S_OK;
  if (border->GetPartition() && !border->GetPartition()->IsTopoOpimizable())
    return VYR_FAIL("the border edge to split at the end may not be optimised");
  return Split(border, reach, regularity, nullptr);
}
