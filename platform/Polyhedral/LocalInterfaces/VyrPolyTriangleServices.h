// Tests on pairs of triangles and on points, segments and triangles: exact where a sign decides
// (whether two triangles meet, whether a segment passes through a triangle), in floating point where
// a length is measured.
#pragma once

#include "VyrMathVector.h"

#include <array>

using VyrPolyTriangle = std::array<VyrMathVector, 3>;

class VyrPolyTriangleServices
{
public:
  // Whether the closed segment pq meets the closed triangle (exact).
  static bool SegmentMeetsTriangle(const VyrMathVector& p, const VyrMathVector& q, const VyrPolyTriangle& t);
  // Whether the closed triangles meet (exact).
  static bool TrianglesMeet(const VyrPolyTriangle& a, const VyrPolyTriangle& b);
  // The sides of the plane of `plane` that the vertices of `t` lie on (Orient3D).
  static std::array<int, 3> Sides(const VyrPolyTriangle& plane, const VyrPolyTriangle& t);

  // How a segment from p to q meets a triangle, for counting crossings along a ray: 1 it passes
  // through the triangle's inside, 0 it misses, -1 undecided (it grazes an edge, a vertex or the
  // plane), so that the caller takes another ray.
  static int RayCrossing(const VyrMathVector& p, const VyrMathVector& q, const VyrPolyTriangle& t);

  // The point of the triangle closest to p.
  static VyrMathVector ClosestPoint(const VyrMathVector& p, const VyrPolyTriangle& t);
  // The closest points of two segments.
  static void ClosestPoints(const VyrMathVector& p1, const VyrMathVector& q1, const VyrMathVector& p2,
                            const VyrMathVector& q2, VyrMathVector& on1, VyrMathVector& on2);
  // The distance between two triangles that do not meet, with the points that realise it.
  static double Distance(const VyrPolyTriangle& a, const VyrPolyTriangle& b, VyrMathVector& onA, VyrMathVector& onB);

  // The unit normal (b - a) x (c - a), or zero for a degenerate triangle.
  static VyrMathVector Normal(const VyrPolyTriangle& t);
};
