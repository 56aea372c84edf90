#include "VyrMathConstants.h"
#include "VyrQel1DQualityServices.h"
#include "VyrQelMathCuboid.h"
#include "VyrQelMathSphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<double> Rectangle(double width, double height, int perSide)
{
  std::vector<double> points;
  const double corners[5][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < perSide; ++k)
    {
      const double t = static_cast<double>(k) / perSide;
      points.insert(points.end(), {corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                                   corners[side][1] + t * (corners[side + 1][1] - corners[side][1]), 0.0});
    }
  return points;
}
}  // namespace

TEST(OneDimensionalQuality, CompactDomainsAreBetter)
{
  const auto quality = [](const std::vector<double>& points, double meshSize) {
    double a = 0, b = 0, q = -1;
    EXPECT_EQ(VyrQel1DQualityServices::ContourQuality(static_cast<int>(points.size() / 3), points.data(), nullptr,
                                                      meshSize, a, b),
              S_OK);
    EXPECT_EQ(VyrQel1DQualityServices::ComputeQualityFormula(0, a, b, q), S_OK);
    return q;
  };
  // A square of side 10 at mesh size 1: 4 pi 100 / 40^2 = pi / 4.
  EXPECT_NEAR(quality(Rectangle(10, 10, 5), 1.0), VyrPI / 4, 1e-12);
  EXPECT_LT(quality(Rectangle(40, 2.5, 5), 1.0), quality(Rectangle(10, 10, 5), 1.0));
  // The same square smaller than one element at mesh size 20 is worse than at mesh size 1.
  EXPECT_NEAR(quality(Rectangle(10, 10, 5), 20.0), VyrPI / 4 * 0.25, 1e-12);

  // A ring round a tube, its normals radial: they cancel out, and the ring still encloses its disc.
  {
    std::vector<double> ring;
    std::vector<double> radial;
    for (int k = 0; k < 36; ++k)
    {
      const double t = 2.0 * VyrPI * k / 36;
      ring.insert(ring.end(), {10.0 * std::cos(t), 10.0 * std::sin(t), 0.0});
      radial.insert(radial.end(), {std::cos(t), std::sin(t), 0.0});
    }
    double a = 0, b = 0;
    ASSERT_EQ(VyrQel1DQualityServices::ContourQuality(36, ring.data(), radial.data(), 1.0, a, b), S_OK);
    EXPECT_NEAR(a, 18.0 * 100.0 * std::sin(2.0 * VyrPI / 36), 1e-9);
  }
  // Two contours of a domain: a square with a square hole adds both lengths.
  std::vector<double> domain = Rectangle(10, 10, 5);
  const std::vector<double> hole = Rectangle(2, 2, 1);
  domain.insert(domain.end(), hole.begin(), hole.end());
  const int starts[3] = {0, 20, 24};
  double q = 0;
  ASSERT_EQ(VyrQel1DQualityServices::DomainQuality(24, domain.data(), nullptr, 2, starts, 1.0, q), S_OK);
  EXPECT_NEAR(q, 4 * VyrPI * 104 / (48.0 * 48.0), 1e-12);
  double middle[3];
  ASSERT_EQ(VyrQel1DQualityServices::DomainMiddle(20, domain.data(), middle), S_OK);
  EXPECT_NEAR(middle[0], 5, 1e-12);

  const double before[2] = {0.5, 0.7}, after[1] = {0.65}, weights[2] = {1, 1};
  double meanBefore = 0, meanAfter = 0;
  EXPECT_EQ(VyrQel1DQualityServices::QualityCriterion(2, before, weights, 1, after, weights, meanBefore, meanAfter), 1);
  EXPECT_DOUBLE_EQ(meanBefore, 0.6);
  EXPECT_EQ(VyrQel1DQualityServices::QualityCriterion(0, before, weights, 1, after, weights, meanBefore, meanAfter), -1);
  const int fourFour[2] = {4, 4}, two[1] = {2}, five[1] = {5};
  EXPECT_EQ(VyrQel1DQualityServices::VerticesCriterion(2, fourFour, 1, five), 1);
  EXPECT_EQ(VyrQel1DQualityServices::VerticesCriterion(2, fourFour, 1, two), 0);
}

// A face bounded by two short edges samples one point per edge: its contour is measured, with no
// area and its length there and back, instead of failing the quality of the whole topology.
TEST(OneDimensionalQuality, ContoursOfOneOrTwoSamplesHaveNoArea)
{
  const double pair[6] = {0, 0, 0, 2, 0, 0};
  const double up[6] = {0, 0, 1, 0, 0, 1};
  for (const double* normals : {static_cast<const double*>(nullptr), static_cast<const double*>(up)})
  {
    double a = -1, b = -1;
    ASSERT_EQ(VyrQel1DQualityServices::ContourQuality(2, pair, normals, 1.5, a, b), S_OK);
    EXPECT_EQ(a, 0.0);
    EXPECT_NEAR(b, 4.0 / 1.5, 1e-12);
    ASSERT_EQ(VyrQel1DQualityServices::ContourQuality(1, pair, normals, 1.5, a, b), S_OK);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
  }
  double a = 0, b = 0;
  EXPECT_EQ(VyrQel1DQualityServices::ContourQuality(0, pair, nullptr, 1.5, a, b), E_FAIL);

  // Such a contour beside a square leaves the domain measurable, and worse than the square alone.
  std::vector<double> domain = Rectangle(10, 10, 5);
  domain.insert(domain.end(), pair, pair + 6);
  const int starts[3] = {0, 20, 22};
  double withSliver = -1, alone = -1;
  ASSERT_EQ(VyrQel1DQualityServices::DomainQuality(22, domain.data(), nullptr, 2, starts, 1.0, withSliver), S_OK);
  ASSERT_EQ(VyrQel1DQualityServices::DomainQuality(20, domain.data(), nullptr, 1, starts, 1.0, alone), S_OK);
  EXPECT_GT(withSliver, 0.0);
  EXPECT_LT(withSliver, alone);
  const int empty[3] = {0, 20, 20};
  EXPECT_EQ(VyrQel1DQualityServices::DomainQuality(20, domain.data(), nullptr, 2, empty, 1.0, withSliver), E_FAIL);
}

TEST(SizeMapShapes, SphereAndCuboidContainment)
{
  VyrQelMathSphere sphere;
  EXPECT_FALSE(sphere.IsContaining(VyrMathPoint()));
  ASSERT_EQ(sphere.Build(VyrMathPoint(1, 1, 1), 2.0), S_OK);
  EXPECT_TRUE(sphere.IsContaining(VyrMathPoint(1, 1, 3)));
  EXPECT_FALSE(sphere.IsContaining(VyrMathPoint(2.5, 2.5, 1)));
  EXPECT_EQ(sphere.Build(VyrMathPoint(), -1.0), E_INVALIDARG);

  // A slanted box: its corner opposite the origin is inside, a point past a slanted face is not.
  VyrQelMathCuboid cuboid;
  ASSERT_EQ(cuboid.Build(VyrMathPoint(0, 0, 0), VyrMathVector(2, 0, 0), VyrMathVector(1, 1, 0), VyrMathVector(0, 0, 3)),
            S_OK);
  EXPECT_TRUE(cuboid.IsContaining(VyrMathPoint(3, 1, 3)));
  EXPECT_TRUE(cuboid.IsContaining(VyrMathPoint(1.5, 0.5, 1)));
  EXPECT_FALSE(cuboid.IsContaining(VyrMathPoint(0.2, 0.5, 1)));
  EXPECT_FALSE(cuboid.IsContaining(VyrMathPoint(1, 0.5, 3.1)));
  EXPECT_EQ(cuboid.Build(VyrMathPoint(), VyrMathVector(1, 0, 0), VyrMathVector(2, 0, 0), VyrMathVector(0, 0, 1)),
            E_FAIL);
}
