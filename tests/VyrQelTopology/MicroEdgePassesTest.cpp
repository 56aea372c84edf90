// The micro-edge passes of the simplification: each configuration of a micro edge is resolved by
// an edit that leaves no micro edge and the same surface, and each vertex pair is tried 11 times.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrEQelTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopModifier.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Polygon = std::vector<std::array<double, 3>>;

// The topology size of the 40 x 20 plates is about 0.45: the micro edges are 0.1 long against a
// minimum size of 0.2 below it; the dangling chains and lenses are measured against 0.5.
constexpr double kSmallSize = 0.2;
constexpr double kMinimumSize = 0.5;

struct Configuration
{
  const char* name;
  std::vector<Polygon> faces;
  double area;
  // An edge inactivated before the pass, to leave a crack (all zero: none).
  double crack[4];
  // A vertex merged away before the pass: the two edges it joined, now inactive, stay connected to
  // their far ends (a negative x: none).
  double merged[2];
  int startDegrees[2];  // the degrees of the micro edge's ends, lower first
  double micro[4];      // the micro edge
};
// Three plates side by side, the middle one a sliver between x = 20 and x, under a plate across
// them all.
std::vector<Polygon> SliverUnderPlate(double x)
{
  return {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
          {{20, 0, 0}, {x, 0, 0}, {x, 10, 0}, {20, 10, 0}},
          {{x, 0, 0}, {40, 0, 0}, {40, 10, 0}, {x, 10, 0}},
          {{0, 10, 0}, {20, 10, 0}, {x, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}};
}
}  // namespace

// Each configuration holds one micro edge 0.1 long (the minimum size is 0.2): a dangling end
// meeting a straight chain or a junction, a piece of a straight side, a split side meeting a junction (also when
// that side was merged from two edges, so that inactive edges still meet the micro edge's end), a
// notch between two junctions. One pass at 30 degrees resolves each, and the surface is the same.
TEST(MicroEdgePasses, EachConfigurationLeavesNoMicroEdgeAndTheSameSurface)
{
  const Configuration cases[] = {
      {"dangling end on a straight chain",
       {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.1, 10, 0}, {20, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {20, 10, 0}, {20.1, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}},
       800.0,
       {0, 10, 20, 10},
       {-1, 0},
       {1, 2},
       {20, 10, 20.1, 10}},
      {"dangling end at a junction",
       {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.1, 10, 0}, {20, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {20, 10, 0}, {20.1, 10, 0}, {20.1, 20, 0}, {0, 20, 0}},
        {{20.1, 10, 0}, {40, 10, 0}, {40, 20, 0}, {20.1, 20, 0}}},
       800.0,
       {0, 10, 20, 10},
       {-1, 0},
       {1, 3},
       {20, 10, 20.1, 10}},
      {"piece of a straight side",
       {{{0, 0, 0}, {20, 0, 0}, {20.1, 0, 0}, {40, 0, 0}, {40, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}},
       800.0,
       {0, 0, 0, 0},
       {-1, 0},
       {2, 2},
       {20, 0, 20.1, 0}},
      {"split side meeting a junction",
       {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {0, 10, 0}, {0, 9.9, 0}}, {{0, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}},
       800.0,
       {0, 0, 0, 0},
       {-1, 0},
       {2, 3},
       {0, 9.9, 0, 10}},
      {"split side meeting a junction, the side merged from two edges",
       {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {0, 10, 0}, {0, 9.9, 0}, {0, 5, 0}},
        {{0, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}},
       800.0,
       {0, 0, 0, 0},
       {0, 5},
       {2, 3},
       {0, 9.9, 0, 10}},
      {"notch between two junctions",
       {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.1, 10, 0}, {20, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
        {{20.1, 10, 0}, {40, 10, 0}, {40, 20, 0}, {20.1, 20, 0}}},
       400.0 + 200.0 + 19.9 * 10.0,
       {0, 0, 0, 0},
       {-1, 0},
       {3, 3},
       {20, 10, 20.1, 10}},
  };
  for (const Configuration& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(test.faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    // The edits reach the modifier through the manager's own topology.
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    ASSERT_GT(manager.GetMeshSpecs()->GetMaxSize(), kSmallSize);
    if (test.crack[0] != test.crack[2])
    {
      VyrQelTopEdge* crack = ActiveEdgeBetween(manager, test.crack[0], test.crack[1], test.crack[2], test.crack[3]);
      ASSERT_NE(crack, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(built.modifier->InactivateEdge(crack, merged, 0, 0, nullptr), S_OK);
    }
    if (test.merged[0] >= 0.0)
    {
      VyrQelTopVertex* vertex = VertexAt(manager, test.merged[0], test.merged[1]);
      ASSERT_NE(vertex, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(vertex, wire, 1, nullptr), S_OK);
    }
    VyrQelTopEdge* micro = ActiveEdgeBetween(manager, test.micro[0], test.micro[1], test.micro[2], test.micro[3]);
    ASSERT_NE(micro, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    micro->GetCurrentVertices(start, end);
    const int low = std::min(start->GetDegree(0), end->GetDegree(0));
    const int high = std::max(start->GetDegree(0), end->GetDegree(0));
    EXPECT_EQ(low, test.startDegrees[0]);
    EXPECT_EQ(high, test.startDegrees[1]);
    ASSERT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 1);
    EXPECT_NEAR(ActiveDomainsArea(manager), test.area, 1e-6 * test.area);

    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    EXPECT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 30.0, 1, 0), S_OK);
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 0);
    EXPECT_NEAR(ActiveDomainsArea(manager), test.area, 1e-6 * test.area);
    ExpectTopologySound(manager);
  }
}

// An operator tries one vertex pair at most 11 times and answers -1 for objects that are not
// micro edges; the pass on a topology without micro edges edits nothing.
TEST(MicroEdgePasses, AVertexPairIsTriedElevenTimesAndOnlyMicroEdgesAreCandidates)
{
  const double c = 0.3 / std::sqrt(2.0);
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {c, 50, 0}, {0, 50 - c, 0}}), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopEdge* chamfer = ActiveEdgeBetween(manager, c, 50, 0, 50 - c);
  VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 100, 0);
  ASSERT_NE(chamfer, nullptr);
  ASSERT_NE(bottom, nullptr);

  VyrQelTopAreaOperMicroEdge oper;
  ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 0.5, 0), S_OK);
  double metric = 0.0;
  EXPECT_EQ(oper.GetMetric(chamfer, metric), S_OK);
  EXPECT_NEAR(metric, 0.3, 1e-6);
  oper.GetMetric(bottom, metric);
  EXPECT_EQ(metric, -1.0);
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* other = nullptr;
  chamfer->GetCurrentVertices(corner, other);
  oper.GetMetric(corner, metric);
  EXPECT_EQ(metric, -1.0);
  EXPECT_EQ(oper.Reset(corner, nullptr), E_FAIL);
  EXPECT_EQ(oper.Reset(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(oper.Execute(), E_UNEXPECTED);

  for (int attempt = 1; attempt <= 11; ++attempt)
    EXPECT_EQ(oper.Reset(chamfer, nullptr), S_OK) << attempt;
  EXPECT_EQ(oper.Reset(chamfer, nullptr), E_FAIL);
  // The other edges keep their own counts.
  EXPECT_EQ(oper.Reset(bottom, nullptr), S_OK);

  // A plate without micro edges is not edited at all.
  VyrTestBuiltTopology plain(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}), 5.0);
  ASSERT_EQ(plain.built, S_OK);
  plain.base.topology.SetAlgorithms(&plain.algorithms);
  plain.Manager().GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  const int edges = plain.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopAreaManagerSimplification areas(&plain.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  EXPECT_EQ(areas.SuppressMicroEdgeStep(2, "Micro_Edge1", 135.0, 1, 2), S_OK);
  EXPECT_EQ(plain.Active(VyrQelTopologicalDimension::Edge), edges);
  ExpectTopologySound(plain.Manager());
}

// A crack whose two inner pieces are 1 long (the bound is 4 x the width limit, 2.02) loses both in
// one call, the second once the first has left it dangling; the 18 long piece behind them stays.
TEST(MicroEdgePasses, ShortDanglingEdgesGoAsAChain)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {22, 10, 0}, {21, 10, 0}, {20, 10, 0}, {0, 10, 0}},
                                     {{0, 10, 0}, {20, 10, 0}, {21, 10, 0}, {22, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 0, 10, 20, 10), merged, 0, 0, nullptr), S_OK);
  ASSERT_NE(ActiveEdgeBetween(manager, 20, 10, 21, 10), nullptr);
  ASSERT_NE(ActiveEdgeBetween(manager, 21, 10, 22, 10), nullptr);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  ASSERT_NEAR(4.0 * areas.GetWidthLimit(), 2.02, 1e-9);
  EXPECT_EQ(areas.SuppressSmallEdges(), S_OK);
  EXPECT_EQ(ActiveEdgeBetween(manager, 20, 10, 21, 10), nullptr);
  EXPECT_EQ(ActiveEdgeBetween(manager, 21, 10, 22, 10), nullptr);
  EXPECT_NE(ActiveEdgeBetween(manager, 22, 10, 40, 10), nullptr);
  EXPECT_NEAR(ActiveDomainsArea(manager), 800.0, 1e-6 * 800.0);
  ExpectTopologySound(manager);
}

// A lens 40 long and 0.1 high on a plate: its two edges are equal within the tolerance, but only
// one is shared, so the lens is joined to the plate across that edge rather than merged.
TEST(MicroEdgePasses, ALensDomainJoinsItsNeighbour)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {0, 10, 0}},
                                                            {{0, 10, 0}, {40, 10, 0}, {20, 10.1, 0}}}),
                             5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, 40, 10, 20, 10.1);
  ASSERT_NE(side, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  side->GetCurrentVertices(start, end);
  VyrQelTopVertex* apex = std::fabs(start->GetPointOnSupport()->GetCoordinates()[1] - 10.1) < 1e-9 ? start : end;
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(built.modifier->InactivateVertex(apex, wire, 1, nullptr), S_OK);
  const int domains = built.Active(VyrQelTopologicalDimension::Domain);
  ASSERT_EQ(domains, 2);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopDomainContour* contour = nullptr;
  VyrQelTopDomain* lens = areas.GetNextSmallDomain(contour);
  ASSERT_NE(lens, nullptr);
  EXPECT_EQ(contour->GetNumberOfComponents(), 2);
  EXPECT_EQ(areas.CleanSmallDomains(), 0);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  EXPECT_NEAR(ActiveDomainsArea(manager), 400.0 + 2.0, 1e-6 * 402.0);
  EXPECT_EQ(areas.GetNextSmallDomain(contour), nullptr);
  ExpectTopologySound(manager);
}

// A plate 0.4 x 0.4 alone is a small domain with nothing to join: its treatment fails, the domain
// is not offered again, so the cleaning ends, merges nothing and leaves the plate as it was.
TEST(MicroEdgePasses, ASmallDomainWithoutNeighbourIsLeftAndTheCleaningEnds)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Rectangle(0.4, 0.4), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(areas.GetNextSmallDomain(contour), nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  EXPECT_EQ(areas.CleanSmallDomains(), 0);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_NEAR(ActiveDomainsArea(manager), 0.16, 1e-6 * 0.16);
  ExpectTopologySound(manager);
}

// A vertex closed onto the edge it stands on: the closing edge from it to the cut point has no
// length, and the vertex's own edge runs along the piece of the cut edge beside it, so the three
// make a flat triangle. Its straightest join is across the closing, but that would join it to its
// neighbour through a point and leave the two other sides as a slit of no width: one of those
// sides goes instead, and the closing edge stays for the micro-edge passes.
TEST(MicroEdgePasses, AFlatTriangleKeepsItsClosingOfNoLength)
{
  const double h = 1e-5;  // the closing: well under the scale factor's 0.0001
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets(
          {{{0, -10, 0}, {20, -10, 0}, {20, 0, 0}, {10.2, 0, 0}, {10, 0, 0}, {0, 0, 0}},
           {{10, 0, 0}, {10.2, 0, 0}, {10, h, 0}},
           {{0, 0, 0}, {10, 0, 0}, {10, h, 0}, {0, 5, 0}},
           {{10, h, 0}, {10.2, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 5, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  ASSERT_EQ(manager.GetMeshSpecs()->GetScaleFactor(), 1.0);
  VyrQelTopEdge* closing = ActiveEdgeBetween(manager, 10, 0, 10, h);
  ASSERT_NE(closing, nullptr);
  for (const auto& [x, y] : {std::pair{10.0, 0.0}, {10.2, 0.0}, {10.0, h}})
    ASSERT_EQ(VertexAt(manager, x, y)->GetDegree(0), 3);
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 4);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(areas.GetNextSmallDomain(contour), nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 3);
  EXPECT_EQ(areas.CleanSmallDomains(), 0);
  EXPECT_TRUE(closing->IsActive());
  const bool sideGone =
      !ActiveEdgeBetween(manager, 10, 0, 10.2, 0) || !ActiveEdgeBetween(manager, 10, h, 10.2, 0);
  EXPECT_TRUE(sideGone);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 3);
  EXPECT_NEAR(ActiveDomainsArea(manager), 400.0, 1e-6 * 400.0);
  ExpectTopologySound(manager);
}

// The bar of an H, 0.1 long between two strokes 0.1 apart, is the middle edge whatever became of
// the strokes: also when the lower left stroke was merged from two edges, whose inactive piece
// still meets the bar's end.
TEST(MicroEdgePasses, TheBarOfAnHIsFoundAlsoWhenAStrokeWasMerged)
{
  for (const bool merge : {false, true})
  {
    SCOPED_TRACE(merge ? "merged stroke" : "plain strokes");
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 5, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20.1, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20.1, 20, 0}, {20.1, 10, 0}},
                                       {{20, 0, 0}, {20.1, 0, 0}, {20.1, 10, 0}, {20, 10, 0}, {20, 5, 0}},
                                       {{20, 10, 0}, {20.1, 10, 0}, {20.1, 20, 0}, {20, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    if (merge)
    {
      VyrQelTopVertex* vertex = VertexAt(manager, 20, 5);
      ASSERT_NE(vertex, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(vertex, wire, 1, nullptr), S_OK);
    }
    VyrQelTopEdge* bar = ActiveEdgeBetween(manager, 20, 10, 20.1, 10);
    ASSERT_NE(bar, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    bar->GetCurrentVertices(start, end);
    ASSERT_EQ(start->GetDegree(0), 3);
    ASSERT_EQ(end->GetDegree(0), 3);
    VyrQelListOfTopologicalObject scratch;
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::InactivateHConfigEdge(bar, 1.0, scratch), 1);
    // A bar longer than the limit is no micro edge to take out.
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::InactivateHConfigEdge(bar, 0.05, scratch), 0);
  }
}

// A sliver face between two plates runs up to a plate across their tops: the micro edge on top of
// the sliver meets two junctions, and with the option to cut there, one side of the sliver is cut
// below the top (by the smaller of the minimum size and twice the micro edge's length) and the
// micro edge's vertex shifts there. A micro edge of 0.3 minimum sizes goes the direct way; one of
// 0.8 minimum sizes, square at both ends, takes the new treatment that also moves its other vertex
// along the merged top. Either way the top of the sliver holds no micro edge any more and the
// surface is the same, whether the sheet's free border is counted as its external contour (an open
// sheet, where the new treatment also asks that the sliver's two sides run the same way) or not
// (taken as closed).
TEST(MicroEdgePasses, AMicroEdgeBetweenTwoJunctionsShiftsAlongTheSideItCuts)
{
  for (const auto& [ratio, externalContours] : {std::pair{0.3, -1}, {0.8, -1}, {0.3, 1}, {0.8, 1}})
  {
    SCOPED_TRACE(ratio);
    SCOPED_TRACE(externalContours);
    const double w = ratio * kSmallSize;
    const double x = 20.0 + w;
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(SliverUnderPlate(x)), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    manager.SetNumberOfExternalContours(externalContours);
    const VyrQelTopEdge* top = ActiveEdgeBetween(manager, 20, 10, x, 10);
    ASSERT_NE(top, nullptr);
    const unsigned tag = top->GetTag();
    const double area = ActiveDomainsArea(manager);
    // The sliver's top and its bottom on the free boundary, which nothing can take.
    ASSERT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 2);

    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    VyrTrace* print = VyrQelTraceServices::_Print;
    const bool wasActive = print->IsActive();
    print->SetActive(true);
    print->StartCapture();
    EXPECT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 30.0, 1, 2), S_OK);
    const std::string printed = print->GetCapture();
    print->ClearCapture();
    print->WriteToStandardOutput();
    print->SetActive(wasActive);

    const std::string shifted = "-Simplification of edge " + std::to_string(tag) + " and configuration ";
    const size_t at = printed.find(shifted);
    ASSERT_NE(at, std::string::npos) << printed;
    const int configuration = std::stoi(printed.substr(at + shifted.size()));
    EXPECT_TRUE(configuration == 16 || configuration == 32) << configuration;
    EXPECT_EQ(printed.find("New treatment for micro-edge:" + std::to_string(tag)) != std::string::npos, ratio > 0.5)
        << printed;
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 1);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}

// The shift of a micro edge between two junctions looks, in the domain contours it shares with the
// edge it cuts, for the edge on the far side of the micro edge. With those contours no longer active
// there is none: the developer log gets the quoted text with its file, line and result code, and the
// shift fails before it edits anything.
TEST(MicroEdgePasses, AShiftThatFindsNoEdgeBeyondTheMicroEdgeIsLoggedAndFails)
{
  const double x = 20.0 + 0.8 * kSmallSize;
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(SliverUnderPlate(x)), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
  VyrQelTopEdge* top = ActiveEdgeBetween(manager, 20, 10, x, 10);
  ASSERT_NE(top, nullptr);

  VyrQelTopAreaOperMicroEdge oper;
  ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 30.0 * std::numbers::pi / 180.0, 2), S_OK);
  ASSERT_EQ(oper.Reset(top, nullptr), S_OK);
  const std::uint32_t configuration = oper.DetectConfiguration();
  ASSERT_TRUE(configuration == 0x10 || configuration == 0x20) << configuration;

  VyrQelListOfTopologicalObject contours;
  ASSERT_EQ(top->GetConnected(VyrQelTopologicalDimension::DomainContour, contours, 0, 0), S_OK);
  std::vector<VyrQelTopologicalObject*> cleared;
  for (int i = 0; i < contours.Size(); ++i)
    if (VyrQelTopologicalObject* contour = contours.GetAt(i); contour && contour->HasStatus(VyrQelTopStatus::Active))
    {
      contour->SetNotFlag(VyrQelTopStatus::Active);
      cleared.push_back(contour);
    }
  ASSERT_FALSE(cleared.empty());
  const int micro = VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0);

  const VyrTestDevLogCapture log;
  EXPECT_EQ(oper.ExecuteConfiguration(configuration), E_FAIL);
  EXPECT_EQ(log.Count("\"Invalid NULL otherEdge\""), 1) << log.Text();
  EXPECT_TRUE(log.Holds("VyrQelTopAreaOperMicroEdgeExecution.cpp(")) << log.Text();
  EXPECT_TRUE(top->IsActive());
  EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), micro);
  for (VyrQelTopologicalObject* contour : cleared)
    contour->SetFlag(VyrQelTopStatus::Active);
  ExpectTopologySound(manager);
}

// The sliver's top between two junctions again, over a row of plates only 0.1 high: the sides that
// run down from its ends, the edges to cut at those junctions, are shorter than the cut length
// (the smaller of the minimum size and twice the micro edge's 0.06), and neither has an end where
// only two edges meet, so one of them is taken whole, the one at the second end on a tie. Its
// inactivation joins the sliver to its neighbour, and its vertex on the micro edge goes with it,
// which takes the micro edge into the side beyond.
TEST(MicroEdgePasses, AMicroEdgeOverShortSidesTakesOneSideWhole)
{
  constexpr double kLow = 0.1;
  const double x = 20.0 + 0.3 * kSmallSize;
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, kLow, 0}, {0, kLow, 0}},
                                                            {{20, 0, 0}, {x, 0, 0}, {x, kLow, 0}, {20, kLow, 0}},
                                                            {{x, 0, 0}, {40, 0, 0}, {40, kLow, 0}, {x, kLow, 0}},
                                                            {{0, kLow, 0}, {20, kLow, 0}, {x, kLow, 0}, {40, kLow, 0},
                                                             {40, 20, 0}, {0, 20, 0}}}),
                             5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
  VyrQelTopEdge* top = ActiveEdgeBetween(manager, 20, kLow, x, kLow);
  VyrQelTopEdge* sides[2] = {ActiveEdgeBetween(manager, 20, 0, 20, kLow), ActiveEdgeBetween(manager, x, 0, x, kLow)};
  ASSERT_TRUE(top && sides[0] && sides[1]);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  top->GetCurrentVertices(start, end);
  ASSERT_EQ(start->GetDegree(0), 3);
  ASSERT_EQ(end->GetDegree(0), 3);
  double xyz[3] = {0.0, 0.0, 0.0};
  end->GetCoor(xyz);
  VyrQelTopEdge* atSecond = std::fabs(xyz[0] - x) < 1e-9 ? sides[1] : sides[0];
  const int domains = built.Active(VyrQelTopologicalDimension::Domain);
  const double area = ActiveDomainsArea(manager);

  VyrQelTopAreaOperMicroEdge oper;
  ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 30.0 * std::numbers::pi / 180.0, 2), S_OK);
  ASSERT_EQ(oper.Reset(top, nullptr), S_OK);
  ASSERT_EQ(oper.DetectConfiguration(), 0x8u);
  EXPECT_EQ(oper.ExecuteConfiguration(0x8), S_OK);
  EXPECT_FALSE(atSecond->IsActive());
  EXPECT_TRUE((atSecond == sides[0] ? sides[1] : sides[0])->IsActive());
  EXPECT_FALSE(end->IsActive());
  EXPECT_TRUE(start->IsActive());
  // The micro edge now lies in one current edge with the side beyond its second end.
  VyrQelListOfTopologicalObject current;
  top->GetCurrentEdges(2, current, nullptr);
  ASSERT_EQ(current.Size(), 1);
  EXPECT_NEAR(static_cast<VyrQelTopEdge*>(current.GetAt(0))->GetLengthOnTess(), atSecond == sides[1] ? 20.0 : x,
              1e-6);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  ExpectTopologySound(manager);
}

// A round hole 0.06 across in a plate is two half circles 0.094 long, micro edges whose two ends
// both run on straight, so both ends could go; but they are the two vertices of one loop of two
// edges, so only the flatter one goes. The hole is then one
// closed free edge as long as both halves, which nothing takes.
TEST(MicroEdgePasses, ATinyRoundHoleLosesOnlyItsFlatterVertex)
{
  constexpr double kRadius = 0.03;
  VyrTestBuiltTopology built(VyrBodyBuilder::RectangleWithHole(40.0, 20.0, kRadius), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
  std::vector<VyrQelTopEdge*> halves;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetLengthOnTess() < 1.0)
      halves.push_back(edge);
  ASSERT_EQ(halves.size(), 2u);
  const double area = ActiveDomainsArea(manager);

  VyrQelTopAreaOperMicroEdge oper;
  ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 30.0 * std::numbers::pi / 180.0, 0), S_OK);
  // Each half names the end where the hole turns least, its first end on a tie.
  std::vector<VyrQelTopVertex*> going;
  std::uint32_t first = 0;
  for (VyrQelTopEdge* half : halves)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    half->GetCurrentVertices(start, end);
    ASSERT_EQ(start->GetDegree(0), 2);
    ASSERT_EQ(end->GetDegree(0), 2);
    const double atStart = start->GetAngle(halves[0], halves[1], -1.0, 0, 0, 0);
    const double atEnd = end->GetAngle(halves[0], halves[1], -1.0, 0, 0, 0);
    ASSERT_EQ(oper.Reset(half, nullptr), S_OK);
    const std::uint32_t configuration = oper.DetectConfiguration();
    EXPECT_EQ(configuration, atEnd <= atStart ? 0x1u : 0x2u);
    going.push_back(configuration == 0x1 ? start : end);
    if (!first)
      first = configuration;
  }

  ASSERT_EQ(oper.Reset(halves[0], nullptr), S_OK);
  EXPECT_EQ(oper.ExecuteConfiguration(first), S_OK);
  EXPECT_FALSE(going[0]->IsActive());
  VyrQelListOfTopologicalObject hole;
  halves[0]->GetCurrentEdges(2, hole, nullptr);
  ASSERT_EQ(hole.Size(), 1);
  auto* closed = static_cast<VyrQelTopEdge*>(hole.GetAt(0));
  EXPECT_TRUE(closed->IsLoop());
  EXPECT_NEAR(closed->GetLengthOnTess(), halves[0]->GetLengthOnTess() + halves[1]->GetLengthOnTess(), 1e-6);
  ASSERT_EQ(oper.Reset(closed, nullptr), S_OK);
  EXPECT_EQ(oper.DetectConfiguration(), 0u);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  ExpectTopologySound(manager);
}

// A micro edge on the side two faces share, beside a square apart: the pass resolves it when only the
// square is left out of the simplification, and leaves it when both faces that share it are left out.
// With one of them left out it still leaves a sound topology and the same surface.
TEST(MicroEdgePasses, AMicroEdgeWhoseDomainsAreAllLeftOutIsNoCandidate)
{
  const std::vector<Polygon> faces = {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.1, 10, 0}, {20, 10, 0}, {0, 10, 0}},
                                      {{0, 10, 0}, {20, 10, 0}, {20.1, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}},
                                      {{50, 0, 0}, {60, 0, 0}, {60, 10, 0}, {50, 10, 0}}};
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 2>> leftOut;  // a point inside each face left out
    int microEdgesAfter;          // -1: not counted
  };
  const Case cases[] = {{"the square left out", {{55.0, 5.0}}, 0},
                        {"both faces of the micro edge left out", {{10.0, 5.0}, {30.0, 15.0}}, 1},
                        {"one face of the micro edge left out", {{10.0, 5.0}}, -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    ASSERT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 1);
    const double area = ActiveDomainsArea(manager);
    VyrQelListOfTopologicalObject leftOut(1);
    for (const auto& [x, y] : c.leftOut)
      for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
      {
        VyrMathBox box;
        domain->Get3DBoundingBox(box, 0.0);
        if (domain->IsActive() && box.GetLow()[0] < x && x < box.GetHigh()[0] && box.GetLow()[1] < y &&
            y < box.GetHigh()[1])
          leftOut.Append(domain);
      }
    ASSERT_EQ(leftOut.Size(), static_cast<int>(c.leftOut.size()));
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(&leftOut), S_OK);
    EXPECT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 30.0, 1, 0), S_OK);
    if (c.microEdgesAfter >= 0)
    {
      EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), c.microEdgesAfter);
    }
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}

// A micro edge on the side of a hole between two junctions: the square hole of a 40 x 40 plate has a
// piece 0.1 long on its left side, where the edges from (0, 20) and from (0, 40) meet it, so that a
// face of three stands between them. Of the two edges beside it in that face, both flat and free to
// go, the shorter is taken out: the face joins the one below, the piece becomes part of the hole's
// side, no micro edge is left and the surface is the same.
TEST(MicroEdgePasses, AMicroEdgeOfAHoleBetweenTwoJunctionsTakesOutTheShorterEdgeBesideIt)
{
  const std::vector<Polygon> faces = {
      {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {25, 20, 0}, {25, 15, 0}, {15, 15, 0}, {15, 20, 0}, {0, 20, 0}},
      {{0, 20, 0}, {15, 20, 0}, {15, 20.1, 0}, {0, 40, 0}},
      {{0, 40, 0}, {15, 20.1, 0}, {15, 25, 0}, {25, 25, 0}, {25, 20, 0}, {40, 20, 0}, {40, 40, 0}}};
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0, nullptr, /*holeContours=*/true);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
  VyrQelTopEdge* micro = ActiveEdgeBetween(manager, 15, 20, 15, 20.1);
  ASSERT_NE(micro, nullptr);
  ASSERT_TRUE(micro->IsFree());
  ASSERT_TRUE(micro->IsInHoleContour(0));
  for (VyrQelTopVertex* end : {VertexAt(manager, 15, 20), VertexAt(manager, 15, 20.1)})
  {
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->GetDegree(0), 3);
  }
  ASSERT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 1);
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 3);
  const double area = ActiveDomainsArea(manager);
  EXPECT_NEAR(area, 1500.0, 1e-6 * 1500.0);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  EXPECT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 30.0, 1, 0), S_OK);
  EXPECT_EQ(ActiveEdgeBetween(manager, 0, 20, 15, 20), nullptr);
  EXPECT_NE(ActiveEdgeBetween(manager, 0, 40, 15, 20.1), nullptr);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 0);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  ExpectTopologySound(manager);
}

// A floor with a slot 0.1 wide and 10 deep, walled on its three sides by walls that lean out at
// half a unit per unit of height: the walls along the slot start 0.1 apart and face away from each
// other, so the sheet turns back over the slot's bottom edge, seen from the floor. That micro edge
// between two junctions is then no collapse candidate (it is longer than a tenth of the minimum
// size). Seen from the end wall the slot's sides have already parted, so the floor alone decides.
TEST(MicroEdgePasses, TheBottomOfANarrowWalledSlotIsNotCollapsed)
{
  const std::vector<Polygon> faces = {
      {{20.1, 10, 0}, {20.1, 20, 0}, {22.6, 20, 5}, {22.6, 10, 5}},
      {{20, 20, 0}, {20, 10, 0}, {17.5, 10, 5}, {17.5, 20, 5}},
      {{20, 10, 0}, {20.1, 10, 0}, {22.6, 10, 5}, {17.5, 10, 5}},
      {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20.1, 20, 0}, {20.1, 10, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}}};
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  // The slot's bottom on the floor, not the top of its end wall above it.
  VyrQelTopEdge* bottom = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && end && start->GetPointOnSupport()->GetCoordinates()[2] == 0.0 &&
        end->GetPointOnSupport()->GetCoordinates()[2] == 0.0 && std::fabs(edge->GetLengthOnTess() - 0.1) < 1e-6)
      bottom = edge;
  }
  ASSERT_NE(bottom, nullptr);
  ASSERT_EQ(bottom->GetDegree(0), 2);
  for (VyrQelTopVertex* corner : {VertexAt(manager, 20, 10), VertexAt(manager, 20.1, 10)})
  {
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->GetDegree(0), 3);
  }

  VyrQelTopAreaOperMicroEdge oper;
  ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 0.5, 0), S_OK);
  ASSERT_EQ(oper.Reset(bottom, nullptr), S_OK);
  EXPECT_EQ(oper.DetectConfiguration(), 0u);
  ExpectTopologySound(manager);
}

// A micro edge 0.005 long from a corner of 20 degrees to a junction, along the free bottom of a
// triangle split by the edge from the junction to the corner's other side: the corner cannot go and
// the edge is too short to collapse there, so the chain at the corner is searched; the corner's
// other edge is free and so is the junction's edge along the bottom, which gives no edge to cut
// across, and the pass leaves the topology as it was.
TEST(MicroEdgePasses, AMicroEdgeFromASharpCornerToAJunctionOnTheFreeBoundaryIsLeft)
{
  const double degrees = 20.0 * std::numbers::pi / 180.0;
  const std::array<double, 3> split{10.0 * std::cos(degrees), 10.0 * std::sin(degrees), 0.0};
  const std::array<double, 3> apex{40.0 * std::cos(degrees), 40.0 * std::sin(degrees), 0.0};
  const std::vector<Polygon> faces = {{{0, 0, 0}, {0.005, 0, 0}, split}, {{0.005, 0, 0}, {40, 0, 0}, apex, split}};
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0, nullptr, /*holeContours=*/true);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
  VyrQelTopEdge* micro = ActiveEdgeBetween(manager, 0, 0, 0.005, 0);
  ASSERT_NE(micro, nullptr);
  ASSERT_EQ(VertexAt(manager, 0, 0)->GetDegree(0), 2);
  ASSERT_EQ(VertexAt(manager, 0.005, 0)->GetDegree(0), 3);
  ASSERT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 1);
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);
  const double area = ActiveDomainsArea(manager);
  EXPECT_NEAR(area, 800.0 * std::sin(degrees), 1e-6 * area);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  EXPECT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 30.0, 1, 0), S_OK);
  EXPECT_TRUE(micro->IsActive());
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  ExpectTopologySound(manager);
}

// A disc 0.3 across in a plate 20 x 20, whose circle, split in two halves by the modeller, is made
// one closed edge again by merging away one of its two vertices: a domain whose contour is that one
// edge. Its two halves do not lie on each other, so it is joined to the plate across the circle.
TEST(MicroEdgePasses, ASmallDiscBoundedByOneEdgeJoinsThePlateAroundIt)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::RectangleWithDiscGrid(1, 20.0, 0.3), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelTopVertex* onCircle = nullptr;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    if (vertex->IsActive() && std::hypot(xyz[0] - 10.0, xyz[1] - 10.0) < 0.2)
      onCircle = vertex;
  }
  ASSERT_NE(onCircle, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(built.modifier->InactivateVertex(onCircle, wire, 1, nullptr), S_OK);
  const double area = ActiveDomainsArea(manager);
  EXPECT_NEAR(area, 400.0, 1e-3);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(areas.GetNextSmallDomain(contour), nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 1);
  EXPECT_EQ(areas.CleanSmallDomains(), 0);  // the count of merges: the disc went by an inactivation
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  EXPECT_EQ(areas.GetNextSmallDomain(contour), nullptr);
  ExpectTopologySound(manager);
}

// The top of a sliver between two plates, under a plate across them all: a micro edge between two
// junctions that two faces share. It collapses, but not beside an edge that holds a lock of either
// kind, permanent or temporary, while it holds none itself.
TEST(MicroEdgePasses, AMicroEdgeBesideALockedEdgeOfEitherKindDoesNotCollapse)
{
  const double x = 20.0 + 0.5 * kSmallSize;
  const std::vector<Polygon> faces = SliverUnderPlate(x);
  const struct
  {
    const char* name;
    int lock;
  } cases[] = {{"no lock", 0},
               {"permanent lock", static_cast<int>(VyrQelTopStatus::PermanentlyLocked)},
               {"temporary lock", static_cast<int>(VyrQelTopStatus::TemporarilyLocked)}};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    VyrQelTopEdge* beside = ActiveEdgeBetween(manager, x, 10, 40, 10);
    ASSERT_NE(beside, nullptr);
    if (test.lock)
      beside->SetFlag(test.lock);
    const double area = ActiveDomainsArea(manager);
    // The sliver's top and its bottom on the free boundary.
    ASSERT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 2);

    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    EXPECT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 30.0, 1, 0), S_OK);
    const bool kept = test.lock != 0;
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), kept ? 1 : 0);
    EXPECT_EQ(ActiveEdgeBetween(manager, 20, 10, x, 10) != nullptr, kept);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}

// The small-edge suppression of the surface topology: the notch's edge of 1 is a micro edge below a
// simplification size of 2, and goes with its end on the straight side, which is the one vertex of
// the edge that may go (the other is the square's corner); below a size of 0.5 it stays.
TEST(MicroEdgePasses, TheSmallEdgeSuppressionTakesTheStraightEndOfAMicroEdge)
{
  for (const double size : {2.0, 0.5})
  {
    SCOPED_TRACE(size);
    BuiltPart part = BuiltPart::FromBody(NotchedSquare(), 5.0);
    ASSERT_EQ(part.built, S_OK);
    auto* topology = dynamic_cast<VyrEQelTopology*>(part.topology);
    ASSERT_TRUE(topology);
    VyrQelTopManager& manager = *part.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(size);
    ASSERT_NE(VertexAt(manager, 30.0, 1.0), nullptr);
    EXPECT_EQ(topology->SuppressSmallEdges(0), S_OK);
    const bool suppressed = size > 1.0;
    EXPECT_EQ(VertexAt(manager, 30.0, 1.0) == nullptr, suppressed);
    EXPECT_NE(VertexAt(manager, 30.0, 0.0), nullptr);
    EXPECT_EQ(ActiveEdgeBetween(manager, 30, 0, 30, 30) != nullptr, suppressed);
    EXPECT_NEAR(ActiveDomainsArea(manager), 900.0, 1e-6 * 900.0);
    ExpectTopologySound(manager);
  }
}

// Asked to look at the partitions, the small-edge suppression leaves a micro edge whose studio
// partition is fully meshed; one whose partition is empty goes, as every micro edge does when the
// partitions are not looked at.
TEST(MicroEdgePasses, TheSmallEdgeSuppressionLeavesAMicroEdgeOfAMeshedPartitionWhenAsked)
{
  const struct
  {
    unsigned char checkPartitions;
    VyrQelStMeshState state;
    bool suppressed;
  } cases[] = {{1, VyrQelStMeshMeshed, false}, {1, VyrQelStMeshEmpty, true}, {0, VyrQelStMeshMeshed, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "check " << int{c.checkPartitions} << ", mesh state " << c.state);
    BuiltPart part = BuiltPart::FromBody(NotchedSquare(), 5.0);
    ASSERT_EQ(part.built, S_OK);
    auto* topology = dynamic_cast<VyrEQelTopology*>(part.topology);
    ASSERT_TRUE(topology);
    VyrQelTopManager& manager = *part.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(2.0);
    VyrQelTopEdge* notch = ActiveEdgeBetween(manager, 30, 0, 30, 1);
    ASSERT_NE(notch, nullptr);

    VyrTestStudio studio;
    VyrQelExtIStPartition1D* partition = studio.AddLinePartition(notch->GetTag());
    ASSERT_NE(partition, nullptr);
    partition->SetMeshState(c.state);
    VyrIQelStPartitionManager* own = manager.GetPartitionManager();
    if (own)
      own->AddRef();
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[notch->GetTag()] = partition;
    manager.SetPartitionManager(partitions);
    partitions->Release();

    EXPECT_EQ(topology->SuppressSmallEdges(c.checkPartitions), S_OK);
    manager.SetPartitionManager(own);
    if (own)
      own->Release();
    EXPECT_EQ(VertexAt(manager, 30.0, 1.0) == nullptr, c.suppressed);
    EXPECT_EQ(ActiveEdgeBetween(manager, 30, 0, 30, 30) != nullptr, c.suppressed);
    ExpectTopologySound(manager);
  }
}

// The simplification's pre-processing lists the domains whose studio partition is fully meshed,
// the ones the simplification must keep away from, and no other.
TEST(MicroEdgePasses, ThePreProcessingListsTheDomainsOfMeshedPartitions)
{
  for (const VyrQelStMeshState state : {VyrQelStMeshMeshed, VyrQelStMeshEmpty})
  {
    SCOPED_TRACE(state);
    BuiltPart part = BuiltPart::FromBody(NotchedSquare(), 5.0);
    ASSERT_EQ(part.built, S_OK);
    auto* topology = dynamic_cast<VyrEQelTopology*>(part.topology);
    ASSERT_TRUE(topology);
    VyrQelTopManager& manager = *part.Manager();
    VyrQelTopDomain* domain = manager.GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    ASSERT_TRUE(domain->IsActive());

    VyrTestStudio studio;
    VyrQelExtIStPartition2D* partition = studio.AddFacePartition(domain->GetTag());
    ASSERT_NE(partition, nullptr);
    partition->SetMeshState(state);
    VyrIQelStPartitionManager* own = manager.GetPartitionManager();
    if (own)
      own->AddRef();
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[domain->GetTag()] = partition;
    manager.SetPartitionManager(partitions);
    partitions->Release();

    VyrQelListOfTopologicalObject objects;
    objects.Append(manager.GetFirstEdge());  // emptied first
    EXPECT_EQ(topology->PreProcessSimplification(objects), S_OK);
    manager.SetPartitionManager(own);
    if (own)
      own->Release();
    if (state == VyrQelStMeshMeshed)
    {
      ASSERT_EQ(objects.Size(), 1);
      EXPECT_EQ(objects.GetAt(0), domain);
    }
    else
      EXPECT_EQ(objects.Size(), 0);
    ExpectTopologySound(manager);
  }
}

// The circle of a disc 0.3 across, made one closed edge 0.94 long: a micro edge when three times
// the threshold exceeds its length, or else when the threshold exceeds its diameter, and not when
// it is longer than twice the size limit.
TEST(MicroEdgePasses, AClosedEdgeIsMicroByItsLengthOrItsDiameter)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::RectangleWithDiscGrid(1, 20.0, 0.3), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopVertex* onCircle = nullptr;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    if (vertex->IsActive() && std::hypot(xyz[0] - 10.0, xyz[1] - 10.0) < 0.2)
      onCircle = vertex;
  }
  ASSERT_NE(onCircle, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(built.modifier->InactivateVertex(onCircle, wire, 1, nullptr), S_OK);
  VyrQelTopEdge* circle = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->HasStatus(VyrQelTopStatus::Active) && edge->HasStatus(VyrQelTopStatus::External) &&
        edge->IsLoop())
      circle = edge;
  ASSERT_NE(circle, nullptr);
  ASSERT_NEAR(circle->GetLengthOnTess(), 0.3 * std::numbers::pi, 0.01);

  const struct
  {
    double threshold;
    double sizeLimit;
    bool micro;
  } cases[] = {{0.35, 5.0, true}, {0.305, 5.0, true}, {0.29, 5.0, false}, {0.35, 0.4, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.threshold);
    SCOPED_TRACE(c.sizeLimit);
    EXPECT_EQ(VyrQelTopAreaOperMicroEdge::IsMicroEdge(circle, c.threshold, c.sizeLimit), c.micro);
  }
}

// A triangle 1 wide and 0.3 high on the free bottom of a plate, its apex inside the plate, where
// only its two sides meet: a small domain whose one corner of degree 2 decides its cleaning. Both
// sides at that corner go, so the triangle joins the plate; its base stays as the plate's border,
// which its two ends, left with two edges each, no longer cut.
TEST(MicroEdgePasses, ASmallTriangleWithOneCornerOfDegreeTwoLosesBothSidesAtIt)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets(
          {{{0, 0, 0}, {20, 0, 0}, {20.5, 0.3, 0}, {21, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}},
           {{20, 0, 0}, {21, 0, 0}, {20.5, 0.3, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  manager.GetMeshSpecs()->SetDebugTopologySize(5.0);
  VyrQelTopVertex* apex = VertexAt(manager, 20.5, 0.3);
  ASSERT_NE(apex, nullptr);
  ASSERT_EQ(apex->GetDegree(0), 2);
  for (const auto& [x, y] : {std::pair{20.0, 0.0}, {21.0, 0.0}})
    ASSERT_EQ(VertexAt(manager, x, y)->GetDegree(0), 3);
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 2);
  const double area = ActiveDomainsArea(manager);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelTopDomainContour* contour = nullptr;
  ASSERT_NE(areas.GetNextSmallDomain(contour), nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 3);
  EXPECT_EQ(areas.CleanTriangleMicroDomains(contour), 2);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(ActiveEdgeBetween(manager, 20, 0, 20.5, 0.3), nullptr);
  EXPECT_EQ(ActiveEdgeBetween(manager, 20.5, 0.3, 21, 0), nullptr);
  EXPECT_NE(ActiveEdgeBetween(manager, 0, 0, 40, 0), nullptr);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  EXPECT_EQ(areas.GetNextSmallDomain(contour), nullptr);
  ExpectTopologySound(manager);
}

// The notch between two junctions, its micro edge bound to an operator and a configuration word
// executed as given: a collapse bit names the vertex that stays (the first, the second, or both
// moving to one), a word that edits nothing, a linked edge that was never found, and an operator
// without an edge fail and leave the micro edge in place.
TEST(MicroEdgePasses, AConfigurationIsExecutedAsItsWordSaysAndNothingDoneIsAFailure)
{
  struct Case
  {
    std::uint32_t configuration;
    bool bound;
    HRESULT result;
    int executed;
    int collapsed;
    double kept;  // the weight of the second vertex in the position of the vertex left (-1: none)
  };
  const Case cases[] = {
      {0x100, true, S_OK, 1, 1, 0.0}, {0x200, true, S_OK, 1, 1, 1.0}, {0x400, true, S_OK, 1, 1, 0.5},
      {0x0, true, E_FAIL, 0, 0, -1.0}, {0x8, true, E_FAIL, 1, 0, -1.0}, {0x4, false, E_FAIL, 0, 0, -1.0},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.configuration);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.1, 10, 0}, {20, 10, 0}, {0, 10, 0}},
                                       {{0, 10, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20.1, 10, 0}, {40, 10, 0}, {40, 20, 0}, {20.1, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    VyrQelTopEdge* micro = ActiveEdgeBetween(manager, 20, 10, 20.1, 10);
    ASSERT_NE(micro, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    micro->GetCurrentVertices(start, end);
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    start->GetCoor(a);
    end->GetCoor(b);

    VyrQelTopAreaOperMicroEdge oper;
    ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 30.0 * std::numbers::pi / 180.0, 0), S_OK);
    if (test.bound)
    {
      ASSERT_EQ(oper.Reset(micro, nullptr), S_OK);
    }
    EXPECT_EQ(oper.ExecuteConfiguration(test.configuration), test.result);
    EXPECT_EQ(oper.GetExecutedCount(), test.executed);
    EXPECT_EQ(oper.GetCollapsedCount(), test.collapsed);
    EXPECT_EQ(oper.GetSucceededCount(), test.collapsed);
    EXPECT_EQ(ActiveEdgeBetween(manager, a[0], 10.0, b[0], 10.0) == micro, test.kept < 0.0);
    if (test.kept >= 0.0)
    {
      const double x = a[0] + test.kept * (b[0] - a[0]);
      const VyrQelTopVertex* left = VertexAt(manager, x, 10.0);
      ASSERT_NE(left, nullptr);
      if (test.kept != 0.5)
      {
        EXPECT_EQ(VertexAt(manager, a[0] + (1.0 - test.kept) * (b[0] - a[0]), 10.0), nullptr);
      }
    }
    ExpectTopologySound(manager);
  }
}

// A micro edge 0.1 long whose vertex of degree 2 sits on a spike of less than the 30 degree limit:
// a dangling micro edge that turns back sharply into the rest of its chain goes itself; a piece of a
// side at a spike of a plate beside another loses its other, flat, vertex, whichever way the side
// runs.
TEST(MicroEdgePasses, AMicroEdgeAtASpikeGoesItselfWhenItDanglesAndElseLosesItsFlatVertex)
{
  struct Case
  {
    const char* name;
    std::vector<Polygon> faces;
    double crack[4];  // an edge inactivated first (all zero: none)
    double micro[4];
    double flat[2];  // the vertex that goes (a negative x: the micro edge goes)
  };
  const double top = 10.0 + 20.1 * std::tan(20.0 * std::numbers::pi / 180.0);
  const Case cases[] = {
      {"dangling",
       {{{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}, {0, top, 0}, {20.1, 10, 0}, {20, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {20, 10, 0}, {20.1, 10, 0}, {0, top, 0}}},
       {0, 10, 20, 10},
       {20, 10, 20.1, 10},
       {-1, 0}},
      {"side at a spike",
       {{{0, 0, 0}, {0.1, 0, 0}, {40, 0, 0}, {40, 10, 0}}, {{40, 0, 0}, {50, 0, 0}, {50, 10, 0}, {40, 10, 0}}},
       {0, 0, 0, 0},
       {0, 0, 0.1, 0},
       {0.1, 0}},
      {"side at a spike, reversed",
       {{{40, 10, 0}, {40, 0, 0}, {0.1, 0, 0}, {0, 0, 0}}, {{40, 10, 0}, {50, 10, 0}, {50, 0, 0}, {40, 0, 0}}},
       {0, 0, 0, 0},
       {0, 0, 0.1, 0},
       {0.1, 0}},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(test.faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    if (test.crack[0] != test.crack[2])
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(built.modifier->InactivateEdge(
                    ActiveEdgeBetween(manager, test.crack[0], test.crack[1], test.crack[2], test.crack[3]), merged, 0,
                    0, nullptr),
                S_OK);
    }
    VyrQelTopEdge* micro = ActiveEdgeBetween(manager, test.micro[0], test.micro[1], test.micro[2], test.micro[3]);
    ASSERT_NE(micro, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    micro->GetCurrentVertices(start, end);
    VyrQelTopVertex* flat = test.flat[0] < 0.0 ? nullptr : VertexAt(manager, test.flat[0], test.flat[1]);
    const std::uint32_t expected = !flat ? 0x4u : flat == start ? 0x1u : 0x2u;
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperMicroEdge oper;
    ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 30.0 * std::numbers::pi / 180.0, 0), S_OK);
    ASSERT_EQ(oper.Reset(micro, nullptr), S_OK);
    ASSERT_EQ(oper.DetectConfiguration(), expected);
    EXPECT_EQ(oper.ExecuteConfiguration(expected), S_OK);
    if (flat)
    {
      // The micro edge now lies in the whole side, from the spike to the far corner.
      EXPECT_FALSE(flat->IsActive());
      VyrQelListOfTopologicalObject current;
      micro->GetCurrentEdges(2, current, nullptr);
      ASSERT_EQ(current.Size(), 1);
      EXPECT_NEAR(static_cast<VyrQelTopEdge*>(current.GetAt(0))->GetLengthOnTess(), 40.0, 1e-6);
    }
    else
    {
      EXPECT_FALSE(micro->IsActive());
      EXPECT_EQ(ActiveEdgeBetween(manager, test.micro[0], test.micro[1], test.micro[2], test.micro[3]), nullptr);
    }
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}

// A micro edge 0.001 long, under 0.01 minimum sizes, from a spike of less than the 30 degree limit
// to a junction: on an open sheet the spike's vertex goes, which takes the micro edge into the
// slanted side; on a sheet taken as closed the micro edge is left to the collapse, which keeps the
// junction.
TEST(MicroEdgePasses, AVeryShortMicroEdgeFromASpikeToAJunctionLosesTheSpikeOnAnOpenSheet)
{
  for (const int externalContours : {1, -1})
  {
    SCOPED_TRACE(externalContours);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {0.001, 0, 0}, {40, 0, 0}, {40, 10, 0}},
                                                              {{0.001, 0, 0}, {0.001, -10, 0}, {40, -10, 0}, {40, 0, 0}}}),
                               5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    manager.SetNumberOfExternalContours(externalContours);
    VyrQelTopEdge* micro = ActiveEdgeBetween(manager, 0, 0, 0.001, 0);
    ASSERT_NE(micro, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    micro->GetCurrentVertices(start, end);
    VyrQelTopVertex* spike = VertexAt(manager, 0, 0);
    ASSERT_TRUE(spike && (spike == start || spike == end));
    ASSERT_EQ(spike->GetDegree(0), 2);
    ASSERT_EQ((spike == start ? end : start)->GetDegree(0), 3);

    VyrQelTopAreaOperMicroEdge oper;
    ASSERT_EQ(oper.Init(&built.algorithms, nullptr, 30.0 * std::numbers::pi / 180.0, 0), S_OK);
    ASSERT_EQ(oper.Reset(micro, nullptr), S_OK);
    const std::uint32_t configuration = oper.DetectConfiguration();
    if (externalContours < 0)
    {
      // The collapse keeps the junction.
      EXPECT_EQ(configuration, spike == start ? 0x200u : 0x100u);
      continue;
    }
    ASSERT_EQ(configuration, spike == start ? 0x1u : 0x2u);
    const double area = ActiveDomainsArea(manager);
    EXPECT_EQ(oper.ExecuteConfiguration(configuration), S_OK);
    EXPECT_FALSE(spike->IsActive());
    VyrQelListOfTopologicalObject current;
    micro->GetCurrentEdges(2, current, nullptr);
    ASSERT_EQ(current.Size(), 1);
    EXPECT_NEAR(static_cast<VyrQelTopEdge*>(current.GetAt(0))->GetLengthOnTess(), 0.001 + std::hypot(40.0, 10.0),
                1e-6);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}
