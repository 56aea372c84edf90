// The Coons patch and the sweep interpolator on plain boundary polygons: interior points from the
// sides, the patch's inversion and projection, and the sweep of a section along a side.
#include "VyrQelPatCoonsPatch.h"
#include "VyrQelPatSweepInterpolator.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Polygon = std::vector<double>;

// The boundary of the rectangle [0, w] x [0, h] counterclockwise from (0, 0), with `along` segments
// on sides 0 and 2 and `across` on sides 1 and 3; the corners' positions in `corners`.
Polygon Rectangle(double w, double h, int along, int across, int corners[4])
{
  Polygon xyz;
  const auto add = [&](double x, double y) { xyz.insert(xyz.end(), {x, y, 0.0}); };
  corners[0] = 0;
  for (int i = 0; i < along; ++i)
    add(w * i / along, 0.0);
  corners[1] = along;
  for (int j = 0; j < across; ++j)
    add(w, h * j / across);
  corners[2] = along + across;
  for (int i = 0; i < along; ++i)
    add(w - w * i / along, h);
  corners[3] = 2 * along + across;
  for (int j = 0; j < across; ++j)
    add(0.0, h - h * j / across);
  return xyz;
}

int Count(const Polygon& xyz) { return static_cast<int>(xyz.size() / 3); }
}  // namespace

TEST(CoonsPatch, TheInsideOfARectangleIsItsBilinearMapAndInvertsBack)
{
  int corners[4];
  const Polygon square = Rectangle(1.0, 1.0, 2, 2, corners);
  VyrQelPatCoonsPatch unit(square.data(), Count(square), corners);
  double centre[3];
  unit.Evaluate(0.5, 0.5, centre);
  EXPECT_NEAR(centre[0], 0.5, 1e-12);
  EXPECT_NEAR(centre[1], 0.5, 1e-12);
  double ksi = 0.0;
  double eta = 0.0;
  unit.EvalKsiEta(centre, ksi, eta);
  EXPECT_NEAR(ksi, 0.5, 1e-9);
  EXPECT_NEAR(eta, 0.5, 1e-9);

  // A 4 x 2 rectangle: (ksi, eta) maps to (4 ksi, 2 eta), on the sides as well.
  const Polygon wide = Rectangle(4.0, 2.0, 4, 3, corners);
  VyrQelPatCoonsPatch patch(wide.data(), Count(wide), corners);
  for (const auto& [k, e] :
       {std::array<double, 2>{0.3, 0.7}, {0.0, 0.4}, {1.0, 0.25}, {0.6, 0.0}, {0.2, 1.0}})
  {
    double point[3];
    patch.Evaluate(k, e, point);
    EXPECT_NEAR(point[0], 4.0 * k, 1e-5) << k << " " << e;
    EXPECT_NEAR(point[1], 2.0 * e, 1e-5) << k << " " << e;
    if (k > 0.0 && k < 1.0 && e > 0.0 && e < 1.0)
    {
      patch.EvalKsiEta(point, ksi, eta);
      EXPECT_NEAR(ksi, k, 1e-3);
      EXPECT_NEAR(eta, e, 1e-3);
    }
  }
}

TEST(CoonsPatch, TheGivenCornerComesFirstAndSidesAreProjectedAtTheSameParameters)
{
  int corners[4];
  const Polygon wide = Rectangle(4.0, 2.0, 4, 2, corners);
  const int n = Count(wide);
  // The same rectangle listed from its third node: the patch turns it back to corner 0.
  Polygon shifted;
  for (int k = 0; k < n; ++k)
    shifted.insert(shifted.end(), wide.begin() + 3 * ((k + 3) % n), wide.begin() + 3 * ((k + 3) % n) + 3);
  int moved[4];
  for (int c = 0; c < 4; ++c)
    moved[c] = (corners[c] - 3 + n) % n;
  VyrQelPatCoonsPatch patch(shifted.data(), n, moved);
  double lengths[4];
  patch.GetSideLengths(lengths);
  EXPECT_DOUBLE_EQ(lengths[0], 4.0);
  EXPECT_DOUBLE_EQ(lengths[1], 2.0);
  EXPECT_DOUBLE_EQ(lengths[2], 4.0);
  EXPECT_DOUBLE_EQ(lengths[3], 2.0);

  // The sides are located at parameters kept 1e-6 inside the square: a few microns here.
  const double near[3] = {1.0, 0.1, 0.0};
  double s0[3], s1[3], s2[3], s3[3];
  patch.ProjectOnSides(near, s0, s1, s2, s3);
  EXPECT_NEAR(s0[0], 1.0, 1e-3);
  EXPECT_NEAR(s0[1], 0.0, 1e-5);
  EXPECT_NEAR(s2[0], 1.0, 1e-3);
  EXPECT_NEAR(s2[1], 2.0, 1e-5);
  EXPECT_NEAR(s1[0], 4.0, 1e-5);
  EXPECT_NEAR(s1[1], 0.1, 1e-3);
  EXPECT_NEAR(s3[0], 0.0, 1e-5);
  EXPECT_NEAR(s3[1], 0.1, 1e-3);
}

TEST(CoonsPatch, AFlatPolygonStopsTheInversionWithFiniteParameters)
{
  // Every point on one line: no pair of components gives a solvable system.
  int corners[4] = {0, 2, 4, 6};
  Polygon line;
  for (int k = 0; k < 8; ++k)
    line.insert(line.end(), {static_cast<double>(k % 4), 0.0, 0.0});
  const std::vector<double> ksi = {0.0, 0.5, 1.0, 1.0, 1.0, 0.5, 0.0, 0.0};
  const std::vector<double> eta = {0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 0.5};
  VyrQelPatCoonsPatch patch(line.data(), ksi.data(), eta.data(), corners, 8);
  const double point[3] = {1.5, 2.0, 0.0};
  double k = -1.0;
  double e = -1.0;
  patch.EvalKsiEta(point, k, e);
  EXPECT_TRUE(std::isfinite(k));
  EXPECT_TRUE(std::isfinite(e));
  double s0[3], s1[3], s2[3], s3[3];
  patch.ProjectOnSides(point, s0, s1, s2, s3);
  for (const double* s : {s0, s1, s2, s3})
    EXPECT_TRUE(std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(s[2]));
}

TEST(CoonsPatch, ASmallPatchAcrossTheYZPlaneStillInvertsOnItsLastPairOfComponents)
{
  // A square of 5e-6 in the plane x = 0: the x-y and x-z systems vanish and the y-z one has a
  // determinant far below the singular limit, but it is the last pair and is solved.
  int corners[4];
  const Polygon flat = Rectangle(5e-6, 5e-6, 2, 2, corners);
  Polygon square;
  for (std::size_t k = 0; k < flat.size(); k += 3)
    square.insert(square.end(), {0.0, flat[k], flat[k + 1]});
  VyrQelPatCoonsPatch patch(square.data(), Count(square), corners);
  double point[3];
  patch.Evaluate(0.25, 0.75, point);
  double ksi = -1.0;
  double eta = -1.0;
  patch.EvalKsiEta(point, ksi, eta);
  EXPECT_NEAR(ksi, 0.25, 1e-3);
  EXPECT_NEAR(eta, 0.75, 1e-3);
}

TEST(SweepInterpolator, TheLateralSidesAreCarriedAlongSideZeroAndBlendedByColumn)
{
  // A 10 x 2 strip, 5 segments along, 2 across; side 3 bulges out by 0.2 at its middle, side 1 is
  // straight. Node (i, j) lies at P(i) + (1 - i/N) o3(j) + (i/N) o1(j), N = 6 nodes on side 0.
  int corners[4];
  Polygon strip = Rectangle(10.0, 2.0, 5, 2, corners);
  const int n = Count(strip);
  strip[3 * (n - 1)] = -0.2;  // the middle node of side 3
  VyrQelPatSweepInterpolator sweep(strip.data(), corners, n);
  sweep.Initialize();
  const double o3[3][2] = {{0.0, 0.0}, {-0.2, 1.0}, {0.0, 2.0}};
  const double o1[3][2] = {{0.0, 0.0}, {0.0, 1.0}, {0.0, 2.0}};
  for (int i = 1; i < 5; ++i)
  {
    sweep.ComputeFrame(i);
    const double w = i / 6.0;
    for (int j = 1; j < 2; ++j)
    {
      double point[3];
      sweep.Evaluate(point, i, j);
      EXPECT_NEAR(point[0], 2.0 * i + (1.0 - w) * o3[j][0] + w * o1[j][0], 1e-12) << i;
      EXPECT_NEAR(point[1], (1.0 - w) * o3[j][1] + w * o1[j][1], 1e-12) << i;
      EXPECT_NEAR(point[2], 0.0, 1e-12);
    }
  }
}
