// Nodes of a free boundary glued by hand: paired by proximity with the best node within a
// tolerance, then condensed pair by pair. A kept node outside the studio brings the elements around
// it in as frozen context.
#include "VyrQelStMeshEditingServices.h"

#include "VyrHandle.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMallocPtr.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelGrid.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingCondenseLocal.h"
#include "VyrQelStMeshEditingTools.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string_view>
#include <vector>

using namespace VyrQelStMeshEditing;
using namespace VyrQelStMeshEditingCondenseLocal;

namespace
{
// Added to a tolerance given by the caller, so that a node lying exactly at that distance is not
// lost to rounding. Subtracted in ComputeCondenseTolerance, so that the node which sets the limit
// falls just outside it.
constexpr double kToleranceMargin = 1e-10;
// Candidates whose weights differ from the smallest by less than this count as equally good.
constexpr double kEqualWeights = 1e-6;
constexpr int kMaxGridCells = 0x200000;

void TraceReference(const char* format, int value)
{
  if (VyrQelTraceServices::_MshRef && VyrQelTraceServices::_MshRef->IsActive())
    VyrQelTraceServices::_MshRef->TraPrint(format, value);
}

// The pairing weight of a candidate c for a node p.
double Weight(const VyrMathVector& offset, const VyrMathVector& toCandidate, double distance, double meshSize)
{
  // The weight grows from the plain distance as the candidate turns away from the offset
  // direction. With distance 2 and mesh size 4, an aligned candidate weighs 2, one at a right
  // angle about 2.71, and one in the opposite direction (0.5 + 1) * 2 = 3. Among near equals the
  // one along the offset therefore wins.
  const double angle = offset.GetAngleTo(toCandidate);
  return (std::sin(angle / 2.0) * distance / meshSize + 1.0) * distance;
}
}  // namespace

// Pairs by proximity ---------------------------------------------------------------------------------

HRESULT VyrQelStMeshEditingServices::ComputeCondenseTolerance(VyrIQelStudio* studio, VyrQelStNode* node,
                                                              double& tolerance)
{
  if (!studio || !node)
    return S_OK;
  // The caller that pairs nodes ignores the returned code and uses this value. For a node with no
  // neighbours it stays at -1, which every distance exceeds, so such a node finds no candidate.
  tolerance = -1.0;
  VyrQelStListOfObjects ring1;
  node->GetLinkedNodesByFaces(ring1, static_cast<const VyrIQelStPartition*>(nullptr));
  VyrQelStListOfObjects ring2;
  for (VyrQelStNode* neighbour : VyrTyped<VyrQelStNode>(ring1))
  {
    VyrQelStListOfObjects further;
    neighbour->GetLinkedNodesByFaces(further, static_cast<const VyrIQelStPartition*>(nullptr));
    // The second ring leaves out the node itself and the first ring, and FindOrAdd keeps a node
    // reached through several neighbours from entering twice.
    for (VyrQelStObject* candidate : further)
      if (candidate != node && !ring1.IsIn(candidate))
        ring2.FindOrAdd(candidate);
  }
  double center[3];
  node->GetCenter(center);
  const auto nearest = [&center](const VyrQelStListOfObjects& ring) {
    double best = std::numeric_limits<double>::max();
    for (VyrQelStObject* object : ring)
    {
      double other[3];
      object->GetCenter(other);
      best = std::min(best, std::hypot(other[0] - center[0], other[1] - center[1], other[2] - center[2]));
    }
    return best;
  };
  if (ring1.GetNumberOf() == 0)
    return E_FAIL;
  tolerance = nearest(ring1) - kToleranceMargin;
  // With no second ring the call fails, yet the tolerance already holds the value from the first
  // ring.
  if (ring2.GetNumberOf() == 0)
    return E_FAIL;
  // The larger of the two nearest distances is taken. If the nearest node is at 1.0 in the first
  // ring and at 1.4 in the second, the tolerance is just under 1.4. First-ring nodes inside that
  // range share a face with the node, so CondenseSorting rejects them.
  tolerance = std::max(tolerance, nearest(ring2) - kToleranceMargin);
  return S_OK;
}

// Gives the plain distance, which is tested against the tolerance, and the weight, which ranks the
// candidates.
HRESULT VyrQelStMeshEditingServices::CondenseCriteria(VyrQelStNode* first, VyrQelStNode* second,
                                                      const VyrMathVector& offset, double meshSize, double& distance,
                                                      double& weight)
{
  if (!first || !second)
    return E_INVALIDARG;
  distance = weight = std::numeric_limits<double>::max();
  double p[3];
  double c[3];
  first->GetCenter(p);
  second->GetCenter(c);
  const VyrMathVector toCandidate(c[0] - p[0], c[1] - p[1], c[2] - p[2]);
  distance = toCandidate.Norm();
  weight = Weight(offset, toCandidate, distance, meshSize);
  return S_OK;
}

// Finds the best partners of a node within the tolerance and splits them into nodes not yet paired
// and nodes already in a pair. S_FALSE means that the node itself is already in a pair; S_OK with
// both lists empty means that nothing suitable is near.
HRESULT VyrQelStMeshEditingServices::CondenseSorting(VyrIQelStudio* studio, VyrQelStNode* node, VyrQelGrid* grid,
                                                     VyrQelStListOfObjects& pairs, double tolerance,
                                                     VyrQelStListOfObjects& candidates,
                                                     VyrQelStListOfObjects& pairedNeighbours)
{
  candidates.Reset();
  pairedNeighbours.Reset();
  if (!studio || !node || !grid)
    return E_INVALIDARG;
  if (pairs.IsIn(node))
    return S_FALSE;
  double center[3];
  node->GetCenter(center);
  // The grid is asked for a cube, which reaches further than the tolerance at its corners. With a
  // tolerance of 1, a node offset by (0.9, 0.9, 0) is inside the cube but about 1.27 away, so the
  // distance is tested again below.
  double box[6] = {center[0] - tolerance, center[1] - tolerance, center[2] - tolerance,
                   center[0] + tolerance, center[1] + tolerance, center[2] + tolerance};
  int count = 0;
  void** found = nullptr;
  grid->GetNeighborObjects(box, count, found);
  // The grid hands a malloc'd array.
  const VyrMallocPtr<void*[]> release(found);

  VyrMathVector offset;
  VyrQelStudioOfMeshServices::ComputeOffset(node, offset);
  const double meshSize = studio->GetMeshSize();
  std::vector<VyrQelStNode*> kept;
  std::vector<double> weights;
  for (int i = 0; i < count; ++i)
  {
    auto* candidate = static_cast<VyrQelStNode*>(found[i]);
    if (!candidate || candidate == node)
      continue;
    double distance = 0.0;
    double weight = 0.0;
    CondenseCriteria(node, candidate, offset, meshSize, distance, weight);
    VyrQelStListOfObjects common;
    node->GetCommonFaces(candidate, common, static_cast<const VyrIQelStPartition*>(nullptr));
    // A candidate that shares a face with the node is dropped, since gluing two nodes of one face
    // would collapse it.
    if (distance > tolerance || common.GetNumberOf() > 0)
      continue;
    kept.push_back(candidate);
    weights.push_back(weight);
  }
  if (kept.empty())
    return S_OK;
  // The smallest weight is taken over paired and unpaired nodes alike. When the best one is
  // already paired and the next unpaired one is clearly heavier, candidates stays empty and the
  // node can join the existing pair.
  const double smallest = *std::min_element(weights.begin(), weights.end());
  std::vector<std::size_t> order(kept.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting puts the lightest node first in each list, which the pairing relies on when it takes
  // element 0. Equal weights keep the order in which the grid returned them.
  std::stable_sort(order.begin(), order.end(), [&weights](std::size_t a, std::size_t b) { return weights[a] < weights[b]; });
  for (std::size_t i : order)
  {
    // With weights 1.0, 1.0000005 and 1.2, the first two pass and the third is dropped.
    if (weights[i] - smallest >= kEqualWeights)
      continue;
    (pairs.IsIn(kept[i]) ? pairedNeighbours : candidates).Add(kept[i]);
  }
  return S_OK;
}

// Works in two phases. When pairs is empty, nodes are paired by proximity and the result is
// written into it; when it already holds entities, it is used as given and nodes, tolerance and
// parts play no role. Unless pairsOnly is set, the pairs are then condensed one by one.
HRESULT VyrQelStMeshEditingServices::CondenseNodesInternal(VyrIQelStudio* studio, VyrQelListOfFEEntities* nodes,
                                                           VyrQelListOfFEEntities& pairs, double tolerance,
                                                           unsigned char pairsOnly, unsigned char automaticTolerance,
                                                           VyrQelListOfMeshPart* parts)
{
  if (!studio)
    return E_INVALIDARG;
  if (pairs.GetNbOfEntities() == 0)
  {
    // Pairing.
    if (!nodes)
      return E_INVALIDARG;
    // In automatic mode the mesh size serves only for the search box and the grid; toleranceOf
    // computes a separate tolerance for each node when it is sorted.
    if (automaticTolerance)
      tolerance = studio->GetMeshSize();
    else
    {
      if (tolerance < 0.0)
        return E_INVALIDARG;
      tolerance += kToleranceMargin;
    }
    VyrQelStudioOfMesh* ofMesh = OfMesh(studio);
    VyrIQelMesh* mesh = ofMesh ? ofMesh->GetMesh() : nullptr;
    if (!mesh)
      return VYR_FAIL("the studio has no mesh");
    // Context from an earlier edit goes first, because the lookups below decide by presence in the
    // studio which nodes are inside and which are outside.
    RemoveContext(studio);

    VyrQelStListOfObjects freeNodes;
    VyrQelStListOfObjects fixedNodes;
    VyrQelHashPTab outside(100, 80);
    std::vector<VyrQelNode*> outsideNodes;
    for (VyrQelFEEntities* set : *nodes)
    {
      if (!set || set->GetType() != VyrQelFEEntityType::Nodes)
        continue;
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
      {
        VyrQelNode* host = set->GetNodes()[i];
        if (!host)
          continue;
        if (VyrQelStNode* node = StNode(studio, host))
        {
          // Frozen nodes are kept apart because they may only be the kept side of a pair; they
          // never enter the stack of nodes to be removed. Inter nodes take no part at all.
          if (!node->IsInter())
            (node->IsFrozen() ? fixedNodes : freeNodes).FindOrAdd(node);
        }
        else if (host->GetMesh() == mesh && outside.Insert(host) > 0)
          outsideNodes.push_back(host);
      }
    }

    VyrMathBox box;
    freeNodes.ComputeBox(box);
    VyrHandle<VyrIQelMeshPart> base(studio->GetBase());
    bool ownPartOnly = false;
    if (parts && parts->Size() == 1)
    {
      if (!base)
        return VYR_FAIL("the studio has no base mesh part");
      // When the single listed part is the studio's own base, there is no reason to search the
      // rest of the mesh.
      ownPartOnly = (*parts)[1] == static_cast<VyrIQelMeshPart*>(base);
    }
    // The whole mesh is scanned only if the caller named no outside node and did not limit the
    // search to the own part. Tags start at 1, a tag without a node is passed over, and the box of
    // the free nodes is widened by the tolerance.
    if (outsideNodes.empty() && !ownPartOnly)
      for (int tag = 1; tag <= mesh->GetLastNodeTag(); ++tag)
        if (VyrQelNode* host = mesh->FindNode(tag);
            host && !StNode(studio, host) && box.IsContaining(host->GetCoordinates(), tolerance) &&
            outside.Insert(host) > 0)
          outsideNodes.push_back(host);

    if (outsideNodes.empty())
    {
      // Without outside nodes the pairs are sought inside the studio alone, which needs a 3D
      // partition.
      if (!GetPartition3D(studio))
        return S_FALSE;
    }
    else
    {
      // The context is imported into the partition of the first free node, so at least one is
      // required.
      if (freeNodes.GetNumberOf() == 0)
        return VYR_FAIL("there are no free nodes to condense");
      VyrIQelStPartition* partition = freeNodes[0]->GetPartition();
      std::vector<int> offsets;
      std::vector<VyrQelElement*> elements;
      VYR_TRY(VyrQelMeshModelServices::ComputeLinkedElementsOfNodes(outsideNodes, offsets, elements));
      const int order = studio->GetElementOrder();
      VyrQelHashPTab imported(100, 80);
      for (VyrQelElement* element : elements)
      {
        // An element linked to several outside nodes is listed more than once, and the table lets
        // it through only the first time. An unsuited element is skipped here instead of refusing
        // the edit.
        if (!element || imported.Insert(element) <= 0 || FitOf(element, order) != Fit::Yes)
          continue;
        if (parts && parts->Size() > 0 && !parts->Locate(element->GetMeshPart()))
          continue;
        ImportContext(ofMesh, partition, element, order);
      }
      // Only the outside nodes that the import really brought in become fixed nodes; those whose
      // elements were filtered out have no studio node.
      for (VyrQelNode* host : outsideNodes)
        if (VyrQelStNode* node = StNode(studio, host); node && !node->IsInter())
          fixedNodes.FindOrAdd(node);
    }

    // Grid of the free and fixed nodes, and their domains.
    const VyrMathPoint low = box.GetLow();
    const VyrMathPoint high = box.GetHigh();
    double gridBox[6] = {low.GetX() - tolerance,  low.GetY() - tolerance,  low.GetZ() - tolerance,
                         high.GetX() + tolerance, high.GetY() + tolerance, high.GetZ() + tolerance};
    // Without a usable mesh size the cells take the size of the tolerance.
    const double cell = studio->GetMeshSize() > 0.0 ? studio->GetMeshSize() : tolerance;
    double sizes[3] = {cell, cell, cell};
    const std::unique_ptr<VyrQelGrid> grid(new (std::nothrow) VyrQelGrid(gridBox, sizes, kMaxGridCells));
    if (!grid)
      return E_OUTOFMEMORY;
    VyrQelStListOfObjects all = freeNodes;
    all.Add(fixedNodes);
    for (VyrQelStObject* node : all)
    {
      float center[3];
      node->GetCenter(center);
      // A node is entered as a box of zero extent, its low and high corners being the same point.
      const float pointBox[6] = {center[0], center[1], center[2], center[0], center[1], center[2]};
      grid->InsertObject(node, pointBox);
    }
    int nbDomains = 0;
    int* starts = nullptr;
    VyrQelStListOfObjects sorted = all;
    SortObjectsByDomains(studio, sorted, nbDomains, starts, 0, 1);
    const std::unique_ptr<int[]> releaseStarts(starts);
    VyrQelMapPtrToInt domains;
    for (int d = 0; d < nbDomains; ++d)
      for (int i = starts[d]; i < starts[d + 1]; ++i)
        domains.Add(sorted[i], d);
    const auto domainOf = [&domains](VyrQelStObject* node) {
      int value = -1;
      return domains.Lookup(node, value) >= 0 ? value : -1;
    };

    VyrQelStStack* made = nullptr;
    if (FAILED(studio->CreateStack(made)) || !made)
      return E_OUTOFMEMORY;
    const std::unique_ptr<VyrQelStStack> stack(made);
    // Only free nodes on a free boundary are queued. Pushed on top and popped from the bottom,
    // they come out in sorted order, one domain after another.
    for (VyrQelStObject* node : sorted)
      if (freeNodes.IsIn(node) && OnFreeBoundary(node))
        stack->PushTop(node);

    // A flat list of pairs: even positions hold removed nodes and the odd position after each
    // holds its kept node. The search for an existing pair further down depends on this layout.
    VyrQelStListOfObjects recorded;
    const auto toleranceOf = [&](VyrQelStNode* node) {
      double own = tolerance;
      if (automaticTolerance)
        ComputeCondenseTolerance(studio, node, own);
      return own;
    };
    const auto record = [&recorded](VyrQelStObject* removed, VyrQelStObject* kept) {
      recorded.Add(removed);
      recorded.Add(kept);
    };
    // Domain last chosen in a tie, so that successive tied nodes are glued to the same side.
    int currentDomain = -1;
    while (stack->GetNumberOfObjects() > 0)
    {
      auto* node = static_cast<VyrQelStNode*>(stack->PopBottom());
      VyrQelStListOfObjects candidates;
      VyrQelStListOfObjects paired;
      // A node recorded as the partner of another stays in the stack and is dropped here when its
      // turn comes.
      if (CondenseSorting(studio, node, grid.get(), recorded, toleranceOf(node), candidates, paired) == S_FALSE)
        continue;
      if (candidates.GetNumberOf() > 0)
      {
        VyrQelStObject* target = candidates[0];
        if (candidates.GetNumberOf() > 1)
        {
          VyrQelStObject* inDomain = nullptr;
          for (VyrQelStObject* candidate : candidates)
            if (domainOf(candidate) == currentDomain)
            {
              inDomain = candidate;
              break;
            }
          // Among equally good candidates, one in the current domain wins. If there is none, the
          // lightest candidate is taken and its domain becomes the current one.
          if (inDomain)
            target = inDomain;
          else
            currentDomain = domainOf(target);
        }
        // The chain of preferences followed below could run in a circle, so its length is limited
        // by the number of nodes waiting plus one.
        const int steps = stack->GetNumberOfObjects() + 1;
        for (int step = 0; step < steps && target; ++step)
        {
          // A target no longer waiting in the stack, such as a fixed node, has no choice of its
          // own to make and is accepted at once.
          if (!stack->IsIn(target))
          {
            record(node, target);
            break;
          }
          VyrQelStListOfObjects theirs;
          VyrQelStListOfObjects theirPaired;
          CondenseSorting(studio, static_cast<VyrQelStNode*>(target), grid.get(), recorded,
                          toleranceOf(static_cast<VyrQelStNode*>(target)), theirs, theirPaired);
          // The pair is made when the target also ranks the node among its best. A target with no
          // candidates accepts it under a given tolerance; in automatic mode it does not, since
          // its own tolerance may be too small to reach the node.
          if ((theirs.GetNumberOf() == 0 && !automaticTolerance) || theirs.IsIn(node))
          {
            record(node, target);
            break;
          }
          if (theirs.GetNumberOf() == 0)
            break;
          // The target prefers another node, so the current one goes back to be tried later and
          // the target takes its turn. Say A wants B, while B and C want each other: A is put
          // back, B becomes the node, C the target, and (B, C) is recorded.
          stack->PushTop(node);
          stack->Remove(target);
          node = static_cast<VyrQelStNode*>(target);
          target = theirs[0];
        }
        continue;
      }
      for (VyrQelStObject* neighbour : paired)
      {
        const int at = recorded.Find(neighbour);
        if (at < 0)
          continue;
        // All the best neighbours are already paired, so the node joins one of their pairs.
        // Continuing with (B, C) recorded, A finds B at position 0, an even one, and is paired
        // with C at position 1. Had it found C, it would have been paired with C directly. No node
        // thus ends up kept in one pair and removed in another by this step.
        const bool isRemoved = at % 2 == 0;
        if (isRemoved && !recorded[at + 1])
          continue;
        record(node, isRemoved ? recorded[at + 1] : neighbour);
        break;
      }
    }
    pairs.RemoveAll();
    VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, recorded, pairs, 1);
  }
  if (pairsOnly)
    return S_OK;

  // Execution. The pairs are read back pair by pair: a node without studio node leaves a gap in
  // its pair rather than shifting every pair after it onto the wrong partner.
  studio->OpenEdition();
  std::vector<VyrQelStNode*> given;
  for (VyrQelFEEntities* set : pairs)
  {
    if (!set || set->GetType() != VyrQelFEEntityType::Nodes)
      continue;
    // Entities are read two at a time, and a last one without a partner is ignored: 5 entities
    // give 2 pairs.
    for (int k = 0; k + 1 < set->GetNumberOfEntities(); k += 2)
      for (VyrQelNode* host : {set->GetNodes()[k], set->GetNodes()[k + 1]})
      {
        VyrQelStNode* node = StNode(studio, host);
        given.push_back(node && !node->IsInter() ? node : nullptr);
      }
  }
  int succeeded = 0;
  int failed = 0;
  const int nbPairs = static_cast<int>(given.size() / 2);
  const auto removedIn = [&given](int pair) { return given[static_cast<std::size_t>(2 * pair)]; };
  const auto keptIn = [&given](int pair) { return given[static_cast<std::size_t>(2 * pair + 1)]; };
  std::vector<VyrQelStNode*> gone;
  for (int k = 0; k < nbPairs; ++k)
  {
    VyrQelStNode* removed = removedIn(k);
    VyrQelStNode* kept = keptIn(k);
    // A pair that names a node the studio does not hold cannot be condensed.
    if (!removed || !kept)
    {
      ++failed;
      continue;
    }
    // Chains are not executed: a node kept in one pair and removed in another stops both.
    bool chained = false;
    // The pairs (A, B) and (B, C) both stop, as B is kept in one and removed in the other, and
    // neither counts as failed. The pairs (A, C) and (B, C) only share the kept node, so both are
    // run.
    for (int j = 0; j < nbPairs && !chained; ++j)
      chained = j != k && (keptIn(j) == removed || removedIn(j) == kept);
    if (chained)
      continue;
    // A node that an earlier pair condensed is gone: a second pair that removes it fails.
    if (std::find(gone.begin(), gone.end(), removed) != gone.end())
    {
      ++failed;
      continue;
    }
    // The quality test is on, and the ratio of -1 with move set places a kept node that is not
    // frozen midway, unless the environment switch gives another ratio.
    const HRESULT condensed = CondenseStNodes(studio, removed, kept, 1, 1, -1.0, 0);
    if (SUCCEEDED(condensed))
    {
      gone.push_back(removed);
      ++succeeded;
      studio->Export(1);
    }
    else
      ++failed;
  }
  studio->FlagExternalObjects(1);
  studio->UpdateAssociativity();
  TraceReference("Mesh Editing: CondenseNodes:%d\n", succeeded);
  // The count reported is in nodes, two for each failed pair: 3 failed pairs give 6.
  if (failed > 0)
    return ReportError(studio, "MeshEditing_0010", kFailedEdit, 2 * failed);
  return S_OK;
}

// An editing studio is worked on directly. For a mesher's studio, the pairing and condensing run
// in a temporary studio made from all its elements, and the condensed pairs are then repeated in
// the mesher's studio.
HRESULT VyrQelStMeshEditingServices::CondenseNodes(VyrIQelStudio* studio, VyrQelListOfFEEntities* nodes,
                                                   VyrQelListOfFEEntities& pairs, double tolerance,
                                                   unsigned char pairsOnly, unsigned char automaticTolerance,
                                                   VyrQelListOfMeshPart* parts)
{
  if (!studio)
    return E_INVALIDARG;
  if (IsEditingStudio(studio))
    return CondenseNodesInternal(studio, nodes, pairs, tolerance, pairsOnly, automaticTolerance, parts);

  VyrQelStListOfObjects elements;
  studio->GetAllElements(elements);
  VyrQelStudioOfMesh* temporary = nullptr;
  if (const HRESULT made = TemporaryStudio(studio, elements, temporary); FAILED(made))
  {
    if (temporary)
      RemoveTemporary(temporary);
    return made;
  }
  const HRESULT result =
      CondenseNodesInternal(temporary, nodes, pairs, tolerance, pairsOnly, automaticTolerance, parts);
  // When only the pairs are wanted, nothing has been condensed and there is nothing to carry over.
  if (!pairsOnly)
  {
    // The pairs carried into the mesher's studio.
    for (VyrQelFEEntities* set : pairs)
    {
      if (!set || set->GetType() != VyrQelFEEntityType::Nodes)
        continue;
      VyrQelMapPtrToPtr recordedFor;
      std::vector<VyrQelNode*> keptOrder;
      for (int k = 0; k + 1 < set->GetNumberOfEntities(); k += 2)
      {
        VyrQelNode* removedHost = set->GetNodes()[k];
        VyrQelNode* keptHost = set->GetNodes()[k + 1];
        VyrQelStNode* removed = StNode(studio, removedHost);
        // A pair is carried over only if it was really condensed in the temporary studio, which
        // has lost the removed node and holds the kept one, and if the mesher's studio still has
        // the removed node as its own and does not know the kept one.
        if (!removed || removed->IsExternal() || StNode(temporary, removedHost) || StNode(studio, keptHost) ||
            !StNode(temporary, keptHost))
          continue;
        void* first = nullptr;
        // Several nodes may be glued to one kept node that the mesher's studio lacks. For (A, K)
        // and (B, K), A is recorded for K, B is condensed onto A, and the loop below finally
        // replaces A by K.
        if (recordedFor.Lookup(keptHost, first) < 0)
        {
          recordedFor.Add(keptHost, removed);
          keptOrder.push_back(keptHost);
        }
        else
          CondenseStNodes(studio, removed, static_cast<VyrQelStNode*>(first), 0, 1, -1.0, 0);
      }
      // The replacement waits until all pairs of the set are read, because the condensations above
      // still need the recorded node in the mesher's studio. keptOrder makes it follow the order
      // in which the kept nodes first appeared.
      for (VyrQelNode* keptHost : keptOrder)
      {
        void* old = nullptr;
        if (recordedFor.Lookup(keptHost, old) >= 0)
          ReplaceInMesherStudio(studio, static_cast<VyrQelStNode*>(old), keptHost, 2, 2, 0);
      }
    }
  }
  // The temporary studio goes only now, since the lookups above read from it.
  RemoveTemporary(temporary);
  studio->Export(1);
  return result;
}
