// The curve locator answers every closest-point query exactly as the curve's own scan does, ties
// included, on curves that fold back on themselves, repeat points and pass several times near one
// place; so does the curve's whole-curve query, which keeps a locator of its own.
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveLocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
struct CurveRelease
{
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};
using Curve = std::unique_ptr<VyrQelTessCurve, CurveRelease>;

Curve FromPoints(const std::vector<double>& xyz)
{
  return Curve(new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr));
}

// A helix of many turns: every point of space near its axis has many segments at about the same
// distance.
std::vector<double> Helix(int points)
{
  std::vector<double> xyz;
  for (int i = 0; i < points; ++i)
  {
    const double angle = 0.2 * i;
    xyz.insert(xyz.end(), {5.0 * std::cos(angle), 5.0 * std::sin(angle), 0.01 * i});
  }
  return xyz;
}

// A comb that runs the same line out and back again, with repeated points: exact ties between
// segments far apart in the order.
std::vector<double> FoldedLine(int teeth)
{
  std::vector<double> xyz;
  for (int t = 0; t < teeth; ++t)
  {
    for (int i = 0; i <= 10; ++i)
      xyz.insert(xyz.end(), {static_cast<double>(t % 2 ? 10 - i : i), 0.0, 0.0});
    xyz.insert(xyz.end(), {static_cast<double>(t % 2 ? 0 : 10), 0.0, 0.0});  // a repeated point
  }
  return xyz;
}

std::vector<double> RandomWalk(int points, std::mt19937& random)
{
  std::uniform_real_distribution<double> step(-1.0, 1.0);
  std::vector<double> xyz{0.0, 0.0, 0.0};
  for (int i = 1; i < points; ++i)
    for (int c = 0; c < 3; ++c)
      xyz.push_back(xyz[xyz.size() - 3] + step(random));
  return xyz;
}

void ExpectSameAnswers(const VyrQelTessCurve& curve, const std::vector<double>& probes)
{
  const VyrQelTessCurveLocator locator(&curve);
  for (std::size_t i = 0; i + 2 < probes.size(); i += 3)
  {
    const double* p = &probes[i];
    double expected[3] = {0, 0, 0};
    double expectedS = -1.0, expectedD = -1.0;
    curve.ScanClosestPoint(p, expected, expectedS, expectedD);
    const auto query = [&](const char* by, auto closestPoint) {
      double found[3] = {0, 0, 0};
      double foundS = -2.0, foundD = -2.0;
      closestPoint(found, foundS, foundD);
      ASSERT_EQ(foundS, expectedS) << by << ", probe " << i / 3;
      ASSERT_EQ(foundD, expectedD) << by << ", probe " << i / 3;
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(found[c], expected[c]) << by << ", probe " << i / 3;
    };
    query("locator", [&](double* found, double& s, double& d) { locator.ClosestPoint(p, found, s, d); });
    query("curve", [&](double* found, double& s, double& d) { curve.ClosestPoint(p, found, s, d); });
  }
}
}  // namespace

TEST(TessCurveLocator, AnswersAsTheScanDoes)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> around(-12.0, 12.0);
  std::vector<double> probes;
  for (int i = 0; i < 3000; ++i)
    probes.push_back(around(random));
  std::vector<double> curves[] = {Helix(2000), FoldedLine(40), RandomWalk(1500, random), Helix(20)};
  for (const std::vector<double>& xyz : curves)
  {
    Curve curve = FromPoints(xyz);
    std::vector<double> atPoints = probes;
    // The curve's own points and the middles of its segments: distances of exactly zero.
    for (std::size_t i = 0; i + 5 < xyz.size(); i += 21)
      atPoints.insert(atPoints.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 0.5 * (xyz[i] + xyz[i + 3]),
                                       0.5 * (xyz[i + 1] + xyz[i + 4]), 0.5 * (xyz[i + 2] + xyz[i + 5])});
    ExpectSameAnswers(*curve, atPoints);
  }
}

TEST(TessCurveLocator, ShortAndEmptyCurvesAndNoCurve)
{
  Curve point = FromPoints({1.0, 2.0, 3.0});
  ExpectSameAnswers(*point, {4.0, 6.0, 3.0, 1.0, 2.0, 3.0});
  const VyrQelTessCurveLocator none(nullptr);
  double closest[3] = {0, 0, 0}, s = 7.0, d = 7.0;
  const double p[3] = {0, 0, 0};
  none.ClosestPoint(p, closest, s, d);
  EXPECT_EQ(s, 7.0);
  double nearest2 = 0.0, farthest2 = 0.0;
  EXPECT_FALSE(none.BoxDistances(p, nearest2, farthest2));
}
