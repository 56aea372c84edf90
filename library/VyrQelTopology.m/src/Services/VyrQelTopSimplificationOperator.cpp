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
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopOperCollapseEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopPrint.h"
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
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelTopSimplificationOperator";
constexpr double kMaxSizeRatio = 1.5;
constexpr double kCutTolerance = 1e-6;
constexpr double kShortEdge = 1e-6;
constexpr double kCommonEdgeMinLength = 0.001;
constexpr double kCommonEdgeRatio = 3.0;            // of the distance between the vertices
constexpr double kStraightAngle = 5.0 * std::numbers::pi / 6.0;
constexpr double kCoincidentRatio = 0.0001;         // of the simplification size
constexpr double kTooLongPathRatio = 6.0;           // of the distance between the vertices
constexpr double kShortPath = 0.0001;
constexpr double kProbeRatio = 0.001;               // of the topology size
constexpr double kTangentStep = 0.001;
constexpr double kReferenceEdgeMinLength = 1e-05;
constexpr double kEdgeStartOffset = 0.001;
constexpr int kMadeInactive = 2;                    // report code of an edge the path made inactive

const int kActiveExternal = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);
const int kExternal = Mask(VyrQelTopStatus::External);

template <class... Values>
void Print(const char* format, Values... values)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

template <class... Values>
void PrintAlways(const char* format, Values... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

void LogError(int line, const char* text) { VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL); }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The modifier of the topology an object belongs to, through its manager, topology and algorithm
// layer; null when any of them is missing.
VyrQelTopModifier* ModifierOf(const VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  return algorithms ? algorithms->GetModifier() : nullptr;
}

void AppendOnce(VyrQelListOfTopologicalObject* list, VyrQelTopologicalObject* object)
{
  if (list && object && !(list->IsUnique() && list->Contains(object)))
    list->Append(object);
}

void AppendOnce(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  AppendOnce(&list, object);
}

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
  if (start == vertex)
    return end;
  if (end == vertex)
    return start;
  return nullptr;
}

// The active external edges around the vertices that are active and external themselves.
void AppendEdgesAround(const std::vector<VyrQelTopVertex*>& vertices, VyrQelTopEdge* skipped,
                       VyrQelListOfTopologicalObject* list)
{
  if (!list)
    return;
  VyrQelListOfTopologicalObject around(1);
  for (VyrQelTopVertex* vertex : vertices)
    if (vertex && vertex->HasStatus(kActiveExternal))
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, kActiveExternal, 0);
  if (skipped)
    around.RemoveValue(skipped);
  for (VyrQelTopologicalObject* edge : around)
    AppendOnce(list, edge);
}

std::vector<VyrQelTopVertex*> CurrentEnds(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return {start, end};
}

// The shortest edge of a list, on its tessellation.
VyrQelTopEdge* Shortest(const VyrQelListOfTopologicalObject& edges)
{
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

VyrQelTopEdge* ShortestCommonExternalEdge(const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  VyrQelListOfTopologicalObject common;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, common, kExternal, nullptr);
  return Shortest(common);
}

// The edits that need no operator: the laying of an edge between vertices uses them as well.
HRESULT InactivateEdgeOf(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!modifier)
    return VYR_FAIL("the edge's topology has no modifier");
  if (!VyrQelTopOperInactivateEdge::IsTopologicallyInactivable(edge, 1, 0))
    return S_FALSE;
  const std::vector<VyrQelTopVertex*> ends = CurrentEnds(edge);
  VyrQelTopDomain* domain = nullptr;
  const HRESULT inactivated = modifier->InactivateEdge(edge, domain, 0, 1, nullptr);
  if (FAILED(inactivated) || !domain)
  {
    Print("-VyrQelTopAreaOperCloseDomain::InactivateEdge KO for edge: %u\n", edge->GetTag());
    return VYR_FAIL("the modifier could not inactivate the edge");
  }
  AppendEdgesAround(ends, nullptr, impacted);
  return S_OK;
}

HRESULT InactivateVertexOf(VyrQelTopVertex* vertex, VyrQelTopEdge*& wireEdge,
                           VyrQelListOfTopologicalObject* impacted)
{
  wireEdge = nullptr;
  VyrQelTopModifier* modifier = ModifierOf(vertex);
  if (!vertex || !modifier)
    return E_FAIL;
  if (!VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1))
    return S_OK;
  VyrQelTopEdgeWire* wire = nullptr;
  const HRESULT inactivated = modifier->InactivateVertex(vertex, wire, 1, nullptr);
  if (FAILED(inactivated))
  {
    Print("-VyrQelTopSimplificationOperator::InactivateVertex :  fail to inactivate vertex : %u\n", vertex->GetTag());
    return inactivated;
  }
  wireEdge = wire;
  AppendOnce(impacted, wireEdge);
  return S_OK;
}

}  // namespace

VyrQelTopSimplificationOperator::VyrQelTopSimplificationOperator()
    : _WorkList(std::make_unique<VyrQelListOfTopologicalObject>())
{
}

VyrQelTopSimplificationOperator::~VyrQelTopSimplificationOperator()
{
  _Algorithms = nullptr;
  _Impacted = nullptr;
  _Context = nullptr;
}

HRESULT VyrQelTopSimplificationOperator::Init(VyrQelTopManagerAlgorithms* algorithms, void* context)
{
  _Algorithms = algorithms;
  if (!algorithms || !algorithms->GetTopManager())
    return VYR_FAIL("no algorithms or no topology");
  _Context = context;
  if (_MinSize >= 0.0)
    return S_OK;
  VyrQelTopGlobalSpecifications* specifications = algorithms->GetTopManager()->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  _MinSize = specifications->GetSimplificationSize();
  _MeshSize = specifications->GetMaxSize();
  _MaxSize = kMaxSizeRatio * _MeshSize;
  _MaxEdgeTangencyAngle = Degrees(specifications->GetMaxEdgeTangencyAngle());
  _MaxVertexTangencyAngle = Degrees(specifications->GetMaxVertexTangencyAngle());
  _MaxDisplacementFromConstraints = specifications->GetMaxNodeDeviationFromConstraint();
  _MaxDisplacementFromBoundary = specifications->GetMaxNodeDeviationFromBoundary();
  _ScaleFactor = specifications->GetScaleFactor();
  _MeshShape = specifications->GetMeshShape();
  double minAngle = -1.0;
  if (SUCCEEDED(specifications->LoadMinAngleParameter(minAngle)))
    _MinAngle = minAngle;
  return S_OK;
}

HRESULT VyrQelTopSimplificationOperator::ActivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted,
                                                      int mode)
{
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!edge || !modifier)
    return E_FAIL;
  if (edge->IsActive() || !VyrQelTopOperActivateEdge::IsTopologicallyActivable(edge))
    return S_OK;
  const std::vector<VyrQelTopVertex*> ends = CurrentEnds(edge);
  const HRESULT activated = modifier->ActivateEdge(edge, mode);
  if (FAILED(activated))
  {
    Print("-VyrQelTopAreaOperCloseDomain::ActivateEdge : failed (ActivateEdge KO) pour l'edge: %u\n", edge->GetTag());
    return activated;
  }
  AppendEdgesAround(ends, edge, impacted);
  return S_OK;
}

HRESULT VyrQelTopSimplificationOperator::ActivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* edges[],
                                                        VyrQelListOfTopologicalObject* impacted)
{
  edges[0] = nullptr;
  edges[1] = nullptr;
  VyrQelTopModifier* modifier = ModifierOf(vertex);
  if (!vertex || !modifier)
    return E_FAIL;
  if (!vertex->GetTopManager()->GetTopology())
    return S_OK;
  const HRESULT activated = modifier->ActivateVertex(vertex, edges[0], edges[1]);
  if (FAILED(activated))
    return activated;
  AppendOnce(impacted, edges[0]);
  AppendOnce(impacted, edges[1]);
  return S_OK;
}

HRESULT VyrQelTopSimplificationOperator::CollapseEdge(VyrQelTopEdge* edge, short collapseFlag,
                                                      bool skipGeometricTest, VyrQelTopVertex*& vertex,
                                                      VyrQelListOfTopologicalObject* impacted)
{
  vertex = nullptr;
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!edge || !edge->HasStatus(kActiveExternal) || !modifier)
    return VYR_FAIL("the edge is missing, not active and external, or has no modifier");
  if (!skipGeometricTest && !VyrQelTopOperCollapseEdge::IsGeometricallyCollapsable(edge))
    return VYR_FAIL("the edge cannot be collapsed geometrically");
  const unsigned tag = edge->GetTag();
  if (SUCCEEDED(modifier->CollapseEdge(edge, vertex, collapseFlag)) && vertex)
  {
    AppendEdgesAround({vertex}, nullptr, impacted);
    return S_OK;
  }
  Print("VyrQelTopSimplificationOperator::CollapseEdge : Failed to Collapse edge : %u \n", tag);
  return VYR_FAIL("the modifier could not collapse the edge");
}

HRESULT VyrQelTopSimplificationOperator::CutEdge(VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex*& vertex,
                                                 VyrQelTopEdge* edges[], VyrQelListOfTopologicalObject* impacted)
{
  vertex = nullptr;
  edges[0] = nullptr;
  edges[1] = nullptr;
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = ModifierOf(edge);
  if (!modifier)
    return VYR_FAIL("the edge's topology has no modifier");
  const double length = edge->GetLengthOnTess();
  if (abscissa < 0.0 || abscissa > length)
  {
    Print("-VyrQelTopSimplificationOperator::CutEdge Invalid abs=%f for edge %u of length=%f\n", abscissa,
          edge->GetTag(), length);
    return E_INVALIDARG;
  }
  if (length + 1.0 == 1.0)
    return VYR_FAIL("the edge has no length");
  const double relative = length < kShortEdge ? 0.5 : abscissa / length;
  const unsigned tag = edge->GetTag();
  int kind = 0;
  const std::int16_t cut = modifier->CutEdgeOrBetter(edge, relative, kCutTolerance, vertex, edges[0], edges[1], kind);
  if (cut < 0 || cut > 2)
  {
    Print("-VyrQelTopSimplificationOperator::CutEdge failed for edge %u\n", tag);
    return VYR_FAIL("the modifier could not cut the edge");
  }
  AppendOnce(impacted, edges[0]);
  AppendOnce(impacted, edges[1]);
  return S_OK;
}

HRESULT VyrQelTopSimplificationOperator::InactivateEdge(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted)
{
  return InactivateEdgeOf(edge, impacted);
}

HRESULT VyrQelTopSimplificationOperator::InactivateVertex(VyrQelTopVertex* vertex, VyrQelTopEdge*& wireEdge,
                                                          VyrQelListOfTopologicalObject* impacted)
{
  return InactivateVertexOf(vertex, wireEdge, impacted);
}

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
  if (!bestFirst || bestLength > kCommonEdgeRatio * distance)
    return;
  found = true;
  if (excluded && first->GetAngle(excluded, bestFirst, -1.0, 0, 0, 0) < kStraightAngle)
    return;
  if (middle->GetAngle(bestFirst, bestSecond, -1.0, 0, 0, 0) < kStraightAngle)
    return;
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
  for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
  {
    if (!contour || !contour->IsActive())
      continue;
    const VyrQelTopDomain* domain = contour->GetDomain();
    if (domain != first && domain != second)
      continue;
    VyrQelTopEdge* best = nullptr;
    double bestCosine = 2.0;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edgesAt))
    {
      if (!edge || edge->GetLengthOnTess() <= kReferenceEdgeMinLength || !contour->IsEdgeIn(edge, 0))
        continue;
      double direction[3];
      if (FAILED(edge->GetTangentOnTess(vertex, direction, -1.0, 0)))
        continue;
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
  double probeAbscissa = kProbeRatio * size;
  if (pathLength <= probeAbscissa)
    probeAbscissa = 0.5 * pathLength;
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
    auto* edge = const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key));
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
      vertices[0] = w;
    }
  }

  // A path through a domain.
  VyrQelTopDomain* domain = SearchDomain(va, vb);
  VyrRawColl<double> coordinates;
  VyrQelMapOfTopologicalObject report;
  HRESULT result = modifier->CreateEdgesFromVertices(va, vb, domain, coordinates, tolerance, created, &report);
  const int count = created.Size();
  int cleanFrom = -1;
  if (FAILED(result) || count == 0)
  {
    const double distance = Distance(va, vb);
    if (distance < minSize * kCoincidentRatio)
    {
      Print("Tentative de split avec deux points confondus : dis = %f\n", distance);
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
      if (VyrQelTopEdge* dummy = VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(va, vb, nullptr))
      {
        std::int16_t mergeStatus = 0;
        if (VyrQelTopOperCollapseEdge::IsCollapsable(dummy, mergeStatus, 0))
        {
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
    const double rest = other == vb ? 0.0 : Distance(vb, other);
    const double length = e0->GetLengthOnTess();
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
    const bool reported = report.Lookup(edge, code) >= 0;
    if (edge->IsActive() && !(reported && code == kMadeInactive))
    {
      for (VyrQelTopVertex* end : CurrentEnds(edge))
        ends.push_back(end);
      InactivateEdgeOf(edge, impacted);
    }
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
  std::vector<VyrQelTopVertex*> distinct;
  for (VyrQelTopVertex* vertex : ends)
    if (vertex && std::find(distinct.begin(), distinct.end(), vertex) == distinct.end())
      distinct.push_back(vertex);
  for (VyrQelTopVertex* vertex : distinct)
    if (vertex->IsActive())
    {
      VyrQelTopEdge* wire = nullptr;
      InactivateVertexOf(vertex, wire, impacted);
    }

  if (FAILED(result))
    return result;
  auto* e0 = static_cast<VyrQelTopEdge*>(created.GetAt(0));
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

bool VyrQelTopSimplificationOperator::IsMonoContourLoop(VyrQelTopEdge* edge)
{
  if (!edge || !edge->HasStatus(VyrQelTopEdgeStatus::Free))
    return false;
  VyrQelTopDomainContour* contour = edge->IsMonoContour();
  VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
  if (!domain || domain->GetNumberOfContour() != 1 || domain->GetNumberOfFaces(1) != 1)
    return false;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdge* component = contour->GetEdgeAt(i);
    if (component && !component->HasStatus(VyrQelTopEdgeStatus::Free))
      return false;
  }
  return true;
}
