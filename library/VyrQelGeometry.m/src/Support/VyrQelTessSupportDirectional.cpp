// Projection of points onto the support along a direction or a segment, and the outward directions
// at the free boundary.
#include "VyrQelTessSupport.h"

#include "VyrMathBox.h"
#include "VyrMathLine.h"
#include "VyrMathOBB.h"
#include "VyrMathPoint.h"
#include "VyrQelGrid.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMath.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
// Doubles as the "no crossing" result and as the starting best, so the first crossing at any
// ordinary distance beats it. Callers must compare with it before using a returned distance.
constexpr double kLargest = std::numeric_limits<double>::max();
// Length under which a vector counts as zero.
constexpr double kEpsilon = 2.220446049250313e-16;

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

// The grid search needs this because it gets bare triangle pointers, whereas the loops over faces
// test the face before reaching its triangles.
bool IsCurrent(const VyrQelTessTriangle* triangle)
{
  return triangle && triangle->face && triangle->face->IsActive();
}

// Dereferences all three nodes unchecked, so callers first make sure that none is null.
void Corners(const VyrQelTessTriangle* triangle, double corners[3][3])
{
  for (int k = 0; k < 3; ++k)
    triangle->nodes[k]->Position().GetCoord(corners[k]);
}

// The segment through a point along a unit direction, half its length on either side.
struct Probe
{
  // The direction must already be unit length, or half would not be a true distance. With p =
  // (0,0,0), direction (0,0,1) and half 3, the ends are (0,0,-3) and (0,0,3).
  Probe(const double p[3], const double direction[3], double half)
      : point(ToVector(p)),
        from(point - half * ToVector(direction)),
        to(point + half * ToVector(direction)),
        segment(VyrMathPoint(from[0], from[1], from[2]), VyrMathPoint(to[0], to[1], to[2]))
  {}
  // Keep this member order: initialisation follows it, from and to being computed from point, and
  // segment from both.
  VyrMathVector point;
  VyrMathVector from;
  VyrMathVector to;
  VyrMathLine segment;
};

// Where the probe crosses triangle, when that is nearer its point than best (a squared distance):
// best, location and projection then take it, weigh giving the crossing's weights on the triangle.
template <class Weigh>
void TakeIfNearer(const Probe& probe, VyrQelTessTriangle* triangle, Weigh&& weigh, double& best,
                  VyrQelTessCoordinates* location, double projection[3])
{
  if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
    return;
  double corners[3][3];
  Corners(triangle, corners);
  double x[3];
  if (!VyrQelMath::TriaInterEdgeWithTol(corners[0], corners[1], corners[2], probe.segment, x))
    return;
  const double d2 = (probe.point - ToVector(x)).SquareNorm();
  // A tie keeps the earlier triangle, so a crossing on an edge shared by two triangles goes to
  // whichever was visited first.
  if (d2 >= best)
    return;
  // Weights are worked out only for a crossing that wins, which spares the call for the rest.
  double weights[3];
  weigh(x, triangle, weights);
  *location = {weights[0], weights[1], triangle};
  std::copy(x, x + 3, projection);
  best = d2;
}
}  // namespace

// Tries every triangle of every active face. The caller's direction is normalised in place. On a
// miss the result is kLargest, location holds a null triangle and projection is left as it was, so
// it must not be read.
double VyrQelTessSupport::GetDirProjCoordinates(const double p[3], double direction[3], double reach,
                                                VyrQelTessCoordinates* location, double projection[3])
{
  if (!location)
    return kLargest;
  *location = {0.0, 0.0, nullptr};
  // _sag2 is a squared length, hence the root. With _sag2 = 0.04 and reach = 1, half is 2 * 0.2 +
  // 1 = 1.4 and the probe is 2.8 long.
  const double half = 2.0 * std::sqrt(_sag2) + reach;
  if (FAILED(VyrQelMath::Normalize(direction)))
    return kLargest;
  const Probe probe(p, direction, half);
  const auto weigh = [this](const double x[3], VyrQelTessTriangle* triangle, double weights[3]) {
    ComputePositionOnTriangle(x, triangle, weights);
  };
  // Held squared while searching; the root is taken once at the end, and only after a hit, so that
  // kLargest comes back exactly.
  double best = kLargest;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    VyrQelTessFace* face = _faces[f];
    if (!face || !face->IsActive())
      continue;
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
      TakeIfNearer(probe, &face->GetTriangles()[t], weigh, best, location, projection);
  }
  return best < kLargest ? std::sqrt(best) : kLargest;
}

// Same search and same results on a miss as the overload without a grid, but only triangles the
// grid returns around the probe are tried. The grid must hold VyrQelTessTriangle pointers, since
// its untyped objects are cast without a check.
double VyrQelTessSupport::GetDirProjCoordinates(const double p[3], double direction[3], double reach,
                                                VyrQelGrid* grid, VyrQelTessCoordinates* location,
                                                double projection[3])
{
  if (!grid || !location)
    return kLargest;
  *location = {0.0, 0.0, nullptr};
  const double half = 2.0 * std::sqrt(_sag2) + reach;
  if (FAILED(VyrQelMath::Normalize(direction)))
    return kLargest;
  const Probe probe(p, direction, half);
  const auto weigh = [this](const double x[3], VyrQelTessTriangle* triangle, double weights[3]) {
    ComputePositionOnTriangle(x, triangle, weights);
  };
  // Lower corner first, then upper. Sorting each axis is needed because a direction with negative
  // components puts from above to.
  double box[6];
  for (int k = 0; k < 3; ++k)
  {
    box[k] = std::min(probe.from[k], probe.to[k]);
    box[k + 3] = std::max(probe.from[k], probe.to[k]);
  }
  int count = 0;
  void** objects = nullptr;
  grid->GetNeighborObjects(box, count, objects);
  // Distinct triangles, in the order the grid gives them.
  VyrQelHashPTab kept(100, 64);
  std::vector<VyrQelTessTriangle*> triangles;
  for (int i = 0; i < count; ++i)
  {
    auto* triangle = static_cast<VyrQelTessTriangle*>(objects[i]);
    // The activity test comes first, so triangles of inactive faces never enter the table. A
    // result of 1 is taken as a first insertion; repeats are dropped to avoid intersecting the
    // same triangle twice.
    if (IsCurrent(triangle) && kept.FindOrAdd(triangle) == 1)
      triangles.push_back(triangle);
  }
  // Only the array is released, with free to match its allocation; the triangles stay with their
  // faces.
  std::free(objects);
  double best = kLargest;
  for (VyrQelTessTriangle* triangle : triangles)
    TakeIfNearer(probe, triangle, weigh, best, location, projection);
  return best < kLargest ? std::sqrt(best) : kLargest;
}

// Searches one way only, from p to p + vector. The vector is not normalised: its length is the
// reach. Unlike the direction searches, a miss leaves projection filled with kLargest, even when
// location is null.
double VyrQelTessSupport::GetLocalDirCoordinates(const double p[3], double vector[3], double tolerance,
                                                 VyrQelTessCoordinates* location, double projection[3])
{
  projection[0] = projection[1] = projection[2] = kLargest;
  if (!location)
    return kLargest;
  *location = {0.0, 0.0, nullptr};
  const VyrMathVector point = ToVector(p);
  const VyrMathVector end = point + ToVector(vector);
  const VyrMathPoint ends[2] = {VyrMathPoint(point[0], point[1], point[2]), VyrMathPoint(end[0], end[1], end[2])};
  // Both an oriented and an aligned box of the segment are prepared, because a face may offer
  // either kind.
  VyrMathOBB orientedBox(ends, 2);
  orientedBox.Inflate(tolerance);
  VyrMathBox alignedBox(ends[0], ends[1]);
  alignedBox.Inflate(tolerance);
  double best = kLargest;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    VyrQelTessFace* face = _faces[f];
    if (!face || !face->IsActive() || face->GetNumberOfTriangles() == 0)
      continue;
    // The boxes only rule faces out. The oriented one is preferred, and a face with neither has
    // all its triangles tested.
    if (const VyrMathOBB* oriented = face->GetGeomAdvBox())
    {
      if (!oriented->IsIntersecting(orientedBox, tolerance))
        continue;
    }
    else if (const VyrMathBox* aligned = face->GetGeomStdBox())
    {
      if (!aligned->IsIntersecting(alignedBox, tolerance))
        continue;
    }
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle* triangle = &face->GetTriangles()[t];
      if (!triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
        continue;
      double corners[3][3];
      Corners(triangle, corners);
      double x[3];
      if (!VyrQelMath::TriaInterEdgeWithTol(corners[0], corners[1], corners[2], point.Data(), end.Data(), tolerance,
                                            x))
        continue;
      const double d2 = (point - ToVector(x)).SquareNorm();
      if (d2 >= best)
        continue;
      double weights[3];
      ComputePositionOnTriangle(x, triangle, weights);
      *location = {weights[0], weights[1], triangle};
      std::copy(x, x + 3, projection);
      best = d2;
    }
  }
  return best < kLargest ? std::sqrt(best) : kLargest;
}

// Gives each point a vector of the given length pointing out of the support across the nearest
// free edge. A null directions is allocated here with new[] and passes to the caller; otherwise it
// must have room for 3 * n doubles. The return is 0 even if some points get a zero vector.
int VyrQelTessSupport::ComputeProjectionDirections(int n, double* points, double length, double*& directions)
{
  if (n == 0 || !points)
    return -1;
  if (!directions)
    directions = new double[static_cast<std::size_t>(3 * n)];
  std::fill(directions, directions + 3 * n, 0.0);
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  for (int i = 0; i < n; ++i)
  {
    double* p = points + 3 * i;
    double projection[3] = {0.0, 0.0, 0.0};
    GetLocalCoordinates(p, &location, nullptr, 1, projection, 0);
    VyrMathVector direction;
    const VyrQelTessTriangle* triangle = location.triangle;
    if (triangle && triangle->nodes[0] && triangle->nodes[1] && triangle->nodes[2])
    {
      // Node normals blended at the projected point: u = 0.2 and v = 0.3 leave 0.5 for node 0.
      VyrMathVector normal = (1.0 - location.u - location.v) * triangle->nodes[0]->Normal() +
                             location.u * triangle->nodes[1]->Normal() + location.v * triangle->nodes[2]->Normal();
      if (normal.Norm() >= kEpsilon)
        normal.Normalize();
      // Edge s runs from node s to node (s + 1) % 3. The edge closest to p is kept, the lower
      // index winning a tie.
      int nearest = 0;
      double nearestDistance = 1e50;
      for (int s = 0; s < 3; ++s)
      {
        double a[3];
        double b[3];
        triangle->nodes[s]->Position().GetCoord(a);
        triangle->nodes[(s + 1) % 3]->Position().GetCoord(b);
        double t = 0.0;
        double other = 0.0;
        double foot[3];
        double squared = 1e50;
        VyrQelMath::ProjectPointOnSegment(a, b, p, 0.0, t, other, foot, squared);
        if (squared < nearestDistance)
        {
          nearestDistance = squared;
          nearest = s;
        }
      }
      // Only the nearest edge is considered: if an active triangle lies across it, the point gets
      // no direction, even where another edge of the triangle is free.
      if (!triangle->GetNextActiveInAdjacency(nearest))
      {
        const VyrMathVector a = triangle->nodes[nearest]->Position();
        const VyrMathVector b = triangle->nodes[(nearest + 1) % 3]->Position();
        // Perpendicular to the edge and to the normal, but its side depends on the node order, so
        // it still has to be oriented.
        direction = normal ^ (b - a);
        const VyrMathVector centroid =
          (triangle->nodes[0]->Position() + triangle->nodes[1]->Position() + triangle->nodes[2]->Position()) / 3.0;
        double t = 0.0;
        double other = 0.0;
        double foot[3];
        double squared = 0.0;
        VyrQelMath::ProjectPointOnSegment(a.Data(), b.Data(), centroid.Data(), 0.0, t, other, foot, squared);
        // Centroid to its foot on the edge points outward. For nodes (0,0,0), (1,0,0), (0,1,0)
        // with normal (0,0,1) and edge 0, the cross product is (0,1,0) and the foot minus the
        // centroid is (0,-1/3,0); the negative dot product flips the direction to (0,-1,0).
        if ((ToVector(foot) - centroid) * direction < 0.0)
          direction = -direction;
        direction.Normalize();
        direction *= length;
      }
    }
    // Reached with no usable triangle, with a neighbour across the nearest edge, or with a length
    // of 0. It is only traced; the loop goes on and the near-zero vector is still stored.
    if (direction.Norm() < kEpsilon)
    {
      VyrTrace* print = VyrQelTraceServices::_Print;
      if (print && print->IsActive())
        print->TraPrint("VyrQelTessSupport::ComputeProjDirections: Aucune ar\352te bord libre trouv\351 pour le point %d "
                        "(%f, %f, %f)\n",
                        i, p[0], p[1], p[2]);
    }
    direction.GetCoord(directions + 3 * i);
  }
  return 0;
}
