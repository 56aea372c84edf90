// The shape tests that decide which sweep source domains the seed balancer may treat as mapped
// grids, on the faces of prisms and tubes: four corners with opposite sides of like lengths, three
// corners only with relaxed sources, and rings whose loops are close enough in length. The perimeter
// that gives a two-sided lateral face its height.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMSeedBalancer.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
int ActiveLoops(VyrQelTopDomain* domain)
{
  int loops = 0;
  for (int c = 0; c < domain->GetNumberOfContour(); ++c)
    if (VyrQelTopDomainContour* contour = domain->GetDomainContour(c); contour && contour->IsActive())
      ++loops;
  return loops;
}

// The faces of the solid that pass the single-loop test, and the side counts they come out with.
int MappableFaces(VyrBody_var body, bool relaxed, int loops, std::vector<int>* sideCounts = nullptr)
{
  VyrTestRegionTopology solid{body};
  EXPECT_EQ(solid.built, S_OK);
  // Without a technique the record is invalid, but its shape tests answer on any domain.
  VyrQelPHMIntproSweepVol tests(nullptr, 5.0, relaxed);
  EXPECT_FALSE(tests.IsValid());
  int accepted = 0;
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    if (ActiveLoops(domain) != loops)
      continue;
    VyrQelPHMIntproSweepVol::MappableSides sides;
    const bool mappable = loops == 1 ? tests.IsMappableSingleLoopDomain(domain, sides)
                                     : tests.IsMappableRingDomain(domain, sides);
    if (!mappable)
      continue;
    ++accepted;
    if (sideCounts)
      sideCounts->push_back(sides.sideCount);
  }
  return accepted;
}
}  // namespace

TEST(SweepSourceShapes, FourCornerFacesAreMappableWhenOppositeSidesAreAlike)
{
  const struct
  {
    const char* name;
    std::vector<std::array<double, 3>> base;
    int mappable;  // faces of the prism
  } cases[] = {
      // Sides 10, 4.1, 12, 4.1: the caps pass with the four rectangles.
      {"trapezoid 10 / 12", {{0, 0, 0}, {12, 0, 0}, {11, 4, 0}, {1, 4, 0}}, 6},
      // Sides 25 and 10 opposite: ratio 2.5, the caps are refused.
      {"trapezoid 10 / 25", {{0, 0, 0}, {25, 0, 0}, {17.5, 4, 0}, {7.5, 4, 0}}, 4},
      // A corner of 15 degrees: the caps are refused.
      {"sharp parallelogram", {{0, 0, 0}, {10, 0, 0}, {10 + 2 / std::tan(15 * std::numbers::pi / 180), 2, 0},
                               {2 / std::tan(15 * std::numbers::pi / 180), 2, 0}}, 4},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<int> sides;
    EXPECT_EQ(MappableFaces(VyrBodyBuilder::Prism(c.base, 6.0), false, 1, &sides), c.mappable);
    for (int count : sides)
      EXPECT_EQ(count, 4);
  }
  // Relaxed sources take the 15 degree corners, but the 165 degree vertices lie inside sides: two
  // corners are too few.
  const double run = 2 / std::tan(15 * std::numbers::pi / 180);
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {10 + run, 2, 0}, {run, 2, 0}}, 6.0), true, 1),
            4);
}

TEST(SweepSourceShapes, SidesFollowTheContourFromItsFirstUseWhenThatStartsAtACorner)
{
  // Every vertex of a trapezoid prism is a corner of its faces, so each side is one edge use and
  // side s is the contour's use s: opposite sides are the contour's uses 0 and 2, 1 and 3.
  VyrTestRegionTopology solid{VyrBodyBuilder::Prism({{0, 0, 0}, {12, 0, 0}, {11, 4, 0}, {1, 4, 0}}, 6.0)};
  ASSERT_EQ(solid.built, S_OK);
  VyrQelPHMIntproSweepVol tests(nullptr, 5.0, false);
  int checked = 0;
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(0);
    VyrQelPHMIntproSweepVol::MappableSides sides;
    if (ActiveLoops(domain) != 1 || !contour || !tests.IsMappableSingleLoopDomain(domain, sides))
      continue;
    ++checked;
    ASSERT_EQ(sides.sideCount, 4);
    for (int s = 0; s < 4; ++s)
    {
      SCOPED_TRACE(s);
      EXPECT_EQ(sides.edgeCounts[s], 1);
      EXPECT_EQ(sides.edgeUses[s][0], contour->GetComponentAt(s));
    }
  }
  EXPECT_EQ(checked, 6);
}

TEST(SweepSourceShapes, TrianglesNeedRelaxedSourcesAndABentSide)
{
  // An equilateral triangle has no inner vertex to split at: refused even relaxed.
  const std::vector<std::array<double, 3>> triangle = {{0, 0, 0}, {10, 0, 0}, {5, 8.66, 0}};
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::Prism(triangle, 6.0), false, 1), 3);
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::Prism(triangle, 6.0), true, 1), 3);
  // A fourth vertex bending one side by 160 degrees gives the cap a fourth corner when relaxed.
  const std::vector<std::array<double, 3>> bent = {{0, 0, 0}, {5, -0.9, 0}, {10, 0, 0}, {5, 8.66, 0}};
  std::vector<int> sides;
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::Prism(bent, 6.0), true, 1, &sides), 6);
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::Prism(bent, 6.0), false, 1), 4);
}

TEST(SweepSourceShapes, AnnuliAreRingsWhenTheirLoopsAreCloseInLength)
{
  // Radii 20 and 12 at size 5: the gap 8 is above the size, both end faces are rings.
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::HollowCylinder(20.0, 12.0, 30.0), false, 2), 2);
  // Radii 20 and 5: the outer loop is 4 times the inner one.
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::HollowCylinder(20.0, 5.0, 30.0), false, 2), 0);
}

TEST(SeedBalancerLaterals, APointImposedInsideALateralFaceLeavesItsPerimeterAsItsEdgesMakeIt)
{
  // A 40 by 20 face over four straight edges, with a vertex inside it among its fathers: the
  // perimeter is that of the rectangle, 120, with the vertex or without it.
  VyrTestStudio test;
  const std::array<std::array<double, 2>, 4> at = {{{0.0, 0.0}, {40.0, 0.0}, {40.0, 20.0}, {0.0, 20.0}}};
  unsigned int tag = 100;
  const auto vertex = [&] {
    auto* made = new VyrQelExtIStPartition0D();
    made->SetTag(++tag);
    made->Initialize(test.studio, 0, nullptr, nullptr);
    made->Release();
    return made;
  };
  std::array<VyrIQelStPartition*, 4> corners{};
  for (VyrIQelStPartition*& corner : corners)
    corner = vertex();
  std::vector<VyrIQelStPartition*> edges;
  for (std::size_t s = 0; s < 4; ++s)
  {
    auto* line = new VyrQelExtIStPartition1D();
    line->SetTag(++tag);
    VyrIQelStPartition* ends[2] = {corners[s], corners[(s + 1) % 4]};
    int both[2] = {1, 1};
    line->Initialize(test.studio, 2, ends, both);
    line->Release();
    const auto& p = at[s];
    const auto& q = at[(s + 1) % 4];
    const double xyz[6] = {p[0], p[1], 0.0, q[0], q[1], 0.0};
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    line->SetGeometry(curve);
    curve->Release();
    edges.push_back(line);
  }
  const auto face = [&](bool withInnerPoint) {
    std::vector<VyrIQelStPartition*> fathers = edges;
    if (withInnerPoint)
      fathers.push_back(vertex());
    std::vector<int> orientations(fathers.size(), 1);
    auto* made = new VyrQelExtIStPartition2D();
    made->SetTag(++tag);
    made->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    made->Release();
    return made;
  };
  for (const bool withInnerPoint : {false, true})
  {
    SCOPED_TRACE(withInnerPoint ? "with a point inside" : "edges only");
    double perimeter = 0.0;
    ASSERT_EQ(VyrQelPHMSeedBalancer::ComputeLateralPerimeter(face(withInnerPoint), perimeter), S_OK);
    EXPECT_NEAR(perimeter, 120.0, 1e-9);
  }
}

TEST(SweepSourceShapes, CurvedFacesLongAndNarrowNeedTheMiddlesOfTheirLongSidesClose)
{
  // A ring sector: the rectangle x in [10, 11], z in [0, 1] turned by 1.5 radians about the z axis.
  // Each of its four curved faces has two arcs that turn by 1.5 radians as its long sides, over ten
  // times as long as its short sides, and the middles of the arcs lie one apart: every face passes.
  const std::vector<std::array<double, 3>> section = {{10, 0, 0}, {11, 0, 0}, {11, 0, 1}, {10, 0, 1}};
  std::vector<int> sides;
  EXPECT_EQ(MappableFaces(VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 1.5), false, 1, &sides), 6);
  for (int count : sides)
    EXPECT_EQ(count, 4);
}
