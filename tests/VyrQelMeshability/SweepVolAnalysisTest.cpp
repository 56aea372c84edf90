// The sweep analysis of a region: its end areas, wire measures and merges across guides, and which sides
// are the source and the target of a sweep on prisms, cylinders and tubes, found or given.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
VyrMathPoint At(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// The box edge whose two ends are the given corners.
VyrQelTopEdge* EdgeBetween(VyrTestRegionTopology& solid, const VyrMathPoint& first, const VyrMathPoint& second)
{
  for (VyrQelTopEdge* edge : solid.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    const bool forward = At(a).DistanceTo(first) < 1e-6 && At(b).DistanceTo(second) < 1e-6;
    const bool backward = At(b).DistanceTo(first) < 1e-6 && At(a).DistanceTo(second) < 1e-6;
    if (forward || backward)
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(SweepVolAnalysis, EndAreasWeighBandsByTheirWidthAndABandWithoutWidthFails)
{
  VyrQelMsbSweepVolAnalysis analysis(nullptr, nullptr, 0);
  std::vector<int> marks{0};
  // Without end sides, the bands other than the largest must make up half of its area: 1 / (4 pi w^2).
  struct Case
  {
    const char* name;
    std::vector<double> areas;
    std::vector<double> widths;
    bool expected;
  };
  for (const Case& c : {Case{"wide band", {100.0, 1.0}, {1.0, 0.05}, false},
                        Case{"narrow band", {100.0, 1.0}, {1.0, 0.03}, true},
                        Case{"band without width", {100.0, 1.0}, {1.0, 0.0}, false},
                        Case{"sizes differ", {100.0, 1.0}, {1.0}, false},
                        Case{"nothing measured", {}, {}, false}})
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(analysis.CheckEndAreas(marks, c.areas, c.widths), c.expected);
  }
  std::vector<int> none;
  EXPECT_FALSE(analysis.CheckEndAreas(none, {100.0, 1.0}, {1.0, 0.03}));
}

TEST(SweepVolAnalysis, StraightWiresAreMeasuredAndEqualLengthsAreEquidistant)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);

  VyrQelTopWire bottom(EdgeBetween(box, {0, 0, 0}, {10, 0, 0}), 2, 1);
  VyrQelTopWire across(EdgeBetween(box, {0, 20, 30}, {10, 20, 30}), 2, 1);
  VyrQelTopWire upright(EdgeBetween(box, {10, 20, 0}, {10, 20, 30}), 2, 1);
  ASSERT_EQ(bottom.GetNbEdge(), 1);
  ASSERT_EQ(upright.GetNbEdge(), 1);

  double length = 0.0;
  ASSERT_TRUE(analysis.GetStraightWireLength(&upright, length));
  EXPECT_NEAR(length, 30.0, 1e-9);
  EXPECT_FALSE(analysis.GetStraightWireLength(nullptr, length));
  EXPECT_EQ(length, 0.0);

  // Equal lengths pass whatever the distances.
  EXPECT_TRUE(analysis.AreWiresEquidistant(&bottom, &across, 1.0));
  // Lengths 10 and 30: distances from 20 to about 36 between the wires.
  EXPECT_FALSE(analysis.AreWiresEquidistant(&bottom, &upright, 1.5));
  EXPECT_TRUE(analysis.AreWiresEquidistant(&bottom, &upright, 2.0));
  EXPECT_FALSE(analysis.AreWiresEquidistant(nullptr, &upright, 2.0));

  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(20.0, 10.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbSweepVolAnalysis round(&cylinder.Manager(), cylinder.Region(), 0);
  int arcs = 0;
  for (VyrQelTopEdge* edge : cylinder.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if (std::fabs(At(a).DistanceTo(At(b)) - edge->GetLength(0)) < 1e-6)
      continue;
    ++arcs;
    VyrQelTopWire arc(edge, 2, 1);
    EXPECT_FALSE(round.GetStraightWireLength(&arc, length));
  }
  EXPECT_GE(arcs, 2);
}

TEST(SweepVolAnalysis, MergingAcrossAGuideRefusesWhatIsMissing)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  VyrQelMsbSweepVolAnalysis noRegion(&box.Manager(), nullptr, 0);
  VyrQelTopWire guide(EdgeBetween(box, {0, 0, 0}, {0, 0, 30}), 2, 1);
  VyrQelMsbSideDomain source(box.Region());
  VyrQelMsbSideDomain target(box.Region());
  VyrQelArrayOfPtr guides;
  EXPECT_EQ(noRegion.MergeSidesAcrossGuide(&guide, guides, &source, &target), E_UNEXPECTED);
  EXPECT_EQ(analysis.MergeSidesAcrossGuide(nullptr, guides, &source, &target), E_INVALIDARG);
  EXPECT_EQ(analysis.MergeSidesAcrossGuide(&guide, guides, nullptr, &target), E_INVALIDARG);
  // Without ends there is nothing to trace.
  analysis.Dump();
}

namespace
{
// The z extent of a side's domains.
std::pair<double, double> HeightRange(VyrQelMsbSideDomain* side)
{
  double low = 1e300;
  double high = -1e300;
  for (VyrQelTopologicalObject* domain : *side->GetDomains())
  {
    VyrMathBox bounds;
    domain->Get3DBoundingBox(bounds, 0.0);
    low = std::min(low, bounds.GetLow().GetZ());
    high = std::max(high, bounds.GetHigh().GetZ());
  }
  return {low, high};
}
}  // namespace

TEST(SweepVolAnalysis, ATubeIsSweptBetweenItsAnnuliAndAThinPlateThroughItsThickness)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double height;
  };
  for (const Case& c : {Case{"tube", VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0), 40.0},
                        Case{"thin plate", VyrBodyBuilder::Box(60.0, 60.0, 5.0), 5.0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.body};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    VyrQelMsbSideDomain* source = analysis.GetSideDomain(analysis.GetSourceIndex());
    VyrQelMsbSideDomain* target = analysis.GetSideDomain(analysis.GetTargetIndex());
    ASSERT_TRUE(source && target);
    // Each end is flat at one of the two heights, the other at the other.
    const auto [sourceLow, sourceHigh] = HeightRange(source);
    const auto [targetLow, targetHigh] = HeightRange(target);
    EXPECT_NEAR(sourceHigh - sourceLow, 0.0, 1e-6);
    EXPECT_NEAR(targetHigh - targetLow, 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(sourceLow - targetLow), c.height, 1e-6);
  }
}

namespace
{
// The sides of a solid grown domain by domain with the analysis' own limits, and their adjacency.
HRESULT GrowSides(VyrTestRegionTopology& solid, VyrQelMsbSweepVolAnalysis& analysis)
{
  VyrQelListOfTopologicalObject placed;
  for (VyrQelTopDomain* domain : solid.Domains())
    if (!placed.Contains(domain))
      VYR_TRY(analysis.CreateSideDomain(domain, &placed, 1));
  return analysis.ComputeSideAdjacency();
}
}  // namespace

TEST(SweepVolAnalysis, ATubeOfFourRingSidesIsSweptBetweenItsFlatAnnuli)
{
  VyrTestRegionTopology tube{VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0)};
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&tube.Manager(), tube.Region(), 0);
  ASSERT_EQ(GrowSides(tube, analysis), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 4);
  ASSERT_EQ(analysis.IdentifyFourSides(), S_OK);
  VyrQelMsbSideDomain* source = analysis.GetSideDomain(analysis.GetSourceIndex());
  VyrQelMsbSideDomain* target = analysis.GetSideDomain(analysis.GetTargetIndex());
  ASSERT_TRUE(source && target);
  // The ends are the two annuli, one at each height.
  const auto [sourceLow, sourceHigh] = HeightRange(source);
  const auto [targetLow, targetHigh] = HeightRange(target);
  EXPECT_NEAR(sourceHigh - sourceLow, 0.0, 1e-6);
  EXPECT_NEAR(targetHigh - targetLow, 0.0, 1e-6);
  EXPECT_NEAR(std::fabs(sourceLow - targetLow), 40.0, 1e-6);
  // The cylinders between the annuli have one height: the laterals are the cylinders.
  double height = 0.0;
  EXPECT_TRUE(analysis.CheckLateralHeights(analysis.GetSourceIndex(), analysis.GetTargetIndex(), 4, height));
  EXPECT_NEAR(height, 40.0, 1e-6);
  // The lateral lengths between the ends are those of the cylinders alone: the far annulus, 4 mm
  // across, is an end and no lateral.
  double shortest = 0.0;
  double longest = 0.0;
  EXPECT_TRUE(analysis.GetLateralLengthRange(analysis.GetSourceIndex(), analysis.GetTargetIndex(), shortest,
                                             longest));
  EXPECT_NEAR(shortest, 40.0, 1e-6);
  EXPECT_NEAR(longest, 40.0, 1e-6);
}

// A ring whose one flat side is its bottom annulus: its top is a cone ring steep enough for its normal
// to turn by more than 78 degrees along its circles and shallow enough to stay a side of its own. The
// pairing then is the fixed one of side 0 with the side opposite it. Neither pair is preferred: at 40
// mm the cylinders between bottom and cone have one height (40 and 43.6 mm, within a tenth); at 30 mm
// they do not, but a straight cylinder's area over its loop length is only its height, which never
// makes it the better end.
TEST(SweepVolAnalysis, ARingWithOneFlatSideIsSweptFromItsFirstSideToTheOneOppositeIt)
{
  const double rise = 4.0 * std::tan(42.0 * std::numbers::pi / 180.0);
  for (const double height : {40.0, 30.0})
  {
    SCOPED_TRACE(height);
    const std::vector<std::array<double, 3>> section{{6, 0, 0}, {10, 0, 0}, {10, 0, height}, {6, 0, height + rise}};
    VyrTestRegionTopology ring{VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi)};
    ASSERT_EQ(ring.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&ring.Manager(), ring.Region(), 0);
    ASSERT_EQ(GrowSides(ring, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 4);
    int flat = 0;
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(analysis.GetSideNeighbourCount(i), 2);
      EXPECT_EQ(analysis.GetSideDomain(i)->GetNumberOfLoops(), 2);
      flat += analysis.GetSideDomain(i)->IsFlatRing() ? 1 : 0;
    }
    EXPECT_EQ(flat, 1);
    double lateral = 0.0;
    EXPECT_EQ(analysis.CheckLateralHeights(0, 2, 4, lateral), height == 40.0);
    EXPECT_FALSE(analysis.PreferSecondPair(0, 2, 1, 3));
    EXPECT_FALSE(analysis.PreferSecondPair(1, 3, 0, 2));
    ASSERT_EQ(analysis.IdentifyFourSides(), S_OK);
    const int source = analysis.GetSourceIndex();
    const int target = analysis.GetTargetIndex();
    ASSERT_TRUE(source == 0 || target == 0);
    EXPECT_EQ(source + target, analysis.GetOppositeSide(4, 0));  // the one side that side 0 does not touch
  }
}

// A thick-walled ring whose walls bulge outwards in the middle and whose top is a cone: its walls are
// of two heights (40 and 35 mm), so the laterals between bottom and top do not have one height. Each
// wall is bounded by two loops, not by one closed wire, and bulges enough for its area over its loop
// length to exceed its height: the walls are the better ends.
TEST(SweepVolAnalysis, BulgingWallsOfTwoHeightsArePreferredAsTheEnds)
{
  const std::vector<std::array<double, 3>> section{{6, 0, 0},   {10, 0, 0}, {12, 0, 20},
                                                   {10, 0, 40}, {6, 0, 35}, {8, 0, 17.5}};
  VyrTestRegionTopology ring{
      VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi)};
  ASSERT_EQ(ring.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&ring.Manager(), ring.Region(), 0);
  ASSERT_EQ(GrowSides(ring, analysis), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 4);
  int bottom = -1;
  int top = -1;
  int outer = -1;
  int inner = -1;
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(analysis.GetSideDomain(i)->GetNumberOfLoops(), 2);
    const auto [low, high] = HeightRange(analysis.GetSideDomain(i));
    if (high < 1e-6)
      bottom = i;
    else if (low > 30.0)
      top = i;
    else if (high > 39.0)
      outer = i;
    else
      inner = i;
  }
  ASSERT_TRUE(bottom >= 0 && top >= 0 && outer >= 0 && inner >= 0);
  double height = 0.0;
  EXPECT_FALSE(analysis.CheckLateralHeights(bottom, top, 4, height));
  EXPECT_TRUE(analysis.PreferSecondPair(bottom, top, outer, inner));
}

namespace
{
// The first side whose domains all lie at the height, or -1.
int SideAtHeight(VyrQelMsbSweepVolAnalysis& analysis, double height)
{
  for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
  {
    const auto [low, high] = HeightRange(analysis.GetSideDomain(i));
    if (std::fabs(low - height) < 1e-6 && std::fabs(high - height) < 1e-6)
      return i;
  }
  return -1;
}
}  // namespace

TEST(SweepVolAnalysis, EndCandidatesRegroupIntoTwoEndsOnlyWhenTheyFormTwoGroups)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  ASSERT_EQ(GrowSides(box, analysis), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  const int bottom = SideAtHeight(analysis, 0.0);
  const int top = SideAtHeight(analysis, 30.0);
  ASSERT_GE(bottom, 0);
  ASSERT_GE(top, 0);
  const int lateral = bottom == 0 || top == 0 ? (bottom == 1 || top == 1 ? 2 : 1) : 0;

  std::vector<int> marks(6, 2);
  marks[static_cast<std::size_t>(bottom)] = 1;
  marks[static_cast<std::size_t>(top)] = 1;
  VyrQelMsbSideDomain* source = nullptr;
  VyrQelMsbSideDomain* target = nullptr;
  // The laterals bound the growth: each end keeps its own face.
  ASSERT_EQ(analysis.RegroupEndSides(marks, source, target), S_OK);
  ASSERT_TRUE(source && target);
  EXPECT_EQ(source->GetNumberOfDomains(), 1);
  EXPECT_EQ(target->GetNumberOfDomains(), 1);
  const auto [sourceLow, sourceHigh] = HeightRange(source);
  const auto [targetLow, targetHigh] = HeightRange(target);
  EXPECT_NEAR(sourceHigh - sourceLow, 0.0, 1e-6);
  EXPECT_NEAR(std::fabs(sourceLow - targetLow), 30.0, 1e-6);
  delete source;
  delete target;

  struct Case
  {
    const char* name;
    int lateralMark;
    int topMark;
  };
  // A lateral end candidate joins both ends into one group; an undecided side or a single end
  // candidate cannot be regrouped.
  for (const Case& c : {Case{"one connected group", 1, 1}, Case{"undecided side", 0, 1}, Case{"one end", 2, 2}})
  {
    SCOPED_TRACE(c.name);
    marks[static_cast<std::size_t>(lateral)] = c.lateralMark;
    marks[static_cast<std::size_t>(top)] = c.topMark;
    EXPECT_EQ(analysis.RegroupEndSides(marks, source, target), E_FAIL);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(target, nullptr);
  }
  std::vector<int> none;
  EXPECT_EQ(analysis.RegroupEndSides(none, source, target), E_FAIL);
}

// The two regrouped ends come out in order: of two annuli of unlike area, the smaller is the source,
// whichever of them the regrouping met first.
TEST(SweepVolAnalysis, RegroupedEndsComeOutWithTheSmallerAsSource)
{
  for (const bool largeAtBottom : {true, false})
  {
    SCOPED_TRACE(largeAtBottom ? "large annulus at the bottom" : "large annulus at the top");
    const double bottomOuter = largeAtBottom ? 12.0 : 9.0;
    const double topOuter = largeAtBottom ? 9.0 : 12.0;
    const std::vector<std::array<double, 3>> section{
      {6, 0, 0}, {bottomOuter, 0, 0}, {topOuter, 0, 20}, {6, 0, 20}};
    VyrTestRegionTopology ring{VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi)};
    ASSERT_EQ(ring.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&ring.Manager(), ring.Region(), 0);
    ASSERT_EQ(GrowSides(ring, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 4);
    const int bottom = SideAtHeight(analysis, 0.0);
    const int top = SideAtHeight(analysis, 20.0);
    ASSERT_GE(bottom, 0);
    ASSERT_GE(top, 0);
    std::vector<int> marks(4, 2);
    marks[static_cast<std::size_t>(bottom)] = 1;
    marks[static_cast<std::size_t>(top)] = 1;
    VyrQelMsbSideDomain* source = nullptr;
    VyrQelMsbSideDomain* target = nullptr;
    ASSERT_EQ(analysis.RegroupEndSides(marks, source, target), S_OK);
    ASSERT_TRUE(source && target);
    EXPECT_LT(source->GetArea(), target->GetArea());
    delete source;
    delete target;
  }
}

TEST(SweepVolAnalysis, EndClassificationByShape)
{
  // A box: every side has one loop of sharp edges and one width across it, so none is an end by
  // its shape.
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVolAnalysis blocks(&box.Manager(), box.Region(), 0);
  ASSERT_EQ(GrowSides(box, blocks), S_OK);
  std::vector<int> marks(static_cast<std::size_t>(blocks.GetNumberOfSides()), 0);
  ASSERT_EQ(blocks.ClassifyEndSides(marks, 3.0, DBL_MAX, -1.0), S_OK);
  EXPECT_EQ(marks, std::vector<int>(marks.size(), 0));
  std::vector<int> tooFew;
  EXPECT_EQ(blocks.ClassifyEndSides(tooFew, 3.0, DBL_MAX, -1.0), E_FAIL);

  // A tube: the width limit is three times the wall, 12; the annuli (width 4) are laterals, the
  // cylinders (width 40) ends.
  VyrTestRegionTopology tube{VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0)};
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMsbSweepVolAnalysis rings(&tube.Manager(), tube.Region(), 0);
  ASSERT_EQ(GrowSides(tube, rings), S_OK);
  ASSERT_EQ(rings.GetNumberOfSides(), 4);
  marks.assign(4, 0);
  ASSERT_EQ(rings.ClassifyEndSides(marks, 3.0, DBL_MAX, -1.0), S_OK);
  const int bottom = SideAtHeight(rings, 0.0);
  const int top = SideAtHeight(rings, 40.0);
  ASSERT_GE(bottom, 0);
  ASSERT_GE(top, 0);
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(marks[static_cast<std::size_t>(i)], i == bottom || i == top ? 2 : 1);
  }
  // A running width given sets the limit instead, 3 × 100: every ring lies within it, and the even
  // distance between its loops makes it a lateral.
  marks.assign(4, 0);
  ASSERT_EQ(rings.ClassifyEndSides(marks, 3.0, 100.0, 50.0), S_OK);
  EXPECT_EQ(marks, std::vector<int>(4, 2));

  // A prism over a long heptagon (a 1 x 10 plate with two small chamfers and a low gable): the
  // four 1D sides of each cap are laid out with the ratio limit 3, which joins the gable's right
  // slope to the long right edge; across neither pair of opposite 1D sides of that layout is the
  // cap's width even within a factor 3, so each cap is an end candidate. Laid out without the
  // limit, the whole gable and the right edge made one 1D side, the width from the bottom to it
  // looked even and the caps stayed undecided.
  const std::vector<std::array<double, 3>> heptagon = {{0.05, 0.0, 0.0}, {0.95, 0.0, 0.0}, {1.0, 0.05, 0.0},
                                                       {1.0, 10.0, 0.0},  {0.5, 10.1, 0.0}, {0.0, 10.0, 0.0},
                                                       {0.0, 0.05, 0.0}};
  VyrTestRegionTopology prism{VyrBodyBuilder::Prism(heptagon, 3.0)};
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbSweepVolAnalysis plates(&prism.Manager(), prism.Region(), 0);
  ASSERT_EQ(GrowSides(prism, plates), S_OK);
  marks.assign(static_cast<std::size_t>(plates.GetNumberOfSides()), 0);
  ASSERT_EQ(plates.ClassifyEndSides(marks, 3.0, DBL_MAX, -1.0), S_OK);
  for (int i = 0; i < plates.GetNumberOfSides(); ++i)
  {
    SCOPED_TRACE(i);
    const auto [low, high] = HeightRange(plates.GetSideDomain(i));
    EXPECT_EQ(marks[static_cast<std::size_t>(i)], high - low < 1e-9 ? 1 : 0);
  }
}

TEST(SweepVolAnalysis, TheCylindersOfATubeHaveOneHeightBetweenItsAnnuli)
{
  VyrTestRegionTopology tube{VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0)};
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&tube.Manager(), tube.Region(), 0);
  ASSERT_EQ(GrowSides(tube, analysis), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 4);
  const int bottom = SideAtHeight(analysis, 0.0);
  const int top = SideAtHeight(analysis, 40.0);
  ASSERT_GE(bottom, 0);
  ASSERT_GE(top, 0);
  std::vector<int> cylinders;
  for (int i = 0; i < 4; ++i)
    if (i != bottom && i != top)
      cylinders.push_back(i);
  ASSERT_EQ(cylinders.size(), 2U);

  double height = 0.0;
  ASSERT_TRUE(analysis.CheckLateralHeights(bottom, top, 4, height));
  EXPECT_NEAR(height, 40.0, 1e-6);
  // Between the cylinders the annuli are the laterals; their loops (2 pi 10 and 2 pi 6) differ too much.
  EXPECT_FALSE(analysis.CheckLateralHeights(cylinders[0], cylinders[1], 4, height));
  EXPECT_EQ(height, -1.0);
  // The laterals between the annuli have one height: the annuli stay the ends.
  EXPECT_FALSE(analysis.PreferSecondPair(bottom, top, cylinders[0], cylinders[1]));
  EXPECT_FALSE(analysis.PreferSecondPair(-1, top, cylinders[0], cylinders[1]));
  EXPECT_FALSE(analysis.LateralBreaksBetween(bottom, top, cylinders[0], -1));
  EXPECT_TRUE(analysis.IsIrregularRingLateral(analysis.GetSideDomain(cylinders[0])));
}

TEST(SweepVolAnalysis, AWireBentAtAVertexIsNotStraight)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  VyrQelTopWire bent(EdgeBetween(box, {0, 0, 0}, {10, 0, 0}), 2, 1);
  ASSERT_EQ(bent.AddEdge(EdgeBetween(box, {10, 0, 0}, {10, 20, 0}), 0), 0);
  ASSERT_EQ(bent.GetNbEdge(), 2);
  double length = -1.0;
  EXPECT_FALSE(analysis.GetStraightWireLength(&bent, length));
  EXPECT_EQ(length, 0.0);
}

TEST(SweepVolAnalysis, DroppingAGuideBetweenTwoOneFaceSidesMergesThem)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  ASSERT_EQ(GrowSides(box, analysis), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  VyrQelMsbSideDomain* source = analysis.GetSideDomain(SideAtHeight(analysis, 0.0));
  VyrQelMsbSideDomain* target = analysis.GetSideDomain(SideAtHeight(analysis, 30.0));
  ASSERT_TRUE(source && target);
  VyrQelTopWire guide(EdgeBetween(box, {0, 0, 0}, {0, 0, 30}), 2, 1);
  ASSERT_EQ(guide.GetNbEdge(), 1);
  VyrQelArrayOfPtr guides;
  guides.Append(&guide);

  ASSERT_EQ(analysis.MergeSidesAcrossGuide(&guide, guides, source, target), S_OK);
  EXPECT_EQ(analysis.GetNumberOfSides(), 5);
  // The two faces beside the guide now make one side; dropping the guide again changes nothing.
  VyrQelListOfTopologicalObject beside;
  for (VyrQelTopDomain* domain : box.Domains())
  {
    VyrMathBox bounds;
    domain->Get3DBoundingBox(bounds, 0.0);
    if (bounds.GetHigh().GetZ() - bounds.GetLow().GetZ() > 1.0 &&
        (bounds.GetLow().GetX() < 1e-6 && bounds.GetLow().GetY() < 1e-6))
      beside.Append(domain);
  }
  ASSERT_EQ(beside.Size(), 2);
  EXPECT_EQ(analysis.GetSideOfDomain(static_cast<VyrQelTopDomain*>(beside.GetFastAt(0))),
            analysis.GetSideOfDomain(static_cast<VyrQelTopDomain*>(beside.GetFastAt(1))));
  ASSERT_EQ(analysis.MergeSidesAcrossGuide(&guide, guides, source, target), S_OK);
  EXPECT_EQ(analysis.GetNumberOfSides(), 5);
}

// A prism over a square whose sides bow out at their middles (by 171 degrees), so that each lateral
// side is two faces. Dropping the guide at the corner (20, 0) floods one side beside it into the other,
// both of its faces; with the middle edges of those two sides guides too, the flood stops there and
// the face it could not reach becomes a side of its own, the last one.
TEST(SweepVolAnalysis, DroppingAGuideFloodsTheSideBeyondItUpToTheOtherGuides)
{
  const std::vector<std::array<double, 3>> base{{0, 0, 0},  {10, -0.8, 0}, {20, 0, 0},  {20.8, 10, 0},
                                                {20, 20, 0}, {10, 20.8, 0}, {0, 20, 0}, {-0.8, 10, 0}};
  for (const bool middleGuide : {false, true})
  {
    SCOPED_TRACE(middleGuide ? "the middle edges guides too" : "the corners' guides");
    VyrTestRegionTopology prism{VyrBodyBuilder::Prism(base, 10.0)};
    ASSERT_EQ(prism.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
    ASSERT_EQ(GrowSides(prism, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 6);
    VyrQelMsbSideDomain* source = analysis.GetSideDomain(SideAtHeight(analysis, 0.0));
    VyrQelMsbSideDomain* target = analysis.GetSideDomain(SideAtHeight(analysis, 10.0));
    ASSERT_TRUE(source && target);

    std::vector<std::unique_ptr<VyrQelTopWire>> wires;
    VyrQelArrayOfPtr guides;
    const auto addGuide = [&](double x, double y) {
      VyrQelTopEdge* edge = EdgeBetween(prism, {x, y, 0}, {x, y, 10});
      if (!edge)
        return;
      wires.push_back(std::make_unique<VyrQelTopWire>(edge, 2, 1));
      guides.Append(wires.back().get());
    };
    for (const auto& corner : {std::array<double, 2>{20, 0}, {0, 0}, {20, 20}, {0, 20}})
      addGuide(corner[0], corner[1]);
    if (middleGuide)
    {
      addGuide(10, -0.8);
      addGuide(20.8, 10);
    }
    ASSERT_EQ(guides.Size(), middleGuide ? 6 : 4);

    // The faces beside the dropped guide, and the far faces of their sides.
    const auto faceThrough = [&](const VyrMathPoint& point) -> VyrQelTopDomain* {
      for (VyrQelTopDomain* domain : prism.Domains())
      {
        VyrMathBox bounds;
        domain->Get3DBoundingBox(bounds, 1e-6);
        if (bounds.GetHigh().GetZ() - bounds.GetLow().GetZ() > 1.0 && bounds.IsContaining(point))
          return domain;
      }
      return nullptr;
    };
    VyrQelTopDomain* before = faceThrough(VyrMathPoint(15.0, -0.4, 5.0));
    VyrQelTopDomain* beyond = faceThrough(VyrMathPoint(20.4, 5.0, 5.0));
    VyrQelTopDomain* farBefore = faceThrough(VyrMathPoint(5.0, -0.4, 5.0));
    VyrQelTopDomain* farBeyond = faceThrough(VyrMathPoint(20.4, 15.0, 5.0));
    ASSERT_TRUE(before && beyond && farBefore && farBeyond);
    ASSERT_EQ(analysis.GetSideOfDomain(before), analysis.GetSideOfDomain(farBefore));
    ASSERT_EQ(analysis.GetSideOfDomain(beyond), analysis.GetSideOfDomain(farBeyond));

    ASSERT_EQ(analysis.MergeSidesAcrossGuide(static_cast<VyrQelTopWire*>(guides[1]), guides, source, target),
              S_OK);
    VyrQelMsbSideDomain* merged = analysis.GetSideOfDomain(before);
    ASSERT_TRUE(merged);
    EXPECT_EQ(analysis.GetSideOfDomain(beyond), merged);
    EXPECT_EQ(merged->GetNumberOfDomains(), middleGuide ? 3 : 4);
    EXPECT_EQ(analysis.GetNumberOfSides(), middleGuide ? 6 : 5);
    // Without the middle guides every face of both sides is in the merged side; with them, one of
    // the far faces stays on its own in the last side.
    const int alone = (analysis.GetSideOfDomain(farBefore) != merged ? 1 : 0) +
                      (analysis.GetSideOfDomain(farBeyond) != merged ? 1 : 0);
    EXPECT_EQ(alone, middleGuide ? 1 : 0);
    if (middleGuide)
    {
      ASSERT_EQ(analysis.GetNumberOfSides(), 6);
      VyrQelMsbSideDomain* last = analysis.GetSideDomain(5);
      EXPECT_EQ(last->GetNumberOfDomains(), 1);
      EXPECT_TRUE(last->IsIn(farBefore) || last->IsIn(farBeyond));
    }
    // The ends keep their sides.
    EXPECT_EQ(analysis.GetSideDomain(SideAtHeight(analysis, 0.0)), source);
    EXPECT_EQ(analysis.GetSideDomain(SideAtHeight(analysis, 10.0)), target);
  }
}

namespace
{
using Polygon = std::vector<std::array<double, 3>>;

Polygon RegularPolygon(int corners, double radius)
{
  Polygon polygon;
  for (int i = 0; i < corners; ++i)
  {
    const double angle = 2.0 * std::numbers::pi * i / corners;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}

// Half of a disc of the given radius above the x axis, its arc in `pieces` straight steps.
Polygon HalfDisc(double radius, int pieces)
{
  Polygon polygon;
  for (int i = 0; i <= pieces; ++i)
  {
    const double angle = std::numbers::pi * i / pieces;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}

double RegularPolygonArea(int corners, double radius)
{
  return 0.5 * corners * radius * radius * std::sin(2.0 * std::numbers::pi / corners);
}

// A lens of two circular arcs of a quarter turn each over the chord from (-c, 0) to (c, 0), each arc in
// `pieces` straight steps: the outline turns sharply only at the two tips.
Polygon Lens(double c, int pieces)
{
  const double radius = c * std::numbers::sqrt2;
  Polygon polygon;
  for (int arc = 0; arc < 2; ++arc)
  {
    const double centreY = arc == 0 ? c : -c;
    const double start = arc == 0 ? -0.75 * std::numbers::pi : 0.25 * std::numbers::pi;
    for (int i = 0; i < pieces; ++i)
    {
      const double angle = start + 0.5 * std::numbers::pi * i / pieces;
      polygon.push_back({radius * std::cos(angle), centreY + radius * std::sin(angle), 0.0});
    }
  }
  return polygon;
}

double PolygonArea(const Polygon& polygon)
{
  double twice = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i)
  {
    const auto& a = polygon[i];
    const auto& b = polygon[(i + 1) % polygon.size()];
    twice += a[0] * b[1] - b[0] * a[1];
  }
  return 0.5 * std::fabs(twice);
}

// The domains of a solid whose vertices all lie at height z.
VyrQelListOfTopologicalObject DomainsAt(VyrTestRegionTopology& solid, double z)
{
  VyrQelListOfTopologicalObject found;
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool flat = !vertices.IsEmpty();
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      flat = flat && std::abs(xyz[2] - z) < 1e-9;
    }
    if (flat)
      found.Append(domain);
  }
  return found;
}

// The two ends are the caps at z = 0 and z = height, in either order, each of the given area.
void ExpectCapsAsEnds(VyrQelMsbSweepVolAnalysis& analysis, VyrTestRegionTopology& solid, double height,
                      double area)
{
  VyrQelMsbSideDomain* source = analysis.GetSideDomain(analysis.GetSourceIndex());
  VyrQelMsbSideDomain* target = analysis.GetSideDomain(analysis.GetTargetIndex());
  ASSERT_TRUE(source && target);
  EXPECT_NE(analysis.GetSourceIndex(), analysis.GetTargetIndex());
  const VyrQelListOfTopologicalObject bottom = DomainsAt(solid, 0.0);
  const VyrQelListOfTopologicalObject top = DomainsAt(solid, height);
  EXPECT_TRUE((source->SameFaces(bottom) && target->SameFaces(top)) ||
              (source->SameFaces(top) && target->SameFaces(bottom)));
  EXPECT_NEAR(source->GetArea(), area, 0.02 * area);
  EXPECT_NEAR(target->GetArea(), area, 0.02 * area);
  EXPECT_FALSE(source->CommonEdge(target));
  EXPECT_TRUE(analysis.CheckLateralSides());
}
}  // namespace

TEST(SweepVolAnalysis, AnAnalysisWithoutSidesNamesNoEnds)
{
  VyrQelMsbSweepVolAnalysis analysis(nullptr, nullptr, 0);
  EXPECT_EQ(analysis.GetSourceIndex(), -1);
  EXPECT_EQ(analysis.GetTargetIndex(), -1);
  EXPECT_EQ(analysis.GetSourceFaces(), nullptr);
  EXPECT_EQ(analysis.GetTargetFaces(), nullptr);
  EXPECT_EQ(analysis.Compute(), E_FAIL);
  EXPECT_EQ(analysis.IdentifyFromSides(), E_FAIL);
  EXPECT_EQ(analysis.CheckSourceTarget(), E_FAIL);
  EXPECT_FALSE(analysis.OrderSourceTarget());
  EXPECT_FALSE(analysis.TouchesSourceAndTarget(nullptr));
  // A block test on a region without six sides never holds.
  const unsigned char marks[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(analysis.AreLateralsMarked(marks, 6));
  EXPECT_FALSE(analysis.IsMappableBlockSide(0));
  double minimum = 0.0;
  double maximum = 0.0;
  EXPECT_EQ(analysis.MeasureBlockSide(0, minimum, maximum), E_INVALIDARG);
  EXPECT_EQ(analysis.GetEndAngleFlag(), 0);
}

TEST(SweepVolAnalysis, TheCapsOfPrismsCylindersAndTubesAreTheEnds)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double height;
    double capArea;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
    {"cylinder: three sides", VyrBodyBuilder::Cylinder(5.0, 20.0), 20.0, pi * 25.0},
    {"triangular prism: five sides", VyrBodyBuilder::Prism(RegularPolygon(3, 10.0), 30.0), 30.0,
     RegularPolygonArea(3, 10.0)},
    {"pentagonal prism: seven sides", VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 30.0), 30.0,
     RegularPolygonArea(5, 10.0)},
    // The flat and the round wall each touch all three other sides, the caps only the two walls.
    {"half-disc prism: four sides", VyrBodyBuilder::Prism(HalfDisc(10.0, 12), 30.0), 30.0,
     PolygonArea(HalfDisc(10.0, 12))},
    {"tube: ring ends", VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0), 20.0, pi * 75.0},
    // Ring ends of four neighbours over three flat walls and one round bore: six sides, not a block.
    {"bored triangular prism: six sides",
     VyrBodyBuilder::ExtrudedPolygon(RegularPolygon(3, 10.0), {RegularPolygon(24, 2.0)}, 30.0), 30.0,
     RegularPolygonArea(3, 10.0) - RegularPolygonArea(24, 2.0)},
    // A bored lens: ring ends of three neighbours, two outer walls of three and the bore of two.
    {"bored lens: five sides, none of four neighbours",
     VyrBodyBuilder::ExtrudedPolygon(Lens(10.0, 12), {RegularPolygon(24, 2.0)}, 30.0), 30.0,
     PolygonArea(Lens(10.0, 12)) - RegularPolygonArea(24, 2.0)},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestRegionTopology solid(test.body);
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    ExpectCapsAsEnds(analysis, solid, test.height, test.capArea);
  }
}

TEST(SweepVolAnalysis, GivenEndsAreKeptAndAGivenSourceFindsTheSideOppositeIt)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Prism(RegularPolygon(3, 10.0), 30.0));
  ASSERT_EQ(solid.built, S_OK);
  const VyrQelListOfTopologicalObject bottom = DomainsAt(solid, 0.0);
  const VyrQelListOfTopologicalObject top = DomainsAt(solid, 30.0);
  ASSERT_EQ(bottom.Size(), 1);
  ASSERT_EQ(top.Size(), 1);

  VyrQelMsbSweepVolAnalysis both(&solid.Manager(), solid.Region(), 0);
  unsigned char swapped = 1;
  ASSERT_EQ(both.ComputeWithSourceTarget(bottom, top, swapped), S_OK);
  EXPECT_EQ(swapped, 0);
  EXPECT_TRUE(both.GetSideDomain(both.GetSourceIndex())->SameFaces(bottom));
  EXPECT_TRUE(both.GetSideDomain(both.GetTargetIndex())->SameFaces(top));

  VyrQelMsbSweepVolAnalysis fromSource(&solid.Manager(), solid.Region(), 0);
  swapped = 1;
  ASSERT_EQ(fromSource.ComputeWithSource(top, swapped), S_OK);
  EXPECT_EQ(swapped, 0);
  EXPECT_TRUE(fromSource.GetSideDomain(fromSource.GetSourceIndex())->SameFaces(top));
  EXPECT_TRUE(fromSource.GetSideDomain(fromSource.GetTargetIndex())->SameFaces(bottom));
}

// A block with a shorter block glued on the left half of its top, its ends given: as target the top,
// which mixes the face shared with the upper block and its free half, as source the bottom and the left
// side, two free faces. The mixed target makes the ends swap; respecting the topology, the target after
// that swap holds two domains, and so does the new source, which refuses the given ends for that reason.
TEST(SweepVolAnalysis, GivenEndsRespectingTheTopologyAreTestedForSeveralDomainsAfterTheMixedSwap)
{
  VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
      {{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {5, 4, 4}}}})};
  ASSERT_EQ(solid.built, S_OK);
  VyrQelListOfTopologicalObject source = DomainsAt(solid, 0.0);
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool left = !vertices.IsEmpty();
    for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      left = left && At(vertex).GetX() < 1e-9 && At(vertex).GetZ() < 2.0 + 1e-9;
    if (left)
      source.Append(domain);
  }
  const VyrQelListOfTopologicalObject top = DomainsAt(solid, 2.0);
  ASSERT_EQ(source.Size(), 2);
  ASSERT_EQ(top.Size(), 2);

  VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 1);
  unsigned char swapped = 0;
  const VyrTestDevLogCapture log;
  EXPECT_EQ(analysis.ComputeWithSourceTarget(source, top, swapped), E_FAIL);
  EXPECT_EQ(swapped, 1);
  EXPECT_TRUE(log.Holds("both given ends hold several domains")) << log.Text();
}

// A given source whose opposite side is mixed. Under a block with a second one glued on the left half
// of its top, the bottom as source finds the top, which mixes the shared face with its free half: the
// ends swap, the top becoming the source. A cube with blocks glued on part of the sides at x = 0 and
// x = 10 has both ends mixed: the search fails and keeps only the given source.
TEST(SweepVolAnalysis, AGivenSourceOppositeAMixedSideSwapsWithItUnlessBothAreMixed)
{
  using Corners = std::vector<std::array<std::array<double, 3>, 2>>;
  const auto domainsOn = [](VyrTestRegionTopology& solid, int axis, double value) {
    VyrQelListOfTopologicalObject found;
    for (VyrQelTopDomain* domain : solid.Domains())
    {
      VyrQelListOfTopologicalObject vertices;
      domain->GetVertices(vertices);
      bool on = !vertices.IsEmpty();
      for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        vertex->GetCoor(xyz);
        on = on && std::fabs(xyz[axis] - value) < 1e-9;
      }
      if (on)
        found.Append(domain);
    }
    return found;
  };
  {
    VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(Corners{{{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {5, 4, 4}}}})};
    ASSERT_EQ(solid.built, S_OK);
    const VyrQelListOfTopologicalObject bottom = domainsOn(solid, 2, 0.0);
    const VyrQelListOfTopologicalObject top = domainsOn(solid, 2, 2.0);
    ASSERT_EQ(bottom.Size(), 1);
    ASSERT_EQ(top.Size(), 2);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    unsigned char swapped = 0;
    ASSERT_EQ(analysis.ComputeWithSource(bottom, swapped), S_OK);
    EXPECT_EQ(swapped, 1);
    EXPECT_TRUE(analysis.GetSideDomain(analysis.GetSourceIndex())->SameFaces(top));
    EXPECT_TRUE(analysis.GetSideDomain(analysis.GetTargetIndex())->SameFaces(bottom));
  }
  VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(
    Corners{{{{0, 0, 0}, {10, 10, 10}}}, {{{10, 0, 0}, {20, 5, 5}}}, {{{-10, 0, 0}, {0, 5, 5}}}})};
  ASSERT_EQ(solid.built, S_OK);
  const VyrQelListOfTopologicalObject left = domainsOn(solid, 0, 0.0);
  ASSERT_EQ(left.Size(), 2);
  VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
  unsigned char swapped = 0;
  const VyrTestDevLogCapture log;
  EXPECT_EQ(analysis.ComputeWithSource(left, swapped), E_FAIL);
  EXPECT_TRUE(log.Holds("both the given source and the side opposite it are mixed")) << log.Text();
  EXPECT_EQ(swapped, 0);
  ASSERT_EQ(analysis.GetNumberOfSides(), 1);
  EXPECT_EQ(analysis.GetSourceIndex(), 0);
  EXPECT_EQ(analysis.GetTargetIndex(), -1);
  EXPECT_TRUE(analysis.GetSideDomain(0)->SameFaces(left));
}

TEST(SweepVolAnalysis, ContinuingThroughTheTargetReversesTheSweep)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbSweepVol first(&solid.Manager(), solid.Region(), 0, 0, 0, 2.0);
  ASSERT_EQ(first.Compute(), S_OK);
  VyrQelMsbSweepVol again(&solid.Manager(), solid.Region(), 0, 0, 0, 2.0);
  ASSERT_EQ(again.ComputeFromSweepVol(&first, first.GetTargetSide(), nullptr), S_OK);
  EXPECT_TRUE(again.GetSourceSide()->SameFaces(*first.GetTargetSideFaces()));
  EXPECT_TRUE(again.GetTargetSide()->SameFaces(*first.GetSourceSideFaces()));
}

// An index past the sides is logged as a slip of the caller and answers as a missing side; -1, an end
// not set yet, is no slip and logs nothing.
TEST(SweepVolAnalysis, AnIndexOutsideTheSidesIsLoggedAndTreatedAsMissing)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
  {
    const VyrTestDevLogCapture log;
    EXPECT_EQ(analysis.GetSourceFaces(), nullptr);
    EXPECT_EQ(analysis.GetEndAngleFlag(), 0);
    EXPECT_FALSE(log.Holds("Invalid argument")) << log.Text();
  }
  ASSERT_EQ(analysis.Compute(), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 3);

  const VyrTestDevLogCapture log;
  std::vector<int> marks(3, 0);
  std::vector<double> areas;
  std::vector<double> thicknesses;
  EXPECT_EQ(analysis.MarkLateralsByThickness(marks, 7, analysis.GetTargetIndex(), 3.0, areas, thicknesses),
            E_FAIL);
  // A target past the sides is the same slip, though only its mark would be read.
  EXPECT_EQ(analysis.MarkLateralsByThickness(marks, analysis.GetSourceIndex(), 5, 3.0, areas, thicknesses),
            E_FAIL);
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(areas.empty());
  double minimum = 0.0;
  double maximum = 0.0;
  EXPECT_FALSE(analysis.GetLateralLengthRange(3, 0, minimum, maximum));
  EXPECT_EQ(log.Count("Invalid argument"), 3) << log.Text();
}

// Lateral bands seeded by a previous pair of ends. On a 10 x 20 x 30 box with the bottom and the top
// as that pair, the band through the bottom runs through the top and two opposite walls: those four
// are laterals, the two other walls ends, and the band's area and its height, the distance between
// those ends, are appended. On a tube
// whose previous source is an annulus, a ring, nothing is walked: every side but the pair is an end.
// A previous source already marked as an end seeds nothing.
TEST(SweepVolAnalysis, APreviousPairOfEndsSeedsTheLateralBandThroughItsSource)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double height;
    bool ring;
  };
  for (const Case& c : {Case{"box", VyrBodyBuilder::Box(10.0, 20.0, 30.0), 30.0, false},
                        Case{"tube", VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0), 40.0, true}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.body};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(GrowSides(solid, analysis), S_OK);
    const int n = analysis.GetNumberOfSides();
    const int bottom = SideAtHeight(analysis, 0.0);
    const int top = SideAtHeight(analysis, c.height);
    ASSERT_TRUE(bottom >= 0 && top >= 0);
    // The end classification lays out the 1D sides that the band walk crosses, as before the walk
    // in the identification; its marks are not kept.
    std::vector<int> marks(static_cast<std::size_t>(n), 0);
    ASSERT_EQ(analysis.ClassifyEndSides(marks, 3.0, DBL_MAX, -1.0), S_OK);
    marks.assign(static_cast<std::size_t>(n), 0);
    std::vector<double> areas;
    std::vector<double> thicknesses;
    ASSERT_EQ(analysis.MarkLateralsByThickness(marks, bottom, top, 3.0, areas, thicknesses), S_OK);
    if (c.ring)
    {
      for (int k = 0; k < n; ++k)
        EXPECT_EQ(marks[static_cast<std::size_t>(k)], k == bottom || k == top ? 0 : 1) << k;
      EXPECT_TRUE(areas.empty());
      EXPECT_TRUE(thicknesses.empty());
    }
    else
    {
      EXPECT_EQ(marks[static_cast<std::size_t>(bottom)], 2);
      EXPECT_EQ(marks[static_cast<std::size_t>(top)], 2);
      double bandArea = 0.0;
      std::vector<int> ends;
      for (int k = 0; k < n; ++k)
      {
        const int mark = marks[static_cast<std::size_t>(k)];
        EXPECT_TRUE(mark == 1 || mark == 2) << k;
        if (mark == 2)
          bandArea += analysis.GetSideDomain(k)->GetArea();
        else
          ends.push_back(k);
      }
      ASSERT_EQ(ends.size(), 2u);
      EXPECT_EQ(analysis.GetOppositeSide(n, ends[0]), ends[1]);
      ASSERT_EQ(areas.size(), 1u);
      ASSERT_EQ(thicknesses.size(), 1u);
      EXPECT_NEAR(areas[0], bandArea, 1e-6 * bandArea);
      // The band's height is the distance between the two ends it runs between: the volume over the
      // area of one of them.
      EXPECT_NEAR(thicknesses[0], 6000.0 / analysis.GetSideDomain(ends[0])->GetArea(), 1e-6);
    }
    // The same pair once its source is an end seeds nothing.
    marks.assign(static_cast<std::size_t>(n), 0);
    marks[static_cast<std::size_t>(bottom)] = 1;
    EXPECT_EQ(analysis.MarkLateralsByThickness(marks, bottom, top, 3.0, areas, thicknesses), E_FAIL);
  }
}

TEST(SweepVolAnalysis, DomainsWithSharpHolesSeedSidesOfTheirOwn)
{
  VyrTestRegionTopology tube{VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0)};
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&tube.Manager(), tube.Region(), 0);
  VyrQelListOfTopologicalObject placedList;
  VyrQelHashPTab placed;
  unsigned char rejected = 1;
  unsigned char stop = 1;
  const double degree = std::numbers::pi / 180.0;
  ASSERT_EQ(analysis.CollectFlatDomainSides(placedList, placed, 135.0 * degree, 210.0 * degree, 0, rejected, stop),
            S_OK);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(analysis.GetSourceIndex(), -1);
  // Each annulus has a hole bounded by a 90-degree edge: both are sides.
  EXPECT_GE(SideAtHeight(analysis, 0.0), 0);
  EXPECT_GE(SideAtHeight(analysis, 40.0), 0);

  VyrQelMsbSweepVolAnalysis noRegion(&tube.Manager(), nullptr, 0);
  EXPECT_EQ(noRegion.CollectFlatDomainSides(placedList, placed, 135.0 * degree, 210.0 * degree, 0, rejected, stop),
            E_FAIL);
}

// The thickness criterion of a block: a square plate thinner than a tenth of its side is swept
// through its thickness, between its two large faces; at exactly a tenth it decides nothing, nor on a
// 20 x 60 x 1 plate, whose two long directions differ by more than a factor 2.
TEST(SweepVolAnalysis, AThinSquarePlateIsSweptThroughItsThickness)
{
  struct Case
  {
    double dx, dy, dz;
    bool decides;
  };
  for (const Case& c : {Case{60.0, 60.0, 5.0, true}, Case{60.0, 60.0, 6.0, false}, Case{20.0, 60.0, 1.0, false}})
  {
    SCOPED_TRACE(std::to_string(c.dx) + " x " + std::to_string(c.dy) + " x " + std::to_string(c.dz));
    VyrTestRegionTopology plate{VyrBodyBuilder::Box(c.dx, c.dy, c.dz)};
    ASSERT_EQ(plate.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&plate.Manager(), plate.Region(), 0);
    ASSERT_EQ(GrowSides(plate, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 6);
    std::array<unsigned char, 6> targets{1, 1, 1, 1, 1, 1};
    std::array<unsigned char, 6> laterals{1, 1, 1, 1, 1, 1};
    analysis.SelectBoxPairByThickness(targets, laterals);
    if (!c.decides)
    {
      EXPECT_EQ(analysis.GetSourceIndex(), -1);
      EXPECT_EQ(analysis.GetTargetIndex(), -1);
      continue;
    }
    const int bottom = SideAtHeight(analysis, 0.0);
    const int top = SideAtHeight(analysis, c.dz);
    ASSERT_TRUE(bottom >= 0 && top >= 0);
    EXPECT_TRUE((analysis.GetSourceIndex() == bottom && analysis.GetTargetIndex() == top) ||
                (analysis.GetSourceIndex() == top && analysis.GetTargetIndex() == bottom));
    // With the later of the two faces refused as a target, the earlier one is the target.
    const int first = std::min(bottom, top);
    const int second = std::max(bottom, top);
    VyrQelMsbSweepVolAnalysis again(&plate.Manager(), plate.Region(), 0);
    ASSERT_EQ(GrowSides(plate, again), S_OK);
    targets[static_cast<std::size_t>(second)] = 0;
    again.SelectBoxPairByThickness(targets, laterals);
    EXPECT_EQ(again.GetSourceIndex(), second);
    EXPECT_EQ(again.GetTargetIndex(), first);
  }
}

// The equal-area criterion of a block: it chooses the one pair of opposite sides whose areas lie
// within 5 percent of each other (the caps of a prism over an uneven trapezoid, whose laterals differ
// by 14 percent and more), and nothing where a second pair does (every pair of a box), unless only one
// pair of the box is left as ends.
TEST(SweepVolAnalysis, TheEqualAreaOfOnePairOfOppositeSidesChoosesIt)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    bool onlyFirstPair;  // the ends restricted to side 0 and its opposite side
    double endArea;      // 0 when nothing is chosen
  };
  const std::vector<std::array<double, 3>> trapezoid{{0, 0, 0}, {20, 0, 0}, {14, 8, 0}, {3, 8, 0}};
  for (const Case& c : {Case{"trapezoid prism", VyrBodyBuilder::Prism(trapezoid, 5.0), false, 124.0},
                        Case{"box", VyrBodyBuilder::Box(10.0, 20.0, 30.0), false, 0.0},
                        Case{"box with one pair of ends", VyrBodyBuilder::Box(10.0, 20.0, 30.0), true, -1.0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.body};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(GrowSides(solid, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 6);
    std::array<unsigned char, 6> ends{1, 1, 1, 1, 1, 1};
    std::array<unsigned char, 6> targets{1, 1, 1, 1, 1, 1};
    const int opposite = analysis.GetOppositeSide(6, 0);
    if (c.onlyFirstPair)
      for (int i = 0; i < 6; ++i)
        ends[static_cast<std::size_t>(i)] = i == 0 || i == opposite ? 1 : 0;
    analysis.SelectBoxPairByEqualArea(ends, targets, 6);
    const int source = analysis.GetSourceIndex();
    if (c.endArea == 0.0)
    {
      EXPECT_EQ(source, -1);
      EXPECT_EQ(analysis.GetTargetIndex(), -1);
      continue;
    }
    ASSERT_GE(source, 0);
    EXPECT_EQ(analysis.GetTargetIndex(), analysis.GetOppositeSide(6, source));
    if (c.onlyFirstPair)
      EXPECT_EQ(source, 0);
    else
      for (const int end : {source, analysis.GetTargetIndex()})
        EXPECT_NEAR(analysis.GetSideDomain(end)->GetArea(), c.endArea, 1e-3 * c.endArea);
  }
}

// The area-ratio criterion of a block: a side whose width varies more than threefold across it is the
// source (a trapezoid of a prism, ten times wider at its base than at its top); else, when the
// narrowest widths of the sides lie within a factor 5 of each other, the first pair of opposite sides
// whose areas are nearly equal (all of a box's pairs are: side 0); else the side of the largest
// narrowest width (a large face of a plate). The target is always the side opposite the source.
TEST(SweepVolAnalysis, TheAreaRatioOfTheSidesOfABlockChoosesItsSource)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double sourceArea;  // 0: the source is side 0
  };
  const std::vector<std::array<double, 3>> trapezoid{{0, 0, 0}, {10, 0, 0}, {5.5, 5, 0}, {4.5, 5, 0}};
  for (const Case& c : {Case{"trapezoid prism", VyrBodyBuilder::Prism(trapezoid, 20.0), 27.5},
                        Case{"box", VyrBodyBuilder::Box(10.0, 12.0, 14.0), 0.0},
                        Case{"plate", VyrBodyBuilder::Box(40.0, 40.0, 2.0), 1600.0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.body};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(GrowSides(solid, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 6);
    std::array<unsigned char, 6> ends{1, 1, 1, 1, 1, 1};
    std::array<unsigned char, 6> targets{1, 1, 1, 1, 1, 1};
    analysis.SelectBoxPairByAreaRatio(ends, targets, 6);
    const int source = analysis.GetSourceIndex();
    ASSERT_GE(source, 0);
    EXPECT_EQ(analysis.GetTargetIndex(), analysis.GetOppositeSide(6, source));
    if (c.sourceArea == 0.0)
      EXPECT_EQ(source, 0);
    else
      EXPECT_NEAR(analysis.GetSideDomain(source)->GetArea(), c.sourceArea, 1e-3 * c.sourceArea);
  }
}

namespace
{
// The sides of one region grown domain by domain with the analysis' own limits, and their adjacency.
HRESULT GrowRegionSides(VyrQelTopRegion* region, VyrQelMsbSweepVolAnalysis& analysis)
{
  VyrQelListOfTopologicalObject placed;
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    if (domain && !placed.Contains(domain))
      VYR_TRY(analysis.CreateSideDomain(domain, &placed, 1));
  }
  return analysis.ComputeSideAdjacency();
}

// The side all of whose vertices have the given coordinate along the axis (0 for x, 1 for y, 2 for z).
VyrQelMsbSideDomain* SideOnPlane(VyrQelMsbSweepVolAnalysis& analysis, int axis, double value)
{
  for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
  {
    VyrQelMsbSideDomain* side = analysis.GetSideDomain(i);
    bool on = side && side->GetDomains() && !side->GetDomains()->IsEmpty();
    for (int k = 0; on && k < side->GetDomains()->Size(); ++k)
    {
      VyrQelListOfTopologicalObject vertices;
      static_cast<VyrQelTopDomain*>(side->GetDomains()->GetAt(k))->GetVertices(vertices);
      for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        vertex->GetCoor(xyz);
        on = on && std::fabs(xyz[axis] - value) < 1e-9;
      }
    }
    if (on)
      return side;
  }
  return nullptr;
}
}  // namespace

// A 10 mm cube with smaller blocks glued on part of some of its sides. Respecting the topology, two
// such adjacent sides cannot be laterals and leave the block rule without ends though it succeeds;
// three fail it. Not respecting it, the two adjacent shared sides are refused as laterals later, no
// criterion finds a pair, and a meshed side counts only where the side opposite it may be a target:
// the side at x = 0 faces a shared side, the side at z = 0 a free one.
TEST(SweepVolAnalysis, SidesOfABlockSharedInPartLeaveItWithoutEndsOrFailIt)
{
  using Corners = std::vector<std::array<std::array<double, 3>, 2>>;
  const Corners adjacent{{{{0, 0, 0}, {10, 10, 10}}}, {{{10, 0, 0}, {20, 5, 5}}}, {{{0, 10, 0}, {5, 20, 5}}}};
  Corners three = adjacent;
  three.push_back({{{0, 0, 10}, {5, 5, 20}}});
  struct Case
  {
    const char* name;
    const Corners& boxes;
    unsigned char respect;
    int meshedAxis;  // the meshed side lies on the plane 0 across this axis; -1: nothing meshed
    HRESULT result;
    unsigned char meshedEnd;
  };
  for (const Case& c : {Case{"two adjacent shared sides", adjacent, 1, -1, S_OK, 0},
                        Case{"three shared sides", three, 1, -1, E_FAIL, 0},
                        Case{"meshed side facing a shared one", adjacent, 0, 0, E_FAIL, 0},
                        Case{"meshed side facing a free one", adjacent, 0, 2, E_FAIL, 1}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(c.boxes)};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelTopRegion* cube = solid.Region();
    ASSERT_EQ(cube->GetNumberOfDomains(), c.boxes.size() == 4 ? 9 : 8);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), cube, c.respect);
    ASSERT_EQ(GrowRegionSides(cube, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 6);
    if (c.meshedAxis >= 0)
    {
      VyrQelMsbSideDomain* meshed = SideOnPlane(analysis, c.meshedAxis, 0.0);
      ASSERT_NE(meshed, nullptr);
      ASSERT_EQ(analysis.SetMeshedDomains(*meshed->GetDomains()), S_OK);
    }
    const VyrTestDevLogCapture log;
    EXPECT_EQ(analysis.IdentifyBoxSides(), c.result);
    EXPECT_EQ(analysis.GetSourceIndex(), -1);
    EXPECT_EQ(analysis.GetTargetIndex(), -1);
    EXPECT_EQ(analysis.HasMeshedEnd(), c.meshedEnd);
    if (c.boxes.size() == 4)
    {
      EXPECT_TRUE(log.Holds("more than two sides of a block cannot be laterals")) << log.Text();
    }
  }
}

// A block turned a quarter about the z axis has, between its two plane sections, guides that are
// arcs about that axis of one span: they are similar revolution wires. A box's guides between two
// opposite faces are straight, so not; an empty list of wires holds no dissimilar one.
TEST(SweepVolAnalysis, TheGuidesBetweenTheSectionsOfATurnedBlockAreSimilarRevolutions)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double endArea;  // of the two sides between which the guides run
    bool revolved;
  };
  const std::vector<std::array<double, 3>> section{{20, 0, 0}, {30, 0, 0}, {30, 0, 10}, {20, 0, 10}};
  for (const Case& c :
       {Case{"turned block", VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, std::numbers::pi / 2.0),
             100.0, true},
        Case{"box", VyrBodyBuilder::Box(10.0, 20.0, 40.0), 200.0, false}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.body};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(GrowSides(solid, analysis), S_OK);
    const int n = analysis.GetNumberOfSides();
    ASSERT_EQ(n, 6);
    std::vector<int> ends;
    for (int i = 0; i < n; ++i)
      if (std::fabs(analysis.GetSideDomain(i)->GetArea() - c.endArea) < 1e-3 * c.endArea)
        ends.push_back(i);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(analysis.CheckRevolvedGuides(ends[0], ends[1], n), c.revolved);
    EXPECT_EQ(analysis.CheckRevolvedGuides(ends[1], ends[0], n), c.revolved);
  }
  VyrQelMsbSweepVolAnalysis empty(nullptr, nullptr, 0);
  EXPECT_TRUE(empty.AreSimilarRevolutionWires(VyrQelArrayOfPtr()));
  EXPECT_FALSE(empty.CheckRevolvedGuides(0, 1, 6));
}

// A block with a smaller block glued on its side at x = 10, along the bottom of that side or in its
// middle: the glued side is two faces that face different regions, so it may not be the target; its
// faces still map as one side, so it may be a lateral; and being the one side of the block that is no
// plain four-sided face, it is the source, swept through the block to the face at x = 0. So it is
// whether the topology is respected or not.
TEST(SweepVolAnalysis, ABlockSweepsFromTheSideThatItSharesInPartWithAnotherBlock)
{
  using Corners = std::vector<std::array<std::array<double, 3>, 2>>;
  const Corners cases[] = {{{{{0, 0, 0}, {10, 10, 10}}}, {{{10, 0, 0}, {20, 10, 5}}}},
                           {{{{0, 0, 0}, {10, 12, 14}}}, {{{10, 3, 3}, {20, 8, 8}}}}};
  const auto allAt = [](const VyrQelListOfTopologicalObject* faces, double x) {
    bool all = faces && !faces->IsEmpty();
    for (int i = 0; all && i < faces->Size(); ++i)
    {
      VyrQelListOfTopologicalObject vertices;
      static_cast<VyrQelTopDomain*>(faces->GetAt(i))->GetVertices(vertices);
      for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        vertex->GetCoor(xyz);
        all = all && std::fabs(xyz[0] - x) < 1e-9;
      }
    }
    return all;
  };
  for (const Corners& boxes : cases)
    for (const unsigned char respect : {1, 0})
    {
      SCOPED_TRACE(std::to_string(boxes[1][0][1]) + (respect ? ", topology respected" : ""));
      VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(boxes)};
      ASSERT_EQ(solid.built, S_OK);
      VyrQelTopRegion* block = solid.Region();
      while (block && block->GetNumberOfDomains() != 7)
        block = block->GetNext();
      ASSERT_NE(block, nullptr);
      VyrQelMsbSweepVol sweep(&solid.Manager(), block, respect, 0, 0, 2.0);
      ASSERT_EQ(sweep.Compute(), S_OK);
      EXPECT_TRUE(sweep.IsMeshable());
      ASSERT_TRUE(sweep.GetSourceSideFaces() && sweep.GetTargetSideFaces());
      EXPECT_EQ(sweep.GetSourceSideFaces()->Size(), 2);
      EXPECT_TRUE(allAt(sweep.GetSourceSideFaces(), 10.0));
      EXPECT_EQ(sweep.GetTargetSideFaces()->Size(), 1);
      EXPECT_TRUE(allAt(sweep.GetTargetSideFaces(), 0.0));
    }
}

// With trace type 5 on, the analysis of a swept cylinder writes its region's tag, one face at each end,
// and each end's face by its position in the side and its CAD face's tag; with the type off, nothing.
TEST(SweepVolAnalysis, TheDumpNamesTheRegionAndTheFacesOfBothEnds)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbSweepVol sweep(&cylinder.Manager(), cylinder.Region(), 0, 0, 0, 2.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  const VyrQelMsbSweepVolAnalysis* analysis = sweep.GetAnalysis();
  ASSERT_NE(analysis, nullptr);
  const auto faceTag = [](const VyrQelListOfTopologicalObject* domains) {
    const auto* domain = static_cast<const VyrQelTopDomain*>(domains->GetAt(0));
    return std::to_string(static_cast<const VyrQelTopFace*>(domain->GetFaces().GetAt(0))->GetVyrFace()->GetTag());
  };
  ASSERT_TRUE(sweep.GetSourceSideFaces() && sweep.GetTargetSideFaces());
  const std::string expected =
      "Region tag: " + std::to_string(cylinder.Region()->GetVolume()->GetVyrVolume()->GetTag()) +
      ", Number of sweep source faces: 1,  Number of sweep target faces: 1  \n1: Source face tag: " +
      faceTag(sweep.GetSourceSideFaces()) + " \n1: Target face tag: " + faceTag(sweep.GetTargetSideFaces()) + " \n";

  VyrTrace* channel = VyrQelTraceServices::_MshRef;
  ASSERT_NE(channel, nullptr);
  channel->SetActive(true);
  channel->StartCapture();
  channel->ClearCapture();
  analysis->Dump();
  const std::string off = channel->GetCapture();
  VyrQelTraceServices::SetTraceActive(5, true);
  analysis->Dump();
  const std::string on = channel->GetCapture();
  VyrQelTraceServices::SetTraceActive(5, false);
  channel->ClearCapture();
  channel->WriteToStandardOutput();
  channel->SetActive(false);
  EXPECT_EQ(off, "");
  EXPECT_EQ(on, expected);
}

// A ring turned from a section with a chamfer between its outer wall and its top, the top sloping
// down inwards by 2 degrees: at 44 degrees the chamfer meets both the wall and the top at 134
// degrees, within 2 degrees of the lower angle, and goes into the first of its two neighbours, the
// wall (of as many neighbours as the top). At 42 degrees it meets the wall at 132 degrees and stays.
TEST(SweepVolAnalysis, AChamferRingBetweenTwoSidesAtTheLowerAngleGoesIntoTheFirstOfThem)
{
  for (const double slope : {44.0, 42.0})
  {
    SCOPED_TRACE(slope);
    const double chamfer = slope * std::numbers::pi / 180.0;
    const double top = (46.0 - slope) * std::numbers::pi / 180.0;  // the top meets the chamfer at 134 degrees
    const double x = 20.0 - 6.0 * std::cos(chamfer);
    const double z = 10.0 + 6.0 * std::sin(chamfer);
    const std::vector<std::array<double, 3>> section{
        {10, 0, 0}, {20, 0, 0}, {20, 0, 10}, {x, 0, z}, {10, 0, z - (x - 10.0) * std::tan(top)}};
    VyrTestRegionTopology ring{VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi)};
    ASSERT_EQ(ring.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&ring.Manager(), ring.Region(), 0);
    ASSERT_EQ(GrowSides(ring, analysis), S_OK);
    // Bottom, wall, chamfer, top and bore, each a ring between two others.
    ASSERT_EQ(analysis.GetNumberOfSides(), 5);
    const auto sideBetween = [&](double low, double high) -> VyrQelMsbSideDomain* {
      for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
      {
        const auto [from, to] = HeightRange(analysis.GetSideDomain(i));
        if (std::fabs(from - low) < 1e-6 && std::fabs(to - high) < 1e-6)
          return analysis.GetSideDomain(i);
      }
      return nullptr;
    };
    VyrQelMsbSideDomain* wall = sideBetween(0.0, 10.0);
    VyrQelMsbSideDomain* ringSide = sideBetween(10.0, z);
    ASSERT_TRUE(wall && ringSide);
    const int wallDomains = wall->GetNumberOfDomains();
    const int ringDomains = ringSide->GetNumberOfDomains();

    unsigned char changed = 0;
    ASSERT_EQ(analysis.MergeRingSides(changed), S_OK);
    const bool merges = slope == 44.0;
    EXPECT_EQ(changed, merges ? 1 : 0);
    EXPECT_EQ(analysis.GetNumberOfSides(), merges ? 4 : 5);
    if (merges)
    {
      VyrQelMsbSideDomain* grown = sideBetween(0.0, z);
      ASSERT_NE(grown, nullptr);
      EXPECT_EQ(grown->GetNumberOfDomains(), wallDomains + ringDomains);
    }
    else
    {
      EXPECT_EQ(sideBetween(10.0, z), ringSide);
    }
  }
}

// A ring whose two flat sides meet: its bottom annulus and, above its outer rim, a cone rising at
// 30 degrees (its normal turns by 60 degrees across a half turn, under the 78 of a flat ring); a
// steep cone and the bore close it. The flat rings are tested again and are still the two, so the
// decision is theirs: the first flat ring, the bottom, is the source and the side it does not touch,
// the steep cone, the target, whether the topology is respected or not.
TEST(SweepVolAnalysis, ARingWhoseTwoFlatSidesMeetIsSweptFromTheFirstOfThem)
{
  const double rise = 6.0 * std::tan(30.0 * std::numbers::pi / 180.0);
  const std::vector<std::array<double, 3>> section{{10, 0, 0}, {20, 0, 0}, {14, 0, rise}, {13, 0, 12}};
  VyrTestRegionTopology ring{VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, 2.0 * std::numbers::pi)};
  ASSERT_EQ(ring.built, S_OK);
  for (const unsigned char respect : {0, 1})
  {
    SCOPED_TRACE(respect ? "topology respected" : "topology free");
    VyrQelMsbSweepVolAnalysis analysis(&ring.Manager(), ring.Region(), respect);
    ASSERT_EQ(GrowSides(ring, analysis), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 4);
    const int bottom = SideAtHeight(analysis, 0.0);
    ASSERT_GE(bottom, 0);
    int flat = 0;
    for (int i = 0; i < 4; ++i)
      flat += analysis.GetSideDomain(i)->IsFlatRing() ? 1 : 0;
    EXPECT_EQ(flat, 2);
    ASSERT_EQ(analysis.IdentifyFourSides(), S_OK);
    EXPECT_EQ(analysis.GetSourceIndex(), bottom);
    const int target = analysis.GetTargetIndex();
    ASSERT_GE(target, 0);
    EXPECT_EQ(target, analysis.GetOppositeSide(4, bottom));
    EXPECT_FALSE(analysis.GetSideDomain(target)->IsFlatRing());
    const auto [low, high] = HeightRange(analysis.GetSideDomain(target));
    EXPECT_NEAR(low, rise, 1e-6);
    EXPECT_NEAR(high, 12.0, 1e-6);
  }
}

// The sides made on the domains that no side holds yet: a plate face of three loops raises the
// longest length to the length of all its loops, 120 around the block and 4π round each hole; the
// hole walls, rings of even width (the block's thickness), are too thin once that width exceeds
// 3 % of it (4.35).
TEST(SweepVolAnalysis, UnplacedHoleWallsAreJudgedAgainstTheWholeBoundaryOfThePlateFaces)
{
  VyrBodyBuilder::Hole left;
  left.x = 10.0;
  left.y = 10.0;
  left.diameter = 4.0;
  VyrBodyBuilder::Hole right = left;
  right.x = 30.0;
  for (const auto& [thickness, expected] : {std::pair{4.0, S_OK}, std::pair{4.5, E_FAIL}})
  {
    SCOPED_TRACE(thickness);
    VyrTestRegionTopology block{VyrBodyBuilder::DrilledBlock(40.0, 20.0, thickness, {left, right})};
    ASSERT_EQ(block.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&block.Manager(), block.Region(), 0);
    const VyrQelListOfTopologicalObject none;
    VyrQelHashPTab placed(8);
    double longest = 0.0;
    EXPECT_EQ(analysis.CreateUnplacedSideDomains(none, placed, longest), expected);
    EXPECT_NEAR(longest, 120.0 + 8.0 * std::numbers::pi, 1e-6);
  }
}

// Ends found by topology are oriented by their meshed faces first: a meshed cap becomes the source
// whichever it is. With no meshed face, ends whose areas differ by more than a third (a frustum's
// discs, radii 10 and 5) lower the quality of the analysis; equal ones do not.
TEST(SweepVolAnalysis, AMeshedEndBecomesTheSourceAndUnequalEndsLowerTheQuality)
{
  enum Meshed { None, Bottom, Top };
  const double pi = std::numbers::pi;
  const struct
  {
    const char* name;
    bool frustum;
    Meshed meshed;
    bool lowered;
  } cases[] = {
      {"cylinder, bottom meshed", false, Bottom, false},
      {"cylinder, top meshed", false, Top, false},
      {"cylinder, nothing meshed", false, None, false},
      {"frustum, nothing meshed", true, None, true},
      {"frustum, its wide end meshed", true, Bottom, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid(c.frustum ? VyrBodyBuilder::RevolvedPolygon({{0, 0, 0}, {10, 0, 0}, {5, 0, 20}, {0, 0, 20}},
                                                                           {0, 0, 0}, {0, 0, 1}, 2.0 * pi)
                                          : VyrBodyBuilder::Cylinder(10.0, 20.0));
    ASSERT_EQ(solid.built, S_OK);
    const VyrQelListOfTopologicalObject bottom = DomainsAt(solid, 0.0);
    const VyrQelListOfTopologicalObject top = DomainsAt(solid, 20.0);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    if (c.meshed != None)
    {
      ASSERT_EQ(analysis.SetMeshedDomains(c.meshed == Bottom ? bottom : top), S_OK);
    }
    ASSERT_EQ(analysis.IdentifyByTopology(), S_OK);
    ASSERT_GE(analysis.GetSourceIndex(), 0);
    ASSERT_GE(analysis.GetTargetIndex(), 0);
    EXPECT_EQ(analysis.HasMeshedEnd(), c.meshed != None ? 1 : 0);
    if (c.meshed != None)
    {
      EXPECT_TRUE(analysis.GetSideDomain(analysis.GetSourceIndex())->SameFaces(c.meshed == Bottom ? bottom : top));
    }
    EXPECT_EQ(analysis.VyrQelMsbVolAnalysis::GetQualityLevel() == 0, c.lowered);
  }
}

// Ends regrouped from the end candidates of a thin plate (its two caps) are oriented by their meshed
// faces: the more meshed cap is the source, and caps meshed alike leave the source to the first of the
// two new ends, even where the identification by side count took the second.
TEST(SweepVolAnalysis, RegroupedEndsMeshedAlikeTakeTheFirstAsSource)
{
  enum Meshed { Bottom = 1, Top = 2, Both = 3 };
  for (const Meshed meshed : {Bottom, Top, Both})
  {
    SCOPED_TRACE(meshed);
    VyrTestRegionTopology plate{VyrBodyBuilder::Box(60.0, 40.0, 4.0)};
    ASSERT_EQ(plate.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&plate.Manager(), plate.Region(), 0);
    ASSERT_EQ(GrowSides(plate, analysis), S_OK);
    VyrQelListOfTopologicalObject domains;
    if (meshed & Bottom)
      domains.Append(DomainsAt(plate, 0.0));
    if (meshed & Top)
      domains.Append(DomainsAt(plate, 4.0));
    ASSERT_EQ(analysis.SetMeshedDomains(domains), S_OK);
    ASSERT_EQ(analysis.IdentifyByEndClassification(1, -1, -1), S_OK);
    // The laterals come first, then the first new end, then the second.
    const int n = analysis.GetNumberOfSides();
    ASSERT_EQ(n, 6);
    const int first = n - 2;
    VyrQelMsbSideDomain* source = analysis.GetSideDomain(analysis.GetSourceIndex());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(analysis.GetSourceIndex() >= first && analysis.GetTargetIndex() >= first);
    if (meshed == Both)
      EXPECT_EQ(analysis.GetSourceIndex(), first);
    else
      EXPECT_TRUE(source->SameFaces(DomainsAt(plate, meshed == Bottom ? 0.0 : 4.0)));
  }
}

// The meshed fraction of an end counts domains: a meshed domain counts once however many faces it
// holds, so an end whose domains are all meshed scores 1. The box's bottom domain is given the top
// face too, as a domain holding two faces.
TEST(SweepVolAnalysis, TheMeshedFractionOfAnEndCountsItsDomainsNotTheirFaces)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(20.0, 10.0, 5.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* twoFaces = box.CapAt(0.0);
  VyrQelTopDomain* top = box.CapAt(5.0);
  VyrQelTopDomain* oneFace = nullptr;
  for (VyrQelTopDomain* domain : box.Domains())
    if (domain != twoFaces && domain != top)
      oneFace = domain;
  ASSERT_TRUE(twoFaces && top && oneFace);
  twoFaces->AddFace(top->GetIemeFace(0));
  ASSERT_EQ(twoFaces->GetNumberOfFaces(1), 2);
  ASSERT_EQ(oneFace->GetNumberOfFaces(1), 1);

  const struct
  {
    const char* name;
    std::vector<VyrQelTopDomain*> side;
    std::vector<VyrQelTopDomain*> meshed;
    double fraction;
  } cases[] = {
      {"one meshed domain of two faces", {twoFaces}, {twoFaces}, 1.0},
      {"both domains meshed", {twoFaces, oneFace}, {twoFaces, oneFace}, 1.0},
      {"the domain of two faces meshed", {twoFaces, oneFace}, {twoFaces}, 0.5},
      {"the domain of one face meshed", {twoFaces, oneFace}, {oneFace}, 0.5},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelMsbSweepVolAnalysis analysis(&box.Manager(), box.Region(), 0);
    VyrQelListOfTopologicalObject meshed;
    for (VyrQelTopDomain* domain : c.meshed)
      meshed.Append(domain);
    ASSERT_EQ(analysis.SetMeshedDomains(meshed), S_OK);
    VyrQelMsbSideDomain side(box.Region());
    for (VyrQelTopDomain* domain : c.side)
      ASSERT_EQ(side.AddFace(domain), S_OK);
    EXPECT_DOUBLE_EQ(analysis.GetGuideFaceRatio(&side), c.fraction);
  }
}

// A sweep continued from a lateral side of another sweep of the region takes that side as its source
// and the one side not touching it as its target: a box's wall sweeps to the wall opposite it. The
// cylinder's wall touches both caps and has nothing opposite it; a wall of a pentagonal prism has two
// walls apart from it.
TEST(SweepVolAnalysis, ASweepContinuedFromALateralOfAnotherSweepsToTheOneSideApartFromIt)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    const char* refusal;  // null when the continued sweep is found
  };
  const Case cases[] = {
      {"box", VyrBodyBuilder::Box(10.0, 20.0, 30.0), nullptr},
      {"cylinder", VyrBodyBuilder::Cylinder(5.0, 20.0), "no side lies opposite the given source"},
      {"pentagonal prism", VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 30.0),
       "two sides lie opposite the given source"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid(c.body);
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVol first(&solid.Manager(), solid.Region(), 0, 0, 0, 2.0);
    ASSERT_EQ(first.Compute(), S_OK);
    VyrQelMsbSweepVolAnalysis* firstAnalysis = first.GetAnalysis();
    VyrQelMsbSideDomain* wall = nullptr;
    VyrQelArrayOfPtr others;
    for (int k = 0; k < firstAnalysis->GetNumberOfSides(); ++k)
    {
      VyrQelMsbSideDomain* side = firstAnalysis->GetSideDomain(k);
      if (!wall && k != firstAnalysis->GetSourceIndex() && k != firstAnalysis->GetTargetIndex())
        wall = side;
      else
        others.Append(side);
    }
    ASSERT_TRUE(wall);

    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    const VyrTestDevLogCapture log;
    const HRESULT result = analysis.ComputeFromSweepVol(&first, wall, others, 0);
    if (c.refusal)
    {
      EXPECT_EQ(result, E_FAIL);
      EXPECT_TRUE(log.Holds(c.refusal)) << log.Text();
      continue;
    }
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(analysis.GetSourceIndex(), 0);
    VyrQelMsbSideDomain* source = analysis.GetSideDomain(0);
    VyrQelMsbSideDomain* target = analysis.GetSideDomain(analysis.GetTargetIndex());
    ASSERT_TRUE(source && target);
    EXPECT_TRUE(source->SameFaces(*wall->GetDomains()));
    EXPECT_FALSE(source->CommonEdge(target));
    EXPECT_NEAR(target->GetArea(), source->GetArea(), 1e-6 * source->GetArea());
  }
}

// Ends found on the first grouping of a triangular prism are ordered by their meshed faces: either cap,
// when meshed, becomes the source and marks the sweep as having a meshed end.
TEST(SweepVolAnalysis, AMeshedCapOfAPrismFoundOnItsFirstGroupingIsTheSource)
{
  for (const double meshedZ : {0.0, 30.0})
  {
    SCOPED_TRACE(meshedZ);
    VyrTestRegionTopology solid(VyrBodyBuilder::Prism(RegularPolygon(3, 10.0), 30.0));
    ASSERT_EQ(solid.built, S_OK);
    const VyrQelListOfTopologicalObject meshed = DomainsAt(solid, meshedZ);
    ASSERT_EQ(meshed.Size(), 1);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(analysis.SetMeshedDomains(meshed), S_OK);
    unsigned char grouped = 0;
    ASSERT_EQ(analysis.ComputeWithAngleRetries(grouped), S_OK);
    ASSERT_EQ(analysis.GetNumberOfSides(), 5);
    EXPECT_EQ(analysis.HasMeshedEnd(), 1);
    ASSERT_NE(analysis.GetSideDomain(analysis.GetSourceIndex()), nullptr);
    EXPECT_TRUE(analysis.GetSideDomain(analysis.GetSourceIndex())->SameFaces(meshed));
  }
}

// The side checks on the identified ends of a box: each lateral runs from the source to the target and an
// end does not; the ends pass the full validation; the block's laterals count as marked only when all
// four are. The five- and many-side rules refuse the six sides of a block and leave no ends named.
TEST(SweepVolAnalysis, TheSideChecksOfABlockHoldForItsLateralsAndTheOtherRulesRefuseIt)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
  ASSERT_EQ(analysis.Compute(), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  const int source = analysis.GetSourceIndex();
  const int target = analysis.GetTargetIndex();
  ASSERT_GE(source, 0);
  ASSERT_GE(target, 0);
  std::array<unsigned char, 6> marks{};
  for (int k = 0; k < 6; ++k)
  {
    const bool lateral = k != source && k != target;
    EXPECT_EQ(analysis.TouchesSourceAndTarget(analysis.GetSideDomain(k)), lateral) << k;
    marks[k] = lateral ? 1 : 0;
  }
  EXPECT_TRUE(analysis.ValidateSides(false));
  EXPECT_TRUE(analysis.ValidateSides(true));
  EXPECT_TRUE(analysis.AreLateralsMarked(marks, 6));
  const int lateral = (source == 0 || target == 0) ? ((source == 1 || target == 1) ? 2 : 1) : 0;
  marks[lateral] = 0;
  EXPECT_FALSE(analysis.AreLateralsMarked(marks, 6));

  EXPECT_EQ(analysis.IdentifyFiveSides(), E_FAIL);
  EXPECT_EQ(analysis.GetSourceIndex(), -1);
  EXPECT_EQ(analysis.GetTargetIndex(), -1);
  EXPECT_FALSE(analysis.TouchesSourceAndTarget(analysis.GetSideDomain(lateral)));
  EXPECT_FALSE(analysis.ValidateSides(false));
  EXPECT_EQ(analysis.IdentifyManySides(), E_FAIL);
}

// The rules by side count refuse groupings whose neighbour or loop counts do not fit them: a cap of a
// cylinder touches one side only, the caps of a pentagonal prism five.
TEST(SweepVolAnalysis, TheFiveSideRuleRefusesCapsOfOneOrOfFiveNeighbours)
{
  const struct
  {
    const char* name;
    VyrBody_var body;
    const char* message;
  } cases[] = {
      {"cylinder", VyrBodyBuilder::Cylinder(5.0, 20.0), "a side of five with other than three neighbours is not a ring"},
      {"pentagonal prism", VyrBodyBuilder::Prism(RegularPolygon(5, 10.0), 30.0),
       "a side of five has more than four neighbours"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid(c.body);
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    ASSERT_EQ(analysis.Compute(), S_OK);
    const VyrTestDevLogCapture log;
    EXPECT_EQ(analysis.IdentifyFiveSides(), E_FAIL);
    EXPECT_TRUE(log.Holds(c.message)) << log.Text();
    EXPECT_EQ(analysis.GetSourceIndex(), -1);
    EXPECT_EQ(analysis.GetTargetIndex(), -1);
  }
}

// The ends found by grouping must not differ in area by more than four times: frustums whose caps'
// areas stand as 4.2 to 1 are refused, as 3.9 to 1 kept.
TEST(SweepVolAnalysis, EndsFoundByGroupingMoreThanFourTimesApartInAreaAreRefused)
{
  const double pi = std::numbers::pi;
  for (const auto& [ratio, expected] : {std::pair{4.2, E_FAIL}, std::pair{3.9, S_OK}})
  {
    SCOPED_TRACE(ratio);
    const double wide = 10.0;
    const double narrow = wide / std::sqrt(ratio);
    VyrTestRegionTopology solid(VyrBodyBuilder::RevolvedPolygon({{0, 0, 0}, {wide, 0, 0}, {narrow, 0, 20}, {0, 0, 20}},
                                                                {0, 0, 0}, {0, 0, 1}, 2.0 * pi));
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVolAnalysis analysis(&solid.Manager(), solid.Region(), 0);
    unsigned char grouped = 0;
    const VyrTestDevLogCapture log;
    EXPECT_EQ(analysis.ComputeWithAngleRetries(grouped), expected);
    EXPECT_EQ(log.Holds("one sweep end is more than four times the other"), expected == E_FAIL) << log.Text();
    ASSERT_GE(analysis.GetSourceIndex(), 0);
    ASSERT_GE(analysis.GetTargetIndex(), 0);
  }
}
