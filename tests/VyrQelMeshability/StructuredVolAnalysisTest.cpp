// The structured analysis of a region: blocks whose sides are four-sided are mappable, prisms over
// polygons of other counts are midpoint blocks, and regions that are not blocks are refused.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Result = VyrQelMsbStructuredVolAnalysis::Result;
using Polygon = std::vector<std::array<double, 3>>;

Polygon RegularPolygon(int count, double radius)
{
  Polygon corners;
  for (int i = 0; i < count; ++i)
  {
    const double angle = 2.0 * std::numbers::pi * i / count;
    corners.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return corners;
}

// Every block corner lies on exactly three sides and ends 1D sides of each of them.
void ExpectCornersOnThreeSides(const VyrQelMsbStructuredVolAnalysis& analysis, int cornerCount)
{
  VyrQelListOfTopologicalObject corners(1);
  for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
    analysis.GetSideDomain(i)->GetCornerVertices(corners);
  EXPECT_EQ(corners.Size(), cornerCount);
  for (VyrQelTopologicalObject* corner : corners)
  {
    int holding = 0;
    for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
      holding += analysis.GetSideDomain(i)->IsCornerVertex(static_cast<VyrQelTopVertex*>(corner)) ? 1 : 0;
    EXPECT_EQ(holding, 3);
    EXPECT_TRUE(analysis.IsCornerVertex(static_cast<VyrQelTopVertex*>(corner)));
  }
}
}  // namespace

TEST(StructuredVolAnalysis, ABoxIsAMappableBlockOfSixFourSidedSides)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  ASSERT_EQ(analysis.Compute(), S_OK);
  EXPECT_EQ(analysis.GetResult(), Result::Mappable);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(analysis.GetSideNeighbourCount(i), 4);
    EXPECT_EQ(analysis.GetSideDomain(i)->GetNumberOf1DSides(), 4);
    EXPECT_EQ(analysis.GetSideDomain(i)->GetNumberOfDomains(), 1);
    // The one side a box face does not touch is the opposite face.
    const int opposite = analysis.GetOppositeSide(6, i);
    ASSERT_GE(opposite, 0);
    EXPECT_EQ(analysis.GetOppositeSide(6, opposite), i);
  }
  ExpectCornersOnThreeSides(analysis, 8);
  EXPECT_EQ(analysis.GetQualityLevel(), 3);
  EXPECT_TRUE(analysis.IsPrism());
  // 90-degree edges all round: the sides turn nowhere more than 210 degrees.
  EXPECT_TRUE(analysis.CheckSides(210.0 * std::numbers::pi / 180.0, std::numbers::pi / 3.0,
                                  2.0 * std::numbers::pi / 3.0));

  // Each 1D side of a face is held by exactly one other side.
  const VyrQelMsbSideDomain* bottom = analysis.GetSideDomain(0);
  for (int k = 0; k < 4; ++k)
  {
    int index = -1;
    EXPECT_EQ(analysis.FindSideWithWire(bottom, bottom->Get1DSide(k), index), S_OK);
    EXPECT_NE(index, 0);
  }
  int index = 0;
  EXPECT_EQ(analysis.FindSideWithWire(nullptr, bottom->Get1DSide(0), index), E_INVALIDARG);
  EXPECT_EQ(index, -1);
}

TEST(StructuredVolAnalysis, PrismsByTheirBase)
{
  struct Case
  {
    std::string name;
    Polygon base;
    Result result;
    int sides;
    int quality;
  };
  const std::vector<Case> cases = {
      {"triangle", RegularPolygon(3, 10.0), Result::Midpoint, 5, 2},
      {"square", RegularPolygon(4, 10.0), Result::Mappable, 6, 3},
      {"pentagon", RegularPolygon(5, 10.0), Result::Midpoint, 7, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology prism(VyrBodyBuilder::Prism(c.base, 15.0));
    ASSERT_EQ(prism.built, S_OK);
    VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    EXPECT_EQ(analysis.GetResult(), c.result);
    ASSERT_EQ(analysis.GetNumberOfSides(), c.sides);
    EXPECT_EQ(analysis.GetQualityLevel(), c.quality);
    ExpectCornersOnThreeSides(analysis, 2 * static_cast<int>(c.base.size()));
    // The caps have as many 1D sides as the base has corners, the laterals four.
    const int corners = static_cast<int>(c.base.size());
    int caps = 0;
    for (int i = 0; i < c.sides; ++i)
    {
      const int count = analysis.GetSideDomain(i)->GetNumberOf1DSides();
      EXPECT_TRUE(count == 4 || count == corners);
      caps += analysis.GetSideNeighbourCount(i) == corners && count == corners ? 1 : 0;
    }
    EXPECT_EQ(caps, corners == 4 ? 6 : 2);
  }
}

// A prism over a decagon with one corner cut by a sliver: the laterals meet at 144 and 162 degrees,
// so a side grown from any of them is a ring, and so is the one grown at 120 degrees. The last try,
// at 210 degrees alone, keeps one lateral, but the sliver, far too small to be a side of its own,
// joins the lateral beside it.
TEST(StructuredVolAnalysis, ASideGrownAtTheUpperAngleTakesInATinyNeighbour)
{
  Polygon base = RegularPolygon(10, 10.0);
  const std::array<double, 3> corner = base[0];
  const std::array<double, 3> before = base[9];
  const std::array<double, 3> after = base[1];
  const double cut = 1e-4;
  auto toward = [&](const std::array<double, 3>& to) {
    const double length = std::hypot(to[0] - corner[0], to[1] - corner[1]);
    return std::array<double, 3>{corner[0] + cut * (to[0] - corner[0]) / length,
                                 corner[1] + cut * (to[1] - corner[1]) / length, 0.0};
  };
  base[0] = toward(after);
  base.push_back(toward(before));
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(base, 15.0));
  ASSERT_EQ(prism.built, S_OK);
  const double degree = std::numbers::pi / 180.0;
  int sliverSides = 0;
  int singleSides = 0;
  for (int k = 0; k < prism.Region()->GetNumberOfDomains(); ++k)
  {
    short orientation = 0;
    VyrQelTopDomain* seed = prism.Region()->GetDomain(k, orientation);
    if (VyrTestDomainLiesAtHeight(seed, 0.0) || VyrTestDomainLiesAtHeight(seed, 15.0) ||
        seed->GetArea() < 1.0)
      continue;
    VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
    VyrQelHashPTab taken(prism.Region()->GetNumberOfDomains(), 0);
    VyrQelListOfTopologicalObject takenList;
    ASSERT_EQ(analysis.CreateSideFromSeed(seed, 134.0 * degree, 210.0 * degree, taken, takenList), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 1);
    const VyrQelMsbSideDomain* side = analysis.GetSideDomain(0);
    EXPECT_EQ(side->GetNumberOfLoops(), 1);
    const int domains = side->GetNumberOfDomains();
    sliverSides += domains == 2 ? 1 : 0;
    singleSides += domains == 1 ? 1 : 0;
    EXPECT_EQ(takenList.Size(), domains);
  }
  // The two laterals beside the sliver take it; the eight others stand alone.
  EXPECT_EQ(sliverSides, 2);
  EXPECT_EQ(singleSides, 8);
}

TEST(StructuredVolAnalysis, RegionsThatAreNoBlock)
{
  // A cylinder's discs meet its wall along circles: no block corners.
  VyrTestRegionTopology cylinder(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbStructuredVolAnalysis round(&cylinder.Manager(), cylinder.Region(), 0);
  EXPECT_EQ(round.Compute(), E_FAIL);
  EXPECT_NE(round.GetResult(), Result::Mappable);
  EXPECT_NE(round.GetResult(), Result::Midpoint);

  // A pentagonal prism needs seven sides: with room for six the grouping fails.
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 15.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbStructuredVolAnalysis limited(&prism.Manager(), prism.Region(), 0);
  limited.SetSideLimit(6);
  EXPECT_EQ(limited.Compute(), E_FAIL);
  EXPECT_NE(limited.GetResult(), Result::Midpoint);

  // Without a region there is nothing to analyse.
  VyrQelMsbStructuredVolAnalysis empty(&prism.Manager(), nullptr, 0);
  EXPECT_EQ(empty.Compute(), E_FAIL);
}

TEST(StructuredVolAnalysis, ASixSideGroupingThatCannotPlaceADomainKeepsItsSides)
{
  // Seven faces meeting at 90 and 108 degrees: the seventh attaches to none of the six sides grown
  // first, and the one-domain side the grouping then tries to split stays whole with its domain.
  VyrTestRegionTopology block(VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 15.0));
  ASSERT_EQ(block.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&block.Manager(), block.Region(), 0);
  EXPECT_TRUE(FAILED(analysis.GroupIntoSixSides(134.0 * std::numbers::pi / 180.0, 120.0 * std::numbers::pi / 180.0)));
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  short orientation = 0;
  VyrQelTopDomain* first = block.Region()->GetDomain(0, orientation);
  int holding = 0;
  for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
    holding += analysis.GetSideDomain(i)->IsIn(first) ? 1 : 0;
  EXPECT_EQ(holding, 1);
}

// A rectangular prism under a shallow roof: the two roof faces meet at the apex crease. Flat enough
// (169 degrees), the six-sided grouping that joins them is kept at once. Below 150 degrees it is put
// aside and the general grouping tried: at 145 degrees that one joins the roof as well and is kept;
// at 127 degrees it leaves the roof faces apart, a smoother grouping of seven sides that replaces the
// creased block.
TEST(StructuredVolAnalysis, ACreasedSixSideGroupingGivesWayToASmootherOne)
{
  struct Case
  {
    double rise;
    Result result;
    int sides;
    double apexDegrees;  // the smallest material angle inside a side; 180 when none is creased
  };
  for (const Case& c : {Case{0.5, Result::Mappable, 6, 168.58}, Case{1.6, Result::Mappable, 6, 144.51},
                        Case{2.5, Result::Midpoint, 7, 180.0}})
  {
    SCOPED_TRACE(c.rise);
    const Polygon base{{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {5, 8 + c.rise, 0}, {0, 8, 0}};
    VyrTestRegionTopology prism(VyrBodyBuilder::Prism(base, 15.0));
    ASSERT_EQ(prism.built, S_OK);
    VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    EXPECT_EQ(analysis.GetResult(), c.result);
    EXPECT_EQ(analysis.GetNumberOfSides(), c.sides);
    double smallest = 0.0;
    double largest = 0.0;
    ASSERT_EQ(analysis.GetMinMaxMaterialAngle(smallest, largest), S_OK);
    EXPECT_NEAR(smallest * 180.0 / std::numbers::pi, c.apexDegrees, 0.01);
    EXPECT_NEAR(largest, std::numbers::pi, 1e-9);
  }
}

// A tetrahedron whose base is cut in two along a line from a corner to the middle of the opposite
// edge, because two tetrahedra stand on the halves: each half is a triangle of its own neighbour,
// so the base gives structured domains neither one for each of its domains nor one for each group
// of its domains that face the same volume, and the block is not structured, whether its topology is
// respected or not (when it is not, the groups are tried too). The two tetrahedra below are midpoint
// blocks.
TEST(StructuredVolAnalysis, ABaseSplitBetweenTwoNeighboursIsNoStructuredSide)
{
  using Corners = std::array<std::array<double, 3>, 4>;
  const std::array<double, 3> a{0, 0, 0}, b{20, 0, 0}, c{10, 17, 0}, middle{5, 8.5, 0};
  const std::array<double, 3> apex{10, 6, 16}, below{8, 7, -12};
  const std::vector<Corners> solids{{{a, b, c, apex}}, {{a, b, middle, below}}, {{middle, b, c, below}}};
  for (const unsigned char respect : {1, 0})
  {
    SCOPED_TRACE(respect ? "topology respected" : "topology free");
    VyrTestRegionTopology body(VyrBodyBuilder::Tetrahedra(solids));
    ASSERT_EQ(body.built, S_OK);
    int split = 0;
    int midpoint = 0;
    for (VyrQelTopRegion* region = body.Region(); region; region = region->GetNext())
    {
      VyrQelMsbStructuredVolAnalysis analysis(&body.Manager(), region, respect);
      const HRESULT computed = analysis.Compute();
      if (region->GetNumberOfDomains() == 5)
      {
        ++split;
        EXPECT_EQ(computed, E_FAIL);
        EXPECT_EQ(analysis.GetResult(), Result::NotStructured);
        continue;
      }
      EXPECT_EQ(computed, S_OK);
      midpoint += analysis.GetResult() == Result::Midpoint ? 1 : 0;
    }
    EXPECT_EQ(split, 1);
    EXPECT_EQ(midpoint, 2);
  }
}

// A block whose face x = 10 is cut by the blocks beside it into two or four rectangles: that side
// gives a four-sided structured domain for each rectangle, and they fit together as the rectangles
// do: the side's corners lie in one domain, the cuts' ends on its boundary in two, the middle of four
// rectangles in four. A rectangle alone is a layout of a four-sided side, not of a three-sided one;
// without knowing which face lies in which domain, the cuts' ends lie in one domain only, and that
// layout is refused.
TEST(StructuredVolAnalysis, TheStructuredDomainsOfACutFaceFitTogetherAsItsRectanglesDo)
{
  using Box = std::array<std::array<double, 3>, 2>;
  const std::vector<Box> block{{{{0, 0, 0}, {10, 10, 10}}}};
  const std::vector<Box> halves{{{{10, 0, 0}, {20, 5, 10}}}, {{{10, 5, 0}, {20, 10, 10}}}};
  const std::vector<Box> quarters{{{{10, 0, 0}, {20, 5, 5}}},
                                  {{{10, 5, 0}, {20, 10, 5}}},
                                  {{{10, 0, 5}, {20, 5, 10}}},
                                  {{{10, 5, 5}, {20, 10, 10}}}};
  for (const std::vector<Box>& beside : {halves, quarters})
  {
    SCOPED_TRACE(beside.size());
    std::vector<Box> boxes = block;
    boxes.insert(boxes.end(), beside.begin(), beside.end());
    VyrTestRegionTopology body(VyrBodyBuilder::Boxes(boxes));
    ASSERT_EQ(body.built, S_OK);
    VyrQelTopRegion* cut = body.Region();
    while (cut && cut->GetNumberOfDomains() != 5 + static_cast<int>(beside.size()))
      cut = cut->GetNext();
    ASSERT_NE(cut, nullptr);
    VyrQelMsbStructuredVolAnalysis analysis(&body.Manager(), cut, 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    EXPECT_EQ(analysis.GetResult(), Result::Mappable);
    VyrQelMsbSideDomain* side = nullptr;
    for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
      if (analysis.GetSideDomain(i)->GetNumberOfDomains() > 1)
        side = analysis.GetSideDomain(i);
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(side->GetNumberOfDomains(), static_cast<int>(beside.size()));

    VyrQelArrayOfPtr domains;
    ASSERT_EQ(analysis.BuildSideStructuredDomains(side, 4, domains), S_OK);
    std::vector<std::unique_ptr<VyrQelMsbStructuredDomain>> owned;
    for (void* domain : domains)
      owned.emplace_back(static_cast<VyrQelMsbStructuredDomain*>(domain));
    ASSERT_EQ(domains.Size(), static_cast<int>(beside.size()));
    VyrQelMapPtrToPtr faceToDomain;
    for (const auto& domain : owned)
    {
      EXPECT_EQ(domain->GetNumberOfSideWires(), 4);
      for (VyrQelTopologicalObject* face : domain->GetFaces())
        faceToDomain.Add(face, domain.get());
    }
    VyrQelListOfTopologicalObject corners(1);
    side->GetCornerVertices(corners);
    ASSERT_EQ(corners.Size(), 4);
    EXPECT_TRUE(analysis.CheckSideDomainLayout(domains, side, faceToDomain, corners, 4));
    VyrQelMapPtrToPtr unknown;
    EXPECT_FALSE(analysis.CheckSideDomainLayout(domains, side, unknown, corners, 4));
    VyrQelArrayOfPtr one;
    one.Append(domains[1]);
    EXPECT_TRUE(analysis.CheckSideDomainLayout(one, side, faceToDomain, corners, 4));
    EXPECT_FALSE(analysis.CheckSideDomainLayout(one, side, faceToDomain, corners, 3));
  }
}
