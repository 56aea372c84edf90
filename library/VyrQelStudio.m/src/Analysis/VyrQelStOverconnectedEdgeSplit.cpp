// The treatment of one edge at an over-connected node: each edge of the node is split at the node
// on trial, tidied up around the new node, rated and taken back, and the best trial is made for good.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrTyped.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
using NodePair = std::pair<VyrQelStNode*, VyrQelStNode*>;

// Returns the edge between two nodes, or null when a node is missing, so callers can pass
// unchecked nodes and test the result alone.
VyrQelStEdge* Joining(VyrQelStNode* first, VyrQelStNode* second)
{
  if (!first || !second)
    return nullptr;
  VyrQelStObject* ends[2] = {first, second};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// The quadrangles at the edge from the node to the inserted node get their diagonal at the
// inserted node, towards the corner that has no edge to it.
void TurnQuadsAtInsertedNode(VyrQelStNode* node, VyrQelStNode* inserted, VyrQelStSwap& swap, VyrQelStStack* stack)
{
  VyrQelStEdge* inner = Joining(node, inserted);
  if (!inner)
    return;
  // The quadrangles are copied to a list first, because the swaps below change the faces around
  // the edge while they are being treated.
  VyrQelStListOfObjects quads(4);
  short nbFaces = 0;
  VyrQelStObject** faces = inner->GetSons(nbFaces);
  for (int f = 0; faces && f < nbFaces; ++f)
    if (faces[f] && faces[f]->GetNbOfFathers() == 4)
      quads.Add(faces[f]);
  VyrQelStListOfObjects corners(4);
  VyrQelStListOfObjects candidates(10);
  for (VyrQelStObject* quad : quads)
  {
    corners.Reset();
    quad->GetComposition(corners);
    // In a quadrangle node, inserted, c, d, the inserted node has edges to node and c. So d
    // becomes the target, the edge to c becomes the side to swap, and the wanted diagonal runs
    // from inserted to d.
    VyrQelStNode* target = nullptr;
    VyrQelStEdge* side = nullptr;
    for (VyrQelStNode* corner : VyrTyped<VyrQelStNode>(corners))
    {
      if (corner == inserted)
        continue;
      VyrQelStEdge* joined = Joining(inserted, corner);
      if (!joined)
        target = corner;
      else if (corner != node)
        side = joined;
    }
    // If the inserted node is already joined to every corner, or no side but the one to node was
    // found, there is no diagonal to turn.
    if (!target || !side)
      continue;
    // Any node sharing a face with the inserted one may be the swapper. They are tried in turn
    // until the swap would create the wanted diagonal.
    candidates.Reset();
    inserted->GetLinkedNodesByFaces(candidates, static_cast<const VyrIQelStPartition*>(nullptr));
    for (VyrQelStNode* candidate : VyrTyped<VyrQelStNode>(candidates))
    {
      swap.SetObject(side);
      swap.SetSwaper(candidate);
      if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid)
        continue;
      const VyrQelStSwap::OpInfos& infos = swap.GetInfos();
      VyrQelStNode* diagonal[2] = {nullptr, nullptr};
      if (FAILED(VyrQelStSwap::GetSwapNodes(infos._Combination, infos._NbPolygonNodes, infos._Polygon, diagonal)))
        continue;
      // The two ends of the diagonal can come in either order. One swap is enough for a
      // quadrangle, so the search stops after it.
      if ((diagonal[0] == inserted && diagonal[1] == target) || (diagonal[1] == inserted && diagonal[0] == target))
      {
        int done = 0;
        swap.Execute(done, stack);
        break;
      }
    }
  }
}

// The node and the nodes that share a face with it.
void Neighbourhood(VyrQelStNode* node, VyrQelStListOfObjects& nodes)
{
  nodes.Reset();
  nodes.Add(node);
  VyrQelStListOfObjects linked(10);
  node->GetLinkedNodesByFaces(linked, static_cast<const VyrIQelStPartition*>(nullptr));
  for (VyrQelStObject* other : linked)
    nodes.FindOrAdd(other);
}

double Regularity(VyrIQelStudio* studio, VyrQelStListOfObjects& nodes)
{
  // Stays -1.0 if no value is given; callers treat a negative regularity as no rating.
  double regularity = -1.0;
  VyrQelStSplitEdge::RegularityAroundNode(studio, nodes, regularity);
  return regularity;
}
}  // namespace

// Runs a trial for each pair but the last, and keeps the last turn for repeating the best one for
// good. attempted counts the splits tried, the final one included, and executed becomes 1 only if
// that final one is kept.
HRESULT SplitEdgeAroundOverconnectedNode(VyrIQelStPartition* partition, int& attempted, int& executed,
                                         VyrQelStEdge* edge)
{
  attempted = executed = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->IsNoSimplex())
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  VyrQelStStack* made = nullptr;
  studio->CreateStack(made);
  // The created stack is owned here from now on and is released on each way out.
  std::unique_ptr<VyrQelStStack> stack(made);

  std::unique_ptr<VyrQelStQualityEvaluator> evaluator;
  VyrQelStQualityEvaluator* given = nullptr;
  VyrQelStListOfObjects candidates(10);
  VyrQelStNode* node = nullptr;
  // When the treatment is refused, the work goes on without a stack. If node was not set either,
  // the loop below skips each pair.
  if (!VyrQelStSplitEdge::IsValidForOverconnectedTreatment(studio, edge, given, candidates, node))
    stack.reset();
  // The evaluator handed back is owned from here on; when there is none, one is made at the first
  // trial.
  evaluator.reset(given);
  // Added at the end so that the list has a last slot, which receives the best pair.
  if (edge)
    candidates.Add(edge);
  // Node pairs are kept instead of edges, because a trial removes its edge and taking it back may
  // build another. The edge is looked up again from its two nodes.
  std::vector<NodePair> pairs;
  for (VyrQelStEdge* each : VyrTyped<VyrQelStEdge>(candidates))
  {
    pairs.emplace_back(each->GetStartNode(), each->GetEndNode());
  }

  std::unique_ptr<VyrQelStSplitEdge> split;
  std::unique_ptr<VyrQelStSplit> splitQuad;
  std::unique_ptr<VyrQelStSmooth> smooth;
  std::unique_ptr<VyrQelStMerge> merge;
  bool haveBest = false;
  int best = 0;
  const std::size_t last = pairs.empty() ? 0 : pairs.size() - 1;
  for (std::size_t k = 0; k < pairs.size(); ++k)
  {
    // With four pairs, turns 0 to 2 are trials. If turn 1 scores best, its pair is copied to slot
    // 3 and turn 3 makes that split for good. Without a usable trial the last turn is dropped.
    const bool isLast = k == last;
    if (isLast && !haveBest)
      break;
    VyrQelStEdge* trial = Joining(pairs[k].first, pairs[k].second);
    if (!trial || !node)
      continue;
    if (!evaluator)
    {
      evaluator = std::make_unique<VyrQelStQualityEvaluator>(studio);
      if (VyrIQelCriteriaSet* set = studio->GetCriteriaSet())
        evaluator->SetCriteriaSet(set);
    }
    int formerBad = -1;
    double worst = -1.0;
    VYR_TRY(VyrQelStSplitEdge::CountBadElementsAroundNode(studio, node, evaluator.get(), formerBad, worst));
    // The trial is rated on the nodes around the node before the split, the new node added: the
    // split takes the far ends of its quadrangles out of the node's faces, and leaving them out
    // would rate each trial on other nodes.
    VyrQelStListOfObjects neighbourhood(10);
    Neighbourhood(node, neighbourhood);
    const double before = Regularity(studio, neighbourhood);
    // Without a regularity before the split there is nothing to compare with, so the pair is not
    // counted as attempted.
    if (before < 0.0)
      continue;
    ++attempted;

    // The operators are made when first needed and then reused by later trials.
    if (!split)
    {
      split = std::make_unique<VyrQelStSplitEdge>(studio, VyrQelStOperatorModeOptimization);
      // Clears the triangle bit and sets the quadrangle bit, leaving the other bits of the mode
      // unchanged.
      split->SplitMode = (split->SplitMode & ~VyrQelStSplitEdge::TriangleSplit) | VyrQelStSplitEdge::QuadSplit;
    }
    split->SetObject(trial, nullptr);
    split->PreferredNode = node;
    if (split->TopologicalStatus() < VyrQelStOpTopologicallyValid)
      continue;
    // The split replaces this edge, so it must leave the stack before Execute.
    if (stack)
      stack->Remove(trial);
    if (FAILED(split->Execute()) || !split->GetInfos()._NewNode)
      continue;
    VyrQelStNode* inserted = split->GetInfos()._NewNode;
    TurnQuadsAtInsertedNode(node, inserted, swap, stack.get());

    if (!splitQuad)
      splitQuad = std::make_unique<VyrQelStSplit>(studio, VyrQelStOperatorModeOptimization);
    if (!smooth)
      smooth = std::make_unique<VyrQelStSmooth>(studio);
    if (!merge)
      merge = std::make_unique<VyrQelStMerge>(studio, VyrQelStOperatorModeOptimization);
    VyrQelStStack* work = stack.get();
    int measure = 0;
    // The last argument is 1 for a trial and 0 for the final run; before and formerBad give the
    // state to compare with.
    const bool removed = SUCCEEDED(VyrQelStSplitEdge::RemoveBadsAroundInsertedNode(
        studio, inserted, node, evaluator.get(), splitQuad.get(), &swap, smooth.get(), merge.get(), before, formerBad,
        work, measure, isLast ? 0 : 1));
    neighbourhood.FindOrAdd(inserted);
    const double after = Regularity(studio, neighbourhood);
    // The lower score wins: 8 nodes with a regularity of 1.5 give 18. The cast drops the fraction,
    // so close trials can tie, and the earlier one then stays the best.
    const int score = after < 0.0 ? -1 : static_cast<int>(neighbourhood.GetNumberOf() * after * after);
    // The final split stays only if the tidying succeeded; otherwise it is taken back like a
    // trial.
    if (isLast && removed)
    {
      ++executed;
      break;
    }
    // Every trial but the kept one goes back: the inserted node into the over-connected node.
    VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
    condensation.SetNodes(inserted, node);
    int done = 0;
    condensation.Execute(done, stack.get());
    if (removed && score >= 0 && (!haveBest || score < best))
    {
      haveBest = true;
      best = score;
      // Overwrites the last slot with the best pair so far, which is what the final turn will
      // split.
      pairs[last] = pairs[k];
    }
  }
  return S_OK;
}
