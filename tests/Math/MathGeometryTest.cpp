#include "VyrMathAxis.h"
#include "VyrMathBox.h"
#include "VyrMathConstants.h"
#include "VyrMathLine.h"
#include "VyrMathOBB.h"
#include "VyrMathPlane.h"
#include "VyrMathSegmentServices.h"
#include "VyrMathSortedArray.h"
#include "VyrMathTransformation.h"
#include "VyrTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
void ExpectNear(const VyrMathPoint& actual, const VyrMathPoint& expected, double tolerance = 1e-12)
{
  EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
  EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
  EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}
}  // namespace

TEST(MathVector, AnglesAndOrthogonalVectors)
{
  const VyrMathVector x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  EXPECT_DOUBLE_EQ(x.GetAngleTo(y), VyrPI / 2);
  EXPECT_DOUBLE_EQ(x.GetAngleTo(-x), VyrPI);
  EXPECT_DOUBLE_EQ(x.GetAngleTo(y, -z), 3 * VyrPI / 2);
  EXPECT_EQ(VyrMathVector().Normalized(), VyrMathVector());
  EXPECT_EQ(VyrMathVector().Normalize(), -1);
  for (const VyrMathVector& v : {VyrMathVector(3, 4, 0), VyrMathVector(0, 0, -2), VyrMathVector(1, 1, 1)})
  {
    const VyrMathVector o = v.GetOrthogonalVector();
    EXPECT_NEAR(o * v, 0.0, 1e-12);
    EXPECT_NEAR(o.Norm(), 1.0, 1e-12);
  }
}

TEST(MathVector, ArrayFormsAgreeWithThePointForms)
{
  // 3-4-12 sides give a diagonal of 13, exactly in doubles.
  const double a[3] = {1.0, 2.0, 3.0};
  const double b[3] = {4.0, 6.0, 15.0};
  const VyrMathPoint p(a);
  EXPECT_EQ(p.DistanceTo(b), 13.0);
  EXPECT_EQ(p.SquareDistanceTo(b), 169.0);
  EXPECT_EQ(VyrMathVector(a).Dot(b), 4.0 + 12.0 + 45.0);

  // Arbitrary coordinates: the same bits as the forms over points and vectors.
  const double c[3] = {0.1, -7.3, 2.9};
  const double d[3] = {-4.4, 0.7, 1e-3};
  EXPECT_EQ(VyrMathPoint(c).DistanceTo(d), VyrMathPoint(c).DistanceTo(VyrMathPoint(d)));
  EXPECT_EQ(VyrMathPoint(c).SquareDistanceTo(d), VyrMathPoint(c).SquareDistanceTo(VyrMathPoint(d)));
  EXPECT_EQ(VyrMathVector(c).Dot(d), VyrMathVector(c) * VyrMathVector(d));

  // The hypot norm survives squares that overflow.
  const VyrMathVector huge(3e200, 4e200, 0.0);
  EXPECT_TRUE(std::isinf(huge.Norm()));
  EXPECT_DOUBLE_EQ(huge.HypotNorm(), 5e200);
  EXPECT_DOUBLE_EQ(VyrMathVector(c).HypotNorm(), VyrMathVector(c).Norm());
}

TEST(MathTransformation, RotationInverseAndCoefficients)
{
  // A quarter turn about the vertical line through (1, 0, 0) takes (2, 0, 5) to (1, 1, 5).
  const VyrMathLine axis(VyrMathPoint(1, 0, 0), VyrMathVector(0, 0, 3));
  const VyrMathTransformation rotation(VyrPI / 2, axis);
  ExpectNear(rotation * VyrMathPoint(2, 0, 5), VyrMathPoint(1, 1, 5));
  // Vectors ignore the translation.
  const VyrMathVector turned = rotation * VyrMathVector(1, 0, 0);
  EXPECT_NEAR(turned.GetX(), 0.0, 1e-12);
  EXPECT_NEAR(turned.GetY(), 1.0, 1e-12);

  VyrMathTransformation inverse;
  ASSERT_EQ(rotation.ComputeInverse(inverse), S_OK);
  EXPECT_TRUE((rotation * inverse).IsIdentity(1e-12));
  EXPECT_TRUE((inverse * rotation).IsIdentity(1e-12));
  EXPECT_FALSE(rotation.IsIdentity(1e-12));
  EXPECT_TRUE(VyrMathTransformation().IsIdentity());

  // A turn is a rotation wherever its axis lies; a translation, a scaling or a mirror is not.
  EXPECT_TRUE(rotation.IsRotation());
  EXPECT_FALSE(VyrMathTransformation(VyrMathVector(1, 2, 3)).IsRotation());
  const double mirror[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_FALSE(VyrMathTransformation(mirror).IsRotation());

  // Twelve coefficients: the matrix by rows, then the translation.
  const double given[12] = {2, 0, 0, 0, 3, 0, 0, 0, 4, 10, 20, 30};
  const VyrMathTransformation scaling(given);
  double read[12];
  ASSERT_EQ(scaling.GetCoefficients(read), S_OK);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(read[i], given[i]);
  ExpectNear(scaling * VyrMathPoint(1, 1, 1), VyrMathPoint(12, 23, 34));
  ExpectNear(scaling.Inverse() * VyrMathPoint(12, 23, 34), VyrMathPoint(1, 1, 1));
  EXPECT_FALSE(scaling.IsRotation());

  const double flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  VyrMathTransformation untouched(given);
  EXPECT_EQ(VyrMathTransformation(flat).ComputeInverse(untouched), E_FAIL);
  EXPECT_EQ(untouched, scaling);
}

TEST(MathBox, EmptyExtendIntersectAndDistance)
{
  VyrMathBox box;
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_FALSE(box.IsContaining(VyrMathPoint(0, 0, 0), 1.0));
  EXPECT_EQ(box.SquareDistanceTo(VyrMathPoint()), std::numeric_limits<double>::max());
  box.AddInside(VyrMathPoint(1, 1, 1));
  EXPECT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.Volume(), 0.0);
  box.AddInside(VyrMathPoint(3, 2, 5));
  EXPECT_DOUBLE_EQ(box.Volume(), 2 * 1 * 4);

  const VyrMathBox other(4, 6, 1, 2, 1, 5);
  EXPECT_FALSE(box.IsIntersecting(other));
  EXPECT_TRUE(box.IsIntersecting(other, 1.0));  // touching once widened by the gap
  EXPECT_DOUBLE_EQ(box.SquareDistanceTo(other), 1.0);
  EXPECT_DOUBLE_EQ(box.SquareDistanceTo(VyrMathPoint(6, 6, 5)), 9.0 + 16.0);
  EXPECT_TRUE(box.Intersection(other).IsEmpty());
  EXPECT_DOUBLE_EQ(box.Intersection(VyrMathBox(2, 10, 0, 10, 0, 10)).Volume(), 1 * 1 * 4);

  box.Inflate(0.5);
  EXPECT_TRUE(box.IsContaining(VyrMathPoint(0.5, 0.5, 0.5)));
  // A quarter turn about z of [0,2]x[0,1]x[0,1] gives [-1,0]x[0,2]x[0,1].
  const VyrMathTransformation quarter(VyrPI / 2, VyrMathLine(VyrMathPoint(), VyrMathVector(0, 0, 1)));
  const VyrMathBox turned = VyrMathBox(0, 2, 0, 1, 0, 1).Transformed(quarter);
  double xmin, xmax, ymin, ymax, zmin, zmax;
  turned.GetLimits(xmin, xmax, ymin, ymax, zmin, zmax);
  EXPECT_NEAR(xmin, -1, 1e-12);
  EXPECT_NEAR(xmax, 0, 1e-12);
  EXPECT_NEAR(ymax, 2, 1e-12);
}

TEST(MathLineAndPlane, DistancesAndCrossings)
{
  // The plane through (0, 0, 2) normal to (0, 0, 1), given by two oblique directions.
  const VyrMathPlane plane(VyrMathPoint(0, 0, 2), VyrMathVector(1, 1, 0), VyrMathVector(0, 1, 0));
  ASSERT_TRUE(plane.IsValid());
  EXPECT_DOUBLE_EQ(plane.DistanceTo(VyrMathPoint(5, -3, 7)), 5.0);
  EXPECT_DOUBLE_EQ(plane.SignedDistanceTo(VyrMathPoint(5, -3, -1)), -3.0);
  double u = 0, v = 0;
  plane.Project(VyrMathPoint(2, 5, 9), u, v);
  ExpectNear(plane.EvalPoint(u, v), VyrMathPoint(2, 5, 2));
  EXPECT_EQ(VyrMathPlane().SetVectors(VyrMathVector(1, 0, 0), VyrMathVector(2, 0, 0)), E_FAIL);

  const VyrMathLine vertical(VyrMathPoint(1, 1, 0), VyrMathPoint(1, 1, 10));
  double t = 0;
  ASSERT_EQ(vertical.Intersect(plane, t, u, v, 1e-9), 1);
  EXPECT_DOUBLE_EQ(t, 2.0);
  EXPECT_DOUBLE_EQ(vertical.GetScale(), 10.0);
  const VyrMathLine inPlane(VyrMathPoint(0, 0, 2), VyrMathVector(1, 0, 0));
  EXPECT_EQ(inPlane.Intersect(plane, t, u, v, 1e-9), 2);
  const VyrMathLine above(VyrMathPoint(0, 0, 3), VyrMathVector(1, 0, 0));
  EXPECT_EQ(above.Intersect(plane, t, u, v, 1e-9), 0);

  // Skew lines one unit apart; crossing lines; parallel lines.
  double distance = 0, t1 = 0, t2 = 0;
  const VyrMathLine xAxis(VyrMathPoint(0, 0, 0), VyrMathVector(1, 0, 0));
  const VyrMathLine skew(VyrMathPoint(3, -2, 1), VyrMathVector(0, 1, 0));
  EXPECT_EQ(xAxis.DistanceTo(skew, distance, t1, t2), 1);
  EXPECT_DOUBLE_EQ(distance, 1.0);
  EXPECT_DOUBLE_EQ(t1, 3.0);
  EXPECT_DOUBLE_EQ(t2, 2.0);
  EXPECT_EQ(xAxis.Intersect(skew, t1, t2, 0.5), 0);
  EXPECT_EQ(xAxis.Intersect(skew, t1, t2, 1.5), 1);
  EXPECT_EQ(xAxis.DistanceTo(above, distance, t1, t2), 0);
  EXPECT_DOUBLE_EQ(distance, 3.0);
  EXPECT_DOUBLE_EQ(skew.DistanceTo(VyrMathPoint(3, 7, 5)), 4.0);
  EXPECT_FALSE(VyrMathLine(VyrMathPoint(1, 1, 1), VyrMathPoint(1, 1, 1)).IsValid());
}

TEST(MathLineAndPlane, TwoPlanesCutAlongALineInBoth)
{
  // The plane z = 2 and the plane x + y = 4 (tilted origin and directions): they cut along the line
  // through (2, 2, 2) in the direction (1, -1, 0).
  const VyrMathPlane flat(VyrMathPoint(0, 0, 2), VyrMathVector(1, 1, 0), VyrMathVector(0, 1, 0));
  const VyrMathPlane wall(VyrMathPoint(4, 0, -5), VyrMathVector(-1, 1, 0), VyrMathVector(1, -1, 3));
  VyrMathLine line;
  ASSERT_EQ(flat.Intersect(wall, line), 1);
  for (const double t : {-7.0, 0.0, 3.5})
  {
    const VyrMathPoint point = line.EvalPoint(t);
    EXPECT_NEAR(flat.DistanceTo(point), 0.0, 1e-12);
    EXPECT_NEAR(wall.DistanceTo(point), 0.0, 1e-12);
  }
  const VyrMathVector direction = line.GetDirection().Normalized();
  EXPECT_NEAR(std::abs(direction * VyrMathVector(1, -1, 0).Normalized()), 1.0, 1e-12);
  EXPECT_NEAR(line.DistanceTo(VyrMathPoint(2, 2, 2)), 0.0, 1e-12);
  // The direction is the product of the two unit normals, so the order of the planes turns it.
  VyrMathLine reversed;
  ASSERT_EQ(wall.Intersect(flat, reversed), 1);
  EXPECT_NEAR(reversed.GetDirection() * line.GetDirection(), -line.GetDirection().SquareNorm(), 1e-12);

  // Parallel planes (within the sine tolerance) do not cut; an unset plane cuts nothing.
  const VyrMathPlane above(VyrMathPoint(0, 0, 5), VyrMathVector(0, 0, 1));
  EXPECT_EQ(flat.Intersect(above, line), 0);
  const VyrMathPlane almost(VyrMathPoint(0, 0, 5), VyrMathVector(1e-9, 0, 1));
  EXPECT_EQ(flat.Intersect(almost, line, 1e-6), 0);
  EXPECT_EQ(flat.Intersect(almost, line, 1e-12), 1);
  EXPECT_EQ(flat.Intersect(VyrMathPlane(), line), -1);
}

// Segments that cross, pass over each other, meet end to end, run parallel or shrink to a point: the
// closest parameters and the squared distance follow from the drawing.
TEST(MathSegmentServices, ClosestParametersOfTwoSegments)
{
  struct Case
  {
    const char* name;
    VyrMathVector p1, q1, p2, q2;
    double tolerance, s, t, square;
  };
  const Case cases[] = {
      {"crossing at their middles", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.0, 0.5, 0.5, 0.0},
      {"one over the other", {0, 0, 0}, {4, 0, 0}, {1, -1, 2}, {1, 1, 2}, 0.0, 0.25, 0.5, 4.0},
      {"the closest end beyond the other", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0.0, 1.0, 0.5, 4.0},
      {"parallel: the first's start", {0, 0, 0}, {2, 0, 0}, {-1, 1, 0}, {1, 1, 0}, 0.0, 0.0, 0.5, 1.0},
      {"a point against a segment", {1, 3, 0}, {1, 3, 0}, {0, 0, 0}, {4, 0, 0}, 0.0, 0.0, 0.25, 9.0},
      {"a segment against a point", {0, 0, 0}, {4, 0, 0}, {3, 0, 2}, {3, 0, 2}, 0.0, 0.75, 0.0, 4.0},
      {"both within the tolerance", {0, 0, 0}, {0.1, 0, 0}, {0, 2, 0}, {0, 2.1, 0}, 0.5, 0.0, 0.0, 4.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double s = -1.0, t = -1.0;
    EXPECT_NEAR(VyrMathSegmentServices::ClosestParameters(c.p1, c.q1, c.p2, c.q2, c.tolerance, s, t), c.square,
                1e-12);
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(t, c.t, 1e-12);
  }
}

TEST(MathOBB, PrincipalAxesOfATiltedRectangle)
{
  // A 4 x 2 rectangle of points turned by 30 degrees about z and lifted to z = 1.
  const VyrMathTransformation turn(VyrPI / 6, VyrMathLine(VyrMathPoint(), VyrMathVector(0, 0, 1)));
  std::vector<VyrMathPoint> points;
  for (double x = -2; x <= 2; x += 0.5)
    for (double y = -1; y <= 1; y += 0.5)
      points.push_back(turn * VyrMathPoint(x, y, 1));
  const VyrMathOBB box(points.data(), static_cast<int>(points.size()));
  ASSERT_FALSE(box.IsEmpty());
  ExpectNear(box.GetCenter(), VyrMathPoint(0, 0, 1), 1e-9);
  EXPECT_NEAR(box.GetAxis(0).Norm(), 2.0, 1e-9);
  EXPECT_NEAR(box.GetAxis(1).Norm(), 1.0, 1e-9);
  EXPECT_NEAR(box.GetAxis(2).Norm(), 0.0, 1e-9);
  // A point 3 above the middle of the long side's end is at squared distance 9.
  EXPECT_NEAR(box.SquareDistanceTo(turn * VyrMathPoint(2, 0, 4)), 9.0, 1e-9);
  EXPECT_NEAR(box.SquareDistanceTo(turn * VyrMathPoint(3, 0, 1)), 1.0, 1e-9);
  EXPECT_TRUE(box.IsContaining(turn * VyrMathPoint(1.9, 0.9, 1), 1e-9));
  EXPECT_FALSE(box.IsContaining(VyrMathPoint(2.2, 0, 1), 1e-9));  // beyond a long side once turned
  EXPECT_TRUE(box.IsIntersecting(VyrMathBox(1.5, 3, 0.9, 3, 0, 2)));
  EXPECT_FALSE(box.IsIntersecting(VyrMathBox(5, 6, 5, 6, 0, 2)));
  EXPECT_EQ(VyrMathOBB(nullptr, 0).SquareDistanceTo(VyrMathPoint()), std::numeric_limits<double>::max());
}

TEST(MathSortedArray, StableByKeys)
{
  // Records (key, index): equal keys keep their order.
  double records[] = {3, 0, 1, 1, 3, 2, 0, 3, 1, 4};
  ASSERT_EQ(VyrMathSortedArray::VyrMathDoubleSort(records, 5), S_OK);
  const double ascending[] = {0, 3, 1, 1, 1, 4, 3, 0, 3, 2};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(records[i], ascending[i]);
  ASSERT_EQ(VyrMathSortedArray::VyrMathDoubleSort(records, 5, 2, 1, 1), S_OK);
  EXPECT_EQ(records[1], 0);  // the first of the two 3s
  EXPECT_EQ(records[3], 2);
  EXPECT_EQ(VyrMathSortedArray::VyrMathDoubleSort(records, 5, 2, 3), E_INVALIDARG);
}

TEST(MathTolerance, ScaleCategories)
{
  EXPECT_EQ(VyrTolerance::ConvertScaleCategoryToScale(VyrWdnNormalScale), 1.0);
  EXPECT_EQ(VyrTolerance::ConvertScaleCategoryToScale(VyrWdnExtraSmallScale), 0.01);
  EXPECT_EQ(VyrTolerance::ConvertScaleCategoryToScale(5), 100.0);
  EXPECT_EQ(VyrTolerance::ConvertScaleCategoryToScale(VyrWdnScaleNotSet), 1.0);
  EXPECT_DOUBLE_EQ(VyrTolerance::ForScaleCategory(VyrWdnLargeScale).GetResolution(),
                   10 * VyrGetDefaultTolerance().GetResolution());
}
