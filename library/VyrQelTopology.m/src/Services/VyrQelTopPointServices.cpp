#include "VyrQelTopPointServices.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

#include "VyrFatalError.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelThinArea.h"
#include "VyrQelThinAreaEdge.h"
#include "VyrQelTopComp.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPoint.h"

#include <algorithm>
#include <new>

// Not built yet (each logs that it is missing and answers a failure or nothing found): the widths
// and projections, the clean-up, ordering and tagging of the chains, the building of the thin
// areas and the search of their exact ends.

namespace
{
constexpr double kEps = 2.220446049250313e-16;
constexpr double kReflexAngle = 270.0;  // beyond it a corner of a quadrilateral makes it concave

// A broken chain is our own fault and stops the process.
[[noreturn]] void BrokenChain() { VyrFatalErrorSimple("0.", "VyrQelTopPointServices", __LINE__); }

VyrMathVector At(const VyrQelTopPoint* point) { return VyrMathVector(point->coordinates); }
}  // namespace

HRESULT VyrQelTopPointServices::Init(VyrQelTopPoint* point)
{
  if (!point)
    return E_INVALIDARG;
  *point = VyrQelTopPoint{};
  point->number = -1;
  return S_OK;
}

HRESULT VyrQelTopPointServices::InitComp(VyrQelTopComp* component)
{
  if (!component)
    return E_INVALIDARG;
  *component = VyrQelTopComp{};
  return S_OK;
}

HRESULT VyrQelTopPointServices::InitEdge(VyrQelThinAreaEdge* segment)
{
  if (!segment)
    return E_INVALIDARG;
  *segment = VyrQelThinAreaEdge{};
  return S_OK;
}

HRESULT VyrQelTopPointServices::InitThinArea(VyrQelThinArea* area)
{
  if (!area)
    return E_INVALIDARG;
  area->points = new VyrQelTopPoint*[kVyrQelThinAreaRoom]();
  area->numberOfPoints = 0;
  area->firstComponent = nullptr;
  area->secondComponent = nullptr;
  return S_OK;
}

HRESULT VyrQelTopPointServices::CheckComp(const VyrQelTopComp*, int& valid)
{
  valid = 1;
  return S_OK;
}

HRESULT VyrQelTopPointServices::AreInSameComp(const VyrQelTopPoint* first, const VyrQelTopPoint* second,
                                              const VyrQelTopPoint* third, const VyrQelTopPoint* fourth, int& same)
{
  same = 1;
  if (!first || !second || !third || !fourth)
    return E_INVALIDARG;
  same = first->component == third->component && second->component == fourth->component ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelTopPointServices::SetPositions(VyrListPtrVyrQelTopPoint& points)
{
  if (points.IsEmpty())
    return E_FAIL;
  for (int i = 1; i <= points.Size(); ++i)
    if (points[i])
      points[i]->number = i;
  return S_OK;
}

HRESULT VyrQelTopPointServices::ChainPointsInContour(VyrQelTopComp*& component, VyrListPtrVyrQelTopPoint& points)
{
  if (!component)
    return E_INVALIDARG;
  const int n = points.Size();
  component->numberOfPoints = n;
  if (n < 1)
    return S_OK;
  component->firstPoint = points[1];
  component->lastPoint = points[n];
  for (int i = 1; i <= n; ++i)
  {
    VyrQelTopPoint* point = points[i];
    if (!point)
      BrokenChain();
    point->previous = points[i == 1 ? n : i - 1];
    point->next = points[i == n ? 1 : i + 1];
  }
  return S_OK;
}

HRESULT VyrQelTopPointServices::CreateAndChainEdges(VyrQelTopComp* component)
{
  if (!component)
    return E_INVALIDARG;
  if (!component->firstPoint)
    return S_OK;
  VyrQelThinAreaEdge* first = nullptr;
  VyrQelThinAreaEdge* last = nullptr;
  VyrQelTopPoint* point = component->firstPoint;
  for (int guard = 0; point && guard < std::max(component->numberOfPoints, 1); ++guard)
  {
    auto* segment = new VyrQelThinAreaEdge{};
    segment->start = point;
    segment->end = point->next;
    segment->component = component;
    segment->previous = last;
    if (last)
      last->next = segment;
    else
      first = segment;
    last = segment;
    if (point == component->lastPoint)
      break;
    point = point->next;
  }
  if (!first)
    return E_FAIL;
  first->previous = last;
  last->next = first;
  component->firstSegment = first;
  component->lastSegment = last;
  return S_OK;
}

HRESULT VyrQelTopPointServices::FilterPoints(VyrListPtrVyrQelTopPoint& points)
{
  const int n = points.Size();
  if (n < 1)
    return E_FAIL;
  // From the last point down, each point against its predecessor (the first against the last);
  // a predecessor closer than eps goes.
  for (int i = n; i >= 1 && n > 1; --i)
  {
    VyrQelTopPoint* point = points[i];
    if (!point)
      continue;
    int before = i == 1 ? n : i - 1;
    VyrQelTopPoint* predecessor = points[before];
    if (!predecessor || predecessor == point)
      continue;
    if ((At(point) - At(predecessor)).Norm() < kEps)
    {
      delete predecessor;
      points.Set(before, nullptr);
    }
  }
  while (points.RemoveValue(nullptr) > 0)
  {
  }
  return S_OK;
}

HRESULT VyrQelTopPointServices::GetContourDiscretization(const VyrQelTopDomainContour* contour, int, int& count,
                                                         double*& coordinates, VyrQelTopComp*& component,
                                                         VyrListPtrVyrQelTopPoint& points)
{
  points.RemoveAll();
  count = 0;
  coordinates = nullptr;
  if (!contour || !component)
    return E_INVALIDARG;
  int n = 0;
  if (FAILED(VyrQelTopMath::GetContourNbPoints(contour, n)) || n < 1)
    return E_FAIL;
  contour->Get3DBoundingBox(component->box, 0.0);
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    const VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const int m = curve->GetNumberOfPoints();
    const float* abscissas = curve->GetAbscissa();
    for (int k = 0; k < m; ++k)
    {
      const int at = use->IsPositive() ? k : m - 1 - k;
      auto* point = new VyrQelTopPoint{};
      curve->GetCoordinatesAt(at, point->coordinates);
      point->abscissa = abscissas ? abscissas[at] : 0.0;
      point->edgeUse = use;
      point->component = component;
      points.Append(point);
    }
  }
  // One filter for records and coordinates: the coordinates are written from the records that
  // stay, so that the point numbers index both alike.
  if (points.IsEmpty() || FAILED(FilterPoints(points)))
    return E_FAIL;
  count = points.Size();
  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(count)];
  if (!coordinates)
  {
    count = 0;
    return E_OUTOFMEMORY;
  }
  for (int i = 1; i <= count; ++i)
    std::copy_n(points[i]->coordinates, 3, coordinates + 3 * (i - 1));
  ChainPointsInContour(component, points);
  return CreateAndChainEdges(component);
}

HRESULT VyrQelTopPointServices::InsertPoint(VyrQelTopPoint* point, VyrQelThinAreaEdge* segment)
{
  if (!point || !segment || !segment->start || !segment->end || !segment->start->component)
    BrokenChain();
  VyrQelTopPoint* start = segment->start;
  VyrQelTopPoint* end = segment->end;
  start->next = point;
  point->previous = start;
  point->next = end;
  end->previous = point;
  VyrQelTopComp* component = start->component;
  if (component->lastPoint == start)
    component->lastPoint = point;
  ++component->numberOfPoints;
  return S_OK;
}

HRESULT VyrQelTopPointServices::InsertEdge(VyrQelTopPoint* point, VyrQelThinAreaEdge* segment,
                                           VyrQelThinAreaEdge* newSegment)
{
  if (!point || !segment || !newSegment || !segment->next || !segment->component)
    BrokenChain();
  newSegment->start = point;
  newSegment->end = segment->end;
  newSegment->component = segment->component;
  newSegment->previous = segment;
  newSegment->next = segment->next;
  segment->next->previous = newSegment;
  segment->next = newSegment;
  segment->end = point;
  if (segment->component->lastSegment == segment)
    segment->component->lastSegment = newSegment;
  return S_OK;
}

HRESULT VyrQelTopPointServices::ComputeWidths2(const VyrQelTopDomain*, int&, int&, double*&, double*&,
                                               VyrQelTopComp**&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::Widths2(int, const double*, VyrQelTopComp**, int, VyrQelTessSupport*,
                                        double*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::CreateProjPoint2(VyrQelTessSupport*, VyrQelTopPoint*, VyrQelThinAreaEdge*,
                                                 double, const double /*projection*/[], VyrQelTopPoint*&,
                                                 VyrQelTopComp*&, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SuppressUselessPoints(VyrQelTopManager*, VyrQelTopComp**, int)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::ReorderPointsInComp(VyrQelTopManager*, VyrQelTopComp**, int)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SetTags2(VyrQelTopManager*, VyrQelTopComp**, int, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::BuildThinArea(VyrQelTopComp**, int, int, VyrQelThinArea**&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::RedefineThinArea(int count, VyrQelThinArea** areas)
{
  if (!areas)
    return E_INVALIDARG;
  // A point stands alone when neither neighbour carries its tag.
  const auto isolated = [](const VyrQelTopPoint* point) {
    return point && (!point->previous || point->previous->areaTag != point->areaTag) &&
           (!point->next || point->next->areaTag != point->areaTag);
  };
  for (int i = 0; i < count; ++i)
  {
    VyrQelThinArea* area = areas[i];
    if (!area || !area->points || area->numberOfPoints != 2)
      continue;
    VyrQelTopPoint* first = area->points[0];
    VyrQelTopPoint* second = area->points[1];
    if (!isolated(first) || !isolated(second))
      continue;
    area->points[0] = first;
    area->points[1] = first;
    area->points[2] = second;
    area->points[3] = second;
    area->numberOfPoints = 4;
  }
  return S_OK;
}

HRESULT VyrQelTopPointServices::FilterThinArea(VyrQelThinArea* area, double size, int& filtered)
{
  filtered = 0;
  if (!area || !area->points)
    return E_FAIL;
  for (int i = 0; i < area->numberOfPoints && i < kVyrQelThinAreaRoom; ++i)
    if (!area->points[i])
      return E_FAIL;
  if (area->numberOfPoints != 4)
    return S_OK;
  VyrQelTopPoint** p = area->points;
  if ((At(p[0]) - At(p[1])).Norm() < size || (At(p[2]) - At(p[3])).Norm() < size)
    filtered = 1;
  return S_OK;
}

HRESULT VyrQelTopPointServices::TestQuadrilateral(const VyrQelTopPoint* a, const VyrQelTopPoint* b,
                                                  const VyrQelTopPoint* c, const VyrQelTopPoint* d, int& convex)
{
  convex = 0;
  if (!a || !b || !c || !d)
    return E_INVALIDARG;
  if (a->angle > kReflexAngle || d->angle > kReflexAngle)
    return S_OK;
  const VyrMathVector normal(a->normal);
  const VyrMathVector pa = At(a);
  const VyrMathVector pb = At(b);
  const VyrMathVector pc = At(c);
  const VyrMathVector pd = At(d);
  const bool signs[4] = {((pa - pd) ^ (pb - pa)) * normal > 0.0, ((pb - pa) ^ (pc - pb)) * normal > 0.0,
                         ((pc - pb) ^ (pd - pc)) * normal > 0.0, ((pd - pc) ^ (pa - pd)) * normal > 0.0};
  convex = signs[0] == signs[1] && signs[1] == signs[2] && signs[2] == signs[3] ? 1 : 0;
  return S_OK;
}

HRESULT VyrQelTopPointServices::SearchQuadrilateral(VyrQelTopManager*, VyrQelThinArea*)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SearchExtremity(VyrQelTopManager*, VyrQelTopPoint*, VyrQelTopPoint*,
                                                VyrQelTopPoint*, VyrQelTopPoint*, VyrQelTopPoint*&,
                                                VyrQelTopPoint*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SearchExtremityByIteration(VyrQelTopManager*, VyrQelTopPoint*,
                                                           VyrQelTopPoint*, VyrQelTopPoint*, VyrQelTopPoint*,
                                                           double /*p*/[], double /*q*/[], int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopPointServices::SetExactExtremity(VyrQelTopManager*, VyrQelThinArea*)
{
  return VYR_NOT_YET("topology services");
}
