// The exact predicates and the triangle tests under the interference operators.
#include "VyrPolyPredicates.h"
#include "VyrPolyTriangleServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using TS = VyrPolyTriangleServices;

// Distance from a point to a triangle the plain way: the foot on the plane when it falls inside,
// else the nearest of the three sides.
double PlainPointTriangle(const VyrMathVector& p, const VyrPolyTriangle& t)
{
  const VyrMathVector n = ((t[1] - t[0]) ^ (t[2] - t[0])).Normalized();
  const VyrMathVector foot = p - n * ((p - t[0]) * n);
  bool inside = true;
  for (int k = 0; k < 3; ++k)
    inside = inside && (((t[(k + 1) % 3] - t[k]) ^ (foot - t[k])) * n) >= 0.0;
  if (inside)
    return (p - foot).Norm();
  double best = 1e300;
  for (int k = 0; k < 3; ++k)
  {
    const VyrMathVector a = t[k], d = t[(k + 1) % 3] - t[k];
    const double s = std::clamp(((p - a) * d) / (d * d), 0.0, 1.0);
    best = std::min(best, (p - (a + d * s)).Norm());
  }
  return best;
}

// An upper bound of the distance of two triangles, within `step` times their size of it: the nearest
// of points sampled on a grid of each to the other.
double SampledDistance(const VyrPolyTriangle& a, const VyrPolyTriangle& b, int steps)
{
  double best = 1e300;
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}})
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; i + j <= steps; ++j)
      {
        const double u = double(i) / steps, v = double(j) / steps;
        const VyrMathVector p = (*from)[0] + ((*from)[1] - (*from)[0]) * u + ((*from)[2] - (*from)[0]) * v;
        best = std::min(best, PlainPointTriangle(p, *to));
      }
  return best;
}

VyrPolyTriangle RandomTriangle(std::mt19937& random, double spread)
{
  std::uniform_real_distribution<double> at(0.0, 0.5), size(-spread, spread);
  const VyrMathVector centre(at(random), at(random), at(random));
  VyrPolyTriangle t;
  for (VyrMathVector& corner : t)
    corner = centre + VyrMathVector(size(random), size(random), size(random));
  return t;
}
}  // namespace

TEST(PolyPredicates, OrientationIsExactOnAndBesideAPlane)
{
  // The plane x + y + z = 1 through dyadic points, far from the origin so that a plain determinant
  // loses the last bits of the coordinates.
  const VyrMathVector shift(12345.0, 6789.0, 1024.0);
  const VyrMathVector a = VyrMathVector(1, 0, 0) + shift, b = VyrMathVector(0, 1, 0) + shift,
                      c = VyrMathVector(0, 0, 1) + shift;
  const VyrMathVector on = VyrMathVector(0.25, 0.25, 0.5) + shift;
  EXPECT_EQ(VyrPolyPredicates::Orient3D(a, b, c, on), 0);
  VyrMathVector above = on, below = on;
  above[2] = std::nextafter(on[2], 1e9);
  below[2] = std::nextafter(on[2], -1e9);
  const int up = VyrPolyPredicates::Orient3D(a, b, c, above), down = VyrPolyPredicates::Orient3D(a, b, c, below);
  EXPECT_NE(up, 0);
  EXPECT_EQ(up, -down);
  // The normal (b - a) x (c - a) = (1, 1, 1) points up: a point above is on its side.
  EXPECT_EQ(up, -1);
  // Swapping two points turns the sign; the 2D form likewise.
  EXPECT_EQ(VyrPolyPredicates::Orient3D(b, a, c, above), 1);
  EXPECT_EQ(VyrPolyPredicates::Orient2D(VyrMathVector(0, 0, 0), VyrMathVector(1, 0, 0), VyrMathVector(0.5, 1e-300, 0), 2), 1);
  EXPECT_EQ(VyrPolyPredicates::Orient2D(VyrMathVector(0, 0, 0), VyrMathVector(1, 0, 0), VyrMathVector(3, 0, 0), 2), 0);
}

TEST(PolyTriangles, MeetingOfTwoTriangles)
{
  const VyrPolyTriangle base{VyrMathVector(0, 0, 0), VyrMathVector(2, 0, 0), VyrMathVector(0, 2, 0)};
  struct Case
  {
    const char* name;
    VyrPolyTriangle other;
    bool meet;
  };
  const Case cases[] = {
      {"crossing", {VyrMathVector(0.5, 0.5, -1), VyrMathVector(0.5, 0.5, 1), VyrMathVector(0.2, 1.2, 0)}, true},
      {"resting on an edge", {VyrMathVector(0.5, 0.5, 0), VyrMathVector(1, 0.5, 0), VyrMathVector(0.7, 0.7, 1)}, true},
      {"resting on a vertex", {VyrMathVector(0.5, 0.5, 0), VyrMathVector(0.5, 0.7, 1), VyrMathVector(0.7, 0.5, 1)}, true},
      {"coplanar, overlapping", {VyrMathVector(0.5, 0.5, 0), VyrMathVector(3, 0.5, 0), VyrMathVector(0.5, 3, 0)}, true},
      {"coplanar, apart", {VyrMathVector(1.5, 1.5, 0), VyrMathVector(3, 1.5, 0), VyrMathVector(1.5, 3, 0)}, false},
      {"coplanar, corner on the hypotenuse", {VyrMathVector(1, 1, 0), VyrMathVector(3, 1, 0), VyrMathVector(1, 3, 0)}, true},
      {"above", {VyrMathVector(0.5, 0.5, 0.1), VyrMathVector(1, 0.5, 0.1), VyrMathVector(0.7, 0.7, 1)}, false},
      {"passing beside", {VyrMathVector(1.5, 1.5, -1), VyrMathVector(1.5, 1.5, 1), VyrMathVector(3, 3, 0)}, false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(TS::TrianglesMeet(base, test.other), test.meet);
    EXPECT_EQ(TS::TrianglesMeet(test.other, base), test.meet);
  }
}

TEST(PolyTriangles, RandomPairsAgreeWithAPlainSampledReference)
{
  std::mt19937 random(20261231);
  constexpr int kSteps = 40;
  int meeting = 0;
  for (int n = 0; n < 300; ++n)
  {
    const VyrPolyTriangle a = RandomTriangle(random, 0.3), b = RandomTriangle(random, 0.3);
    VyrMathVector onA, onB;
    const double distance = TS::Distance(a, b, onA, onB);
    const double sampled = SampledDistance(a, b, kSteps);
    double size = 0.0;
    for (const VyrPolyTriangle* t : {&a, &b})
      for (int k = 0; k < 3; ++k)
        size = std::max(size, ((*t)[k] - (*t)[(k + 1) % 3]).Norm());
    const double step = size / kSteps;
    const bool meet = TS::TrianglesMeet(a, b);
    meeting += meet ? 1 : 0;
    SCOPED_TRACE(n);
    if (meet)
    {
      EXPECT_LE(sampled, step);
      continue;
    }
    // The measured distance is realised by its two points and bounded by the samples.
    EXPECT_NEAR((onA - onB).Norm(), distance, 1e-12);
    EXPECT_LE(distance, sampled + 1e-12);
    EXPECT_GE(distance, sampled - step);
    EXPECT_GT(sampled, 0.0);
  }
  EXPECT_GT(meeting, 20);  // the random set holds both kinds
  EXPECT_LT(meeting, 280);
}
