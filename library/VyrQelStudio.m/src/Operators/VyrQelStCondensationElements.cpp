// The batch forms of the condensation operator over a partition's elements: bad elements, bad
// heights, triangles at a vertex, and triangles moved or turning round a node.
#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStCondensationLocal.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VyrQelStCondensationLocal;

namespace
{
// A worst value of 3.3 has to fall below 3.0, and the average has to shrink in the same
// proportion.
constexpr double kImprovement = 1.1;  // both worst and average must improve by this factor
// Compared with the regularity sum round a face: at 2.0 or below, CondenseElements leaves the
// face's topology alone.
constexpr double kRegularityWorthCleaning = 2.0;

// Whether an edge may collapse in the batches that work on faces.
bool EdgeUsable(VyrQelStObject* edge, bool simplexStudio)
{
  if (!edge || edge->IsFrozen())
    return false;
  VyrIQelStPartition* partition = edge->GetPartition();
  if (!partition || !partition->IsTopoOpimizable())
    return false;
  // On a curve that is a topology hole, edges stay as they are unless the studio works with
  // simplices only.
  if (!simplexStudio && partition->GetDimension() == 1 && partition->IsTopologyHole())
    return false;
  // Both ends must exist and be free, because the batches try the edge in both directions and
  // either node may be the one removed.
  VyrQelStNode* first = EndOf(edge, 0);
  VyrQelStNode* second = EndOf(edge, 1);
  return first && second && !first->IsFrozen() && !second->IsFrozen();
}
}  // namespace

// Walks the faces the filter selects and sends each through three sieves: its own quality, the
// irregularity around it, and whether smoothing alone would cure it. For what remains, its edges
// are tried in turn and the first acceptable collapse is made, at most one per face.
HRESULT VyrQelStCondensation::CondenseElements(VyrIQelStPartition* partition, int& attempted, int& executed,
                                               const VyrQelStQualityFilter* filter, int smoothing)
{
  attempted = 0;
  executed = 0;
  if (!partition || !filter)
    return E_INVALIDARG;
  // A filter that takes all elements does not single out bad ones, so the batch does nothing.
  if (filter->_Mode == VyrQelStQualityFilter::All)
    return S_FALSE;
  if (partition->GetDimension() < 2)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const bool simplexStudio = studio->IsSimplexOnly() != 0;
  const bool noSimplex = partition->IsNoSimplex() != 0;
  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects nodes(10);
  VyrQelStListOfObjects around(10);
  VyrQelStListOfObjects linked(10);

  VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace);
  while (face)
  {
    VyrQelStObject* next = face->GetNext();
    evaluator.Init();
    // The face is judged alone, without neighbours. A frozen face, or one that cannot be
    // evaluated, is passed over.
    const bool candidate = !face->IsFrozen() && SUCCEEDED(evaluator.AddElement(face)) &&
                           SUCCEEDED(evaluator.Evaluate()) &&
                           VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), filter);
    if (!candidate)
    {
      face = next;
      continue;
    }

    // The neighbourhood must be irregular enough to be worth a change of topology.
    nodes.Reset();
    face->GetComposition(nodes);
    around.Reset();
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    {
      linked.Reset();
      node->GetLinkedFaces(linked, nullptr);
      for (VyrQelStObject* other : linked)
        if (!around.IsIn(other))
          around.Add(other);
    }
    evaluator.Init();
    for (VyrQelStObject* other : around)
      evaluator.AddElement(other);
    int count = 0;
    VyrQelStQualityEvaluator::QENode* records = evaluator.GetQENodes(count);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
    {
      // The corners of the face get their angle from the mesh before the regularity is computed. A
      // corner the evaluator does not know is skipped.
      const int index = evaluator.Find(node);
      if (index >= 0)
        evaluator.SetAngle(&records[index], node->GetAngle());
    }
    evaluator.ComputeRegularity(Weighted(studio));
    if (evaluator.GetInfos()->_RegularitySum <= kRegularityWorthCleaning)
    {
      face = next;
      continue;
    }
    // Tries whether moving the free corners is enough. The trial runs on the evaluator's records,
    // and no position is written back to the nodes here.
    if (smoothing)
    {
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(nodes))
      {
        if (node->IsFrozen())
          continue;
        const int index = evaluator.Find(node);
        if (index >= 0)
          evaluator.SetPoint(&records[index], node->GetPosition());
      }
      evaluator.Smooth(filter, 4);
      evaluator.Evaluate();
      const VyrQelStQEInfo* infos = evaluator.GetInfos();
      // If the worst element after smoothing is no longer selected, the topology is left as it is.
      // A negative index means there is no worst element to look at, and the collapse is tried.
      if (infos->_WorstIndex >= 0 &&
          !VyrQelStQualityEvaluator::IsSelected(&infos->_Elements[infos->_WorstIndex], filter))
      {
        face = next;
        continue;
      }
    }

    VyrQelStListOfObjects edges(10);
    face->GetEdges(edges);
    bool done = false;
    for (VyrQelStObject* edge : edges)
    {
      // After a collapse the rest of the list is passed over without touching the edges, some of
      // which may be deleted.
      if (done || !EdgeUsable(edge, simplexStudio))
        continue;
      VyrQelStNode* ends[2] = {EndOf(edge, 0), EndOf(edge, 1)};
      for (int direction = 0; direction < 2 && !done; ++direction)
      {
        // Here each direction counts as an attempt, so one edge can add 2.
        ++attempted;
        condensation.SetNodes(ends[direction], ends[1 - direction]);
        if (!condensation.PassesOrientation())
          continue;
        // Smoothing and neighbours are both off here, whatever the caller asked for; the smoothing
        // argument serves the trial above.
        if (condensation.RebuildsAFace() && !condensation.PassesQuality(filter, 0, 0))
          continue;
        if (noSimplex && condensation.SimulatedHoldsATriangle())
          continue;
        const bool execute = (!condensation.RebuildsAFace() && !condensation._Smoothed) ||
                             (condensation.RebuildsAFace() && !condensation.SimulatedSelected(filter));
        // Passing the quality test is not enough: a rebuilt result that the filter would select
        // again is refused.
        if (!execute)
          continue;
        // Must come before Execute, while the faces about to go can still be asked for their
        // successor.
        condensation.SkipDeleted(next);
        int count2 = 0;
        VYR_TRY(condensation.Execute(count2, nullptr));
        executed += count2;
        done = true;
      }
    }
    face = next;
  }
  return S_OK;
}

// Selects faces with the studio's criteria for condensing and collapses their shortest edge that
// passes, at most one per face. It does nothing on a partition that refuses simplices, with a
// filter on all elements, or when the studio has no such criteria.
HRESULT VyrQelStCondensation::CondenseBadHeightElements(VyrIQelStPartition* partition, int& attempted,
                                                        int& executed, const VyrQelStQualityFilter* filter,
                                                        int smoothing)
{
  attempted = 0;
  executed = 0;
  if (!partition || !filter)
    return E_INVALIDARG;
  if (partition->IsNoSimplex() || filter->_Mode == VyrQelStQualityFilter::All)
    return S_FALSE;
  if (partition->GetDimension() < 2)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrIQelCriteriaSet* condense = studio->GetCriteriaSetForCondense();
  if (!condense)
    return S_FALSE;
  const bool simplexStudio = studio->IsSimplexOnly() != 0;
  VyrQelStQualityEvaluator evaluator(studio);
  // These criteria serve to pick the faces. The condensation has evaluators of its own, which are
  // not given this set here.
  evaluator.SetCriteriaSet(condense);
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);

  VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace);
  while (face)
  {
    VyrQelStObject* next = face->GetNext();
    evaluator.Init();
    if (face->IsFrozen() || FAILED(evaluator.AddElement(face)) || FAILED(evaluator.Evaluate()) ||
        !VyrQelStQualityEvaluator::IsSelected(evaluator.GetInfos(), filter))
    {
      face = next;
      continue;
    }
    // The shortest edges first.
    VyrQelStListOfObjects edges(10);
    face->GetEdges(edges);
    std::vector<std::pair<double, VyrQelStObject*>> byLength;
    for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(edges))
    {
      double direction[3];
      // Direction returns the edge's length, which is the sort key; the vector it fills is not
      // used.
      byLength.emplace_back(edge->Direction(direction), edge);
    }
    // A stable sort keeps edges of equal length in the order the face lists them, so the result
    // does not depend on the sort's internals.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    bool done = false;
    for (const auto& [length, edge] : byLength)
    {
      if (done || !EdgeUsable(edge, simplexStudio))
        continue;
      VyrQelStNode* ends[2] = {EndOf(edge, 0), EndOf(edge, 1)};
      for (int direction = 0; direction < 2 && !done; ++direction)
      {
        ++attempted;
        condensation.SetNodes(ends[direction], ends[1 - direction]);
        if (!condensation.PassesOrientation())
          continue;
        if (condensation.RebuildsAFace() && !condensation.PassesQuality(filter, smoothing, smoothing))
          continue;
        bool execute = (!condensation.RebuildsAFace() && !condensation._Smoothed);
        if (!execute)
        {
          const VyrQelStQEInfo* initial = condensation._InitialEvaluator->GetInfos();
          const VyrQelStQEInfo* simulated = condensation._SimulatedEvaluator->GetInfos();
          if (!initial || !simulated)
            return VYR_FAIL("the condensation has no quality before or after");
          // A result the filter still selects is accepted if it is clearly better. From worst 3.3
          // and average 2.2, a result of 2.9 and 1.9 passes (3.19 and 2.09 after the factor),
          // while 2.9 and 2.1 fails on the average (2.31).
          execute = !condensation.SimulatedSelected(filter) ||
                    (initial->_Worst > kImprovement * simulated->_Worst &&
                     initial->_Average > kImprovement * simulated->_Average);
        }
        if (!execute)
          continue;
        condensation.SkipDeleted(next);
        int count = 0;
        VYR_TRY(condensation.Execute(count, nullptr));
        executed += count;
        done = true;
      }
    }
    face = next;
  }
  return S_OK;
}

// Removes a quad by joining two opposite corners that have few edges. Two corners with 3 edges
// each become one with 4, as the quad's four sides merge into two, and each side corner loses an
// edge. The last argument is ignored.
HRESULT VyrQelStCondensation::CondenseTriVertex(VyrIQelStPartition* partition, int& attempted, int& executed,
                                                const VyrQelStQualityFilter* filter, int)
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
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  // When the studio has criteria for shape, the condensation judges by them; otherwise it keeps
  // its own.
  if (VyrIQelCriteriaSet* shape = studio->GetCriteriaSetForShape())
    condensation.SetCriteriaSet(shape);
  VyrQelStListOfObjects elements(10);
  VyrQelStListOfObjects corners(10);

  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode);
  while (object)
  {
    VyrQelStObject* next = object->GetNext();
    auto* node = static_cast<VyrQelStNode*>(object);
    // Takes nodes with exactly 3 edges that do not lie on a curve or a vertex.
    if (node->GetNbOfSons() != 3 || node->GetSupportDimension() < 2)
    {
      object = next;
      continue;
    }
    elements.Reset();
    node->GetAllElements(elements);
    std::vector<VyrQelStObject*> quads;
    for (VyrQelStObject* element : elements)
      if (element->GetNbOfFathers() == 4)
        quads.push_back(element);
    for (VyrQelStObject* quad : quads)
    {
      corners.Reset();
      if (FAILED(quad->GetComposition(corners)) || corners.GetNumberOf() != 4)
        continue;
      int i = 0;
      while (i < 4 && corners[i] != node)
        ++i;
      if (i == 4)
        continue;
      // Corners are taken in cyclic order from the node: with i = 3 the opposite one is corner 1
      // and the sides are corners 0 and 2.
      auto* opposite = static_cast<VyrQelStNode*>(corners[(i + 2) % 4]);
      auto* side1 = static_cast<VyrQelStNode*>(corners[(i + 1) % 4]);
      auto* side2 = static_cast<VyrQelStNode*>(corners[(i + 3) % 4]);
      // The opposite corner must also be off the curves and have at most 3 edges. Each side corner
      // needs at least 4, because the merge takes one away and must leave 3.
      if (opposite->GetSupportDimension() < 2 || opposite->GetNbOfSons() > 3 || side1->GetNbOfSons() < 4 ||
          side2->GetNbOfSons() < 4 || side1->GetSupportDimension() < 1 || side2->GetSupportDimension() < 1)
        continue;
      const bool freeSides = !side1->IsFrozen() && !side2->IsFrozen();
      const std::pair<VyrQelStNode*, VyrQelStNode*> pairs[2] = {{node, opposite}, {opposite, node}};
      bool done = false;
      for (const auto& [removed, kept] : pairs)
      {
        ++attempted;
        condensation.SetNodes(removed, kept);
        if (!condensation.PassesOrientation())
          continue;
        // With both side corners free, the gain in topology decides and the quality is not asked.
        // If one is frozen, the result must pass the quality test and no longer be selected by the
        // filter.
        const bool execute = freeSides || (condensation.PassesQuality(filter, 1, 1) &&
                                           !condensation.SimulatedSelected(filter));
        if (!execute)
          continue;
        // The removed node may be the next one of the walk, so it is stepped over before the
        // collapse.
        if (next == removed)
          next = next->GetNext();
        condensation.SkipDeleted(next);
        int count = 0;
        VYR_TRY(condensation.Execute(count, nullptr));
        executed += count;
        done = true;
        break;
      }
      // The node may be gone after the collapse, and the quads collected round it no longer
      // describe the mesh.
      if (done)
        break;
    }
    object = next;
  }
  return S_OK;
}

// Takes a triangle with exactly one corner off the surface's interior and collapses the edge
// opposite that corner, in the first direction that passes. S_OK comes back whether or not a
// collapse was made; executed tells the difference.
HRESULT VyrQelStCondensation::MoveTriangles(VyrQelStFace* face, VyrQelStObject*& next,
                                            VyrQelStCondensation* condensation, VyrQelStStack*& stack,
                                            int& attempted, int& executed, const VyrQelStQualityFilter* filter,
                                            int smoothing, unsigned char regularity)
{
  attempted = 0;  // the pairs tried here are not counted
  executed = 0;
  if (!face || !condensation)
    return E_INVALIDARG;
  VyrQelStListOfObjects nodes(10);
  if (FAILED(face->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
    return S_FALSE;
  int boundary = -1;
  for (int i = 0; i < 3; ++i)
    if (nodes[i]->GetSupportDimension() != 2)
    {
      // A second corner of this kind rules the triangle out, and so does having none.
      if (boundary >= 0)
        return S_FALSE;
      boundary = i;
    }
  if (boundary < 0)
    return S_FALSE;
  // The two corners after the boundary one in cyclic order: with boundary = 2 they are corners 0
  // and 1.
  auto* P = static_cast<VyrQelStNode*>(nodes[(boundary + 1) % 3]);
  auto* Q = static_cast<VyrQelStNode*>(nodes[(boundary + 2) % 3]);
  if (!P || !Q)
    return VYR_FAIL("a node of the triangle off the boundary is missing");

  VyrQelStListOfObjects linked(10);
  P->GetLinkedFaces(linked, nullptr);
  const int aroundP = linked.GetNumberOf();
  linked.Reset();
  Q->GetLinkedFaces(linked, nullptr);
  // Faces touching both nodes are counted twice. Three faces round each node give 6 and pass; 3
  // and 4 give 7 and bar both directions.
  const bool fewFaces = aroundP + linked.GetNumberOf() <= 6;

  const std::pair<VyrQelStNode*, VyrQelStNode*> pairs[2] = {{P, Q}, {Q, P}};
  for (const auto& [removed, kept] : pairs)
  {
    condensation->SetNodes(removed, kept);
    if (!condensation->PassesOrientation())
      continue;
    // Regularity comes first because it empties the simulated evaluator, which PassesQuality then
    // fills for SimulatedSelected and Execute.
    if (condensation->RebuildsAFace() && ((regularity && !condensation->PassesRegularity()) ||
                                          !condensation->PassesQuality(filter, smoothing, smoothing)))
      continue;
    if (!fewFaces || (condensation->RebuildsAFace() && condensation->SimulatedSelected(filter)))
      continue;
    condensation->SkipDeleted(next);
    int count = 0;
    VYR_TRY(condensation->Execute(count, stack));
    executed += count;
    return S_OK;
  }
  return S_OK;
}

HRESULT VyrQelStCondensation::MoveTriangles(VyrIQelStPartition* partition, VyrQelStStack*& stack,
                                            int& attempted, int& executed,
                                            const VyrQelStQualityFilter* filter, int smoothing)
{
  attempted = 0;
  executed = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() != 2)
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace);
  while (face)
  {
    VyrQelStObject* next = face->GetNext();
    int tried = 0;
    int done = 0;
    // The status is dropped, so a triangle that does not fit or fails does not stop the walk; next
    // may come back moved past deleted faces.
    MoveTriangles(static_cast<VyrQelStFace*>(face), next, &condensation, stack, tried, done, filter, smoothing,
                  regularity);
    attempted += tried;
    executed += done;
    face = next;
  }
  return S_OK;
}

// The form with default settings: bad elements, with smoothing. A level of -1 is refused, and
// other values make no difference.
HRESULT VyrQelStCondensation::CondenseRotatingTrias(VyrIQelStPartition* partition, int& attempted,
                                                    int& executed, int level, VyrQelStStack* stack)
{
  attempted = 0;
  executed = 0;
  if (!partition || level == -1)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::Bad, 1.0};
  const unsigned char regularity = studio->GetOptimizeRegularity() >= 1 ? 1 : 0;
  return CondenseRotatingTrias(partition, attempted, executed, &filter, 1, stack, regularity);
}

// Walks the free nodes with at most 3 edges whose regularity is off, and tries to collapse one of
// their edges. The first direction that passes is executed, and the node is then left.
HRESULT VyrQelStCondensation::CondenseRotatingTrias(VyrIQelStPartition* partition, int& attempted,
                                                    int& executed, const VyrQelStQualityFilter* filter,
                                                    int smoothing, VyrQelStStack* stack,
                                                    unsigned char regularity)
{
  attempted = 0;
  executed = 0;
  if (!partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelStCondensation condensation(studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects faces(10);

  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode);
  while (object)
  {
    VyrQelStObject* next = object->GetNext();
    auto* node = static_cast<VyrQelStNode*>(object);
    int irregularity = 0;
    int counts[4] = {0, 0, 0, 0};
    // The order matters: the edge count and the frozen flag are cheap and rule out nodes before
    // the mesh is analysed, and the counts are read only if the call that fills them succeeded.
    const bool candidate =
        node->GetNbOfSons() <= 3 && !node->IsFrozen() &&
        SUCCEEDED(VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, irregularity)) && irregularity != 0 &&
        SUCCEEDED(VyrQelStComputeRotatingQuad(node, faces, counts[0], counts[1], counts[2], counts[3], 1)) &&
        (counts[0] || counts[3]);
    if (!candidate)
    {
      object = next;
      continue;
    }
    short n = 0;
    VyrQelStObject** sons = node->GetSons(n);
    // A copy, since a collapse can change the node's array of edges while the loop runs.
    std::vector<VyrQelStObject*> edges(sons, sons + n);
    for (VyrQelStObject* edge : edges)
    {
      VyrQelStNode* ends[2] = {EndOf(edge, 0), EndOf(edge, 1)};
      if (edge->IsFrozen() || !ends[0] || !ends[1])
        continue;
      bool done = false;
      for (int direction = 0; direction < 2 && !done; ++direction)
      {
        condensation.SetNodes(ends[direction], ends[1 - direction]);
        // Requires exactly this status, where PassesOrientation alone would also let higher ones
        // through. A direction refused here does not count as an attempt.
        if (condensation.TopologicalStatus() != VyrQelStOpTopologicallyValid)
          continue;
        ++attempted;
        // The regularity test has to precede the quality test, which loads the simulated faces
        // again after they were cleared.
        if (!condensation.PassesOrientation() || (regularity && !condensation.PassesRegularity()) ||
            !condensation.PassesQuality(filter, smoothing, smoothing))
          continue;
        // Both steps come before Execute: the removed node is stepped over by identity, then
        // whatever else the collapse will delete.
        if (next == ends[direction])
          next = next->GetNext();
        condensation.SkipDeleted(next);
        int count = 0;
        // An execution ends the node's tries, also one that failed: what it made is counted, and
        // the node and its edges may be gone with it. The batch goes on with the next node.
        const HRESULT made = condensation.Execute(count, stack);
        executed += direction == 0 || FAILED(made) ? count : 1;
        done = true;
      }
      if (done)
        break;
    }
    object = next;
  }
  return S_OK;
}
