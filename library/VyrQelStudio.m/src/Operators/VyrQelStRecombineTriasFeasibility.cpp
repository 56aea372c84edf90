// The dry run of a recombination: whether a path, or a pair of triangles, could be walked at all,
// judged in the studio as it stands without changing it.
#include "VyrQelStRecombineTrias.h"

#include "VyrIQelStPartition.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFilterNodes.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStRecombinationPath.h"
#include "VyrQelStRecombineTriasLocal.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <vector>

using namespace VyrQelStRecombineTriasLocal;

namespace
{
// An edge with this many faces or more is not split: 9 pass, 10 do not.
constexpr int kSplitUsableFaces = 10;

// Exactly two faces are required, so an edge on a border or with three faces fails, as does one
// whose support has dimension 1 or less.
bool SwapUsable(const VyrQelStObject* edge)
{
  return edge && !edge->IsFrozen() && edge->GetSupportDimension() > 1 && FacesOf(edge).size() == 2;
}

// Less strict than a swap: an edge with a support of dimension 1 and any number of faces below the
// limit may pass. An edge without a partition is accepted; otherwise the partition must allow
// changes of topology.
bool SplitUsable(const VyrQelStObject* edge)
{
  if (!edge || edge->IsFrozen() || edge->GetSupportDimension() <= 0 || edge->IsExternal() ||
      FacesOf(edge).size() >= static_cast<std::size_t>(kSplitUsableFaces))
    return false;
  const VyrIQelStPartition* partition = edge->GetPartition();
  return !partition || partition->IsTopoOpimizable();
}

VyrQelStFilterNodes AllFlags()
{
  VyrQelStFilterNodes filter;
  filter._SkipFrozen = filter._EndTrianglesOnly = filter._RegularOnly = filter._SkipLockedEdges =
      filter._SkipFrozenSteps = 1;
  return filter;
}
}  // namespace

// ---- Feasibility -------------------------------------------------------------------------------

bool VyrQelStRecombineTrias::IsRecombinationPossible(VyrQelStRecombinationPath& path)
{
  // The walk is simulated by three variables: the face reached, the node reached, and the side of
  // that face lying opposite the node. Each step sets them as the real operation would, while the
  // mesh stays as it is. The start node must belong to the start triangle.
  VyrQelStObject* current = path._StartTriangle;
  VyrQelStNode* node = path._StartNode;
  VyrQelStObject* opposite = nullptr;
  for (VyrQelStObject* side : EdgesOf(current))
    if (!Holds(side, node))
    {
      opposite = side;
      break;
    }
  if (!opposite)
    return false;

  std::vector<VyrQelStNode*> targets;
  // The end node closes the list, so a path between neighbouring nodes, which has no intermediate
  // ones, still has one target.
  for (VyrQelStNode* object : VyrTyped<VyrQelStNode>(*path._Intermediate))
    targets.push_back(object);
  targets.push_back(path._EndNode);
  const auto otherNode = [](VyrQelStObject* edge, VyrQelStObject* node) -> VyrQelStNode* {
    for (VyrQelStObject* end : NodesOf(edge))
      if (end != node)
        return static_cast<VyrQelStNode*>(end);
    return nullptr;
  };
  // For a path that merges at its end: the edge must be unfrozen, have a support of dimension 2 or
  // more, and lie between the current face and the end triangle.
  const auto endCarries = [&](VyrQelStEdge* edge) {
    if (!edge || edge->IsFrozen() || edge->GetSupportDimension() < 2)
      return false;
    const Few faces = FacesOf(edge);
    return std::find(faces.begin(), faces.end(), current) != faces.end() &&
           std::find(faces.begin(), faces.end(), path._EndTriangle) != faces.end();
  };

  for (VyrQelStNode* target : targets)
  {
    if (node == path._EndNode)
      break;
    if (!node || !opposite || !current || !target)
      return false;
    // With the target off the opposite side, the step needs an edge from the node to the target
    // and then tries, in this order, to slide along the current face, to swap, and to split.
    if (!Holds(opposite, target))
    {
      VyrQelStEdge* toTarget = Joining(node, target);
      if (!toTarget)
        return false;
      const Few onEdge = FacesOf(toTarget);
      if (std::find(onEdge.begin(), onEdge.end(), current) != onEdge.end())
      {
        // The edge is already a side of the current face, so only the node moves on.
        node = target;
        continue;
      }
      // Swap towards a face around the target.
      VyrQelStObject* through = nullptr;
      VyrQelStObject* beyond = nullptr;
      for (VyrQelStObject* side : EdgesOf(current))
      {
        if (side == opposite)
          continue;
        for (VyrQelStObject* face : FacesOf(side))
          if (face != current && FacesAround(target, face))
          {
            through = side;
            beyond = face;
            break;
          }
        if (beyond)
          break;
      }
      if (beyond)
      {
        // The face beyond must not be a triangle, least of all the end triangle; the swap step
        // passes only through faces with more sides.
        if (!SwapUsable(through) || beyond == path._EndTriangle || IsTriangle(beyond))
          return false;
        VyrQelStObject* next = nullptr;
        // After the swap the walk stands at the target, so the new opposite side is one of the
        // face beyond that touches neither the target nor the swapped edge.
        for (VyrQelStObject* side : EdgesOf(beyond))
          if (side != through && !Holds(side, target))
          {
            next = side;
            break;
          }
        if (!next)
          return false;
        opposite = next;
        current = beyond;
        node = target;
        continue;
      }
      // Split.
      const Few ends = NodesOf(opposite);
      VyrQelStEdge* a = ends.size() == 2 ? Joining(node, ends[0]) : nullptr;
      if (!a && ends.size() == 2)
        a = Joining(node, ends[1]);
      if (!a)
        return false;
      // The edges that already bound this step must not be offered as the one to split.
      VyrQelStListOfObjects excluded(3);
      excluded.Add(opposite);
      excluded.Add(toTarget);
      excluded.Add(a);
      VyrQelStListOfObjects cover(1);
      cover.Add(toTarget);
      VyrQelStListOfObjects reach(1);
      reach.Add(current);
      VyrQelStEdge* split = nullptr;
      IdentifySplitEdge(node, split, excluded, cover, reach, nullptr);
      if (!split || !SplitUsable(split))
        return false;
      VyrQelStObject* pair[2] = {toTarget, split};
      // The face holding both the path edge and the split edge takes over as the current one.
      current = VyrQelStFace::Find(2, pair, nullptr);
      if (!current)
        return false;
      opposite = split;
      node = target;
      continue;
    }

    // The target is a vertex of the current face.
    if (target == path._EndNode && path._EndTriangle && path._MergeAtEnd)
      return endCarries(Joining(node, target));
    bool moved = false;
    // At most two tries: the first looks across the opposite side; if that is not allowed, the
    // walk turns to the face on the other side of the path edge and tries once more from there.
    for (int attempt = 0; attempt < 2 && !moved; ++attempt)
    {
      VyrQelStNode* m = otherNode(opposite, target);
      // The other end of the opposite side must be as free as the target or freer: a node with
      // support dimension 2 passes against a target with 1, but not the other way round, unless
      // the side itself has support dimension 0.
      const bool possible = IsOptimisable(opposite) && m && !m->IsFrozen() && !m->IsExternal() &&
                            (m->GetSupportDimension() >= target->GetSupportDimension() ||
                             opposite->GetSupportDimension() == 0);
      if (possible)
      {
        VyrQelStObject* across = nullptr;
        for (VyrQelStObject* face : FacesOf(opposite))
          if (face != current)
          {
            across = face;
            break;
          }
        if (!across)
          return false;
        // The end triangle is reached before the nodes run out; this succeeds unless the side
        // crossed touches the end node.
        if (across == path._EndTriangle)
          return !Holds(opposite, path._EndNode);
        const Few ends = NodesOf(opposite);
        VyrQelStObject* next = nullptr;
        // Looks for the side that shares no node with the one crossed. A four-sided face has one;
        // a triangle has none, so any triangle in the way other than the end triangle stops the
        // walk.
        for (VyrQelStObject* side : EdgesOf(across))
          if (side != opposite && std::none_of(ends.begin(), ends.end(),
                                               [side](VyrQelStObject* end) { return Holds(side, end); }))
          {
            next = side;
            break;
          }
        if (!next)
          return false;
        opposite = next;
        current = across;
        node = target;
        moved = true;
        continue;
      }
      if (attempt == 1)
        return false;
      VyrQelStEdge* toTarget = Joining(node, target);
      if (!toTarget || toTarget->IsFrozen() || toTarget->GetSupportDimension() < 2 || FacesOf(toTarget).size() != 2)
        return false;
      VyrQelStObject* turned = nullptr;
      for (VyrQelStObject* face : FacesOf(toTarget))
        if (face != current && !IsTriangle(face))
        {
          turned = face;
          break;
        }
      if (!turned)
        return false;
      // The turn changes face and opposite side but not the node, so the second try still aims at
      // the same target.
      current = turned;
      VyrQelStObject* next = nullptr;
      for (VyrQelStObject* side : EdgesOf(current))
        if (side != toTarget && Holds(side, target))
        {
          next = side;
          break;
        }
      if (!next)
        return false;
      opposite = next;
    }
  }

  // The end: the triangle must be able to reach the end triangle by one split.
  if (node != path._EndNode || !current || !path._EndTriangle ||
      static_cast<VyrQelStFace*>(current)->GetCommonEdge(path._EndTriangle, nullptr))
    return false;
  const Few ends = NodesOf(opposite);
  VyrQelStEdge* a = ends.size() == 2 ? Joining(node, ends[0]) : nullptr;
  if (!a && ends.size() == 2)
    a = Joining(node, ends[1]);
  if (!a)
    return false;
  // The sides of the end triangle are excluded too, so that the split cannot fall on the triangle
  // it has to reach.
  VyrQelStListOfObjects excluded(10);
  for (VyrQelStObject* side : EdgesOf(path._EndTriangle))
    excluded.Add(side);
  excluded.Add(opposite);
  excluded.Add(a);
  VyrQelStListOfObjects cover(1);
  cover.Add(a);
  VyrQelStListOfObjects reach(2);
  reach.Add(path._EndTriangle);
  reach.Add(current);
  VyrQelStEdge* split = nullptr;
  IdentifySplitEdge(node, split, excluded, cover, reach, nullptr);
  return split && SplitUsable(split);
}

// Picks a node in each triangle, finds a node path between them and simulates the walk along it.
// With tryReverse the opposite direction must succeed as well. A null memo is allowed and only
// means that nothing learnt is shared between calls.
bool VyrQelStRecombineTrias::IsRecombinationPossible(VyrQelStFace* first, VyrQelStFace* second, bool tryReverse,
                                                     int maxExpansions, DryRunMemo* memo)
{
  if (!first || !second)
    return false;
  const bool adjacent = first->GetCommonEdge(second, nullptr) != nullptr;
  VyrQelStNode* n1 = MostIrregularNode(first, nullptr, memo);
  if (!n1)
    return false;
  // For triangles sharing an edge, the second choice takes the first node into account, so the
  // result depends on which triangle comes first.
  VyrQelStNode* n2 = MostIrregularNode(second, adjacent ? n1 : nullptr, memo);
  if (!n2)
    return false;
  const VyrQelStFilterNodes filter = AllFlags();
  const auto fill = [&](VyrQelStRecombinationPath& path, VyrQelStNode* start, VyrQelStNode* end, VyrQelStFace* from,
                        VyrQelStFace* to) {
    path._StartNode = start;
    path._EndNode = end;
    path._StartTriangle = from;
    path._EndTriangle = to;
    path._SmoothPath = path._MergeAtEnd = 0;
    path._Intermediate->Reset();
    // Equal or directly joined nodes need no search; the intermediate list stays empty.
    if (start == end || Joining(start, end))
      return true;
    // The search runs from the end, and gives the nodes from the start towards the end.
    return SUCCEEDED(memo ? VyrQelStudioOfMeshServices::ComputeShortestNodePath(
                                end, start, *path._Intermediate, &filter, maxExpansions, true, memo->_Search)
                          : VyrQelStudioOfMeshServices::ComputeShortestNodePath(end, start, *path._Intermediate,
                                                                                &filter, maxExpansions, true));
  };
  VyrQelStRecombinationPath path;
  if (!fill(path, n1, n2, first, second))
    return false;
  const bool ok = IsRecombinationPossible(path);
  // A failed forward walk settles the answer, so the reverse is prepared only after a success.
  if (!tryReverse || !ok)
    return ok;

  VyrQelStRecombinationPath reverse;
  // Reuses the path found, without a second search: intermediate nodes a, b, c become c, b, a.
  const auto reversed = [&]() {
    reverse._StartNode = n2;
    reverse._EndNode = n1;
    reverse._StartTriangle = second;
    reverse._EndTriangle = first;
    reverse._Intermediate->Reset();
    for (int i = path._Intermediate->GetNumberOf() - 1; i >= 0; --i)
      reverse._Intermediate->Add((*path._Intermediate)[i]);
  };
  if (!adjacent)
    reversed();
  else
  {
    // Adjacent triangles choose their nodes anew with the second one leading. If the choice comes
    // out the same, the old path is turned round; otherwise a new one must be searched.
    VyrQelStNode* m2 = MostIrregularNode(second, nullptr, memo);
    VyrQelStNode* m1 = m2 ? MostIrregularNode(first, m2, memo) : nullptr;
    if (!m1 || !m2)
      return false;
    if (m2 == n2 && m1 == n1)
      reversed();
    else if (!fill(reverse, m2, m1, second, first))
      return false;
  }
  return IsRecombinationPossible(reverse);
}
