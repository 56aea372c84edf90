// Projections on lines, segments, planes, triangles and quadrangles; distances between segments;
// crossings of segments and triangles.
#include "VyrQelMath.h"

#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathSegmentServices.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Answers closest-point and crossing queries on coordinates held in arrays of three doubles,
// computing in VyrMathVector and writing the results back. QuadPointProjection chooses between two
// calls of TrianglePointProjection. Queries between segments take two parameters from
// VyrMathSegmentServices::ClosestParameters and turn them into points or lengths. The triangle
// crossings share SegmentTriangle and differ in the normal and tolerance they pass. Several
// results are squared distances while EdgeCurveDistance takes the root, so a caller must check
// which one it receives.
VyrMathVector Vec(const double* v)
{
  return VyrMathVector(v);
}

// The closest point of the segment [a, b] to p.
VyrMathVector ClosestOnSegment(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& p)
{
  const VyrMathVector ab = b - a;
  const double length2 = ab.SquareNorm();
  // Coincident ends would make the division below 0 / 0; the segment is then the point a.
  if (length2 == 0.0)
    return a;
  const double t = std::clamp(((p - a) * ab) / length2, 0.0, 1.0);
  return a + t * ab;
}

// The barycentric coordinates of q (in the triangle's plane) with respect to (a, b, c); false for a
// degenerate triangle.
bool Barycentric(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c, const VyrMathVector& q,
                 double& wa, double& wb, double& wc)
{
  // Solves q - a = wb * (b - a) + wc * (c - a) through dot products. For a = (0,0,0), b = (2,0,0),
  // c = (0,2,0) and q = (1,0.5,0), the denominator is 16, wb is 0.5, wc is 0.25 and wa is 0.25.
  const VyrMathVector v0 = b - a, v1 = c - a, v2 = q - a;
  const double d00 = v0 * v0, d01 = v0 * v1, d11 = v1 * v1, d20 = v2 * v0, d21 = v2 * v1;
  const double denominator = d00 * d11 - d01 * d01;
  // The denominator equals d00 * d11 times the squared sine of the angle at a, so the limit
  // depends on shape and not on size. The negated comparison also rejects NaN.
  if (!(denominator > 1.0e-30 * d00 * d11) || denominator == 0.0)
    return false;
  wb = (d11 * d20 - d01 * d21) / denominator;
  wc = (d00 * d21 - d01 * d20) / denominator;
  wa = 1.0 - wb - wc;
  return true;
}

// The crossing of the segment [e1, e2] with the plane of the triangle, inside the triangle widened by
// `tolerance` (a length).
int SegmentTriangle(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c, const VyrMathVector& e1,
                    const VyrMathVector& e2, const VyrMathVector& normal, double tolerance, VyrMathVector* point)
{
  const VyrMathVector n = normal.Normalized();
  if (n.SquareNorm() == 0.0)
    return 0;
  // Signed heights of the two ends above the plane. One end exactly on the plane still counts as a
  // crossing.
  const double h1 = (e1 - a) * n;
  const double h2 = (e2 - a) * n;
  // Both ends on one side, or a segment lying in the plane: no crossing.
  if ((h1 > 0.0 && h2 > 0.0) || (h1 < 0.0 && h2 < 0.0) || (h1 == 0.0 && h2 == 0.0))
    return 0;
  // The tests above leave heights of opposite sign, or just one zero, so h1 - h2 cannot vanish.
  // Heights 3 and -1 put x at 0.75 of the way to e2.
  const VyrMathVector x = e1 + (e2 - e1) * (h1 / (h1 - h2));
  // Inside when on the inner side of each edge, or within the tolerance of it.
  const VyrMathVector corners[3] = {a, b, c};
  // The normal may come from the caller and point against the winding of a, b, c; this sign makes
  // the inner side positive in either case.
  const double orientation = ((b - a) ^ (c - a)) * n >= 0.0 ? 1.0 : -1.0;
  for (int i = 0; i < 3; ++i)
  {
    const VyrMathVector& from = corners[i];
    const VyrMathVector& to = corners[(i + 1) % 3];
    const VyrMathVector edge = to - from;
    const double length = edge.Norm();
    if (length == 0.0)
      return 0;
    // Dividing by the edge length turns the cross product into a distance from the edge's line,
    // comparable with `tolerance`. A point 0.05 outside gives -0.05 and passes a tolerance of 0.1.
    const double side = orientation * ((edge ^ (x - from)) * n) / length;
    if (side < -tolerance)
      return 0;
  }
  if (point)
    *point = x;
  return 1;
}
}  // namespace

int VyrQelMath::ProjectPointOnSegment(const double a[3], const double b[3], const double point[3], double tolerance,
                                      double& t, double& u, double foot[3], double& squareDistance)
{
  const VyrMathVector pa = Vec(a), pb = Vec(b), p = Vec(point);
  const VyrMathVector ab = pb - pa;
  const double length2 = ab.SquareNorm();
  if (length2 == 0.0)
  {
    // Every output is filled even in this degenerate case, so callers that ignore the -1 still
    // read a usable foot and distance.
    t = 0.0;
    u = 1.0;
    pa.GetCoord(foot);
    squareDistance = (p - pa).SquareNorm();
    return -1;
  }
  // t stays unclamped to show how far outside the point falls, while the foot is clamped to the
  // segment. For a = (0,0,0), b = (10,0,0) and the point (12,1,0), t is 1.2, u is -0.2, the foot
  // is b and the squared distance is 5.
  t = ((p - pa) * ab) / length2;
  u = 1.0 - t;
  const VyrMathVector closest = pa + std::clamp(t, 0.0, 1.0) * ab;
  closest.GetCoord(foot);
  squareDistance = (p - closest).SquareNorm();
  // The tolerance is a fraction of the segment's length and affects only this status, not the
  // foot.
  return t >= -tolerance && t <= 1.0 + tolerance ? 0 : 1;
}

int VyrQelMath::ProjectPointOnLine(const double point[3], const double origin[3], const double direction[3],
                                   double projected[3], double* abscissa)
{
  // Normalizing makes the abscissa a true length whatever the size of `direction`. A zero
  // direction returns -1 and leaves the outputs untouched.
  const VyrMathVector d = Vec(direction).Normalized();
  if (d.SquareNorm() == 0.0)
    return -1;
  const double along = (Vec(point) - Vec(origin)) * d;
  (Vec(origin) + along * d).GetCoord(projected);
  if (abscissa)
    *abscissa = along;
  return 0;
}

int VyrQelMath::ProjectPointOnPlane(const double point[3], const double planePoint[3], const double normal[3],
                                    double projected[3], double* distance)
{
  const VyrMathVector n = Vec(normal).Normalized();
  if (n.SquareNorm() == 0.0)
    return -1;
  const double height = (Vec(point) - Vec(planePoint)) * n;
  (Vec(point) - height * n).GetCoord(projected);
  // This is the squared height, so the side of the plane is lost: heights 2 and -2 both give 4.
  if (distance)
    *distance = height * height;
  return 0;
}

// The three distances are squared: to the foot, to the plane, and from the in-plane projection to
// the foot. For the triangle (0,0,0), (1,0,0), (0,1,0) and the point (2,0,3), the foot is (1,0,0)
// and they are 10, 9 and 1. Returns 0 inside, 1 outside and -1 for a degenerate triangle.
int VyrQelMath::TrianglePointProjection(const double a[3], const double b[3], const double c[3], const double point[3],
                                        double foot[3], double distance[3])
{
  const VyrMathVector pa = Vec(a), pb = Vec(b), pc = Vec(c), p = Vec(point);
  const VyrMathVector normal = ((pb - pa) ^ (pc - pa)).Normalized();
  double wa = 0.0, wb = 0.0, wc = 0.0;
  if (normal.SquareNorm() == 0.0)
  {
    // The largest double keeps a degenerate triangle from looking near to a caller that compares
    // distances without reading the status.
    for (int i = 0; i < 3; ++i)
      distance[i] = std::numeric_limits<double>::max();
    pa.GetCoord(foot);
    return -1;
  }
  const VyrMathVector onPlane = p - ((p - pa) * normal) * normal;
  const double toPlane = (p - onPlane).SquareNorm();
  // A failed Barycentric, possible for a very thin triangle, falls through to the boundary search
  // and is reported as outside.
  if (Barycentric(pa, pb, pc, onPlane, wa, wb, wc) && wa >= 0.0 && wb >= 0.0 && wc >= 0.0)
  {
    onPlane.GetCoord(foot);
    distance[0] = toPlane;
    distance[1] = toPlane;
    distance[2] = 0.0;
    return 0;
  }
  // Outside: the closest point lies on the boundary.
  VyrMathVector best = ClosestOnSegment(pa, pb, p);
  // Measuring from p instead of its projection keeps the same order, because the height over the
  // plane adds equally to each candidate. Ties keep the earlier edge.
  for (const VyrMathVector& candidate : {ClosestOnSegment(pb, pc, p), ClosestOnSegment(pc, pa, p)})
    if ((p - candidate).SquareNorm() < (p - best).SquareNorm())
      best = candidate;
  best.GetCoord(foot);
  distance[0] = (p - best).SquareNorm();
  distance[1] = toPlane;
  distance[2] = (onPlane - best).SquareNorm();
  return 1;
}

int VyrQelMath::QuadPointProjection(const double a[3], const double b[3], const double c[3], const double d[3],
                                    const double point[3], double foot[3], double distance[3])
{
  double foot1[3], foot2[3], distance1[3], distance2[3];
  // The quadrangle is split along the diagonal a-c, so if its corners are not in one plane the
  // answer depends on which corner comes first.
  const int first = TrianglePointProjection(a, b, c, point, foot1, distance1);
  const int second = TrianglePointProjection(a, c, d, point, foot2, distance2);
  // An inside projection wins over an outside one, then the nearer; a degenerate half gives way.
  const auto better = [](int r1, const double* d1, int r2, const double* d2) {
    // The degenerate tests come first because -1 would otherwise win the r1 < r2 comparison. When
    // both halves are degenerate the first is taken and -1 is returned.
    if (r2 < 0)
      return true;
    if (r1 < 0)
      return false;
    if (r1 != r2)
      return r1 < r2;
    return d1[0] <= d2[0];
  };
  const bool takeFirst = better(first, distance1, second, distance2);
  const double* chosenFoot = takeFirst ? foot1 : foot2;
  const double* chosenDistance = takeFirst ? distance1 : distance2;
  for (int i = 0; i < 3; ++i)
  {
    foot[i] = chosenFoot[i];
    distance[i] = chosenDistance[i];
  }
  return takeFirst ? first : second;
}

void VyrQelMath::Transform(const double point[3], const VyrMathTransformation& transformation, double result[3])
{
  transformation.ApplyToPoint(point, result);
}

void VyrQelMath::Transform(const VyrMathPoint& point, const VyrMathTransformation& transformation, VyrMathPoint& result)
{
  result = transformation * point;
}

double VyrQelMath::EdgeEdgeDistance2(const double a1[3], const double b1[3], const double a2[3], const double b2[3],
                                     double tolerance, double* closest1, double* closest2)
{
  double s = 0.0, t = 0.0;
  const VyrMathVector p1 = Vec(a1), q1 = Vec(b1), p2 = Vec(a2), q2 = Vec(b2);
  const double squareDistance = VyrMathSegmentServices::ClosestParameters(p1, q1, p2, q2, tolerance, s, t);
  // Either output may be null when the caller needs only the distance; s and t are fractions of
  // their edges, counted from a1 and a2.
  if (closest1)
    (p1 + s * (q1 - p1)).GetCoord(closest1);
  if (closest2)
    (p2 + t * (q2 - p2)).GetCoord(closest2);
  return squareDistance;
}

int VyrQelMath::EdgeEdgeConfusion(const double a1[3], const double c1[3], const double a2[3], const double c2[3],
                                  double width, double& squareDistance, double& t1, double& t2)
{
  double s = 0.0, t = 0.0;
  const VyrMathVector p1 = Vec(a1), q1 = Vec(c1), p2 = Vec(a2), q2 = Vec(c2);
  squareDistance = VyrMathSegmentServices::ClosestParameters(p1, q1, p2, q2, 0.0, s, t);
  // Scaling the fractions by the edge lengths gives positions as lengths from a1 and a2.
  t1 = s * (q1 - p1).Norm();
  t2 = t * (q2 - p2).Norm();
  // The comparison is strict: edges exactly `width` apart return 0, and so do touching edges when
  // `width` is 0.
  return squareDistance < width * width ? 1 : 0;
}

HRESULT VyrQelMath::EdgeCurveDistance(const double p1[3], const double p2[3], int n, const double* points,
                                      double start, double curveLength, double segmentLength, double& abscissa,
                                      double& distance)
{
  if (n < 2 || !points || !p1 || !p2)
    return E_INVALIDARG;
  const double pointTolerance = 1.0e-12 * segmentLength;
  double best = std::numeric_limits<double>::max();
  double bestAbscissa = start;
  // Abscissas count from `start`, not from zero. With start 5 and segments of length 2 and 3, a
  // closest point halfway along the second is at 5 + 2 + 1.5 = 8.5.
  double along = start;
  for (int i = 0; i + 1 < n; ++i)
  {
    const VyrMathVector from = Vec(points + 3 * i), to = Vec(points + 3 * (i + 1));
    double s = 0.0, t = 0.0;
    const double squareDistance = VyrMathSegmentServices::ClosestParameters(from, to, Vec(p1), Vec(p2), pointTolerance, s, t);
    const double length = (to - from).Norm();
    // Strict, so when two segments share the closest vertex the earlier one keeps it.
    if (squareDistance < best)
    {
      best = squareDistance;
      bestAbscissa = along + s * length;
    }
    // Must follow the use of `along` above, which needs the abscissa of this segment's first
    // point.
    along += length;
  }
  // Keeps the summed lengths from passing the caller's curve length; there is no matching lower
  // bound.
  abscissa = std::min(bestAbscissa, curveLength);
  distance = std::sqrt(best);
  return S_OK;
}

int VyrQelMath::TriaInterEdge(const double a[3], const double b[3], const double c[3], const double e1[3],
                              const double e2[3], const double normal[3])
{
  // The caller's normal defines the plane and need not be of unit length; a zero normal gives 0.
  // With no tolerance, a crossing exactly on an edge counts, but one just outside does not.
  return SegmentTriangle(Vec(a), Vec(b), Vec(c), Vec(e1), Vec(e2), Vec(normal), 0.0, nullptr);
}

int VyrQelMath::TriaInterEdgeWithTol(const double a[3], const double b[3], const double c[3], const double e1[3],
                                     const double e2[3], double tolerance, double point[3])
{
  const VyrMathVector pa = Vec(a), pb = Vec(b), pc = Vec(c);
  VyrMathVector crossing;
  // The normal comes from the corners, so a triangle without area has a zero normal and returns 0.
  // `point` is written only when a crossing is found.
  if (!SegmentTriangle(pa, pb, pc, Vec(e1), Vec(e2), (pb - pa) ^ (pc - pa), tolerance, &crossing))
    return 0;
  crossing.GetCoord(point);
  return 1;
}

int VyrQelMath::TriaInterEdgeWithTol(const double a[3], const double b[3], const double c[3],
                                     const VyrMathLine& segment, double point[3])
{
  if (!segment.IsValid())
    return 0;
  const VyrMathVector start = segment.GetOrigin().AsVector();
  // The segment runs from the line's origin to the point evaluated at its scale.
  const VyrMathVector end = segment.EvalPoint(segment.GetScale()).AsVector();
  // The triangle's edges widened by a relative hair, so that a segment through an edge is not lost
  // between two neighbouring triangles.
  const double size = std::max({(Vec(b) - Vec(a)).Norm(), (Vec(c) - Vec(b)).Norm(), (Vec(a) - Vec(c)).Norm()});
  // Tied to the longest edge so the widening follows the model's units: an edge of 200 gives 2e-8.
  return TriaInterEdgeWithTol(a, b, c, start.Data(), end.Data(), 1.0e-10 * size, point);
}
