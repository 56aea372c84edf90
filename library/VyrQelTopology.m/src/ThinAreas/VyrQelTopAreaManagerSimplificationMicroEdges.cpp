// The micro-edge passes of the simplification, the micro-edge operator drained over a sort list of
// the micro edges smallest first, and the removal of short dangling edges.
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSortList.h"
#include "VyrQelTopSortListNode.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace
{
// The order given to the sort list, which puts the smallest metric at the head.
constexpr int kAscending = 2;
// The four statistics of a step take consecutive columns from here, 13 to 16.
constexpr int kFirstStatsColumn = 13;
}  // namespace

// Fills a sort list with all micro edges, then takes the head until the list is empty. With
// collect set, the objects touched by each operation are measured again and put back in the list,
// so one removal can lead to others in the same step. The limit angle is given in degrees. An
// operator that refuses an object does not fail the step.
HRESULT VyrQelTopAreaManagerSimplification::SuppressMicroEdgeStep(int path, const char* section, double limitAngle,
                                                                  unsigned char collect, int options)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("there are no algorithms");
  // Each step starts from a list of its own, so nothing left from an earlier step is treated
  // again. FillMicroEdgeSortList writes to this member, which must therefore exist before the
  // first fill.
  _SortList.reset(new (std::nothrow) VyrQelTopSortList());
  if (!_SortList)
    return E_OUTOFMEMORY;
  if (!algorithms->GetTopManager())
    return VYR_FAIL("the algorithms have no topology");

  VyrTrace* print = VyrQelTraceServices::_Print;
  const char* rule = "==================================================================================\n";
  if (print)
  {
    print->TraPrint("%s", rule);
    print->TraPrint("Suppress Micro-Edge Step: Path %d -Limit angle : %f degres\n", path, limitAngle);
    print->TraPrint("%s", rule);
  }
  const double start = VyrQelTimer(0);

  VyrQelTopAreaOperMicroEdge oper;
  // The operator works in radians: a limit of 30 degrees is passed as about 0.5236.
  oper.Init(algorithms, _ExcludedDomains.get(), limitAngle * std::numbers::pi / 180.0,
            static_cast<std::uint32_t>(options));
  VYR_TRY(_SortList->Initialize(kAscending));
  // A null object list asks for the whole topology to be searched.
  VYR_TRY(FillMicroEdgeSortList(&oper, nullptr));

  std::unique_ptr<VyrQelListOfTopologicalObject> impacted;
  if (collect)
    impacted = std::make_unique<VyrQelListOfTopologicalObject>();
  int attempts = 0;
  while (VyrQelTopSortListNode* head = _SortList->GetHead())
  {
    void* object = nullptr;
    void* value = nullptr;
    double key = 0.0;
    _SortList->GetNodeData(head, object, value, key);
    // The object leaves the list before anything is done with it. The continue below would
    // otherwise meet the same head again and the loop would not end.
    _SortList->RemoveObject(object);
    auto* topological = static_cast<VyrQelTopologicalObject*>(object);
    double metric = -1.0;
    // The stored key may be out of date, since operations on neighbours can change an object after
    // it was sorted. The metric is taken again, and a negative one means the object is no longer a
    // candidate.
    oper.GetMetric(topological, metric);
    if (metric < 0.0)
      continue;
    // The operator notes the objects it affects in the impacted list, or nowhere when collect is
    // off and the pointer is null. Only an accepted Reset counts as an attempt.
    if (SUCCEEDED(oper.Reset(topological, impacted.get())))
    {
      ++attempts;
      oper.Execute();
    }
    // The test on collect is essential: without it the null list would make each turn search the
    // whole topology again.
    if (collect)
      VYR_TRY(FillMicroEdgeSortList(&oper, impacted.get()));
  }
  impacted.reset();

  const int executed = oper.GetExecutedCount();
  const int succeeded = oper.GetSucceededCount();
  const int collapsed = oper.GetCollapsedCount();
  // The share of attempts that were executed: 40 out of 50 gives 80. The test avoids a division by
  // zero when no micro edge was found.
  const double percentage = attempts > 0 ? executed * 100.0 / attempts : 0.0;
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (section && VyrQelTopPrint::Get() && stats && stats->IsActive())
  {
    stats->AddColumnAttrValue(section, kFirstStatsColumn, "Attempts", attempts, "SUM", "", 1, true);
    stats->AddColumnAttrValue(section, kFirstStatsColumn + 1, "Collapsed", collapsed, "SUM", "", 1, true);
    stats->AddColumnAttrValue(section, kFirstStatsColumn + 2, "Executed", executed, "SUM", "", 1, true);
    stats->AddColumnAttrValue(section, kFirstStatsColumn + 3, "Succeeded", succeeded, "SUM", "", 1, true);
  }
  if (print)
    print->TraPrint("\nEnd Step : Path:%d -Total Number of attempts = %d, Number of collapsed =%d, Number of "
                    "succeeded=%d, Total Executed = %d, (%6.2f %%) CPU = %f ms\n\n",
                    path, attempts, collapsed, succeeded, executed, percentage, VyrQelTimer(0) - start);
  return S_OK;
}

// Works in two modes: a null list searches every edge of the topology, while a given list is
// measured alone, after being changed in place by the removal of its duplicates and of the
// operator's current object. An empty list is valid and adds nothing.
HRESULT VyrQelTopAreaManagerSimplification::FillMicroEdgeSortList(VyrQelTopAreaOperMicroEdge* oper,
                                                                  VyrQelListOfTopologicalObject* objects)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  if (!oper || !algorithms)
    return VyrQelTraceServices::QelLogError("VyrQelTopAreaManagerSimplification", __LINE__, "\"Invalid argument\"",
                                            E_FAIL);
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!manager)
    return E_FAIL;

  // The candidate list is shared and emptied at each call, so objects must not be that same list:
  // its content would be lost before being read.
  VyrQelListOfTopologicalObject& candidates = GetMicroEdgeCandidates();
  candidates.RemoveAll();
  const auto isCandidate = [oper](VyrQelTopologicalObject* object) {
    // The metric starts at -1, so an object for which GetMetric writes nothing is rejected rather
    // than taken with a stray value.
    double metric = -1.0;
    oper->GetMetric(object, metric);
    return metric >= 0.0;
  };
  if (objects)
  {
    objects->RemoveDuplicate();
    // The object just treated must not return to the sort list through its own impact list.
    objects->RemoveValue(oper->GetCurrentObject());
    for (VyrQelTopologicalObject* object : *objects)
      if (isCandidate(object))
        candidates.Append(object);
  }
  else
    for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
      if (isCandidate(edge))
        candidates.Append(edge);
  candidates.RemoveDuplicate();
  if (candidates.Size() == 0)
    return S_OK;

  // Three parallel arrays: the same index gives an object, its dimension and its metric. All three
  // are filled together, after the last test, so that they stay aligned.
  std::vector<void*> kept;
  std::vector<int> dimensions;
  std::vector<double> metrics;
  kept.reserve(static_cast<std::size_t>(candidates.Size()));
  for (VyrQelTopologicalObject* object : candidates)
  {
    double metric = -1.0;
    const int dimension = static_cast<int>(object->GetDimension());
    oper->GetMetric(object, metric);
    if (metric < 0.0)
      continue;
    kept.push_back(object);
    dimensions.push_back(dimension);
    metrics.push_back(metric);
  }
  if (!kept.empty() && _SortList)
    _SortList->Sort(static_cast<int>(kept.size()), kept.data(), nullptr, dimensions.data(), metrics.data(),
                    static_cast<int>(kept.size()));
  return S_OK;
}

// Removes external edges no longer than four times the width limit that have an end of degree 1.
// With a width limit of 0.5, edges up to a length of 2 qualify. Removing one can leave its
// neighbour dangling, so a chain of short edges is eaten away from its free end.
HRESULT VyrQelTopAreaManagerSimplification::SuppressSmallEdges()
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier || !manager->GetMeshSpecs())
    return E_UNEXPECTED;
  const double bound = 4.0 * GetWidthLimit();
  const auto shortActive = [bound](VyrQelTopEdge* edge) {
    return edge->HasStatus(VyrQelTopStatus::Active) && edge->HasStatus(VyrQelTopStatus::External) &&
           edge->GetLengthOnTess() <= bound;
  };
  // The chain holds each edge once; the walk appends the neighbours of each removed edge,
  // duplicates and all, so that an edge made dangling by a removal is examined in the same walk.
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (shortActive(edge))
      edges.Append(edge);
  VyrTrace* print = VyrQelTraceServices::_Print;
  // The list grows during the walk, so the size is read at each turn and elements are reached by
  // index; an iterator might not survive an Append.
  for (int i = 0; i < edges.Size(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
    // The state is tested again because the edge may have been inactivated since it was appended,
    // and because the neighbours added below come in unfiltered. This also makes repeated entries
    // harmless.
    if (!shortActive(edge))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // One free end is enough. An edge with both ends joined to others is left alone.
    if (!start || !end || (start->GetDegree(0) != 1 && end->GetDegree(0) != 1))
      continue;
    double faces = edge->GetAngleBetweenFaces();
    // Only a positive angle is converted. A negative answer stays negative and passes the 60
    // degree test, so an edge without a usable angle is still removed. An angle of 1.2 radians
    // becomes about 68.8 degrees and the edge is kept.
    if (faces > 0.0)
      faces *= 180.0 / std::numbers::pi;
    if (faces > 60.0)
      continue;
    // The length is read before the inactivation, while the edge is still active, for the trace
    // below.
    const double length = edge->GetLengthOnTess();
    VyrQelTopDomain* domain = nullptr;
    if (FAILED(modifier->InactivateEdge(edge, domain, 1, 1, nullptr)))
      continue;
    if (print)
      print->TraPrint("VyrQelTopAreaManagerSimplification::SuppressSmallEdges edge:%u \340 \351t\351 inactive, Longeur: %f \n",
                      edge->GetTag(), length);
    // Both ends are searched, whichever of them was the free one.
    for (VyrQelTopVertex* vertex : {start, end})
    {
      VyrQelListOfTopologicalObject connected;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 3, 0);
      for (VyrQelTopologicalObject* object : connected)
        edges.Append(object);
    }
  }
  return S_OK;
}
