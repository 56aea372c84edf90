// Points on a tessellated curve: placing between two points, moving along the curve, distances.
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelTessCurve.h"

#include <gtest/gtest.h>

TEST(PointOnCurve, PlacesMovesAndMeasuresAlongTheCurve)
{
  const double xyz[9] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  auto* curve = new VyrQelTessCurve(3, xyz, 1, nullptr);
  VyrQel1DPointOnSupport start(curve, 0.0);
  VyrQel1DPointOnSupport end(curve, 20.0);
  VyrQel1DPointOnSupport middle(curve, -1.0);
  EXPECT_FALSE(middle.IsLocatedOnSupport());
  EXPECT_EQ(middle.PositionBetween(&start, &end, 0.75, 0), 1);
  EXPECT_DOUBLE_EQ(middle.GetAbscissa(), 15.0);
  EXPECT_NEAR(middle.GetCoordinates()[1], 5.0, 1e-9);
  double distance = 0.0;
  EXPECT_EQ(start.ComputeDistance(&middle, distance, nullptr), S_OK);
  EXPECT_DOUBLE_EQ(distance, 15.0);
  // Backwards on an open curve is refused.
  EXPECT_EQ(middle.ComputeDistance(&start, distance, nullptr), E_FAIL);

  // Moving past the end stops there and answers minus what did not fit.
  const double along[3] = {0, 1, 0};
  EXPECT_NEAR(middle.Displace(along, 8.0, nullptr, VyrQelPointOnSupport::Straight), -3.0, 1e-6);
  EXPECT_DOUBLE_EQ(middle.GetAbscissa(), 20.0);
  curve->Release();
}

TEST(PointOnCurve, PlacingFailsWithZeroNeverWithAnErrorCode)
{
  const double xyz[6] = {0, 0, 0, 1, 0, 0};
  auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
  VyrQel1DPointOnSupport point(curve, 0.0);
  VyrQel1DPointOnSupport other(curve, 1.0);
  const double p[3] = {0, 0, 0};
  VyrQel3DPointOnSupport free(p);
  EXPECT_EQ(point.PositionBetween(nullptr, &other, 0.5, 0), 0);
  EXPECT_EQ(point.PositionBetween(&free, &other, 0.5, 0), 0);
  VyrQel1DPointOnSupport lonely;
  EXPECT_EQ(lonely.PositionBetween(&point, &other, 0.5, 0), 0);
  curve->Release();
}
