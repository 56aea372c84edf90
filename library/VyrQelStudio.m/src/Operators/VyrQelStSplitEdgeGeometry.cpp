// The geometry splits of meshed faces: faces whose nodes deviate from the support or whose edges
// sag too much get their worst edge split, and the faces around the new node are examined again.
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSplitEdgeLocal.h"
#include "VyrQelStStack.h"
#include "VyrQelStVisu.h"
#include "VyrQelTessGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using VyrQelStSplitEdgeLocal::Length;

namespace
{
constexpr double kSmallestLength = 2.220446049250313e-16;
// The length along the geometry must exceed this multiple of the minimum size: more than 7 for a
// minimum of 5.
constexpr double kSizeRatio = 1.4;
// Sag thresholds as fractions of the mesh size: for a mesh size of 10, edges need a sag of 1.8 at
// first and of 1.5 later on.
constexpr double kFirstSag = 0.18;
constexpr double kLaterSag = 0.15;
constexpr double kRelaxedSagTolerance = 10.0;
constexpr double kRelaxedRatio = 0.7;
// Used only where SplitForGeometry builds its own operator; the variant for a whole studio takes
// the limit from the settings instead.
constexpr double kOperatorDeviation = 30.0;
const char* const kDeviation = "VyrQelNodeDeviationCriterion";
const char* const kSag = "VyrQelEdgeSagCriterion";

// The environment settings of the geometry splits.
struct Settings
{
  bool relaxed = false;
  bool deviationSet = false;
  double deviation = 30.0;
  bool sagSet = false;
  double sag = 0.0;

  static Settings Read()
  {
    Settings settings;
    // The presence of the variable is enough, whatever its value.
    settings.relaxed = std::getenv("VyrQelRelaxSplitForGeometry") != nullptr;
    if (const char* value = std::getenv("VyrQelStMaxNodeDeviationValue"))
    {
      settings.deviationSet = true;
      settings.deviation = std::atof(value);
    }
    if (const char* value = std::getenv("VyrQelStMaxSagValue"))
    {
      settings.sagSet = true;
      settings.sag = std::atof(value);
    }
    return settings;
  }

  // A set value cannot go below 20: 10 gives 20, and 45 stays 45. Text that atof cannot read
  // becomes 0 and so gives 20 as well.
  double DeviationLimit() const { return deviationSet ? std::max(deviation, 20.0) : 30.0; }
  // The floor follows the mesh size: with a mesh size of 10, a set value of 0.5 becomes 1, and
  // without a setting the limit is 1.8.
  double SagLimit(double meshSize) const { return sagSet ? std::max(sag, 0.1 * meshSize) : kFirstSag * meshSize; }
};

// The set that rates faces against the geometry (count 2), or the operator's set of its first
// criterion (count 1).
HRESULT BuildSet(const Settings& settings, double meshSize, int count, VyrIQelCriteriaSet*& set)
{
  const char* names[2] = {kDeviation, kSag};
  const double second[2] = {settings.DeviationLimit(), settings.SagLimit(meshSize)};
  const double ratio = settings.relaxed ? kRelaxedRatio : 1.0;
  const double first[2] = {ratio * second[0], ratio * second[1]};
  const int flags[2] = {1, 1};
  return VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(count, names, first, second, flags, set);
}
}  // namespace

// Queues the partition's faces, rates one after another, and splits the edge of greatest sag of
// those selected. A caller may pass an evaluator and an operator to share them between partitions;
// for a null one a local object is built. Partitions that are flat or not of dimension 2 give
// S_FALSE.
HRESULT VyrQelStSplitEdge::SplitForGeometry(VyrIQelStPartition* partition, int& examined, int& count,
                                            VyrQelStQualityEvaluator* evaluator, VyrQelStSplitEdge* split)
{
  examined = 0;
  count = 0;
  if (!partition)
    return E_INVALIDARG;
  if (partition->GetDimension() != 2)
    return S_FALSE;
  if (VyrQelTessGeometry* geometry = partition->GetGeometry())
  {
    int flat = 0;
    // Only a successful estimate can rule the partition out; if it fails, the partition is treated
    // as curved.
    if (SUCCEEDED(geometry->EstimateFlatness(flat, nullptr, nullptr)) && flat > 0)
      return S_FALSE;
  }
  VyrIQelStudio* studio = partition->GetStudio();
  if (!studio)
    return VYR_FAIL("the partition has no studio");
  // Read once at the first call, so later changes of the environment have no effect on the running
  // process.
  static const Settings settings = Settings::Read();
  const double meshSize = studio->GetMeshSize();

  std::unique_ptr<VyrQelStQualityEvaluator> ownEvaluator;
  if (!evaluator)
  {
    VyrIQelCriteriaSet* set = nullptr;
    if (FAILED(BuildSet(settings, meshSize, 2, set)) || !set)
      return E_OUTOFMEMORY;
    ownEvaluator = std::make_unique<VyrQelStQualityEvaluator>(studio);
    ownEvaluator->SetCriteriaSet(set);
    // Drops the reference got from BuildSet, which is why it comes after the set is handed to the
    // evaluator.
    set->Release();
    evaluator = ownEvaluator.get();
  }
  std::unique_ptr<VyrQelStSplitEdge> ownSplit;
  if (!split)
  {
    const char* names[1] = {kDeviation};
    const double limits[1] = {kOperatorDeviation};
    const int flags[1] = {1};
    VyrIQelCriteriaSet* set = nullptr;
    if (FAILED(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, names, limits, limits, flags, set)) || !set)
      return E_OUTOFMEMORY;
    ownSplit = std::make_unique<VyrQelStSplitEdge>(studio, VyrQelStOperatorModeOptimization);
    ownSplit->SetCriteriaSet(set);
    set->Release();
    split = ownSplit.get();
  }
  // This also applies to an operator passed in, which keeps the mode after the call.
  split->SplitMode = TriangleSplit;

  VyrIQelStPartition* former = studio->GetCurrentPartition();
  // An evaluator that works on the support needs this partition's support to be the active one.
  // The former one is noted, and the exits after this point have to put it back.
  const bool activate = evaluator->GetSupportMode() == VyrQelStQualityEvaluator::OnSupport && former != partition;
  if (activate)
    studio->ActivateSupport(partition);

  VyrQelStStack* stack = nullptr;
  if (FAILED(studio->CreateStack(stack)) || !stack)
  {
    if (activate && former)
      studio->ActivateSupport(former);
    return E_OUTOFMEMORY;
  }
  std::unique_ptr<VyrQelStStack> ownedStack(stack);
  // Pushing at the top and popping at the bottom makes this a queue: faces created by a split wait
  // until the older ones have had their turn.
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    stack->PushTop(face);
  const int n = stack->GetNumberOfObjects();
  // Splits keep adding faces, so the number of turns is capped: 100 faces allow fewer than 400
  // turns, or fewer than 600 when relaxed. Skipped faces use up a turn too.
  const int limit = (settings.relaxed ? 6 : 4) * n;
  const double minSize = studio->GetMinMeshSize(0);
  double sagThreshold =
      settings.relaxed ? kRelaxedSagTolerance * studio->GetGeometricTolerance() : kFirstSag * meshSize;
  bool warnings = false;
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  const VyrQelStQualityFilter warning{VyrQelStQualityFilter::Warning, 1.0};

  // Iterations count from 1; the one that reaches the limit examines nothing, so that at most
  // limit - 1 faces are examined.
  for (int iteration = 1; stack->GetNumberOfObjects() > 0 && iteration < limit; ++iteration)
  {
    // By now about one turn per original face has passed, and the selection widens: relaxed, faces
    // with a mere warning are taken too, otherwise the sag threshold drops. With a single face
    // this happens in the first turn.
    if (iteration == n)
    {
      if (settings.relaxed)
        warnings = true;
      else
        sagThreshold = kLaterSag * meshSize;
    }
    VyrQelStObject* face = stack->PopBottom();
    if (!face)
      continue;
    evaluator->Init();
    // A face that cannot be rated is dropped; it comes back only if a split nearby queues it
    // again.
    if (FAILED(evaluator->AddElement(face)) || FAILED(evaluator->Evaluate()))
      continue;
    const VyrQelStQEInfo* infos = evaluator->GetInfos();
    if (!infos || !(VyrQelStQualityEvaluator::IsSelected(infos, &bad) ||
                    (warnings && VyrQelStQualityEvaluator::IsSelected(infos, &warning))))
      continue;
    if (VyrQelStVisu* visu = studio->GetVisu())
      visu->ShowEntity(face, 0);

    // The edge of greatest sag among those long enough along the geometry.
    VyrQelStEdge* chosen = nullptr;
    double chosenSag = -1.0;
    short nbEdges = 0;
    VyrQelStObject** edges = face->GetFathers(nbEdges);
    for (int i = 0; edges && i < nbEdges; ++i)
    {
      auto* edge = static_cast<VyrQelStEdge*>(edges[i]);
      if (!edge)
        continue;
      // Counts edges rather than faces, before any test: a triangle adds 3, and an edge of two
      // rated faces is counted twice.
      ++examined;
      const double length = Length(edge);
      if (!(length > kSmallestLength))
        continue;
      double sag = 0.0;
      double along = 0.0;
      if (FAILED(edge->ComputeSag(sag, &along)))
        continue;
      // A curve is no shorter than its chord, so an edge whose length along the geometry falls
      // below its straight length is ruled out. Among equal sags the first edge stays chosen.
      if (along > kSizeRatio * minSize && along >= length && sag >= sagThreshold && sag > chosenSag)
      {
        chosen = edge;
        chosenSag = sag;
      }
    }
    if (!chosen)
      continue;
    // The split replaces the faces on the edge, so they are unfrozen before the operator is asked.
    // They stay unfrozen if it then refuses.
    short nbFaces = 0;
    VyrQelStObject** faces = chosen->GetSons(nbFaces);
    for (int i = 0; faces && i < nbFaces; ++i)
      if (faces[i])
        faces[i]->UnFreeze();
    split->SetObject(chosen, nullptr);
    if (split->TopologicalStatus() < VyrQelStOpTopologicallyValid)
      continue;
    if (split->GeometricalStatus(0, 1, 1, nullptr, 0) != VyrQelStOpValid)
      continue;
    // Must come before Execute: the split deletes these objects, and the queue would otherwise
    // hand out faces that no longer exist.
    if (VyrQelStListOfObjects* deleted = split->GetObjectsToBeDeleted())
      stack->Remove(deleted);
    if (FAILED(split->Execute()))
      continue;
    ++count;
    VyrQelStListOfObjects around(10);
    if (VyrQelStNode* node = split->GetInfos()._NewNode)
      node->GetLinkedFaces(around, partition);
    for (VyrQelStObject* linked : around)
      stack->PushTop(linked);
  }
  if (activate && former)
    studio->ActivateSupport(former);
  return S_OK;
}

// Runs the partition variant on the surfaces of the studio with one evaluator and one operator, so
// that the criteria sets are built once. The result of a single partition is not passed on: a flat
// one adds nothing and the loop continues.
HRESULT VyrQelStSplitEdge::SplitForGeometry(VyrIQelStudio* studio, int& examined, int& count)
{
  examined = 0;
  count = 0;
  if (!studio)
    return E_INVALIDARG;
  static const Settings settings = Settings::Read();
  const double meshSize = studio->GetMeshSize();
  VyrIQelCriteriaSet* geometrySet = nullptr;
  VyrIQelCriteriaSet* operatorSet = nullptr;
  if (FAILED(BuildSet(settings, meshSize, 2, geometrySet)) || !geometrySet)
    return E_OUTOFMEMORY;
  // This set holds the node deviation alone; if it cannot be built, the first set has to be
  // released before leaving.
  if (FAILED(BuildSet(settings, meshSize, 1, operatorSet)) || !operatorSet)
  {
    geometrySet->Release();
    return E_OUTOFMEMORY;
  }
  VyrQelStQualityEvaluator evaluator(studio);
  evaluator.SetCriteriaSet(geometrySet);
  VyrQelStSplitEdge split(studio, VyrQelStOperatorModeOptimization);
  split.SetCriteriaSet(operatorSet);
  geometrySet->Release();
  operatorSet->Release();
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2)
      continue;
    // The partition variant resets its counters on entry, so each partition needs its own pair
    // before adding to the totals.
    int e = 0;
    int c = 0;
    SplitForGeometry(partition, e, c, &evaluator, &split);
    examined += e;
    count += c;
  }
  return S_OK;
}
