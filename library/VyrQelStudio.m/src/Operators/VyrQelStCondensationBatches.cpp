// The batch forms of the condensation operator over a partition or around one object: triangles,
// free edges and internal nodes. Those over its elements live in VyrQelStCondensationElements.cpp.
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStCondensationLocal.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VyrQelStCondensationLocal;

namespace
{
// As an angle, 0.87 is about 29.5 degrees: two lines closer to parallel than that count as
// straight on, wider ones as a turn.
constexpr double kStraightFreeEdges = 0.87;  // |cos| below it: two free edges that turn

// A null face gives false, so CondenseTriangles leaves alone an edge with a missing element, and
// SuppressInternalNodes counts it with the quads. The test is on the number of fathers, so
// whatever has not exactly 3 counts as no triangle.
bool IsTriangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 3; }

// An edge partition beside a face partition that is not meshed yet: that face will take the nodes
// the collapse leaves on the edge as they are, with no element of its own to hold them.
bool BordersAnUnmeshedFace(VyrIQelStPartition* partition)
{
  // A null partition, or one that is not a curve, borders nothing here; the caller then skips the
  // sag check.
  if (!partition || partition->GetDimension() != 1)
    return false;
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; i < n; ++i)
    if (sons && sons[i] && sons[i]->GetDimension() == 2 && sons[i]->IsEmpty())
      return true;
  return false;
}
}  // namespace

// The gate each batch runs after SetNodes, before it asks RebuildsAFace, PassesRegularity or
// PassesQuality for that pair of nodes. It asks the topology first, then whether the rebuilt faces
// still turn the right way, without their neighbours. A failed load or computation counts as a
// refusal.
bool VyrQelStCondensation::PassesOrientation()
{
  if (TopologicalStatus() < VyrQelStOpTopologicallyValid || _NbRecords == 0)
    return false;
  // With no face left to rebuild there is no orientation to compare, so a valid topology is
  // enough.
  if (!RebuildsAFace())
    return true;
  int oriented = 0;
  double worst = -1.0;
  return SUCCEEDED(LoadSimulate(_SimulatedEvaluator.get(), 0)) &&
         SUCCEEDED(_SimulatedEvaluator->ComputeOrientation(oriented, worst, 0)) && oriented;
}

// Loads the faces before and after the collapse and compares them; lower values are better. It
// passes when the average drops and the worst does not rise, or when no bad element is left. From
// average 0.6 and worst 0.9, a result of 0.5 and 0.9 passes, while 0.5 and 1.0 passes only if
// _NbBad is 0. A collapse that rebuilds no face passes without loading either evaluator.
bool VyrQelStCondensation::PassesQuality(const VyrQelStQualityFilter* filter, int smoothing,
                                         int withNeighbours)
{
  if (!_Kept)
    return false;
  if (!RebuildsAFace())
    return true;
  if (FAILED(LoadInitial(_InitialEvaluator.get(), withNeighbours)) || FAILED(_InitialEvaluator->Evaluate()) ||
      FAILED(LoadSimulate(_SimulatedEvaluator.get(), withNeighbours)) ||
      FAILED(_SimulatedEvaluator->Evaluate()))
    return false;
  const VyrQelStQEInfo* initial = _InitialEvaluator->GetInfos();
  const VyrQelStQEInfo* simulated = _SimulatedEvaluator->GetInfos();
  // Smoothing is tried when the plain collapse is not good enough: the filter still selects the
  // result, or its worst value has risen. The kept node must also be free to move.
  if (smoothing &&
      (VyrQelStQualityEvaluator::IsSelected(simulated, filter) || simulated->_Worst > initial->_Worst) &&
      KeptNodeMayMove())
  {
    const int index = _SimulatedEvaluator->Find(_Kept);
    int count = 0;
    VyrQelStQualityEvaluator::QENode* nodes = _SimulatedEvaluator->GetQENodes(count);
    // The kept node gets its present position as starting point before Smooth runs. If the
    // evaluator does not know the node, the index is negative and the unsmoothed result is judged.
    if (index >= 0 && SUCCEEDED(_SimulatedEvaluator->SetPoint(&nodes[index], _Kept->GetPosition())))
    {
      _SimulatedEvaluator->Smooth(filter, 4);
      _SimulatedEvaluator->Evaluate();
      // Set once smoothing has run, whether or not it helped; CondenseElements and
      // CondenseBadHeightElements read it afterwards.
      _Smoothed = 1;
    }
  }
  // Both pointers were fetched before the smoothing, so this test counts on the second Evaluate
  // writing its results into the same infos.
  return (simulated->_Average < initial->_Average && simulated->_Worst <= initial->_Worst) ||
         simulated->_NbBad == 0;
}

// Compares the regularity sum of the nodes before and after, neighbours included; an equal sum
// passes. It must run before PassesQuality, never between PassesQuality and Execute, because it
// ends by emptying the simulated evaluator.
bool VyrQelStCondensation::PassesRegularity()
{
  if (!RebuildsAFace())
    return true;
  // The regularity is computed from the angles held in the node records, so each record gets its
  // angle first. One failure makes the whole test fail instead of comparing partial sums.
  auto sum = [this](VyrQelStQualityEvaluator& evaluator, double& value) {
    int count = 0;
    VyrQelStQualityEvaluator::QENode* nodes = evaluator.GetQENodes(count);
    for (int i = 0; i < count; ++i)
    {
      double angle = 0.0;
      if (FAILED(evaluator.ComputeAngle(&nodes[i], angle)) || FAILED(evaluator.SetAngle(&nodes[i], angle)))
        return false;
    }
    if (FAILED(evaluator.ComputeRegularity(Weighted(_Studio))))
      return false;
    value = evaluator.GetInfos()->_RegularitySum;
    return true;
  };
  double initial = 0.0;
  double simulated = 0.0;
  if (FAILED(LoadInitial(_InitialEvaluator.get(), 1)) || !sum(*_InitialEvaluator, initial) ||
      FAILED(LoadSimulate(_SimulatedEvaluator.get(), 1)) || !sum(*_SimulatedEvaluator, simulated))
    return false;
  // Drops the faces loaded with their neighbours; PassesQuality loads what it needs again.
  _SimulatedEvaluator->Init();
  return simulated <= initial;
}

// Evaluates nothing itself: the answer concerns whatever the simulated evaluator last held, so
// PassesQuality has to have loaded it for the current pair of nodes.
bool VyrQelStCondensation::SimulatedSelected(const VyrQelStQualityFilter* filter) const
{
  return VyrQelStQualityEvaluator::IsSelected(_SimulatedEvaluator->GetInfos(), filter) != 0;
}

// Looks at the node counts the rebuilt faces would have. Batches on a partition that refuses
// triangles use it to turn down a collapse that would leave a face with 3 nodes.
bool VyrQelStCondensation::SimulatedHoldsATriangle() const
{
  for (int r = 0; r < _NbRecords; ++r)
    if (_Records[r]._SimulatedCount == 3)
      return true;
  return false;
}

// Moves the caller's iterator past the objects the pending collapse will remove. It has to run
// before Execute, while those objects still exist and their GetNext can be followed; next becomes
// null when nothing is left behind them.
void VyrQelStCondensation::SkipDeleted(VyrQelStObject*& next)
{
  while (next && WillBeDeleted(next))
    next = next->GetNext();
}

// Tries both directions of one edge and makes at most one collapse. S_OK means a collapse was made
// and S_FALSE that the edge was left as it is. The edge counts as one attempt however many
// directions are tried, and next is moved on if the collapse would delete it.
HRESULT VyrQelStCondensation::CondenseTriangles(VyrQelStEdge* edge, VyrQelStObject*& next,
                                                VyrQelStCondensation* condensation, int& attempted,
                                                int& executed, const VyrQelStQualityFilter* filter,
                                                int smoothing, VyrQelStStack* stack)
{
  attempted = 0;
  executed = 0;
  if (!edge || !condensation)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition)
    return VYR_FAIL("the edge has no partition");
  if (!partition->IsTopoOpimizable())
    return S_FALSE;
  if (!partition->GetStudio())
    return E_UNEXPECTED;
  VyrQelStListOfObjects elements(10);
  edge->GetAllElements(elements);
  if (elements.GetNumberOf() == 0)
    return S_FALSE;
  // One element that is not a triangle is enough to leave the edge alone.
  for (VyrQelStObject* element : elements)
    if (!IsTriangle(element))
      return S_FALSE;
  VyrQelStNode* first = EndOf(edge, 0);
  VyrQelStNode* second = EndOf(edge, 1);
  if (!first || !second || first->IsFrozen() || second->IsFrozen())
    return S_FALSE;
  ++attempted;

  const bool unmeshedBeside = BordersAnUnmeshedFace(partition);
  // Each call puts its own pair of nodes into the shared condensation and leaves it there, also
  // when it refuses. The chosen pair therefore has to be set again below.
  auto passes = [&](VyrQelStNode* removed, VyrQelStNode* kept) {
    condensation->SetNodes(removed, kept);
    if (!condensation->PassesOrientation())
      return false;
    // Along a curve that borders a face still to be meshed, a collapse must not leave a chord far
    // off the curve: that face would be meshed onto the chord.
    unsigned char closeToCurve = 1;
    if (unmeshedBeside && (FAILED(condensation->CheckCurvatureSag(closeToCurve)) || !closeToCurve))
      return false;
    return !condensation->RebuildsAFace() || condensation->PassesQuality(filter, smoothing, smoothing);
  };
  // A direction that rebuilds no face is taken at once; when both pass, the second one wins.
  const bool forward = passes(first, second);
  const bool forwardAtOnce = forward && !condensation->RebuildsAFace();
  const bool backward = !forwardAtOnce && passes(second, first);
  if (!forward && !backward)
    return S_FALSE;
  // The condensation may still hold the direction that was refused: if forward passed and backward
  // did not, it stands at (second, first). Setting the pair again and asking its topology prepares
  // SkipDeleted and Execute for the right collapse.
  if (backward)
    condensation->SetNodes(second, first);
  else
    condensation->SetNodes(first, second);
  condensation->TopologicalStatus();
  condensation->SkipDeleted(next);
  int count = 0;
  VYR_TRY(condensation->Execute(count, stack));
  // Counts collapses, one per edge, and not the number Execute reports.
  ++executed;
  return S_OK;
}

HRESULT VyrQelStCondensation::CondenseTriangles(VyrIQelStPartition* partition, int& attempted, int& executed,
                                                const VyrQelStQualityFilter* filter, int smoothing,
                                                VyrQelStStack* stack)
{
  attempted = 0;
  executed = 0;
  if (!partition)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge);
  while (edge)
  {
    // The successor is read before the collapse, which may delete the edge; the call below may
    // move it further on.
    VyrQelStObject* next = edge->GetNext();
    int tried = 0;
    int done = 0;
    // The status is not looked at, so an edge that is refused or fails does not stop the batch.
    CondenseTriangles(static_cast<VyrQelStEdge*>(edge), next, &condensation, tried, done, filter, smoothing, stack);
    attempted += tried;
    executed += done;
    edge = next;
  }
  return S_OK;
}

// Handles an edge with exactly one face, a triangle. The first direction that passes is executed,
// unlike in CondenseTriangles, where the second can win. Once the edge counts as attempted, S_OK
// does not tell whether a collapse was made: executed does.
HRESULT VyrQelStCondensation::CondenseTrianglesFE(VyrQelStEdge* edge, VyrQelStObject*& next,
                                                  VyrQelStCondensation* condensation, int& attempted,
                                                  int& executed, const VyrQelStQualityFilter* filter,
                                                  int smoothing, VyrQelStStack* stack,
                                                  unsigned char regularity)
{
  attempted = 0;
  executed = 0;
  if (!edge || !condensation)
    return E_INVALIDARG;
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition || !partition->IsTopoOpimizable() || partition->IsTopologyHole() || edge->GetNbOfSons() != 1)
    return S_FALSE;
  short n = 0;
  VyrQelStObject** sons = edge->GetSons(n);
  if (!sons || !sons[0])
    return VYR_FAIL("the edge's one face is missing");
  if (!IsTriangle(sons[0]))
    return S_FALSE;
  VyrQelStNode* ends[2] = {EndOf(edge, 0), EndOf(edge, 1)};
  if (!ends[0] || !ends[1])
    return S_FALSE;
  ++attempted;

  // The free edges at the two nodes other than this one, first those of the first node, at most 2.
  auto otherFreeEdges = [edge](VyrQelStNode* const nodes[2], std::vector<VyrQelStObject*>& found) {
    for (int k = 0; k < 2 && found.size() < 2; ++k)
    {
      short count = 0;
      VyrQelStObject** edges = nodes[k]->GetSons(count);
      for (int i = 0; i < count && found.size() < 2; ++i)
        if (edges[i] != edge && edges[i]->GetNbOfSons() == 1)
          found.push_back(edges[i]);
    }
  };

  for (int direction = 0; direction < 2; ++direction)
  {
    VyrQelStNode* removed = ends[direction];
    VyrQelStNode* kept = ends[1 - direction];
    condensation->SetNodes(removed, kept);
    if (!condensation->PassesOrientation())
      continue;
    if (regularity && !condensation->PassesRegularity())
      continue;
    // A collapse that rebuilds no face has no quality to judge and goes straight to Execute.
    bool execute = !condensation->RebuildsAFace();
    if (!execute)
    {
      // The regularity was judged above, on the nodes where they stand, and would be judged the same
      // again here; doing it again would clear the simulated faces and the kept node's smoothed point
      // with them, and the collapse would then leave the node where it is.
      if (!condensation->PassesQuality(filter, smoothing, smoothing))
        continue;
      const VyrQelStQEInfo* simulated = condensation->_SimulatedEvaluator->GetInfos();
      if (!simulated)
        return S_FALSE;
      execute = !condensation->SimulatedSelected(filter);
      // A second chance for a result the filter still selects. With no bad element and a filter on
      // bad or warning, what is left is a warning, and it is accepted if the boundary turns
      // between the two neighbouring free edges.
      if (!execute && simulated->_NbBad == 0 && filter &&
          filter->_Mode == VyrQelStQualityFilter::BadOrWarning)
      {
        std::vector<VyrQelStObject*> free;
        otherFreeEdges(ends, free);
        // With fewer than two other free edges there is no turn to measure, and the collapse stays
        // refused.
        if (free.size() == 2)
        {
          double a[3];
          double b[3];
          static_cast<VyrQelStEdge*>(free[0])->Direction(a);
          static_cast<VyrQelStEdge*>(free[1])->Direction(b);
          // The absolute value makes the way each edge points irrelevant. Directions (1, 0, 0) and
          // (0.6, 0.8, 0) give 0.6, a turn, so the collapse is made; 0.95 would be nearly straight
          // and refused.
          execute = std::fabs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) < kStraightFreeEdges;
        }
      }
    }
    if (!execute)
      continue;
    condensation->SkipDeleted(next);
    int count = 0;
    VYR_TRY(condensation->Execute(count, stack));
    executed += count;
    return S_OK;
  }
  return S_OK;
}

HRESULT VyrQelStCondensation::CondenseTrianglesFE(VyrIQelStPartition* partition, int& attempted,
                                                  int& executed, const VyrQelStQualityFilter* filter,
                                                  int smoothing, VyrQelStStack* stack,
                                                  unsigned char regularity)
{
  if (!partition || !filter)
    return E_INVALIDARG;
  // The edges treated here are those of a curve; other partitions are left untouched.
  if (partition->GetDimension() != 1)
    return S_FALSE;
  attempted = 0;
  executed = 0;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge);
  while (edge)
  {
    VyrQelStObject* next = edge->GetNext();
    int tried = 0;
    int done = 0;
    CondenseTrianglesFE(static_cast<VyrQelStEdge*>(edge), next, &condensation, tried, done, filter, smoothing, stack,
                        regularity);
    attempted += tried;
    executed += done;
    edge = next;
  }
  return S_OK;
}

// The form with default settings. The level matters only as -1, which is refused; other values all
// run with the same filter and smoothing.
HRESULT VyrQelStCondensation::CondenseTrianglesFE(VyrIQelStPartition* partition, int& attempted,
                                                  int& executed, int level, VyrQelStStack* stack)
{
  attempted = 0;
  executed = 0;
  if (!partition || level == -1)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  if (partition->GetDimension() != 1)
    return S_OK;
  // This mode also opens the second chance for warnings at a turn of the boundary in the edge
  // form.
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::BadOrWarning, 1.0};
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  return CondenseTrianglesFE(partition, attempted, executed, &filter, 1, stack, regularity);
}

// Runs the filtered form with a worst-value threshold of 1.0 and no smoothing. The last argument
// is ignored. It refuses a partition that is not a surface, where the filtered form returns S_OK
// for dimensions below 2.
HRESULT VyrQelStCondensation::SuppressInternalNodes(VyrIQelStPartition* partition, int& attempted,
                                                    int& executed, int)
{
  attempted = 0;
  executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  if (!partition->GetStudio())
    return VYR_FAIL("the partition has no studio");
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::WorstAboveThreshold, 1.0};
  return SuppressInternalNodes(partition, attempted, executed, &filter, 0);
}

// Looks for nodes with few edges and removes one by collapsing one of its edges. Each edge is
// tried in both directions, so the node that goes may also be the one at the other end.
HRESULT VyrQelStCondensation::SuppressInternalNodes(VyrIQelStPartition* partition, int& attempted,
                                                    int& executed, const VyrQelStQualityFilter* filter,
                                                    int smoothing)
{
  attempted = 0;
  executed = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() < 2)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const bool noSimplex = partition->IsNoSimplex() != 0;
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects elements(10);

  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode);
  while (object)
  {
    VyrQelStObject* next = object->GetNext();
    auto* node = static_cast<VyrQelStNode*>(object);
    const int nbEdges = node->GetNbOfSons();
    if (nbEdges > 3 || node->IsFrozen())
    {
      object = next;
      continue;
    }
    elements.Reset();
    node->GetAllElements(elements);
    int trias = 0;
    int quads = 0;
    for (VyrQelStObject* element : elements)
      (IsTriangle(element) ? trias : quads) += 1;
    // With 3 edges, three faces of which at least one is a triangle; with 2 edges, two faces of
    // which at least one is a quad. Three quads round a node are left alone.
    const bool treated = (nbEdges == 3 && ((trias == 3 && quads == 0) || (quads == 1 && trias == 2) ||
                                           (quads == 2 && trias == 1))) ||
                         (nbEdges == 2 && ((quads == 1 && trias == 1) || (quads == 2 && trias == 0)));
    if (treated)
    {
      short count = 0;
      VyrQelStObject** edges = node->GetSons(count);
      // A copy, because a collapse can change the node's own array of edges.
      std::vector<VyrQelStObject*> around(edges, edges + count);
      for (VyrQelStObject* edge : around)
      {
        if (edge->IsFrozen())
          continue;
        ++attempted;
        VyrQelStNode* ends[2] = {EndOf(edge, 0), EndOf(edge, 1)};
        if (!ends[0] || !ends[1])
          continue;
        int chosen = -1;
        // There is no break after a pass that rebuilds faces, so when both directions pass the
        // second is chosen. A direction 1 that rebuilds nothing also replaces an earlier choice.
        for (int direction = 0; direction < 2; ++direction)
        {
          condensation.SetNodes(ends[direction], ends[1 - direction]);
          if (!condensation.PassesOrientation())
            continue;
          if (!condensation.RebuildsAFace())
          {
            chosen = direction;  // nothing rebuilt: taken at once
            break;
          }
          if (!condensation.PassesQuality(filter, smoothing, smoothing))
            continue;
          if (!condensation._InitialEvaluator->GetInfos() || !condensation._SimulatedEvaluator->GetInfos())
            return VYR_FAIL("the condensation has no quality before or after");
          // A partition without simplices must not gain a triangle, however good the quality is.
          if (noSimplex && condensation.SimulatedHoldsATriangle())
            continue;
          chosen = direction;
        }
        if (chosen < 0)
          continue;
        // The loop may have ended on the refused direction, so the chosen pair is set and its
        // topology asked again before Execute.
        condensation.SetNodes(ends[chosen], ends[1 - chosen]);
        condensation.TopologicalStatus();
        // The removed node may be the next one of the walk; it is stepped over while it still
        // exists.
        if (next == ends[chosen])
          next = next->GetNext();
        int done = 0;
        VYR_TRY(condensation.Execute(done, nullptr));
        executed += done;
        // One collapse per node: the node and the remaining edges of the copy may be gone now.
        break;
      }
    }
    object = next;
  }
  return S_OK;
}
