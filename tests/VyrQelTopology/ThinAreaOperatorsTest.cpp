// The operators of the simplification steps on edges and on chains of thin areas, and the
// driver's bookkeeping of those chains. Flat sheets built in code: a 40 x 0.4 sliver between two
// wide faces, and two 0.4 wide strips on either side of one 20 long edge. Expected values come from
// their geometry; the topology validator runs after every edit.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "SimplificationSheet.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelDebugger.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperCutEdgesForSimplification.h"
#include "VyrQelTopAreaOperSimplifyEdge.h"
#include "VyrQelTopAreaOperSimplifyEdgeHemming.h"
#include "VyrQelTopAreaOperSimplifyFullPropagation.h"
#include "VyrQelTopAreaOperSimplifyGuides.h"
#include "VyrQelTopAreaOperSimplifyMicroEdgeGuides.h"
#include "VyrQelTopAreaOperSimplifyPropagationLoop.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationStep.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopSimplificationOperator.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

constexpr double kMinSize = 0.5;  // the simplification size of every sheet here

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Point Coordinates(const VyrQelTopVertex* vertex)
{
  Point xyz{0.0, 0.0, 0.0};
  vertex->GetCoor(xyz.data());
  return xyz;
}

// Every vertex of the topology, active or not: a cut adds one.
int VerticesMade(VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    ++count;
  return count;
}

// A sheet built as far as its domains with a simplification manager ready on it; the thin areas
// are computed or made by hand.
struct Sheet : SimplificationSheet
{
  Sheet(VyrBody_var body, double meshSize) : SimplificationSheet(body, meshSize, kMinSize, true) {}

  // Only the table of domains, for areas made by hand.
  bool Prepare() { return SUCCEEDED(manager->VyrQelTopAreaManager::Initialize(nullptr)); }

  // The use of an edge in the domain whose faces hold the point (the middle of a strip).
  VyrQelTopEdgeUse* UseToward(VyrQelTopEdge* edge, double y)
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopDomainContour* contour = use->GetContour();
      VyrQelTopDomain* domain = contour ? contour->GetDomain() : nullptr;
      for (int c = 0; domain && c < domain->GetNumberOfContour(); ++c)
      {
        VyrQelTopDomainContour* other = domain->GetDomainContour(c);
        for (int i = 0; other && i < other->GetNumberOfComponents(); ++i)
        {
          VyrQelTopVertex* start = nullptr;
          VyrQelTopVertex* end = nullptr;
          other->GetEdgeAt(i)->GetCurrentVertices(start, end);
          if (start && end && std::fabs(Coordinates(start)[1] - y) < 1e-6 && std::fabs(Coordinates(end)[1] - y) < 1e-6)
            return use;
        }
      }
    }
    return nullptr;
  }

  // An area by hand: side 1 from x1 to x2 along the use of lower at height y0, side 2 along the
  // use of upper at y1, facing it.
  VyrQelTopArea* Area(VyrQelTopEdge* lower, VyrQelTopEdge* upper, double y0, double y1, double x1, double x2)
  {
    VyrQelTopEdgeUse* use1 = UseToward(lower, y1);
    VyrQelTopEdgeUse* use2 = UseToward(upper, y0);
    if (!use1 || !use2)
      return nullptr;
    const auto at = [](VyrQelTopEdgeUse* use, double x) {
      VyrQelTopEdge* edge = use->GetEdge();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const double abscissa = std::fabs(x - Coordinates(start)[0]);
      const double length = edge->GetLengthOnTess();
      VyrQelTopVertex* vertex = abscissa < 1e-9 ? start : std::fabs(length - abscissa) < 1e-9 ? end : nullptr;
      return VyrQelTopPositionOnArea(use, abscissa, vertex, 0);
    };
    VyrQelTopPositionOnArea p1 = at(use1, x1);
    VyrQelTopPositionOnArea p2 = at(use1, x2);
    VyrQelTopPositionOnArea p3 = at(use2, x1);
    VyrQelTopPositionOnArea p4 = at(use2, x2);
    return manager->CreateArea(&p1, &p2, &p3, &p4, 0);
  }

};

// The area of the faces of the active domain that holds a face of the given area.
double DomainAreaWithFace(VyrQelTopManager& manager, double faceArea)
{
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    double area = 0.0;
    bool holds = false;
    for (VyrQelTopologicalObject* object : domain->GetFaces())
    {
      const double own = static_cast<VyrQelTopFace*>(object)->GetArea();
      holds = holds || std::fabs(own - faceArea) < 1e-6 * faceArea;
      area += own;
    }
    if (holds)
      return area;
  }
  return -1.0;
}

// What an action prints on the print channel, switched on for it.
std::string Printed(const std::function<void()>& action)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  action();
  std::string printed = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  return printed;
}

// A step of one operator with the parameters of the named steps.
std::unique_ptr<VyrQelTopAreaSimplificationStep> StepOf(VyrQelTopAreaManagerSimplification& manager,
                                                        VyrQelTopAreaOperator& oper, int sort, unsigned first,
                                                        unsigned second, unsigned third)
{
  auto step = std::make_unique<VyrQelTopAreaSimplificationStep>("test step", &manager, nullptr);
  step->AddOperator(&oper);
  step->SetSortOption(sort);
  step->SetParameters(first, second, third, 4, 0);
  return step;
}

// The active edges that start on the circle of radius r about (cx, cy), in the manager's order.
std::vector<VyrQelTopEdge*> ActiveEdgesFromCircle(VyrQelTopManager& manager, double cx, double cy, double r)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && end &&
        std::fabs(std::hypot(Coordinates(start)[0] - cx, Coordinates(start)[1] - cy) - r) < 1e-6)
      edges.push_back(edge);
  }
  return edges;
}
}  // namespace

// A propagation owns only its own map entries: deleting a chain that met an area of another one
// leaves that area with its chain, and the manager deletes the chains it still holds, each once.
TEST(ThinAreaPropagations, AChainDeletesOnlyItsOwnEntriesAndTheManagerDeletesTheRest)
{
  const int before = Propagations();
  {
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopArea* whole = LiveAreas(*sheet.manager).front();
    // Two contiguous areas in place of the whole strip.
    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    ASSERT_TRUE(lower);
    VyrQelTopPositionOnArea* facing = whole->GetPtOnArea(2, 1);
    VyrQelTopPositionOnArea opposite(*facing);
    ASSERT_EQ(opposite.MoveAbsc(20.0, 1e-9), S_OK);
    VyrQelTopArea* first = nullptr;
    VyrQelTopArea* second = nullptr;
    ASSERT_EQ(whole->Split(20.0, 1, &opposite, first, second, 1), S_OK);
    ASSERT_TRUE(first && second);

    VyrQelTopAreaManagerSimplification& manager = *sheet.manager;
    VyrQelTopAreaPropagation* alone = manager.CreatePropagation(first, 0, 0.0);
    ASSERT_TRUE(alone);
    EXPECT_EQ(manager.CreatePropagation(first, 0, 0.0), nullptr);  // already in a chain
    VyrQelTopAreaPropagation* chain = manager.CreatePropagation(second, 1, 0.0);
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->GetNumberOfAreas(), 2);
    EXPECT_EQ(manager.GetPropagation(first), alone);
    EXPECT_EQ(manager.GetPropagation(second), chain);
    EXPECT_EQ(Propagations(), before + 2);

    VyrQelArrayOfPtr impacted(0, 1);
    manager.DeletePropagation(chain, &impacted);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(impacted.Size(), 2);  // a chain of two gives both its areas back
    EXPECT_EQ(manager.GetPropagation(first), alone);
    EXPECT_EQ(manager.GetPropagation(second), nullptr);
    EXPECT_EQ(Propagations(), before + 1);

    // A chain of one area gives nothing back.
    VyrQelArrayOfPtr none(0, 1);
    VyrQelTopAreaPropagation* single = manager.CreatePropagation(second, 0, 0.0);
    ASSERT_TRUE(single);
    manager.DeletePropagation(single, &none);
    EXPECT_TRUE(none.IsEmpty());
    ExpectTopologySound(sheet.Manager());
  }
  EXPECT_EQ(Propagations(), before);
}

// The strip's chain is rated by its width, is not bad, and has no metric under switch 0.
TEST(ThinAreaPropagations, AStripChainIsRatedByItsWidth)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  VyrQelTopArea* area = LiveAreas(*sheet.manager).front();
  VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 0, 0.0);
  ASSERT_TRUE(chain);
  EXPECT_NEAR(sheet.manager->GetMetric(chain, 1), 0.4, 1e-6);
  EXPECT_EQ(sheet.manager->GetMetric(chain, 0), -1.0);
  EXPECT_EQ(sheet.manager->GetMetric(nullptr, 1), -1.0);
  EXPECT_FALSE(sheet.manager->IsPropagationBad(chain));
  EXPECT_TRUE(sheet.manager->IsPropagationBad(nullptr));

  VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
  VyrQelTopPositionOnArea* low = nullptr;
  VyrQelTopPositionOnArea* high = nullptr;
  ASSERT_EQ(sheet.manager->GetOrderedPositionsOnEdge(lower, area, low, high), S_OK);
  EXPECT_LE(low->GetAbscissa(), high->GetAbscissa());
  EXPECT_EQ(sheet.manager->GetOrderedPositionsOnEdge(nullptr, area, low, high), E_FAIL);
  EXPECT_EQ(low, nullptr);
}

// The edge metric from the coverage of the two sides of a 20 long edge, one row a case; the
// topology size the body gives is under 0.6, so 3 % of the edge left bare is more than a mesh size.
TEST(EdgeOperators, TheEdgeMetricFollowsTheCoverageOfBothSides)
{
  struct Row
  {
    double lower, upper;  // the covered share of each side
    unsigned configuration;
    double expected;  // in edge lengths; -1 for no metric
  };
  const Row rows[] = {
      {1.0, 0.97, 0x20, 1.0},  // both sides covered
      {1.0, 0.6, 0x20, -1.0},
      {1.0, 0.6, 0x40, 1.0},  // one side covered, the other half
      {1.0, 1.0, 0x10, -1.0},  // edges left out by the step
      {0.97, 0.97, 0x20, -1.0},  // 3 % uncovered is more than a mesh size: no metric
      {1.0, 0.05, 0x80, -1.0},   // one side bare
      {1.0, 0.3, 0x100, 1.0},    // the better side covered
      {0.5, 0.5, 0x100, -1.0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(testing::Message() << row.lower << " " << row.upper << " " << row.configuration);
    Sheet sheet(TwinStrips(), 0.5);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
    VyrQelTopEdge* below = sheet.EdgeBetween({0, -0.4, 0}, {20, -0.4, 0});
    VyrQelTopEdge* above = sheet.EdgeBetween({0, 0.4, 0}, {20, 0.4, 0});
    ASSERT_TRUE(middle && below && above);
    ASSERT_TRUE(sheet.Area(middle, below, 0.0, -0.4, 0.0, 20.0 * row.lower));
    ASSERT_TRUE(sheet.Area(middle, above, 0.0, 0.4, 0.0, 20.0 * row.upper));
    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const double metric = oper.GetEdgeMetric(middle, row.configuration);
    EXPECT_NEAR(metric, row.expected < 0.0 ? -1.0 : 20.0 * row.expected, 1e-6);
  }
}

// Areas over [2, 9] on one side of the 20 long edge and [4, 12] on the other (abscissas along it):
// the stretch they cover together starts at 2, ends at 12 and measures min(9, 12) - 2 = 7, above
// the maximum size; the edge is cut at 2, then its second piece where 12 was.
TEST(EdgeOperators, CutEdgesCutsTheStretchCoveredOnBothSides)
{
  Sheet sheet(TwinStrips(), 1.5);
  ASSERT_TRUE(sheet.ready);
  ASSERT_TRUE(sheet.Prepare());
  VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
  VyrQelTopEdge* below = sheet.EdgeBetween({0, -0.4, 0}, {20, -0.4, 0});
  VyrQelTopEdge* above = sheet.EdgeBetween({0, 0.4, 0}, {20, 0.4, 0});
  ASSERT_TRUE(middle && below && above);
  // The x of an abscissa along the middle edge, whichever way it runs.
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  middle->GetCurrentVertices(first, last);
  const bool forward = Coordinates(first)[0] < 10.0;
  const auto x = [forward](double abscissa) { return forward ? abscissa : 20.0 - abscissa; };
  ASSERT_TRUE(sheet.Area(middle, below, 0.0, -0.4, x(2.0), x(9.0)));
  ASSERT_TRUE(sheet.Area(middle, above, 0.0, 0.4, x(4.0), x(12.0)));

  VyrQelTopAreaOperCutEdgesForSimplification oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  VyrQelTopPositionOnArea* start = nullptr;
  VyrQelTopPositionOnArea* end = nullptr;
  EXPECT_NEAR(oper.GetBorderedPortion(middle, start, end), 7.0, 1e-6);
  ASSERT_TRUE(start && end);
  EXPECT_NEAR(start->GetAbscissa(), 2.0, 1e-6);
  EXPECT_NEAR(end->GetAbscissa(), 12.0, 1e-6);
  // An edge without areas on both sides has no stretch.
  EXPECT_EQ(oper.GetBorderedPortion(below, start, end), -1.0);
  EXPECT_EQ(start, nullptr);

  const auto step = StepOf(*sheet.manager, oper, 4, 8192, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  EXPECT_TRUE(candidates.IsIn(middle));
  double key = -1.0;
  ASSERT_TRUE(oper.IsToTreat(middle, key, 0));
  ASSERT_EQ(oper.Reset(middle), S_OK);
  EXPECT_EQ(oper.Execute(), S_OK);
  const double a = x(2.0);
  const double b = x(12.0);
  EXPECT_TRUE(sheet.EdgeBetween({x(0.0), 0, 0}, {a, 0, 0}));
  EXPECT_TRUE(sheet.EdgeBetween({a, 0, 0}, {b, 0, 0}));
  EXPECT_TRUE(sheet.EdgeBetween({b, 0, 0}, {x(20.0), 0, 0}));
  ExpectTopologySound(sheet.Manager());
}

// An edge that nothing prolongs (no thin area covers the other half of the hole) is its own chain,
// an open wire that closes nothing: the chain is the edge alone, not found, and the wire holding the
// edge is recognised wherever the edge stands in it.
TEST(EdgeOperators, ProlongInactivationKeepsAnEdgeThatNothingProlongs)
{
  Sheet sheet(VyrTestBodies::PlateWithHole(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_TRUE(sheet.Prepare());
  const std::vector<VyrQelTopEdge*> halves = ActiveEdgesFromCircle(sheet.Manager(), 50.0, 30.0, 10.0);
  ASSERT_EQ(halves.size(), 2u);

  VyrQelTopAreaOperSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  for (VyrQelTopEdge* half : halves)
  {
    const VyrTestDevLogCapture log;
    VyrQelListOfTopologicalObject chain(1);
    unsigned char found = 1;
    oper.ProlongInactivation(half, 0, chain, found, /*trustFreeOrInactive=*/0);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(chain.Size(), 1);
    EXPECT_EQ(chain.GetAt(0), half);
    EXPECT_FALSE(log.Holds("Edge not found in topWire"));
  }
  ExpectTopologySound(sheet.Manager());
}

// The free inner circle of a ring 0.3 wide that fills a hole in a plate, in two halves that the
// thin area of the ring covers along their whole length: from either half the chain runs on through both ends into the other half and
// closes, so the chain is the whole circle, found.
TEST(EdgeOperators, ProlongInactivationClosesAroundACoveredCircle)
{
  constexpr double kOuter = 10.0, kInner = 9.7;
  constexpr double kSide = 40.0;
  Sheet sheet(VyrBodyBuilder::RectangleWithRing(kSide, kSide, kOuter, kInner), 2.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GE(sheet.Compute(), 1);
  const std::vector<VyrQelTopEdge*> halves =
      ActiveEdgesFromCircle(sheet.Manager(), 0.5 * kSide, 0.5 * kSide, kInner);
  ASSERT_EQ(halves.size(), 2u);

  VyrQelTopAreaOperSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  for (VyrQelTopEdge* half : halves)
  {
    const VyrTestDevLogCapture log;
    VyrQelListOfTopologicalObject chain(1);
    unsigned char found = 0;
    oper.ProlongInactivation(half, 0, chain, found, /*trustFreeOrInactive=*/0);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(chain.Size(), 2);
    EXPECT_TRUE(chain.Locate(halves[0]) > 0 && chain.Locate(halves[1]) > 0);
    double length = 0.0;
    for (VyrQelTopologicalObject* edge : chain)
      length += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
    EXPECT_NEAR(length, 2.0 * std::numbers::pi * kInner, 0.01 * kInner);
    EXPECT_FALSE(log.Holds("Edge not found in topWire"));
  }
  ExpectTopologySound(sheet.Manager());
}

// Two rows of strips along y = 0, broken at x = 10 by a sliver 0.3 wide that runs across them: the
// edge along y = 0 on the left ends at a junction where nothing runs on above 150 degrees, and 0.3
// ahead, within the minimum size, the edge along y = 0 on the right starts. With the search of
// aligned edges that edge prolongs the left one, when the thin areas of strips 0.4 high cover it;
// beside strips 5 high it is not covered and nothing prolongs the left edge.
TEST(EdgeOperators, AnAlignedEdgeBeyondAJunctionProlongsWhenItIsCovered)
{
  for (const double right : {0.4, 5.0})
  {
    SCOPED_TRACE(right);
    constexpr double kLeft = 0.4, kGap = 10.3;
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{{0, -kLeft, 0}, {10, -kLeft, 0}, {10, 0, 0}, {0, 0, 0}},
                                               {{0, 0, 0}, {10, 0, 0}, {10, kLeft, 0}, {0, kLeft, 0}},
                                               {{10, -right, 0}, {kGap, -right, 0}, {kGap, 0, 0}, {kGap, right, 0},
                                                {10, right, 0}, {10, kLeft, 0}, {10, 0, 0}, {10, -kLeft, 0}},
                                               {{kGap, -right, 0}, {20, -right, 0}, {20, 0, 0}, {kGap, 0, 0}},
                                               {{kGap, 0, 0}, {20, 0, 0}, {20, right, 0}, {kGap, right, 0}}}),
                5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_GE(sheet.Compute(), 1);
    VyrQelTopEdge* edge = sheet.EdgeBetween({0, 0, 0}, {10, 0, 0});
    VyrQelTopEdge* aligned = sheet.EdgeBetween({kGap, 0, 0}, {20, 0, 0});
    ASSERT_TRUE(edge && aligned);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrQelTopVertex* junction = Coordinates(start)[0] > 5.0 ? start : end;
    ASSERT_EQ(junction->GetDegree(0), 3);

    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    VyrQelListOfTopologicalObject chain(1);
    chain.Append(edge);
    const VyrQelTopKeyReservation key(&sheet.Manager(), VyrQelTopologicalDimension::Vertex);
    oper.SearchProlongingEdge(junction, edge, 0, chain, /*trustFreeOrInactive=*/0, /*allowAligned=*/0,
                              /*requireCoverage=*/1);
    EXPECT_EQ(chain.Size(), 1);  // nothing runs on at the junction itself
    oper.SearchProlongingEdge(junction, edge, 0, chain, /*trustFreeOrInactive=*/0, /*allowAligned=*/1,
                              /*requireCoverage=*/1);
    const bool covered = right < 1.0;
    ASSERT_EQ(chain.Size(), covered ? 2 : 1);
    if (covered)
    {
      EXPECT_EQ(chain.GetAt(1), aligned);
    }
    VyrQelTopVertex* far = nullptr;
    VyrQelTopVertex* farEnd = nullptr;
    aligned->GetCurrentVertices(far, farEnd);
    VyrQelTopVertex* near = Coordinates(far)[0] < 15.0 ? far : farEnd;
    EXPECT_EQ(near->HasCurrentKey() != 0, covered);  // the vertex it starts from is marked
    near->SetNotCurrentKey();
  }
}

// A step of the simplify-edge operator on the sliver, whose long edges are each bordered by the
// strip on one side only: one long edge of the strip goes, the strip
// joins a neighbour (one domain fewer, the merged domain's area the sum of both), and the faces
// stay as they were.
TEST(EdgeOperators, SimplifyEdgeTakesOutOneLongSideOfTheSliver)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
  VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
  ASSERT_TRUE(lower && upper);

  VyrQelTopAreaOperSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 4, 256, 1, 1);
  // Its traces are printed whenever the print channel is, without the topology print switch.
  const std::string printed = Printed([&] { EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK); });
  EXPECT_NE(printed.find("================ Begin Clean of small edges"), std::string::npos);
  EXPECT_NE(printed.find("================ End Clean of small edges"), std::string::npos);

  EXPECT_NE(lower->IsActive() != 0, upper->IsActive() != 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  EXPECT_NEAR(DomainAreaWithFace(sheet.Manager(), 16.0), 400.0 + 16.0, 1e-6 * 416.0);
  ExpectTopologySound(sheet.Manager());
}

// The sliver with a piece 0.005 long in each long side of the strip, well under 0.02 minimum
// sizes: the side that goes takes its piece along on a sheet taken as closed, and leaves it on an
// open sheet, whose free border is counted. Either way the strip joins a neighbour.
TEST(EdgeOperators, SimplifyEdgeLeavesATinyPieceOfTheSideOnAnOpenSheet)
{
  for (const int externalContours : {-1, 1})
  {
    SCOPED_TRACE(externalContours);
    Sheet sheet(VyrBodyBuilder::PolygonSheets(
                    {{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {20.005, 0, 0}, {20, 0, 0}, {0, 0, 0}},
                     {{0, 0, 0}, {20, 0, 0}, {20.005, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {20.005, 0.4, 0}, {20, 0.4, 0},
                      {0, 0.4, 0}},
                     {{0, 0.4, 0}, {20, 0.4, 0}, {20.005, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}}),
                5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_GE(sheet.Compute(), 1);
    sheet.Manager().SetNumberOfExternalContours(externalContours);
    const auto tinyPieces = [&] {
      int count = 0;
      for (VyrQelTopEdge* edge = sheet.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
        if (edge->IsActive() && edge->GetLengthOnTess() < 0.01)
          ++count;
      return count;
    };
    ASSERT_EQ(tinyPieces(), 2);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);

    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 4, 256, 1, 1);
    Printed([&] { EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK); });
    EXPECT_EQ(tinyPieces(), externalContours > 0 ? 2 : 1);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    ExpectTopologySound(sheet.Manager());
  }
}

// At the end of a 10 long edge the sheet's border turns by the given angle: a continuation is
// straighter than 150 degrees, so the next side prolongs the edge at 170 degrees and nothing does
// at 140.
TEST(EdgeOperators, TheProlongingEdgeRunsOnAboveTheReferenceAngle)
{
  for (const double degrees : {170.0, 140.0})
  {
    SCOPED_TRACE(degrees);
    const double turn = Radians(180.0 - degrees);
    const Point bend{10.0 + 10.0 * std::cos(turn), 10.0 * std::sin(turn), 0.0};
    Sheet sheet(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {10, 0, 0}, bend, {bend[0], 20, 0}, {0, 20, 0}}), 5.0);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopEdge* edge = sheet.EdgeBetween({0, 0, 0}, {10, 0, 0});
    VyrQelTopEdge* next = sheet.EdgeBetween({10, 0, 0}, bend);
    ASSERT_TRUE(edge && next);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrQelTopVertex* corner = Coordinates(start)[0] > 5.0 ? start : end;

    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    VyrQelListOfTopologicalObject chain(1);
    chain.Append(edge);
    oper.SearchProlongingEdge(corner, edge, 0, chain, /*trustFreeOrInactive=*/1, /*allowAligned=*/0,
                              /*requireCoverage=*/0);
    ASSERT_EQ(chain.Size(), degrees > 150.0 ? 2 : 1);
    if (degrees > 150.0)
    {
      EXPECT_EQ(chain.GetAt(1), next);
    }
  }
}

// The middle edge of the twin strips ends on the free border, where the border runs straight on
// through its end: no cusp there, so the edge, covered on both sides, goes.
TEST(EdgeOperators, AnEdgeEndingOnAStraightFreeBorderIsNoCusp)
{
  Sheet sheet(TwinStrips(), 0.5);
  ASSERT_TRUE(sheet.ready);
  ASSERT_TRUE(sheet.Prepare());
  VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
  VyrQelTopEdge* below = sheet.EdgeBetween({0, -0.4, 0}, {20, -0.4, 0});
  VyrQelTopEdge* above = sheet.EdgeBetween({0, 0.4, 0}, {20, 0.4, 0});
  ASSERT_TRUE(middle && below && above);
  ASSERT_TRUE(sheet.Area(middle, below, 0.0, -0.4, 0.0, 20.0));
  ASSERT_TRUE(sheet.Area(middle, above, 0.0, 0.4, 0.0, 20.0));
  sheet.Manager().SetNumberOfExternalContours(1);  // an open sheet, whose free border is looked at
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);

  VyrQelTopAreaOperSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 4, 0x20, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  double key = -1.0;
  ASSERT_TRUE(oper.IsToTreat(middle, key, 0));
  ASSERT_EQ(oper.Reset(middle), S_OK);
  const std::string printed = Printed([&] { EXPECT_EQ(oper.Execute(), S_OK); });
  EXPECT_EQ(printed.find("rejet edge"), std::string::npos);
  EXPECT_FALSE(middle->IsActive());
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
  ExpectTopologySound(sheet.Manager());
}

// Two slivers of a sheet share a 20 long edge and end together at a point where their free sides
// meet under twice the given half angle. Below 5 degrees the point is a cusp of the free border and
// the edge is left alone; at 8 degrees it is no cusp and the edge is looked at further.
TEST(EdgeOperators, AnEdgeEndingWhereTwoFreeSidesMeetUnderFiveDegreesIsLeftAlone)
{
  for (const double half : {2.0, 4.0})
  {
    SCOPED_TRACE(half);
    const double rise = 20.0 * std::tan(Radians(half));
    Sheet sheet(VyrBodyBuilder::PolygonSheets(
                    {{{0, 0, 0}, {20, 0, 0}, {20, rise, 0}}, {{0, 0, 0}, {20, -rise, 0}, {20, 0, 0}}}),
                0.5);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopEdge* shared = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->GetNumberOfEdgeUse(), 2);
    sheet.Manager().SetNumberOfExternalContours(1);  // an open sheet, whose free border is looked at

    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 4, 0x20, 1, 1);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    ASSERT_EQ(oper.Reset(shared), S_OK);
    HRESULT executed = E_FAIL;
    const std::string printed = Printed([&] { executed = oper.Execute(); });
    const bool rejected = printed.find("rejet edge " + std::to_string(shared->GetTag()) + " ") != std::string::npos;
    EXPECT_EQ(rejected, half < 2.5);
    if (half < 2.5)
    {
      EXPECT_EQ(executed, S_FALSE);  // nothing chosen
      EXPECT_TRUE(shared->IsActive());
    }
    ExpectTopologySound(sheet.Manager());
  }
}

// At the end of a 10 long edge along x two edges run on above 150 degrees: one straight on (180) and
// one turned by 8 degrees (172). The straighter one is the continuation, unless the chain came into
// the edge's other end turned the same way: then the turned edge runs along the chain (within
// 15 degrees of it, and closer than the straight one) and wins.
TEST(EdgeOperators, OfTwoProlongingEdgesTheOneAlongTheIncomingChainWins)
{
  struct Row
  {
    double incoming;  // the turn of the chain's edge at the other end, degrees
    bool turnedWins;
  };
  // At 30 degrees the turned edge is still the closer to the chain (22 against 30 degrees) but more
  // than 15 degrees off it.
  for (const Row& row : {Row{8.0, true}, Row{-8.0, false}, Row{30.0, false}})
  {
    SCOPED_TRACE(row.incoming);
    const double t = std::tan(Radians(8.0));
    const double in = std::tan(Radians(row.incoming));
    const Point a{-10, -10 * in, 0};
    const Point w{0, 0, 0};
    const Point v{10, 0, 0};
    const Point straight{20, 0, 0};
    const Point turned{20, 10 * t, 0};
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{a, w, v, straight, {20, -10, 0}, {-10, -10, 0}},
                                               {v, turned, straight},
                                               {a, {-10, 10, 0}, {20, 10, 0}, turned, v, w}}),
                5.0);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopEdge* incoming = sheet.EdgeBetween(a, w);
    VyrQelTopEdge* edge = sheet.EdgeBetween(w, v);
    VyrQelTopEdge* ahead = sheet.EdgeBetween(v, straight);
    VyrQelTopEdge* aside = sheet.EdgeBetween(v, turned);
    ASSERT_TRUE(incoming && edge && ahead && aside);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrQelTopVertex* corner = Coordinates(start)[0] > 5.0 ? start : end;

    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    // The chain so far: the incoming edge carries the walk's mark, as in a prolongation.
    const VyrQelTopKeyReservation key(&sheet.Manager(), VyrQelTopologicalDimension::Edge);
    incoming->SetCurrentKey();
    VyrQelListOfTopologicalObject chain(1);
    chain.Append(edge);
    oper.SearchProlongingEdge(corner, edge, 0, chain, /*trustFreeOrInactive=*/1, /*allowAligned=*/0,
                              /*requireCoverage=*/0);
    ASSERT_EQ(chain.Size(), 2);
    EXPECT_EQ(chain.GetAt(1), row.turnedWins ? aside : ahead);
    incoming->SetNotCurrentKey();
  }
}

// A 0.2 long edge (under the mesh size, which the sheet's size sets at 0.27) on the border of a
// sheet between two vertices where the border turns to 170 and to 150 degrees: the straighter
// vertex goes, and the edge stays.
TEST(EdgeOperators, AShortEdgeGivesUpItsStraighterVertex)
{
  // Along the bottom to b, then 0.2 to c turned by 10 degrees, then on turned by 30 more.
  const Point b{10.0, 0.0, 0.0};
  const Point c{b[0] + 0.2 * std::cos(Radians(10.0)), 0.2 * std::sin(Radians(10.0)), 0.0};
  const Point d{c[0] + 10.0 * std::cos(Radians(40.0)), c[1] + 10.0 * std::sin(Radians(40.0)), 0.0};
  Sheet sheet(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, b, c, d, {d[0], 20, 0}, {0, 20, 0}}), 1.0);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopEdge* edge = sheet.EdgeBetween(b, c);
  ASSERT_TRUE(edge);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const bool startAtB = Coordinates(start)[1] < 1e-9;
  VyrQelTopVertex* straighter = startAtB ? start : end;
  VyrQelTopVertex* sharper = startAtB ? end : start;

  VyrQelTopAreaOperSimplifyEdge oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 4, 0x20, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  ASSERT_EQ(oper.Reset(edge), S_OK);
  EXPECT_EQ(oper.Execute(), S_OK);
  EXPECT_FALSE(straighter->HasStatus(0x1 | 0x2));
  EXPECT_TRUE(sharper->HasStatus(0x1 | 0x2));
  EXPECT_TRUE(edge->IsActive());
  ExpectTopologySound(sheet.Manager());
}

// The same short edge with a second sheet fixed along the border beyond c, so that c is a
// junction of three edges: only b, of degree 2, may go. It goes when the border turns there by less
// than 45 degrees (10); turned by 60 degrees it stays, and so does the edge, which no thin area
// covers.
TEST(EdgeOperators, AShortEdgeToAJunctionGivesUpItsOtherVertexOnlyWhenStraightEnough)
{
  for (const double turn : {10.0, 60.0})
  {
    SCOPED_TRACE(turn);
    const Point b{10.0, 0.0, 0.0};
    const Point c{b[0] + 0.2 * std::cos(Radians(turn)), 0.2 * std::sin(Radians(turn)), 0.0};
    const Point d{c[0] + 10.0 * std::cos(Radians(turn + 30.0)), c[1] + 10.0 * std::sin(Radians(turn + 30.0)),
                  0.0};
    const Point e{c[0] + 10.0 * std::cos(Radians(turn - 60.0)), c[1] + 10.0 * std::sin(Radians(turn - 60.0)),
                  0.0};
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, b, c, d, {d[0], 20, 0}, {0, 20, 0}}, {c, e, d}}),
                1.0);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopEdge* edge = sheet.EdgeBetween(b, c);
    ASSERT_TRUE(edge);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    const bool startAtB = Coordinates(start)[0] < 10.0 + 1e-9 && std::fabs(Coordinates(start)[1]) < 1e-9;
    VyrQelTopVertex* atB = startAtB ? start : end;
    VyrQelTopVertex* atC = startAtB ? end : start;
    ASSERT_EQ(atB->GetDegree(0), 2);
    ASSERT_EQ(atC->GetDegree(0), 3);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);

    VyrQelTopAreaOperSimplifyEdge oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 4, 0x20, 1, 1);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    ASSERT_EQ(oper.Reset(edge), S_OK);
    oper.Execute();
    EXPECT_EQ(atB->HasStatus(0x1 | 0x2), turn > 45.0);
    EXPECT_TRUE(atC->HasStatus(0x1 | 0x2));
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), turn > 45.0 ? edges : edges - 1);
    ExpectTopologySound(sheet.Manager());
  }
}

// The rating of a chain: a strip 0.7 long (under 1.75 minimum sizes) that nothing else touches,
// whose sides run on straight edges, is not simplified but dropped, and its temporary chain is
// gone afterwards; one 0.9 long is treated.
TEST(PropagationOperators, AShortSmoothIsolatedStripIsDroppedWithoutLeavingItsChain)
{
  for (const double length : {0.7, 0.9})
  {
    SCOPED_TRACE(length);
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
    VyrQelTopArea* area = sheet.Area(lower, upper, 0.0, 0.4, 20.0, 20.0 + length);
    ASSERT_TRUE(area);
    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 2, 16, 1, 0);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    VyrQelTopAreaPropagation* chain = sheet.manager->GetPropagation(area);
    ASSERT_TRUE(chain);
    const int before = Propagations();
    double key = -1.0;
    const bool treated = oper.VyrQelTopAreaOperOnPropagation::IsToTreat(chain, key, 0);
    EXPECT_EQ(Propagations(), before);
    EXPECT_NEAR(key, 0.4, 1e-6);
    EXPECT_EQ(treated, length > 1.75 * kMinSize);
    EXPECT_EQ(area->IsDeleted() != 0, !treated);
    ExpectTopologySound(sheet.Manager());
  }
}

// Full propagation on the flat sliver: no criterion and no fillet choice decides a side, so the
// chain is refused and deleted at its rating, and nothing changes.
TEST(PropagationOperators, FullPropagationLeavesAStripThatNothingDecides)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  const int before = Propagations();
  VyrQelTopAreaOperSimplifyFullPropagation oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  VyrQelTopArea* area = LiveAreas(*sheet.manager).front();
  VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 2, 0.5);
  ASSERT_TRUE(chain);
  int configuration = -2;
  EXPECT_TRUE(SUCCEEDED(oper.ComputeConfiguration(chain, configuration)));
  EXPECT_EQ(configuration, VyrQelTopAreaOperSimplifyFullPropagation::kUndecided);

  const auto step = StepOf(*sheet.manager, oper, 2, 16, 1, 8);
  EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK);
  EXPECT_EQ(sheet.manager->GetPropagation(area), nullptr);
  EXPECT_EQ(Propagations(), before);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
  ExpectTopologySound(sheet.Manager());
}

// The sliver's strip cut in two areas, with the walk stopped at the second (closed, so not walked),
// where it keeps what the first area decided. Flat, nothing decides. With the wide face beyond the
// side along y = 0.4 turned up square, that side is a fold and the other side runs on flat (its faces
// meet at 180 degrees, no sharp angle), so the flat side goes. Walked to its end, a chain with a side
// chosen is left alone.
TEST(PropagationOperators, FullPropagationTakesTheFlatSideOfAStripBesideAFold)
{
  const auto folded = [] {
    return VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                          {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                          {{0, 0.4, 0}, {40, 0.4, 0}, {40, 0.4, 10}, {0, 0.4, 10}}});
  };
  struct Case
  {
    const char* name;
    VyrBody_var (*body)();
    bool stopped;
    int expected;
  };
  const Case cases[] = {
      {"flat, stopped", Sliver, true, VyrQelTopAreaOperSimplifyFullPropagation::kUndecided},
      {"folded, stopped", folded, true, 2},
      {"folded, walked to its end", folded, false, VyrQelTopAreaOperSimplifyFullPropagation::kLeave},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Sheet sheet(c.body(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopArea* whole = LiveAreas(*sheet.manager).front();
    VyrQelTopPositionOnArea opposite(*whole->GetPtOnArea(2, 1));
    ASSERT_EQ(opposite.MoveAbsc(20.0, 1e-9), S_OK);
    VyrQelTopArea* first = nullptr;
    VyrQelTopArea* second = nullptr;
    ASSERT_EQ(whole->Split(20.0, 1, &opposite, first, second, 1), S_OK);
    ASSERT_TRUE(first && second);
    VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(first, 1, 0.0);
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->GetNumberOfAreas(), 2);
    VyrQelTopArea* last = nullptr;
    chain->GetAreaAt(1, last, nullptr, nullptr);
    ASSERT_TRUE(last);
    if (c.stopped)
      last->Set(VyrQelTopAreaIsClosed);
    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    int configuration = -2;
    EXPECT_TRUE(SUCCEEDED(oper.ComputeConfiguration(chain, configuration)));
    EXPECT_EQ(configuration, c.expected);
    if (c.stopped)
      last->Unset(VyrQelTopAreaIsClosed);
    sheet.manager->DeletePropagation(chain, nullptr);
    ExpectTopologySound(sheet.Manager());
  }
}

// Strips whose sides cannot both be kept or whose topology rules the operator out: a lone strip has
// two free sides, so both must stay; a strip on the free border has one free side, which chooses
// the other for removal, but a chain walked to its end is left; on a solid support nothing is
// decided and the answer says so.
TEST(PropagationOperators, FullPropagationKeepsAStripWithFreeSidesOrOnASolid)
{
  struct Case
  {
    const char* name;
    std::vector<std::vector<std::array<double, 3>>> faces;
    int supportDimension;  // 0: as built
    int expected;
    HRESULT result;
  };
  const std::vector<std::array<double, 3>> strip = {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}};
  const std::vector<std::array<double, 3>> below = {{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}};
  const std::vector<std::array<double, 3>> above = {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}};
  const Case cases[] = {
      {"lone strip", {strip}, 0, VyrQelTopAreaOperSimplifyFullPropagation::kBothSidesStay, S_OK},
      {"strip on the border", {below, strip}, 0, VyrQelTopAreaOperSimplifyFullPropagation::kLeave, S_OK},
      {"solid support", {below, strip, above}, 3, VyrQelTopAreaOperSimplifyFullPropagation::kLeave, S_FALSE},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Sheet sheet(VyrBodyBuilder::PolygonSheets(c.faces), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
    ASSERT_TRUE(lower && upper);
    VyrQelTopArea* area = sheet.Area(lower, upper, 0.0, 0.4, 0.0, 40.0);
    ASSERT_TRUE(area);
    VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 2, 0.5);
    ASSERT_TRUE(chain);
    const int dimension = sheet.Manager().GetSupportDimension();
    if (c.supportDimension)
      sheet.Manager().SetSupportDimension(c.supportDimension);
    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    int configuration = -2;
    EXPECT_EQ(oper.ComputeConfiguration(chain, configuration), c.result);
    EXPECT_EQ(configuration, c.expected);
    sheet.Manager().SetSupportDimension(dimension);
    sheet.manager->DeletePropagation(chain, nullptr);
    ExpectTopologySound(sheet.Manager());
  }
}

// Full propagation carried out on a strip of the sliver, side 1 (along y = 0) or side 2 (along
// y = 0.4): the side is cut where the strip ends and that stretch goes, so the strip joins the wide
// face beyond it. A strip that runs the whole length needs no cut.
TEST(PropagationOperators, FullPropagationCutsAndRemovesTheChosenSideOfEveryArea)
{
  struct Case
  {
    int configuration;
    double from, to;
    int cuts;
  };
  for (const Case& c : {Case{2, 10.0, 30.0, 2}, Case{3, 10.0, 30.0, 2}, Case{2, 0.0, 40.0, 0}})
  {
    SCOPED_TRACE(c.configuration);
    SCOPED_TRACE(c.from);
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
    ASSERT_TRUE(lower && upper);
    VyrQelTopArea* area = sheet.Area(lower, upper, 0.0, 0.4, c.from, c.to);
    ASSERT_TRUE(area);
    VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 2, 0.5);
    ASSERT_TRUE(chain);
    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    EXPECT_EQ(oper.CreateVertices(c.configuration), E_UNEXPECTED);  // no current chain yet
    ASSERT_EQ(oper.Reset(chain), S_OK);
    EXPECT_EQ(oper.CreateVertices(1), E_INVALIDARG);
    EXPECT_EQ(oper.InactivateSides(4), E_INVALIDARG);

    const int vertices = VerticesMade(manager);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
    ASSERT_EQ(oper.CreateVertices(c.configuration), S_OK);
    EXPECT_EQ(VerticesMade(manager), vertices + c.cuts);
    const double y = c.configuration == 2 ? 0.0 : 0.4;
    ASSERT_NE(sheet.EdgeBetween({c.from, y, 0}, {c.to, y, 0}), nullptr);
    ExpectTopologySound(manager);

    ASSERT_EQ(oper.InactivateSides(c.configuration), S_OK);
    EXPECT_EQ(sheet.EdgeBetween({c.from, y, 0}, {c.to, y, 0}), nullptr);
    EXPECT_NE(sheet.EdgeBetween({0, 0.4 - y, 0}, {40, 0.4 - y, 0}), nullptr);  // the kept side
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    EXPECT_NEAR(DomainAreaWithFace(manager, 16.0), 416.0, 1e-6 * 416.0);
    ExpectTopologySound(manager);
  }
}

// Full propagation on a strip of the sliver that it cannot treat as it stands: a strip already
// deleted is refused; one whose side 1 is reduced to a point and ends pointed is marked deleted and
// refused before any cut; one whose side 1 is only reduced to a point keeps every edge when that
// side is the one to remove.
TEST(PropagationOperators, FullPropagationRefusesAStripItCannotTreatAndKeepsASideReducedToAPoint)
{
  struct Case
  {
    const char* name;
    int status;  // set on the area (0: marked deleted)
    HRESULT created;
    HRESULT inactivated;
    bool deleted;
    const char* why;  // what the developer log says of the refusal
  };
  const Case cases[] = {
      {"deleted", 0, E_FAIL, E_FAIL, true, "the area is missing, deleted"},
      {"reduced to a point and pointed", VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsEnd1Pointe, E_FAIL, E_FAIL, true,
       "a reduced area ends in a point"},
      {"reduced to a point", VyrQelTopAreaIsHalfPoint1, S_OK, S_OK, false, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
    ASSERT_TRUE(lower && upper);
    VyrQelTopArea* area = sheet.Area(lower, upper, 0.0, 0.4, 0.0, 40.0);
    ASSERT_TRUE(area);
    VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 2, 0.5);
    ASSERT_TRUE(chain);
    if (c.status)
      area->Set(c.status);
    else
      area->SetDeleted();
    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    ASSERT_EQ(oper.Reset(chain), S_OK);
    const int vertices = VerticesMade(manager);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
    const VyrTestDevLogCapture log;
    EXPECT_EQ(oper.CreateVertices(2), c.created);
    if (c.why)
    {
      EXPECT_TRUE(log.Holds(c.why)) << log.Text();
    }
    EXPECT_EQ(oper.InactivateSides(2), c.inactivated);
    EXPECT_EQ(area->IsDeleted() != 0, c.deleted);
    EXPECT_EQ(VerticesMade(manager), vertices);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
    EXPECT_TRUE(lower->IsActive());
    sheet.manager->DeletePropagation(chain, nullptr);
    ExpectTopologySound(manager);
  }
}

// Carried out on a chain that nothing decides, the operator leaves the sliver whole and deletes
// the chain; without a current chain it refuses.
TEST(PropagationOperators, FullPropagationExecutesNothingOnAnUndecidedChainAndDeletesIt)
{
  Sheet sheet(Sliver(), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_EQ(sheet.Compute(), 1);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopAreaOperSimplifyFullPropagation oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  EXPECT_EQ(oper.Execute(), E_UNEXPECTED);
  EXPECT_EQ(oper.Reset(nullptr), E_INVALIDARG);
  VyrQelTopArea* area = LiveAreas(*sheet.manager).front();
  VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 2, 0.5);
  ASSERT_TRUE(chain);
  const int before = Propagations();
  ASSERT_EQ(oper.Reset(chain), S_OK);
  EXPECT_EQ(oper.Execute(), S_FALSE);
  EXPECT_EQ(sheet.manager->GetPropagation(area), nullptr);
  EXPECT_EQ(Propagations(), before - 1);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges);
  ExpectTopologySound(sheet.Manager());
}

// The guides step starts from chains of its own: those of an earlier step are deleted, and an area
// without guide edges gives no candidate and leaves no chain. A guide edge along the strip is
// inactivated and loses its guiding bit.
TEST(PropagationOperators, GuidesTakeTheGuideEdgesOutOfAStrip)
{
  const int before = Propagations();
  {
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopArea* area = LiveAreas(*sheet.manager).front();
    ASSERT_TRUE(sheet.manager->CreatePropagation(area, 0, 0.0));
    VyrQelTopAreaOperSimplifyGuides oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 2, 16, 1, 0);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    EXPECT_EQ(candidates.NbElements(), 0);
    EXPECT_EQ(Propagations(), before);

    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    ASSERT_TRUE(lower);
    lower->SetFlag(0x200);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
    EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK);
    EXPECT_FALSE(lower->IsActive());
    EXPECT_FALSE(lower->IsGuiding());
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    ExpectTopologySound(sheet.Manager());
  }
  EXPECT_EQ(Propagations(), before);
}

// Both long sides of the strip are guides and one of them may not go (constrained): the other is
// still inactivated and loses its guiding bit, the held one keeps both, whichever side is held.
TEST(PropagationOperators, GuidesPassOverAGuideEdgeThatCannotGo)
{
  for (const bool holdLower : {true, false})
  {
    SCOPED_TRACE(holdLower ? "lower side held" : "upper side held");
    Sheet sheet(Sliver(), 5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopEdge* lower = sheet.EdgeBetween({0, 0, 0}, {40, 0, 0});
    VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
    ASSERT_TRUE(lower && upper);
    lower->SetFlag(0x200);
    upper->SetFlag(0x200);
    VyrQelTopEdge* held = holdLower ? lower : upper;
    VyrQelTopEdge* gone = holdLower ? upper : lower;
    held->SetFlag(VyrQelTopStatus::Constraint);

    VyrQelTopAreaOperSimplifyGuides oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 2, 16, 1, 0);
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
    EXPECT_EQ(sheet.manager->ExecuteStep(step.get()), S_OK);
    EXPECT_FALSE(gone->IsActive());
    EXPECT_FALSE(gone->IsGuiding());
    EXPECT_TRUE(held->IsActive());
    EXPECT_TRUE(held->IsGuiding());
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    held->SetNotFlag(VyrQelTopStatus::Constraint);
    ExpectTopologySound(sheet.Manager());
  }
}

// The micro edges at the ends of a guide edge are candidates of the micro guide edges step, also
// when the guide edge is a closed loop whose one vertex is both its ends. A ring 0.1 wide fills a
// round hole; the hole's circle, shared by the plate and the ring and merged into one loop, is the
// guide, and an edge across the ring from the loop's vertex to the ring's inner circle is the micro
// edge. Without the guiding bit that edge is refused by the rating.
TEST(EdgeOperators, MicroGuideEdgesGatherTheMicroEdgesAtTheVertexOfAClosedGuide)
{
  // A simplification size under the topology size, so that the micro-edge test applies.
  SimplificationSheet sheet(VyrBodyBuilder::RectangleWithRing(30.0, 30.0, 5.0, 4.9, 0.0), 2.0, 0.2, true);
  ASSERT_TRUE(sheet.ready);
  const auto vertexAt = [&sheet](const Point& p) -> VyrQelTopVertex* {
    for (VyrQelTopVertex* vertex = sheet.Manager().GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    {
      const Point xyz = Coordinates(vertex);
      if (vertex->IsActive() && std::hypot(xyz[0] - p[0], xyz[1] - p[1], xyz[2] - p[2]) < 1e-6)
        return vertex;
    }
    return nullptr;
  };
  VyrQelTopVertex* merged = vertexAt({10.0, 15.0, 0.0});
  VyrQelTopVertex* ends[2] = {vertexAt({20.0, 15.0, 0.0}), vertexAt({19.9, 15.0, 0.0})};
  ASSERT_TRUE(merged && ends[0] && ends[1]);
  VyrQelTopEdgeWire* loop = nullptr;
  VyrQelArrayOfPtr areas;
  VyrQelListOfTopologicalObject edges(1);
  ASSERT_EQ(VyrQelTopAreaOperTools::InactivateVertex(sheet.manager.get(), merged, loop, &areas, &edges, 0), S_OK);
  ASSERT_TRUE(loop);
  VyrQelTopEdge* guide = loop;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  guide->GetCurrentVertices(start, end);
  ASSERT_TRUE(start == ends[0] && end == ends[0]);
  VyrQelListOfTopologicalObject created(1);
  ASSERT_EQ(VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(ends, nullptr, 0.01, created, nullptr), S_OK);
  ASSERT_EQ(created.Size(), 1);
  auto* across = static_cast<VyrQelTopEdge*>(created.GetAt(0));
  ASSERT_NEAR(across->GetLengthOnTess(), 0.1, 1e-6);
  ASSERT_TRUE(guide->HasStatus(0x1003) && across->HasStatus(0x1003));
  ExpectTopologySound(sheet.Manager());
  guide->SetFlag(0x200);

  VyrQelTopAreaOperSimplifyMicroEdgeGuides oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  const auto step = StepOf(*sheet.manager, oper, 1, 0, 0, 0);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  EXPECT_TRUE(candidates.IsIn(across));
  EXPECT_FALSE(candidates.IsIn(guide));
  double metric = 0.0;
  EXPECT_FALSE(oper.IsToTreat(across, metric, 0));
  EXPECT_EQ(metric, -1.0);

  // Guiding, it is rated by its length and goes, losing the bit; its end on the inner circle, where
  // the circle runs on smoothly, goes after it, while the closed guide keeps its one vertex.
  across->SetFlag(0x200);
  ASSERT_TRUE(oper.IsToTreat(across, metric, 0));
  EXPECT_NEAR(metric, 0.1, 1e-6);
  ASSERT_EQ(oper.Reset(across), S_OK);
  EXPECT_EQ(oper.Execute(), S_OK);
  EXPECT_FALSE(across->IsActive());
  EXPECT_EQ(across->GetStatus() & 0x200, 0);
  EXPECT_FALSE(ends[1]->IsActive());
  EXPECT_TRUE(ends[0]->IsActive());  // the closed guide's one vertex stays
  ExpectTopologySound(sheet.Manager());
}

// A 0.7 long strip (under 1.75 minimum sizes) that starts on the vertex where its lower side turns:
// when the side runs straight on there, the strip is smooth and dropped; turned to 100 degrees it is
// treated.
TEST(PropagationOperators, AStripIsDroppedOnlyWhereItsSideVerticesRunSmoothly)
{
  for (const double degrees : {180.0, 100.0})
  {
    SCOPED_TRACE(degrees);
    // The lower side of the sliver: to b, 1 long to c turned down, then level to the end.
    const double turn = Radians(180.0 - degrees);
    const Point b{20.0, 0.0, 0.0};
    const Point c{b[0] + std::cos(turn), -std::sin(turn), 0.0};
    const Point d{40.0, c[1], 0.0};
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, d, c, b, {0, 0, 0}},
                                               {{0, 0, 0}, b, c, d, {40, 0.4, 0}, {0, 0.4, 0}},
                                               {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}}),
                5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_TRUE(sheet.Prepare());
    VyrQelTopEdge* side = sheet.EdgeBetween(b, c);
    VyrQelTopEdge* upper = sheet.EdgeBetween({0, 0.4, 0}, {40, 0.4, 0});
    ASSERT_TRUE(side && upper);
    VyrQelTopEdgeUse* lowerUse = sheet.UseToward(side, 0.4);
    VyrQelTopEdgeUse* upperUse = sheet.UseToward(upper, 0.0);
    ASSERT_TRUE(lowerUse && upperUse);
    // Side 1 from b 0.7 along the turned edge, side 2 over x in [20, 20.7] along the upper edge.
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    const bool fromB = std::fabs(Coordinates(start)[0] - 20.0) < 1e-9 && std::fabs(Coordinates(start)[1]) < 1e-9;
    VyrQelTopPositionOnArea p1(lowerUse, fromB ? 0.0 : 1.0, fromB ? start : end, 0);
    VyrQelTopPositionOnArea p2(lowerUse, fromB ? 0.7 : 0.3, nullptr, 0);
    upper->GetCurrentVertices(start, end);
    const bool fromLeft = Coordinates(start)[0] < 20.0;
    VyrQelTopPositionOnArea p3(upperUse, 20.0, nullptr, 0);  // x = 20 from either end
    VyrQelTopPositionOnArea p4(upperUse, fromLeft ? 20.7 : 19.3, nullptr, 0);
    VyrQelTopArea* area = sheet.manager->CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_TRUE(area);

    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    const auto step = StepOf(*sheet.manager, oper, 2, 16, 1, 0);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    VyrQelTopAreaPropagation* chain = sheet.manager->GetPropagation(area);
    ASSERT_TRUE(chain);
    double key = -1.0;
    const bool treated = oper.VyrQelTopAreaOperOnPropagation::IsToTreat(chain, key, 0);
    EXPECT_EQ(treated, degrees < 120.0);
    EXPECT_EQ(area->IsDeleted() != 0, !treated);
    ExpectTopologySound(sheet.Manager());
  }
}

// The hemming operator works only in the steps made for it and only around a fold: on a flat sheet
// whose middle edge is covered by strips on both sides it finds no facing edge, in a hemming step
// (nothing folded) as in any other step (refused), and leaves the topology as it was.
TEST(EdgeOperators, HemmingFindsNothingAroundAnEdgeThatIsNotFolded)
{
  Sheet sheet(TwinStrips(), 1.5);
  ASSERT_TRUE(sheet.ready);
  ASSERT_TRUE(sheet.Prepare());
  VyrQelTopEdge* middle = sheet.EdgeBetween({0, 0, 0}, {20, 0, 0});
  VyrQelTopEdge* below = sheet.EdgeBetween({0, -0.4, 0}, {20, -0.4, 0});
  VyrQelTopEdge* above = sheet.EdgeBetween({0, 0.4, 0}, {20, 0.4, 0});
  ASSERT_TRUE(middle && below && above);
  ASSERT_TRUE(sheet.Area(middle, below, 0.0, -0.4, 0.0, 20.0));
  ASSERT_TRUE(sheet.Area(middle, above, 0.0, 0.4, 0.0, 20.0));

  VyrQelTopAreaOperSimplifyEdgeHemming oper;
  ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
  struct Case
  {
    unsigned first;
    HRESULT facing;
  };
  for (const Case& c : {Case{0x20, S_OK}, Case{0x40, S_FALSE}, Case{0x120, S_FALSE}})
  {
    SCOPED_TRACE(c.first);
    const auto step = StepOf(*sheet.manager, oper, 1, c.first, 1, 1);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    EXPECT_TRUE(candidates.IsIn(middle));
    ASSERT_EQ(oper.Reset(middle), S_OK);
    EXPECT_EQ(oper.ComputeFacingEdges(), c.facing);
    EXPECT_EQ(oper.GetFacingEdges().Size(), 0);
    EXPECT_EQ(oper.Execute(), S_FALSE);  // no facing edge, whatever the cause
    EXPECT_TRUE(middle->IsActive() && below->IsActive() && above->IsActive());
  }
  ExpectTopologySound(sheet.Manager());
}

namespace
{
constexpr double kHemLeg = 2.0;
constexpr double kHemRadius = 0.2;  // under the minimum size: each quarter of the turn is a thin strip

// A sheet with a fold line between two curved faces, each a strip from the fold to the line where it
// meets a flat leg (`lower` and `upper`); the three lines run along y from 0 to the width and are
// given by their (x, z). Areas are made by hand across each curved face, from a piece of the fold to
// the facing line at the same y.
struct Fold : Sheet
{
  using Line = std::array<double, 2>;

  Fold(VyrBody_var body, double width, const Line& foldAt, const Line& lowerAt, const Line& upperAt)
      : Sheet(body, 1.5), width(width)
  {
    ready = ready && Prepare();
    fold = At(foldAt);
    lower = At(lowerAt);
    upper = At(upperAt);
    ready = ready && fold && lower && upper;
  }

  VyrQelTopEdge* At(const Line& line) { return EdgeBetween({line[0], 0, line[1]}, {line[0], width, line[1]}); }

  // The abscissa of the point at y along an edge that runs along y.
  static double AlongY(VyrQelTopEdge* edge, double y)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return std::fabs(y - Coordinates(start)[1]);
  }

  // The use of an edge in the domain that holds a use of the other edge.
  static VyrQelTopEdgeUse* UseBeside(VyrQelTopEdge* edge, VyrQelTopEdge* other)
  {
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    while (VyrQelTopEdgeUse* use = uses.Next())
    {
      VyrQelTopEdgeUseIterator others(other, 0, nullptr);
      while (VyrQelTopEdgeUse* next = others.Next())
        if (use->GetDomain() && use->GetDomain() == next->GetDomain())
          return use;
    }
    return nullptr;
  }

  // An area across a curved face: side 1 along the piece of the fold from y0 to y1, side 2 along the
  // facing line over the same y.
  VyrQelTopArea* Strip(VyrQelTopEdge* piece, VyrQelTopEdge* facing, double y0, double y1)
  {
    VyrQelTopEdgeUse* use1 = UseBeside(piece, facing);
    VyrQelTopEdgeUse* use2 = UseBeside(facing, piece);
    if (!use1 || !use2)
      return nullptr;
    const auto at = [](VyrQelTopEdgeUse* use, double y) {
      VyrQelTopEdge* edge = use->GetEdge();
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      const double abscissa = AlongY(edge, y);
      const double length = edge->GetLengthOnTess();
      VyrQelTopVertex* vertex = abscissa < 1e-9 ? start : std::fabs(length - abscissa) < 1e-9 ? end : nullptr;
      return VyrQelTopPositionOnArea(use, abscissa, vertex, 0);
    };
    VyrQelTopPositionOnArea p1 = at(use1, y0);
    VyrQelTopPositionOnArea p2 = at(use1, y1);
    VyrQelTopPositionOnArea p3 = at(use2, y0);
    VyrQelTopPositionOnArea p4 = at(use2, y1);
    return manager->CreateArea(&p1, &p2, &p3, &p4, 0);
  }

  // Cuts an edge that runs along y at y.
  HRESULT CutAt(VyrQelTopEdge* edge, double y)
  {
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    VyrQelArrayOfPtr areas;
    VyrQelListOfTopologicalObject edges;
    return VyrQelTopAreaOperTools::CreateVertexOnEdge(manager.get(), edge, AlongY(edge, y), 1e-6, vertex, pieces,
                                                      &areas, &edges);
  }

  bool Holds(const VyrQelTopAreaOperSimplifyEdgeHemming& oper, VyrQelTopEdge* edge) const
  {
    const VyrQelListOfTopologicalObject& facing = oper.GetFacingEdges();
    return std::find(facing.begin(), facing.end(), edge) != facing.end();
  }

  double width;
  VyrQelTopEdge* fold = nullptr;
  VyrQelTopEdge* lower = nullptr;
  VyrQelTopEdge* upper = nullptr;
};

// A hem `width` wide: leg 1 in z = 0, a half turn of radius 0.2 in two quarter faces meeting along
// the fold line (x = 2.2, z = 0.2), and leg 2 lying back over leg 1 at a gap of 0.4, below the
// minimum size. The turn meets leg 1 along x = 2, z = 0 and leg 2 along x = 2, z = 0.4.
Fold Hem(double width)
{
  return Fold(VyrBodyBuilder::HemmedSheet(kHemLeg, width, kHemRadius), width, {kHemLeg + kHemRadius, kHemRadius},
              {kHemLeg, 0.0}, {kHemLeg, 2.0 * kHemRadius});
}
}  // namespace

// Around the fold of a hem whose quarter faces are strips end to end, the lines where the turn
// meets the legs face the fold over their whole length: both are found, with stretches from 0 to
// their length, and inactivated whole, so that each leg merges with its quarter of the turn and the
// fold stays.
TEST(EdgeOperators, HemmingInactivatesWholeTheLinesThatFaceTheFoldOfAHem)
{
  Fold hem = Hem(5.0);
  ASSERT_TRUE(hem.ready);
  ASSERT_TRUE(hem.Strip(hem.fold, hem.lower, 0.0, 5.0));
  ASSERT_TRUE(hem.Strip(hem.fold, hem.upper, 0.0, 5.0));

  VyrQelTopAreaOperSimplifyEdgeHemming oper;
  ASSERT_EQ(oper.Init(hem.manager.get()), S_OK);
  const auto step = StepOf(*hem.manager, oper, 1, 0x20, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  EXPECT_TRUE(candidates.IsIn(hem.fold));
  double key = -1.0;
  EXPECT_TRUE(oper.IsToTreat(hem.fold, key, 0));
  ASSERT_EQ(oper.Reset(hem.fold), S_OK);
  ASSERT_EQ(oper.ComputeFacingEdges(), S_OK);
  ASSERT_EQ(oper.GetFacingEdges().Size(), 2);
  EXPECT_TRUE(hem.Holds(oper, hem.lower) && hem.Holds(oper, hem.upper));
  const VyrRawColldouble& stretches = oper.GetFacingStretches();
  ASSERT_EQ(stretches.Size(), 4);
  for (int i = 1; i <= 4; i += 2)
  {
    EXPECT_NEAR(stretches[i], 0.0, 1e-9);
    EXPECT_NEAR(stretches[i + 1], 5.0, 1e-9);
  }

  const int edges = hem.Active(VyrQelTopologicalDimension::Edge);
  const int vertices = hem.Active(VyrQelTopologicalDimension::Vertex);
  const int domains = hem.Active(VyrQelTopologicalDimension::Domain);
  HRESULT executed = E_FAIL;
  const std::string printed = Printed([&] { executed = oper.Execute(); });
  EXPECT_EQ(executed, S_OK);
  const std::string tag = std::to_string(hem.fold->GetTag());
  EXPECT_NE(printed.find("<<< Simplification autour d'une edge de hemming >>>: edge :" + tag + "\n"), std::string::npos);
  EXPECT_NE(printed.find("Simplification autour d'une edge de hemming OK: edge :" + tag + " \n"), std::string::npos);
  EXPECT_FALSE(hem.lower->IsActive());
  EXPECT_FALSE(hem.upper->IsActive());
  EXPECT_TRUE(hem.fold->IsActive());
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Edge), edges - 2);  // no cut
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Domain), domains - 2);
  ExpectTopologySound(hem.Manager());
}

// The step as the shell's list runs it ("Simplify edge hemming": ascending, first parameter 0x20)
// on the thin areas that the hem's own computation finds, one across each quarter of the turn: the
// fold stays and the two lines of the turn go, each leg merged with its quarter.
TEST(EdgeOperators, TheHemmingStepMergesEachLegOfAHemWithItsQuarterOfTheTurn)
{
  Sheet hem(VyrBodyBuilder::HemmedSheet(kHemLeg, 5.0, kHemRadius), 1.5);
  ASSERT_TRUE(hem.ready);
  ASSERT_EQ(hem.Compute(), 2);
  const double x = kHemLeg + kHemRadius;
  VyrQelTopEdge* fold = hem.EdgeBetween({x, 0, kHemRadius}, {x, 5, kHemRadius});
  ASSERT_TRUE(fold);
  ASSERT_TRUE(hem.EdgeBetween({kHemLeg, 0, 0}, {kHemLeg, 5, 0}));
  ASSERT_TRUE(hem.EdgeBetween({kHemLeg, 0, 2 * kHemRadius}, {kHemLeg, 5, 2 * kHemRadius}));
  const int domains = hem.Active(VyrQelTopologicalDimension::Domain);

  VyrQelTopAreaOperSimplifyEdgeHemming oper;
  ASSERT_EQ(oper.Init(hem.manager.get()), S_OK);
  const auto step = StepOf(*hem.manager, oper, 2, 0x20, 1, 1);
  HRESULT executed = E_FAIL;
  const std::string printed = Printed([&] { executed = hem.manager->ExecuteStep(step.get()); });
  EXPECT_EQ(executed, S_OK);
  const std::string done =
      "Simplification autour d'une edge de hemming OK: edge :" + std::to_string(fold->GetTag());
  EXPECT_NE(printed.find(done), std::string::npos);
  EXPECT_TRUE(fold->IsActive());
  EXPECT_FALSE(hem.EdgeBetween({kHemLeg, 0, 0}, {kHemLeg, 5, 0}));
  EXPECT_FALSE(hem.EdgeBetween({kHemLeg, 0, 2 * kHemRadius}, {kHemLeg, 5, 2 * kHemRadius}));
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Domain), domains - 2);
  ExpectTopologySound(hem.Manager());
}

// A hem 8 wide whose fold is cut where it faces only [2, 5] of the lines of the turn (abscissas
// along them): around that piece of the fold each line is cut at 2 and 5 and only the piece between
// the cuts is inactivated.
TEST(EdgeOperators, HemmingCutsAFacingLineAtTheEndsOfTheStretchAndInactivatesThePieceBetween)
{
  Fold hem = Hem(8.0);
  ASSERT_TRUE(hem.ready);
  // The y of an abscissa along the lines of the turn, whichever way they run.
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  hem.lower->GetCurrentVertices(first, last);
  const bool forward = Coordinates(first)[1] < 4.0;
  const auto y = [forward](double abscissa) { return forward ? abscissa : 8.0 - abscissa; };
  const double y2 = y(2.0);
  const double y5 = y(5.0);
  ASSERT_EQ(hem.CutAt(hem.fold, y2), S_OK);
  VyrQelTopEdge* rest = hem.EdgeBetween({2.2, y2, 0.2}, {2.2, y(8.0), 0.2});
  ASSERT_TRUE(rest);
  ASSERT_EQ(hem.CutAt(rest, y5), S_OK);
  VyrQelTopEdge* piece = hem.EdgeBetween({2.2, y2, 0.2}, {2.2, y5, 0.2});
  ASSERT_TRUE(piece);
  ASSERT_TRUE(hem.Strip(piece, hem.lower, y2, y5));
  ASSERT_TRUE(hem.Strip(piece, hem.upper, y2, y5));

  VyrQelTopAreaOperSimplifyEdgeHemming oper;
  ASSERT_EQ(oper.Init(hem.manager.get()), S_OK);
  const auto step = StepOf(*hem.manager, oper, 1, 0x20, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  ASSERT_EQ(oper.Reset(piece), S_OK);
  ASSERT_EQ(oper.ComputeFacingEdges(), S_OK);
  ASSERT_EQ(oper.GetFacingEdges().Size(), 2);
  EXPECT_TRUE(hem.Holds(oper, hem.lower) && hem.Holds(oper, hem.upper));
  const VyrRawColldouble& stretches = oper.GetFacingStretches();
  ASSERT_EQ(stretches.Size(), 4);
  for (int i = 1; i <= 4; i += 2)
  {
    EXPECT_NEAR(stretches[i], 2.0, 1e-9);
    EXPECT_NEAR(stretches[i + 1], 5.0, 1e-9);
  }

  const int edges = hem.Active(VyrQelTopologicalDimension::Edge);
  const int vertices = hem.Active(VyrQelTopologicalDimension::Vertex);
  EXPECT_EQ(oper.Execute(), S_OK);
  for (const double z : {0.0, 0.4})
  {
    SCOPED_TRACE(z);
    EXPECT_TRUE(hem.EdgeBetween({2, 0, z}, {2, std::min(y2, y5), z}));
    EXPECT_FALSE(hem.EdgeBetween({2, y2, z}, {2, y5, z}));  // cut out and inactivated
    EXPECT_TRUE(hem.EdgeBetween({2, std::max(y2, y5), z}, {2, 8, z}));
  }
  // Each line: one edge in three pieces, the middle one out; two vertices more on each.
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Edge), edges + 2);
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Vertex), vertices + 4);
  EXPECT_TRUE(piece->IsActive());
  ExpectTopologySound(hem.Manager());
}

// A stretch that ends within the cut tolerance (a thousandth of the minimum size) of its line's end
// cannot be cut there: the line is inactivated whole, and no vertex is made.
TEST(EdgeOperators, HemmingInactivatesWholeALineThatCannotBeCutAtTheStretchEnd)
{
  Fold hem = Hem(5.0);
  ASSERT_TRUE(hem.ready);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  hem.lower->GetCurrentVertices(first, last);
  const bool forward = Coordinates(first)[1] < 2.5;
  const double near = 5.0 - 0.0002;  // abscissa, 0.0002 short of the end
  ASSERT_TRUE(hem.Strip(hem.fold, hem.lower, forward ? 0.0 : 5.0 - near, forward ? near : 5.0));
  ASSERT_TRUE(hem.Strip(hem.fold, hem.upper, 0.0, 5.0));

  VyrQelTopAreaOperSimplifyEdgeHemming oper;
  ASSERT_EQ(oper.Init(hem.manager.get()), S_OK);
  const auto step = StepOf(*hem.manager, oper, 1, 0x20, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  ASSERT_EQ(oper.Reset(hem.fold), S_OK);
  ASSERT_EQ(oper.ComputeFacingEdges(), S_OK);
  ASSERT_EQ(oper.GetFacingEdges().Size(), 2);
  const int i = oper.GetFacingEdges().GetAt(0) == hem.lower ? 0 : 1;
  EXPECT_NEAR(oper.GetFacingStretches()[2 * i + 1], 0.0, 1e-9);
  EXPECT_NEAR(oper.GetFacingStretches()[2 * i + 2], near, 1e-9);  // short of the end: a cut is tried
  const int vertices = hem.Active(VyrQelTopologicalDimension::Vertex);
  EXPECT_EQ(oper.Execute(), S_OK);
  EXPECT_FALSE(hem.lower->IsActive());
  EXPECT_FALSE(hem.upper->IsActive());
  EXPECT_EQ(hem.Active(VyrQelTopologicalDimension::Vertex), vertices);
  ExpectTopologySound(hem.Manager());
}

// Around the fold of a hem 5 wide (10 stations at every 5/11 of it, at the minimum size 0.5): both
// uses of the fold must be covered at 99 % or more, and the lines of the turn must be found against
// each other at 9 stations in 10. A station where two areas of one side overlap sees three lines,
// not two, and does not count.
TEST(EdgeOperators, HemmingNeedsBothSidesCoveredAndNineStationsInTen)
{
  struct Row
  {
    const char* what;
    std::vector<std::array<double, 2>> lowerStrips;  // each from y to y, across the lower quarter
    HRESULT facing;
    int found;
  };
  // Stations at y = 5 i / 11: none lies between 2 and 2.1, only 2.27 between 2.1 and 2.4, and 2.27
  // and 2.73 between 2.1 and 2.9. Strips with a gap between them still span the whole line.
  const Row rows[] = {
      {"both covered whole", {{0.0, 5.0}}, S_OK, 2},
      {"one side covered at 98 %", {{0.0, 2.0}, {2.1, 5.0}}, S_FALSE, 0},
      {"one side covered at 99.2 %", {{0.0, 2.0}, {2.04, 5.0}}, S_OK, 2},
      {"nine stations in ten", {{0.0, 2.4}, {2.1, 5.0}}, S_OK, 2},
      {"eight stations in ten", {{0.0, 2.9}, {2.1, 5.0}}, S_OK, 0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    Fold hem = Hem(5.0);
    ASSERT_TRUE(hem.ready);
    for (const auto& strip : row.lowerStrips)
      ASSERT_TRUE(hem.Strip(hem.fold, hem.lower, strip[0], strip[1]));
    ASSERT_TRUE(hem.Strip(hem.fold, hem.upper, 0.0, 5.0));
    VyrQelTopAreaOperSimplifyEdgeHemming oper;
    ASSERT_EQ(oper.Init(hem.manager.get()), S_OK);
    const auto step = StepOf(*hem.manager, oper, 1, 0x20, 1, 1);
    VyrQelMapPtrToPtr candidates;
    oper.InitListToSimplify(step.get(), candidates);
    ASSERT_EQ(oper.Reset(hem.fold), S_OK);
    EXPECT_EQ(oper.ComputeFacingEdges(), row.facing);
    EXPECT_EQ(oper.GetFacingEdges().Size(), row.found);
    EXPECT_EQ(oper.GetFacingStretches().Size(), 2 * row.found);
    EXPECT_EQ(oper.Execute(), row.found ? S_OK : S_FALSE);
    EXPECT_EQ(hem.lower->IsActive(), row.found == 0);
    EXPECT_EQ(hem.upper->IsActive(), row.found == 0);
    ExpectTopologySound(hem.Manager());
  }
}

// A bend of a quarter turn cut into two strips along its fold line is curved alike on both sides and
// covered whole, but the lines where it meets its legs stand at right angles, not against each
// other: no station counts and nothing is found.
TEST(EdgeOperators, HemmingLeavesABendThatDoesNotTurnBack)
{
  const double r = kHemRadius;
  const double s = r * std::sqrt(0.5);
  Fold bend(VyrBodyBuilder::BentSheetInStrips(kHemLeg, kHemLeg, 5.0, r, 2), 5.0, {kHemLeg + s, r - s}, {kHemLeg, 0.0},
            {kHemLeg + r, r});
  ASSERT_TRUE(bend.ready);
  ASSERT_TRUE(bend.Strip(bend.fold, bend.lower, 0.0, 5.0));
  ASSERT_TRUE(bend.Strip(bend.fold, bend.upper, 0.0, 5.0));
  EXPECT_LT(bend.fold->IsCurvatureInverted(kMinSize), 0);
  VyrQelTopAreaOperSimplifyEdgeHemming oper;
  ASSERT_EQ(oper.Init(bend.manager.get()), S_OK);
  const auto step = StepOf(*bend.manager, oper, 1, 0x20, 1, 1);
  VyrQelMapPtrToPtr candidates;
  oper.InitListToSimplify(step.get(), candidates);
  ASSERT_EQ(oper.Reset(bend.fold), S_OK);
  EXPECT_EQ(oper.ComputeFacingEdges(), S_OK);
  EXPECT_EQ(oper.GetFacingEdges().Size(), 0);
  EXPECT_EQ(oper.Execute(), S_FALSE);
  EXPECT_TRUE(bend.lower->IsActive() && bend.upper->IsActive());
}

// A strip 0.3 wide between a square hole and the bottom side of its plate is one open chain whose
// sides are a straight piece of each contour. The ring operator takes the hole's side as the whole
// hole and the plate's side as the plate's outer contour, and so treats the chain as a ring from
// the hole to the outer boundary (counted as a ring that is no loop); the outer contour is covered
// along a fifth of it only, so no loop is chosen and nothing changes.
TEST(PropagationOperators, TheRingOperatorRunsAStripBesideAHoleFromTheHoleToTheOuterContour)
{
  // Built whole, so that the hole is filled and its edges make a hole contour.
  BuiltPart part = BuiltPart::FromBody(
      VyrBodyBuilder::RectangleWithPolygonHole(20, 20, {{2, 0.3}, {18, 0.3}, {18, 10}, {2, 10}}), 5.0);
  ASSERT_TRUE(SUCCEEDED(part.built) && part.Manager());
  VyrQelTopManager& topology = *part.Manager();
  topology.GetMeshSpecs()->SetSimplificationSize(kMinSize);
  VyrQelTopAreaManagerSimplification manager(part.Algorithms());
  ASSERT_EQ(manager.VyrQelTopAreaManager::Initialize(nullptr), S_OK);
  VyrQelTopEdge* side = ActiveEdgeBetween(topology, 0, 0, 20, 0);
  VyrQelTopEdge* hole = ActiveEdgeBetween(topology, 2, 0.3, 18, 0.3);
  ASSERT_TRUE(side && hole);
  ASSERT_NE(hole->IsInHoleContour(0), nullptr);
  // Each side on its use in the plate, the domain of the free side.
  VyrQelTopDomain* plate = side->GetFirstUse()->GetContour()->GetDomain();
  VyrQelTopEdgeUse* holeUse = nullptr;
  for (VyrQelTopEdgeUse* use = hole->GetFirstUse(); use; use = use->GetNextRadial())
    if (use->GetContour() && use->GetContour()->GetDomain() == plate)
      holeUse = use;
  ASSERT_NE(holeUse, nullptr);
  const auto at = [](VyrQelTopEdgeUse* use, double x, double x0) {
    return VyrQelTopPositionOnArea(use, std::fabs(x - x0), nullptr, 0);
  };
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  hole->GetCurrentVertices(start, end);
  const double holeStart = Coordinates(start)[0];
  side->GetCurrentVertices(start, end);
  const double sideStart = Coordinates(start)[0];
  VyrQelTopPositionOnArea p1 = at(side->GetFirstUse(), 2, sideStart);
  VyrQelTopPositionOnArea p2 = at(side->GetFirstUse(), 18, sideStart);
  VyrQelTopPositionOnArea p3 = at(holeUse, 2, holeStart);
  VyrQelTopPositionOnArea p4 = at(holeUse, 18, holeStart);
  VyrQelTopArea* area = manager.CreateArea(&p1, &p2, &p3, &p4, 0);
  ASSERT_TRUE(area);
  const auto activeEdges = [&topology] {
    int count = 0;
    for (VyrQelTopEdge* edge = topology.GetFirstEdge(); edge; edge = edge->GetNext())
      count += edge->IsActive() ? 1 : 0;
    return count;
  };
  const int edges = activeEdges();

  VyrQelTopAreaOperSimplifyPropagationLoop loop;
  ASSERT_EQ(loop.Init(&manager), S_OK);
  const auto step = StepOf(manager, loop, 2, 16, 2, 128);
  VyrQelMapPtrToPtr candidates;
  loop.InitListToSimplify(step.get(), candidates);
  VyrQelTopAreaPropagation* chain = manager.GetPropagation(area);
  ASSERT_TRUE(chain);
  ASSERT_EQ(loop.Reset(chain), S_OK);
  EXPECT_EQ(loop.Execute(), E_FAIL);
  EXPECT_EQ(loop.GetCounter(VyrQelTopAreaOperSimplifyPropagationLoop::NotALoop), 1);
  EXPECT_EQ(loop.GetLockedLoops(), 0);
  EXPECT_EQ(activeEdges(), edges);
  ExpectTopologySound(topology);
}

namespace
{
// A 40 long wedge 0.8 wide at its base, its tip at the origin, between two wide faces: one area,
// pointed at the tip, that reaches the width limit before the base.
VyrBody_var Wedge()
{
  return VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, -0.4, 0}, {0, 0, 0}},
                                        {{0, 0, 0}, {40, -0.4, 0}, {40, 0.4, 0}},
                                        {{0, 0, 0}, {40, 0.4, 0}, {40, 10, 0}, {0, 10, 0}}});
}

// A 40 long rhombus 0.4 wide at its middle, between two wide faces: two areas, one from each tip.
VyrBody_var Rhombus()
{
  return VyrBodyBuilder::PolygonSheets(
      {{{-10, -10, 0}, {50, -10, 0}, {50, 0, 0}, {40, 0, 0}, {20, -0.2, 0}, {0, 0, 0}, {-10, 0, 0}},
       {{0, 0, 0}, {20, -0.2, 0}, {40, 0, 0}, {20, 0.2, 0}},
       {{-10, 0, 0}, {0, 0, 0}, {20, 0.2, 0}, {40, 0, 0}, {50, 0, 0}, {50, 10, 0}, {-10, 10, 0}}});
}
}  // namespace

// A chain with pointed ends is not rated by the width at a tip, which is nothing: the wedge's one
// area by its mean width, half the width limit it widens to; the wedge cut in two by the width at
// its wide end; the rhombus's two areas, pointed at both ends, by the width at its middle.
TEST(ThinAreaPropagations, AChainWithPointedEndsIsRatedByTheWidthBetweenItsTips)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    bool split;
    int areas;
    double metric;
    double tolerance;
  };
  const double limit = 1.01 * kMinSize;
  const Case cases[] = {
      {"wedge", Wedge(), false, 1, 0.5 * limit, 0.01},
      {"wedge cut in two", Wedge(), true, 2, limit, 1e-6},
      {"rhombus", Rhombus(), false, 2, 0.4, 1e-6},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    Sheet sheet(row.body, 5.0);
    ASSERT_TRUE(sheet.ready);
    sheet.Compute();
    ASSERT_FALSE(sheet.LiveAreas().empty());
    VyrQelTopArea* area = sheet.LiveAreas().front();
    ASSERT_TRUE(area->Is(kVyrQelTopAreaPointedMask));
    if (row.split)
    {
      const auto middle = [area](int side) {
        return 0.5 * (area->GetPtOnArea(side, 1)->GetAbscissa() + area->GetPtOnArea(side, 2)->GetAbscissa());
      };
      VyrQelTopPositionOnArea opposite(*area->GetPtOnArea(2, 1));
      ASSERT_EQ(opposite.MoveAbsc(middle(2), 1e-9), S_OK);
      VyrQelTopArea* first = nullptr;
      VyrQelTopArea* second = nullptr;
      ASSERT_EQ(area->Split(middle(1), 1, &opposite, first, second, 1), S_OK);
      ASSERT_TRUE(first && second);
      area = first;
    }
    VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(area, 1, 0.0);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetNumberOfAreas(), row.areas);
    EXPECT_NEAR(sheet.manager->GetMetric(chain, 1), row.metric, row.tolerance);
    EXPECT_FALSE(sheet.manager->IsPropagationBad(chain));
  }
}

namespace
{
// Keeps every event it is told of.
struct EventsDebugger : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    events.push_back(record);
    return VyrQelDebugger::Notify(record);
  }
  std::vector<VyrQelDebugEvent> events;
};

// The current edges (active and external) with both ends on the line y = 0 of the plane z = 0.
int CurrentEdgesAlongYZero(VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->HasStatus(VyrQelTopStatus::Active) || !edge->HasStatus(VyrQelTopStatus::External))
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    if (!start || !end)
      continue;
    start->GetCoor(a);
    end->GetCoor(b);
    if (std::fabs(a[1]) + std::fabs(a[2]) + std::fabs(b[1]) + std::fabs(b[2]) < 1e-9)
      ++count;
  }
  return count;
}
}  // namespace

// Carried out on the sliver's strip beside the fold, cut in two areas with the walk stopped at the
// second, the full propagation takes out the flat side along y = 0 in both areas: that side is cut
// where the areas meet and both pieces go, so the strip joins the wide face below. A debugger hears
// of the start and the end of the treatment, by the first area's tag; when it asks to stop, the
// manager lets it go afterwards.
TEST(PropagationOperators, FullPropagationRemovesTheFlatSideOfAStripBesideAFold)
{
  for (const bool stop : {false, true})
  {
    SCOPED_TRACE(stop ? "asking to stop" : "not asking");
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                               {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                               {{0, 0.4, 0}, {40, 0.4, 0}, {40, 0.4, 10}, {0, 0.4, 10}}}),
                5.0);
    ASSERT_TRUE(sheet.ready);
    ASSERT_EQ(sheet.Compute(), 1);
    VyrQelTopArea* whole = LiveAreas(*sheet.manager).front();
    VyrQelTopPositionOnArea opposite(*whole->GetPtOnArea(2, 1));
    ASSERT_EQ(opposite.MoveAbsc(20.0, 1e-9), S_OK);
    VyrQelTopArea* first = nullptr;
    VyrQelTopArea* second = nullptr;
    ASSERT_EQ(whole->Split(20.0, 1, &opposite, first, second, 1), S_OK);
    VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(first, 1, 0.0);
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->GetNumberOfAreas(), 2);
    VyrQelTopArea* head = nullptr;
    VyrQelTopArea* last = nullptr;
    chain->GetAreaAt(0, head, nullptr, nullptr);
    chain->GetAreaAt(1, last, nullptr, nullptr);
    ASSERT_TRUE(head && last);
    const unsigned tag = head->GetTag();
    last->Set(VyrQelTopAreaIsClosed);

    VyrQelTopManager& manager = sheet.Manager();
    const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
    const int vertices = VerticesMade(manager);
    const double area = ActiveDomainsArea(manager);
    ASSERT_EQ(CurrentEdgesAlongYZero(manager), 1);
    EventsDebugger debugger;
    debugger.RequestStop(stop);
    ASSERT_EQ(sheet.manager->SetDebugger(&debugger), S_OK);
    VyrQelTopAreaOperSimplifyFullPropagation oper;
    ASSERT_EQ(oper.Init(sheet.manager.get()), S_OK);
    ASSERT_EQ(oper.Reset(chain), S_OK);
    EXPECT_EQ(oper.Execute(), S_OK);

    EXPECT_EQ(CurrentEdgesAlongYZero(manager), 0);
    EXPECT_EQ(VerticesMade(manager), vertices + 1);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains - 1);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
    std::vector<std::string> names;
    for (const VyrQelDebugEvent& event : debugger.events)
      if (event.Flags == 0x8000000u)
      {
        EXPECT_EQ(event.Tag, tag);
        EXPECT_EQ(event.Step, -1);
        names.push_back(event.Name.Str());
      }
    const std::vector<std::string> expected = {"Start thin area simplification : " + std::to_string(tag),
                                               "End thin area simplification   : " + std::to_string(tag)};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(sheet.manager->GetDebugger(), stop ? nullptr : &debugger);
    sheet.manager->SetDebugger(nullptr);
  }
}

// A ring 0.4 wide in a plate: its areas chain all round into a loop, rated by the width of its
// first area.
TEST(ThinAreaPropagations, ALoopChainIsRatedByTheWidthOfItsFirstArea)
{
  Sheet sheet(VyrBodyBuilder::RectangleWithRing(40.0, 40.0, 10.0, 9.6), 5.0);
  ASSERT_TRUE(sheet.ready);
  ASSERT_GT(sheet.Compute(), 0);
  VyrQelTopAreaPropagation* chain = sheet.manager->CreatePropagation(sheet.LiveAreas().front(), 1, 0.0);
  ASSERT_TRUE(chain);
  ASSERT_TRUE(chain->IsLoop());
  EXPECT_EQ(chain->GetNumberOfAreas(), static_cast<int>(sheet.LiveAreas().size()));
  EXPECT_NEAR(sheet.manager->GetMetric(chain, 1), 0.4, 1e-3);
}

// A plate whose top edge carries a triangle 40 long and gap high, made a lens of two edges by
// merging away its apex, with no thin area yet. After an edit of the plate's top edge, the upkeep
// of the areas defines a thin area in the lens when the lens is narrower than the width limit, and
// none otherwise.
TEST(ThinAreaPropagations, TheUpkeepDefinesAnAreaInALensNarrowerThanTheWidthLimit)
{
  for (const double gap : {0.1, 0.6})
  {
    SCOPED_TRACE(gap);
    Sheet sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {0, 10, 0}},
                                               {{0, 10, 0}, {40, 10, 0}, {20, 10 + gap, 0}}}),
                5.0);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopVertex* apex = nullptr;
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
      if (vertex->IsActive() && std::fabs(Coordinates(vertex)[1] - (10 + gap)) < 1e-9)
        apex = vertex;
    ASSERT_TRUE(apex);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(sheet.built.modifier->InactivateVertex(apex, wire, 1, nullptr), S_OK);
    VyrQelTopEdge* top = sheet.EdgeBetween({0, 10, 0}, {40, 10, 0});
    ASSERT_TRUE(top);
    VyrQelTopDomain* lens = nullptr;
    for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
      if (VyrQelTopDomainContour* contour = domain->IsActive() ? domain->HasMonoContourActive() : nullptr)
        if (contour->GetNumberOfComponents() == 2)
          lens = domain;
    ASSERT_TRUE(lens);
    ASSERT_TRUE(sheet.Prepare());
    ASSERT_TRUE(sheet.LiveAreas().empty());

    VyrQelArrayOfPtr impacted(0, 1);
    VyrQelListOfTopologicalObject modified(1);
    modified.Append(top);
    EXPECT_EQ(sheet.manager->UpdateAreasAfterModification(impacted, modified), S_OK);
    if (gap > sheet.manager->GetWidthLimit())
    {
      EXPECT_TRUE(impacted.IsEmpty());
      EXPECT_TRUE(sheet.LiveAreas().empty());
      continue;
    }
    ASSERT_EQ(impacted.Size(), 1);
    auto* area = static_cast<VyrQelTopArea*>(impacted[1]);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->GetDomain(), lens);
    EXPECT_EQ(sheet.LiveAreas(), std::vector<VyrQelTopArea*>{area});
    double widest = 0.0;
    double narrowest = 0.0;
    double mean = 0.0;
    ASSERT_EQ(area->GetWidths(widest, narrowest, mean, nullptr, nullptr, 1, 1e-6), S_OK);
    EXPECT_LE(widest, gap + 1e-6);
    ExpectTopologySound(manager);
  }
}
