// The treatment of over-connected nodes: splits of the edges at such a node tried one after the
// other, each tidied up around its new node, measured and taken back, and the best one kept.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStEngineNodeAngle.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Thins out nodes with too many sons by splitting edges near them and tidying the mesh around the
// new node. Each candidate edge is split as a trial, cleaned up by quadrangle splits, swaps and
// merges, scored, then rolled back; the best-scoring candidate is split once more and kept if it
// passes again. Since edges vanish and are created anew along the way, both methods remember them
// as pairs of end nodes and look them up again when needed. The work stack is shared by both
// methods, so an edge has to leave it before an operator can remove that edge.
constexpr int kOverconnected = 5;

// Gives null when either node is null or no edge links the two, so callers can pass recorded ends
// that may no longer be joined.
VyrQelStEdge* Joining(VyrQelStNode* first, VyrQelStNode* second)
{
  if (!first || !second)
    return nullptr;
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

void AddLinkedNodesByFaces(VyrQelStNode* node, VyrQelStListOfObjects& nodes)
{
  VyrQelStListOfObjects linked(10);
  node->GetLinkedNodesByFaces(linked, static_cast<const VyrIQelStPartition*>(nullptr));
  for (VyrQelStObject* other : linked)
    nodes.FindOrAdd(other);
}

using NodePair = std::pair<VyrQelStNode*, VyrQelStNode*>;

// The positions of the nodes a clean-up may move: the merges and quadrangle splits it tries smooth
// the nodes of their new elements, and taking the changes back has to put those nodes back too.
class KeptPositions
{
public:
  void Keep(VyrQelStNode* node)
  {
    if (!node || !node->GetPosition())
      return;
    // The first position kept for a node wins. The old and new nodes may turn up again among the
    // neighbours, and a second clone would make Restore handle them twice.
    for (const auto& [kept, position] : _Kept)
      if (kept == node)
        return;
    // A clone is needed because smoothing changes the node's own position; the clones belong to
    // this object.
    if (VyrQelPointOnSupport* position = node->GetPosition()->Clone())
      _Kept.emplace_back(node, std::unique_ptr<VyrQelPointOnSupport>(position));
  }
  void Keep(const VyrQelStListOfObjects& nodes)
  {
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
      Keep(node);
  }
  // Every kept node that has moved goes back where it was.
  void Restore() const
  {
    for (const auto& [node, position] : _Kept)
    {
      const double* now = node->GetCoordinates();
      // The comparison is bitwise over three doubles, so the slightest move counts and nodes that
      // stayed put are not set again.
      if (now && std::memcmp(now, position->GetCoordinates(), 3 * sizeof(double)) != 0)
        node->SetPosition(position.get());
    }
  }

private:
  std::vector<std::pair<VyrQelStNode*, std::unique_ptr<VyrQelPointOnSupport>>> _Kept;
};

// Takes an edge off the work stack, remembering its ends so that it can go back on.
void TakeOff(VyrQelStStack& stack, VyrQelStEdge* edge, std::vector<NodePair>& removed)
{
  // Recording just the edges found on the stack means the rollback pushes back no edge that was
  // not waiting there, and no pair twice when a later step meets the same edge again.
  if (stack.IsIn(edge))
  {
    removed.emplace_back(edge->GetStartNode(), edge->GetEndNode());
    stack.Remove(edge);
  }
}
}  // namespace

// Cleans up around a freshly split edge in three passes, recording what each pass did, then
// compares the neighbourhood with its former state. With trial at 0 an accepted result stays in
// the mesh; otherwise the records are replayed backwards. S_OK therefore means "accepted", even
// for a trial whose changes are gone again, and E_FAIL means measured and refused. The measure is
// written before that decision, so it is set in both cases.
HRESULT VyrQelStSplitEdge::RemoveBadsAroundInsertedNode(VyrIQelStudio* studio, VyrQelStNode* newNode,
                                                        VyrQelStNode* oldNode, VyrQelStQualityEvaluator* evaluator,
                                                        VyrQelStSplit* split, VyrQelStSwap* swap,
                                                        VyrQelStSmooth* smooth, VyrQelStMerge* merge,
                                                        double formerRegularity, int formerBad,
                                                        VyrQelStStack*& stack, int& measure, int trial)
{
  if (!studio || !newNode || !oldNode || !evaluator || !split || !swap || !smooth || !merge || !stack)
    return E_INVALIDARG;
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;

  // The neighbourhood is gathered before the clean-up changes any links, so the same nodes are
  // kept, measured and restored.
  VyrQelStListOfObjects around(10);
  AddLinkedNodesByFaces(newNode, around);
  AddLinkedNodesByFaces(oldNode, around);
  KeptPositions positions;
  positions.Keep(oldNode);
  positions.Keep(newNode);
  positions.Keep(around);

  // Quadrangle splits at the new node.
  std::vector<NodePair> splitDiagonals;
  // The faces are copied to a list first, because the splits below change which faces hang on the
  // new node.
  VyrQelStListOfObjects faces(10);
  newNode->GetLinkedFaces(faces, nullptr);
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
  {
    if (!face)
      return E_UNEXPECTED;
    if (face->GetNbOfFathers() != 4)
      continue;
    split->SetObject(face);
    // A zero from IsValidForSplit lets the split go on; any other value leaves the quadrangle as
    // it is.
    if (split->TopologicalStatus() < VyrQelStOpTopologicallyValid || split->IsValidForSplit(&bad, 0, 0) != 0 ||
        split->GeometricalStatus(0, 1, 1, &bad, 1) != VyrQelStOpValid)
      continue;
    const VyrQelStSplit::OpInfos& infos = split->GetInfos();
    // The diagonal joins two corners two places apart: _Diagonal 1 gives corners 1 and 3. A
    // negative value leaves both ends null, and the rollback then skips the record.
    VyrQelStNode* first = infos._Diagonal >= 0 ? infos._Nodes[infos._Diagonal] : nullptr;
    VyrQelStNode* second = infos._Diagonal >= 0 ? infos._Nodes[infos._Diagonal + 2] : nullptr;
    int count = 0;
    if (SUCCEEDED(split->Execute(count, nullptr)) && count > 0)
      splitDiagonals.emplace_back(first, second);
  }

  // Swaps at the old node.
  struct SwapRecord
  {
    // Ends of the edge the swap created, by which the rollback finds it again.
    NodePair diagonal;
    // The node that lost its link to the old node; undoing the swap means joining these two again.
    VyrQelStNode* other;
  };
  std::vector<SwapRecord> swaps;
  std::vector<NodePair> offStack;
  VyrQelStListOfObjects linked(10);
  oldNode->GetLinkedNodes(linked);
  for (VyrQelStNode* other : VyrTyped<VyrQelStNode>(linked))
  {
    // The list of linked nodes was taken before the first swap, so a link may be gone by now.
    VyrQelStEdge* edge = Joining(oldNode, other);
    if (!edge)
      continue;
    swap->SetObject(edge);
    if (swap->TopologicalStatus() < VyrQelStOpTopologicallyValid || !swap->QualityStatus(0))
      continue;
    TakeOff(*stack, edge, offStack);
    int done = 0;
    if (SUCCEEDED(swap->Execute(done, nullptr)) && done > 0 && swap->GetInfos()._NewEdge)
    {
      VyrQelStEdge* diagonal = swap->GetInfos()._NewEdge;
      swaps.push_back({{diagonal->GetStartNode(), diagonal->GetEndNode()}, other});
    }
  }

  // Merges of triangle pairs at both nodes.
  struct MergeRecord
  {
    // The corners in composition order, so that consecutive ones, and the last with the first, are
    // joined by a side.
    std::array<VyrQelStNode*, 4> quad;
    // One end of the edge the merge removed. With corners A, B, C, D and start C, the rollback
    // splits along C to A.
    VyrQelStNode* start;
  };
  std::vector<MergeRecord> merges;
  VyrQelStListOfObjects edges(10);
  // The edge between the two nodes is a son of both; FindOrAdd lists it once.
  for (VyrQelStNode* node : {oldNode, newNode})
  {
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 1)
        edges.FindOrAdd(sons[i]);
  }
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
  {
    // A merge needs a face on both sides, which rules out border edges.
    if (edge->GetNbOfSons() != 2)
      continue;
    merge->SetObject(edge);
    if (merge->TopologicalStatus() < VyrQelStOpTopologicallyValid ||
        merge->GeometricalStatus(regularity, 1, 1, &bad, 1) != VyrQelStOpValid)
      continue;
    TakeOff(*stack, edge, offStack);
    // Read before Execute, since the merge removes the edge.
    VyrQelStNode* start = edge->GetStartNode();
    int done = 0;
    if (FAILED(merge->Execute(done, nullptr)) || done <= 0 || !merge->GetInfos()._NewElement)
      continue;
    VyrQelStListOfObjects corners(10);
    merge->GetInfos()._NewElement->GetComposition(corners);
    if (corners.GetNumberOf() != 4)
      continue;
    MergeRecord record{};
    for (int k = 0; k < 4; ++k)
      record.quad[static_cast<std::size_t>(k)] = static_cast<VyrQelStNode*>(corners[k]);
    record.start = start;
    merges.push_back(record);
  }

  // The measure of the neighbourhood, against the former one.
  double after = 0.0;
  const int n = around.GetNumberOf();
  if (n > 0)
    RegularityAroundNode(studio, around, after);
  // The squared regularity is weighted by the node count and must beat the former one weighted by
  // one node fewer, both cut to integers. With n = 9 and a former value of 1.0 the bound is 8: an
  // after value of 0.9 gives 7.29, so 7, and passes, while 0.95 gives 8.12, so 8, and fails.
  measure = static_cast<int>(n * after * after);
  bool accepted = measure < static_cast<int>((n - 1) * formerRegularity * formerRegularity);
  if (accepted)
  {
    // Smoothing waits until the measure has passed, so the measure describes the mesh before it,
    // while the bad elements are counted after it.
    smooth->SetObject(newNode);
    if (smooth->GeometricalStatus(VyrQelStQualityEvaluator::Gradient) == VyrQelStOpValid)
      smooth->Execute(0);
    int nbBad = -1;
    double worst = -1.0;
    accepted = SUCCEEDED(CountBadElementsAroundNode(studio, newNode, evaluator, nbBad, worst)) && nbBad <= formerBad;
  }
  if (accepted && !trial)
    return S_OK;

  // Everything back, last change first.
  for (auto record = merges.rbegin(); record != merges.rend(); ++record)
  {
    // The merges go first because they may have used triangles made by the swaps or the quadrangle
    // splits. The quadrangle is looked up by its four sides; if one is missing, the record is
    // skipped.
    VyrQelStObject* sides[4] = {};
    bool found = true;
    for (int k = 0; k < 4 && found; ++k)
    {
      sides[k] = Joining(record->quad[static_cast<std::size_t>(k)], record->quad[static_cast<std::size_t>((k + 1) % 4)]);
      found = sides[k] != nullptr;
    }
    VyrQelStFace* quad = found ? VyrQelStFace::Find(4, sides, nullptr) : nullptr;
    if (!quad)
      continue;
    split->SetObject(quad);
    split->SetSpliter(record->start);
    int count = 0;
    if (split->TopologicalStatus() >= VyrQelStOpTopologicallyValid)
      split->Execute(count, nullptr);
  }
  for (auto record = swaps.rbegin(); record != swaps.rend(); ++record)
  {
    VyrQelStEdge* diagonal = Joining(record->diagonal.first, record->diagonal.second);
    if (!diagonal)
      continue;
    // The nodes linked to the old node first, then the old node itself. Between two quadrangles
    // the imposed node is an end of the diagonal it chooses, and (old node, Y) passes through no
    // node linked to the old node: without the old node no swap between quadrangles would ever be
    // taken back. Between a triangle and a quadrangle (the apex is a neighbour) and between two
    // triangles (the imposed node plays no part) the linked nodes serve.
    VyrQelStListOfObjects candidates(10);
    oldNode->GetLinkedNodes(candidates);
    candidates.FindOrAdd(oldNode);
    for (VyrQelStNode* candidate : VyrTyped<VyrQelStNode>(candidates))
    {
      swap->SetObject(diagonal);
      swap->SetSwaper(candidate);
      if (swap->TopologicalStatus() < VyrQelStOpTopologicallyValid)
        continue;
      // GetSwapNodes tells which diagonal the swap would make before it is executed, so candidates
      // giving another diagonal are passed over without touching the mesh.
      VyrQelStNode* back[2] = {nullptr, nullptr};
      const VyrQelStSwap::OpInfos& infos = swap->GetInfos();
      if (FAILED(VyrQelStSwap::GetSwapNodes(infos._Combination, infos._NbPolygonNodes, infos._Polygon, back)))
        continue;
      const bool restores = (back[0] == oldNode && back[1] == record->other) ||
                            (back[1] == oldNode && back[0] == record->other);
      if (!restores)
        continue;
      int done = 0;
      swap->Execute(done, nullptr);
      break;
    }
  }
  for (auto record = splitDiagonals.rbegin(); record != splitDiagonals.rend(); ++record)
  {
    VyrQelStEdge* diagonal = Joining(record->first, record->second);
    if (!diagonal)
      continue;
    merge->SetObject(diagonal);
    // The answer is not acted on: this quadrangle stood here before the clean-up, so its quality
    // is no reason to refuse it.
    merge->GeometricalStatus(0, 1, 1, &bad, 1);
    int done = 0;
    merge->Execute(done, nullptr);
  }
  // Positions come after the topology, as the splits and merges of the rollback can move nodes
  // too.
  positions.Restore();
  // This has to follow the rollback: the edges are found by their ends, and a pair not joined
  // again is skipped.
  for (const NodePair& ends : offStack)
    if (VyrQelStEdge* edge = Joining(ends.first, ends.second))
      stack->PushTop(edge);
  return accepted ? S_OK : E_FAIL;
}

// Works through the edges at over-connected nodes and, for each that qualifies, runs trials on the
// listed edges before one final split. attempted counts the splits tried, the final repeat
// included, and count the splits kept: three trials with one accepted and then kept give 4 and 1.
HRESULT VyrQelStSplitEdge::SplitEdgeAroundOverconnectedNode(VyrIQelStPartition* partition, int& attempted,
                                                            int& count)
{
  // Set before the checks, so the early returns also leave both counts at zero.
  attempted = 0;
  count = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->IsNoSimplex())
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  auto swap = std::make_unique<VyrQelStSwap>(studio, VyrQelStOperatorModeOptimization);
  VyrQelStEngineNodeAngle engine;
  VYR_TRY(engine.Compute(partition));
  swap->SetEngine(&engine);
  VyrQelStStack* stack = nullptr;
  if (FAILED(studio->CreateStack(stack)) || !stack)
    return VYR_FAIL("the studio does not create a stack");
  // Frees the stack on each way out, while the raw pointer is what gets passed on.
  std::unique_ptr<VyrQelStStack> ownedStack(stack);
  for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
  {
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    bool over = false;
    // An end with 5 sons does not qualify, one with 6 does, and one such end is enough.
    for (int i = 0; ends && i < n; ++i)
      over = over || (ends[i] && ends[i]->GetNbOfSons() > kOverconnected);
    if (over)
      stack->PushTop(edge);
  }

  std::unique_ptr<VyrQelStQualityEvaluator> evaluator;
  std::unique_ptr<VyrQelStSplit> splitQuad;
  std::unique_ptr<VyrQelStSmooth> smooth;
  std::unique_ptr<VyrQelStMerge> merge;
  while (stack->GetNumberOfObjects() > 0)
  {
    // Edges are taken from the bottom and pushed on top, so they are treated in partition order
    // and those put back by a rollback wait behind the others.
    VyrQelStObject* object = stack->PopBottom();
    if (!object || object->GetDimension() != 1)
      continue;
    auto* taken = static_cast<VyrQelStEdge*>(object);
    if (IsValidForSwapping(studio, taken, swap.get()))
      continue;
    VyrQelStListOfObjects listed(10);
    VyrQelStNode* node = nullptr;
    VyrQelStQualityEvaluator* unused = evaluator.get();
    if (!IsValidForOverconnectedTreatment(studio, taken, unused, listed, node) || !node)
      continue;
    // The taken edge goes last, which makes the list non-empty and reserves the final slot for the
    // winner of the trials.
    listed.Add(taken);
    std::vector<NodePair> pairs;
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(listed))
      pairs.emplace_back(edge->GetStartNode(), edge->GetEndNode());

    bool anyAccepted = false;
    int best = 0;
    const std::size_t last = pairs.size() - 1;
    for (std::size_t k = 0; k < pairs.size(); ++k)
    {
      const bool isLast = k == last;
      // The last slot still holds the taken edge unless a trial was accepted, so without a winner
      // nothing is split for good.
      if (isLast && !anyAccepted)
        break;
      VyrQelStEdge* edge = Joining(pairs[k].first, pairs[k].second);
      if (!edge)
        continue;
      if (!evaluator)
      {
        evaluator = std::make_unique<VyrQelStQualityEvaluator>(studio);
        if (VyrIQelCriteriaSet* set = studio->GetCriteriaSet())
          evaluator->SetCriteriaSet(set);
      }
      // The former state is measured afresh for each pair, because the smoothing after a rollback
      // may leave the nodes slightly elsewhere than before.
      int formerBad = -1;
      double worst = -1.0;
      CountBadElementsAroundNode(studio, node, evaluator.get(), formerBad, worst);
      VyrQelStListOfObjects neighbourhood(10);
      neighbourhood.Add(node);
      AddLinkedNodesByFaces(node, neighbourhood);
      double formerRegularity = -1.0;
      RegularityAroundNode(studio, neighbourhood, formerRegularity);
      // Still negative means no regularity was obtained, and there is nothing to compare a split
      // with.
      if (formerRegularity < 0.0)
        continue;
      ++attempted;

      VyrQelStSplitEdge split(studio, VyrQelStOperatorModeOptimization);
      split.SplitMode = QuadSplit;
      split.SetObject(edge, nullptr);
      split.PreferredNode = node;
      if (split.TopologicalStatus() != VyrQelStOpTopologicallyValid ||
          split.GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid)
        continue;
      // The split removes this edge, so the stack must let go of it first.
      stack->Remove(edge);
      if (FAILED(split.Execute()))
        continue;
      VyrQelStNode* newNode = split.GetInfos()._NewNode;

      // The quadrangles at the edge between the node and the new node get their diagonal at the new node.
      if (VyrQelStEdge* inner = Joining(node, newNode))
      {
        // Collected beforehand, since the swaps below change the sons of the inner edge.
        VyrQelStListOfObjects quads(10);
        short nbFaces = 0;
        VyrQelStObject** faces = inner->GetSons(nbFaces);
        for (int f = 0; faces && f < nbFaces; ++f)
          if (faces[f] && faces[f]->GetNbOfFathers() == 4)
            quads.Add(faces[f]);
        for (VyrQelStObject* quad : quads)
        {
          VyrQelStListOfObjects corners(10);
          quad->GetComposition(corners);
          VyrQelStNode* opposite = nullptr;
          VyrQelStEdge* side = nullptr;
          for (VyrQelStNode* corner : VyrTyped<VyrQelStNode>(corners))
          {
            if (corner == newNode)
              continue;
            VyrQelStEdge* joined = Joining(newNode, corner);
            // In a quadrangle of node, new node, S and O, the corner O has no edge to the new node
            // and becomes the opposite, while the edge from the new node to S becomes the side to
            // swap.
            if (!joined)
              opposite = corner;
            else if (corner != node)
              side = joined;
          }
          if (!opposite || !side)
            continue;
          VyrQelStListOfObjects candidates(10);
          newNode->GetLinkedNodes(candidates);
          for (VyrQelStNode* candidate : VyrTyped<VyrQelStNode>(candidates))
          {
            swap->SetObject(side);
            swap->SetSwaper(candidate);
            if (swap->TopologicalStatus() < VyrQelStOpTopologicallyValid)
              continue;
            const VyrQelStSwap::OpInfos& infos = swap->GetInfos();
            VyrQelStNode* diagonal[2] = {nullptr, nullptr};
            if (FAILED(VyrQelStSwap::GetSwapNodes(infos._Combination, infos._NbPolygonNodes, infos._Polygon,
                                                  diagonal)))
              continue;
            // The candidates are tried until one gives the diagonal from the new node to the
            // opposite corner, in either direction; that swap is executed and the search ends.
            if (!((diagonal[0] == newNode && diagonal[1] == opposite) ||
                  (diagonal[1] == newNode && diagonal[0] == opposite)))
              continue;
            int done = 0;
            swap->Execute(done, nullptr);
            VyrQelTraceServices::_Print->TraPrint("SplitEdgeAroundOverconnectedNode: swap at node %u\n",
                                                  newNode->GetInternalTag());
            break;
          }
        }
      }

      if (!splitQuad)
        splitQuad = std::make_unique<VyrQelStSplit>(studio, VyrQelStOperatorModeOptimization);
      if (!smooth)
        smooth = std::make_unique<VyrQelStSmooth>(studio);
      if (!merge)
        merge = std::make_unique<VyrQelStMerge>(studio, VyrQelStOperatorModeOptimization);
      int measure = 0;
      const HRESULT cleaned =
          RemoveBadsAroundInsertedNode(studio, newNode, node, evaluator.get(), splitQuad.get(), swap.get(),
                                       smooth.get(), merge.get(), formerRegularity, formerBad, stack, measure,
                                       isLast ? 0 : 1);
      // The final split is kept only if it passes the same test as the trials; a refused one falls
      // through to the rollback below.
      if (isLast && SUCCEEDED(cleaned))
      {
        ++count;
        if (VyrQelDebugger* debugger = studio->GetDebugger())
        {
          VyrQelDebugEvent record;
          debugger->Poll(record);
          // The box is computed on request alone, after the first Poll has filled in the record.
          if (record.BoxRequest)
            partition->ComputeBox(record.Box1);
          record.Kind = 5;
          record.Name = "SplitEdge";
          record.Tag = partition->GetTag();
          debugger->Notify(record);
          debugger->Poll(record);
        }
        break;
      }

      // The trial goes back: the new node into the node, and the node and its neighbours smoothed.
      VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
      condensation.SetNodes(newNode, node);
      if (condensation.TopologicalStatus() >= VyrQelStOpTopologicallyValid)
      {
        int done = 0;
        condensation.Execute(done, nullptr);
      }
      VyrQelStListOfObjects smoothed(10);
      smoothed.Add(node);
      AddLinkedNodesByFaces(node, smoothed);
      for (VyrQelStNode* each : VyrTyped<VyrQelStNode>(smoothed))
      {
        smooth->SetObject(each);
        if (smooth->GeometricalStatus(VyrQelStQualityEvaluator::Gradient) == VyrQelStOpValid)
          smooth->Execute(0);
      }
      // The lowest measure wins and a tie keeps the earlier pair: measures of 7, 6 and 6 select
      // the second. Copying the winner into the last slot makes the final pass repeat it with
      // trial at 0.
      if (SUCCEEDED(cleaned) && !isLast && (!anyAccepted || measure < best))
      {
        anyAccepted = true;
        best = measure;
        pairs[last] = pairs[k];
      }
    }
  }
  return S_OK;
}
