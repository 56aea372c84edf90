/*
 * Turns the contours of a domain into rings of linked points and segments and measures the
 * domain's width at those points. ComputeWidths2 discretises each active contour into a component,
 * filtering points before chaining them, and hands the rings to Widths2. That method projects each
 * measured point onto the nearest opposite segment and splits the segment there, so the rings grow
 * while the widths are found. Point and segment chains must stay in step: a point insertion is
 * followed by an edge insertion on the same segment. Inconsistent chains stop the process instead
 * of returning an error.
 */
#include "VyrQelTopPointServices.h"

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelThinArea.h"
#include "VyrQelThinAreaEdge.h"
#include "VyrQelTopComp.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopPoint.h"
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
constexpr double kSharpCorner = 75.0;   // degrees; a sharper corner is its own partner at width 0
constexpr double kAngleTolerance = 1e-6;
constexpr double kNearStart = 0.01;  // a projection closer to a segment's end copies that end
constexpr double kNearEnd = 0.99;

// A broken chain is our own fault and stops the process.
[[noreturn]] void BrokenChain() { VyrFatalErrorSimple("0.", "VyrQelTopPointServices", __LINE__); }

VyrMathVector At(const VyrQelTopPoint* point) { return VyrMathVector(point->coordinates); }
}  // namespace

// The number -1 marks a point that has none yet; SetPositions counts from 1, Widths2 from 0.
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

// Allocates a zeroed array of kVyrQelThinAreaRoom point pointers that belongs to the area from
// then on. The old value of points is overwritten unread, so the record must not still hold an
// array of its own. Unlike the other initialisers, this one sets just the fields named here.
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

// Compares crosswise, first with third and second with fourth, so it tells whether two pairs of
// points span the same two components. Pairs (A, B) and (A, B) match, (A, B) and (B, A) do not.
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

// Numbers follow the one-based list position, and an empty slot still uses one up: a point, a gap
// and a point get 1 and 3.
HRESULT VyrQelTopPointServices::SetPositions(VyrListPtrVyrQelTopPoint& points)
{
  if (points.IsEmpty())
    return E_FAIL;
  for (int i = 1; i <= points.Size(); ++i)
    if (points[i])
      points[i]->number = i;
  return S_OK;
}

// Closes the list into a ring: the last point leads to the first and back. Run FilterPoints before
// this, because an empty slot stops the process and a point deleted afterwards would leave its
// neighbours linked to freed memory. An empty list sets the count to 0 and leaves the end pointers
// as they were.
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
    // With 3 points, point 1 gets 3 as its previous and point 3 gets 1 as its next; a single point
    // is linked to itself.
    point->previous = points[i == 1 ? n : i - 1];
    point->next = points[i == n ? 1 : i + 1];
  }
  return S_OK;
}

// Makes one segment per point, running from it to its next, so a ring of 4 points has 4 segments
// and the last one returns to the first point. The points must have been chained already. The new
// segments are reachable through the component and have to be deleted by whoever takes it apart.
HRESULT VyrQelTopPointServices::CreateAndChainEdges(VyrQelTopComp* component)
{
  if (!component)
    return E_INVALIDARG;
  if (!component->firstPoint)
    return S_OK;
  VyrQelThinAreaEdge* first = nullptr;
  VyrQelThinAreaEdge* last = nullptr;
  VyrQelTopPoint* point = component->firstPoint;
  // The points form a ring, so the walk never meets a null; lastPoint ends it, and the count
  // limits it should lastPoint not turn up.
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
  // Closing the ring means that code walking the segments must stop at lastSegment, not wait for a
  // null next.
  first->previous = last;
  last->next = first;
  component->firstSegment = first;
  component->lastSegment = last;
  return S_OK;
}

// Owns the records in the list for the length of the call: a dropped point is deleted, so nothing
// else may still point to it. Of two coinciding points the later one stays. Where one edge ends
// and the next begins, the surviving record is therefore the one that carries the next edge's use
// and abscissa.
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
      // The slot is emptied instead of removed, so the indices of the points still to be visited
      // do not shift during the loop.
      points.Set(before, nullptr);
    }
  }
  while (points.RemoveValue(nullptr) > 0)
  {}
  return S_OK;
}

// The caller provides the component and later releases the coordinates with delete[]. The points
// stay linked to the component after the list is gone. On failure the records made so far remain
// in the list, and the caller has to delete them, as ComputeWidths2 does.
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
      // An edge used against its own direction is read backwards, so the points follow the
      // contour: with 4 points, k = 0 reads point 3.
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
  // The list counts from 1 and the array from 0, so point i starts at 3 * (i - 1).
  for (int i = 1; i <= count; ++i)
    std::copy_n(points[i]->coordinates, 3, coordinates + 3 * (i - 1));
  ChainPointsInContour(component, points);
  return CreateAndChainEdges(component);
}

// Links the point between the two ends of the segment but leaves the segment itself as it is.
// InsertEdge must follow with the same point and segment, or the segment would still span both
// halves.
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
  // On the closing segment, from the last point back to the first, the new point becomes the last
  // one; the first point keeps its place.
  if (component->lastPoint == start)
    component->lastPoint = point;
  ++component->numberOfPoints;
  return S_OK;
}

// Splits A to B at the point P: the given segment becomes A to P and the new one takes P to B.
// Call it after InsertPoint, which still needs the old end B.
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
  // The old neighbour is relinked before segment->next changes, since that pointer is the way to
  // it. The end was copied above for the same reason.
  segment->next->previous = newSegment;
  segment->next = newSegment;
  segment->end = point;
  if (segment->component->lastSegment == segment)
    segment->component->lastSegment = newSegment;
  return S_OK;
}

// Gives the caller the coordinates, widths and components, the latter with their chains of points
// and segments. A contour that cannot be discretised leaves a null in components, so walk that
// array with a null check and do not take numberOfComponents as the number of usable entries.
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
  // Counted before coinciding points are filtered out, so total sizes the array while count grows
  // by what really remains.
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
        // The last segment's next is the first one, already deleted by then, so the walk has to
        // end here.
        VyrQelThinAreaEdge* next = segment == component->lastSegment ? nullptr : segment->next;
        delete segment;
        segment = next;
      }
      delete component;
      delete[] xyz;
      continue;
    }
    components[i] = component;
    // Coordinates are packed in component order without a gap for a skipped contour. Widths2
    // depends on this order to match its normals to the chained points.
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

// First numbers the chained points and gives them normal, angle and bisector, then looks for the
// nearest opposite segment of each and splits it at the foot. It changes the components, so a
// second run would start from rings that already contain projections. The coordinates must hold
// the points in the order of the chains.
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
      // The position in the walk doubles as the index into normals, hence the stop when the chains
      // hold more points than count.
      const int number = static_cast<int>(order.size());
      if (number >= count)
        BrokenChain();
      std::copy_n(normals.data() + 3 * number, 3, point->normal);
      VyrMathVector bisector;
      if (point->previous && point->next)
      {
        const VyrMathVector normal(point->normal);
        // Swept from the next point to the previous one about the normal, which gives the angle on
        // the material side: 180 on a straight run, more at a reentrant corner.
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
        // Normals that cancel (the chain turns straight back): look along the way in.
        if (bisector.Norm() < kEps)
          bisector = At(point) - At(point->previous);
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
  // New projections are numbered after the original points: with 10 points, 0 to 9, the first
  // projection gets 10. They are not added to order, so the loop below is not disturbed by the
  // growing chains.
  int counter = static_cast<int>(order.size());
  int slot = 0;
  for (std::size_t i = 0; i < order.size(); ++i)
  {
    VyrQelTopPoint* point = order[i];
    if (point->projection == 1 || point->next == point || slot >= count)
      continue;
    // The slot moves on just for points that get past the test above, so widths are packed in the
    // order of measuring. The reference starts at the largest double and keeps it when no opposite
    // segment is found.
    double& width = widths[slot++];
    // A corner of 60 degrees gets width 0 and no projection; one of 80 is searched like the rest.
    if (point->angle < kSharpCorner)
    {
      width = 0.0;
      point->partner = point;
      continue;
    }
    const VyrMathVector bisectorEnd = At(point) + bisectors[i];
    // Degrees by which both ends of a segment may lie on the same side of the bisector: 45 for a
    // reentrant corner of 270, otherwise 1.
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
        // Segments ending at the point have their foot on it and say nothing about the opposite
        // side.
        if (segment->start != point && segment->end != point)
        {
          bool inside = true;
          // A segment whose box, grown by the best width so far, misses the point cannot be
          // nearer. The first segments pass, as the width is still the largest double.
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
          // A foot on the point itself is refused too. This happens when a projection was copied
          // from this point earlier: the segment starting at the copy touches the same place
          // without having the point as its end.
          if (inside &&
              VyrQelMath::ProjectPointOnSegment(segment->start->coordinates, segment->end->coordinates,
                                                point->coordinates, 0.0, t, u, foot, square) == 0 &&
              square >= kEps)
          {
            const double distance = std::sqrt(square);
            double seen = VyrQelMath::GetAngle(point->coordinates, bisectorEnd.Data(), foot, point->normal,
                                               kAngleTolerance);
            // Makes the angle independent of the side: 300 becomes 60, so one comparison with 90
            // tells whether the foot lies in front.
            if (seen > 180.0)
              seen = 360.0 - seen;
            const double e1 = SideAngle(point, bisectorEnd.Data(), segment->start->coordinates);
            const double e2 = SideAngle(point, bisectorEnd.Data(), segment->end->coordinates);
            // Ends at 20 and 50 degrees with threshold 1 put the segment off to one side and rule
            // it out. Ends at -10 and 30 have a negative product: the segment crosses the bisector
            // and stays a candidate.
            const bool oneSide = e1 * e2 > 0.0 && std::fabs(e1) > threshold && std::fabs(e2) > threshold;
            // The strict comparison keeps the first of two equally near segments.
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
    // Splitting waits until the search is over, so the rings do not change under the walk. This
    // call links the new point using the segment's old end, and InsertEdge then shortens the
    // segment.
    CreateProjPoint2(support, point, best, bestParameter, bestFoot, projection, component, counter);
    auto* split = new (std::nothrow) VyrQelThinAreaEdge{};
    if (!split)
      BrokenChain();
    InsertEdge(projection, best, split);
    result = S_OK;
  }
  return result;
}

// Makes the point that faces the measured one on the opposite segment, ties the two as partners
// and links it into the point chain. The segment is left for the caller to split. The new point's
// component is handed back along with it.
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
  // Takes over what describes the place, including the source number, so a copy can be traced to
  // the original point. Its own number, partner and links are set separately, and its level is one
  // below the original's.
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
  // The counter belongs to the caller and moves on with each projection, so numbers stay distinct
  // over a whole run of Widths2.
  created->number = counter++;
  // Parameter 0.004 copies the start and 0.995 the end, which avoids a sliver between a corner and
  // its projection; 0.5 makes a new place. The width measured before still refers to the true
  // foot.
  if (parameter < kNearStart)
    copy(a);
  else if (parameter >= kNearEnd)
    copy(b);
  else
  {
    std::copy_n(projection, 3, created->coordinates);
    // Inside a segment the contour runs straight, so the angle is 180 and no neighbours are needed
    // to find it.
    created->angle = 180.0;
    created->segmentParameter = parameter;
    created->component = a->component ? a->component : b->component;
    created->sourceNumber = created->number;
    DirectionAt(support, projection, created->normal);
  }
  if (!created->component)
    BrokenChain();
  // Marks the point so that Widths2 does not measure a width from it.
  created->projection = 1;
  created->partner = point;
  point->partner = created;
  InsertPoint(created, segment);
  component = created->component;
  newPoint = created;
  return S_OK;
}
