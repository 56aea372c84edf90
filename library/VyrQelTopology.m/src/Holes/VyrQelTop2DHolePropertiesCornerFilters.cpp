/*
 * Thins out the corners proposed on the edges of one contour, then shifts some of the survivors,
 * working in place on a map from edge use to an array of corner records. ComputeCornersHeuristic
 * runs the passes in a fixed order and ends with a branch: angle removal and spreading for a
 * contour that is not a hole, the oblong adjustment for a hole. A dropped corner first leaves an
 * empty slot, and the removal passes compact their arrays so that the next pass can read adjacent
 * slots as adjacent corners. The moving passes keep the arrays as they are and write new
 * coordinates into the records. Each pass reports its result through a counter that is traced at
 * the end.
 */
#include "VyrQelTop2DHoleProperties.h"

#include "VyrMathOBB.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// The filters and moves that clean the raw corners of a contour before they become sub-geometries,
// each measured against the minimum mesh size m and the mesh size s.

namespace
{
using Record = VyrQelTop2DHoleProperties::SideAttribute;

constexpr double kLargeRadius = 18.0;  // a length in model units, not scaled
constexpr double kLargeRadiusSizes = 2.5;
constexpr double kStraightCorner = 160.0;  // degrees: a corner where the curve runs nearly straight

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

// Accepts an empty slot and answers false for it, so loops can pass a slot that was cleared
// earlier in the same pass. Merged curved sides count as curved here, while
// MoveCornersGeometryFollowUp tests for CurvedSide alone.
bool IsCurved(const Record* record)
{
  return record && (record->type == VyrQelTop2DHoleProperties::CurvedSide ||
                    record->type == VyrQelTop2DHoleProperties::MergedCurvedSide);
}

// An entry of the corner map: the edge use, its edge and its corners.
struct Entry
{
  VyrQelTopEdgeUse* use = nullptr;
  VyrQelTopEdge* edge = nullptr;
  VyrQelArrayOfPtr* corners = nullptr;
};

// Map positions run from 0. When the lookup fails the entry keeps its null members, which is why
// callers test edge or corners before use. A non-null edge implies a non-null use, since the edge
// is read from it.
Entry EntryAt(const VyrQelMapOfObject& map, int k)
{
  Entry entry;
  const void* key = nullptr;
  void* value = nullptr;
  if (!map.GetElement(k, key, value))
    return entry;
  entry.use = static_cast<VyrQelTopEdgeUse*>(const_cast<void*>(key));
  entry.edge = entry.use ? entry.use->GetEdge() : nullptr;
  entry.corners = static_cast<VyrQelArrayOfPtr*>(value);
  return entry;
}

// Corner arrays are indexed from 1 to Size(), unlike the map, whose positions start at 0.
Record* CornerAt(const VyrQelArrayOfPtr& corners, int i) { return static_cast<Record*>(corners[i]); }

// Clears the slot; a corner made at a side extremity is freed, the others belong to the side map.
void RemoveCorner(VyrQelArrayOfPtr& corners, int i)
{
  Record* record = CornerAt(corners, i);
  if (record && record->type == VyrQelTop2DHoleProperties::CornerPoint)
    delete record;
  // The slot is emptied, not taken out, so the indices of a loop over the array stay valid until
  // Compact is called. Any pointer to the record read before this call must not be used
  // afterwards, because the record may be gone.
  corners[i] = nullptr;
}

void Compact(VyrQelArrayOfPtr& corners)
{
  // Runs from the last slot down, so taking one out does not shift the slots still to be visited.
  for (int i = corners.Size(); i >= 1; --i)
    if (!corners[i])
      corners.RemovePosition(i);
}

double Abscissa(const VyrQelTessCurve* curve, const double* point)
{
  double closest[3];
  // The start value -1 is the mark for "no position on the curve"; callers test for a negative
  // abscissa.
  double abscissa = -1.0;
  double distance = 0.0;
  curve->ClosestPoint(point, closest, abscissa, distance);
  return abscissa;
}

double DistanceToCurve(const VyrQelTessCurve* curve, const double* point, double* closest)
{
  double abscissa = 0.0;
  double distance = 0.0;
  curve->ClosestPoint(point, closest, abscissa, distance);
  return distance;
}

// The length accumulated up to the last point of the tessellation, whose points are numbered from
// 0. It is the upper bound for the abscissas given to PointAt.
double CurveLength(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

void PointAt(const VyrQelTessCurve* curve, double abscissa, double* xyz)
{
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
}
}  // namespace

// Applies the passes to the same map one after the other, so each sees only what the earlier ones
// left. The statuses they return are not looked at: a pass that does not apply leaves its counter
// at 0, and the call still ends with S_OK.
HRESULT VyrQelTop2DHoleProperties::ComputeCornersHeuristic(VyrQelMapOfObject& corners, double m, double s,
                                                           unsigned char flag)
{
  // Zero sizes are accepted; a negative size or an absent contour stops the call before any corner
  // is touched.
  if (m < 0.0 || s < 0.0 || !_Contour)
    return E_FAIL;
  VyrTrace& print = Print();
  print.TraPrint("\n");
  print.TraPrint(_Hole == 1 ? "Number of corners in hole    contour %6u                                : %d\n"
                            : "Number of corners in exteral contour %6u                                : %d\n",
                 _Contour->GetTag(), GetNumberOfCorners(corners));
  print.TraPrint("\n");

  int counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  RemoveCornersNearVertices(corners, m, s, counts[0]);
  // This pass is optional and runs only for a flag of exactly 1; otherwise counts[1] stays 0 and
  // is traced as such.
  if (flag == 1)
    RemoveExtremitiesNearCurveCorners(corners, m, s, counts[1]);
  RemoveCornersWithLargeRadius(corners, m, s, counts[2]);
  RemoveCurveCornersProximity(corners, m, s, counts[3]);
  RemoveProximitiesBetweenContours(corners, m, s, counts[4]);
  // The two branches exclude each other, so at least one of the last three counters is 0 on every
  // run.
  if (_Hole != 1)
  {
    RemoveCornersByAngle(corners, m, s, counts[5]);
    MoveCornersGeometryFollowUp(corners, m, s, counts[6]);
  }
  else
    MoveCornersForOblongHoles(corners, m, s, counts[7]);

  print.TraPrint("Number of removed curve corners by vertex promximities             : %d\n", counts[0]);
  print.TraPrint("Number of removed extremities corners near curve corners           : %d\n", counts[1]);
  print.TraPrint("Number of removed corner with too large radius                     : %d\n", counts[2]);
  print.TraPrint("Number of removed curve corners by proximity of other curve corners: %d\n", counts[3]);
  print.TraPrint("Number of removed corners by proximity between contours            : %d\n", counts[4]);
  print.TraPrint("Number of removed corners by angle at corner                       : %d\n", counts[5]);
  print.TraPrint("Number of moved corners for boundary follow-up                     : %d\n", counts[6]);
  print.TraPrint("Number of moved corners for oblong holes                           : %d\n", counts[7]);
  return S_OK;
}

// Measures each corner against the end vertices of its edge in two rings. With m = 5 and s = 10, a
// corner at 4 is under 1.2 * m = 6 and goes at once; one at 8 goes only if CheckAngleNearVertex
// finds a neighbouring edge running close to it; one at 10 or more stays.
HRESULT VyrQelTop2DHoleProperties::RemoveCornersNearVertices(VyrQelMapOfObject& corners, double m, double s,
                                                             int& count)
{
  count = 0;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.edge || !entry.corners)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    entry.edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    // The lone edge of a round hole keeps its corners around its only vertex.
    if (corners.GetCount() == 1 && start == end && start->GetDegree(0) == 2)
      continue;
    // A closed edge has one vertex at both ends; it is listed once so that its corners are not
    // measured twice against the same point.
    std::vector<VyrQelTopVertex*> vertices{start};
    if (end != start)
      vertices.push_back(end);
    for (int i = 1; i <= entry.corners->Size(); ++i)
      for (VyrQelTopVertex* vertex : vertices)
      {
        Record* corner = CornerAt(*entry.corners, i);
        // Reached for the second vertex when the first has already removed the corner. Leaving the
        // vertex loop avoids reading a freed record and counting the corner twice.
        if (!corner)
          break;
        double xyz[3];
        vertex->GetCurrentCoor(xyz);
        const double distance = VyrMathPoint(corner->point).DistanceTo(xyz);
        if (distance < 1.2 * m)
        {
          Print().TraPrint("VyrQelTop2DHoleProperties::RemoveCornersNearVertices: Check proximity Edge=%u, dist=%f < "
                           "%f, suppress corner near TopVertex: %f, %f, %f\n",
                           entry.edge->GetTag(), distance, 1.2 * m, xyz[0], xyz[1], xyz[2]);
          RemoveCorner(*entry.corners, i);
          ++count;
        }
        else if (distance < s && CheckAngleNearVertex(vertex, entry.edge, m, corner->point))
        {
          Print().TraPrint("VyrQelTop2DHoleProperties::RemoveCornersNearVertices: Check angle Edge=%u, dist=%f < %f, "
                           "suppress corner near TopVertex: %f, %f, %f\n",
                           entry.edge->GetTag(), distance, s, xyz[0], xyz[1], xyz[2]);
          RemoveCorner(*entry.corners, i);
          ++count;
        }
      }
    Compact(*entry.corners);
  }
  return S_OK;
}

// Answers 1 when the point lies in the narrow wedge between the edge and another edge at the same
// vertex. The edge itself must be free and the other must not be, and they must share a domain.
// Both limits have to hold: with distance = 5, an angle of 15 degrees and a gap of 3 give 1, while
// 25 degrees or a gap of 5 give 0.
unsigned char VyrQelTop2DHoleProperties::CheckAngleNearVertex(VyrQelTopVertex* vertex, VyrQelTopEdge* edge,
                                                              double distance, const double point[3])
{
  if (!vertex || !edge || !edge->IsFree())
    return 0;
  // A face keeps the domains that hold it apart from its parents: the first of them is the domain.
  const auto domainOf = [](const VyrQelTopFace* face) { return face ? face->GetIemeDomain(0) : nullptr; };
  const VyrQelTopEdgeUse* firstUse = edge->GetFirstUse();
  const VyrQelTopDomain* domain = domainOf(firstUse ? firstUse->GetFace() : nullptr);
  VyrQelListOfTopologicalObject connected;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected,
                       Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), 0);
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (!other || other == edge || other->IsFree())
      continue;
    bool inDomain = false;
    // The other edge may border several faces; one face in the domain is enough, and the walk over
    // its radial uses stops there.
    for (const VyrQelTopEdgeUse* use = other->GetFirstUse(); use && !inDomain; use = use->GetNextRadial())
      inDomain = use->GetFace() && domainOf(use->GetFace()) == domain;
    const VyrQelTessCurve* curve = other->GetCurveOnSupport();
    if (!inDomain || !curve)
      continue;
    // On the CAD curves. They give 0 also when a tangent cannot be evaluated, which would read as two
    // edges running together: such an angle is taken again on the tessellation.
    double radians = vertex->GetAngle(edge, other, 0.0, 1, 0, 0);
    if (radians == 0.0)
      radians = vertex->GetAngle(edge, other, -1.0, 0, 1, 0);
    const double angle = radians * 180.0 / std::numbers::pi;
    double closest[3];
    const double gap = DistanceToCurve(curve, point, closest);
    // Negative angles are refused, so a value below zero never counts as a narrow wedge.
    if (angle >= 0.0 && angle <= 20.0 && gap < distance)
    {
      Print().TraPrint("VyrQelTop2DHoleProperties::CheckAngleNearVertex : Vertex= %u, Edge= %u, edge= %u, dist=%f < "
                       "%f, angle= %f, corner= %f, %f, %f, closest point: XYZ= %f, %f, %F\n",
                       vertex->GetTag(), edge->GetTag(), other->GetTag(), gap, distance, angle, point[0], point[1],
                       point[2], closest[0], closest[1], closest[2]);
      return 1;
    }
  }
  return 0;
}

HRESULT VyrQelTop2DHoleProperties::RemoveExtremitiesNearCurveCorners(VyrQelMapOfObject& corners, double m, double,
                                                                     int& count)
{
  count = 0;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.edge || !entry.corners)
      continue;
    VyrQelArrayOfPtr& array = *entry.corners;
    for (int i = 1; i <= array.Size(); ++i)
    {
      const Record* curved = CornerAt(array, i);
      if (!IsCurved(curved))
        continue;
      for (int j = i + 1; j <= array.Size(); ++j)
      {
        const Record* extremity = CornerAt(array, j);
        if (!extremity || extremity->type != CornerPoint)
          continue;
        const double distance = VyrMathPoint(curved->point).DistanceTo(extremity->point);
        if (distance >= 1.1 * m)
          continue;
        // The trace has to come before the removal: an extremity is a CornerPoint, so RemoveCorner
        // frees the record these coordinates are read from.
        Print().TraPrint("VyrQelTop2DHoleProperties::RemoveExtremitiesNearCurveCorners: Edge=%u, dist=%f < %f, "
                         "suppress extremity corner: %f, %f, %f\n",
                         entry.edge->GetTag(), distance, 1.1 * m, extremity->point[0], extremity->point[1],
                         extremity->point[2]);
        RemoveCorner(array, j);
        ++count;
      }
    }
    Compact(array);
  }
  return S_OK;
}

HRESULT VyrQelTop2DHoleProperties::RemoveCornersWithLargeRadius(VyrQelMapOfObject& corners, double, double s,
                                                                int& count)
{
  count = 0;
  // The smaller of the two bounds rules. For s = 4 the limit is 2.5 * 4 = 10; for s = 10 the
  // product is 25 and the fixed 18 applies. The two meet at s = 7.2.
  const double limit = std::min(kLargeRadius, kLargeRadiusSizes * s);
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.edge || !entry.corners)
      continue;
    VyrQelArrayOfPtr& array = *entry.corners;
    for (int i = 1; i <= array.Size(); ++i)
    {
      const Record* corner = CornerAt(array, i);
      // Radii may carry a sign, so the size alone is compared. A radius equal to the limit is
      // kept, and extremity corners are not judged by radius.
      if (!IsCurved(corner) || std::fabs(corner->radius) <= limit)
        continue;
      Print().TraPrint("VyrQelTop2DHoleProperties::RemoveCornersWithLargeRadius: Edge=%u, suppress corner with radius "
                       "%f > %f corner: %f, %f, %f\n",
                       entry.edge->GetTag(), std::fabs(corner->radius), limit, corner->point[0], corner->point[1],
                       corner->point[2]);
      RemoveCorner(array, i);
      ++count;
    }
    Compact(array);
  }
  return S_OK;
}

// Compares neighbouring curved corners and removes one of any pair closer than 1.1 * m, starting
// over after each removal because the survivor then has a new neighbour. It relies on compacted
// arrays: an empty slot between two corners would keep them from being compared.
HRESULT VyrQelTop2DHoleProperties::RemoveCurveCornersProximity(VyrQelMapOfObject& corners, double m, double,
                                                               int& count)
{
  count = 0;
  // With one edge in the map, its last corner is also compared with its first, as the contour
  // closes on that edge. With several edges, the last corner of an edge has no follower here.
  const bool single = corners.GetCount() == 1;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.edge || !entry.corners)
      continue;
    VyrQelArrayOfPtr& array = *entry.corners;
    bool removed = true;
    // Each turn that repeats has removed one corner, so the loop ends at the latest when a single
    // corner is left.
    while (removed && array.Size() > 1)
    {
      removed = false;
      const int n = array.Size();
      for (int i = 1; i <= n && !removed; ++i)
      {
        if (i == n && !single)
          break;
        const int next = i == n ? 1 : i + 1;
        const Record* corner = CornerAt(array, i);
        const Record* following = CornerAt(array, next);
        if (!IsCurved(corner) || !IsCurved(following))
          continue;
        const double distance = VyrMathPoint(corner->point).DistanceTo(following->point);
        if (distance >= 1.1 * m)
          continue;
        Print().TraPrint("VyrQelTop2DHoleProperties::RemoveCurveCornersProximity: Edge=%u, dist=%f < %f, suppress "
                         "greater radius: radius=%f, radiusNext = %f\n",
                         entry.edge->GetTag(), distance, 1.1 * m, corner->radius, following->radius);
        // The sharper corner wins: radii 3 and 5 lose the 5. On equal radii the current corner
        // goes and the following one stays.
        RemoveCorner(array, std::fabs(following->radius) > std::fabs(corner->radius) ? next : i);
        Compact(array);
        ++count;
        removed = true;
      }
    }
  }
  return S_OK;
}

// Lists the edges of the domains around the given edge, each with its oriented box. The boxes map
// is a cache shared between calls, so a box is built once per edge; the nearby map is refilled on
// each call and only borrows the pointers. The caller must free the boxes, and not before it has
// finished with nearby.
HRESULT VyrQelTop2DHoleProperties::GetEdgesBoundingBox(VyrQelTopEdge* edge, VyrQelMapPtrToPtr& boxes,
                                                       VyrQelMapOfTopologicalObject& nearby)
{
  nearby.Reset();
  if (!edge)
    return E_FAIL;
  VyrQelListOfTopologicalObject domains;
  edge->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    if (domain)
      domain->GetEdges(edges, 0, 0);
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!other || other == edge || !other->GetCurveOnSupport())
      continue;
    void* box = nullptr;
    if (boxes.Lookup(other, box) < 0)
    {
      auto* built = new VyrMathOBB();
      // An edge whose box cannot be computed is left out of both maps, so no corner is measured
      // against it.
      if (FAILED(other->GetCurveOnSupport()->GetOrientedBoundingBox(*built)))
      {
        delete built;
        continue;
      }
      box = built;
      boxes.Add(other, box);
    }
    nearby.Add(other, box);
  }
  return S_OK;
}

// Removes curved corners that come within 1.1 * m of an edge belonging to another contour of the
// same domains. Candidates come from GetEdgesBoundingBox, and the box distance screens them before
// the costlier closest point search on the curve.
HRESULT VyrQelTop2DHoleProperties::RemoveProximitiesBetweenContours(VyrQelMapOfObject& corners, double m, double,
                                                                    int& count)
{
  count = 0;
  if (!_Contour || m < 0.0)
    return E_FAIL;
  VyrQelMapPtrToPtr boxes(152, 100);
  const double reach = 1.1 * m;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.edge || !entry.corners)
      continue;
    VyrQelMapOfTopologicalObject nearby;
    if (FAILED(GetEdgesBoundingBox(entry.edge, boxes, nearby)))
      continue;
    VyrQelArrayOfPtr& array = *entry.corners;
    for (int i = 1; i <= array.Size(); ++i)
    {
      const Record* corner = CornerAt(array, i);
      if (!IsCurved(corner))
        continue;
      for (int e = 0; e < nearby.GetCount(); ++e)
      {
        const VyrQelTopologicalObject* key = nullptr;
        void* box = nullptr;
        if (!nearby.GetElement(e, key, box))
          continue;
        const auto* other = static_cast<const VyrQelTopEdge*>(key);
        // An index other than -1 means the edge is part of this contour, whose own corners are
        // handled by the other passes.
        if (_Contour->IsEdgeIn(other, 0) != -1)
          continue;
        const VyrMathPoint point(corner->point[0], corner->point[1], corner->point[2]);
        // The curve lies inside its box, so a box beyond reach rules the curve out as well. Both
        // sides are squared: with m = 5 the reach is 5.5 and the bound 30.25.
        if (static_cast<const VyrMathOBB*>(box)->SquareDistanceTo(point) > reach * reach)
          continue;
        double closest[3];
        const double distance = DistanceToCurve(other->GetCurveOnSupport(), corner->point, closest);
        if (distance >= reach)
          continue;
        Print().TraPrint("VyrQelTop2DHoleProperties::RemoveProximitiesBetweenContours: Proximity betwwen contour: "
                         "Hole= %u, edge= %u, edgeOfBox= %u, dist=%f, coorCurve= %f, %f, %f, coop=%f, %f, %f\n",
                         _Contour->GetTag(), entry.edge->GetTag(), other->GetTag(), distance, closest[0], closest[1],
                         closest[2], corner->point[0], corner->point[1], corner->point[2]);
        RemoveCorner(array, i);
        ++count;
        // The record may have been freed just above, so the remaining edges must not be tried with
        // it. One close edge is enough, and the corner is counted once.
        break;
      }
    }
    Compact(array);
  }
  // The boxes live in the cache for the whole pass and are freed here in one go. The loops above
  // leave by continue or break only, so this point is reached once the cache exists; a return
  // added in between would leak them.
  for (int k = 0; k < boxes.Size(); ++k)
  {
    void* key = nullptr;
    void* box = nullptr;
    if (boxes.GetElement(k, key, box))
      delete static_cast<VyrMathOBB*>(box);
  }
  return S_OK;
}

// Removes curved corners at which the contour hardly turns, judged by the angle taken half = (m +
// s) / 2 to either side along the edge. Corners for which that reach would leave the edge are kept
// unjudged.
HRESULT VyrQelTop2DHoleProperties::RemoveCornersByAngle(VyrQelMapOfObject& corners, double m, double s, int& count)
{
  count = 0;
  const double half = 0.5 * (m + s);
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    const VyrQelTessCurve* curve = entry.edge ? entry.edge->GetCurveOnSupport() : nullptr;
    // An edge that enters with one corner keeps it. The size is tested only here, so an edge with
    // several corners may still lose them all.
    if (!curve || !entry.corners || entry.corners->Size() == 1)
      continue;
    const double length = entry.edge->GetLengthOnTess();
    VyrQelArrayOfPtr& array = *entry.corners;
    for (int i = 1; i <= array.Size(); ++i)
    {
      const Record* corner = CornerAt(array, i);
      if (!IsCurved(corner))
        continue;
      const double abscissa = Abscissa(curve, corner->point);
      // The first term catches a length so small that adding it to 1 changes nothing. The others
      // need room on both sides: with m = 2, s = 6 and a length of 20, half is 4 and only
      // abscissas from 4 to 16 go on.
      if (length + 1.0 == 1.0 || abscissa < 0.0 || abscissa - half < 0.0 || abscissa + half > length)
        continue;
      const double angle = GetCornerAngle(entry.use, abscissa, half);
      if (angle <= kStraightCorner)
        continue;
      Print().TraPrint("VyrQelTop2DHoleProperties::RemoveCornersByAngle: ege=%u, angle=%f, coorCurve=%f, %f, %f\n",
                       entry.edge->GetTag(), angle, corner->point[0], corner->point[1], corner->point[2]);
      RemoveCorner(array, i);
      ++count;
    }
    Compact(array);
  }
  return S_OK;
}

// Spreads pairs of similar curved corners that sit too close for a mesh node between them. Pairs
// are taken along the edge in the direction of its use; each must pass the radius, gap, angle and
// neighbour tests before both corners slide apart along the curve. Closed edges and edges with
// fewer than two corners are left alone.
HRESULT VyrQelTop2DHoleProperties::MoveCornersGeometryFollowUp(VyrQelMapOfObject& corners, double, double s,
                                                               int& count)
{
  count = 0;
  if (_Hole == 1)
    return S_FALSE;
  VyrQelTessSupport* support = _Manager ? _Manager->GetTessSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.edge || !entry.corners || entry.corners->Size() < 2)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    entry.edge->GetCurrentVertices(start, end);
    const VyrQelTessCurve* curve = entry.edge->GetCurveOnSupport();
    if (!curve || start == end)
      continue;
    const double length = CurveLength(curve);
    const bool forward = entry.use->IsPositive();
    struct Placed
    {
      Record* corner;
      double abscissa;
    };
    std::vector<Placed> placed;
    for (int i = 1; i <= entry.corners->Size(); ++i)
    {
      Record* corner = CornerAt(*entry.corners, i);
      placed.push_back({corner, corner ? Abscissa(curve, corner->point) : -1.0});
    }
    // Orders the local list only; the corner array keeps its order. For a reversed use the
    // abscissas fall along the list, so the code below cannot assume that a comes before b on the
    // curve.
    std::stable_sort(placed.begin(), placed.end(), [forward](const Placed& a, const Placed& b) {
      return forward ? a.abscissa < b.abscissa : a.abscissa > b.abscissa;
    });
    // For a reversed use on a curve of length 40, the start is 40 and the end is 0, matching the
    // sorted order.
    const double edgeStart = forward ? 0.0 : length;
    const double edgeEnd = forward ? length : 0.0;
    for (std::size_t p = 0; p + 1 < placed.size(); ++p)
    {
      Placed& a = placed[p];
      Placed& b = placed[p + 1];
      if (!a.corner || !b.corner || a.corner->type != CurvedSide || b.corner->type != CurvedSide)
        continue;
      const double ra = std::fabs(a.corner->radius);
      const double rb = std::fabs(b.corner->radius);
      // Radii must agree within 5 percent: 9.6 and 10 give 0.96 and go on, 9.5 and 10 do not. The
      // test on the maximum comes first and prevents a division by zero.
      if (std::max(ra, rb) <= 0.0 || std::min(ra, rb) / std::max(ra, rb) <= 0.95)
        continue;
      if (VyrQelMath::ComputeNumberOfNode(std::fabs(b.abscissa - a.abscissa), s) != 0)
        continue;
      // The angle at each corner is taken with the curve a mesh size beyond it, on the side away
      // from the other corner. Beyond the other corner instead, both angles could open past a right
      // angle only on a curve that crosses itself, and no pair would ever be spread.
      const double towards = b.abscissa >= a.abscissa ? 1.0 : -1.0;
      double qa[3];
      double qb[3];
      // The clamp keeps the probe on the curve when a corner is closer than s to an end of the
      // edge.
      PointAt(curve, std::clamp(a.abscissa - towards * s, 0.0, length), qa);
      PointAt(curve, std::clamp(b.abscissa + towards * s, 0.0, length), qb);
      double directionA[3];
      double directionB[3];
      VyrQel2DPointOnSupport atA(support, a.corner->point);
      VyrQel2DPointOnSupport atB(support, b.corner->point);
      if (FAILED(atA.LocateOnSupport(nullptr, 0)) || FAILED(atA.EvalDirection(directionA)) ||
          FAILED(atB.LocateOnSupport(nullptr, 0)) || FAILED(atB.EvalDirection(directionB)))
        continue;
      const double alpha = VyrQelMath::GetAngle(a.corner->point, b.corner->point, qa, directionA, 1e-6);
      const double beta = VyrQelMath::GetAngle(b.corner->point, qb, a.corner->point, directionB, 1e-6);
      if (!(90.0 < alpha && alpha < 120.0 && 90.0 < beta && beta < 120.0))
        continue;
      const double before = p > 0 && placed[p - 1].abscissa >= 0.0 ? placed[p - 1].abscissa : edgeStart;
      const double after = p + 2 < placed.size() && placed[p + 2].abscissa >= 0.0 ? placed[p + 2].abscissa : edgeEnd;
      // A corner moves by at most s below, so a free stretch of more than 2 * s leaves more than s
      // to the neighbour. A neighbour without a valid abscissa is replaced by the end of the edge.
      if (std::fabs(a.abscissa - before) <= 2.0 * s || std::fabs(after - b.abscissa) <= 2.0 * s)
        continue;
      double low = std::min(a.abscissa, b.abscissa);
      double high = std::max(a.abscissa, b.abscissa);
      // Widens the pair by a quarter of s on each side until the gap takes exactly 2 nodes. With s
      // = 4 and corners at 12 and 14, the tries are 11 and 15, 10 and 16, 9 and 17, 8 and 18. If
      // the count never reads 2, the last try is used.
      for (int step = 0; step < 4; ++step)
      {
        low -= 0.25 * s;
        high += 0.25 * s;
        if (low < 0.0 || high > length || VyrQelMath::ComputeNumberOfNode(high - low, s) == 2)
          break;
      }
      // Also turns down the tries that ran off the curve, since the loop above stops with low or
      // high outside it. Both corners must end more than half of s from the ends of the edge.
      if (!(low > 0.5 * s && high < length - 0.5 * s))
        continue;
      Placed& lower = a.abscissa <= b.abscissa ? a : b;
      Placed& upper = a.abscissa <= b.abscissa ? b : a;
      Print().TraPrint("VyrQelTop2DHoleProperties::MoveCornersGeometryFollowUp: Move points for Edge=%u, abscp=%f -> "
                       "%f, absc=%f -> %f\n",
                       entry.edge->GetTag(), lower.abscissa, low, upper.abscissa, high);
      PointAt(curve, low, lower.corner->point);
      PointAt(curve, high, upper.corner->point);
      // The next pair shares corner b and reads its neighbour from this list, so the new positions
      // must be stored here as well as in the records.
      lower.abscissa = low;
      upper.abscissa = high;
      ++count;
    }
  }
  return S_OK;
}

// Slides the four corners where the straight sides of an oblong hole meet its round ends,
// lengthening the straight sides at the expense of the round ones. It finds the junctions, ties
// one corner record to each match, tries up to 21 shifts along the contour and writes the chosen
// points. Until that last step no corner is changed, so the earlier returns leave the map as it
// was.
HRESULT VyrQelTop2DHoleProperties::MoveCornersForOblongHoles(VyrQelMapOfObject& corners, double m, double s,
                                                             int& count)
{
  count = 0;
  if (!_Contour)
    return E_UNEXPECTED;
  static const VyrSwitch drop4("VyrQelNoMeshFlowAroundHoleDrop4");
  double oblongLength = -1.0;
  double oblongWidth = -1.0;
  // The width must lie between m and 1.4 * s, both included: 5 to 14 for m = 5 and s = 10. The
  // calls run left to right, so the width is compared only after IsOblong has succeeded.
  if (_NbLineSides != 2 || _NbCurvedSides != 2 || !IsOblong(oblongLength, oblongWidth) || oblongWidth < m ||
      oblongWidth > 1.4 * s || drop4.IsOn())
    return S_FALSE;
  const double threshold = std::max(1.01 * m, 0.5 * s);
  const double halfLines = 0.5 * _TotalLineLength;
  const double halfCurves = 0.5 * _TotalCurvedLength;

  // The junctions p0 .. p3 (p0 and p2 at the same round end) and the middles of the round ends.
  std::vector<VyrQelTopWire*> lines;
  std::vector<VyrQelTopWire*> ends;
  std::vector<VyrQelArrayOfPtr*> endRecords;
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    VyrQelTopWire* side = SideAt(i, &records);
    const SideType type = GetSideType(records);
    if (side && type == LineSide)
      lines.push_back(side);
    else if (side && (type == CurvedSide || type == MergedCurvedSide))
    {
      ends.push_back(side);
      endRecords.push_back(records);
    }
  }
  if (lines.size() != 2 || ends.size() != 2)
    return S_FALSE;
  double junctions[4][3];
  for (int l = 0; l < 2; ++l)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    lines[static_cast<std::size_t>(l)]->GetCurrentVertices(start, end);
    if (!start || !end)
      return S_FALSE;
    start->GetCoor(junctions[2 * l]);
    end->GetCoor(junctions[2 * l + 1]);
  }
  const double first[3] = {junctions[1][0] - junctions[0][0], junctions[1][1] - junctions[0][1],
                           junctions[1][2] - junctions[0][2]};
  const double second[3] = {junctions[3][0] - junctions[2][0], junctions[3][1] - junctions[2][1],
                            junctions[3][2] - junctions[2][2]};
  // Going round the hole, the two straight sides run in opposite directions, which gives a
  // negative product. Swapping the ends of the second makes p0 face p2 and p1 face p3, as the
  // distance tests below require.
  if (first[0] * second[0] + first[1] * second[1] + first[2] * second[2] < 0.0)
    for (int c = 0; c < 3; ++c)
      std::swap(junctions[2][c], junctions[3][c]);
  double middles[2][3];
  for (int e = 0; e < 2; ++e)
  {
    VyrQelTopWire* side = ends[static_cast<std::size_t>(e)];
    // The middle by length is tried first; GetMinCurveSidePosition is only the fallback, and the
    // pass gives up if both fail.
    if (FAILED(side->GetCoor(0.5 * side->GetLength(), middles[e])) &&
        !GetMinCurveSidePosition(side, endRecords[static_cast<std::size_t>(e)], middles[e], 1))
      return S_FALSE;
  }
  // Keeps the middle of the round end that holds p0 and p2, the one later measured against their
  // moved positions.
  const double* middle =
      VyrMathPoint(middles[0]).DistanceTo(junctions[0]) <= VyrMathPoint(middles[1]).DistanceTo(junctions[0])
          ? middles[0]
          : middles[1];

  // The corners tied to the junctions.
  struct Tie
  {
    Record* corner;
    int junction;
  };
  std::vector<Tie> ties;
  for (int k = 0; k < corners.GetCount(); ++k)
  {
    const Entry entry = EntryAt(corners, k);
    if (!entry.corners)
      continue;
    for (Record* corner : VyrTyped<Record>(*entry.corners))
    {
      if (!corner)
        continue;
      int nearest = -1;
      // A corner is tied only if it practically coincides with a junction: within 0.01 for s = 10.
      // Other corners stay out of the count and are not moved.
      double best = 0.001 * s;
      for (int j = 0; j < 4; ++j)
      {
        const double distance = VyrMathPoint(corner->point).DistanceTo(junctions[j]);
        if (distance < best)
        {
          best = distance;
          nearest = j;
        }
      }
      if (nearest < 0)
        continue;
      if (ties.size() == 4)
        return S_FALSE;
      ties.push_back({corner, nearest});
    }
  }
  if (ties.size() != 4)
    return S_FALSE;

  // Each junction moves along the contour away from the other end of its straight side.
  VyrQelTessCurve* contourCurve = _Contour->GetTessSupport();
  if (!contourCurve)
    return S_FALSE;
  const double perimeter = CurveLength(contourCurve);
  double abscissas[4];
  double directions[4];
  for (int j = 0; j < 4; ++j)
    abscissas[j] = Abscissa(contourCurve, junctions[j]);
  for (int l = 0; l < 2; ++l)
  {
    // Adding the perimeter before the modulo handles a side that passes the start of the contour
    // curve. On a perimeter of 100 with ends at 90 and 20, the result is 30, under half, so the
    // side runs forward: its first end moves backward and its second forward.
    const double forward = std::fmod(abscissas[2 * l + 1] - abscissas[2 * l] + perimeter, perimeter);
    const bool sideRunsForward = forward <= 0.5 * perimeter;
    directions[2 * l] = sideRunsForward ? -1.0 : 1.0;
    directions[2 * l + 1] = sideRunsForward ? 1.0 : -1.0;
  }
  const double step = s / 20.0;
  bool found = false;
  double chosen[4][3];
  // Both ends of a straight side shift by k * step, so it grows by twice that and the round end
  // shrinks by as much. For s = 10 the step is 0.5; at k = 4 each junction has moved 2 and the
  // side has gained 4. The largest shift is s.
  for (int k = 0; k <= 20; ++k)
  {
    const double straight = halfLines + 2.0 * k * step;
    const double round = halfCurves - 2.0 * k * step;
    if (straight > 0.5 * perimeter)
      break;
    double moved[4][3];
    for (int j = 0; j < 4; ++j)
    {
      const double at = std::fmod(abscissas[j] + directions[j] * k * step + perimeter, perimeter);
      PointAt(contourCurve, at, moved[j]);
    }
    // The round end must take no node, the facing junctions must stay more than the threshold
    // apart, and p0 and p2 must both be nearer than the threshold to the middle of their round
    // end.
    const bool acceptable = VyrQelMath::ComputeNumberOfNode(round, s) == 0 &&
                            VyrMathPoint(moved[0]).DistanceTo(moved[2]) > threshold &&
                            VyrMathPoint(moved[1]).DistanceTo(moved[3]) > threshold &&
                            VyrMathPoint(middle).DistanceTo(moved[0]) < threshold &&
                            VyrMathPoint(middle).DistanceTo(moved[2]) < threshold;
    if (!acceptable)
      continue;
    const int nodes = VyrQelMath::ComputeNumberOfNode(straight, s);
    if (nodes >= 0)
    {
      // Later shifts overwrite earlier ones. The search ends at the smallest acceptable shift
      // whose straight side takes a node; if there is none, the largest acceptable shift stays in
      // place.
      std::copy(&moved[0][0], &moved[0][0] + 12, &chosen[0][0]);
      found = true;
    }
    if (nodes >= 1)
      break;
  }
  // The curve is needed up to here only; a return added inside the search would have to release it
  // too.
  contourCurve->Release();
  if (!found)
  {
    Print().TraPrint("VyrQelTop2DHoleProperties::MoveCornersForOblongHoles: No solution found: Hole= %u\n",
                     _Contour->GetTag());
    return S_OK;
  }
  for (const Tie& tie : ties)
  {
    // Writes into the shared record, so the new position is seen wherever that record is used.
    std::copy(chosen[tie.junction], chosen[tie.junction] + 3, tie.corner->point);
    ++count;
  }
  return S_OK;
}
