/*
 * Answers whether segments and triangles meet, and finds closest points and distances between
 * them. The meeting tests rest solely on the signs from VyrPolyPredicates: plane sides reject or
 * sort the case first, then orientations against the edges decide, with coplanar input projected
 * to 2D. Touching counts as meeting throughout. The distance functions work in plain doubles
 * instead, so their results are rounded, and Distance builds on ClosestPoint and ClosestPoints.
 */
#include "VyrPolyTriangleServices.h"

#include "VyrMathSegmentServices.h"
#include "VyrPolyPredicates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P = VyrPolyPredicates;

// The coordinate to leave out when projecting a plane with this normal: its largest component.
int DropAxis(const VyrMathVector& normal)
{
  // Dropping the largest component keeps the projected triangle from collapsing to a line. Ties go
  // to the lower axis: (1,1,0) drops 0, (0,0,1) drops 2. The normal may be rounded, since it only
  // picks the axis.
  const double x = std::fabs(normal[0]), y = std::fabs(normal[1]), z = std::fabs(normal[2]);
  if (x >= y && x >= z)
    return 0;
  return y >= z ? 1 : 2;
}

bool Opposite(int s, int t) { return s * t < 0; }

// Zeros are compatible with either sign, which is what lets points on a boundary pass and makes
// the test independent of the winding.
bool NoTwoOpposite(int s1, int s2, int s3) { return !(Opposite(s1, s2) || Opposite(s2, s3) || Opposite(s1, s3)); }

// Whether r, known to lie on the line of pq, lies on the closed segment: projected coordinates between.
bool Between(const VyrMathVector& p, const VyrMathVector& q, const VyrMathVector& r, int drop)
{
  for (int k = 0; k < 3; ++k)
  {
    // Within the plane the dropped coordinate follows from the other two, so it needs no test.
    if (k == drop)
      continue;
    if (r[k] < std::min(p[k], q[k]) || r[k] > std::max(p[k], q[k]))
      return false;
  }
  return true;
}

bool SegmentsMeet2D(const VyrMathVector& p, const VyrMathVector& q, const VyrMathVector& a, const VyrMathVector& b,
                    int drop)
{
  // Two opposite pairs mean a crossing inside both segments. Contact at an end or along a shared
  // line shows up as a zero, and Between then tells whether that end lies within the other
  // segment: on one line, 0..4 and 1..6 meet because 1 falls in 0..4.
  const int d1 = P::Orient2D(p, q, a, drop), d2 = P::Orient2D(p, q, b, drop);
  const int d3 = P::Orient2D(a, b, p, drop), d4 = P::Orient2D(a, b, q, drop);
  if (Opposite(d1, d2) && Opposite(d3, d4))
    return true;
  return (d1 == 0 && Between(p, q, a, drop)) || (d2 == 0 && Between(p, q, b, drop)) ||
         (d3 == 0 && Between(a, b, p, drop)) || (d4 == 0 && Between(a, b, q, drop));
}

bool PointInTriangle2D(const VyrMathVector& p, const VyrPolyTriangle& t, int drop)
{
  return NoTwoOpposite(P::Orient2D(t[0], t[1], p, drop), P::Orient2D(t[1], t[2], p, drop),
                       P::Orient2D(t[2], t[0], p, drop));
}

bool SegmentMeetsTriangle2D(const VyrMathVector& p, const VyrMathVector& q, const VyrPolyTriangle& t)
{
  const int drop = DropAxis((t[1] - t[0]) ^ (t[2] - t[0]));
  if (PointInTriangle2D(p, t, drop) || PointInTriangle2D(q, t, drop))
    return true;
  // With both ends outside, the segment can still pass through the triangle, and then it crosses
  // an edge.
  for (int e = 0; e < 3; ++e)
    if (SegmentsMeet2D(p, q, t[e], t[(e + 1) % 3], drop))
      return true;
  return false;
}

// A zero side blocks the rejection, so a triangle that merely touches the plane goes on to the
// full test.
bool AllOnOneSide(const std::array<int, 3>& sides)
{
  return (sides[0] > 0 && sides[1] > 0 && sides[2] > 0) || (sides[0] < 0 && sides[1] < 0 && sides[2] < 0);
}
}  // namespace

std::array<int, 3> VyrPolyTriangleServices::Sides(const VyrPolyTriangle& plane, const VyrPolyTriangle& t)
{
  return {P::Orient3D(plane[0], plane[1], plane[2], t[0]), P::Orient3D(plane[0], plane[1], plane[2], t[1]),
          P::Orient3D(plane[0], plane[1], plane[2], t[2])};
}

bool VyrPolyTriangleServices::SegmentMeetsTriangle(const VyrMathVector& p, const VyrMathVector& q,
                                                   const VyrPolyTriangle& t)
{
  // Equal nonzero sides mean the segment stays clear of the plane. Two zeros mean it lies in the
  // plane, where the 3D edge tests would all be zero and decide nothing, hence the 2D branch.
  const int sp = P::Orient3D(t[0], t[1], t[2], p);
  const int sq = P::Orient3D(t[0], t[1], t[2], q);
  if (sp == sq && sp != 0)
    return false;
  if (sp == 0 && sq == 0)
    return SegmentMeetsTriangle2D(p, q, t);
  // The segment reaches the plane at a single point here, so it is enough that the line pq passes
  // the three directed edges without opposite turns.
  return NoTwoOpposite(P::Orient3D(p, q, t[0], t[1]), P::Orient3D(p, q, t[1], t[2]), P::Orient3D(p, q, t[2], t[0]));
}

bool VyrPolyTriangleServices::TrianglesMeet(const VyrPolyTriangle& a, const VyrPolyTriangle& b)
{
  if (AllOnOneSide(Sides(b, a)) || AllOnOneSide(Sides(a, b)))
    return false;
  // When two triangles meet, some edge of one meets the other, so six edge tests suffice. One
  // coplanar triangle inside the other is found through its edge ends.
  for (int e = 0; e < 3; ++e)
    if (SegmentMeetsTriangle(a[e], a[(e + 1) % 3], b) || SegmentMeetsTriangle(b[e], b[(e + 1) % 3], a))
      return true;
  return false;
}

// Returns 1 when pq passes strictly through the inside, 0 when it misses, and -1 when it touches
// an edge or vertex or has an end on the triangle. Only the stretch from p to q counts. With t =
// (0,0,0), (1,0,0), (0,1,0), going from z = 1 to z = -1 gives 1 at x = y = 0.25, but -1 at x =
// 0.5, y = 0, on an edge that a neighbour may share.
int VyrPolyTriangleServices::RayCrossing(const VyrMathVector& p, const VyrMathVector& q, const VyrPolyTriangle& t)
{
  const int sp = P::Orient3D(t[0], t[1], t[2], p);
  const int sq = P::Orient3D(t[0], t[1], t[2], q);
  if (sp == sq && sp != 0)
    return 0;
  if (sp == 0 || sq == 0)
    return SegmentMeetsTriangle(p, q, t) ? -1 : 0;
  const int s1 = P::Orient3D(p, q, t[0], t[1]), s2 = P::Orient3D(p, q, t[1], t[2]), s3 = P::Orient3D(p, q, t[2], t[0]);
  if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0))
    return 1;
  return NoTwoOpposite(s1, s2, s3) ? -1 : 0;
}

VyrMathVector VyrPolyTriangleServices::ClosestPoint(const VyrMathVector& p, const VyrPolyTriangle& t)
{
  // By the region of the triangle's plane that p projects into: a vertex, an edge or the inside.
  const VyrMathVector& a = t[0];
  const VyrMathVector& b = t[1];
  const VyrMathVector& c = t[2];
  const VyrMathVector ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab * ap, d2 = ac * ap;
  if (d1 <= 0.0 && d2 <= 0.0)
    return a;
  const VyrMathVector bp = p - b;
  const double d3 = ab * bp, d4 = ac * bp;
  // Here d4 - d3 is bp along bc, so p lies beyond b as seen from both edges that meet there.
  if (d3 >= 0.0 && d4 <= d3)
    return b;
  // vc, vb and va are the unscaled weights of c, b and a; one that is not positive puts p on the
  // outer side of the opposite edge. For the triangle (0,0,0), (1,0,0), (0,1,0) and p =
  // (0.5,-1,0), d1 = 0.5, d3 = -0.5 and vc = -1, giving (0.5,0,0).
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
    return a + ab * (d1 / (d1 - d3));
  const VyrMathVector cp = p - c;
  const double d5 = ab * cp, d6 = ac * cp;
  if (d6 >= 0.0 && d5 <= d6)
    return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
    return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double sum = va + vb + vc;
  if (sum <= 0.0)  // a degenerate triangle: the closest of its edges
  {
    VyrMathVector best = a, on1, on2;
    double bestDistance = (p - a).SquareNorm();
    for (int e = 0; e < 3; ++e)
    {
      // Passing p twice makes it a segment of no length, so on2 is the point of the edge nearest
      // to p.
      ClosestPoints(p, p, t[e], t[(e + 1) % 3], on1, on2);
      if ((p - on2).SquareNorm() < bestDistance)
      {
        bestDistance = (p - on2).SquareNorm();
        best = on2;
      }
    }
    return best;
  }
  return a + ab * (vb / sum) + ac * (vc / sum);
}

void VyrPolyTriangleServices::ClosestPoints(const VyrMathVector& p1, const VyrMathVector& q1, const VyrMathVector& p2,
                                            const VyrMathVector& q2, VyrMathVector& on1, VyrMathVector& on2)
{
  double s = 0.0, t = 0.0;
  VyrMathSegmentServices::ClosestParameters(p1, q1, p2, q2, 0.0, s, t);
  on1 = p1 + (q1 - p1) * s;
  on2 = p2 + (q2 - p2) * t;
}

double VyrPolyTriangleServices::Distance(const VyrPolyTriangle& a, const VyrPolyTriangle& b, VyrMathVector& onA,
                                         VyrMathVector& onB)
{
  double best = std::numeric_limits<double>::infinity();
  // Compares squared distances, leaving one square root for the end. The strict test keeps the
  // first of equal pairs.
  const auto keep = [&](const VyrMathVector& x, const VyrMathVector& y) {
    const double d = (x - y).SquareNorm();
    if (d < best)
    {
      best = d;
      onA = x;
      onB = y;
    }
  };
  // For triangles that do not meet, the closest pair is a vertex against a triangle or an edge
  // against an edge: 6 and 9 candidates. The point on a must come first in each keep call.
  for (int k = 0; k < 3; ++k)
  {
    keep(a[k], ClosestPoint(a[k], b));
    keep(ClosestPoint(b[k], a), b[k]);
  }
  VyrMathVector x, y;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      ClosestPoints(a[i], a[(i + 1) % 3], b[j], b[(j + 1) % 3], x, y);
      keep(x, y);
    }
  return std::sqrt(best);
}

// The winding sets the direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Sides reports vertices
// on that side as -1.
VyrMathVector VyrPolyTriangleServices::Normal(const VyrPolyTriangle& t)
{
  VyrMathVector normal = (t[1] - t[0]) ^ (t[2] - t[0]);
  normal.Normalize();
  return normal;
}
