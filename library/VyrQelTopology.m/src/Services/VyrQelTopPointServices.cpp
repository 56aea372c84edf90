#include "VyrQelTopPointServices.h"

#include "VyrFatalError.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelThinArea.h"
#include "VyrQelThinAreaEdge.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopComp.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPoint.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kEps = 2.220446049250313e-16;
constexpr double kReflexAngle = 270.0;  // beyond it a corner of a quadrilateral makes it concave
constexpr double kSharpCorner = 75.0;   // degrees; a sharper corner is its own partner at width 0
constexpr double kAngleTolerance = 1e-6;
constexpr double kNearStart = 0.01;  // a projection closer to a segment's end copies that end
constexpr double kNearEnd = 0.99;
constexpr int kWideningSteps = 20;
constexpr int kSamples = 250;       // along the sides beyond a thin area's end
constexpr double kParallel = 0.01;  // of 1 - cosine between the widths at an end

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
                                              const VyrQelTopPoint* third, const VyrQelTopPoint* fourth,
                                              int& same)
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

HRESULT VyrQelTopPointServices::ChainPointsInContour(VyrQelTopComp*& component,
                                                     VyrListPtrVyrQelTopPoint& points)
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
    return VYR_FAIL("the component gave no segment");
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
  {}
  return S_OK;
}

HRESULT VyrQelTopPointServices::GetContourDiscretization(const VyrQelTopDomainContour* contour, int,
                                                         int& count, double*& coordinates,
                                                         VyrQelTopComp*& component,
                                                         VyrListPtrVyrQelTopPoint& points)
{
  points.RemoveAll();
  count = 0;
  coordinates = nullptr;
  if (!contour || !component)
    return E_INVALIDARG;
  int n = 0;
  if (FAILED(VyrQelTopMath::GetContourNbPoints(contour, n)) || n < 1)
    return VYR_FAIL("the contour has no points");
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
    return VYR_FAIL("no point of the contour is left after filtering");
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

HRESULT VyrQelTopPointServices::ComputeWidths2(const VyrQelTopDomain* domain, int& count,
                                               int& numberOfComponents, double*& coordinates, double*& widths,
                                               VyrQelTopComp**& components)
{
  count = 0;
  numberOfComponents = 0;
  coordinates = nullptr;
  widths = nullptr;
  components = nullptr;
  if (!domain)
    return E_INVALIDARG;
  VyrQelTopManager* manager = domain->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the topology has no tessellated support");
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  if (contours.Size() < 1)
    return VYR_FAIL("the domain has no active contour");
  int total = 0;
  for (const VyrQelTopDomainContour* contour : VyrTyped<const VyrQelTopDomainContour>(contours))
  {
    int points = 0;
    VyrQelTopMath::GetContourNbPoints(contour, points);
    total += points;
  }
  if (total < 1)
    return VYR_FAIL("the domain's contours have no points");
  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(total)];
  components = new (std::nothrow) VyrQelTopComp*[static_cast<std::size_t>(contours.Size())]();
  if (!coordinates || !components)
  {
    delete[] coordinates;
    delete[] components;
    coordinates = nullptr;
    components = nullptr;
    return E_OUTOFMEMORY;
  }
  numberOfComponents = contours.Size();
  for (int i = 0; i < numberOfComponents; ++i)
  {
    auto* component = new VyrQelTopComp{};
    VyrListPtrVyrQelTopPoint points;
    int n = 0;
    double* xyz = nullptr;
    const HRESULT hr = GetContourDiscretization(static_cast<const VyrQelTopDomainContour*>(contours.GetAt(i)),
                                                0, n, xyz, component, points);
    if (FAILED(hr) || n < 1 || !component->firstPoint)
    {
      for (VyrQelTopPoint* point : points)
        delete point;
      for (VyrQelThinAreaEdge* segment = component->firstSegment; segment;)
      {
        VyrQelThinAreaEdge* next = segment == component->lastSegment ? nullptr : segment->next;
        delete segment;
        segment = next;
      }
      delete component;
      delete[] xyz;
      continue;
    }
    components[i] = component;
    std::copy_n(xyz, 3 * n, coordinates + 3 * count);
    count += n;
    delete[] xyz;
  }
  widths = new (std::nothrow) double[static_cast<std::size_t>(std::max(count, 1))];
  if (!widths)
    return E_OUTOFMEMORY;
  return Widths2(count, coordinates, components, numberOfComponents, support, widths);
}

namespace
{
// The support's direction at a place; zero when it cannot be evaluated.
void DirectionAt(VyrQelTessSupport* support, const double xyz[3], double direction[3])
{
  direction[0] = direction[1] = direction[2] = 0.0;
  VyrQel2DPointOnSupport located(support, xyz);
  located.LocateOnSupport(nullptr, 0);
  located.EvalDirection(direction);
}

// The angle of a place seen from a point, measured from the point's bisector, in (-180, 180].
double SideAngle(const VyrQelTopPoint* point, const double bisectorEnd[3], const double place[3])
{
  const double angle =
      VyrQelMath::GetAngle(point->coordinates, bisectorEnd, place, point->normal, kAngleTolerance);
  return angle > 180.0 ? angle - 360.0 : angle;
}
}  // namespace

HRESULT VyrQelTopPointServices::Widths2(int count, const double* coordinates, VyrQelTopComp** components,
                                        int numberOfComponents, VyrQelTessSupport* support, double*& widths)
{
  if (count < 3 || !coordinates || !components || !support || !widths)
    return E_INVALIDARG;
  std::vector<double> normals(3 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    widths[i] = std::numeric_limits<double>::max();
    DirectionAt(support, coordinates + 3 * i, normals.data() + 3 * i);
  }

  // Numbers, angles, normals and bisectors in component order.
  std::vector<VyrQelTopPoint*> order;
  std::vector<VyrMathVector> bisectors;
  for (int c = 0; c < numberOfComponents; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    VyrQelTopPoint* point = component->firstPoint;
    for (int guard = 0; guard < component->numberOfPoints; ++guard)
    {
      if (!point)
        BrokenChain();
      const int number = static_cast<int>(order.size());
      if (number >= count)
        BrokenChain();
      std::copy_n(normals.data() + 3 * number, 3, point->normal);
      VyrMathVector bisector;
      if (point->previous && point->next)
      {
        const VyrMathVector normal(point->normal);
        point->angle = VyrQelMath::GetAngle(point->coordinates, point->next->coordinates,
                                            point->previous->coordinates, point->normal, kAngleTolerance);
        // Contours run with their material on the left about the support normal, so the normal
        // crossed with the way in and the way out points into the domain.
        VyrMathVector before = normal ^ (At(point) - At(point->previous));
        VyrMathVector after = normal ^ (At(point->next) - At(point));
        if (before.Norm() > 0.0)
          before *= 1.0 / before.Norm();
        if (after.Norm() > 0.0)
          after *= 1.0 / after.Norm();
        bisector = before + after;
        if (bisector.Norm() < kEps)
          bisector = before;
        if (bisector.Norm() > 0.0)
          bisector *= 1.0 / bisector.Norm();
      }
      point->number = number;
      point->sourceNumber = number;
      order.push_back(point);
      bisectors.push_back(bisector);
      if (point == component->lastPoint)
        break;
      point = point->next;
    }
  }

  HRESULT result = S_OK;
  int counter = static_cast<int>(order.size());
  int slot = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
  {
    VyrQelTopPoint* point = order[i];
    if (point->projection == 1 || point->next == point || slot >= count)
      continue;
    double& width = widths[slot++];
    if (point->angle < kSharpCorner)
    {
      width = 0.0;
      point->partner = point;
      continue;
    }
    const VyrMathVector bisectorEnd = At(point) + bisectors[i];
    const double threshold = point->angle > 180.0 ? 0.5 * (point->angle - 180.0) : 1.0;
    VyrQelThinAreaEdge* best = nullptr;
    double bestParameter = 0.0;
    double bestFoot[3] = {0.0, 0.0, 0.0};
    for (int c = 0; c < numberOfComponents; ++c)
    {
      VyrQelTopComp* component = components[c];
      if (!component || !component->firstSegment)
        continue;
      VyrQelThinAreaEdge* segment = component->firstSegment;
      while (segment)
      {
        if (!segment->start || !segment->end)
          BrokenChain();
        if (segment->start != point && segment->end != point)
        {
          bool inside = true;
          for (int k = 0; k < 3 && inside; ++k)
          {
            const double low = std::min(segment->start->coordinates[k], segment->end->coordinates[k]);
            const double high = std::max(segment->start->coordinates[k], segment->end->coordinates[k]);
            inside = point->coordinates[k] >= low - width && point->coordinates[k] <= high + width;
          }
          double t = 0.0;
          double u = 0.0;
          double foot[3];
          double square = 0.0;
          if (inside &&
              VyrQelMath::ProjectPointOnSegment(segment->start->coordinates, segment->end->coordinates,
                                                point->coordinates, 0.0, t, u, foot, square) == 0 &&
              square >= kEps)
          {
            const double distance = std::sqrt(square);
            double seen = VyrQelMath::GetAngle(point->coordinates, bisectorEnd.Data(), foot, point->normal,
                                               kAngleTolerance);
            if (seen > 180.0)
              seen = 360.0 - seen;
            const double e1 = SideAngle(point, bisectorEnd.Data(), segment->start->coordinates);
            const double e2 = SideAngle(point, bisectorEnd.Data(), segment->end->coordinates);
            const bool oneSide = e1 * e2 > 0.0 && std::fabs(e1) > threshold && std::fabs(e2) > threshold;
            if (distance < width && seen <= 90.0 && !oneSide)
            {
              width = distance;
              best = segment;
              bestParameter = t;
              std::copy_n(foot, 3, bestFoot);
            }
          }
        }
        segment = segment == component->lastSegment ? nullptr : segment->next;
      }
    }
    if (!best)
    {
      result = E_INVALIDARG;
      continue;
    }
    VyrQelTopPoint* projection = nullptr;
    VyrQelTopComp* component = nullptr;
    CreateProjPoint2(support, point, best, bestParameter, bestFoot, projection, component, counter);
    auto* split = new (std::nothrow) VyrQelThinAreaEdge{};
    if (!split)
      BrokenChain();
    InsertEdge(projection, best, split);
    result = S_OK;
  }
  return result;
}

HRESULT VyrQelTopPointServices::CreateProjPoint2(VyrQelTessSupport* support, VyrQelTopPoint* point,
                                                 VyrQelThinAreaEdge* segment, double parameter,
                                                 const double projection[], VyrQelTopPoint*& newPoint,
                                                 VyrQelTopComp*& component, int& counter)
{
  newPoint = nullptr;
  if (!point || !segment || !segment->start || !segment->end || !projection)
    BrokenChain();
  VyrQelTopPoint* a = segment->start;
  VyrQelTopPoint* b = segment->end;
  auto* created = new (std::nothrow) VyrQelTopPoint{};
  if (!created)
    BrokenChain();
  Init(created);
  const auto copy = [created](const VyrQelTopPoint* from) {
    std::copy_n(from->coordinates, 3, created->coordinates);
    std::copy_n(from->normal, 3, created->normal);
    created->segmentParameter = from->segmentParameter;
    created->abscissa = from->abscissa;
    created->angle = from->angle;
    created->edgeUse = from->edgeUse;
    created->component = from->component;
    created->sourceNumber = from->sourceNumber;
    created->level = from->level - 1;
  };
  created->number = counter++;
  if (parameter < kNearStart)
    copy(a);
  else if (parameter >= kNearEnd)
    copy(b);
  else
  {
    std::copy_n(projection, 3, created->coordinates);
    created->angle = 180.0;
    created->segmentParameter = parameter;
    created->component = a->component ? a->component : b->component;
    created->sourceNumber = created->number;
    DirectionAt(support, projection, created->normal);
  }
  if (!created->component)
    BrokenChain();
  created->projection = 1;
  created->partner = point;
  point->partner = created;
  InsertPoint(created, segment);
  component = created->component;
  newPoint = created;
  return S_OK;
}

namespace
{
// The simplification size of the manager's global specifications; false without them.
bool SimplificationSize(VyrQelTopManager* manager, double& size)
{
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return false;
  size = specifications->GetSimplificationSize();
  return true;
}

// Distance of a point to its partner, -1 without partner.
double ToPartner(const VyrQelTopPoint* point)
{
  return point->partner ? (At(point) - At(point->partner)).Norm() : -1.0;
}

// Takes a point out of its chain and frees it; its partner forgets it.
void RemovePoint(VyrQelTopComp* component, VyrQelTopPoint* point)
{
  if (point->partner && point->partner != point && point->partner->partner == point)
    point->partner->partner = nullptr;
  point->previous->next = point->next;
  point->next->previous = point->previous;
  if (component->firstPoint == point)
    component->firstPoint = point->next;
  if (component->lastPoint == point)
    component->lastPoint = point->previous;
  --component->numberOfPoints;
  delete point;
}
}  // namespace

HRESULT VyrQelTopPointServices::SuppressUselessPoints(VyrQelTopManager* manager, VyrQelTopComp** components,
                                                      int count)
{
  double s = 0.0;
  if (!components)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    VyrQelTopPoint* p = component->firstPoint;
    while (p && component->numberOfPoints > 2 && p != component->lastPoint)
    {
      if (!p->previous || !p->next)
        BrokenChain();
      VyrQelTopPoint* q = p->next;
      if (!p->partner || (At(p) - At(q)).Norm() >= kEps)
      {
        p = q;
        continue;
      }
      const double d1 = ToPartner(p);
      const double d2 = ToPartner(q);
      VyrQelTopPoint* removed = nullptr;
      if (d1 < s && (d2 > s || !q->partner))
        removed = q;
      else if (d1 > s && d2 < s)
        removed = p;
      if (!removed)
      {
        p = q;
        continue;
      }
      // Two points back, but never before the start of the chain.
      VyrQelTopPoint* resume = p;
      for (int step = 0; step < 2 && resume != component->firstPoint; ++step)
        resume = resume->previous;
      if (resume == removed)
        resume = removed == component->firstPoint ? removed->next : removed->previous;
      RemovePoint(component, removed);
      p = resume;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopPointServices::ReorderPointsInComp(VyrQelTopManager* manager, VyrQelTopComp** components,
                                                    int count)
{
  double s = 0.0;
  if (!components)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component)
      continue;
    VyrQelTopPoint* first = component->firstPoint;
    if (!first)
      return VYR_FAIL("a component has no first point");
    if (first->partner && ToPartner(first) > s)
      continue;
    VyrQelTopPoint* start = nullptr;
    VyrQelTopPoint* lastFree = nullptr;
    VyrQelTopPoint* point = first;
    for (int guard = 0; guard <= component->numberOfPoints; ++guard)
    {
      if (!point)
        BrokenChain();
      if (point->partner && ToPartner(point) > s)
      {
        start = point;
        break;
      }
      if (point == component->lastPoint)
      {
        start = point->partner ? lastFree : point;
        break;
      }
      if (!point->partner)
        lastFree = point;
      point = point->next;
    }
    if (start)
    {
      component->firstPoint = start;
      component->lastPoint = start->previous;
    }
  }
  return S_OK;
}

HRESULT VyrQelTopPointServices::SetTags2(VyrQelTopManager* manager, VyrQelTopComp** components, int count,
                                         int& numberOfAreas)
{
  numberOfAreas = 0;
  double s = 0.0;
  if (!components)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  int areas = 0;
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    bool previousWide = true;
    VyrQelTopPoint* point = component->firstPoint;
    for (int guard = 0; guard < component->numberOfPoints; ++guard)
    {
      if (!point)
        BrokenChain();
      if (point->partner)
      {
        const bool narrow = ToPartner(point) <= s;
        const bool untagged = point->areaTag == 0 && point->partner->areaTag == 0;
        if (narrow && previousWide && untagged)
          ++areas;
        if (narrow && untagged)
          point->areaTag = point->partner->areaTag = areas;
        previousWide = !narrow;
      }
      else if (point->previous && point->previous->partner)
      {
        const VyrQelTopPoint* before = point->previous;
        if ((At(point) - At(before)).Norm() <= s && (At(point) - At(before->partner)).Norm() <= s)
          point->areaTag = before->areaTag;
      }
      if (point == component->lastPoint)
        break;
      point = point->next;
    }
  }
  numberOfAreas = areas;
  return S_OK;
}

HRESULT VyrQelTopPointServices::BuildThinArea(VyrQelTopComp** components, int count, int numberOfAreas,
                                              VyrQelThinArea**& areas)
{
  areas = nullptr;
  if (numberOfAreas <= 0)
    return S_FALSE;
  if (!components)
    return E_INVALIDARG;
  areas = new (std::nothrow) VyrQelThinArea*[static_cast<std::size_t>(numberOfAreas)]();
  if (!areas)
    return E_OUTOFMEMORY;
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    VyrQelTopPoint* point = component->firstPoint;
    for (int guard = 0; guard < component->numberOfPoints; ++guard)
    {
      if (!point || !point->next || !point->previous)
        BrokenChain();
      const int tag = point->areaTag;
      if (tag > 0 && tag <= numberOfAreas)
      {
        VyrQelThinArea*& area = areas[tag - 1];
        if (!area)
        {
          area = new VyrQelThinArea{};
          InitThinArea(area);
          area->points[0] = point;
          area->numberOfPoints = 1;
          if (point->component && point->partner && point->partner->component)
          {
            area->firstComponent = point->component;
            area->secondComponent = point->partner->component;
          }
        }
        else if ((point->next->areaTag != tag || point->previous->areaTag != tag) &&
                 area->numberOfPoints < kVyrQelThinAreaRoom)
          area->points[area->numberOfPoints++] = point;
      }
      if (point == component->lastPoint)
        break;
      point = point->next;
    }
  }
  return S_OK;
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
    return VYR_FAIL("the thin area has no points");
  for (int i = 0; i < area->numberOfPoints && i < kVyrQelThinAreaRoom; ++i)
    if (!area->points[i])
      return VYR_FAIL("a point of the thin area is null");
  if (area->numberOfPoints != 4)
    return S_OK;
  VyrQelTopPoint** p = area->points;
  if ((At(p[0]) - At(p[1])).Norm() < size || (At(p[2]) - At(p[3])).Norm() < size)
    filtered = 1;
  return S_OK;
}

HRESULT VyrQelTopPointServices::TestQuadrilateral(const VyrQelTopPoint* a, const VyrQelTopPoint* b,
                                                  const VyrQelTopPoint* c, const VyrQelTopPoint* d,
                                                  int& convex)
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

namespace
{
// The neighbour of a point before or after it, passing over neighbours that coincide with it.
VyrQelTopPoint* Neighbour(const VyrQelTopPoint* point, bool before)
{
  VyrQelTopPoint* next = before ? point->previous : point->next;
  for (int guard = 0; next && next != point && (At(next) - At(point)).Norm() < kEps && guard < 1000; ++guard)
    next = before ? next->previous : next->next;
  return next == point ? nullptr : next;
}

// Widens the pair (first, second) while the pair beyond it stays narrower than s and grows.
HRESULT Widen(VyrQelTopPoint*& first, VyrQelTopPoint*& second, bool firstBackwards, int tag, double s)
{
  for (int step = 0; step < kWideningSteps; ++step)
  {
    VyrQelTopPoint* a = Neighbour(first, firstBackwards);
    VyrQelTopPoint* b = Neighbour(second, !firstBackwards);
    if (!a || !b)
      return E_FAIL;
    const double wider = (At(a) - At(b)).Norm();
    if (wider >= s || wider <= (At(first) - At(second)).Norm())
      break;
    a->areaTag = tag;
    b->areaTag = tag;
    first = a;
    second = b;
  }
  return S_OK;
}

// The first pair along the sides a -> b and c -> d wider than s; false when none is.
bool SampleSides(const VyrQelTopPoint* a, const VyrQelTopPoint* b, const VyrQelTopPoint* c,
                 const VyrQelTopPoint* d, double s, VyrMathVector& p, VyrMathVector& q)
{
  for (int k = 1; k <= kSamples; ++k)
  {
    const double t = static_cast<double>(k) / kSamples;
    p = At(a) + t * (At(b) - At(a));
    q = At(c) + t * (At(d) - At(c));
    if ((q - p).Norm() > s)
      return true;
  }
  return false;
}

// A point placed at `where`, standing for `from` on its chain.
VyrQelTopPoint* EndPoint(const VyrQelTopPoint* from, const VyrMathVector& where)
{
  auto* point = new (std::nothrow) VyrQelTopPoint{};
  if (!point)
    return nullptr;
  point->number = -1;
  for (int k = 0; k < 3; ++k)
    point->coordinates[k] = where[k];
  point->abscissa = from->abscissa;
  point->edgeUse = from->edgeUse;
  point->areaTag = from->areaTag;
  point->component = from->component;
  point->sourceNumber = from->sourceNumber;
  return point;
}

// Links a point between two neighbours of a chain; after `before` when that was the last point.
void LinkBetween(VyrQelTopPoint* before, VyrQelTopPoint* point, VyrQelTopPoint* after)
{
  before->next = point;
  point->previous = before;
  point->next = after;
  after->previous = point;
  if (VyrQelTopComp* component = point->component)
  {
    if (component->lastPoint == before)
      component->lastPoint = point;
    ++component->numberOfPoints;
  }
}
}  // namespace

HRESULT VyrQelTopPointServices::SearchQuadrilateral(VyrQelTopManager* manager, VyrQelThinArea* area)
{
  double s = 0.0;
  if (!area || !area->points)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  VyrQelTopPoint** p = area->points;
  if (area->numberOfPoints == 2)
  {
    if (!p[0] || !p[1])
      return VYR_FAIL("the two-point area lacks a point");
    return Widen(p[0], p[1], true, p[0]->areaTag, s);
  }
  if (area->numberOfPoints == 4)
  {
    for (int i = 0; i < 4; ++i)
      if (!p[i])
        return VYR_FAIL("the four-point area lacks a point");
    if (FAILED(Widen(p[0], p[3], true, p[0]->areaTag, s)))
      return VYR_FAIL("the area's first pair could not be widened");
    return Widen(p[2], p[1], true, p[2]->areaTag, s);
  }
  return S_FALSE;
}

HRESULT VyrQelTopPointServices::SearchExtremity(VyrQelTopManager* manager, VyrQelTopPoint* a,
                                                VyrQelTopPoint* b, VyrQelTopPoint* c, VyrQelTopPoint* d,
                                                VyrQelTopPoint*& newP, VyrQelTopPoint*& newQ)
{
  newP = nullptr;
  newQ = nullptr;
  if (!a || !b || !c || !d)
    return E_INVALIDARG;
  double s = 0.0;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  const double w0 = (At(c) - At(a)).Norm();
  if (w0 > s)
    return S_FALSE;
  const double w1 = (At(d) - At(b)).Norm();
  if (w1 - w0 < kEps)
    return S_FALSE;
  VyrMathVector p;
  VyrMathVector q;
  VyrMathVector across = At(c) - At(a);
  VyrMathVector beyond = At(d) - At(b);
  const double dot = w0 > 0.0 ? (across * (1.0 / w0)) * (beyond * (1.0 / w1)) : 0.0;
  if (std::fabs(1.0 - dot) > kParallel)
  {
    if (!SampleSides(a, b, c, d, s, p, q))
      return S_FALSE;
  }
  else
  {
    const double t = (s - w0) / (w1 - w0);
    p = At(a) + t * (At(b) - At(a));
    q = At(c) + t * (At(d) - At(c));
  }
  VyrQelTopPoint* first = EndPoint(a, p);
  VyrQelTopPoint* second = first ? EndPoint(c, q) : nullptr;
  if (!first || !second)
  {
    delete first;
    return E_OUTOFMEMORY;
  }
  LinkBetween(b, first, a);
  LinkBetween(c, second, d);
  newP = first;
  newQ = second;
  return S_OK;
}

HRESULT VyrQelTopPointServices::SearchExtremityByIteration(VyrQelTopManager* manager, VyrQelTopPoint* a,
                                                           VyrQelTopPoint* b, VyrQelTopPoint* c,
                                                           VyrQelTopPoint* d, double p[], double q[],
                                                           int& found)
{
  found = 0;
  if (!a || !b || !c || !d || !p || !q)
    return E_INVALIDARG;
  double s = 0.0;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  VyrMathVector first;
  VyrMathVector second;
  found = SampleSides(a, b, c, d, s, first, second) ? 1 : 0;
  for (int k = 0; k < 3; ++k)
  {
    p[k] = first[k];
    q[k] = second[k];
  }
  return S_OK;
}

HRESULT VyrQelTopPointServices::SetExactExtremity(VyrQelTopManager* manager, VyrQelThinArea* area)
{
  if (!area || !area->points)
    return VYR_FAIL("the thin area has no points");
  HRESULT result = SearchQuadrilateral(manager, area);
  // One end of the area: the pair (first, second) and the pair beyond it.
  const auto end = [manager, &result](VyrQelTopPoint*& first, VyrQelTopPoint*& second) {
    if (!first || !second || !first->previous || !second->next)
      return VYR_FAIL("an end pair of the area lacks a point or its neighbour");
    VyrQelTopPoint* b = first->previous;
    VyrQelTopPoint* d = second->next;
    if ((At(b) - At(d)).Norm() <= (At(first) - At(second)).Norm())
      return S_OK;
    int convex = 0;
    TestQuadrilateral(first, b, d, second, convex);
    if (!convex)
      return S_OK;
    VyrQelTopPoint* p = nullptr;
    VyrQelTopPoint* q = nullptr;
    result = SearchExtremity(manager, first, b, second, d, p, q);
    if (p && q)
    {
      first = p;
      second = q;
    }
    return S_OK;
  };
  VyrQelTopPoint** points = area->points;
  if (area->numberOfPoints == 2)
  {
    if (FAILED(end(points[0], points[1])))
      return VYR_FAIL("the area's end pair could not be set");
  }
  else if (area->numberOfPoints == 4)
  {
    if (FAILED(end(points[0], points[3])) || FAILED(end(points[2], points[1])))
      return VYR_FAIL("one of the area's end pairs could not be set");
  }
  return result;
}
