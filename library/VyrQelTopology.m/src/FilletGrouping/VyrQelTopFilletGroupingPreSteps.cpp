// The steps of the fillet grouping before its iterations: the lock of small curved triangles, the
// merge of flat faces with their curved neighbours and the cut along the longest straight chain.
#include "VyrQelTopFilletGrouping.h"

#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrMathPoint.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// Status bits given to GetConnected as a filter when the edges at a vertex are gathered for the
// chain walk.
constexpr int kActiveExternal = 0x1 | 0x2;
constexpr double kPlaneTolerance = 0.001;      // a face flatter than this is no fillet
constexpr double kFlatFaceTolerance = 0.05;    // a face flatter than this merges with its neighbour
constexpr double kSameRadiusRatio = 0.98;      // two radii this close are equal
constexpr double kMaxRadiusRatio = 100.0;      // of the topology size
// Stands for a radius that could not be computed as well as for a flat side, so both can be
// compared with finite radii without a special case.
constexpr double kRadiusCap = 1e10;            // an infinite radius
constexpr double kFlatRadius = 500.0;          // model lengths: across or along the edge, flat
constexpr double kLargeRadius = 50.0;
constexpr double kSmallRadius = 5.5;
constexpr double kStraightDeviation = 5.0;     // degrees from a straight continuation
constexpr double kEndDistanceRatio = 0.5;      // of the topology size: a chain end near a diameter end
constexpr int kFlatFaceMark = 0x40;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The boundary wires made by the grouping of edges, deleted on every way out.
struct Wires
{
  // Typed as plain pointers, so the destructor has to cast back to the wire type before it
  // deletes. The array is read from index 1 to Size() inclusive.
  VyrQelArrayOfPtr list;
  ~Wires()
  {
    for (int i = 1; i <= list.Size(); ++i)
      delete static_cast<VyrQelTopWire*>(list[i]);
  }
};

}  // namespace

// Sets the permanent lock on the sides of a domain made of one curved face bounded by three arcs
// of the same radius. Every test comes before the first flag is set, so an early return leaves the
// edges as they were.
void VyrQelTopFilletGrouping::LockTriangularDomainSides(VyrQelTopDomain* domain)
{
  if (!_TopManager || !domain || !domain->IsActive() || domain->GetNumberOfFaces(1) != 1 ||
      !domain->IsFacesEquivalent(0))
    return;
  VyrQelTopFace* face = domain->GetIemeFace(0);
  if (!face || !face->GetVyrFace() || face->IsPlane(kPlaneTolerance))
    return;
  if (domain->GetNumberOfActiveContour() != 1)
    return;
  VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
  if (!contour || contour->GetNumberOfComponents() != 3)
    return;

  // Filled side by side in the loop below and read only once all three sides have passed.
  std::array<VyrQelTopEdge*, 3> edges{};
  std::array<VyrQelTopVertex*, 3> corners{};
  std::array<double, 3> averages{};
  for (int i = 0; i < 3; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge || !edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)) || edge->GetLengthOnTess() < _MinSize)
      return;
    double minimum = 0.0;
    double maximum = 0.0;
    unsigned char consistent = 0;
    if (FAILED(use->GetParRadii(minimum, maximum, averages[i], consistent)))
      return;
    // Within one side the radius may vary by 2 percent at most: 9.9 against 10 gives 0.99 and
    // passes, 9.7 against 10 gives 0.97 and ends the method. The zero test stands before the
    // division and must stay there. A radius beyond a hundred topology sizes counts as a straight
    // side.
    const double small = std::min(std::fabs(minimum), std::fabs(maximum));
    const double large = std::max(std::fabs(minimum), std::fabs(maximum));
    if (large > kMaxRadiusRatio * _TopologySize || large <= 0.0 || small / large < kSameRadiusRatio)
      return;
    // The first vertex is only needed to make the call; the second one of each side is kept as a
    // corner.
    VyrQelTopVertex* start = nullptr;
    use->GetCurrentVertices(start, corners[i]);
    edges[i] = edge;
  }
  // The mean is taken on signed values, unlike the comparison that follows. Averages of 10, 10 and
  // -10 give a mean of 3.33, and 3.33 / 10 is far below 0.98, so radii of mixed sign do not pass
  // as equal.
  const double mean = (averages[0] + averages[1] + averages[2]) / 3.0;
  for (double average : averages)
  {
    const double small = std::min(std::fabs(average), std::fabs(mean));
    const double large = std::max(std::fabs(average), std::fabs(mean));
    if (large <= 0.0 || small / large < kSameRadiusRatio)
      return;
  }
  // A corner must lie on the boundary of the group and join at least three edges. The null test
  // comes first, since the height computation below dereferences all three corners.
  const VyrQelListOfTopologicalObject boundaryVertices = GetCurrentVertices(1);
  for (VyrQelTopVertex* corner : corners)
    if (!corner || corner->GetDegree(0) < 3 || !boundaryVertices.Contains(corner))
      return;
  // Three long sides can still enclose a sliver; a triangle lower than _MinSize at its smallest
  // height is left unlocked.
  if (VyrQelMath::ComputeMinTriangleHeight(corners[0]->GetPointOnSupport()->GetCoordinates(),
                                           corners[1]->GetPointOnSupport()->GetCoordinates(),
                                           corners[2]->GetPointOnSupport()->GetCoordinates()) < _MinSize)
    return;
  // Sides that are not internal edges of the group keep their status, so between zero and three
  // edges end up locked.
  const VyrQelListOfTopologicalObject internal = GetCurrentEdges(2);
  for (VyrQelTopEdge* edge : edges)
    if (internal.Contains(edge))
      edge->SetFlag(VyrQelTopStatus::PermanentlyLocked);
}

// Chooses, for each internal edge, the side or sides whose face counts as flat, builds one skin
// from the chosen faces and inactivates the internal edges found on the outline of that skin. The
// counts are reset at the start and also include the isolated edges removed at the end.
HRESULT VyrQelTopFilletGrouping::InactivateBoundaryEdgesOfPlanarFaces(Counts& counts)
{
  counts = {};
  if (!_TopManager || !_TopManager->GetTopology())
    return VYR_FAIL("no topology");
  const VyrQelListOfTopologicalObject internal = GetCurrentEdges(2);
  const VyrQelListOfTopologicalObject boundaryVertices = GetCurrentVertices(1);
  std::vector<VyrQelTopEdgeUse*> chosen;
  // Keeps each use once and in order of discovery; the size of the list decides below whether
  // there is anything to merge.
  const auto choose = [&chosen](VyrQelTopEdgeUse* use) {
    if (std::find(chosen.begin(), chosen.end(), use) == chosen.end())
      chosen.push_back(use);
  };
  VyrQelListOfTopologicalObject collected(1);
  {
    // The edge key must stay reserved as long as edges are marked and tested with it. This block
    // therefore holds the whole search, and the marks are taken off before it closes.
    const VyrQelTopKeyReservation key(_TopManager, VyrQelTopologicalDimension::Edge);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(internal))
    {
      if (!edge->HasStatus(0x1000))
        continue;
      // The mark is set before the sides are examined, so an edge without exactly two uses chooses
      // no face but can still be collected from the outline.
      edge->SetCurrentKey();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const bool endsOnBoundary = boundaryVertices.Contains(start) && boundaryVertices.Contains(end);

      struct Side
      {
        VyrQelTopEdgeUse* use;
        double across;  // the radius across the edge
        double along;   // the radius along it
        bool planar;
        double radius;  // the face's larger radius
      };
      std::vector<Side> sides;
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        // The defaults describe a perfectly flat side. A radius that fails to compute keeps the
        // cap, and a planar face never reaches ComputeRadii, so its radius stays at the cap too.
        Side side{use, kRadiusCap, kRadiusCap, false, kRadiusCap};
        double minimum = 0.0;
        double maximum = 0.0;
        double average = 0.0;
        unsigned char consistent = 0;
        if (SUCCEEDED(use->GetPerRadii(minimum, maximum, average, consistent, 0, kRadiusCap)))
          side.across = std::min(std::fabs(average), kRadiusCap);
        if (SUCCEEDED(use->GetParRadii(minimum, maximum, average, consistent)))
          side.along = std::min(std::fabs(average), kRadiusCap);
        VyrQelTopFace* face = use->GetFace();
        side.planar = face && face->IsPlane(kFlatFaceTolerance);
        double smallRadius = 0.0;
        double largeRadius = 0.0;
        if (face && !side.planar && SUCCEEDED(face->ComputeRadii(smallRadius, largeRadius, nullptr)))
          side.radius = std::fabs(largeRadius);
        sides.push_back(side);
      }
      if (sides.size() != 2)
        continue;
      const Side& a = sides[0];
      const Side& b = sides[1];
      // Always the smaller over the larger: radii of 4 and 20 give 0.2, two capped radii give 1
      // and so count as equal.
      const double ratio = std::min(a.radius, b.radius) / std::max(a.radius, b.radius);
      const auto largerAcross = [&] { return a.across > b.across ? 0 : 1; };
      // Falls back on the faces' own radii when the radii at the edge do not decide. Nothing is
      // picked for nearly equal radii, for two small ones, or for an edge that ends on the
      // boundary at both ends and curves tightly on both sides. Otherwise the larger radius wins:
      // 30 against 10 picks side 0.
      const auto smallRadii = [&]() -> int {
        if (endsOnBoundary && a.along < kSmallRadius && b.along < kSmallRadius)
          return -1;
        if (ratio > kSameRadiusRatio || (a.radius < kSmallRadius && b.radius < kSmallRadius))
          return -1;
        return a.radius > b.radius ? 0 : 1;
      };
      // -1 none, 0 or 1 one side, 2 both.
      int pick = -1;
      // The choice runs from the clearest case to the weakest. Across radii of 600 and 80 make
      // only side 0 flat; with no planar face and along radii of 30 and 20, both under 50, the
      // faces' radii decide. With along radii of 60 and 20 the larger across radius decides and
      // picks side 0.
      const bool flatA = a.across >= kFlatRadius;
      const bool flatB = b.across >= kFlatRadius;
      // Two sides flat across the edge are taken together or not at all: both faces must be
      // planar, or both sides flat along the edge as well.
      if (flatA && flatB)
        pick = (a.planar && b.planar) || (a.along >= kFlatRadius && b.along >= kFlatRadius) ? 2 : -1;
      else if (flatA || flatB)
      {
        if (a.planar)
          pick = 0;
        else if (b.planar)
          pick = 1;
        else if (a.along < kLargeRadius && b.along < kLargeRadius)
          pick = smallRadii();
        else
          pick = largerAcross();
      }
      else if (a.along >= kLargeRadius || b.along >= kLargeRadius)
        pick = largerAcross();
      else
        pick = smallRadii();
      if (pick == 0 || pick == 2)
        choose(a.use);
      if (pick == 1 || pick == 2)
        choose(b.use);
    }

    // One use alone, or the two uses of one edge, merge nothing.
    const bool oneEdge = chosen.size() == 2 && chosen[0]->GetEdge() == chosen[1]->GetEdge();
    if (chosen.size() > 1 && !oneEdge)
    {
      VyrQelListOfTopologicalObject faces(1);
      for (VyrQelTopEdgeUse* use : chosen)
        if (VyrQelTopFace* face = use->GetFace())
          faces.Append(face);
      // The mark is put on before the skin is built and is not removed by this method.
      for (VyrQelTopologicalObject* face : faces)
        face->SetFlag(kFlatFaceMark);
      VyrQelTopSkin skin(_Algorithms, 1);
      skin.AddFaces(faces);
      VyrQelTopManagerServices::SetNotFlag(1, skin.GetFlags());
      skin.Compute();
      VyrQelTopWire** wires = nullptr;
      int count = 0;
      skin.GetBoundaryWires(wires, count);
      // Frees the array of pointers alone; the wires it points to are not deleted here.
      const std::unique_ptr<VyrQelTopWire*[]> ownWires(wires);
      for (int i = 0; i < count; ++i)
      {
        VyrQelListOfTopologicalObject edges;
        if (wires[i])
          wires[i]->GetCurrentEdges(3, &edges);
        // The key restricts the outline to the internal edges marked above, which keeps the
        // boundary of the group itself from being collected.
        for (VyrQelTopologicalObject* edge : edges)
          if (edge && edge->HasCurrentKey())
            collected.Append(edge);
      }
    }
    for (VyrQelTopologicalObject* edge : internal)
      edge->SetNotCurrentKey();
  }
  HRESULT result = InactivateEdges(collected, counts);
  VyrQelTraceServices::_Print->TraPrint("Number of boundary edges of planar faces inactivated: %d\n\n", counts.edges);
  // Inactivating the outline can leave edges behind that no longer separate anything, so they are
  // removed in a second step and added to the same totals.
  if (SUCCEEDED(result) && collected.Size() > 0)
  {
    Counts isolated;
    result = RemoveIsolatedEdges(isolated);
    counts.edges += isolated.edges;
    counts.vertices += isolated.vertices;
  }
  return result;
}

// Finds the two boundary points farthest apart, looks for an internal chain that starts near one
// and ends near the other, and inactivates it as a whole. A chain that bends too much or stops
// short is emptied, so no partial cut is made.
HRESULT VyrQelTopFilletGrouping::InactivateLongestInternalChain(Counts& counts)
{
  counts = {};
  if (!_TopManager || !_TopManager->GetTopology())
    return VYR_FAIL("no topology");
  const VyrQelListOfTopologicalObject boundary = GetCurrentEdges(1);
  const VyrQelListOfTopologicalObject internal = GetCurrentEdges(2);
  Wires wires;
  // The diameter is measured on a single curve, so a boundary that falls into several wires, one
  // with a hole for example, is refused.
  if (FAILED(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(boundary, wires.list, 0, 1)) ||
      wires.list.Size() != 1 || !wires.list[1])
    return VYR_FAIL("the boundary edges are not one wire");
  VyrQelTessCurve* curve = static_cast<VyrQelTopWire*>(wires.list[1])->BuildCurve(1);
  if (!curve)
    return VYR_FAIL("no curve along the boundary");
  double* xyz = nullptr;
  const int n = curve->GetCoordinates(xyz);
  // Released before the first test on the points, so the failure returns below need not do it. The
  // coordinates are in an array of their own, freed by ownXyz.
  curve->Release();
  const std::unique_ptr<double[]> ownXyz(xyz);
  if (n < 2)
    return VYR_FAIL("a boundary curve of fewer than two points");
  int i = 0;
  int j = 0;
  // Written as a negation so that a result that is not a number fails too. On success i and j are
  // the indices of the two end points.
  if (!(VyrQelMath::Diameter(n, xyz, i, j) > 0.0))
    return VYR_FAIL("a boundary of no diameter");
  // Coordinates are packed three to a point, so point 4 starts at xyz + 12.
  const double* far[2] = {xyz + 3 * i, xyz + 3 * j};
  VyrQelTraceServices::_Print->TraPrint("coorF= %f, %f, %f\n", far[0][0], far[0][1], far[0][2]);
  VyrQelTraceServices::_Print->TraPrint("coorE= %f, %f, %f\n", far[1][0], far[1][1], far[1][2]);

  // The ends of the chain: boundary vertices with a single internal edge, near the diameter's ends.
  const auto internalEdgesAt = [&internal](VyrQelTopVertex* vertex) {
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, kActiveExternal, 0);
    VyrQelListOfTopologicalObject found;
    for (VyrQelTopologicalObject* edge : connected)
      if (internal.Contains(edge))
        found.Append(edge);
    return found;
  };
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  VyrQelTopEdge* firstEdge = nullptr;
  for (int k = 0; k < 2; ++k)
  {
    double nearest = DBL_MAX;
    const VyrQelListOfTopologicalObject vertices = GetCurrentVertices(1);
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      const VyrQelListOfTopologicalObject edges = internalEdgesAt(vertex);
      // With exactly one internal edge at the vertex, the first step of the walk leaves no choice.
      if (edges.Size() != 1)
        continue;
      const double distance = VyrMathPoint(vertex->GetPointOnSupport()->GetCoordinates()).DistanceTo(far[k]);
      if (distance < nearest)
      {
        nearest = distance;
        ends[k] = vertex;
        if (k == 0)
          firstEdge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
      }
    }
    // With no suitable vertex, nearest is still DBL_MAX and the end becomes null here as well.
    // firstEdge may then be set already, which is why the ends are tested along with it.
    if (nearest > kEndDistanceRatio * _TopologySize)
      ends[k] = nullptr;
  }
  if (!ends[0] || !ends[1] || ends[0] == ends[1] || !firstEdge)
    return VYR_FAIL("no chain between the ends of the boundary's diameter");

  // The walk goes straight on from edge to edge; it cannot take an edge twice, so it ends.
  VyrQelListOfTopologicalObject chain(1);
  chain.Append(firstEdge);
  VyrQelTopEdge* last = firstEdge;
  VyrQelTopVertex* at = ends[0];
  for (;;)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    last->GetCurrentVertices(start, end);
    // Moves to the far end of the last edge. Arriving at ends[1] stops the walk with the chain
    // complete.
    at = start == at ? end : start;
    if (!at || at == ends[1])
      break;
    VyrQelTopEdge* straightest = nullptr;
    double deviation = DBL_MAX;
    const VyrQelListOfTopologicalObject candidates = internalEdgesAt(at);
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(candidates))
    {
      if (candidate == last)
        continue;
      // On the CAD curves; an angle that they cannot give comes back as 0, as far from straight as can be.
      const double off = std::fabs(180.0 - Degrees(at->GetAngle(last, candidate, 0.0, 1, 0, 0)));
      if (!straightest || off < deviation)
      {
        straightest = candidate;
        deviation = off;
      }
    }
    // A dead end before ends[1] discards everything gathered so far.
    if (!straightest)
    {
      chain.RemoveAll();
      break;
    }
    // An angle of 177 degrees deviates by 3 and is followed; one of 170 deviates by 10 and drops
    // the whole chain, even if it had been straight until then. Coming back to an edge already in
    // the chain drops it as well.
    if (deviation >= kStraightDeviation || chain.Contains(straightest))
    {
      chain.RemoveAll();
      break;
    }
    chain.Append(straightest);
    last = straightest;
  }
  // A discarded chain arrives here empty; the removal of isolated edges is then skipped.
  HRESULT result = InactivateEdges(chain, counts);
  VyrQelTraceServices::_Print->TraPrint("Number of boundary edges of planar faces inactivated: %d\n\n", counts.edges);
  if (SUCCEEDED(result) && chain.Size() > 0)
  {
    Counts isolated;
    result = RemoveIsolatedEdges(isolated);
    counts.edges += isolated.edges;
    counts.vertices += isolated.vertices;
  }
  return result;
}
