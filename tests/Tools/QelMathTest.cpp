#include "VyrMathConstants.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathTransformation.h"
#include "VyrQelMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// n points on a circle of radius r about (cx, cy, cz) in the plane z = cz, counter-clockwise.
std::vector<double> Circle(int n, double r, double cx = 0, double cy = 0, double cz = 0)
{
  std::vector<double> points;
  for (int i = 0; i < n; ++i)
  {
    const double angle = 2 * VyrPI * i / n;
    points.insert(points.end(), {cx + r * std::cos(angle), cy + r * std::sin(angle), cz});
  }
  return points;
}
const double kUp[3] = {0, 0, 1};
const double kOrigin[3] = {0, 0, 0};
}  // namespace

TEST(QelMathAngle, DegreesAboutTheNormal)
{
  const double east[3] = {1, 0, 0}, north[3] = {0, 2, 0}, west[3] = {-3, 0, 0}, south[3] = {0, -1, 0};
  struct Case
  {
    const double* a;
    const double* b;
    double expected;
  };
  for (const Case& c : {Case{east, north, 90}, Case{north, east, 270}, Case{east, west, 180}, Case{east, south, 270},
                        Case{east, east, 0}})
    EXPECT_NEAR(VyrQelMath::GetAngle(kOrigin, c.a, c.b, kUp, 1e-6), c.expected, 1e-9);
  // The reversed normal turns the other way.
  const double down[3] = {0, 0, -1};
  EXPECT_NEAR(VyrQelMath::GetAngle(kOrigin, east, north, down, 1e-6), 270, 1e-9);
  // A point out of the plane is seen along the normal: only its projection counts.
  const double northUp[3] = {0, 1, 5};
  EXPECT_NEAR(VyrQelMath::GetAngle(kOrigin, east, northUp, kUp, 1e-6), 90, 1e-9);
  // Undecidable: a point on the origin, a point along the normal, or a zero normal.
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(VyrQelMath::GetAngle(kOrigin, zero, north, kUp, 1e-6), 360);
  EXPECT_EQ(VyrQelMath::GetAngle(kOrigin, kUp, north, kUp, 1e-6), 360);
  EXPECT_EQ(VyrQelMath::GetAngle(kOrigin, east, north, zero, 1e-6), 360);
}

TEST(QelMathCircle, RadiusCentreHeightsAndArea)
{
  const double p1[3] = {5, 0, 1}, p2[3] = {0, 5, 1}, p3[3] = {-5, 0, 1};
  double centre[3];
  EXPECT_NEAR(VyrQelMath::ComputeRadius(p1, p2, p3, 1e-6, centre), 5.0, 1e-12);
  EXPECT_NEAR(centre[0], 0, 1e-12);
  EXPECT_NEAR(centre[1], 0, 1e-12);
  EXPECT_NEAR(centre[2], 1, 1e-12);
  const double aligned[3] = {10, 0, 1};
  EXPECT_EQ(VyrQelMath::ComputeRadius(p1, aligned, p3, 1e-6, nullptr), -1.0);
  EXPECT_EQ(VyrQelMath::ComputeRadius(p1, p1, p3, 1e-6, nullptr), -1.0);

  // A 3-4-5 right triangle: heights 3, 4 and 12/5.
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 3, 0};
  EXPECT_NEAR(VyrQelMath::ComputeMinTriangleHeight(a, b, c), 2.4, 1e-12);
  EXPECT_NEAR(VyrQelMath::ComputeTriangleSurface(a, b, c, 1e-10), 6.0, 1e-12);
  EXPECT_EQ(VyrQelMath::ComputeTriangleSurface(a, b, c, 7.0), 0.0);
  double normal[3];
  ASSERT_EQ(VyrQelMath::ComputeNormal(a, b, c, normal), S_OK);
  EXPECT_DOUBLE_EQ(normal[2], 1.0);
  EXPECT_EQ(VyrQelMath::ComputeNormal(a, b, b, normal), E_FAIL);
}

TEST(QelMathPlane, MeanPlaneOfATiltedCircle)
{
  // A circle of radius 10 in the plane through (1, 2, 3) turned 30 degrees about x, with one point
  // lifted by 0.5 out of the plane.
  const VyrMathTransformation tilt(VyrPI / 6, VyrMathLine(VyrMathPoint(1, 2, 3), VyrMathVector(1, 0, 0)));
  std::vector<double> points = Circle(12, 10, 1, 2, 3);
  for (std::size_t i = 0; i < points.size(); i += 3)
    tilt.ApplyToPoint(&points[i], &points[i]);
  VyrMathPlane plane;
  double centre[3];
  double largest = -1;
  ASSERT_EQ(VyrQelMath::ComputeMeanPlane(12, points.data(), centre, plane, &largest), S_OK);
  EXPECT_NEAR(largest, 0.0, 1e-9);
  EXPECT_NEAR(std::abs(plane.GetNormal() * (tilt * VyrMathVector(0, 0, 1))), 1.0, 1e-12);
  EXPECT_NEAR(centre[1], 2, 1e-9);
  double diameter = 0;
  ASSERT_EQ(VyrQelMath::ContourDiameter(12, points.data(), diameter, 1e-4), S_OK);
  EXPECT_NEAR(diameter, 20.0, 1e-9);
  // Of a quarter circle, the chord between its ends; of a slot 40 long, its length.
  const std::vector<double> arc = {10, 0, 0, 10 * std::cos(0.5), 10 * std::sin(0.5), 0, 0, 10, 0};
  ASSERT_EQ(VyrQelMath::ContourDiameter(3, arc.data(), diameter, 1e-4), S_OK);
  EXPECT_NEAR(diameter, 10.0 * std::sqrt(2.0), 1e-9);
  const std::vector<double> slot = {-15, -5, 0, 15, -5, 0, 20, 0, 0, 15, 5, 0, -15, 5, 0, -20, 0, 0};
  ASSERT_EQ(VyrQelMath::ContourDiameter(6, slot.data(), diameter, 1e-4), S_OK);
  EXPECT_NEAR(diameter, 40.0, 1e-9);

  int inPlane = -1;
  ASSERT_EQ(VyrQelMath::IsInPlane(12, points.data(), inPlane, 1e-6), S_OK);
  EXPECT_EQ(inPlane, 1);
  points[2] += 0.5;
  ASSERT_EQ(VyrQelMath::IsInPlane(12, points.data(), inPlane, 0.01), S_OK);
  EXPECT_EQ(inPlane, 0);

  const std::vector<double> line = {0, 0, 0, 1, 1, 1, 2, 2, 2, 5, 5, 5};
  EXPECT_EQ(VyrQelMath::ComputeMeanPlane(4, line.data(), nullptr, plane, nullptr), E_FAIL);
  EXPECT_EQ(VyrQelMath::ContourDiameter(4, line.data(), diameter, 1e-4), E_FAIL);
  EXPECT_EQ(VyrQelMath::ComputeMeanPlane(2, line.data(), nullptr, plane, nullptr), E_INVALIDARG);
}

TEST(QelMathProjection, SegmentsTrianglesAndQuadrangles)
{
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  double t, u, foot[3], d2;
  const double above[3] = {4, 3, 0};
  EXPECT_EQ(VyrQelMath::ProjectPointOnSegment(a, b, above, 0, t, u, foot, d2), 0);
  EXPECT_DOUBLE_EQ(t, 0.4);
  EXPECT_DOUBLE_EQ(u, 0.6);
  EXPECT_DOUBLE_EQ(d2, 9.0);
  const double beyond[3] = {13, 4, 0};
  EXPECT_EQ(VyrQelMath::ProjectPointOnSegment(a, b, beyond, 0.001, t, u, foot, d2), 1);
  EXPECT_DOUBLE_EQ(t, 1.3);
  EXPECT_DOUBLE_EQ(foot[0], 10.0);  // the nearest point of the segment
  EXPECT_DOUBLE_EQ(d2, 25.0);
  EXPECT_EQ(VyrQelMath::ProjectPointOnSegment(a, a, beyond, 0, t, u, foot, d2), -1);

  // Triangle in z = 0: a point above its inside, above an outside region, and a degenerate one.
  const double c[3] = {0, 10, 0};
  double distance[3];
  const double overInside[3] = {2, 3, 4};
  EXPECT_EQ(VyrQelMath::TrianglePointProjection(a, b, c, overInside, foot, distance), 0);
  EXPECT_DOUBLE_EQ(distance[0], 16.0);
  EXPECT_DOUBLE_EQ(distance[1], 16.0);
  EXPECT_DOUBLE_EQ(distance[2], 0.0);
  const double overOutside[3] = {-3, 4, 2};
  EXPECT_EQ(VyrQelMath::TrianglePointProjection(a, b, c, overOutside, foot, distance), 1);
  EXPECT_DOUBLE_EQ(foot[0], 0.0);
  EXPECT_DOUBLE_EQ(foot[1], 4.0);
  EXPECT_DOUBLE_EQ(distance[0], 9.0 + 4.0);
  EXPECT_DOUBLE_EQ(distance[1], 4.0);
  EXPECT_DOUBLE_EQ(distance[2], 9.0);
  EXPECT_EQ(VyrQelMath::TrianglePointProjection(a, b, b, overInside, foot, distance), -1);
  // A unit square: the point over its far half lies inside the second triangle.
  const double q0[3] = {0, 0, 0}, q1[3] = {1, 0, 0}, q2[3] = {1, 1, 0}, q3[3] = {0, 1, 0};
  const double overSquare[3] = {0.2, 0.9, -1};
  EXPECT_EQ(VyrQelMath::QuadPointProjection(q0, q1, q2, q3, overSquare, foot, distance), 0);
  EXPECT_DOUBLE_EQ(distance[0], 1.0);

  double projected[3], h2;
  const double p[3] = {3, 4, 7};
  const double planePoint[3] = {0, 0, 2};
  ASSERT_EQ(VyrQelMath::ProjectPointOnPlane(p, planePoint, kUp, projected, &h2), 0);
  EXPECT_DOUBLE_EQ(projected[2], 2.0);
  EXPECT_DOUBLE_EQ(h2, 25.0);
  double along;
  const double diagonal[3] = {1, 1, 0};
  ASSERT_EQ(VyrQelMath::ProjectPointOnLine(p, kOrigin, diagonal, projected, &along), 0);
  EXPECT_NEAR(along, 7 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(projected[0], 3.5, 1e-12);
}

TEST(QelMathSegments, DistancesAndCrossings)
{
  // Skew segments one unit apart at their middles; parallel segments; crossing a triangle.
  const double a1[3] = {-1, 0, 0}, b1[3] = {1, 0, 0}, a2[3] = {0, -1, 1}, b2[3] = {0, 1, 1};
  double k1[3], k2[3];
  EXPECT_DOUBLE_EQ(VyrQelMath::EdgeEdgeDistance2(a1, b1, a2, b2, 1e-6, k1, k2), 1.0);
  EXPECT_DOUBLE_EQ(k1[0], 0.0);
  EXPECT_DOUBLE_EQ(k2[2], 1.0);
  const double a3[3] = {3, 2, 0}, b3[3] = {5, 2, 0};
  EXPECT_DOUBLE_EQ(VyrQelMath::EdgeEdgeDistance2(a1, b1, a3, b3, 1e-6), 4.0 + 4.0);
  double d2, t1, t2;
  EXPECT_EQ(VyrQelMath::EdgeEdgeConfusion(a1, b1, a2, b2, 1.5, d2, t1, t2), 1);
  EXPECT_DOUBLE_EQ(t1, 1.0);
  EXPECT_DOUBLE_EQ(t2, 1.0);
  EXPECT_EQ(VyrQelMath::EdgeEdgeConfusion(a1, b1, a2, b2, 0.5, d2, t1, t2), 0);

  const double ta[3] = {0, 0, 0}, tb[3] = {4, 0, 0}, tc[3] = {0, 4, 0};
  const double down[3] = {1, 1, 3}, under[3] = {1, 1, -3}, aside[3] = {5, 5, -3}, aside2[3] = {5, 5, 3};
  EXPECT_EQ(VyrQelMath::TriaInterEdge(ta, tb, tc, down, under, kUp), 1);
  EXPECT_EQ(VyrQelMath::TriaInterEdge(ta, tb, tc, aside, aside2, kUp), 0);
  EXPECT_EQ(VyrQelMath::TriaInterEdge(ta, tb, tc, down, aside2, kUp), 0);  // both ends above
  double crossing[3];
  ASSERT_EQ(VyrQelMath::TriaInterEdgeWithTol(ta, tb, tc, down, under, 0.0, crossing), 1);
  EXPECT_DOUBLE_EQ(crossing[2], 0.0);
  // Just beyond the hypotenuse: refused without tolerance, accepted with enough.
  const double nearTop[3] = {2.05, 2.05, 1}, nearBottom[3] = {2.05, 2.05, -1};
  EXPECT_EQ(VyrQelMath::TriaInterEdgeWithTol(ta, tb, tc, nearTop, nearBottom, 0.0, crossing), 0);
  EXPECT_EQ(VyrQelMath::TriaInterEdgeWithTol(ta, tb, tc, nearTop, nearBottom, 0.1, crossing), 1);
  const VyrMathLine drop(VyrMathPoint(1, 1, 3), VyrMathPoint(1, 1, -3));
  EXPECT_EQ(VyrQelMath::TriaInterEdgeWithTol(ta, tb, tc, drop, crossing), 1);

  // The polyline (0,0,0)-(10,0,0)-(10,10,0) comes nearest to the segment over (10, 4) at abscissa 14.
  const std::vector<double> polyline = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  const double s1[3] = {12, 4, 2}, s2[3] = {12, 4, 5};
  double abscissa, distance;
  ASSERT_EQ(VyrQelMath::EdgeCurveDistance(s1, s2, 3, polyline.data(), 0.0, 20.0, 3.0, abscissa, distance), S_OK);
  EXPECT_DOUBLE_EQ(abscissa, 14.0);
  EXPECT_DOUBLE_EQ(distance, std::sqrt(8.0));
}

TEST(QelMathContour, FilterDiameterDimensionsAndPolygon)
{
  std::vector<double> storage = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0};
  double* points = storage.data();
  int n = 7;
  ASSERT_EQ(VyrQelMath::FilterCoordinates(n, points), S_OK);
  EXPECT_EQ(n, 4);  // the closing point differs from the one before it
  EXPECT_EQ(points[6], 0.0);
  EXPECT_EQ(points[7], 2.0);

  int i = 0, j = 0;
  const std::vector<double> square = {0, 0, 0, 3, 0, 0, 3, 4, 0, 0, 4, 0};
  EXPECT_DOUBLE_EQ(VyrQelMath::Diameter(4, square.data(), i, j), 5.0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(j, 2);
  double d1, d2, d3;
  const std::vector<float> rectangle = {0, 0, 0, 8, 0, 0, 8, 2, 0, 0, 2, 0};
  ASSERT_EQ(VyrQelMath::GetContourDimensions(4, rectangle.data(), d1, d2, d3), S_OK);
  EXPECT_NEAR(d1, 8.0, 1e-6);
  EXPECT_NEAR(d2, 2.0, 1e-6);
  EXPECT_NEAR(d3, 0.0, 1e-6);

  // An L-shaped polygon: inside, in its notch, on its boundary.
  const std::vector<double> l = {0, 0, 0, 4, 0, 0, 4, 1, 0, 1, 1, 0, 1, 4, 0, 0, 4, 0};
  struct Case
  {
    double x, y, tolerance;
    int expected;
  };
  for (const Case& c : {Case{0.5, 3, 0, 1}, Case{3, 0.5, 0, 1}, Case{3, 3, 0, 0}, Case{4, 0.5, 1e-6, 1},
                        Case{4.1, 0.5, 1e-6, 0}, Case{4.1, 0.5, 0.2, 1}})
  {
    const double point[3] = {c.x, c.y, 7};
    int result = -1;
    ASSERT_EQ(VyrQelMath::IsInsidePolygon(point, kUp, c.tolerance, 6, l.data(), result), S_OK);
    EXPECT_EQ(result, c.expected) << c.x << ", " << c.y;
  }

  // A circle about the z axis goes around it; the same circle moved aside does not.
  const std::vector<double> around = Circle(16, 3, 0, 0, 5);
  const std::vector<double> aside = Circle(16, 3, 10, 0, 5);
  EXPECT_TRUE(VyrQelMath::IsAMainBoundary(16, around.data(), kOrigin, kUp, 1e-6));
  EXPECT_FALSE(VyrQelMath::IsAMainBoundary(16, aside.data(), kOrigin, kUp, 1e-6));
}

TEST(QelMathContour, SquareAroundACircle)
{
  for (int n : {4, 6, 8, 24, 7})
  {
    SCOPED_TRACE(n);
    const std::vector<double> contour = Circle(n, 2.0, 1, 1, 0);
    int count = 0;
    double* raw = nullptr;
    double corners[12];
    int cornerIndices[4];
    ASSERT_EQ(VyrQelMath::SquareAroundCircle(n, contour.data(), 3.0, count, raw, corners, cornerIndices), S_OK);
    const std::unique_ptr<double[]> points(raw);
    ASSERT_EQ(count, n + 8);
    EXPECT_EQ(cornerIndices[0], 0);
    for (int k = 0; k < 4; ++k)
    {
      // Each corner is at 3 * sqrt(2) from the centre, and the point of its index.
      EXPECT_NEAR(std::hypot(corners[3 * k] - 1, corners[3 * k + 1] - 1), 3 * VyrSQRT2, 1e-9);
      EXPECT_DOUBLE_EQ(points[3 * cornerIndices[k]], corners[3 * k]);
    }
    // Every point lies on the square: its larger coordinate offset is the half side.
    for (int q = 0; q < count; ++q)
    {
      const double x = points[3 * q] - 1, y = points[3 * q + 1] - 1;
      const VyrMathVector local = VyrMathVector(x, y, 0);
      const VyrMathVector diagonal = VyrMathVector(corners[0] - 1, corners[1] - 1, 0) / 3.0;
      const double along = std::abs(local * (diagonal + VyrMathVector(-diagonal.GetY(), diagonal.GetX(), 0)) / 2.0);
      const double across = std::abs(local * (diagonal - VyrMathVector(-diagonal.GetY(), diagonal.GetX(), 0)) / 2.0);
      EXPECT_NEAR(std::max(along, across), 3.0, 1e-9);
    }
  }
  const std::vector<double> contour = Circle(6, 2.0);
  int count = 0;
  double* raw = nullptr;
  double corners[12];
  int cornerIndices[4];
  EXPECT_EQ(VyrQelMath::SquareAroundCircle(6, contour.data(), 1.5, count, raw, corners, cornerIndices), E_FAIL);
  EXPECT_EQ(raw, nullptr);
}

TEST(QelMathCounts, NodesParitiesAndSizes)
{
  EXPECT_EQ(VyrQelMath::ComputeNumberOfNode(10.0, 2.0), 4);
  EXPECT_EQ(VyrQelMath::ComputeNumberOfNode(10.0, 3.0), 2);   // 3.33 segments round to 3
  EXPECT_EQ(VyrQelMath::ComputeNumberOfNode(1.0, 5.0), 0);    // one segment at least
  EXPECT_EQ(VyrQelMath::ComputeNumberOfNode(10.0, 0.0), -1);
  EXPECT_EQ(VyrQelMath::Parity(5, 10.0, 2.4, 1), 4);  // 2.5 is nearer 2.4 than 1.67
  EXPECT_EQ(VyrQelMath::Parity(5, 10.0, 1.6, 1), 6);
  EXPECT_EQ(VyrQelMath::Parity(1, 10.0, 10.0, 1), 2);
  EXPECT_EQ(VyrQelMath::Parity(5, 10.0, 2.0, 0), 5);
  EXPECT_NEAR(VyrQelMath::HeightToLength(90.0), VyrSQRT2, 1e-12);
  EXPECT_NEAR(VyrQelMath::HeightToLength(180.0), 1.0, 1e-12);
  EXPECT_NEAR(VyrQelMath::HeightToLength(4), std::cos(VyrPI / 4), 1e-12);
  EXPECT_EQ(VyrQelMath::HeightToLength(2), -1.0);
  EXPECT_EQ(VyrQelMath::DiameterToHeight(10.0, 16.0), 3.0);
  const double heights[2] = {1.0, 0.2};
  // Halfway radius 5 + (1 + 0.5) / 2 = 5.75: 2 pi 5.75 / 2 = 18.06 segments, 18 nodes.
  EXPECT_EQ(VyrQelMath::NbNodesForWasher(5.0, 2, heights, 2.0, 0.5), 18);
  EXPECT_EQ(VyrQelMath::NbNodesForWasher(0.1, 0, nullptr, 2.0, 0.5), 6);
  EXPECT_EQ(VyrQelMath::ComputeDegree(180.0, 0), 2);
  EXPECT_EQ(VyrQelMath::ComputeDegree(360.0, 1), 6);
  EXPECT_EQ(VyrQelMath::ComputeDegree(20.0, 0), 1);
  // The regularity sums take the weight as an integer: a node of quadrangles alone counts, one that
  // touches a triangle or no face does not.
  EXPECT_EQ(VyrQelMath::NodeWeight(0, 4), 1);
  EXPECT_EQ(VyrQelMath::NodeWeight(1, 3), 0);
  EXPECT_EQ(VyrQelMath::NodeWeight(2, 2), 0);
  EXPECT_EQ(VyrQelMath::NodeWeight(6, 0), 0);
  EXPECT_EQ(VyrQelMath::NodeWeight(0, 0), 0);
}

TEST(QelMathAlgebra, StatisticsSystemsAndRotation)
{
  const double values[4] = {2, 4, 4, 6};
  double minimum, maximum, mean, deviation;
  ASSERT_EQ(VyrQelMath::Statistics(4, values, minimum, maximum, mean, deviation), S_OK);
  EXPECT_EQ(minimum, 2);
  EXPECT_EQ(maximum, 6);
  EXPECT_EQ(mean, 4);
  EXPECT_DOUBLE_EQ(deviation, std::sqrt(2.0));

  // The normals of a node's faces: three faces of a cube corner, then a flat region (singular).
  const double corner[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double ones[3] = {1, 1, 1};
  double solution[3];
  ASSERT_EQ(VyrQelMath::SolveSystem(corner, ones, solution), S_OK);
  EXPECT_NEAR(solution[0], 1, 1e-12);
  const double flat[9] = {0, 0, 0, 0, 0, 0, 0, 0, 4};
  const double sum[3] = {0, 0, 4};
  ASSERT_EQ(VyrQelMath::SolveSystem(flat, sum, solution), S_OK);
  EXPECT_NEAR(solution[0], 0, 1e-12);
  EXPECT_NEAR(solution[2], 1, 1e-12);
  const double zero[9] = {};
  EXPECT_EQ(VyrQelMath::SolveSystem(zero, sum, solution), E_FAIL);

  // A third of a turn about the z axis through (1, 0, 0), three times, comes back.
  double p[3] = {3, 0, 2};
  const double axisOrigin[3] = {1, 0, 0};
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(VyrQelMath::ComputeRotation(p, axisOrigin, kUp, 2 * VyrPI / 3, p), S_OK);
  EXPECT_NEAR(p[0], 3, 1e-12);
  EXPECT_NEAR(p[1], 0, 1e-12);
  EXPECT_EQ(VyrQelMath::ComputeRotation(p, axisOrigin, zero, 1.0, p), E_FAIL);
  double u[3], v[3];
  const double tilted[3] = {0, 3, 4};
  ASSERT_EQ(VyrQelMath::ComputePlaneDirectionsFromNormal(tilted, u, v), S_OK);
  EXPECT_NEAR(u[1] * 0.6 + u[2] * 0.8 + u[0] * 0, 0, 1e-12);
  EXPECT_NEAR(v[0] * u[0] + v[1] * u[1] + v[2] * u[2], 0, 1e-12);
}

TEST(QelMathContour, RectangleAroundASlot)
{
  // An elongated contour of 12 points along x from (0, 0) to (20, 0), 4 wide: ends at positions 0
  // and 6.
  std::vector<double> slot;
  for (int k = 0; k < 12; ++k)
  {
    const double angle = VyrPI * k / 6;
    slot.insert(slot.end(), {10 - 10 * std::cos(angle), 2 * std::sin(angle), 0});
  }
  const int cornerPositions[4] = {2, 4, 8, 10};
  for (int p : {-1, 1})
  {
    SCOPED_TRACE(p);
    int count = 0;
    double* raw = nullptr;
    double corners[12];
    int cornerIndices[4];
    ASSERT_EQ(VyrQelMath::RectangleAroundOblong(12, slot.data(), 0, 6, cornerPositions, p, 1.0, count, raw, corners,
                                                cornerIndices),
              S_OK);
    const std::unique_ptr<double[]> points(raw);
    EXPECT_EQ(count, 20);  // n + 8
    // The corners lie one size outside the slot's extent: x in {-1, 21}, y in {-3, 3}.
    for (int k = 0; k < 4; ++k)
    {
      EXPECT_NEAR(std::abs(corners[3 * k] - 10), 11, 1e-9);
      EXPECT_NEAR(std::abs(corners[3 * k + 1]), 3, 1e-9);
      EXPECT_DOUBLE_EQ(points[3 * cornerIndices[k]], corners[3 * k]);
    }
    // Sides 0 and 2 are the ends: corners 3 and 0 share x, as do 1 and 2.
    EXPECT_DOUBLE_EQ(corners[0], corners[9]);
    EXPECT_DOUBLE_EQ(corners[3], corners[6]);
    EXPECT_NEAR(corners[0], -1, 1e-9);  // the end around the first anchor
  }
  int count = 0;
  double* raw = nullptr;
  double corners[12];
  int cornerIndices[4];
  EXPECT_EQ(VyrQelMath::RectangleAroundOblong(11, slot.data(), 0, 6, cornerPositions, 1, 1.0, count, raw, corners,
                                              cornerIndices),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelMath::RectangleAroundOblong(12, slot.data(), 0, 6, cornerPositions, 4, 1.0, count, raw, corners,
                                              cornerIndices),
            E_INVALIDARG);
}
