// Layer condensation, the condensations of a transition domain: each rim node's condensation onto the
// next row is simulated on the elements around it, and kept where the quality allows it.
#include "VyrQelStCondenseLayer.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelStPartition.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStCondenseLayerLocal.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStQEElement.h"
#include "VyrQelStQEInfo.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

using namespace VyrQelStCondenseLayerLocal;

// Walks the two rows together and pairs each inner node with an outer node it can be condensed
// onto. After an accepted pair the search resumes behind its target, so the targets follow the
// order of the outer row and none is used twice. A refusal may also undo pairs accepted before.
HRESULT VyrQelStCondenseLayer::ExtractTransitionDomainCondenses(VyrIQelCriteriaSet* criteria,
                                                                VyrQelStListOfObjects& inner,
                                                                VyrQelStListOfObjects& outer, Pairs& pairs,
                                                                unsigned char closed, unsigned char allQuads)
{
  if (!criteria)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  VyrQelStCondensation condensation(_Studio, VyrQelStOperatorModeOptimization);
  // Tells the simulation that the previous nodes of the rows are condensed together as well. A
  // closed layer starts with it set, because the node before the first one is then the last of the
  // row.
  unsigned char chain = closed;
  int j = 0;
  const int nbInner = inner.GetNumberOf();
  const int nbOuter = outer.GetNumberOf();
  int i = 0;
  while (i < nbInner)
  {
    VyrQelStObject* a = inner[i];
    // Only a node inside a face of the support may be condensed away. The outer position is kept,
    // so the next inner node starts from the same target.
    if (!a || a->GetSupportDimension() < 2)
    {
      ++i;
      continue;
    }
    const int startJ = j;
    bool advanced = false;
    for (int jj = j; jj < nbOuter && !advanced; ++jj)
    {
      VyrQelStObject* b = outer[jj];
      if (!b)
        continue;
      VyrQelStListOfObjects common(10);
      // Two nodes can be condensed only across a face they share. An outer node without one is
      // passed over, and the gap breaks the chain.
      static_cast<VyrQelStNode*>(a)->GetCommonFaces(static_cast<VyrQelStNode*>(b), common, nullptr);
      if (common.GetNumberOf() == 0)
      {
        chain = 0;
        continue;
      }
      // Mode 1 is tried first: it assumes that the next inner node is condensed onto the next
      // outer node too. Mode 0 judges this pair with the next nodes left in place.
      for (int mode : {1, 0})
      {
        unsigned char move = 0;
        unsigned char accepted = 0;
        VYR_TRY(SimulateLocalTransitionCondense(closed, &condensation, criteria, chain, mode, i, jj, inner, outer,
                                                move, accepted));
        if (!accepted)
          continue;
        chain = 1;
        pairs.sources.push_back(a);
        pairs.targets.push_back(b);
        pairs.moves.push_back(move);
        j = jj + 1;
        // After mode 1 the next inner node is simulated in its turn, as was assumed. After mode 0
        // it is skipped, since the pair was accepted on the ground that this node stays. From i =
        // 3 the walk goes on at 4 or at 5.
        i += mode == 1 ? 1 : 2;
        advanced = true;
        break;
      }
      if (advanced)
        break;
      chain = 0;
      if (pairs.sources.size() != pairs.targets.size())
        return VYR_FAIL("the sources and targets of the condensations do not pair");
      // The pairs accepted before are simulated again, from the last backwards, each at its own
      // place in the pairs found, so that its neighbours are the pairs before and after it.
      bool kept = false;
      while (!pairs.sources.empty())
      {
        // The lists are rebuilt on each turn because the pops below shorten them. Position k is
        // the last one, so in an open layer the pair has no next neighbours.
        const int k = static_cast<int>(pairs.sources.size()) - 1;
        VyrQelStListOfObjects sources(10);
        VyrQelStListOfObjects targets(10);
        for (std::size_t p = 0; p < pairs.sources.size(); ++p)
        {
          sources.Add(pairs.sources[p]);
          targets.Add(pairs.targets[p]);
        }
        unsigned char move = 0;
        unsigned char accepted = 0;
        const HRESULT simulated = SimulateLocalTransitionCondense(closed, &condensation, criteria, 1, 0, k, k,
                                                                  sources, targets, move, accepted);
        if (FAILED(simulated))
          break;  // the pair stays
        // A pair that still holds by itself ends the backtracking; a refused one is removed and
        // the pair before it is tried. If the third of three pairs is refused and the second
        // accepted, two remain.
        if (accepted)
        {
          kept = true;
          break;
        }
        pairs.sources.pop_back();
        pairs.targets.pop_back();
        pairs.moves.pop_back();
      }
      // With quads only and rows of equal length, the nodes face each other one to one. When no
      // earlier pair was confirmed, both rows step forward without a pair, so that the next inner
      // node still meets its own counterpart.
      if (!kept && allQuads && nbInner == nbOuter)
      {
        j = jj + 1;
        ++i;
        advanced = true;
      }
    }
    // No target was found for this inner node; the next one searches from the same outer position.
    if (!advanced)
    {
      j = startJ;
      ++i;
    }
  }
  return pairs.sources.size() == pairs.targets.size() ? S_OK : E_FAIL;
}

// Finds the element of the mesh before the condensation that corresponds to a simulated one, and
// returns its index or -1. The evaluators number their nodes separately, so the match is made on
// the node pointers.
int VyrQelStCondenseLayer::RetrieveInitialQEElement(VyrQelStQualityEvaluator& initial, const VyrQelStQEElement& element,
                                                    VyrQelStQualityEvaluator& simulated, const Neighbours& around,
                                                    unsigned char chain, int mode)
{
  int nodeCount = 0;
  VyrQelStQualityEvaluator::QENode* simulatedNodes = simulated.GetQENodes(nodeCount);
  int initialCount = 0;
  VyrQelStQualityEvaluator::QENode* initialNodes = initial.GetQENodes(initialCount);
  const VyrQelStQEInfo* infos = initial.GetInfos();
  if (!infos || !simulatedNodes || !initialNodes)
    return -1;
  for (int g = 0; g < infos->_NbElements; ++g)
  {
    const VyrQelStQEElement& candidate = infos->_Elements[g];
    int shared = 0;
    for (int p = 0; p < candidate._NbNodes; ++p)
    {
      const VyrQelStNode* node = initialNodes[candidate._NodeIndices[static_cast<std::size_t>(p)]]._Node;
      // The two condensed nodes are left out of the count, since one replaces the other and they
      // cannot tell the elements apart.
      if (node == around.a || node == around.b)
        continue;
      for (int q = 0; q < element._NbNodes; ++q)
      {
        const VyrQelStNode* other = simulatedNodes[element._NodeIndices[static_cast<std::size_t>(q)]]._Node;
        // Nodes also match when a neighbouring condensation turns one into the other: the previous
        // pair if the chain holds, the next pair in mode 1.
        if (other == node || (chain && node == around.pa && other == around.pb) ||
            (mode == 1 && node == around.na && other == around.nb))
        {
          ++shared;
          break;
        }
      }
    }
    // One node may be missing, the one that was condensed: a quad needs at least 3 shared nodes, a
    // triangle at least 2. The first element that reaches this is taken.
    if (shared > element._NbNodes - 2)
      return g;
  }
  return -1;
}

// Judges one condensation of inner[i] onto outer[j] on evaluators, without carrying it out. A
// refusal returns S_OK with accepted at 0, so the caller must read accepted; a failing HRESULT
// means that the trial itself went wrong. The flag move has a meaning only when accepted is 1.
HRESULT VyrQelStCondenseLayer::SimulateLocalTransitionCondense(unsigned char closed, VyrQelStCondensation* condensation,
                                                               VyrIQelCriteriaSet* criteria, unsigned char chain,
                                                               int mode, int i, int j, VyrQelStListOfObjects& inner,
                                                               VyrQelStListOfObjects& outer, unsigned char& move,
                                                               unsigned char& accepted)
{
  move = accepted = 0;
  if (!criteria || !condensation)
    return E_INVALIDARG;
  if (!_Studio)
    return VYR_FAIL("the layer condensation has no studio");
  const int nbInner = inner.GetNumberOf();
  const int nbOuter = outer.GetNumberOf();
  Neighbours around;
  around.a = static_cast<VyrQelStNode*>(inner[i]);
  around.b = static_cast<VyrQelStNode*>(outer[j]);
  if (!around.a || !around.b)
    return VYR_FAIL("a node of the pair to condense is missing");
  VyrQelStQualityEvaluator local(_Studio);
  local.SetCriteriaSet(criteria);
  // Steps one place beyond either end of a row. In a closed layer -1 gives the last node and n
  // gives the first; in an open one both give null, which the code below takes as no neighbour.
  const auto at = [closed](const VyrQelStListOfObjects& list, int k) -> VyrQelStNode* {
    const int n = list.GetNumberOf();
    if (k < 0)
      return closed && n > 0 ? static_cast<VyrQelStNode*>(list[n - 1]) : nullptr;
    if (k >= n)
      return closed && n > 0 ? static_cast<VyrQelStNode*>(list[0]) : nullptr;
    return static_cast<VyrQelStNode*>(list[k]);
  };
  (void)nbInner;
  (void)nbOuter;
  around.pa = at(inner, i - 1);
  around.pb = at(outer, j - 1);
  around.na = at(inner, i + 1);
  around.nb = at(outer, j + 1);

  // Checks a pair for validity only, with no view on quality. It leaves the shared condensation
  // set on that pair.
  const auto orientedOnly = [&](VyrQelStNode* removed, VyrQelStNode* kept) {
    Thawed thawed(removed);
    condensation->SetNodes(removed, kept);
    return condensation->TopologicalStatus() >= VyrQelStOpTopologicallyValid &&
           condensation->GeometricalStatus(0, 1, 0, nullptr, 0) == VyrQelStOpValid;
  };
  // Mode 1 rests on the next pair being condensable, so an invalid one refuses the trial at once.
  // If either next node is absent there is nothing to check.
  if (mode == 1 && around.na && around.nb && !orientedOnly(around.na, around.nb))
    return S_OK;
  Thawed thawedA(around.a);
  // The nodes must be set after the check of the next pair, which used the same condensation
  // object. LoadSimulate and LoadInitial below both work on this setting.
  condensation->SetNodes(around.a, around.b);
  if (condensation->TopologicalStatus() < VyrQelStOpTopologicallyValid ||
      condensation->GeometricalStatus(0, 1, 0, nullptr, 0) != VyrQelStOpValid)
    return S_OK;

  const int withNeighbours = around.a->GetSupportDimension() >= 2 && around.b->GetSupportDimension() >= 2 ? 1 : 0;
  // The condensation's own evaluators judge by the studio's criteria set. This one, and the one of
  // the mesh before the condensation below, take the layer criteria of the local evaluator instead,
  // so that the qualities compared share one scale.
  VyrQelStQualityEvaluator simulated(_Studio);
  simulated.SetCriteriaSet(criteria);
  VYR_TRY(condensation->LoadSimulate(&simulated, withNeighbours));
  const VyrQelStQEInfo* simulatedInfos = simulated.GetInfos();
  if (!simulatedInfos)
    return VYR_FAIL("the simulated condensation gave no quality");
  int nodeCount = 0;
  VyrQelStQualityEvaluator::QENode* records = simulated.GetQENodes(nodeCount);
  int degenerate = 0;
  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  for (int e = 0; e < simulatedInfos->_NbElements; ++e)
  {
    const VyrQelStQEElement& element = simulatedInfos->_Elements[e];
    std::vector<VyrQelStNode*> own;
    for (int p = 0; p < element._NbNodes; ++p)
      own.push_back(records[element._NodeIndices[static_cast<std::size_t>(p)]]._Node);
    const auto holds = [&own](const VyrQelStNode* node) {
      return node && std::find(own.begin(), own.end(), node) != own.end();
    };
    // An element on both next nodes vanishes with their condensation; one on the previous pair
    // belongs to the previous condensation.
    if ((mode == 1 && holds(around.na) && holds(around.nb)) || (chain && (holds(around.pa) || holds(around.pb))))
      continue;
    // In mode 1 the next inner node is replaced by its target, so the local evaluator sees the
    // elements as they would be after both condensations.
    std::vector<VyrQelStNode*> nodes;
    for (VyrQelStNode* node : own)
      nodes.push_back(mode == 1 && node == around.na ? around.nb : node);
    VYR_TRY(local.AddElement(element._Connectivity, static_cast<int>(nodes.size()), nodes.data(), element._Partition));
    // Flattened along one contour of the target: every node on the boundary of the same contour.
    bool onOneContour = true;
    // A node inside a face rules the element out. Otherwise each node must be found on a contour,
    // and on the same one as the nodes before it.
    int contour = -1;
    for (VyrQelStNode* node : nodes)
    {
      if (!node || node->GetSupportDimension() >= 2)
      {
        onOneContour = false;
        break;
      }
      VyrIQelStPartition* partition = node->GetPartition();
      int found = -1;
      for (int c = 0; c < _NbContours && found < 0 && _ContourStarts; ++c)
        for (int k = _ContourStarts[c]; k < _ContourStarts[c + 1]; ++k)
        {
          VyrIQelStPartition* edgePartition = (*_Contours)[k];
          // A node belongs to a contour if its partition is one of the contour's edges or a son of
          // one, such as a vertex at its end. The first contour that matches is the one kept.
          if (edgePartition == partition || (edgePartition && partition && partition->IsASon(edgePartition)))
          {
            found = c;
            break;
          }
        }
      if (found < 0 || (contour >= 0 && found != contour))
      {
        onOneContour = false;
        break;
      }
      contour = found;
    }
    // The starting value of 180 leaves an element out of the count when its angle cannot be
    // evaluated. A single element under kDegenerateAngle is enough to refuse the condensation.
    double angle = 180.0;
    if (onOneContour && minAngle && element._Engine && SUCCEEDED(minAngle->Evaluate(*element._Engine, angle)) &&
        angle < kDegenerateAngle)
      ++degenerate;
  }
  thawedA.Restore();
  if (degenerate > 0)
    return S_OK;

  // The kept nodes may move halfway towards the removed ones.
  VyrQelStListOfObjects localNodes(10);
  // Evaluated before the trials below, because the first one takes the current _Worst as the
  // quality to hold.
  local.Evaluate();
  int localCount = 0;
  VyrQelStQualityEvaluator::QENode* localRecords = local.GetQENodes(localCount);
  const int bIndex = local.Find(around.b);
  const int nbIndex = around.nb ? local.Find(around.nb) : -1;
  // The midpoints are computed in clones so that the positions held by the mesh nodes themselves
  // stay as they are.
  std::unique_ptr<VyrQelPointOnSupport> bClone(around.b->GetPosition() ? around.b->GetPosition()->Clone() : nullptr);
  std::unique_ptr<VyrQelPointOnSupport> nbClone(
      around.nb && around.nb->GetPosition() ? around.nb->GetPosition()->Clone() : nullptr);
  // Moves the kept node's record halfway to the removed one: from x = 0 and kept x = 2 aim at the
  // middle, x = 1 on a flat support. The move stays if _Worst does not rise, a lower value being
  // better, and the orientation holds; otherwise the old coordinates are put back.
  const auto midpointTrial = [&](VyrQelStNode* from, VyrQelStNode* kept, int index, VyrQelPointOnSupport* clone) {
    // Both nodes must lie inside a face, since a target on an edge or a vertex is not to leave it.
    if (index < 0 || !clone || !localRecords || !from || from->GetSupportDimension() < 2 ||
        kept->GetSupportDimension() < 2 || !from->GetPosition() || !kept->GetPosition())
      return std::pair<bool, HRESULT>{false, S_OK};
    const double worst = local.GetInfos()->_Worst;
    double old[3];
    kept->GetCoordinates(old);
    clone->PositionBetween(from->GetPosition(), kept->GetPosition(), 0.5, 0);
    local.ChangeCoordinates(clone->GetCoordinates(), &localRecords[index]);
    local.Evaluate();
    int oriented = 0;
    double value = 0.0;
    const HRESULT checked = local.ComputeOrientation(oriented, value, 0);
    if (FAILED(checked))
      return std::pair<bool, HRESULT>{false, checked};
    if (local.GetInfos()->_Worst <= worst && oriented)
      return std::pair<bool, HRESULT>{true, S_OK};
    local.ChangeCoordinates(old, &localRecords[index]);
    return std::pair<bool, HRESULT>{false, S_OK};
  };
  const auto [bMoved, bResult] = midpointTrial(around.a, around.b, bIndex, bClone.get());
  if (FAILED(bResult))
    return bResult;
  move = bMoved ? 1 : 0;
  if (mode == 1)
  {
    // The outcome for the next pair is not reported: after mode 1 that pair is simulated in its
    // own turn and gets its own move flag.
    const auto [nbMoved, nbResult] = midpointTrial(around.na, around.nb, nbIndex, nbClone.get());
    (void)nbMoved;
    if (FAILED(nbResult))
      return nbResult;
  }
  // For such a target midpointTrial returned before touching the clone, which therefore still
  // holds the node's starting position.
  if (around.b->GetSupportDimension() < 2 && bIndex >= 0 && bClone)
    local.SetPoint(&localRecords[bIndex], bClone.get());
  if (around.nb && around.nb->GetSupportDimension() < 2 && nbIndex >= 0 && nbClone)
    local.SetPoint(&localRecords[nbIndex], nbClone.get());
  bClone.reset();
  nbClone.reset();
  // A refused trial restored the coordinates without evaluating again, so the qualities have to be
  // refreshed before they are compared.
  local.Evaluate();

  // Rated by the layer criteria too: a value of the studio's criteria set would not compare with the
  // local evaluator's.
  VyrQelStQualityEvaluator initial(_Studio);
  initial.SetCriteriaSet(criteria);
  // Loaded with the same withNeighbours as the simulation, so that both sides cover the same
  // surroundings.
  VYR_TRY(condensation->LoadInitial(&initial, withNeighbours));
  initial.Evaluate();
  const VyrQelStQEInfo* initialInfos = initial.GetInfos();
  const VyrQelStQEInfo* localInfos = local.GetInfos();
  if (!initialInfos || !localInfos)
    return VYR_FAIL("the quality before or after the condensation is missing");

  // Compares each bad element with its counterpart before the condensation and passes over those
  // without one. On the first pass a loss is noted but tolerated while _Quality stays at 0.5 or
  // below: 0.2 becoming 0.4 goes on to smoothing, 0.2 becoming 0.6 refuses at once. On the second
  // pass any loss refuses.
  const auto compare = [&](bool first, bool& worse) -> bool {
    for (int e = 0; e < localInfos->_NbElements; ++e)
    {
      const VyrQelStQEElement& element = localInfos->_Elements[e];
      if (!VyrQelStQualityEvaluator::IsSelected(&element, &kBad))
        continue;
      const int g = RetrieveInitialQEElement(initial, element, local, around, chain, mode);
      if (g < 0)
        continue;
      const VyrQelStQEElement& before = initialInfos->_Elements[g];
      if (element._Quality > before._Quality || element._Second > before._Second)
      {
        worse = true;
        if (!first || element._Quality > 0.5)
          return false;
      }
    }
    return true;
  };
  bool worse = false;
  if (!compare(true, worse))
    return S_OK;
  if (worse)
  {
    // Frozen targets on an edge or a vertex are released for the smoothing only, and the guards
    // are cleared right after the evaluation. They are held by pointer so that each one lasts
    // exactly as long as the vector keeps it.
    std::vector<std::unique_ptr<Thawed>> thawed;
    for (VyrQelStNode* node : {around.b, around.pb, around.nb})
      if (node && node->IsFrozen() && node->GetSupportDimension() <= 1)
        thawed.push_back(std::make_unique<Thawed>(node));
    local.Smooth(&kBad, kSimulationSmoothing);
    local.Evaluate();
    thawed.clear();
    bool ignored = false;
    // The second pass returns false on its first loss, so its worse flag would add nothing.
    if (!compare(false, ignored))
      return S_OK;
  }
  // Set at this single place, so each earlier return leaves the pair refused.
  accepted = 1;
  return S_OK;
}
