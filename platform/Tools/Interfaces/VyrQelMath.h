// Geometric utilities of the meshing code: angles, radii, heights, projections, distances between
// segments, mean planes, contour measures, polygon tests and the node counts of a length at a size.
//
// Points and vectors are arrays of three doubles unless a signature says otherwise; "n points" are
// 3n doubles one point after the other. Lengths are millimetres. Angles are degrees where a name or a
// comment says so, radians elsewhere. Results are result codes unless stated; every operation is
// static and keeps no state.
#pragma once

#include "VyrResult.h"

class VyrMathLine;
class VyrMathPlane;
class VyrMathPoint;
class VyrMathTransformation;
class VyrMathVector;
class VyrSurface;
class VyrSurParam;

class VyrQelMath
{
public:
  // ---- Angles -----------------------------------------------------------------------------------

  // The angle in degrees at `origin` from the direction of `a` to the direction of `b`, turning
  // counter-clockwise about `normal`, from 0 to 360. Aligned points give 180 on opposite sides of the
  // origin and 0 on the same side. 360 when it cannot decide: a point at the origin within the
  // tolerance, or a zero normal.
  static double GetAngle(const double origin[3], const double a[3], const double b[3],
                         const double normal[3], double tolerance);
  static double GetAngle(const VyrMathPoint& origin, const VyrMathPoint& a, const VyrMathPoint& b,
                         const VyrMathVector& normal, double tolerance);

  // Rotates `point` by `angle` radians about the axis through `origin` along `direction`
  // (right-handed). E_FAIL for a zero direction.
  static HRESULT ComputeRotation(const double point[3], const double origin[3], const double direction[3],
                                 double angle, double rotated[3]);

  // ---- Triangles and circles ----------------------------------------------------------------------

  // The radius of the circle through three points and its centre (when `centre` is not null);
  // -1.0 when the points are aligned or two of them coincide within the tolerance.
  static double ComputeRadius(const double p1[3], const double p2[3], const double p3[3], double tolerance,
                              double* centre);
  // The smallest of the three heights of the triangle; 0 for a degenerate one.
  static double ComputeMinTriangleHeight(const double p1[3], const double p2[3], const double p3[3]);
  // The area of the triangle; 0 when it is below the tolerance.
  static double ComputeTriangleSurface(const double p1[3], const double p2[3], const double p3[3],
                                       double tolerance);
  // The unit normal (p2 - p1) ^ (p3 - p1). E_FAIL, and a zero normal, for a degenerate triangle.
  static HRESULT ComputeNormal(const double p1[3], const double p2[3], const double p3[3], double normal[3]);

  // ---- Vectors and planes -------------------------------------------------------------------------

  // Makes a vector unit. E_FAIL, the vector untouched, when its length is zero.
  static HRESULT Normalize(double vector[3]);
  static HRESULT Normalize(VyrMathVector& vector);
  // Two unit directions u, v such that (u, v, normal) is a direct orthonormal frame. E_FAIL for a
  // zero normal.
  static HRESULT ComputePlaneDirectionsFromNormal(const double normal[3], double u[3], double v[3]);
  // The unit normal of a polygon of n points by Newell's formula (the sum of the edge cross
  // products). E_FAIL for fewer than 3 points or a polygon of zero area.
  static HRESULT AverageNormal(int n, const double* points, double normal[3]);
  // The mean of n points. E_INVALIDARG for no point.
  static HRESULT Barycenter(int n, const double* points, double centre[3]);

  // The least-squares plane of n points: through their mean, normal to the direction of least
  // spread. `centre` (may be null) receives the mean; `maxDistance` (may be null) the largest distance
  // of a point to the plane. E_INVALIDARG for fewer than 3 points, E_FAIL when the points are all
  // aligned.
  static HRESULT ComputeMeanPlane(int n, const double* points, double* centre, VyrMathPlane& plane,
                                  double* maxDistance);
  // Whether n points lie within `tolerance` of their mean plane (fewer than 4 points always do).
  static HRESULT IsInPlane(int n, const double* points, int& inPlane, double tolerance);

  // ---- Projections --------------------------------------------------------------------------------

  // The foot of `point` on the segment [a, b]: t is the parameter of the orthogonal foot on the line
  // (0 at a, 1 at b, not clamped) and u = 1 - t; `foot` is the closest point of the segment and
  // `squareDistance` the squared distance to it. Returns 0 when the orthogonal foot lies on the
  // segment (t within [-tolerance, 1 + tolerance]), 1 when it lies beyond, -1 for a segment of zero
  // length (then t = 0 and the foot is a).
  static int ProjectPointOnSegment(const double a[3], const double b[3], const double point[3],
                                   double tolerance, double& t, double& u, double foot[3],
                                   double& squareDistance);
  // The foot of `point` on the line through `origin` along `direction`, and its signed abscissa
  // along the unit direction. 0 on success, -1 for a zero direction.
  static int ProjectPointOnLine(const double point[3], const double origin[3], const double direction[3],
                                double projected[3], double* abscissa = nullptr);
  // The foot of `point` on the plane through `planePoint` normal to `normal`; `distance` (may be null)
  // receives the squared distance from the point to the plane. 0 on success, -1 for a zero normal.
  static int ProjectPointOnPlane(const double point[3], const double planePoint[3], const double normal[3],
                                 double projected[3], double* distance = nullptr);
  // The projection of `point` on the triangle (a, b, c). Returns 0 when the orthogonal foot on the
  // plane lies inside the triangle (edges included), 1 when it lies outside (`foot` is then the
  // closest point of the triangle), -1 for a degenerate triangle. `distance` receives three squared
  // distances: point to foot, point to the triangle's plane, and plane foot to the triangle (0 inside).
  static int TrianglePointProjection(const double a[3], const double b[3], const double c[3],
                                     const double point[3], double foot[3], double distance[3]);
  // The same for a quadrangle, as the nearer of its triangles (a, b, c) and (a, c, d).
  static int QuadPointProjection(const double a[3], const double b[3], const double c[3], const double d[3],
                                 const double point[3], double foot[3], double distance[3]);
  // Maps a point by a transformation (matrix and translation); input and output may be the same.
  static void Transform(const double point[3], const VyrMathTransformation& transformation, double result[3]);
  static void Transform(const VyrMathPoint& point, const VyrMathTransformation& transformation, VyrMathPoint& result);

  // ---- Segments and curves ------------------------------------------------------------------------

  // The squared distance between the segments [a1, b1] and [a2, b2], with the closest point of each
  // (may be null). Segments shorter than the tolerance count as points.
  static double EdgeEdgeDistance2(const double a1[3], const double b1[3], const double a2[3],
                                  const double b2[3], double tolerance, double* closest1 = nullptr,
                                  double* closest2 = nullptr);
  // The squared distance between the segments [a1, c1] and [a2, c2] as EdgeEdgeDistance2, with the
  // length from each segment's first point to its nearest point (t1, t2). Returns 1 when the
  // distance is below `width` (the segments are confused), else 0.
  static int EdgeEdgeConfusion(const double a1[3], const double c1[3], const double a2[3], const double c2[3],
                               double width, double& squareDistance, double& t1, double& t2);
  // Where a polyline of n points comes nearest to the segment [p1, p2]: the abscissa of that point
  // of the polyline (its first point at abscissa `start`, abscissas clamped to `curveLength`) and the
  // distance. `segmentLength` is |p2 - p1|; a segment shorter than 1e-12 of it counts as a point.
  // E_INVALIDARG for fewer than 2 curve points or null arrays.
  static HRESULT EdgeCurveDistance(const double p1[3], const double p2[3], int n, const double* points,
                                   double start, double curveLength, double segmentLength,
                                   double& abscissa, double& distance);
  // How two segments meet, from the closest points and the contact zones of SegmentSegmentConfusion.
  enum ContactKind : int
  {
    ContactApart = 0,     // within the tolerance without meeting
    ContactAtEnd = 1,     // meeting at an end of either segment
    ContactCrossing = 2,  // crossing at one point inside both segments
    ContactOverlap = 3,   // meeting along a length (collinear)
  };
  // The squared distance between the segments [a1, b1] and [a2, b2] and where they are in contact.
  // o2 and o5 are the lengths from a1 and from a2 to the closest points. With a zero flag the contact
  // is that closest point (o1 = o3 = o2, o4 = o6 = o5); otherwise o1..o3 is the part of the first
  // segment lying within `tolerance` of the second, as lengths from a1, and o4..o6 the same on the
  // second segment from a2 (the closest points when the segments are farther apart than tolerance).
  // `kind` is a ContactKind; segments meet when their distance is below 1e-9 of their total length.
  static double SegmentSegmentConfusion(const double a1[3], const double b1[3], const double a2[3],
                                        const double b2[3], double tolerance, unsigned char flag, double& o1,
                                        double& o2, double& o3, double& o4, double& o5, double& o6, int& kind);
  // The distance between two polylines over abscissa ranges: the smallest distance between them,
  // segment against segment, reached at r2 on the first range and r5 on the second. A range runs
  // from `from` to `to` (clamped to the polyline); a negative `to` runs to the polyline's end. The
  // part of the first range within tolerance of the second runs from r1 to r3 (sampled at the
  // vertices and at points at most `tolerance` apart along each segment, at most 64 a segment, and
  // holding the closest point when that is within tolerance); r4 and r6 are the same on the second
  // polyline. r1 = r3 = -1 (r4 = r6 = -1) when no point of a range is within tolerance. -1.0 for
  // fewer than 2 points, null arrays or an empty range. The largest distance is the business of
  // MostDistantPointOnCurve.
  static double CurveCurveDistance(int n1, const double* points1, double from1, double to1, int n2,
                                   const double* points2, double from2, double to2, double tolerance, double& r1,
                                   double& r2, double& r3, double& r4, double& r5, double& r6);
  // Non-zero when the segment [e1, e2] crosses the triangle (a, b, c) of the given normal.
  static int TriaInterEdge(const double a[3], const double b[3], const double c[3], const double e1[3],
                           const double e2[3], const double normal[3]);
  // The crossing point of the segment [e1, e2] with the triangle (a, b, c), accepting crossings
  // within the tolerance of the triangle's edges. 1 with the point, else 0.
  static int TriaInterEdgeWithTol(const double a[3], const double b[3], const double c[3], const double e1[3],
                                  const double e2[3], double tolerance, double point[3]);
  // The same with a line from its origin over its scale as the segment.
  static int TriaInterEdgeWithTol(const double a[3], const double b[3], const double c[3],
                                  const VyrMathLine& segment, double point[3]);

  // ---- Contours and point sets --------------------------------------------------------------------

  // Drops every point equal to the one before it (a closing point equal to the first is kept). The
  // points are packed in place, the array stays the caller's, and n becomes the number kept.
  // E_INVALIDARG for a negative count or a null array with a positive count.
  static HRESULT FilterCoordinates(int& n, double*& points);
  // The largest distance between two of n points, with their indices i < j; -1.0 for fewer than 2.
  static double Diameter(int n, const double* points, int& i, int& j);
  static double Diameter(int n, const double* points);
  // The diameter of a contour of n points: the largest distance between two of them (the length of
  // a slot, the diameter of a round hole); E_FAIL when the points are aligned within the tolerance,
  // E_INVALIDARG for fewer than 3.
  static HRESULT ContourDiameter(int n, const double* points, double& diameter, double tolerance);
  // The extents of n points along their principal directions, largest first (d1 >= d2 >= d3).
  // E_INVALIDARG for no point.
  static HRESULT GetContourDimensions(int n, const float* points, double& d1, double& d2, double& d3);
  // Whether `point`, projected along `normal`, lies inside the closed polygon of n points (the
  // closing side is implied; a repeated closing point is allowed). result: 1 inside or within the
  // tolerance of the boundary, 0 outside. E_INVALIDARG for fewer than 3 points, E_FAIL for a zero
  // normal.
  static HRESULT IsInsidePolygon(const double point[3], const double normal[3], double tolerance, int n,
                                 const double* polygon, int& result);
  // Whether a closed loop of n points goes around the axis (origin, direction): its winding number
  // about the axis is not zero. Points within the tolerance of the axis are ignored.
  static bool IsAMainBoundary(int n, const double* points, const double origin[3], const double direction[3],
                              double tolerance);
  // The n + 8 points of the square around a circular contour of n points, for the ring of quadrangles
  // between them: the square is circumscribed about the circle of `radius` around the contour's
  // centre, in its plane, its corners facing four corner nodes of the contour. Walking the contour
  // from the first corner node, each corner node owns three consecutive outer points (the middle one
  // a corner of the square) and every other node one; point 0 is the first corner's middle point and
  // its first point is the last one. `points` is a new array of 3 count doubles (the caller frees it
  // with delete[]); `corners` receives the square's corners and `cornerIndices` their point indices.
  // E_INVALIDARG for fewer than 4 points, E_FAIL when the radius does not exceed the contour's.
  static HRESULT SquareAroundCircle(int n, const double* contour, double radius, int& count, double*& points,
                                    double corners[12], int cornerIndices[4]);

  // The outer points of the rectangle around an oblong contour of n points (a slot), for the ring
  // of quadrangles between them. The slot runs from the contour point at position a0 towards the one
  // at a1 (the anchors); the rectangle lies in the contour's plane, `size` outside the contour's extent
  // on every side. Its sides follow the contour from a0: side 0 is the end around a0, side 2 the end
  // around a1, sides 1 and 3 the long sides. With A = 3 and L = (n - 2) / 2 when the ring parameter p
  // is -1, else A = 2p + 2 and L = n / 2 - 2p, the end sides hold A + 1 points and the long sides
  // L + 3, neighbouring sides sharing their corner point; side 0 starts at point -A/2 (point m - 2
  // when p is -1), counted cyclically over the m = 2A + 2L + 4 points, and the points of each side are
  // evenly spaced. `corners` receives the rectangle's corners at the ends of sides 0 to 3 and
  // `cornerIndices` their point indices; `points` is a new array of 3 count doubles (the caller frees
  // it with delete[]). `cornerPositions` (the contour positions where the sides meet) are checked to
  // lie on the contour. E_INVALIDARG for an odd n below 4, positions off the contour or a ring
  // parameter that leaves no long side; E_FAIL for a degenerate contour or coinciding anchors.
  static HRESULT RectangleAroundOblong(int n, const double* contour, int a0, int a1, const int cornerPositions[4],
                                       int p, double size, int& count, double*& points, double corners[12],
                                       int cornerIndices[4]);

  // ---- Counts and sizes ---------------------------------------------------------------------------

  // The number of interior nodes that divide a length into segments closest to the size: the nearest
  // whole number of segments (at least 1), minus 1. -1 when the size is not positive or the length is
  // negative.
  static int ComputeNumberOfNode(double length, double size);
  // A segment count of the requested parity (`parity` > 0 asks for an even count): an odd count moves
  // to the neighbour whose segment length is closer to the size, never below 2. Other counts and
  // parities are returned as they are.
  static int Parity(int count, double length, double size, int parity);
  // The ratio of the length along the bisector to a layer height at a front node of the given angle
  // (degrees): 1 / sin(angle / 2), so 1 at 180; 1 for 360 and more, -1.0 for an angle that is not
  // positive.
  static double HeightToLength(double angle);
  // For a ring of n nodes: cos(pi / n), the ratio of a height between the sides of the regular
  // n-gon to the same height between its corners; -1.0 for fewer than 3 nodes.
  static double HeightToLength(int nodeCount);
  // The height of a ring between a hole of the first diameter and a circle of the second:
  // (second - first) / 2; negative when the second is the smaller.
  static double DiameterToHeight(double holeDiameter, double ringDiameter);
  // The number of nodes around a washer of rows of the given heights around a hole of that radius:
  // the number of segments of the circle halfway through the washer at the mesh size, made even, at
  // least 6. Heights below `minSize` count as `minSize`. -1 for a radius or mesh size that is not
  // positive.
  static int NbNodesForWasher(double radius, int nbRows, const double* heights, double meshSize,
                              double minSize);
  // The ideal number of elements around a node of the given angle (degrees): angle / 90 rounded for
  // quadrangles, angle / 60 for triangles only (`simplexOnly` non-zero), at least 1.
  static int ComputeDegree(double angle, int simplexOnly);
  // The mean squared difference between ideal and actual numbers of elements of n nodes.
  static double ComputeDeviation(int n, const int* ideal, const int* actual);
  // The weight of a node in a regularity sum from its numbers of triangles and quadrangles, a
  // non-negative integer: 1 for a node of quadrangles only, 0 for a node that touches a triangle or has
  // no face, which leaves it out of a weighted sum.
  static int NodeWeight(int nbTriangles, int nbQuadrangles);

  // ---- Statistics and algebra ---------------------------------------------------------------------

  // Minimum, maximum, mean and standard deviation of n values. E_INVALIDARG for no value.
  static HRESULT Statistics(int n, const double* values, double& minimum, double& maximum, double& mean,
                            double& deviation);
  // Solves the 3x3 system matrix (by rows) x = rightHandSide in the least-squares sense: the
  // minimum-norm solution, also for a singular matrix. E_FAIL when the matrix is zero.
  static HRESULT SolveSystem(const double matrix[9], const double rightHandSide[3], double solution[3]);

  // ---- Surfaces -----------------------------------------------------------------------------------

  // The principal curvatures k1 >= k2 of a surface at a parameter, with their unit directions.
  // E_INVALIDARG for a null surface, E_FAIL where the surface is singular.
  static HRESULT ComputePrincipalCurvatures(VyrSurface* surface, const VyrSurParam& parameter, double& k1,
                                            double& k2, VyrMathVector& direction1, VyrMathVector& direction2);
};
