#include "VyrQelMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<double> Circle(int n, double radius)
{
  std::vector<double> points;
  for (int i = 0; i <= n; ++i)
  {
    const double angle = 2.0 * M_PI * i / n;
    points.insert(points.end(), {radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return points;
}
}  // namespace

TEST(QelMathContacts, SegmentsCrossTouchOverlapOrPass)
{
  struct Case
  {
    const char* name;
    double b2[3];
    double a2[3];
    double distance;
    int kind;
  };
  const double a1[3] = {0, 0, 0}, b1[3] = {4, 0, 0};
  const Case cases[] = {
      {"crossing", {1, 1, 0}, {1, -1, 0}, 0.0, VyrQelMath::ContactCrossing},
      {"touching an end", {1, 2, 0}, {1, 0, 0}, 0.0, VyrQelMath::ContactAtEnd},
      {"overlapping", {6, 0, 0}, {2, 0, 0}, 0.0, VyrQelMath::ContactOverlap},
      {"passing above", {1, 3, 0}, {1, 0.05, 0}, 0.05, VyrQelMath::ContactApart},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double o[6];
    int kind = -1;
    const double d2 = VyrQelMath::SegmentSegmentConfusion(a1, b1, c.a2, c.b2, 0.1, 1, o[0], o[1], o[2], o[3], o[4],
                                                          o[5], kind);
    EXPECT_NEAR(std::sqrt(d2), c.distance, 1e-12);
    EXPECT_EQ(kind, c.kind);
    EXPECT_LE(o[0], o[1]);
    EXPECT_LE(o[1], o[2]);
    EXPECT_LE(o[3], o[4]);
    EXPECT_LE(o[4], o[5]);
  }

  // A right-angle crossing: the zone on each segment is the tolerance either side of the crossing.
  double o[6];
  int kind = -1;
  const double a2[3] = {1, -1, 0}, b2[3] = {1, 1, 0};
  VyrQelMath::SegmentSegmentConfusion(a1, b1, a2, b2, 0.1, 1, o[0], o[1], o[2], o[3], o[4], o[5], kind);
  EXPECT_NEAR(o[0], 0.9, 1e-9);
  EXPECT_NEAR(o[1], 1.0, 1e-12);
  EXPECT_NEAR(o[2], 1.1, 1e-9);
  EXPECT_NEAR(o[3], 0.9, 1e-9);
  EXPECT_NEAR(o[5], 1.1, 1e-9);
  // Overlap from 2 to 4 on the first segment, 0 to 2 on the second.
  const double c2[3] = {2, 0, 0}, d2[3] = {6, 0, 0};
  VyrQelMath::SegmentSegmentConfusion(a1, b1, c2, d2, 0.1, 1, o[0], o[1], o[2], o[3], o[4], o[5], kind);
  EXPECT_NEAR(o[0], 1.9, 1e-9);
  EXPECT_NEAR(o[2], 4.0, 1e-12);
  EXPECT_NEAR(o[3], 0.0, 1e-12);
  EXPECT_NEAR(o[5], 2.1, 1e-9);
  // Without the flag the contact is the closest point.
  VyrQelMath::SegmentSegmentConfusion(a1, b1, a2, b2, 0.1, 0, o[0], o[1], o[2], o[3], o[4], o[5], kind);
  EXPECT_DOUBLE_EQ(o[0], o[2]);
  EXPECT_DOUBLE_EQ(o[3], o[5]);
}

TEST(QelMathContacts, DistanceBetweenConcentricCirclesAndAlongALine)
{
  const std::vector<double> inner = Circle(720, 1.0), outer = Circle(720, 1.25);
  double r[6];
  const double d = VyrQelMath::CurveCurveDistance(721, inner.data(), 0.0, -1.0, 721, outer.data(), 0.0, -1.0, 0.01,
                                                  r[0], r[1], r[2], r[3], r[4], r[5]);
  EXPECT_NEAR(d, 0.25, 1e-4);
  EXPECT_EQ(r[0], -1.0);  // no part within tolerance
  EXPECT_EQ(r[3], -1.0);

  // A line of length 10 and its part from 2 to 6 lifted by 0.05: the lifted part lies within 0.1 of
  // the line over its whole length, and the line only from 2 - 0.0866 to 6 + 0.0866; the curves are
  // 0.05 apart, first at the lifted part's start.
  const double line[] = {0, 0, 0, 10, 0, 0};
  const double lifted[] = {2, 0.05, 0, 6, 0.05, 0};
  const double tolerance = 0.1;
  const double near = VyrQelMath::CurveCurveDistance(2, line, 0.0, -1.0, 2, lifted, 0.0, -1.0, tolerance, r[0], r[1],
                                                     r[2], r[3], r[4], r[5]);
  EXPECT_NEAR(near, 0.05, 1e-12);
  EXPECT_NEAR(r[0], 2.0, tolerance);
  EXPECT_NEAR(r[1], 2.0, 1e-12);
  EXPECT_NEAR(r[2], 6.0, tolerance);
  EXPECT_NEAR(r[3], 0.0, 1e-12);
  EXPECT_NEAR(r[4], 0.0, 1e-12);
  EXPECT_NEAR(r[5], 4.0, 1e-12);
  // Away from the lifted part nothing is within tolerance, and the gap is the way to its end.
  EXPECT_NEAR(VyrQelMath::CurveCurveDistance(2, line, 7.0, 10.0, 2, lifted, 0.0, -1.0, tolerance, r[0], r[1], r[2],
                                             r[3], r[4], r[5]),
              std::hypot(1.0, 0.05), 1e-12);
  EXPECT_EQ(r[0], -1.0);
  EXPECT_NEAR(r[1], 7.0, 1e-12);
  // Two segments that cross meet at the crossing, however long they are against the tolerance.
  const double across[] = {5.0, -50.0, 0.0, 5.0, 50.0, 0.0};
  EXPECT_NEAR(VyrQelMath::CurveCurveDistance(2, line, 0.0, -1.0, 2, across, 0.0, -1.0, 0.001, r[0], r[1], r[2],
                                             r[3], r[4], r[5]),
              0.0, 1e-12);
  EXPECT_NEAR(r[1], 5.0, 1e-9);
  EXPECT_NEAR(r[4], 50.0, 1e-9);
  EXPECT_NEAR(r[0], 5.0, 1e-3);
  EXPECT_NEAR(r[2], 5.0, 1e-3);
  EXPECT_EQ(VyrQelMath::CurveCurveDistance(1, line, 0.0, -1.0, 2, lifted, 0.0, -1.0, tolerance, r[0], r[1], r[2], r[3],
                                           r[4], r[5]),
            -1.0);
}
