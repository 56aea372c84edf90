// Curves between points, balanced positions and offsets on the plate, measured on lines and
// circles whose answers are known from geometry.
#include "GeometryFixtures.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessCurveServices.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

using namespace GeometryFixtures;

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct CurveRelease
{
  void operator()(VyrQelTessCurve* curve) const
  {
    if (curve)
      curve->Release();
  }
};
using Curve = std::unique_ptr<VyrQelTessCurve, CurveRelease>;

Curve Polyline(const std::vector<double>& xyz)
{
  return Curve(new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr));
}

// A circle of radius r about (cx, cy) in z = 0, counter-clockwise by n segments, closed.
Curve Circle(double cx, double cy, double r, int n)
{
  std::vector<double> xyz;
  for (int i = 0; i <= n; ++i)
  {
    const double angle = 2.0 * kPi * i / n;
    xyz.insert(xyz.end(), {cx + r * std::cos(angle), cy + r * std::sin(angle), 0.0});
  }
  Curve curve = Polyline(xyz);
  curve->SetClose();
  return curve;
}

VyrMathVector At(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3];
  curve->GetCoorOnTess(s, segment, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

VyrMathVector PointOf(const VyrQelTessCurve* curve, int i)
{
  double xyz[3];
  curve->GetCoordinatesAt(i, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

// A point located on the plate.
VyrQel2DPointOnSupport OnPlate(VyrQelTessSupport* support, double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  VyrQel2DPointOnSupport point(support, xyz);
  point.LocateOnSupport(nullptr, 0);
  return point;
}

class CurveServices : public ::testing::Test
{
protected:
  void SetUp() override
  {
    _plate = Build(VyrTestBodies::Plate(), 0.1);
    ASSERT_EQ(_plate.built, S_OK);
  }
  VyrQelTessSupport* Support() { return _plate.support.get(); }

  // The plate's normal, whichever way its faces turn.
  VyrMathVector Normal()
  {
    VyrQel2DPointOnSupport point = OnPlate(Support(), 50, 25);
    double n[3];
    point.EvalDirection(n);
    return VyrMathVector(n[0], n[1], n[2]).Normalized();
  }

  BuiltSupport _plate;
};
}  // namespace

TEST_F(CurveServices, CurveBetweenTwoPointsOfThePlateIsTheirSegment)
{
  VyrQel2DPointOnSupport a = OnPlate(Support(), 10, 10);
  VyrQel2DPointOnSupport b = OnPlate(Support(), 60, 30);
  for (int check : {0, 1})
  {
    VyrQelTessCurve* between = nullptr;
    ASSERT_EQ(VyrQelTessCurveServices::ComputeCurveBetween(Support(), &a, &b, between, check), S_OK);
    ASSERT_NE(between, nullptr);
    Curve owned(between);
    EXPECT_NEAR(between->GetLength(-1), std::hypot(50.0, 20.0), 1e-3);
    EXPECT_NEAR((PointOf(between, 0) - VyrMathVector(10, 10, 0)).Norm(), 0.0, 1e-4);
    EXPECT_NEAR((PointOf(between, between->GetNumberOfPoints() - 1) - VyrMathVector(60, 30, 0)).Norm(), 0.0, 1e-4);
  }

  // Two points at one place: every candidate of some length is refused when the length is checked.
  VyrQelTessCurve* none = nullptr;
  EXPECT_EQ(VyrQelTessCurveServices::ComputeCurveBetween(Support(), &a, &a, none, 1), S_OK);
  Curve point(none);
  EXPECT_EQ(none ? none->GetLength(-1) : 0.0, 0.0);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeCurveBetween(nullptr, &a, &b, none, 0), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
}

namespace
{
struct TwoSquares : HandMadeSupport
{
  void Ready(int nodes, int triangles, int freeSides)
  {
    HandMadeSupport::Ready(nodes, triangles, freeSides);
    for (int i = 0; i < _numberOfFaces; ++i)
      _faces[i]->ComputeBox();
  }
};
}  // namespace

// Two squares 10 apart that no path joins: the curve between a point of each is the straight
// segment between them carried onto the support, which keeps only its piece on the first square.
TEST(CurveServicesBetween, WithoutAPathTheSegmentProjectedOnTheSupportIsTaken)
{
  TwoSquares support;
  HandFace left =
      MakeFace(&support, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{0, 1, 2}, {0, 2, 3}});
  HandFace right =
      MakeFace(&support, {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}}, {{0, 1, 2}, {0, 2, 3}});
  for (int k = 0; k < 4; ++k)
    right.face->GetNodes()[k].number = 4 + k;
  const int freeSides = left.freeSides + right.freeSides;
  support.Adopt(left);
  support.Adopt(right);
  support.Ready(8, 4, freeSides);
  VyrQel2DPointOnSupport a = OnPlate(&support, 5, 5);
  VyrQel2DPointOnSupport b = OnPlate(&support, 25, 5);
  ASSERT_EQ(a.ComputePath(&b, nullptr), nullptr);
  ASSERT_EQ(b.ComputePath(&a, nullptr), nullptr);
  for (int check : {0, 1})
  {
    VyrQelTessCurve* between = nullptr;
    EXPECT_EQ(VyrQelTessCurveServices::ComputeCurveBetween(&support, &a, &b, between, check), S_OK);
    ASSERT_NE(between, nullptr) << check;
    Curve owned(between);
    EXPECT_NEAR((PointOf(between, 0) - VyrMathVector(5, 5, 0)).Norm(), 0.0, 1e-6);
    EXPECT_NEAR((PointOf(between, between->GetNumberOfPoints() - 1) - VyrMathVector(10, 5, 0)).Norm(), 0.0,
                1e-6);
  }
}

TEST_F(CurveServices, MarchesMidwayBetweenAGuideAndAnAnchorOrTwoGuides)
{
  // The midpoints of a line y = 10 and the point (50, 40) lie on y = 25.
  Curve guide = Polyline({10, 10, 0, 90, 10, 0});
  VyrQel2DPointOnSupport anchor = OnPlate(Support(), 50, 40);
  VyrQel2DPointOnSupport start = OnPlate(Support(), 30, 25);
  VyrQel2DPointOnSupport end = OnPlate(Support(), 70, 25);
  Curve march(VyrQelTessCurveServices::CreateCurveBetween(Support(), &start, &end, guide.get(), &anchor, 0.5, 0.5));
  ASSERT_NE(march, nullptr);
  EXPECT_NEAR(march->GetLength(-1), 40.0, 1e-3);
  for (int i = 0; i < march->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(PointOf(march.get(), i)[1], 25.0, 1e-3) << i;

  // Between two parallel guides the middle line is the mean of them.
  Curve upper = Polyline({10, 40, 0, 90, 40, 0});
  VyrQel2DPointOnSupport left = OnPlate(Support(), 10, 25);
  VyrQel2DPointOnSupport right = OnPlate(Support(), 90, 25);
  Curve middle(VyrQelTessCurveServices::CreateCurveBetween(Support(), &left, &right, guide.get(), upper.get(), 0.5, 0.5));
  ASSERT_NE(middle, nullptr);
  EXPECT_NEAR(middle->GetLength(-1), 80.0, 1e-2);
  for (int i = 0; i < middle->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(PointOf(middle.get(), i)[1], 25.0, 1e-3) << i;

  // Ratios outside [0, 1] and guides of no length are refused.
  EXPECT_EQ(VyrQelTessCurveServices::CreateCurveBetween(Support(), &start, &end, guide.get(), &anchor, 1.5, 0.5), nullptr);
  Curve dot = Polyline({20, 20, 0, 20, 20, 0});
  EXPECT_EQ(VyrQelTessCurveServices::CreateCurveBetween(Support(), &start, &end, dot.get(), &anchor, 0.5, 0.5), nullptr);
  EXPECT_EQ(VyrQelTessCurveServices::CreateCurveBetween(Support(), &left, &right, guide.get(), dot.get(), 0.5, 0.5), nullptr);
}

TEST(CurveBalancing, AChordBetweenOpposedLinesEndsSquareToThem)
{
  // c2 runs against c1: the chord is balanced when it is square to both, 30 long.
  Curve c1 = Polyline({0, 10, 0, 100, 10, 0});
  Curve c2 = Polyline({100, 40, 0, 0, 40, 0});
  double s1 = 30.0;
  double s2 = 50.0;  // the point x = 50
  double distance = 0.0;
  double a1 = -1.0;
  double a2 = -1.0;
  ASSERT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), s1, s2, 1.0, 1e-6, 0.5, 0, 0, distance, &a1, &a2),
            S_OK);
  const double x1 = At(c1.get(), s1)[0];
  const double x2 = At(c2.get(), s2)[0];
  EXPECT_NEAR(x1, x2, 0.5);
  EXPECT_NEAR(distance, (At(c1.get(), s1) - At(c2.get(), s2)).Norm(), 1e-9);
  EXPECT_GE(distance, 30.0 - 1e-9);
  EXPECT_LT(distance, std::hypot(20.0, 30.0));
  EXPECT_NEAR(a1, a2, 0.05);

  // With the first abscissa fixed only the second one moves, towards x = 30.
  s1 = 30.0;
  s2 = 50.0;
  ASSERT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), s1, s2, 1.0, 1e-6, 0.5, 1, 0, distance, nullptr, nullptr),
            S_OK);
  EXPECT_DOUBLE_EQ(s1, 30.0);
  EXPECT_LT(std::fabs(At(c2.get(), s2)[0] - 30.0), 20.0);

  // With the second fixed only the first moves, towards x = 50; any other flag value moves neither.
  s1 = 30.0;
  s2 = 50.0;
  ASSERT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), s1, s2, 1.0, 1e-6, 0.5, 0, 1, distance, nullptr, nullptr),
            S_OK);
  EXPECT_DOUBLE_EQ(s2, 50.0);
  EXPECT_GT(s1, 30.0);
  EXPECT_LT(std::fabs(s1 - 50.0), 20.0);
  s1 = 30.0;
  ASSERT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), s1, s2, 1.0, 1e-6, 0.5, 2, 0, distance, nullptr, nullptr),
            S_OK);
  EXPECT_DOUBLE_EQ(s1, 30.0);
  EXPECT_DOUBLE_EQ(s2, 50.0);
  Curve single = Polyline({3, 3, 0});
  double start = 0.0;
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), single.get(), s1, start, 1.0, 1e-6, 0.5, 0, 0, distance, nullptr, nullptr),
            E_FAIL);

  // Both fixed is refused, with the distance already at its largest.
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), s1, s2, 1.0, 1e-6, 0.5, 1, 1, distance, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(distance, DBL_MAX);
  double outside = 200.0;
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), outside, s2, 1.0, 1e-6, 0.5, 0, 0, distance, nullptr, nullptr),
            E_INVALIDARG);
}

TEST(CurveBalancing, AnyChordOfACircleIsBalancedAlready)
{
  // Between two vertices of a regular polygon the chord makes equal angles at both ends; across
  // the start too, where s1 - h wraps to the end of the closed curve.
  Curve circle = Circle(0, 0, 10, 72);
  const double length = circle->GetLength(-1);
  for (int vertex : {0, 14})
    for (int apart : {36, 29})
    {
      const double start = length * vertex / 72.0;
      double s1 = start;
      double s2 = length * (vertex + apart) / 72.0;
      double distance = 0.0;
      ASSERT_EQ(VyrQelTessCurveServices::OptimizePosition(circle.get(), s1, s2, 0.5, 1e-3, 0.5, distance, nullptr, nullptr),
                S_OK);
      EXPECT_NEAR(s1, start, 1e-3);
      EXPECT_NEAR(s2, length * (vertex + apart) / 72.0, 1e-3);
      EXPECT_NEAR(distance, 2.0 * 10.0 * std::sin(kPi * apart / 72.0), 1e-4);
    }
}

TEST(CurveBalancing, CoincidentPointsKeepTheirAbscissas)
{
  // One abscissa twice, and two curves that meet: the chord has no direction.
  Curve circle = Circle(0, 0, 10, 72);
  double s1 = 5.0;
  double s2 = 5.0;
  double distance = -1.0;
  double a1 = -1.0;
  double a2 = -1.0;
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(circle.get(), s1, s2, 0.5, 1e-6, 0.5, distance, &a1, &a2), S_FALSE);
  EXPECT_EQ(s1, 5.0);
  EXPECT_EQ(s2, 5.0);
  EXPECT_EQ(distance, 0.0);
  EXPECT_FALSE(std::isnan(a1) || std::isnan(a2));

  Curve c1 = Polyline({0, 0, 0, 10, 0, 0});
  Curve c2 = Polyline({10, 0, 0, 10, 10, 0});
  s1 = 10.0;
  s2 = 0.0;
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(c1.get(), c2.get(), s1, s2, 0.5, 1e-6, 0.5, 0, 0, distance, &a1, &a2),
            S_FALSE);
  EXPECT_EQ(s1, 10.0);
  EXPECT_EQ(s2, 0.0);
  EXPECT_EQ(distance, 0.0);

  // A curve of no length: its only chord is a point.
  Curve dot = Polyline({3, 3, 0, 3, 3, 0});
  s1 = s2 = 0.0;
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(dot.get(), s1, s2, 0.5, 1e-6, 0.5, distance, nullptr, nullptr), S_FALSE);
  Curve single = Polyline({3, 3, 0});
  EXPECT_EQ(VyrQelTessCurveServices::OptimizePosition(single.get(), s1, s2, 0.5, 1e-6, 0.5, distance, nullptr, nullptr), E_FAIL);
}

TEST_F(CurveServices, OffsetOfALineLiesBesideItOnTheSideAsked)
{
  Curve line = Polyline({20, 20, 0, 40, 20, 0, 80, 20, 0});
  // Side > 0 is the side of N x T.
  const VyrMathVector aside = (Normal() ^ VyrMathVector(1, 0, 0)) * 5.0;
  for (int side : {1, -1})
  {
    SCOPED_TRACE(side);
    for (int mode : {0, 1})
    {
      unsigned char reversed = 9;
      VyrQelTessCurve* offset = nullptr;
      ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), line.get(), side, 5.0, nullptr, nullptr, 0,
                                                            reversed, offset, mode, 0.0),
                S_OK);
      Curve owned(offset);
      EXPECT_EQ(reversed, 0);
      EXPECT_NEAR(offset->GetLength(-1), 60.0, 1e-3);
      const VyrMathVector first = PointOf(offset, 0);
      const VyrMathVector last = PointOf(offset, offset->GetNumberOfPoints() - 1);
      EXPECT_NEAR((first - (VyrMathVector(20, 20, 0) + aside * side)).Norm(), 0.0, 1e-3);
      EXPECT_NEAR((last - (VyrMathVector(80, 20, 0) + aside * side)).Norm(), 0.0, 1e-3);
    }
  }
}

// A bump whose two ends come close to the plate's edge, offset towards that edge: the end nodes
// cannot reach the distance and are left out, and the offset curve starts and ends where the
// offset meets the edge, found between the refused and the accepted nodes.
TEST_F(CurveServices, OffsetStopsWhereItMeetsTheEdgeOfTheSupport)
{
  std::vector<double> xyz;
  for (int x = 10; x <= 90; x += 10)
    xyz.insert(xyz.end(), {static_cast<double>(x), 2.0 + 18.0 * std::sin(kPi * (x - 10) / 80.0), 0.0});
  Curve bump = Polyline(xyz);
  const int side = (Normal() ^ VyrMathVector(1, 0, 0))[1] < 0.0 ? 1 : -1;
  unsigned char reversed = 9;
  VyrQelTessCurve* offset = nullptr;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), bump.get(), side, 8.0, nullptr, nullptr, 0,
                                                        reversed, offset, 1, 0.0),
            S_OK);
  ASSERT_NE(offset, nullptr);
  Curve owned(offset);
  const int n = offset->GetNumberOfPoints();
  ASSERT_GE(n, 2);
  for (int i = 0; i < n; ++i)
    EXPECT_GE(PointOf(offset, i)[1], -1e-6) << i;
  // The first segment runs from (10, 2) to (20, 8.89): its offset by 8 meets y = 0 at x = 21.2, and
  // the last one, by symmetry, at x = 78.8.
  const VyrMathVector first = PointOf(offset, 0);
  const VyrMathVector last = PointOf(offset, n - 1);
  EXPECT_NEAR(first[1], 0.0, 0.02);
  EXPECT_NEAR(last[1], 0.0, 0.02);
  EXPECT_NEAR(first[0], 21.2, 0.05);
  EXPECT_NEAR(last[0], 78.8, 0.05);
}

TEST_F(CurveServices, OffsetOfACircleIsAConcentricCircle)
{
  Curve circle = Circle(50, 25, 15, 72);
  const double polygon = 72.0 * 2.0 * std::sin(kPi / 72.0);  // perimeter of the unit polygon
  const bool inwardFirst = Normal()[2] > 0.0;                 // z ^ (counter-clockwise tangent) points in
  for (int side : {1, -1})
  {
    SCOPED_TRACE(side);
    unsigned char reversed = 0;
    VyrQelTessCurve* offset = nullptr;
    ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), circle.get(), side, 5.0, nullptr, nullptr, 0,
                                                          reversed, offset, 1, 0.0),
              S_OK);
    Curve owned(offset);
    const double radius = (side > 0) == inwardFirst ? 10.0 : 20.0;
    for (int i = 0; i < offset->GetNumberOfPoints(); ++i)
      EXPECT_NEAR((PointOf(offset, i) - VyrMathVector(50, 25, 0)).Norm(), radius, 0.05) << i;
    EXPECT_NEAR(offset->GetLength(-1), radius * polygon, 0.1);
    // Closed: the offset comes back to its start.
    EXPECT_NEAR((PointOf(offset, 0) - PointOf(offset, offset->GetNumberOfPoints() - 1)).Norm(), 0.0, 1e-3);
  }
}

TEST_F(CurveServices, OffsetRefusalsAndCurvesWithoutLength)
{
  Curve line = Polyline({20, 20, 0, 80, 20, 0});
  unsigned char reversed = 0;
  VyrQelTessCurve* offset = reinterpret_cast<VyrQelTessCurve*>(&reversed);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), line.get(), 1, 0.0, nullptr, nullptr, 0, reversed,
                                                        offset, 0, 0.0),
            E_INVALIDARG);
  EXPECT_EQ(offset, nullptr);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), line.get(), 1, 5.0, line.get(), nullptr, 0, reversed,
                                                        offset, 0, 0.0),
            E_INVALIDARG);
  Curve dot = Polyline({30, 30, 0, 30, 30, 0});
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), dot.get(), 1, 5.0, nullptr, nullptr, 0, reversed,
                                                        offset, 0, 0.0),
            S_FALSE);
  EXPECT_EQ(offset, nullptr);

  double result[3];
  double normal[3] = {0, 0, 0};
  double distance = 5.0;
  VyrQel2DPointOnSupport work(Support(), nullptr);
  const double p[3] = {50, 25, 0};
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetPoint(p, nullptr, nullptr, &work, 1, 0.001, nullptr, nullptr, 0,
                                                        distance, result, normal, 0),
            E_INVALIDARG);
  EXPECT_EQ(result[0], DBL_MAX);
}

TEST_F(CurveServices, OffsetBeyondALimitCurve)
{
  // The limit lies 20 away; an offset of 15 stops 5 short of it and turns back when allowed.
  Curve line = Polyline({20, 10, 0, 80, 10, 0});
  Curve limit = Polyline({0, 30, 0, 100, 30, 0});
  const double towardsLimit = (Normal() ^ VyrMathVector(1, 0, 0))[1] > 0.0 ? 1 : -1;
  for (unsigned char allow : {0, 1})
  {
    SCOPED_TRACE(allow);
    unsigned char reversed = 0;
    VyrQelTessCurve* offset = nullptr;
    ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), line.get(), static_cast<int>(towardsLimit), 15.0,
                                                          limit.get(), Support(), allow, reversed, offset, 0, 0.0),
              S_OK);
    Curve owned(offset);
    EXPECT_EQ(reversed, allow ? 0 : 1);
    for (int i = 0; i < offset->GetNumberOfPoints(); ++i)
      EXPECT_NEAR(PointOf(offset, i)[1], 5.0, 1e-3) << i;
  }
}

TEST_F(CurveServices, AbscissasOfPointsAlongALine)
{
  Curve line = Polyline({0, 20, 0, 100, 20, 0});
  const double xs[4] = {0, 75, 25, 100};
  std::vector<std::unique_ptr<VyrQel2DPointOnSupport>> owned;
  VyrQelList<VyrQelPointOnSupport> points;
  for (double x : xs)
  {
    const double xyz[3] = {x, 20, 0};
    owned.push_back(std::make_unique<VyrQel2DPointOnSupport>(Support(), xyz));
    points.Append(owned.back().get());
  }
  int count = 0;
  double* abscissas = nullptr;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeAbscissas(line.get(), points, count, abscissas, nullptr), S_OK);
  std::unique_ptr<double[]> values(abscissas);
  ASSERT_EQ(count, 4);
  const double expected[4] = {0.0, 0.25, 0.75, 1.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(abscissas[i], expected[i], 1e-6);

  // Points moved aside along their bisectors project back onto the same abscissas.
  VyrQel2DPointOnSupport reference(Support(), nullptr);
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetAbscissas(line.get(), points, &reference, 5.0, count, abscissas, nullptr),
            S_OK);
  std::unique_ptr<double[]> offsetValues(abscissas);
  ASSERT_EQ(count, 4);
  EXPECT_NEAR(abscissas[1], 0.25, 1e-6);
  EXPECT_NEAR(abscissas[2], 0.75, 1e-6);

  // The bisector offset of a node of a straight line lies square to it at the distance asked.
  const double p[3] = {50, 20, 0};
  const double before[3] = {40, 20, 0};
  const double after[3] = {60, 20, 0};
  VyrQel2DPointOnSupport moved(Support(), nullptr);
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetedPoint(p, before, after, &reference, 5.0, &moved), S_OK);
  EXPECT_NEAR(moved.X(), 50.0, 1e-6);
  EXPECT_NEAR(std::fabs(moved.Y() - 20.0), 5.0, 1e-6);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetedPoint(p, before, after, &reference, -1.0, &moved), E_INVALIDARG);

  // No length, or fewer than 3 points: refused.
  Curve dot = Polyline({5, 5, 0, 5, 5, 0});
  EXPECT_EQ(VyrQelTessCurveServices::ComputeAbscissas(dot.get(), points, count, abscissas, nullptr), E_FAIL);
  EXPECT_EQ(abscissas, nullptr);
  VyrQelList<VyrQelPointOnSupport> two;
  two.Append(owned[0].get());
  two.Append(owned[1].get());
  EXPECT_EQ(VyrQelTessCurveServices::ComputeAbscissas(line.get(), two, count, abscissas, nullptr), E_FAIL);
}

namespace
{
std::vector<VyrMathVector> Points(const VyrRawColldouble& xyz)
{
  std::vector<VyrMathVector> points;
  for (int i = 1; i + 2 <= xyz.Size(); i += 3)
    points.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
  return points;
}

double DistanceTo(const VyrQelTessCurve* curve, const VyrMathVector& p)
{
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  curve->ClosestPoint(p.Data(), closest, s, d);
  return d;
}
}  // namespace

TEST_F(CurveServices, PathsAlongALineAndACircleKeepTheirDistance)
{
  // Beside a line the path is the parallel at the offset.
  Curve line = Polyline({0, 30, 0, 100, 30, 0});
  VyrQel2DPointOnSupport a = OnPlate(Support(), 20, 20);
  VyrQel2DPointOnSupport b = OnPlate(Support(), 80, 20);
  VyrRawColldouble xyz;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(&a, &b, line.get(), 10.0, 0, xyz), S_OK);
  std::vector<VyrMathVector> path = Points(xyz);
  ASSERT_GE(path.size(), 2u);
  EXPECT_LE(path.size(), 101u);
  EXPECT_NEAR((path.front() - VyrMathVector(20, 20, 0)).Norm(), 0.0, 1e-9);
  EXPECT_NEAR((path.back() - VyrMathVector(80, 20, 0)).Norm(), 0.0, 1e-9);
  for (const VyrMathVector& p : path)
    EXPECT_NEAR(DistanceTo(line.get(), p), 10.0, 1e-4);

  // Round a closed circle of radius 15 at 5 from it: on the circle of radius 20.
  Curve circle = Circle(50, 25, 15, 90);
  VyrQel2DPointOnSupport c = OnPlate(Support(), 70, 25);
  VyrQel2DPointOnSupport d = OnPlate(Support(), 50, 45);
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(&c, &d, circle.get(), 5.0, 1, xyz), S_OK);
  path = Points(xyz);
  ASSERT_GE(path.size(), 3u);
  for (const VyrMathVector& p : path)
    EXPECT_NEAR((p - VyrMathVector(50, 25, 0)).Norm(), 20.0, 0.05);
  // It goes the short way, counter-clockwise, through the first quadrant.
  for (const VyrMathVector& p : path)
  {
    EXPECT_GE(p[0], 50.0 - 0.05);
    EXPECT_GE(p[1], 25.0 - 0.05);
  }

  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(&a, &b, line.get(), 0.0, 0, xyz), E_INVALIDARG);
  EXPECT_EQ(xyz.Size(), 0);
}

TEST_F(CurveServices, PushAwayFromAShortCurve)
{
  Curve line = Polyline({10, 20, 0, 90, 20, 0});
  Curve obstacle = Polyline({40, 22, 0, 60, 22, 0});
  // Push away from the obstacle, which lies towards +y.
  const double away = (Normal() ^ VyrMathVector(1, 0, 0))[1] > 0.0 ? -5.0 : 5.0;
  int count = 0;
  double* xyz = nullptr;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(Support(), line.get(), obstacle.get(), 2.0, away,
                                                                       count, xyz),
            S_OK);
  std::unique_ptr<double[]> owned(xyz);
  ASSERT_EQ(count, 40);
  int pushed = 0;
  for (int i = 0; i < count; ++i)
  {
    const VyrMathVector p(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    EXPECT_GE(DistanceTo(obstacle.get(), p), 5.0 - 1e-6) << i;
    if (std::fabs(p[1] - 20.0) > 1e-6)
      ++pushed;
    else
      EXPECT_NEAR(p[0], 10.0 + 80.0 * i / (count - 1), 1e-4);
  }
  EXPECT_GT(pushed, 10);

  // Far from it, nothing moves.
  Curve far = Polyline({40, 45, 0, 60, 45, 0});
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(Support(), line.get(), far.get(), 2.0, away,
                                                                       count, xyz),
            S_OK);
  std::unique_ptr<double[]> unchanged(xyz);
  for (int i = 0; i < count; ++i)
    EXPECT_NEAR(xyz[3 * i + 1], 20.0, 1e-6);

  // Pushing towards the obstacle cannot clear it.
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(Support(), line.get(), obstacle.get(), 2.0, -away,
                                                                       count, xyz),
            E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(xyz, nullptr);
}

TEST_F(CurveServices, DetoursAroundTheEndAndSquareToALine)
{
  Curve line = Polyline({20, 25, 0, 60, 25, 0});
  VyrQel2DPointOnSupport below = OnPlate(Support(), 45, 10);
  VyrQel2DPointOnSupport above = OnPlate(Support(), 45, 40);
  for (int mode : {0, 2})
  {
    SCOPED_TRACE(mode);
    VyrRawColldouble xyz;
    ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetDeviationFromCurve(Support(), &below, &above, line.get(), 5.0, mode, xyz),
              S_OK);
    const std::vector<VyrMathVector> path = Points(xyz);
    ASSERT_EQ(path.size(), 4u);
    const double x = mode == 2 ? 65.0 : 60.0;  // beyond the nearer end, or beside it
    EXPECT_NEAR((path[1] - VyrMathVector(x, 20, 0)).Norm(), 0.0, 1e-6);
    EXPECT_NEAR((path[2] - VyrMathVector(x, 30, 0)).Norm(), 0.0, 1e-6);
    EXPECT_NEAR((path[3] - VyrMathVector(45, 40, 0)).Norm(), 0.0, 1e-9);
  }
  VyrRawColldouble xyz;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetOrthogonalFromCurve(Support(), &below, &above, line.get(), 5.0, xyz), S_OK);
  const std::vector<VyrMathVector> path = Points(xyz);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_NEAR((path[1] - VyrMathVector(45, 15, 0)).Norm(), 0.0, 1e-6);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetOrthogonalFromCurve(Support(), &below, nullptr, line.get(), 5.0, xyz),
            E_INVALIDARG);
}

// On a sphere the end carried beyond the curve leaves the support: the detour is built about where
// that end lands on the sphere, so its two points rise by |B| over the sphere's radius from there,
// B being the offset square to the curve at the landed end.
TEST(CurveDetour, BeyondTheEndOfAnArcOnASphere)
{
  BuiltSupport sphere = Build(VyrTestBodies::Sphere(), 0.005);
  ASSERT_EQ(sphere.built, S_OK);
  const double r = 10.0;
  const double offset = 3.0;
  std::vector<double> xyz;
  for (int i = 0; i <= 60; ++i)  // the equator from 0 to 60 degrees
  {
    const double angle = kPi * i / 180.0;
    xyz.insert(xyz.end(), {r * std::cos(angle), r * std::sin(angle), 0.0});
  }
  Curve arc = Polyline(xyz);
  auto onSphere = [&](double degrees, double z) {
    const double angle = kPi * degrees / 180.0;
    const double rho = std::sqrt(r * r - z * z);
    const double p[3] = {rho * std::cos(angle), rho * std::sin(angle), z};
    VyrQel2DPointOnSupport point(sphere.support.get(), p);
    point.LocateOnSupport(nullptr, 0);
    return point;
  };
  VyrQel2DPointOnSupport below = onSphere(70.0, -2.0);
  VyrQel2DPointOnSupport above = onSphere(70.0, 2.0);
  VyrRawColldouble out;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeOffsetDeviationFromCurve(sphere.support.get(), &below, &above, arc.get(),
                                                                      offset, 2, out),
            S_OK);
  const std::vector<VyrMathVector> path = Points(out);
  ASSERT_EQ(path.size(), 4u);
  // The end carried along its tangent lies at sqrt(r² + offset²) from the centre; B is square to
  // the radius there and to the tangent, of length offset · r / sqrt(r² + offset²).
  const double b = offset * r / std::sqrt(r * r + offset * offset);
  const double rise = r * std::sin(std::atan(b / r));
  EXPECT_NEAR(path[1][2], -rise, 0.02);
  EXPECT_NEAR(path[2][2], rise, 0.02);
}

TEST_F(CurveServices, CrossingsWithTheOffsetOfALine)
{
  Curve c1 = Polyline({0, 25, 0, 100, 25, 0});
  struct Case
  {
    const char* name;
    std::vector<double> c2;
    std::vector<double> crossings;  // abscissas on c2
    int side;
    int orientation;
    int outside;
  };
  const std::vector<Case> cases = {
    {"across", {50, 10, 0, 50, 40, 0}, {10.0, 20.0}, 0, -1, 0},
    {"farther along", {10, 40, 0, 90, 40, 0}, {}, -1, 1, 0},
    {"within against", {90, 27, 0, 10, 27, 0}, {}, 1, -1, 0},
    {"beyond the end", {110, 25, 0, 150, 25, 0}, {}, -1, -1, 1},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    Curve c2 = Polyline(test.c2);
    VyrQelTessCurveInt result;
    ASSERT_EQ(result.Initialize(c1.get(), c2.get(), Support(), TessCurvePointIntersection), S_OK);
    int side = 9;
    int orientation = 9;
    int outside = 9;
    double parallel = 0.5;
    double angle = 5.0;
    ASSERT_EQ(VyrQelTessCurveServices::ComputeIntersectionsWithOffsetCurve(Support(), c1.get(), c2.get(), 5.0, result, side,
                                                                           orientation, outside, &parallel, &angle),
              S_OK);
    ASSERT_EQ(result.GetNbInt(), static_cast<int>(test.crossings.size()));
    for (int i = 1; i <= result.GetNbInt(); ++i)
    {
      double a1[3];
      double a2[3];
      double distance = 0.0;
      int k1 = 0;
      int k2 = 0;
      result.GetInt(i, a1, a2, distance, k1, k2);
      EXPECT_NEAR(a2[2], test.crossings[static_cast<std::size_t>(i - 1)], 0.05);
      EXPECT_NEAR(distance, 5.0, 0.05);
    }
    EXPECT_EQ(side, test.side);
    EXPECT_EQ(orientation, test.orientation);
    EXPECT_EQ(outside, test.outside);
    // Parallel curves at 2 or 15 from c1 never come within 0.5 of the offset; the crossing line
    // does so only near its crossings.
    if (test.crossings.empty())
      EXPECT_EQ(parallel, 0.0);
    else
      EXPECT_LT(parallel, 2.0 / 30.0);
    result.Remove();
  }
}

namespace
{
// An arc of the circle of centre (cx, cy) in z = 0 from angle a0 to a1 by n segments.
std::vector<double> Arc(double cx, double cy, double r, double a0, double a1, int n)
{
  std::vector<double> xyz;
  for (int i = 0; i <= n; ++i)
  {
    const double a = a0 + (a1 - a0) * i / n;
    xyz.insert(xyz.end(), {cx + r * std::cos(a), cy + r * std::sin(a), 0.0});
  }
  return xyz;
}

VyrMathVector Peak(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}
}  // namespace

TEST_F(CurveServices, PeakOfABulgeIsItsApex)
{
  double peak[3] = {0, 0, 0};
  // A straight segment is its own chord: the peak is its middle.
  Curve line = Polyline({20, 20, 0, 80, 20, 0});
  ASSERT_EQ(VyrQelTessCurveServices::ComputePeakPoint(Support(), line.get(), peak, 100.0), S_OK);
  EXPECT_NEAR((Peak(peak) - VyrMathVector(50, 20, 0)).Norm(), 0.0, 1e-5);

  // A half circle and a hairpin peak at their apex; a closed circle at half its length.
  Curve half = Polyline(Arc(50, 10, 20, 0.0, kPi, 36));
  std::vector<double> hairpin{20, 20, 0};
  const std::vector<double> bend = Arc(60, 25, 5, -kPi / 2.0, kPi / 2.0, 18);
  hairpin.insert(hairpin.end(), bend.begin(), bend.end());
  hairpin.insert(hairpin.end(), {20, 30, 0});
  Curve pin = Polyline(hairpin);
  for (bool mostDistant : {false, true})
  {
    SCOPED_TRACE(mostDistant);
    auto compute = [&](VyrQelTessCurve* curve, double maxDistance) {
      return mostDistant ? VyrQelTessCurveServices::ComputePeakPointMostDistant(Support(), curve, peak, maxDistance, 0.0)
                         : VyrQelTessCurveServices::ComputePeakPoint(Support(), curve, peak, maxDistance);
    };
    ASSERT_EQ(compute(half.get(), 100.0), S_OK);
    EXPECT_NEAR((Peak(peak) - VyrMathVector(50, 30, 0)).Norm(), 0.0, 0.05);
    ASSERT_EQ(compute(pin.get(), 100.0), S_OK);
    EXPECT_NEAR((Peak(peak) - VyrMathVector(65, 25, 0)).Norm(), 0.0, 0.05);
    // A chord longer than allowed fails the balancing.
    EXPECT_EQ(compute(pin.get(), 5.0), E_FAIL);
  }
  Curve circle = Circle(50, 25, 10, 36);
  ASSERT_EQ(VyrQelTessCurveServices::ComputePeakPoint(Support(), circle.get(), peak, 100.0), S_OK);
  EXPECT_NEAR((Peak(peak) - VyrMathVector(40, 25, 0)).Norm(), 0.0, 1e-4);
  EXPECT_EQ(VyrQelTessCurveServices::ComputePeakPoint(nullptr, circle.get(), peak, 100.0), E_FAIL);
}

TEST_F(CurveServices, TipsOfAnElongatedContour)
{
  // A slot: two sides 60 long, 10 apart, closed by half circles whose tips are (15, 25) and (85, 25).
  std::vector<double> slot;
  const std::vector<double> right = Arc(80, 25, 5, -kPi / 2.0, kPi / 2.0, 18);
  const std::vector<double> left = Arc(20, 25, 5, kPi / 2.0, 1.5 * kPi, 18);
  slot.insert(slot.end(), right.begin(), right.end());
  slot.insert(slot.end(), left.begin(), left.end());
  slot.insert(slot.end(), {right[0], right[1], right[2]});
  Curve contour = Polyline(slot);
  contour->SetClose();
  double peaks[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(VyrQelTessCurveServices::ComputePeakPoints(Support(), contour.get(), peaks, 20.0, 0.0), S_OK);
  VyrMathVector a = Peak(peaks);
  VyrMathVector b = Peak(peaks + 3);
  if (a[0] > b[0])
    std::swap(a, b);
  EXPECT_NEAR((a - VyrMathVector(15, 25, 0)).Norm(), 0.0, 0.1);
  EXPECT_NEAR((b - VyrMathVector(85, 25, 0)).Norm(), 0.0, 0.1);

  // Sides farther apart than allowed face nothing: the peaks stay unwritten.
  double untouched[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(VyrQelTessCurveServices::ComputePeakPoints(Support(), contour.get(), untouched, 5.0, 0.0), S_OK);
  EXPECT_EQ(untouched[0], -1.0);
  Curve single = Polyline({10, 10, 0});
  ASSERT_EQ(VyrQelTessCurveServices::ComputePeakPoints(Support(), single.get(), untouched, 5.0, 0.0), S_OK);
  EXPECT_EQ(untouched[0], -1.0);
}

TEST(CurveWidth, BetweenParallelLinesAndConcentricCircles)
{
  Curve lower = Polyline({20, 20, 0, 80, 20, 0});
  Curve upper = Polyline({20, 30, 0, 80, 30, 0});
  Curve upperBack = Polyline({80, 30, 0, 20, 30, 0});
  for (int o2 : {1, -1})
  {
    SCOPED_TRACE(o2);
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    VyrRawColldouble points1;
    VyrRawColldouble points2;
    ASSERT_EQ(VyrQelTessCurveServices::ComputeWidth(lower.get(), 1, nullptr, o2 == 1 ? upper.get() : upperBack.get(), o2,
                                                    nullptr, 2.0, 0, minimum, maximum, mean, points1, points2),
              S_OK);
    EXPECT_NEAR(minimum, 10.0, 1e-5);
    EXPECT_NEAR(maximum, 10.0, 1e-5);
    EXPECT_NEAR(mean, 10.0, 1e-5);
    EXPECT_EQ(points1.Size(), points2.Size());
    EXPECT_GE(points1.Size(), 3 * 30);
    for (int i = 1; i + 2 <= points1.Size(); i += 3)
      EXPECT_NEAR(points1[i], points2[i], 1e-4);  // straight across
  }

  // A longer second line: the walk adapts and keeps the pairs nearly square.
  Curve wider = Polyline({19, 30, 0, 81, 30, 0});
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeWidth(lower.get(), 1, nullptr, wider.get(), 1, nullptr, 2.0, 0, minimum,
                                                  maximum, mean),
            S_OK);
  EXPECT_GE(minimum, 10.0 - 1e-5);
  EXPECT_LE(maximum, std::hypot(10.0, 1.0) + 1e-5);
  EXPECT_LT(mean, 10.01);

  // Two concentric circles are a ring of width 5; a clockwise one walked backwards runs with the other.
  Curve inner = Circle(0, 0, 10, 72);
  Curve outer = Circle(0, 0, 15, 72);
  Curve clockwise = Polyline(Arc(0, 0, 15, 0.0, -2.0 * kPi, 72));
  clockwise->SetClose();
  const double sag = 15.0 * (1.0 - std::cos(kPi / 72.0));
  for (int o2 : {1, -1})
  {
    SCOPED_TRACE(o2);
    ASSERT_EQ(VyrQelTessCurveServices::ComputeWidth(inner.get(), 1, nullptr, o2 == 1 ? outer.get() : clockwise.get(), o2,
                                                    nullptr, 1.0, 1, minimum, maximum, mean),
              S_OK);
    EXPECT_NEAR(minimum, 5.0, sag + 1e-4);
    EXPECT_NEAR(maximum, 5.0, sag + 0.5);
    EXPECT_NEAR(mean, 5.0, sag + 0.1);
  }

  // Refusals: an orientation of 0, a step of 0, a curve of no length.
  Curve dot = Polyline({5, 5, 0, 5, 5, 0});
  EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(lower.get(), 0, nullptr, upper.get(), 1, nullptr, 2.0, 0, minimum,
                                                  maximum, mean),
            E_INVALIDARG);
  EXPECT_EQ(minimum, DBL_MAX);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(lower.get(), 1, nullptr, upper.get(), 1, nullptr, 0.0, 0, minimum,
                                                  maximum, mean),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(lower.get(), 1, nullptr, dot.get(), 1, nullptr, 2.0, 0, minimum,
                                                  maximum, mean),
            E_FAIL);
}

TEST(CurveWidth, SidesOfAClosedContourAtItsDiameter)
{
  // A regular 9-gon: its diameter joins vertices 4 apart, leaving sides of 3 and 4 points.
  Curve nonagon = Circle(0, 0, 10, 9);
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  VyrQelTessCurve* side1 = nullptr;
  VyrQelTessCurve* side2 = nullptr;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeWidth(nonagon.get(), 1.0, minimum, maximum, mean, side1, side2), S_OK);
  Curve one(side1);
  Curve two(side2);
  ASSERT_NE(side1, nullptr);
  ASSERT_NE(side2, nullptr);
  EXPECT_EQ(side1->GetNumberOfPoints() + side2->GetNumberOfPoints(), 7);
  EXPECT_EQ(std::min(side1->GetNumberOfPoints(), side2->GetNumberOfPoints()), 3);
  EXPECT_EQ(minimum, 0.0);

  // Five points are too few; an open curve is refused.
  Curve pentagon = Circle(0, 0, 10, 5);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(pentagon.get(), 1.0, minimum, maximum, mean, side1, side2), E_FAIL);
  EXPECT_EQ(side1, nullptr);
  Curve open = Polyline(Arc(0, 0, 10, 0.0, kPi, 12));
  EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(open.get(), 1.0, minimum, maximum, mean, side1, side2), E_FAIL);
}

TEST_F(CurveServices, CrossingsWithTheOffsetOfACircle)
{
  // The offsets at 3 of a circle of radius 10 are the circles of radius 7 and 13; a diameter line
  // crosses them at 7 and 13 from the centre on each side.
  Curve circle = Circle(50, 25, 10, 90);
  Curve line = Polyline({30, 25, 0, 70, 25, 0});
  VyrQelTessCurveInt result;
  ASSERT_EQ(result.Initialize(circle.get(), line.get(), Support(), TessCurvePointIntersection), S_OK);
  int side = 9;
  int orientation = 9;
  int outside = 9;
  ASSERT_EQ(VyrQelTessCurveServices::ComputeIntersectionsWithOffsetCurve(Support(), circle.get(), line.get(), 3.0, result,
                                                                         side, orientation, outside, nullptr, nullptr),
            S_OK);
  ASSERT_EQ(result.GetNbInt(), 4);
  const double expected[4] = {7.0, 13.0, 27.0, 33.0};
  for (int i = 1; i <= 4; ++i)
  {
    double a1[3];
    double a2[3];
    double distance = 0.0;
    int k1 = 0;
    int k2 = 0;
    result.GetInt(i, a1, a2, distance, k1, k2);
    EXPECT_NEAR(a2[2], expected[i - 1], 0.05);
    EXPECT_NEAR(distance, 3.0, 0.05);
  }
  EXPECT_EQ(side, 0);
  EXPECT_EQ(outside, 0);
  result.Remove();
}

TEST_F(CurveServices, CurvesWithoutPointsOrLengthAreRefusedCleanly)
{
  // A curve of one point and a curve of a repeated point: no length to measure anything on.
  Curve single = Polyline({30, 30, 0});
  Curve dot = Polyline({30, 30, 0, 30, 30, 0});
  Curve line = Polyline({20, 20, 0, 80, 20, 0});
  for (VyrQelTessCurve* curve : {single.get(), dot.get()})
  {
    double peak[3] = {-1, -1, -1};
    EXPECT_TRUE(SUCCEEDED(VyrQelTessCurveServices::ComputePeakPoint(Support(), curve, peak, 10.0)));
    EXPECT_NEAR((Peak(peak) - VyrMathVector(30, 30, 0)).Norm(), 0.0, 1e-6);
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(curve, 1, nullptr, line.get(), 1, nullptr, 1.0, 0, minimum, maximum, mean),
              E_FAIL);
    VyrQelTessCurve* side1 = nullptr;
    VyrQelTessCurve* side2 = nullptr;
    EXPECT_EQ(VyrQelTessCurveServices::ComputeWidth(curve, 1.0, minimum, maximum, mean, side1, side2), E_FAIL);
    VyrQelTessCurveInt result;
    int side = 0;
    int orientation = 0;
    int outside = 0;
    EXPECT_EQ(VyrQelTessCurveServices::ComputeIntersectionsWithOffsetCurve(Support(), line.get(), curve, 2.0, result, side,
                                                                           orientation, outside, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.GetNbInt(), 0);
    VyrQel2DPointOnSupport a = OnPlate(Support(), 20, 10);
    VyrQel2DPointOnSupport b = OnPlate(Support(), 80, 10);
    EXPECT_EQ(VyrQelTessCurveServices::CreateCurveBetween(Support(), &a, &b, curve, &a, 0.5, 0.5), nullptr);
  }
}

TEST_F(CurveServices, OffsetsDropBackTurnsAndShortNotches)
{
  const int up = (Normal() ^ VyrMathVector(1, 0, 0))[1] > 0.0 ? 1 : -1;  // the side towards +y
  auto offsetOf = [&](const std::vector<double>& xyz, double distance, int mode, double minLength) {
    Curve line = Polyline(xyz);
    unsigned char reversed = 0;
    VyrQelTessCurve* offset = nullptr;
    EXPECT_EQ(VyrQelTessCurveServices::ComputeOffsetCurve(Support(), line.get(), up, distance, nullptr, nullptr, 0, reversed,
                                                          offset, mode, minLength),
              S_OK);
    return Curve(offset);
  };
  auto highest = [](const VyrQelTessCurve* curve) {
    double y = -DBL_MAX;
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
      y = std::max(y, PointOf(curve, i)[1]);
    return y;
  };
  auto lowest = [](const VyrQelTessCurve* curve) {
    double y = DBL_MAX;
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
      y = std::min(y, PointOf(curve, i)[1]);
    return y;
  };

  // A node where the line turns back on itself is dropped before the offset: what is left is the
  // parallel at 5.
  Curve spiked = offsetOf({20, 20, 0, 50, 20, 0, 45, 20.1, 0, 80, 20, 0}, 5.0, 0, 0.0);
  ASSERT_NE(spiked, nullptr);
  EXPECT_GT(lowest(spiked.get()), 24.8);
  EXPECT_LT(highest(spiked.get()), 25.2);

  // A notch 1 deep and 2 wide: kept as it is without a least length, flattened to the middle of its
  // corners with one.
  const std::vector<double> notch{10, 20, 0, 49, 20, 0, 49, 21, 0, 51, 21, 0, 51, 20, 0, 90, 20, 0};
  Curve around = offsetOf(notch, 0.5, 1, 0.0);
  Curve flat = offsetOf(notch, 0.5, 1, 3.0);
  ASSERT_NE(around, nullptr);
  ASSERT_NE(flat, nullptr);
  EXPECT_GT(highest(around.get()), 21.3);  // the corners move 0.5 along their bisectors: 21 + 0.35
  EXPECT_LT(highest(flat.get()), 21.1);
  EXPECT_GT(lowest(flat.get()), 20.4);
}

TEST_F(CurveServices, SplitThenMergeGivesTheMeanOfTwoLinesAndOfTwoCircles)
{
  // Two parallel lines, each cut in two: the mean of their first pieces runs halfway between them.
  Curve lower = Polyline({10, 20, 0, 30, 20, 0, 90, 20, 0});
  Curve upper = Polyline({10, 30, 0, 60, 30, 0, 90, 30, 0});
  VyrQelTessCurve* lowerHead = nullptr;
  VyrQelTessCurve* lowerTail = nullptr;
  VyrQelTessCurve* upperHead = nullptr;
  VyrQelTessCurve* upperTail = nullptr;
  lower->Split(40.0, lowerHead, lowerTail);
  upper->Split(40.0, upperHead, upperTail);
  Curve heads[2] = {Curve(lowerHead), Curve(upperHead)};
  Curve tails[2] = {Curve(lowerTail), Curve(upperTail)};
  ASSERT_TRUE(heads[0] && heads[1] && tails[0] && tails[1]);
  VyrQel2DPointOnSupport start = OnPlate(Support(), 10, 25);
  VyrQel2DPointOnSupport end = OnPlate(Support(), 40, 25);
  Curve mean(heads[0]->Merge(heads[1].get(), &start, &end, 1));
  ASSERT_TRUE(mean);
  // The two ends and one point per inner vertex of either piece.
  ASSERT_EQ(mean->GetNumberOfPoints(), heads[0]->GetNumberOfPoints() + heads[1]->GetNumberOfPoints() - 2);
  for (int i = 0; i < mean->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(PointOf(mean.get(), i)[1], 25.0, 1e-4) << i;
  EXPECT_NEAR(mean->GetLength(-1), 30.0, 1e-4);
  // Against the upper piece run backwards, the pairing follows the reversed piece.
  Curve backwards(new VyrQelTessCurve(1, std::vector<VyrQelTessCurve*>{tails[1].get()}.data(),
                                      std::vector<int>{-1}.data()));
  VyrQel2DPointOnSupport cut = OnPlate(Support(), 40, 25);
  VyrQel2DPointOnSupport far = OnPlate(Support(), 90, 25);
  Curve reversedMean(tails[0]->Merge(backwards.get(), &cut, &far, -1));
  ASSERT_TRUE(reversedMean);
  for (int i = 0; i < reversedMean->GetNumberOfPoints(); ++i)
    EXPECT_NEAR(PointOf(reversedMean.get(), i)[1], 25.0, 1e-4) << i;

  // Two concentric closed circles: the mean is the circle halfway between them.
  Curve inner = Circle(50, 25, 10, 72);
  Curve outer = Circle(50, 25, 20, 72);
  VyrQel2DPointOnSupport round = OnPlate(Support(), 65, 25);
  Curve middle(inner->Merge(outer.get(), &round, &round, 1));
  ASSERT_TRUE(middle);
  for (int i = 0; i < middle->GetNumberOfPoints(); ++i)
    EXPECT_NEAR((PointOf(middle.get(), i) - VyrMathVector(50, 25, 0)).Norm(), 15.0, 1e-3) << i;

  // Refusals: a missing point, or a curve of no length.
  Curve dot = Polyline({20, 20, 0, 20, 20, 0});
  EXPECT_EQ(inner->Merge(outer.get(), nullptr, &round, 1), nullptr);
  EXPECT_EQ(inner->Merge(dot.get(), &round, &round, 1), nullptr);
}

TEST(CurveArc, TheCurveOfACircularEdgeIsItsArc)
{
  BuiltSupport holed = Build(VyrTestBodies::PlateWithHole(), 0.1);
  ASSERT_EQ(holed.built, S_OK);
  int count = 0;
  VyrQelTessCurve** curves = holed.support->GetAllCurves(count);
  double total = 0.0;
  int arcs = 0;
  for (int i = 0; i < count; ++i)
  {
    double center[3];
    double axis[3];
    double radius = 0.0;
    double angle = 0.0;
    VyrEdge* edge = curves[i]->GetEdge();
    if (!edge || !edge->GetCurve() || !edge->GetCurve()->IsATypeOf("VyrCircle"))
      continue;
    ASSERT_TRUE(curves[i]->IsApproxCircularArc(center, axis, radius, angle));
    EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-9);
    // The polyline is inscribed in the arc: its length is a little below radius x angle.
    EXPECT_NEAR(curves[i]->GetLength(-1), radius * angle, 0.01 * radius * angle);
    total += angle;
    ++arcs;
  }
  ASSERT_GT(arcs, 0);
  // The arcs of the hole go once round it.
  EXPECT_NEAR(total, 2.0 * kPi, 1e-9);
}
