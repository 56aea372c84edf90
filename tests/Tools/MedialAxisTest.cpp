#include "VyrMathConstants.h"
#include "VyrQelMedialAxisComputation.h"
#include "VyrQelMedialSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// The skeleton edge with the most points.
int LongestEdge(const VyrQelMedialSkeleton& skeleton)
{
  int best = -1;
  for (int e = 0; e < skeleton.GetNumberOfEdges(); ++e)
    if (best < 0 || skeleton.GetEdgeNumberOfBoundaryPoints(e) > skeleton.GetEdgeNumberOfBoundaryPoints(best))
      best = e;
  return best;
}
}  // namespace

TEST(MedialAxis, AStripHasItsCentreLine)
{
  // A 100 x 10 strip in z = 3, as four curves (its sides), the first side given against its curve.
  const std::vector<double> corners = {0, 0, 3, 100, 0, 3, 100, 10, 3, 0, 10, 3};
  std::vector<double> points;
  std::vector<int> perCurve;
  for (int side = 0; side < 4; ++side)
  {
    const double* a = &corners[3 * side];
    const double* b = &corners[3 * ((side + 1) % 4)];
    for (int k = 0; k <= 10; ++k)
      for (int c = 0; c < 3; ++c)
        points.push_back(a[c] + (b[c] - a[c]) * k / 10.0);
    perCurve.push_back(11);
  }
  // Sampled at a size of 2, the centre line has a point every 2 along its 90 and each faces the
  // sides straight across; without a size, points at most a boundary sample apart (a tenth here),
  // each between two samples.
  for (const auto& [size, spacing] : {std::pair{2.0, 2.0}, std::pair{0.0, 0.1}})
  {
    SCOPED_TRACE(size);
    const int loopCounts[1] = {44};
    VyrQelMedialAxisComputation computation(nullptr, 1, loopCounts, points.data(), size);
    const int loopSizes[1] = {4};
    const int orientations[4] = {0, 1, 1, 1};
    int curveIds[4] = {};
    const void* curves[4] = {&curveIds[0], &curveIds[1], &curveIds[2], &curveIds[3]};
    const void* vertices[4] = {};
    ASSERT_EQ(computation.AddBoundaryData(loopSizes, perCurve.data(), orientations, curves, vertices), S_OK);
    ASSERT_EQ(computation.SetSimplification(1, 30.0), S_OK);
    VyrQelMedialSkeleton* skeleton = nullptr;
    ASSERT_EQ(computation.Compute(skeleton), S_OK);
    ASSERT_NE(skeleton, nullptr);

    const int edge = LongestEdge(*skeleton);
    const int count = skeleton->GetEdgeNumberOfBoundaryPoints(edge);
    const double* coordinates = nullptr;
    EXPECT_EQ(skeleton->GetEdgeCoordinates(edge, coordinates), 3 * count);
    double xLow = 1e9, xHigh = -1e9;
    for (int i = 0; i < count; ++i)
    {
      VyrQelMedialBoundaryPoint point;
      ASSERT_EQ(skeleton->GetEdgeBoundaryPoints(edge, i, point), 2);
      EXPECT_NEAR(point.AxisPoint[1], 5.0, 1e-3);
      EXPECT_NEAR(point.AxisPoint[2], 3.0, 1e-9);
      xLow = std::min(xLow, point.AxisPoint[0]);
      xHigh = std::max(xHigh, point.AxisPoint[0]);
      // One boundary point on each long side, five from the axis, the sides kept consistently.
      EXPECT_NEAR(std::abs(point.Sides[0].Point[1] - point.Sides[1].Point[1]), 10.0, 1e-6);
      if (i > 0)
      {
        VyrQelMedialBoundaryPoint before;
        skeleton->GetEdgeBoundaryPoints(edge, i - 1, before);
        EXPECT_EQ(point.Sides[0].Point[1], before.Sides[0].Point[1]);
        // Without a size two triangles may share their centre.
        const double step = std::abs(point.AxisPoint[0] - before.AxisPoint[0]);
        EXPECT_TRUE(step <= 1.5 * spacing && (size == 0.0 || step >= 0.5 * spacing)) << step;
      }
      for (const VyrQelMedialBoundaryPoint::Side& side : point.Sides)
      {
        ASSERT_TRUE(side.Curve == curves[0] || side.Curve == curves[2]);
        // Abscissas in the curves' own directions: the first curve, given against the loop, and the
        // third both run from x = 100 towards 0.
        EXPECT_NEAR(side.Parameter, 100.0 - side.Point[0], 1e-6);
        EXPECT_EQ(side.Loop, 0);
        EXPECT_NEAR(side.Point[0], point.AxisPoint[0], size > 0.0 ? 1e-6 : spacing);
      }
    }
    EXPECT_NEAR(xHigh - xLow, 90.0, 2.0 * spacing);
    // The centre line reaches within a half width of the ends, and the corner branches are dropped.
    EXPECT_LT(xLow, 6.0);
    EXPECT_GT(xHigh, 94.0);
    skeleton->Release();
  }
}

TEST(MedialAxis, AnAnnulusHasACircle)
{
  std::vector<double> points;
  for (double radius : {20.0, 10.0})
    for (int k = 0; k < 120; ++k)
    {
      const double angle = 2 * VyrPI * k / 120 * (radius > 15 ? 1 : -1);
      points.insert(points.end(), {radius * std::cos(angle), radius * std::sin(angle), 0.0});
    }
  const int loopCounts[2] = {120, 120};
  VyrQelMedialAxisComputation computation(nullptr, 2, loopCounts, points.data(), 4.0);
  ASSERT_EQ(computation.SetSimplification(1, 30.0), S_OK);
  VyrQelMedialSkeleton* skeleton = nullptr;
  ASSERT_EQ(computation.Compute(skeleton), S_OK);
  int total = 0;
  for (int e = 0; e < skeleton->GetNumberOfEdges(); ++e)
    for (int i = 0; i < skeleton->GetEdgeNumberOfBoundaryPoints(e); ++i)
    {
      VyrQelMedialBoundaryPoint point;
      skeleton->GetEdgeBoundaryPoints(e, i, point);
      EXPECT_NEAR(std::hypot(point.AxisPoint[0], point.AxisPoint[1]), 15.0, 0.2);
      EXPECT_NE(point.Sides[0].Loop, point.Sides[1].Loop);  // between the outer loop and the hole
      // Its nearest points on both circles, straight out and in.
      EXPECT_NEAR(std::hypot(point.Sides[0].Point[0], point.Sides[0].Point[1]) +
                      std::hypot(point.Sides[1].Point[0], point.Sides[1].Point[1]),
                  30.0, 0.1);
      ++total;
    }
  EXPECT_NEAR(total, 2 * VyrPI * 15.0 / 4.0, 2.0);  // a point about every size of 4
  skeleton->Release();

  const int tooFew[1] = {2};
  VyrQelMedialAxisComputation empty(nullptr, 1, tooFew, points.data(), 1.0);
  EXPECT_EQ(empty.Compute(skeleton), E_FAIL);
  EXPECT_EQ(skeleton, nullptr);
  EXPECT_EQ(computation.SetSimplification(2, 30.0), E_INVALIDARG);
}
