// The post steps of a simplification run: micro-edge passes, the close-domain steps at vertices,
// small domains, folded edges, short dangling edges and the concatenation of edges at flat
// vertices, in a fixed order, then the final statistics.
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTimer.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperSimplifyFilletLoop.h"
#include "VyrQelTopAreaOperCloseDomain.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <numbers>
#include <vector>

namespace
{
constexpr int kAttemptMapSize = 192;
constexpr int kAttemptMapGrowth = 100;
constexpr int kLastAttempt = 10;  // earlier treatments: the eleventh is the last
// In radians, about 1.047, whereas the micro-edge passes take their angles as 135, 60 and 30.
constexpr double kConcatenationAngle = 60.0 * std::numbers::pi / 180.0;

// The statistics sections of the micro-edge passes, by pass index.
constexpr const char* kMicroEdgeSections[] = {"Micro_Edge0", "Micro_Edge1", "Micro_Edge2", "Micro_Edge3",
                                              "Micro_Edge4"};

VyrQelStatsTraces* ActiveStatistics()
{
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  return statistics && statistics->IsActive() ? statistics : nullptr;
}

bool ActiveExternal(const VyrQelTopologicalObject* object)
{
  return object->HasStatus(VyrQelTopStatus::Active) && object->HasStatus(VyrQelTopStatus::External);
}

// Appends the ends of the edge that the operator rates as candidates.
void AppendCandidateEnds(VyrQelTopAreaOperCloseDomain& oper, const VyrQelTopEdge* edge,
                         VyrQelListOfTopologicalObject& candidates)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A closed edge, or one lacking a vertex, offers no candidates.
  if (!start || !end || start == end)
    return;
  for (VyrQelTopVertex* vertex : {start, end})
    if (oper.GetMetric(vertex) > 0.0)
      candidates.Append(vertex);
}
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::CloseDomainsAtVertices(int step, const char* name, int degree,
                                                                   int closeMode, void* vertexMap)
{
  // The method works through a queue: it is filled with the ends of the active external edges, its
  // first vertex is taken and treated, and the ends of the edges this touched are put back in. It
  // ends when the queue is empty.
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!_SortList || !manager)
    return E_FAIL;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const char* rule = "==================================================================================\n";
  if (print)
  {
    print->TraPrint("%s", rule);
    print->TraPrint("Step %d - %s for vertex degree %d\n", step, name, degree);
    print->TraPrint("%s", rule);
  }
  const double start = VyrQelTimer(0);

  VyrQelTopAreaOperCloseDomain oper;
  oper.Init(algorithms, degree, closeMode, _ExcludedDomains.get(), vertexMap);
  VyrQelListOfTopologicalObject candidates;
  VyrQelListOfTopologicalObject impacted;
  VyrQelMapPtrToInt attempts(kAttemptMapSize, kAttemptMapGrowth);

  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (ActiveExternal(edge))
      AppendCandidateEnds(oper, edge, candidates);
  // A vertex is appended once for each edge that ends there, so without this it would be queued
  // several times from the start.
  candidates.RemoveDuplicate();

  // On a closed surface the free vertices that face another contour go first.
  if (degree == 1 && IsClosedSurface())
  {
    VyrQelListOfTopologicalObject facing;
    VyrQelListOfTopologicalObject others;
    // Each group keeps the order in which its vertices came, so only the precedence between the
    // two groups changes.
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(candidates))
      (IsFreeVertexFacingOtherContour(vertex) ? facing : others).Append(vertex);
    candidates.RemoveAll();
    candidates.Append(facing);
    candidates.Append(others);
  }

  int tried = 0;
  while (candidates.Size() > 0)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(candidates.GetAt(0));
    // GetAt counts from 0 and RemovePosition from 1, so both lines mean the first element.
    candidates.RemovePosition(1);
    // The metric is asked again because the closings made since the vertex was queued may have
    // changed its rating.
    if (oper.GetMetric(vertex) < 0.0)
      continue;
    if (SUCCEEDED(oper.Reset(vertex, &impacted, &candidates)))
    {
      int earlier = 0;
      attempts.Lookup(vertex, earlier);
      // The count bounds the work on a vertex that keeps coming back. Values 0 to 10 allow eleven
      // executions, the one at 10 being announced to the operator as the last; after that the
      // vertex is only reported.
      if (earlier <= kLastAttempt)
      {
        ++tried;
        if (earlier == kLastAttempt)
          oper.SetLastAttempt(true);
        oper.Execute(earlier);
        // Only a vertex that Reset accepted gets its count raised, so a refused one uses up no
        // attempt.
        if (attempts.Find(vertex) >= 0)
          attempts.ModifyValue(vertex, earlier + 1);
        else
          attempts.Add(vertex, earlier + 1);
      }
      else if (print)
        print->TraPrint("Max fail reach to close domain at vertex = %u\n", vertex->GetTag());
    }
    // This runs even when Reset refused the vertex or its attempts are used up.
    AddCloseDomainCandidates(&oper, candidates, &impacted);
  }

  if (degree == 1 && oper.GetOption() != 0)
    if (VyrQelStatsTraces* statistics = ActiveStatistics())
    {
      // The new columns go after the highest one in use: if that is 7, they become 8, 9 and 10.
      // The maximum is read once, before the loop adds to it.
      const int m = statistics->GetMaxColumnNumber("CLOSEDOMAIN");
      const char* names[] = {"NbSuppressed1", "NbSuppressed2", "NbSuppressed3"};
      for (int k = 0; k < 3; ++k)
        statistics->AddColumnAttrValue("CLOSEDOMAIN", m + 1 + k, names[k], oper.GetSuppressedCount(k + 1), "SUM", "",
                                       1, true);
    }
  const int executed = oper.GetExecutedCount();
  // 30 executed out of 40 tried give 75 percent; the test avoids a division by zero when nothing
  // was tried.
  const double percentage = tried > 0 ? executed * 100.0 / tried : 0.0;
  if (print)
    print->TraPrint("\nEnd Close domain : StepNumber %d -Total Number of attempts = %d, Executed = %d, (%6.2f %%) CPU = "
                    "%f ms\n\n",
                    step, tried, executed, percentage, VyrQelTimer(0) - start);
  return S_OK;
}

void VyrQelTopAreaManagerSimplification::AddCloseDomainCandidates(VyrQelTopAreaOperCloseDomain* oper,
                                                                  VyrQelListOfTopologicalObject& candidates,
                                                                  VyrQelListOfTopologicalObject* impacted)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!oper || !manager)
    return;
  // With a list of touched objects only their edges are rated, which spares a walk over the whole
  // topology after each vertex. Without one, all active external edges are rated again.
  if (impacted)
  {
    impacted->RemoveDuplicate();
    // The candidates are not cleared of duplicates on this path, so a vertex can stand in the
    // queue more than once; the caller rates it anew each time it is taken.
    for (VyrQelTopologicalObject* object : *impacted)
      if (object && object->GetDimension() == VyrQelTopologicalDimension::Edge && ActiveExternal(object) &&
          !static_cast<VyrQelTopEdge*>(object)->IsFree())
        AppendCandidateEnds(*oper, static_cast<VyrQelTopEdge*>(object), candidates);
    return;
  }
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    if (ActiveExternal(edge))
      AppendCandidateEnds(*oper, edge, candidates);
  candidates.RemoveDuplicate();
}

bool VyrQelTopAreaManagerSimplification::IsFreeVertexFacingOtherContour(VyrQelTopVertex* vertex)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  // The answer is yes only for a vertex of degree 0 or 1 on exactly one active contour, when the
  // edge found near it has no use on that same contour.
  if (!algorithms || !vertex || vertex->GetDegree(0) > 1)
    return false;
  VyrQelListOfTopologicalObject contours;
  vertex->GetConnected(VyrQelTopologicalDimension::DomainContour, contours, 1, 0);
  contours.RemoveDuplicate();
  VyrQelTopologicalObject* active = nullptr;
  int count = 0;
  for (VyrQelTopologicalObject* contour : contours)
    if (contour && contour->IsActive())
    {
      active = contour;
      ++count;
    }
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (count != 1 || !specifications)
    return false;
  VyrQelTopCloseDomainProximity* record = nullptr;
  VyrQelTopAreaOperCloseDomain::SearchProximity(algorithms, vertex, specifications->GetMaxSize(), nullptr, 0, 0,
                                                record);
  // The edge has to be read before the record is freed; only the edge pointer is used afterwards.
  VyrQelTopEdge* edge = record ? record->edge : nullptr;
  VyrQelTopCloseDomainProximity::Free(record);
  if (!edge)
    return false;
  VyrQelTopEdgeUse* first = edge->GetFirstUse();
  if (!first || !first->GetContour() || first->GetContour() == active)
    return false;
  VyrQelTopEdgeUse* second = first->GetNextRadial();
  // The uses of an edge form a ring, so a lone use is its own neighbour and must not be taken for
  // a second one.
  if (second == first)
    second = nullptr;
  // An edge with two uses needs both of them on other contours; a second use without a contour
  // gives false.
  return !second || (second->GetContour() && second->GetContour() != active);
}

void VyrQelTopAreaManagerSimplification::WriteFilletLoopSideStats(const char* section)
{
  // The cast gives null both when there is no such operator and when another kind is installed,
  // and then nothing is written.
  const auto* filletLoop = dynamic_cast<const VyrQelTopAreaOperSimplifyFilletLoop*>(_Operators.filletLoop.get());
  if (!filletLoop)
    return;
  VyrQelStatsTraces* statistics = ActiveStatistics();
  if (!statistics || !section)
    return;
  // The columns follow those of the topology section, whatever section they go to.
  const int m = statistics->GetMaxColumnNumber("TOPOLOGY");
  statistics->AddColumnAttrValue(section, m + 1, "FilletLoopSideToInactivate", filletLoop->GetNumberOfSidesToInactivate(),
                                 "SUM", "", 1, true);
  statistics->AddColumnAttrValue(section, m + 2, "FilletLoopSideFailToInactivate",
                                 filletLoop->GetNumberOfSidesFailedToInactivate(), "SUM", "", 1, true);
}

HRESULT VyrQelTopAreaManagerSimplification::RunPostSteps(int activeAreas)
{
  // Once the topology is known, every way out releases its grid, so a new early return must do the
  // same.
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* manager = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("there is no topology");
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  if (!modifier)
  {
    manager->ReleaseGrid();
    return E_UNEXPECTED;
  }
  // A requested stop counts as success, here and at the later checks; the remaining steps and the
  // final statistics are then left out.
  if (IsStopRequested(_StepNumber))
  {
    manager->ReleaseGrid();
    return S_OK;
  }

  // The value returned is the number of micro edges left, which decides whether the early passes
  // below run.
  const auto count = [algorithms](int section, int printed) {
    return VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(algorithms, kMicroEdgeSections[section], printed);
  };
  const auto pass = [this](int section, double angle, int options) {
    SuppressMicroEdgeStep(section, kMicroEdgeSections[section], angle, 1, options);
  };
  const auto concatenate = [this, modifier] {
    int concatenated = 0;
    modifier->ConcateEdge(kConcatenationAngle, GetWidthLimit(), concatenated, -1.0, 0, 1, 1, nullptr);
  };

  // next is the index of the first section name not yet used. It ends at 1, 2 or 3, and the code
  // below uses next and next + 1, so the highest index is 4, the last name in the table. Another
  // early pass would need another name.
  int next = 1;
  int left = count(0, 0);
  if (left > 0)
  {
    pass(1, 135.0, 2);
    left = count(1, 0);
    next = 2;
    if (left > 0)
    {
      pass(2, 60.0, 2);
      left = count(2, 0);
      next = 3;
    }
  }

  if (activeAreas > 0)
  {
    ++_StepNumber;
    // The two runs for degree 1 differ in their close mode and share one step number; degree 2
    // follows under the next number.
    CloseDomainsAtVertices(_StepNumber, "Close Domains for isolated edge", 1, 0, nullptr);
    CloseDomainsAtVertices(_StepNumber, "Close Domains", 1, 3, nullptr);
    if (IsStopRequested(_StepNumber))
    {
      manager->ReleaseGrid();
      return S_OK;
    }
    pass(next, 60.0, 2);
    count(next, 0);
    ++_StepNumber;
    CloseDomainsAtVertices(_StepNumber, "Close Domains", 2, 3, nullptr);
    if (IsStopRequested(_StepNumber))
    {
      manager->ReleaseGrid();
      return S_OK;
    }

    CleanSmallDomains();
    // On a support of dimension 3 the self-intersection and small-edge steps are left out, and the
    // edges are concatenated just once.
    if (manager->GetSupportDimension() == 3)
    {
      concatenate();
      pass(next + 1, 30.0, 0);
    }
    else
    {
      RemoveSelfIntersections();
      SuppressSmallEdges();
      concatenate();
      // A second concatenation is made only when domains were removed, as their removal can leave
      // new edges to join.
      if (CleanSmallDomains() > 0)
        concatenate();
      pass(next + 1, 30.0, 0);
      count(next + 1, 1);
    }
    CleanSmallDomains();
  }
  else if (left > 0)
  {
    // Micro edges still left here mean that both early passes ran, so next is 3. Without active
    // areas this one pass is all that remains to be done.
    pass(next, 30.0, 0);
    count(next, 1);
  }

  ReleaseLocks();
  WriteFilletLoopSideStats("TOPOLOGY");
  // The final statistics are taken after all the passes but before the grid is released.
  VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(algorithms, "TOPOLOGYF", 1);
  manager->ReleaseGrid();
  return S_OK;
}
