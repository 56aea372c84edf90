// The simplification operator's edges laid between two vertices: the common edge that may already
// join them, the domain that holds both, and the new edge with its undo when the path fails.
#include "VyrQelTopSimplificationOperator.h"

#include "VyrIQelTopology.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSimplificationOperatorLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace VyrQelTopSimplificationOperatorLocal;

namespace
{
constexpr const char* kSource = "VyrQelTopSimplificationOperator";
// A direct edge shorter than this is accepted however close the vertices are.
constexpr double kCommonEdgeMinLength = 0.001;
constexpr double kCommonEdgeRatio = 3.0;            // of the distance between the vertices
// 150 degrees: a route that turns more sharply than this is not taken as a substitute for a new
// edge.
constexpr double kStraightAngle = 5.0 * std::numbers::pi / 6.0;
constexpr double kCoincidentRatio = 0.0001;         // of the simplification size
constexpr double kTooLongPathRatio = 6.0;           // of the distance between the vertices
// Below this length SearchDomain does not use the path's direction and decides by shared faces
// instead.
constexpr double kShortPath = 0.0001;
constexpr double kProbeRatio = 0.001;               // of the topology size
constexpr double kTangentStep = 0.001;
constexpr double kReferenceEdgeMinLength = 1e-05;
constexpr double kEdgeStartOffset = 0.001;
constexpr int kMadeInactive = 2;                    // report code of an edge the path made inactive

const int kExternal = Mask(VyrQelTopStatus::External);

template <class... Values>
void PrintAlways(const char* format, Values... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

void LogError(int line, const char* text) { VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL); }

// Straight-line distance between the current positions, so an edge on a curved support can be
// longer than this without any detour.
double Distance(const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  double a[3];
  double b[3];
  first->GetCurrentCoor(a);
  second->GetCurrentCoor(b);
  return (VyrMathPoint(a) - VyrMathPoint(b)).HypotNorm();
}

// The end of an edge that is not the given vertex; null when the vertex is neither end.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // On an edge closed on the vertex both ends match, and the vertex itself comes back rather than
  // null.
  if (start == vertex)
    return end;
  if (end == vertex)
    return start;
  return nullptr;
}

// The shortest edge of a list, on its tessellation.
VyrQelTopEdge* Shortest(const VyrQelListOfTopologicalObject& edges)
{
  // An empty list gives null, and of two equal lengths the first in the list is kept.
  VyrQelTopEdge* shortest = nullptr;
  double length = std::numeric_limits<double>::max();
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (edge && edge->GetLengthOnTess() < length)
    {
      length = edge->GetLengthOnTess();
      shortest = edge;
    }
  }
  return shortest;
}

// The mask asks for External alone, so the result may be inactive; CreateEdgeBetweenVertices tests
// IsActive before using it.
VyrQelTopEdge* ShortestCommonExternalEdge(const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  VyrQelListOfTopologicalObject common;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, kExternal, nullptr);
  return Shortest(common);
}
}  // namespace

// Looks for existing edges that can serve as the join: one direct edge, else two through a middle
// vertex. The result is read from edges, which gets zero, one or two entries. found can be true
// with edges empty, when a short enough route exists but bends too much.
void VyrQelTopSimplificationOperator::SearchCommonEdge(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                       VyrQelTopEdge* excluded, VyrQelListOfTopologicalObject& edges,
                                                       bool& found)
{
  found = false;
  edges.RemoveAll();
  if (!first || !second || !first->IsActive() || !second->IsActive())
    return;
  const double distance = Distance(first, second);

  if (VyrQelTopEdge* direct = ShortestCommonExternalEdge(first, second))
  {
    const double length = direct->GetLengthOnTess();
    // With vertices 1 apart, a direct edge of 2.9 is accepted and one of 3 is refused. An edge of
    // 0.0005 is accepted even if the vertices are only 0.0001 apart. A refused direct edge ends
    // the search: no route through a third vertex is tried.
    if (direct == excluded || (length >= kCommonEdgeMinLength && length >= kCommonEdgeRatio * distance))
      return;
    found = true;
    edges.Append(direct);
    return;
  }

  // Two edges through a third vertex.
  VyrQelListOfTopologicalObject around;
  first->GetConnected(VyrQelTopologicalDimension::Edge, around, kExternal, 0);
  VyrQelTopEdge* bestFirst = nullptr;
  VyrQelTopEdge* bestSecond = nullptr;
  VyrQelTopVertex* middle = nullptr;
  double bestLength = std::numeric_limits<double>::max();
  for (VyrQelTopEdge* e1 : VyrTyped<VyrQelTopEdge>(around))
  {
    if (!e1 || e1 == excluded)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    e1->GetCurrentVertices(start, end);
    // A closed edge leads back to its own vertex and cannot be the first half of a route.
    if (!start || !end || start == end)
      continue;
    VyrQelTopVertex* w = start == first ? end : start;
    VyrQelTopEdge* e2 = ShortestCommonExternalEdge(w, second);
    if (!e2)
      continue;
    const double length = e1->GetLengthOnTess() + e2->GetLengthOnTess();
    if (length < bestLength)
    {
      bestLength = length;
      bestFirst = e1;
      bestSecond = e2;
      middle = w;
    }
  }
  // The two lengths together may reach three times the distance: vertices 2 apart allow a route of
  // up to 6.
  if (!bestFirst || bestLength > kCommonEdgeRatio * distance)
    return;
  found = true;
  // The route has to leave first nearly in line with the excluded edge, and the next test asks the
  // same at the middle vertex. Either refusal leaves edges empty.
  if (excluded && first->GetAngle(excluded, bestFirst, -1.0, 0, 0, 0) < kStraightAngle)
    return;
  if (middle->GetAngle(bestFirst, bestSecond, -1.0, 0, 0, 0) < kStraightAngle)
    return;
  // The order matters: the edge touching first comes first, and CreateEdgeBetweenVertices finds
  // the middle vertex from it.
  AppendOnce(edges, bestFirst);
  AppendOnce(edges, bestSecond);
}

namespace
{
// The edge at a vertex, among the active external edges of the contours of the two domains there,
// whose tangent stands most across the path's tangent.
VyrQelTopEdge* ReferenceEdge(VyrQelTopVertex* vertex, const VyrQelListOfTopologicalObject& edgesAt,
                             const VyrQelListOfTopologicalObject& contours, const VyrQelTopDomain* first,
                             const VyrQelTopDomain* second, const double tangent[3])
{
  // The comparison is made within one contour. The first contour of either domain that yields an
  // edge ends the search, so later contours are not compared with it.
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    if (!contour || !contour->IsActive())
      continue;
    const VyrQelTopDomain* domain = contour->GetDomain();
    if (domain != first && domain != second)
      continue;
    VyrQelTopEdge* best = nullptr;
    // Above any absolute cosine, so the first edge with a usable tangent is taken and later ones
    // have to beat it.
    double bestCosine = 2.0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edgesAt))
    {
      if (!edge || edge->GetLengthOnTess() <= kReferenceEdgeMinLength || contour->IsEdgeIn(edge, 0) < 0)
        continue;
      double direction[3];
      if (FAILED(edge->GetTangentOnTess(vertex, direction, -1.0, 0)))
        continue;
      // 0 means the edge stands square to the path and 1 that it runs along it, in either sense;
      // an edge at 0.2 wins over one at 0.9. The clamp holds rounding within the cosine range.
      const double cosine = std::abs(
          std::clamp(direction[0] * tangent[0] + direction[1] * tangent[1] + direction[2] * tangent[2], -1.0, 1.0));
      if (cosine < bestCosine)
      {
        bestCosine = cosine;
        best = edge;
      }
    }
    if (best)
      return best;
  }
  return nullptr;
}
}  // namespace

// Returns the active domain in which a path from first to second would run. A single common active
// domain is the answer at once; with two, a point slightly along the path is tested against each;
// with more, the result is null. Null also stands for bad arguments and undecided cases.
VyrQelTopDomain* VyrQelTopSimplificationOperator::SearchDomain(VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  if (!first || !second)
  {
    LogError(__LINE__, "\"Invalid argument\"");
    return nullptr;
  }
  if (!first->IsActive() || !second->IsActive())
  {
    LogError(__LINE__, "\"Invalid inactive vertex\"");
    return nullptr;
  }
  VyrQelTopManager* manager = first->GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return nullptr;
  const double size = manager->GetMeshSpecs()->GetMaxSize();

  VyrQelListOfTopologicalObject common;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Domain, common, 0, nullptr);
  if (common.Size() == 0)
    return nullptr;
  // Inactive domains can be among the common ones, so they are filtered out before counting.
  std::vector<VyrQelTopDomain*> active;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(common))
    if (object && object->IsActive())
      active.push_back(object);
  if (active.empty())
  {
    LogError(__LINE__, "\"No active domain between vertices\"");
    return nullptr;
  }
  if (active.size() == 1)
    return active.front();
  PrintAlways("VyrQelTopSimplificationOperator::SearchDomain : more than 1 active domain between the two vertices "
              "(%u, %u) nbActiveDom=%d\n",
              first->GetTag(), second->GetTag(), static_cast<int>(active.size()));
  if (active.size() > 2)
    return nullptr;
  VyrQelTopDomain* d1 = active[0];
  VyrQelTopDomain* d2 = active[1];

  VyrQelListOfTopologicalObject edgesAt;
  first->GetConnected(VyrQelTopologicalDimension::Edge, edgesAt, kActiveExternal, 0);
  if (edgesAt.Size() == 0)
    return nullptr;
  VyrQelListOfTopologicalObject contours;
  if (FAILED(first->GetConnected(VyrQelTopologicalDimension::DomainContour, contours, 0, 0)))
    return nullptr;

  // The curve is given back through Release, not delete, and the deleter does so on each of the
  // early returns below.
  std::unique_ptr<VyrQelTessCurve, void (*)(VyrQelTessCurve*)> path(
      first->GetPointOnSupport()->ComputePath(second->GetPointOnSupport(), nullptr),
      [](VyrQelTessCurve* curve) {
        if (curve)
          curve->Release();
      });
  const double pathLength = path ? path->GetLength(path->GetNumberOfPoints() - 1) : 0.0;
  if (!path || pathLength < kShortPath)
  {
    Print("VyrQelTopSimplificationOperator::SearchDomain : Too small path  lengthPath=%f\n", pathLength);
    // The path is too short to show a direction, so the faces decide. The vertices must share
    // exactly one face; with none or several the choice stays open and null is returned. If both
    // domains hold that face, the first one wins.
    VyrQelListOfTopologicalObject firstFaces(1);
    VyrQelListOfTopologicalObject secondFaces(1);
    first->GetConnected(VyrQelTopologicalDimension::Face, firstFaces, 0, 0);
    second->GetConnected(VyrQelTopologicalDimension::Face, secondFaces, 0, 0);
    VyrQelTopologicalObject* face = nullptr;
    int shared = 0;
    for (VyrQelTopologicalObject* candidate : firstFaces)
      if (candidate && secondFaces.Contains(candidate))
      {
        face = candidate;
        ++shared;
      }
    if (shared != 1)
      return nullptr;
    for (VyrQelTopDomain* domain : {d1, d2})
      if (domain->GetFaces().Contains(face))
        return domain;
    return nullptr;
  }

  double tangent[3];
  if (FAILED(path->GetTangent(0.0, tangent, kTangentStep, 0)))
    return nullptr;
  // The probe stays close to first, but must not run past second. With a maximum size of 10 it
  // sits 0.01 along the path; if the path is only 0.004 long, it sits halfway, at 0.002.
  double probeAbscissa = kProbeRatio * size;
  if (pathLength <= probeAbscissa)
    probeAbscissa = 0.5 * pathLength;
  // A copy of the vertex's point is moved along the path, which leaves the vertex itself where it
  // is.
  VyrQel2DPointOnSupport probe(*first->GetPointOnSupport());
  path->LocatePoint(&probe, probeAbscissa, nullptr);

  VyrQelTopEdge* reference = ReferenceEdge(first, edgesAt, contours, d1, d2, tangent);
  if (!reference)
  {
    LogError(__LINE__, "\"Fail to find edge\"");
    return nullptr;
  }
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  reference->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  const double length = reference->GetLengthOnTess();
  // The abscissa on the reference edge is taken near the end where first lies. On an edge of
  // length 0.5 that is 0.001 when first is its start and 0.499 when it is its end.
  double abscissa = 0.0;
  if (first == start)
    abscissa = kEdgeStartOffset;
  else if (first == end)
  {
    abscissa = length - kEdgeStartOffset;
    if (abscissa < 0.0)
      abscissa = length * 0.1;
  }
  else
    return nullptr;

  // The domain for which the test gives -1 is taken, d1 being tried before d2. A result of 1 moves
  // on silently, and other values are traced before moving on.
  for (VyrQelTopDomain* domain : {d1, d2})
  {
    const VyrQelTopEdgeUse* use = domain->IsIn(reference);
    const short outside = VyrQelTopologyServices::IsPointOutsideNew(domain, &probe, use, abscissa, 0);
    if (outside != 1 && outside != -1)
      Print("VyrQelTopSimplificationOperator::SearchDomain : dom=%u, lengthPath=%f, absOnPath=%f, outside=%d\n",
            domain->GetTag(), pathLength, probeAbscissa, static_cast<int>(outside));
    if (outside == -1)
      return domain;
  }
  return nullptr;
}

namespace
{
// Undoes what a failed path did to the edges it reported: edges made active go, edges made
// inactive come back.
void UndoReport(VyrQelTopModifier& modifier, const VyrQelMapOfTopologicalObject& report)
{
  for (int i = 0; i < report.Size(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    int code = 0;
    if (!report.GetElement(i, key, code) || !key)
      continue;
    // The map hands out const keys of the base type while the modifier needs an edge it can
    // change. The cast is unchecked, so the report must hold nothing but edges.
    auto* edge = const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key));
    // The activity tests leave alone an edge that is already back in its earlier state.
    if (code < kMadeInactive && edge->IsActive())
    {
      VyrQelTopDomain* domain = nullptr;
      modifier.InactivateEdge(edge, domain, 1, 1, nullptr);
    }
    else if (code == kMadeInactive && !edge->IsActive())
      modifier.ActivateEdge(edge, 1);
  }
}
}  // namespace

// Joins two active external vertices, first by existing edges, then by a path through a domain.
// vertices is both input and output: vertices[0] can become a middle vertex, and vertices[1]
// becomes the far end of the first edge when the path has several. The caller must read both again
// after success.
HRESULT VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(VyrQelTopVertex* vertices[],
                                                                   VyrQelTopEdge* excluded, double tolerance,
                                                                   VyrQelListOfTopologicalObject& created,
                                                                   VyrQelListOfTopologicalObject* impacted)
{
  created.RemoveAll();
  VyrQelTopVertex* va = vertices[0];
  VyrQelTopVertex* vb = vertices[1];
  if (!va || !vb || va == vb || !va->HasStatus(kActiveExternal) || !vb->HasStatus(kActiveExternal))
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = ModifierOf(va);
  if (!modifier)
    return VYR_FAIL("the vertices to join have no modifier");
  VyrQelTopGlobalSpecifications* specifications = va->GetTopManager()->GetMeshSpecs();
  // Without mesh specifications nothing is done, and S_OK comes back with created empty.
  if (!specifications)
    return S_OK;
  const double minSize = specifications->GetSimplificationSize();

  // Existing edges that stand for the split.
  VyrQelListOfTopologicalObject common;
  bool found = false;
  SearchCommonEdge(va, vb, excluded, common, found);
  if (common.Size() == 1)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(common.GetAt(0));
    if (edge->IsActive())
    {
      AppendOnce(created, edge);
      return S_OK;
    }
    // If the activation fails, control falls through to the path through a domain.
    if (SUCCEEDED(modifier->ActivateEdge(edge, 0)))
    {
      AppendOnce(created, edge);
      AppendOnce(impacted, edge);
      return S_OK;
    }
  }
  else if (common.Size() == 2)
  {
    auto* e1 = static_cast<VyrQelTopEdge*>(common.GetAt(0));
    auto* e2 = static_cast<VyrQelTopEdge*>(common.GetAt(1));
    // e1 starts at va, by the order in which SearchCommonEdge fills its list, so its other end is
    // the middle vertex.
    VyrQelTopVertex* w = OtherEnd(e1, va);
    bool usable = true;
    if (!e1->IsActive())
    {
      usable = SUCCEEDED(modifier->ActivateEdge(e1, 0));
      if (usable)
        AppendOnce(impacted, e1);
    }
    if (usable)
    {
      AppendOnce(created, e1);
      // When the middle vertex has a degree above 2 the join stops there: e1 alone is returned and
      // e2 is not activated.
      if (!w || w->GetDegree(0) > 2)
        return S_OK;
      bool second = true;
      if (!e2->IsActive())
      {
        second = SUCCEEDED(modifier->ActivateEdge(e2, 0));
        if (second)
          AppendOnce(impacted, e2);
      }
      if (second)
      {
        AppendOnce(created, e2);
        // A middle vertex that is no longer needed is dissolved into a wire running over both
        // edges. The wire is added to created after e1 and e2, which stay listed.
        if (VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(w, 1, 1))
        {
          VyrQelTopEdgeWire* wire = nullptr;
          if (FAILED(modifier->InactivateVertex(w, wire, 1, nullptr)))
            Print("-VyrQelTopSimplificationOperator::InactivateVertex :  fail to inactivate vertex : %u\n", w->GetTag());
          AppendOnce(created, wire);
          AppendOnce(impacted, wire);
        }
        return S_OK;
      }
      // The second edge would not come: the path starts again from the middle vertex.
      va = w;
      // The caller's array changes with va, so both name the vertex from which the remaining path
      // starts.
      vertices[0] = w;
    }
  }

  // A path through a domain.
  VyrQelTopDomain* domain = SearchDomain(va, vb);
  VyrRawColl<double> coordinates;
  // Records a code for each edge the path changed. The clean-up relies on it to tell edges made
  // active from those made inactive.
  VyrQelMapOfTopologicalObject report;
  HRESULT result = modifier->CreateEdgesFromVertices(va, vb, domain, coordinates, tolerance, created, &report);
  const int count = created.Size();
  // Index of the first created edge to take back: 0 takes back the whole path, 1 keeps only its
  // first edge.
  int cleanFrom = -1;
  if (FAILED(result) || count == 0)
  {
    const double distance = Distance(va, vb);
    // Vertices this close count as one point: with a simplification size of 2 the limit is 0.0002.
    if (distance < minSize * kCoincidentRatio)
    {
      Print("Tentative de split avec deux points confondus : dis = %f\n", distance);
      // va hangs at the end of a single edge and lies on vb. The excluded edge may then run over
      // an edge that already joins its other end to vb.
      if (va->GetDegree(0) == 1 && excluded)
      {
        VyrQelTopVertex* other = OtherEnd(excluded, va);
        if (!other)
        {
          LogError(__LINE__, "\"Invalid vertex for edge\"");
          return VYR_FAIL("the excluded edge does not end at the first vertex");
        }
        VyrQelListOfTopologicalObject joining;
        other->GetCommonObjects(vb, VyrQelTopologicalDimension::Edge, joining, 0, nullptr);
        auto* join = joining.Size() == 1 ? static_cast<VyrQelTopEdge*>(joining.GetAt(0)) : nullptr;
        // Both edges follow the same curve within the tolerance, so the hanging one is
        // inactivated. The call still fails, because no new edge was made.
        if (join && join->GetCurveOnSupport() && excluded->GetCurveOnSupport() &&
            join->GetCurveOnSupport()->IsEqual(excluded->GetCurveOnSupport(), tolerance))
        {
          Print("Tentative de split avec deux edges confondus : Inactivation de l'edge avec le vertex de degre 1\n");
          VyrQelTopDomain* merged = nullptr;
          modifier->InactivateEdge(excluded, merged, 1, 1, nullptr);
          return VYR_FAIL("the new edge would lie on the excluded edge");
        }
        Print("Tentative de split avec deux edges non confondus : on pass\n");
      }
      else
        Print("Degre du vertex different de 1 : between vertices (%u,%u)\n", va->GetTag(), vb->GetTag());
      // Coincident vertices are merged instead of joined: a dummy edge is laid between them and
      // collapsed at once. Success by this way can leave created empty, so a caller must not count
      // on a first entry.
      if (VyrQelTopEdge* dummy = VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(va, vb, nullptr))
      {
        std::int16_t mergeStatus = 0;
        if (VyrQelTopOperCollapseEdge::IsCollapsable(dummy, mergeStatus, 0))
        {
          // Read before the collapse, since the message is printed after the dummy edge has been
          // collapsed.
          const unsigned dummyTag = dummy->GetTag();
          VyrQelTopVertex* produced = nullptr;
          const HRESULT collapsed = modifier->CollapseEdge(dummy, produced, 0);
          if (SUCCEEDED(collapsed) && produced)
          {
            Print("VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices : EdgeOnFaceCreated %u, then Collapsed, "
                  "vertex producted is : %u \n",
                  dummyTag, produced->GetTag());
            return collapsed;
          }
        }
      }
    }
    Print("-VyrQelTopAreaOperCloseDomain::Split failed to split betwwen vertices (%u,%u) nbCreatedEdges = %d\n",
          va->GetTag(), vb->GetTag(), count);
    // Used only when no edge was listed. If some were, the loop further down takes them back one
    // by one from index 0.
    if (count == 0)
      UndoReport(*modifier, report);
    result = E_FAIL;
    cleanFrom = 0;
  }
  else
  {
    auto* e0 = static_cast<VyrQelTopEdge*>(created.GetAt(0));
    if (!e0)
      return VYR_FAIL("the join made no first edge");
    VyrQelTopVertex* other = OtherEnd(e0, va);
    if (!other)
      return VYR_FAIL("the first edge made does not end at the first vertex");
    const double reference = Distance(va, vb);
    // What would still separate the end of the first edge from vb; zero when that edge already
    // reaches it.
    const double rest = other == vb ? 0.0 : Distance(vb, other);
    const double length = e0->GetLengthOnTess();
    // A first edge that is too long, or that ends too far from vb, is a detour and the whole path
    // is dropped. For vertices 1 apart, a length or a rest of 7 fails while 6 still passes.
    if (kTooLongPathRatio * reference < rest || kTooLongPathRatio * reference < length)
    {
      Print("Split Failed. Too long path between vertex : %u  and vertex : %u \n", va->GetTag(), vb->GetTag());
      Print(" ===> distRef = %f, distRestante = %f, longeur = %f \n", reference, rest, length);
      result = E_FAIL;
      cleanFrom = 0;
    }
    else
      cleanFrom = 1;
  }

  // The created edges from cleanFrom on go again, with the vertices they leave behind.
  std::vector<VyrQelTopVertex*> ends;
  for (int i = cleanFrom; i < count; ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(created.GetAt(i));
    if (!edge)
      continue;
    int code = -1;
    // Lookup gives a negative value for an edge that is not in the report. Such an edge is still
    // taken back if it is active.
    const bool reported = report.Lookup(edge, code) >= 0;
    if (edge->IsActive() && !(reported && code == kMadeInactive))
    {
      // The ends are gathered before the edge goes, for the vertex clean-up after the loop.
      for (VyrQelTopVertex* end : CurrentEnds(edge))
        ends.push_back(end);
      InactivateEdgeOf(edge, impacted);
    }
    // An edge can be made up of others that the path also changed. Each component found in the
    // report is put back according to its own code: below 2 it is inactivated, at 2 it is
    // activated again.
    VyrQelListOfTopologicalObject components;
    edge->GetCurrentEdges(0, components, nullptr);
    for (VyrQelTopEdge* component : VyrTyped<VyrQelTopEdge>(components))
    {
      int componentCode = -1;
      if (!component || report.Lookup(component, componentCode) < 0)
        continue;
      if (componentCode < kMadeInactive && component->IsActive())
      {
        const std::vector<VyrQelTopVertex*> componentEnds = CurrentEnds(component);
        ends.insert(ends.end(), componentEnds.begin(), componentEnds.end());
        if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(component, 1, 0))
          continue;
        VyrQelTopDomain* merged = nullptr;
        if (FAILED(modifier->InactivateEdge(component, merged, 0, 1, nullptr)) || !merged)
          Print("-VyrQelTopAreaOperCloseDomain::InactivateEdge KO for edge: %u\n", component->GetTag());
        else
          AppendEdgesAround(componentEnds, nullptr, impacted);
      }
      else if (componentCode == kMadeInactive && !component->IsActive())
        modifier->ActivateEdge(component, 1);
    }
  }
  // Neighbouring edges share a vertex, so ends holds repeats. For a path va, p, q, vb cleaned from
  // index 1 the loop gathers p, q, q and vb, and each must be tried only once.
  std::vector<VyrQelTopVertex*> distinct;
  for (VyrQelTopVertex* vertex : ends)
    if (vertex && std::find(distinct.begin(), distinct.end(), vertex) == distinct.end())
      distinct.push_back(vertex);
  for (VyrQelTopVertex* vertex : distinct)
    if (vertex->IsActive())
    {
      // Those that the topology test refuses stay active, since InactivateVertexOf then returns
      // without a change.
      VyrQelTopEdge* wire = nullptr;
      InactivateVertexOf(vertex, wire, impacted);
    }

  // The failure is returned only now, so that the topology has been cleaned first. created is not
  // emptied and may still list edges that were taken back.
  if (FAILED(result))
    return result;
  auto* e0 = static_cast<VyrQelTopEdge*>(created.GetAt(0));
  // The join ends where the kept edge ends, so the caller receives that vertex in place of vb.
  // created still lists the later edges, and its first entry is the one that was kept.
  if (count > 1)
  {
    VyrQelTopVertex* far = OtherEnd(e0, va);
    if (!far)
    {
      LogError(__LINE__, "\"Invalid vertex identification\"");
      return VYR_FAIL("the first edge made has no far end");
    }
    vertices[1] = far;
  }
  AppendOnce(impacted, e0);
  return S_OK;
}
