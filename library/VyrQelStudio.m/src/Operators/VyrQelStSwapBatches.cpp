// The batches of the swap operator: bad elements, geometry, largest angle, regularity and the
// isolated triangles of quadrangle meshes.
#include "VyrIQelCriterion.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMath.h"
#include "VyrQelStAnalyseElements.h"
#include "VyrQelStEdge.h"
#include "VyrQelStEngineNodeAngle.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelTessGeometry.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The stack of a run, deleted with the run.
struct StackOwner
{
  VyrQelStStack* stack = nullptr;
  ~StackOwner() { delete stack; }
};

// Upper bound for the tries of a run, cut to a whole number: 7 edges give 10. The loops stop once
// `tried` is above it, which ends runs in which swaps keep putting edges back on the stack.
int IterationLimit(int nbEdges) { return static_cast<int>(1.5 * nbEdges); }

// The fold of two faces loaded first in an evaluator whose normals are computed: (1 - N1.N2) / 2.
double Fold(const VyrQelStQEInfo* infos)
{
  const double* n = infos->_Normals;
  // The normals lie one after the other, three values per element. Parallel normals give 0, a
  // right angle 0.5 and opposite normals 1.
  const double dot = n[0] * n[3] + n[1] * n[4] + n[2] * n[5];
  return 0.5 * (1.0 - dot);
}

// Whether the swapped pair, loaded last in the evaluator, folds by a right angle or more and more
// than the present pair. The present pair is loaded again to be measured.
bool FoldsFurther(VyrQelStSwap& swap, VyrQelStQualityEvaluator& evaluator)
{
  evaluator.ComputeNormals();
  const VyrQelStQEInfo* swapped = evaluator.GetInfos();
  if (!swapped || !swapped->_Normals || swapped->_NbElements < 2)
    return false;
  // The fold is taken as a number now, because the same evaluator is loaded again with the present
  // pair below. On return it may hold that pair instead of the swapped one.
  const double after = Fold(swapped);
  if (after < 0.5)
    return false;
  // From here the swapped pair is known to fold by a right angle or more, so when the present pair
  // cannot be measured the answer is yes and the swap is refused.
  if (FAILED(swap.LoadSimulate(&evaluator, 0, 0)))
    return true;
  evaluator.ComputeNormals();
  const VyrQelStQEInfo* present = evaluator.GetInfos();
  if (!present || !present->_Normals || present->_NbElements < 2)
    return true;
  return after > Fold(present);
}

// The larger "MaxAngle" value of the loaded elements.
double LargestAngle(const VyrQelStQualityEvaluator& evaluator, const VyrIQelCriterion& criterion)
{
  int count = 0;
  VyrQelGeometricalEngine** engines = nullptr;
  double largest = 0.0;
  if (FAILED(evaluator.GetGeometricalEngines(count, engines)) || !engines)
    return largest;
  for (int i = 0; i < count && i < 2; ++i)
  {
    double value = 0.0;
    if (engines[i] && SUCCEEDED(criterion.Evaluate(*engines[i], value)) && value > largest)
      largest = value;
  }
  // The array of engine pointers is the caller's to free, but not the engines it points to.
  delete[] engines;
  return largest;
}
}  // namespace

// Swaps edges around bad or warning elements. In a partition of triangles only, QualityStatus
// decides, with `relaxedOrientation` passed on to it. In others GeometricalStatus decides and that
// argument has no effect.
HRESULT VyrQelStSwap::Swaps(VyrIQelStPartition* partition, int& tried, int& swapped, unsigned char relaxedOrientation)
{
  tried = 0;
  swapped = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() < 2)
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition to swap in lies in no studio");
  VyrQelStListOfObjects elements(10);
  if (partition->GetElements(elements) < 0)
    return VYR_FAIL("the elements of the partition could not be listed");

  const bool simplexOnly = partition->IsSimplexOnly() != 0;
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::BadOrWarning, 1.0};
  VyrQelStAnalyseElements analyser(studio);
  // Triangle partitions are analysed with the studio's geometry criteria when there are any,
  // otherwise the analyser keeps the set it has.
  if (simplexOnly)
    if (VyrIQelCriteriaSet* geometry = studio->GetCriteriaSetForGeometry())
      analyser.SetCriteriaSet(geometry);
  analyser.SetElements(elements, &filter);

  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  const int limit = IterationLimit(partition->GetNumberOf(VyrQelStTypeEdge));
  StackOwner owner;
  if (FAILED(studio->CreateStack(owner.stack)) || !owner.stack)
    return VYR_FAIL("the studio could not make a stack of edges");
  analyser.StackEdges(owner.stack, 1);  // worst element first
  if (!owner.stack)
    return VYR_FAIL("the analysis of the elements lost the stack of edges");
  VyrQelStStack* stack = owner.stack;

  while (stack->GetNumberOfObjects() > 0)
  {
    VyrQelStObject* object = stack->PopBottom();
    if (!object)
      continue;
    if (object->IsFrozen() || object->GetDimension() != 1)
      continue;
    swap.SetObject(static_cast<VyrQelStEdge*>(object));
    // Pairs of quads, with six polygon nodes, are left out, so this batch swaps two triangles or a
    // triangle and a quad.
    if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid || swap.GetInfos()._NbPolygonNodes == 6)
      continue;
    ++tried;
    if (simplexOnly)
    {
      if (swap.QualityStatus(relaxedOrientation))
      {
        int done = 0;
        // Execute takes the removed edge and faces off the stack and pushes the outer edges of the
        // new pair, so the loop goes on around the change.
        VYR_TRY(swap.Execute(done, stack));
        swapped += done;
      }
    }
    else if (swap.GeometricalStatus(0, 1, 1, nullptr, 0) == VyrQelStOpValid)
    {
      int done = 0;
      swap.Execute(done, stack);
      swapped += done;
    }
    if (tried > limit)
      break;
  }
  return S_OK;
}

// Swaps pairs of triangles on curved surfaces when the swap clears the bad elements. Flat surfaces
// return S_FALSE. `filter` restricts the run to edges whose present pair it selects, and a null
// filter admits every pair.
HRESULT VyrQelStSwap::SwapForGeometry(VyrIQelStPartition* partition, int& tried, int& swapped,
                                      const VyrQelStQualityFilter* filter, VyrIQelCriteriaSet* criteriaSet)
{
  tried = 0;
  swapped = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() != 2)
    return S_FALSE;
  if (VyrQelTessGeometry* geometry = partition->GetGeometry())
  {
    int flat = 0;
    if (SUCCEEDED(geometry->EstimateFlatness(flat, nullptr, nullptr)) && flat > 0)
      return S_FALSE;
  }
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition to swap in lies in no studio");
  VyrQelStListOfObjects elements(10);
  if (partition->GetElements(elements) < 0)
    return VYR_FAIL("the elements of the partition could not be listed");
  StackOwner owner;
  if (FAILED(studio->CreateStack(owner.stack)) || !owner.stack)
    return VYR_FAIL("the studio could not make a stack of edges");

  VyrQelStAnalyseElements analyser(studio);
  if (criteriaSet)
    analyser.SetCriteriaSet(criteriaSet);
  analyser.SetElements(elements, filter);
  analyser.StackEdges(owner.stack, 1);  // worst element first
  if (!owner.stack)
    return VYR_FAIL("the analysis of the elements lost the stack of edges");
  VyrQelStStack* stack = owner.stack;

  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  if (criteriaSet)
    swap.SetCriteriaSet(criteriaSet);
  const int limit = IterationLimit(partition->GetNumberOf(VyrQelStTypeEdge));

  while (stack->GetNumberOfObjects() > 0)
  {
    VyrQelStObject* object = stack->PopBottom();
    // Outer edges pushed by a swap can belong to a neighbouring partition or to a curve, so each
    // popped object is tested against this partition.
    if (!object || object->IsFrozen() || object->GetPartition() != partition || object->GetDimension() != 1)
      continue;
    swap.SetObject(static_cast<VyrQelStEdge*>(object));
    if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid || swap.GetInfos()._NbPolygonNodes != 4)
      continue;
    ++tried;
    VyrQelStQualityEvaluator* evaluator = swap._Evaluator.get();
    // Combination 0 loads the pair as it is, to be judged before the swapped pair is loaded into
    // the same evaluator.
    if (!evaluator || FAILED(swap.LoadSimulate(evaluator, 0, 0)) || FAILED(evaluator->Evaluate()))
      continue;
    const VyrQelStQEInfo* infos = evaluator->GetInfos();
    if (!infos)
      continue;
    if (filter && !VyrQelStQualityEvaluator::IsSelected(infos, filter))
      continue;
    // Kept as a number because the evaluator is about to be loaded with the swapped pair.
    const int errors = infos->_NbBad;
    if (FAILED(swap.LoadSimulate(evaluator, swap.GetInfos()._Combination, 0)) || FAILED(evaluator->Evaluate()))
      continue;
    infos = evaluator->GetInfos();
    // The swapped pair may have no bad element, and warnings only if the present pair had a bad
    // one. From one bad element to two warnings is accepted, while from one warning to one warning
    // is refused.
    if (!infos || infos->_NbBad > 0 || (infos->_NbWarning > 0 && errors == 0))
      continue;
    // The geometry criteria do not see a pair folded onto itself: a swap that folds the pair by a
    // right angle or more, and more than it is folded now, would make the surface cross itself.
    if (FoldsFurther(swap, *evaluator))
      continue;
    int done = 0;
    swap.Execute(done, stack);
    swapped += done;
    // The stack is refilled only by a swap, so it is enough to test the limit after one. Refused
    // edges simply shorten the stack.
    if (tried > limit)
      break;
  }
  return S_OK;
}

// Goes once through the given edges and swaps pairs of triangles to reduce folds or large angles.
// Nothing is put back to be tried again. An error on the way leaves the swaps already made in
// place and counted.
HRESULT VyrQelStSwap::SwapForQuality(VyrIQelStudio* studio, VyrQelStListOfObjects& edges, double maxAngle,
                                     int& tried, int& swapped)
{
  tried = 0;
  swapped = 0;
  // Read once per process, at the first call. The variable disables the batch by being present,
  // whatever its value.
  static const bool disabled = std::getenv("VyrQelNoSwapForQuality") != nullptr;
  if (disabled)
    return S_FALSE;
  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion("MaxAngle");
  if (!criterion)
    return E_UNEXPECTED;

  for (int i = 0; i < edges.GetNumberOf(); ++i)
  {
    VyrQelStObject* object = edges[i];
    if (!object || object->GetDimension() != 1)
      continue;
    swap.SetObject(static_cast<VyrQelStEdge*>(object));
    if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid || swap.GetInfos()._NbPolygonNodes != 4)
      continue;
    ++tried;
    VyrQelStQualityEvaluator* evaluator = swap._Evaluator.get();
    if (!evaluator || FAILED(swap.LoadSimulate(evaluator, 0, 0)))
      continue;
    evaluator->ComputeNormals();
    const VyrQelStQEInfo* infos = evaluator->GetInfos();
    if (!infos || !infos->_Normals || infos->_NbElements < 2)
      return VYR_FAIL("the swap's first state gave no two elements with normals");
    const double d0 = Fold(infos);
    const double m0 = LargestAngle(*evaluator, *criterion);
    // A pair of triangles has two combinations, so 1 is the swapped state. The fold and angle of
    // state 0 were stored above, before this load replaces it.
    if (FAILED(swap.LoadSimulate(evaluator, 1, 0)))
      continue;
    evaluator->ComputeNormals();
    infos = evaluator->GetInfos();
    if (!infos || !infos->_Normals || infos->_NbElements < 2)
      return VYR_FAIL("the swap's second state gave no two elements with normals");
    const double d1 = Fold(infos);
    const double m1 = LargestAngle(*evaluator, *criterion);
    // While both states fold by less than a right angle, the largest angle decides: it must reach
    // `maxAngle` and must not grow. Otherwise only the fold counts: going from 0.7 to 0.1 is
    // swapped whatever the angles, and going from 0.1 to 0.6 is refused.
    const bool doIt = (d0 < 0.5 && d1 < 0.5) ? (m0 >= maxAngle && m1 <= m0) : d1 <= d0;
    if (!doIt)
      continue;
    int done = 0;
    swap.Execute(done, nullptr);
    swapped += done;
  }
  return S_OK;
}

// Swaps edges whose end nodes have more elements around them than the angle at the node calls for.
// When `edges` is given, only those lying in the partition are examined, and the list is updated
// as they are replaced.
HRESULT VyrQelStSwap::SwapForRegularity(VyrIQelStPartition* partition, int& tried, int& swapped,
                                        const VyrQelStQualityFilter* filter, int smoothing,
                                        VyrQelStListOfObjects* edges)
{
  if (!partition)
    return E_INVALIDARG;
  tried = 0;
  swapped = 0;
  if (partition->GetDimension() < 2)
    return S_FALSE;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition to swap in lies in no studio");
  VyrQelStEngineNodeAngle engine;
  // The result is kept because it is also what the method returns when no swap was made.
  const HRESULT angles = engine.Compute(partition);
  if (FAILED(angles))
    return angles;

  VyrQelStListOfObjects examined(10);
  if (edges)
  {
    for (VyrQelStObject* edge : *edges)
      if (edge && edge->GetPartition() == partition)
        examined.Add(edge);
  }
  else
  {
    VYR_TRY(partition->GetComposition(VyrQelStTypeEdge, examined));
  }
  if (examined.GetNumberOf() == 0)
    return S_FALSE;

  VyrQelStListOfObjects candidates(10);
  std::vector<double> deviations;
  VyrQelStListOfObjects around(10);
  for (VyrQelStObject* object : examined)
  {
    if (object->IsFrozen() || object->GetDimension() != 1)
      continue;
    auto* edge = static_cast<VyrQelStEdge*>(object);
    VyrQelStNode* ends[2] = {edge->GetStartNode(), edge->GetEndNode()};
    int ideal[2] = {0, 0};
    int actual[2] = {0, 0};
    bool known = true;
    for (int k = 0; k < 2 && known; ++k)
    {
      double angle = 0.0;
      if (!ends[k] || FAILED(engine.GetAngle(ends[k], angle)))
      {
        known = false;
        break;
      }
      around.Reset();
      ends[k]->GetAllElements(around);
      actual[k] = around.GetNumberOf();
      ideal[k] = VyrQelMath::ComputeDegree(angle, 0);
      // Only a surplus counts. A swap takes the edge away from both its ends, so it cannot help a
      // node that is short of elements: with an ideal of 6, an actual 5 is raised to 6 while an 8
      // stays.
      if (actual[k] < ideal[k])
        actual[k] = ideal[k];
    }
    if (!known)
      continue;
    const double deviation = VyrQelMath::ComputeDeviation(2, ideal, actual);
    // Neither end has a surplus, so the edge is no candidate.
    if (deviation == 0.0)
      continue;
    candidates.Add(edge);
    deviations.push_back(deviation);
  }
  // The edges are ordered by deviation, pushed in that order and popped from the bottom, so the
  // loop below takes them in the sorted order.
  if (candidates.GetNumberOf() >= 2)
    VYR_TRY(candidates.Sort(candidates.GetNumberOf(), deviations.data()));

  StackOwner owner;
  if (FAILED(studio->CreateStack(owner.stack)) || !owner.stack)
    return VYR_FAIL("the studio could not make a stack of edges");
  VyrQelStStack* stack = owner.stack;
  for (VyrQelStObject* candidate : candidates)
    stack->PushTop(candidate);

  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  // The swap keeps a pointer to the engine with the node angles. The engine is declared earlier in
  // this method and so outlives the swap.
  swap.SetEngine(&engine);
  const int limit = IterationLimit(examined.GetNumberOf());
  while (stack->GetNumberOfObjects() > 0)
  {
    VyrQelStObject* object = stack->PopBottom();
    if (!object || object->IsFrozen())
      continue;
    auto* edge = static_cast<VyrQelStEdge*>(object);
    swap.SetObject(edge);
    if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      continue;
    ++tried;
    if (swap.GeometricalStatus(1, 1, 1, filter, smoothing) == VyrQelStOpValid)
    {
      int done = 0;
      // No stack is passed, so the neighbours of a swapped edge are not queued again and each
      // candidate is tried at most once.
      VYR_TRY(swap.Execute(done, nullptr));
      swapped += done;
      if (edges)
      {
        // The swapped edge no longer exists, so the new one takes its place in the caller's list.
        edges->Remove(edge);
        if (VyrQelStEdge* newEdge = swap.GetInfos()._NewEdge)
          edges->Add(newEdge);
      }
    }
    if (tried > limit)
      break;
  }
  return swapped > 0 ? S_OK : angles;
}

namespace
{
// Reduces the answer to 0 or 1 so that the caller can add it up over the nodes. A null node or a
// failed test counts as regular.
int Irregular(VyrQelStNode* node, unsigned char allTriangles, unsigned char anyBoundary)
{
  int count = 0;
  if (!node || FAILED(VyrQelStIsOnIrregularTriangle(node, count, allTriangles, anyBoundary)))
    return 0;
  return count > 0 ? 1 : 0;
}
}  // namespace

// Tries to move one triangle of a quad mesh off its irregular nodes by swapping one of its edges
// with the quad behind it. `next` is the caller's place in the walk and is moved on when the swap
// would delete the face it points to. Objects other than triangles return S_OK untouched.
HRESULT VyrQelStSwap::SwapForRemoveIrrTriangles(VyrQelStObject* object, VyrQelStObject*& next, VyrQelStSwap* swap,
                                                int& tried, int& swapped, const VyrQelStQualityFilter* filter,
                                                int smoothing, VyrQelStStack* stack, unsigned char regularity)
{
  if (!object)
    return E_INVALIDARG;
  tried = 0;
  swapped = 0;
  if (object->GetNbOfFathers() != 3 || !swap)
    return S_OK;
  VyrQelStListOfObjects nodes(10);
  if (FAILED(object->GetComposition(nodes)) || nodes.GetNumberOf() != 3)
    return S_OK;
  int irregular[3] = {0, 0, 0};
  int nbIrregular = 0;
  for (int k = 0; k < 3; ++k)
  {
    irregular[k] = Irregular(static_cast<VyrQelStNode*>(nodes[k]), 0, 1);
    nbIrregular += irregular[k];
  }
  // With no irregular node there is nothing to remedy, and with three there is no regular node
  // left to keep the triangle on.
  if (nbIrregular == 0)
    return S_OK;
  if (nbIrregular == 3)
    return S_FALSE;
  ++tried;

  const auto isIrregular = [&](const VyrQelStNode* node) {
    for (int k = 0; k < 3; ++k)
      if (nodes[k] == node)
        return irregular[k] != 0;
    return false;
  };
  short nbEdges = 0;
  VyrQelStObject** triangleEdges = object->GetFathers(nbEdges);
  std::vector<VyrQelStObject*> own(triangleEdges, triangleEdges + nbEdges);
  for (VyrQelStEdge* edge : VyrTyped<VyrQelStEdge>(own))
  {
    if (!edge)
      continue;
    VyrQelStNode* start = edge->GetStartNode();
    VyrQelStNode* end = edge->GetEndNode();
    // The new triangle will keep this node, so an edge with two irregular ends is of no use.
    VyrQelStNode* regular = !isIrregular(start) ? start : (!isIrregular(end) ? end : nullptr);
    if (!regular)
      continue;
    if (edge->GetNbOfSons() != 2)
      continue;
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    VyrQelStObject* quad = sons[0] == object ? sons[1] : sons[0];
    if (!quad || quad->GetNbOfFathers() != 4)
      continue;
    VyrQelStListOfObjects quadNodes(10);
    if (FAILED(quad->GetComposition(quadNodes)) || quadNodes.GetNumberOf() != 4)
      continue;
    VyrQelStNode* far[2] = {nullptr, nullptr};
    int nbFar = 0;
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(quadNodes))
      if (node != start && node != end && nbFar < 2)
        far[nbFar++] = node;
    // The two far nodes of the quad will carry the new triangle, so neither may be irregular, here
    // tested with other flags than the triangle's own nodes.
    if (nbFar != 2 || Irregular(far[0], 1, 0) || Irregular(far[1], 1, 0))
      continue;
    VyrQelStNode* imposed = nullptr;
    for (VyrQelStNode* candidate : far)
    {
      VyrQelStObject* ends[2] = {regular, candidate};
      // The far node joined to the regular node becomes the tip. With the regular node at p1 of
      // the polygon, p2 is imposed: the new triangle is p2, p3, p1 and the quad p3, p4, p0, p1, so
      // the other edge end and the old tip leave the triangle.
      if (VyrQelStEdge::Find(2, ends, nullptr))
      {
        imposed = candidate;
        break;
      }
    }
    if (!imposed)
      continue;
    swap->SetObject(edge);
    // Must follow SetObject, which clears the imposed node.
    swap->SetSwaper(imposed);
    if (swap->TopologicalStatus() >= VyrQelStOpTopologicallyValid &&
        swap->GeometricalStatus(regularity, 1, 1, filter, smoothing) >= VyrQelStOpValid)
    {
      // The swap deletes the quad along with the triangle, so a walk about to visit it has to step
      // over it first.
      if (next == quad)
        next = quad->GetNext();
      int done = 0;
      const HRESULT executed = swap->Execute(done, stack);
      if (FAILED(executed))
        return executed;
      if (!done)
        return S_FALSE;
      swapped = 1;
      return S_OK;
    }
  }
  return S_OK;
}

// Applies the swap above to the faces of the partition in turn, with one operator for the whole
// run, and adds up the counts. A face whose attempt fails does not stop the walk.
HRESULT VyrQelStSwap::SwapForRemoveIrrTriangles(VyrIQelStPartition* partition, int& tried, int& swapped,
                                                const VyrQelStQualityFilter* filter, int smoothing,
                                                VyrQelStStack* stack)
{
  if (!partition)
    return E_INVALIDARG;
  tried = 0;
  swapped = 0;
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  // The regularity check in the swap is switched on only when the studio is set to optimize
  // regularity.
  const unsigned char regularity = studio->GetOptimizeRegularity() > 0 ? 1 : 0;
  VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace);
  while (face)
  {
    // Read before the attempt, since a swap deletes the current face, and passed by reference so
    // that the call can correct it when the following face is deleted too.
    VyrQelStObject* next = face->GetNext();
    int t = 0;
    int s = 0;
    SwapForRemoveIrrTriangles(face, next, &swap, t, s, filter, smoothing, stack, regularity);
    tried += t;
    swapped += s;
    face = next;
  }
  return S_OK;
}
