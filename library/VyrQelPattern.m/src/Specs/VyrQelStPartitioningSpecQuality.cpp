// Quality control of the partitioning specifications: bad elements counted against the studio's
// criteria, one counter a violated criterion; bad frozen elements just outside a face; the nodal
// deviation rule; and the retries after an update (local optimisation of the bad elements and their
// surroundings, a remesh with the same spec, then, when allowed, with the studio's default spec).
#include "VyrQelStPartitioningSpec.h"

#include "VyrQelGeometricalEngine.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelCriteriaEvaluation.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelList.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cstring>

namespace
{
// Rings of faces added around the bad ones before a local optimisation. In a regular quad grid one
// bad face grows to 9 faces after one step, 25 after two and 169 after six.
constexpr int kGrowthSteps = 6;
constexpr int kOptimizationPasses = 2;
// Rise in bad elements that triggers a remesh when the default spec is not allowed: from 3 bad
// before, 6 after keeps the mesh and 7 after starts it.
constexpr int kRemeshIncrease = 4;
// The position in this table is the index into the switches and values arrays of
// GetNodalDeviation, which are handed on in the same order to the mesh editing services;
// reordering the names would shift the meaning of each slot.
constexpr const char* kDeviationNames[3] = {"MaxDeviationFromConstraint", "MaxDeviationFromSurface",
                                            "MaxDeviationFromBoundary"};

// The criteria set that judges the elements: the user's when the studio has one.
VyrIQelCriteriaSet* CriteriaOf(VyrIQelStudio* studio)
{
  VyrIQelCriteriaSet* set = studio->GetCriteriaSetForUser();
  return set ? set : studio->GetCriteriaSet();
}

// The boundary nodes of a face partition, all loops; the loop count in nbLoops.
HRESULT BoundaryNodes(VyrIQelStPartition* partition, VyrQelStListOfObjects& nodes, int& nbLoops)
{
  // Zeroed first, so a partition that fails the cast below reports no loops.
  nbLoops = 0;
  auto* face = dynamic_cast<VyrQelExtIStPartition2D*>(partition->GetImpl());
  if (!face)
    return VYR_FAIL("the partition has no boundary composition");
  int* starts = nullptr;
  // The starts are not needed here, only the nodes and the loop count. They are released before
  // the result is returned, so a failed call frees them as well; delete[] on null does nothing.
  const HRESULT result = face->ComputeBoundaryComposition(VyrQelStTypeNode, nodes, nbLoops, starts);
  delete[] starts;  // the composition hands its loop starts out with new[]
  return result;
}

// The faces linked to the nodes, each once.
void LinkedFaces(const VyrQelStListOfObjects& nodes, VyrQelStListOfObjects& faces)
{
  // Objects that are not nodes are skipped, which makes the static_cast valid. Neighbouring nodes
  // share faces, so FindOrAdd is what keeps a face from being counted several times by the
  // callers.
  for (VyrQelStObject* node : nodes)
    if (node && node->GetType() == VyrQelStTypeNode)
    {
      VyrQelStListOfObjects around(8);
      static_cast<VyrQelStNode*>(node)->GetLinkedFaces(around, nullptr);
      for (VyrQelStObject* face : around)
        faces.FindOrAdd(face);
    }
}

// Whether one face element is bad; failures count as good.
bool IsBad(VyrQelStObject* element, VyrIQelStudio* studio)
{
  int bad = 0;
  int counters[6] = {0, 0, 0, 0, 0, 0};
  if (!element || element->GetType() != VyrQelStTypeFace)
    return false;
  // Only the bad count matters here; the six criterion counters are thrown away.
  // CheckElementQuality raises the count only after a successful evaluation, so a failure leaves
  // it at 0.
  VyrQelStPartitioningSpec::CheckElementQuality(static_cast<VyrQelStFace*>(element), studio, bad, counters[0],
                                                counters[1], counters[2], counters[3], counters[4], counters[5]);
  return bad > 0;
}

// Null entries and objects that are not faces count as good, through IsBad. The list is not
// checked for duplicates: a face listed twice counts twice.
int CountBad(const VyrQelStListOfObjects& elements, VyrIQelStudio* studio)
{
  int count = 0;
  for (VyrQelStObject* element : elements)
    if (IsBad(element, studio))
      ++count;
  return count;
}

int CountBadFaces(VyrIQelStPartition* partition, VyrIQelStudio* studio)
{
  // CheckPartitionQuality adds to its counters, so they must start at zero. It leaves them
  // untouched when it refuses the partition, and a partition that is not two-dimensional therefore
  // gives 0.
  int counters[7] = {0, 0, 0, 0, 0, 0, 0};
  VyrQelStPartitioningSpec::CheckPartitionQuality(studio, partition, counters[0], counters[1], counters[2],
                                                  counters[3], counters[4], counters[5], counters[6]);
  return counters[0];
}

// Takes a snapshot: faces created or removed by a later optimisation or remesh are not reflected
// in the list.
void FacesOf(VyrIQelStPartition* partition, VyrQelStListOfObjects& faces)
{
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    faces.Add(face);
}

// Unfreezes the boundary nodes of the partition, marks it to be optimised again and optimises the
// studio: the end of each remesh.
void ReleaseAndOptimize(VyrIQelStPartition* partition, VyrIQelStudio* studio)
{
  VyrQelStListOfObjects nodes(32);
  int nbLoops = 0;
  BoundaryNodes(partition, nodes, nbLoops);
  for (VyrQelStObject* node : nodes)
    if (node)
      node->UnFreeze();
  // These marks have to be in place before the Optimize call below, which is given no partition
  // and works on the studio as a whole.
  partition->UnOptimized();
  partition->SetTopoOptimizable(1, 1);
  partition->SetSmoothable(1, 1);
  studio->Optimize(0, nullptr, 0);
}
}  // namespace

// Adds to the counters and never resets them, so a caller can total many elements. One element
// raises nbBad by at most one but can raise several criterion counters: failing MinAngle and
// WarpAngle gives one more in each of nbBad, nbMinAngle and nbWarpAngle. S_OK means the element
// was judged, not that it is good.
HRESULT VyrQelStPartitioningSpec::CheckElementQuality(VyrQelStFace* element, VyrIQelStudio* studio, int& nbBad,
                                                      int& nbMinHeight, int& nbMaxLength, int& nbMinAngle,
                                                      int& nbMaxAngle, int& nbWarpAngle, int& nbGaussJacobian)
{
  if (!element || !studio)
    return E_INVALIDARG;
  VyrIQelConnectivity* connectivity = element->GetConnectivity();
  VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
  if (!engine)
    return VYR_FAIL("an element has no connectivity to evaluate");
  VyrQelStListOfObjects nodes(4);
  // The engine comes from the connectivity, so it must be loaded with this element first; both the
  // set's evaluation and each criterion's evaluation further down read it.
  if (FAILED(element->LoadGE(engine, nodes)))
    return VYR_FAIL("the geometry of an element could not be loaded");
  VyrIQelCriteriaSet* set = CriteriaOf(studio);
  if (!set)
    return VYR_FAIL("the studio has no criteria set");
  VyrQelCriteriaEvaluation evaluation;
  if (FAILED(set->Evaluate(*engine, evaluation)))
    return VYR_FAIL("an element could not be evaluated");
  // No result is a failure rather than a good element, but callers that ignore the return value
  // still see no bad element added.
  if (evaluation.NumberOfCriteria == 0)
    return VYR_FAIL("the criteria set gave no result for an element");
  // The set's overall verdict decides whether the element is bad; the loop below only attributes
  // the error to criteria.
  if (evaluation.NumberInError == 0)
    return S_OK;
  ++nbBad;

  // The criteria past their error limit, one by one: status 2 of the element's connectivity.
  struct Kind
  {
    const char* name;
    int* counter;
  };
  // Names are matched exactly. A criterion missing from this table still makes the element bad
  // through the set, without raising any of the six counters, so their sum can be lower than
  // nbBad.
  const Kind kinds[] = {{"MinHeight", &nbMinHeight}, {"MaxLength", &nbMaxLength}, {"MinAngle", &nbMinAngle},
                        {"MaxAngle", &nbMaxAngle},   {"WarpAngle", &nbWarpAngle}, {"GaussJacobian", &nbGaussJacobian}};
  for (int c = 1; c <= set->GetNumberOfCriteria(); ++c)  // numbered from 1
  {
    VyrIQelCriterion* criterion = set->GetCriterion(c);
    int active = 0;
    if (!criterion || !criterion->IsAvailable(connectivity) || FAILED(set->GetActivity(criterion, active)) ||
        !active)
      continue;
    const VyrQelCriterionRecord* record = nullptr;
    if (FAILED(set->GetRecord(criterion, connectivity, record)) || !record)
      continue;
    // A criterion that cannot measure the element (a degenerate one) puts it in error, as the set
    // rates it.
    double value = 0.0;
    const bool measured = SUCCEEDED(criterion->Evaluate(*engine, value));
    // The comparison is strict, so a value equal to the limit passes. With a limit of 5, a
    // criterion where larger is worse accepts 5.0 and rejects 5.1; one where smaller is worse
    // rejects 4.9. An unmeasured value is never compared.
    const bool inError = !measured || (criterion->IsLargerWorse() ? value > record->FirstLimit
                                                                  : value < record->FirstLimit);
    if (!inError)
      continue;
    for (const Kind& kind : kinds)
      if (std::strcmp(criterion->GetName(), kind.name) == 0)
        ++*kind.counter;
  }
  return S_OK;
}

// Unlike CheckPartitionQuality, resets all its counters first, so the result covers this list
// alone. Without a studio it succeeds with zeros, and elements that fail to evaluate are passed
// over.
HRESULT VyrQelStPartitioningSpec::CheckElementsQuality(VyrIQelStudio* studio, VyrQelStListOfObjects& elements,
                                                       int& nbBad, int& nbMinHeight, int& nbMaxLength,
                                                       int& nbMinAngle, int& nbMaxAngle, int& nbWarpAngle,
                                                       int& nbGaussJacobian)
{
  nbBad = nbMinHeight = nbMaxLength = nbMinAngle = nbMaxAngle = nbWarpAngle = nbGaussJacobian = 0;
  if (!studio)
    return S_OK;
  for (VyrQelStObject* element : elements)
    if (element && element->GetType() == VyrQelStTypeFace)
      CheckElementQuality(static_cast<VyrQelStFace*>(element), studio, nbBad, nbMinHeight, nbMaxLength,
                          nbMinAngle, nbMaxAngle, nbWarpAngle, nbGaussJacobian);
  return S_OK;
}

// Adds to the counters as they stand: the caller must initialise them, and can total several
// partitions by passing the same ones again. A failure on one face does not stop the walk or show
// in the result.
HRESULT VyrQelStPartitioningSpec::CheckPartitionQuality(VyrIQelStudio* studio, VyrIQelStPartition* partition,
                                                        int& nbBad, int& nbMinHeight, int& nbMaxLength,
                                                        int& nbMinAngle, int& nbMaxAngle, int& nbWarpAngle,
                                                        int& nbGaussJacobian)
{
  if (!studio || !partition || partition->GetDimension() != 2)
    return E_INVALIDARG;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    CheckElementQuality(static_cast<VyrQelStFace*>(face), studio, nbBad, nbMinHeight, nbMaxLength, nbMinAngle,
                        nbMaxAngle, nbWarpAngle, nbGaussJacobian);
  return S_OK;
}

// Looks at the faces touching the boundary nodes and keeps those that are frozen, belong to
// another partition and are bad. A face touching several boundary nodes counts once.
HRESULT VyrQelStPartitioningSpec::CheckWithConflictingBadFrozen(VyrIQelStPartition* partition,
                                                                VyrIQelStudio* studio, int& count)
{
  count = 0;
  if (!partition || !studio)
    return E_INVALIDARG;
  VyrQelStListOfObjects nodes(32);
  int nbLoops = 0;
  // A face with a hole has two loops and is refused; count is then still 0, so the return value
  // must be read to tell this from a partition without conflicts.
  if (FAILED(BoundaryNodes(partition, nodes, nbLoops)) || nbLoops != 1)
    return VYR_FAIL("the partition has not exactly one boundary loop");
  VyrQelStListOfObjects faces(32);
  LinkedFaces(nodes, faces);
  for (VyrQelStObject* face : faces)
    if (face && face->IsFrozen() && face->GetPartition() != partition && IsBad(face, studio))
      ++count;
  return S_OK;
}

// Fills one switch and one value for each deviation name. The arrays are cleared before any test,
// so an early failure leaves every deviation off.
HRESULT VyrQelStPartitioningSpec::GetNodalDeviation(VyrIQelStudio* studio, unsigned char switches[3],
                                                    double values[3])
{
  for (int i = 0; i < 3; ++i)
  {
    switches[i] = 0;
    values[i] = 0.0;
  }
  if (!studio)
    return E_UNEXPECTED;
  VyrQelRulesSet* rules = studio->GetRulesSet();
  if (!rules)
    return VYR_FAIL("the studio has no rule set");
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStNodalDeviationRule";
  VyrQelList<VyrIQelRule> found;
  rules->GetRules(found, filter);
  // Only the first matching rule is used, even if the set holds several.
  VyrIQelRule* rule = found.Size() > 0 ? found[0] : nullptr;
  if (!rule)
    return VYR_FAIL("the studio has no nodal deviation rule");
  for (int i = 0; i < 3; ++i)
  {
    // The same parameter name is read twice: into a byte for the switch, then into a double for
    // the value. The value is read only when the switch is on, and otherwise stays 0.0.
    VYR_TRY(rule->GetParameter(kDeviationNames[i], 1, &switches[i]));
    if (switches[i])
      rule->GetParameter(kDeviationNames[i], 1, &values[i]);
  }
  return S_OK;
}

// Counts the bad faces inside and around the partition, repairs locally, recounts, then remeshes
// if needed. It returns S_OK even when bad elements remain, so the caller must judge the outcome
// by the four counts.
HRESULT VyrQelStPartitioningSpec::OptimizeElements(VyrIQelStPartition* partition, VyrIQelStudio* studio,
                                                   int allowDefaultSpec, int& nbBadsBefore, int& nbBadsAfter,
                                                   int& nbBadsNeighborBefore, int& nbBadsNeighborAfter)
{
  nbBadsBefore = nbBadsAfter = nbBadsNeighborBefore = nbBadsNeighborAfter = 0;
  if (!partition || !studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = studio->GetSpecManager();
  // The default spec is required even when allowDefaultSpec is 0, and its absence stops the call
  // before the mesh is touched.
  if (!specs || !specs->GetDefaultSpec())
    return VYR_FAIL("the studio has no specs manager or no default spec");
  VyrIQelStSpec* defaultSpec = specs->GetDefaultSpec();

  VyrQelStListOfObjects boundary(32);
  int nbLoops = 0;
  BoundaryNodes(partition, boundary, nbLoops);
  unsigned char switches[3] = {0, 0, 0};
  double values[3] = {0.0, 0.0, 0.0};
  // Without a usable deviation rule the optimisation still runs, with all three deviations off.
  // Clearing again covers a failure that comes after some entries were filled.
  if (FAILED(GetNodalDeviation(studio, switches, values)))
    for (int i = 0; i < 3; ++i)
    {
      switches[i] = 0;
      values[i] = 0.0;
    }

  // This list serves twice: for the count before any change, and to tell the partition's own faces
  // from the neighbouring ones below.
  VyrQelStListOfObjects own(32);
  FacesOf(partition, own);
  nbBadsBefore = CountBad(own, studio);

  VyrQelStListOfObjects around(32);
  LinkedFaces(boundary, around);
  VyrQelStListOfPartitions neighbours(10);
  for (VyrQelStObject* face : around)
  {
    if (!face || own.IsIn(face))
      continue;
    if (IsBad(face, studio))
      ++nbBadsNeighborBefore;
    // Done for good neighbouring faces too, because the bad faces that seed the optimisation are
    // searched through the whole neighbour partitions, not just along the boundary.
    VyrQelStListOfObjects nodes(4);
    face->GetComposition(nodes);
    for (VyrQelStObject* node : nodes)
    {
      VyrIQelStPartition* support = node ? node->GetPartition() : nullptr;
      if (!support)
        continue;
      VyrQelStListOfPartitions sons(10);
      support->GetAllSons(sons);
      for (VyrIQelStPartition* son : sons)
        if (son && son->GetDimension() == 2)
          neighbours.FindOrAdd(son);
    }
  }

  if (nbBadsBefore != 0 || nbBadsNeighborBefore != 0)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStPartitioningSpec::OptimizeElements  Rattrap for partition %u,  nbBadsBefore=%i, "
        "nbBadsNeighborsBefore=%i \n",
        partition->GetTag(), nbBadsBefore, nbBadsNeighborBefore);
    // Only the boundary nodes touching at least one bad face, on either side, are released; the
    // others keep their state.
    for (VyrQelStObject* node : boundary)
    {
      if (!node || node->GetType() != VyrQelStTypeNode)
        continue;
      VyrQelStListOfObjects linked(8);
      static_cast<VyrQelStNode*>(node)->GetLinkedFaces(linked, nullptr);
      if (CountBad(linked, studio) > 0)
        node->UnFreeze();
    }
    for (int pass = 0; pass < kOptimizationPasses; ++pass)
    {
      // Rebuilt on each pass, since the previous pass may have changed the mesh and which faces
      // are bad.
      VyrQelStListOfObjects seeds(32);
      for (VyrIQelStPartition* neighbour : neighbours)
        for (VyrQelStObject* face = neighbour->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
          if (IsBad(face, studio))
            seeds.FindOrAdd(face);
      for (int step = 0; step < kGrowthSteps; ++step)
      {
        // One growth step: collect the nodes of the current faces, then take all the faces linked
        // to those nodes as the new set.
        VyrQelStListOfObjects nodes(64);
        for (VyrQelStObject* face : seeds)
        {
          VyrQelStListOfObjects corners(4);
          face->GetComposition(corners);
          for (VyrQelStObject* node : corners)
            nodes.FindOrAdd(node);
        }
        VyrQelStListOfObjects grown(64);
        LinkedFaces(nodes, grown);
        seeds = grown;
      }
      VyrQelListOfFEEntities entities;
      VyrQelStudioOfMeshServices::StObjectsList2FEEntitiesList(studio, seeds, entities, 1);
      // The studio's verbose mode is silenced for the call only and put back right after it.
      const int verbose = studio->GetVerboseMode();
      studio->SetVerboseMode(0);
      VyrQelStMeshEditingServices::OptimizeElements(studio, &entities, static_cast<unsigned char>(pass), switches,
                                                    values, 1, 0, 1, 0, nullptr, 0, nullptr);
      studio->SetVerboseMode(verbose);
    }
  }

  nbBadsAfter = CountBadFaces(partition, studio);
  // With the default spec allowed, a single remaining bad face is enough to remesh; otherwise the
  // count must have risen by at least kRemeshIncrease.
  if (nbBadsAfter - nbBadsBefore >= kRemeshIncrease || (allowDefaultSpec && nbBadsAfter != 0))
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelStPartitioningSpec::OptimizeElements: Tentative de remaillage for partition %u, "
        "nbBadsBefore=%i, nbBadsAfter=%i\n",
        partition->GetTag(), nbBadsBefore, nbBadsAfter);
    partition->Empty(1);
    UpdateMesh(nullptr);
    ReleaseAndOptimize(partition, studio);
  }
  // Counted again because the remesh above may have replaced the faces.
  nbBadsAfter = CountBadFaces(partition, studio);
  if (allowDefaultSpec)
  {
    // One bad face is tolerated here: the mesh is emptied and rebuilt with the default spec only
    // from two bad faces up.
    if (nbBadsAfter > 1)
    {
      VyrQelTraceServices::_Print->TraPrint(
          "VyrQelStPartitioningSpec::OptimizeElements: Tentative de remaillage avec suppression de la spec for "
          "partition %u, nbBadsBefore=%i, nbBadsAfter=%i\n",
          partition->GetTag(), nbBadsBefore, nbBadsAfter);
      partition->Empty(1);
      defaultSpec->UpdateMesh(partition);
      ReleaseAndOptimize(partition, studio);
    }
    nbBadsAfter = CountBadFaces(partition, studio);
  }

  // The boundary is read again, as the nodes collected at the start may no longer be those of the
  // current mesh. Outside faces are now recognised by their partition, since the list of own faces
  // dates from before the changes.
  VyrQelStListOfObjects nodes(32);
  BoundaryNodes(partition, nodes, nbLoops);
  VyrQelStListOfObjects outside(32);
  VyrQelStListOfObjects linked(32);
  LinkedFaces(nodes, linked);
  for (VyrQelStObject* face : linked)
    if (face && face->GetPartition() != partition)
      outside.Add(face);
  int counters[6] = {0, 0, 0, 0, 0, 0};
  CheckElementsQuality(studio, outside, nbBadsNeighborAfter, counters[0], counters[1], counters[2], counters[3],
                       counters[4], counters[5]);
  return S_OK;
}
