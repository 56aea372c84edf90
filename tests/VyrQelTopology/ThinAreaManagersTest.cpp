// The two managers of thin areas as their callers use them: the strip manager finds the strips a
// row of elements can mesh, the simplification driver's compute-only run changes no topology, and
// the bad-height service places low elements in the thin areas. Expected values come from the
// geometry of the bodies.
#include "BuiltTopology.h"
#include "StudioOnTopology.h"
#include "ThinAreaFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerMesh.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyServices.h"
#include "VyrThinAreaValidator.h"
#include "VyrTopologyValidator.h"
#include "VyrStepReader.h"
#include "VyrTestBodies.h"
#include "VyrTestCorpus.h"
#include "VyrTestDevLog.h"
#include "VyrTestHostPart.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// A made part of the examples folder of the source tree.
VyrBody_var ExamplePart(const char* name)
{
  const char* source = std::getenv("VYR_SOURCE_DIR");
  VyrBody_var body;
  if (!source)
    return body;
  std::string message;
  VyrStepReader::Read((std::string(source) + "/examples/made/" + name).c_str(), body, &message);
  return body;
}

std::vector<VyrQelTopArea*> LiveAreas(const VyrQelTopAreaManager& manager)
{
  std::vector<VyrQelTopArea*> live;
  for (VyrQelTopArea* area = manager.GetFirstArea(); area; area = area->GetNextArea())
    if (!area->IsDeleted())
      live.push_back(area);
  return live;
}

// The strip manager of a topology whose size is given: the test topology has no parameters, so its
// size is computed from the body.
class SizedStripManager : public VyrQelTopAreaManagerMesh
{
public:
  SizedStripManager(VyrQelTopManagerAlgorithms* algorithms, double size)
      : VyrQelTopAreaManagerMesh(algorithms), _size(size)
  {
    Initialize();
  }
  double GetReferenceSize() const override { return _size; }
  void ClearWidthLimit() { _WidthLimit = 0.0; }

private:
  double _size;
};

// The strip areas of a body at a mesh size, computed as the strip build computes them. The topology
// size is the mesh size, as a request's parameters make it: the detection steps by half of it.
struct StripAreas
{
  StripAreas(VyrBody_var body, double size) : built(body, size)
  {
    if (FAILED(built.built))
      return;
    built.Manager().GetMeshSpecs()->SetDebugTopologySize(size);
    manager = std::make_unique<SizedStripManager>(&built.algorithms, size);
    computed = manager->ComputeAreas(nullptr);
  }
  VyrTestBuiltTopology built;
  std::unique_ptr<SizedStripManager> manager;
  HRESULT computed = E_FAIL;
};

double SmallestWidth(VyrQelTopArea* area)
{
  double largest = 0.0;
  double smallest = 0.0;
  double mean = 0.0;
  area->GetWidths(largest, smallest, mean, nullptr, nullptr, 1, 0.0);
  return smallest;
}

bool SideOnEdgeAt(VyrQelTopArea* area, double x, double tolerance)
{
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    if (start && end && start->GetCoor(a) >= 0 && end->GetCoor(b) >= 0 && std::abs(a[0] - x) < tolerance &&
        std::abs(b[0] - x) < tolerance)
      return true;
  }
  return false;
}
}  // namespace

// The plate's right edge runs 6 mm from its hole of diameter 20: a strip under 2.5 mesh sizes of
// 2.5 (6.25), none under 2.5 x 2.3 (5.75).
TEST(StripAreas, TheLigamentBesideAHoleIsAStripOnlyBelowItsLimit)
{
  VyrBody_var plate = ExamplePart("plate-with-holes.step");
  ASSERT_TRUE(plate);
  VyrMathBox box;
  plate->GetBoundingBox(box);
  const double right = box.GetHigh()[0];

  StripAreas wide(plate, 2.5);
  ASSERT_EQ(wide.computed, S_OK);
  ExpectTopologySound(wide.built.Manager());
  ExpectThinAreasSound(*wide.manager);
  EXPECT_NEAR(wide.manager->GetWidthLimit(), 6.25, 1e-12);
  // The hole's circle and the right edge are cut where they face each other most closely, so the
  // ligament is two contiguous areas that meet at its narrowest place.
  int ligaments = 0;
  double narrowest = 1e30;
  for (VyrQelTopArea* area : LiveAreas(*wide.manager))
    if (SideOnEdgeAt(area, right, 1e-6))
    {
      ++ligaments;
      narrowest = std::min(narrowest, SmallestWidth(area));
    }
  EXPECT_GE(ligaments, 1);
  EXPECT_NEAR(narrowest, 6.0, 0.05);

  StripAreas narrow(plate, 2.3);
  ASSERT_EQ(narrow.computed, S_OK);
  for (VyrQelTopArea* area : LiveAreas(*narrow.manager))
    EXPECT_FALSE(SideOnEdgeAt(area, right, 1e-6)) << "area " << area->GetTag();
}

namespace
{
// A U channel: a bottom 6 wide between two walls 20 high at right angles.
VyrBody_var UChannel()
{
  return VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {60, 0, 0}, {60, 6, 0}, {0, 6, 0}},
                                        {{0, 0, 0}, {0, 0, 20}, {60, 0, 20}, {60, 0, 0}},
                                        {{0, 6, 0}, {60, 6, 0}, {60, 6, 20}, {0, 6, 20}}});
}
}  // namespace

// At size 4 (limit 10) the bottom of the U channel is one strip, as wide as the bottom, and the
// walls are none.
TEST(StripAreas, TheBottomOfAUChannelIsOneStrip)
{
  StripAreas strips(UChannel(), 4.0);
  ASSERT_EQ(strips.computed, S_OK);
  ExpectThinAreasSound(*strips.manager);
  // The strip along the bottom: its sides on the two long edges, y = 0 and y = 6.
  std::vector<VyrQelTopArea*> bottom;
  for (VyrQelTopArea* area : LiveAreas(*strips.manager))
  {
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    area->GetPtOnArea(1, 1)->GetCoor(a);
    area->GetPtOnArea(2, 1)->GetCoor(b);
    if (std::abs(std::abs(a[1] - b[1]) - 6.0) < 1e-6 && std::abs(area->GetPtOnArea(1, 1)->GetDistance(
                                                            area->GetPtOnArea(1, 2))) > 50.0)
      bottom.push_back(area);
  }
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_NEAR(SmallestWidth(bottom[0]), 6.0, 1e-6);
}

// Meshed, the strip at the bottom of the U channel should be one row of elements, so that no node
// lies strictly between its long edges. The strip is found whole and its sub-geometry gives the two
// long edges 15 facing segments, but the strip meshing matches the long sides only: the bottom's two
// 6 mm ends are meshed by size like any edge, and 6 / 4 = 1.5 rounds to two segments, so each end
// has a node at y = 3 and the front fills the strip with two rows through them. The same channel 5
// wide, or meshed at 4.1, has single-segment ends and one row. Disabled until something gives a
// strip's ends one segment.
TEST(StripAreas, DISABLED_TheBottomOfAUChannelIsMeshedInOneRow)
{
  VyrTestHostPart part(UChannel(), "channel", 4.0);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  int onBottom = 0;
  for (const VyrTestHostPart::Point& node : part.Nodes())
  {
    if (std::abs(node[2]) > 1e-6)
      continue;
    ++onBottom;
    EXPECT_TRUE(std::abs(node[1]) < 1e-6 || std::abs(node[1] - 6.0) < 1e-6) << node[0] << " " << node[1];
  }
  EXPECT_GT(onBottom, 0);
}

// A 100 x 6 rectangle at size 2.5 is one strip: its two long edges carry facing nodes.
TEST(StripAreas, TheLongEdgesOfANarrowRectangleCarryFacingNodes)
{
  VyrTestHostPart part(VyrBodyBuilder::Rectangle(100.0, 6.0), "strip", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const std::vector<double> bottom = part.NodesAlong({0, 0, 0}, {100, 0, 0});
  const std::vector<double> top = part.NodesAlong({0, 6, 0}, {100, 6, 0});
  ASSERT_EQ(bottom.size(), top.size());
  ASSERT_FALSE(bottom.empty());
  for (std::size_t i = 0; i < bottom.size(); ++i)
    EXPECT_NEAR(bottom[i], top[i], 1e-6) << i;
}

// A ring 6 wide lies within the strip limit of size 2.5 (6.25) all round. A side of an area lies on
// one edge, so the strips end at the vertices of either circle; together they cover both circles,
// each about 6 wide (the circles are tessellated), and each end that rests on a vertex of one circle
// stands in front of it on the other, within a step of the junction's walk (a tenth of the width).
// Meshed, the circles keep the node counts of their own lengths: a strip's sides are each meshed at
// the mesh size along their own length, and the second is moved in front of the first only when
// both carry as many nodes between four corners on vertices, which two circles of radii 30 and 24
// never do.
TEST(StripAreas, ANarrowRingIsStripsAllRoundAndItsCirclesKeepTheirOwnCounts)
{
  constexpr double outer = 30.0;
  constexpr double inner = 24.0;
  constexpr double size = 2.5;
  constexpr double width = outer - inner;
  StripAreas strips(VyrBodyBuilder::Annulus(outer, inner, 1.0), size);
  ASSERT_EQ(strips.computed, S_OK);
  ExpectTopologySound(strips.built.Manager());
  ExpectThinAreasSound(*strips.manager);
  const std::vector<VyrQelTopArea*> live = LiveAreas(*strips.manager);
  ASSERT_FALSE(live.empty());
  int edges = 0;
  for (VyrQelTopEdge* edge = strips.built.Manager().GetFirstEdge(); edge; edge = edge->GetNext())
  {
    if (!edge->IsActive())
      continue;
    ++edges;
    double ratio = 0.0;
    ASSERT_EQ(strips.manager->GetEdgeBoundingRatio(edge, ratio), S_OK);
    EXPECT_NEAR(ratio, 1.0, 1e-6) << "edge " << edge->GetTag();
  }
  EXPECT_GE(edges, 2);
  const auto radius = [](VyrQelTopPositionOnArea* position) {
    double xyz[3] = {0.0, 0.0, 0.0};
    position->GetCoor(xyz);
    return std::hypot(xyz[0], xyz[1]);
  };
  const auto angle = [](VyrQelTopPositionOnArea* position) {
    double xyz[3] = {0.0, 0.0, 0.0};
    position->GetCoor(xyz);
    return std::atan2(xyz[1], xyz[0]);
  };
  for (VyrQelTopArea* area : live)
  {
    SCOPED_TRACE(area->GetTag());
    EXPECT_NEAR(SmallestWidth(area), width, 0.05);
    for (int end = 1; end <= 2; ++end)
    {
      VyrQelTopPositionOnArea* first = area->GetPtOnArea(1, end);
      VyrQelTopPositionOnArea* second = area->GetPtOnArea(2, end);
      ASSERT_TRUE(first && second);
      // One circle's vertex and its facing point on the other circle.
      EXPECT_NE(first->GetVertex() != nullptr, second->GetVertex() != nullptr);
      EXPECT_GT(std::abs(radius(first) - radius(second)), 0.9 * width);
      const double apart = std::abs(std::remainder(angle(first) - angle(second), 2.0 * std::numbers::pi));
      EXPECT_LT(apart * outer, 0.1 * width);
    }
  }

  VyrTestHostPart part(VyrBodyBuilder::Annulus(outer, inner, 1.0), "ring", size);
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  int onOuter = 0;
  int onInner = 0;
  for (const VyrTestHostPart::Point& node : part.Nodes())
  {
    const double r = std::hypot(node[0], node[1]);
    onOuter += std::abs(r - outer) < 1e-6 ? 1 : 0;
    onInner += std::abs(r - inner) < 1e-6 ? 1 : 0;
  }
  // A closed circle carries as many nodes as segments, one segment a mesh size long or nearly.
  EXPECT_NEAR(onOuter, 2.0 * std::numbers::pi * outer / size, 1.0);
  EXPECT_NEAR(onInner, 2.0 * std::numbers::pi * inner / size, 1.0);
}

// A strip folded on one edge: the two long sides of the U face each other on the same edge. The
// walk of that edge against itself runs about five steps a millimetre of strip, and a walk stops
// after ten thousand steps, so on the 4 m fold it stops about half way; the prolongation carries
// the area on. Either way one area covers the fold from the two vertices of its open end, where it
// is as wide as the strip, to the turn, whose tip is too narrow for any area (a millimetre or two
// of it, less than half a mesh size).
TEST(StripAreas, AStripFoldedOnOneEdgeIsOneAreaEvenBeyondOneWalk)
{
  constexpr double width = 6.0;
  constexpr double size = 2.5;
  for (const double length : {100.0, 4000.0})
  {
    SCOPED_TRACE(length);
    StripAreas strips(VyrBodyBuilder::FoldedStrip(length, width), size);
    ASSERT_EQ(strips.computed, S_OK);
    ExpectTopologySound(strips.built.Manager());
    ExpectThinAreasSound(*strips.manager);
    const std::vector<VyrQelTopArea*> live = LiveAreas(*strips.manager);
    ASSERT_EQ(live.size(), 1u);
    VyrQelTopArea* area = live.front();
    VyrQelTopEdge* fold = area->GetPtOnArea(1, 1)->GetEdge();
    ASSERT_TRUE(fold);
    for (int side = 1; side <= 2; ++side)
      for (int end = 1; end <= 2; ++end)
        EXPECT_EQ(area->GetPtOnArea(side, end)->GetEdge(), fold);
    // The open end: both sides start or end on its vertices, at x = length.
    int onOpenEnd = 0;
    for (int side = 1; side <= 2; ++side)
      for (int end = 1; end <= 2; ++end)
      {
        VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end);
        double xyz[3] = {0.0, 0.0, 0.0};
        position->GetCoor(xyz);
        if (position->GetVertex() && std::abs(xyz[0] - length) < 1e-6)
          ++onOpenEnd;
      }
    EXPECT_EQ(onOpenEnd, 2);
    double widest = 0.0;
    double narrowest = 0.0;
    double mean = 0.0;
    ASSERT_EQ(area->GetWidths(widest, narrowest, mean, nullptr, nullptr, 0, 0.0), S_OK);
    EXPECT_NEAR(widest, width, 1e-6);
    double ratio = 0.0;
    ASSERT_EQ(strips.manager->GetEdgeBoundingRatio(fold, ratio), S_OK);
    EXPECT_LT((1.0 - ratio) * fold->GetLengthOnTess(), 0.5 * size);
    EXPECT_LE(ratio, 1.0 + 1e-9);
  }
}

// On the gear pump body at size 2 one walk of the strip detection comes back, every seven steps, to
// the area it made last: it made that area again on every round until its cap, some 1,400 copies,
// and the steps after detection, which compare the areas touching one another, took half a minute
// over them. The copies are no longer made, and the whole request takes a few seconds.
TEST(StripAreas, AWalkThatComesBackToItsLastAreaDoesNotMakeItAgain)
{
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the time is the optimised build's";
#endif
  const std::string path = VyrTestSharedFolder() + "/corpus/real/gear-pump-body.step";
  VyrBody_var body;
  std::string message;
  if (FAILED(VyrStepReader::Read(path.c_str(), body, &message)) || !body)
    GTEST_SKIP() << "no " << path;
  const VyrTestDevLogCapture log;
  VyrTestHostPart part(body, "pump", 2.0);
  // Processor time, not wall time: the tests run side by side on a shared machine, and the library
  // starts no thread, so the process's processor time is the request's own work.
  const std::clock_t begin = std::clock();
  ASSERT_TRUE(SUCCEEDED(part.Mesh())) << part.ReportedKeys();
  const double seconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
  EXPECT_GT(part.Elements(), 0);
  EXPECT_TRUE(log.Holds("the walk comes back to the area it made last"));
  EXPECT_LT(seconds, 20.0);
}

// A plate without strips has no strip area, and two requests give the same nodes; two
// computations of the plate with holes give the same areas in the same order.
TEST(StripAreas, RunsRepeatTheirAreasAndAPlateWithoutStripsHasNone)
{
  VyrBody_var flat = ExamplePart("flat-plate.step");
  ASSERT_TRUE(flat);
  StripAreas none(flat, 2.5);
  ASSERT_EQ(none.computed, S_OK);
  EXPECT_TRUE(LiveAreas(*none.manager).empty());

  VyrTestHostPart first(ExamplePart("flat-plate.step"), "first", 2.5);
  VyrTestHostPart second(ExamplePart("flat-plate.step"), "second", 2.5);
  ASSERT_TRUE(SUCCEEDED(first.Mesh())) << first.ReportedKeys();
  ASSERT_TRUE(SUCCEEDED(second.Mesh())) << second.ReportedKeys();
  EXPECT_EQ(first.Nodes(), second.Nodes());

  const auto signature = [](const VyrQelTopAreaManager& manager) {
    std::vector<std::tuple<int, int, unsigned, double, unsigned, double>> areas;
    for (VyrQelTopArea* area : LiveAreas(manager))
      areas.emplace_back(area->GetTag(), area->GetStatus(), area->GetPtOnArea(1, 1)->GetEdge()->GetTag(),
                         area->GetPtOnArea(1, 1)->GetAbscissa(), area->GetPtOnArea(2, 2)->GetEdge()->GetTag(),
                         area->GetPtOnArea(2, 2)->GetAbscissa());
    return areas;
  };
  StripAreas once(ExamplePart("plate-with-holes.step"), 2.5);
  StripAreas again(ExamplePart("plate-with-holes.step"), 2.5);
  ASSERT_EQ(once.computed, S_OK);
  ASSERT_EQ(again.computed, S_OK);
  EXPECT_FALSE(signature(*once.manager).empty());
  EXPECT_EQ(signature(*once.manager), signature(*again.manager));
}

// An end closer to the corner than one mesh size is pulled back until the gap is one size; pulled
// onto the side's other end the side is a point, and with the facing side the strip goes; a pull
// past the other end is refused and leaves the strip as it is, with no neighbour to look at again.
// A strip whose side has no length goes at once; an end 1 before the next strip is pulled back by
// 1.5.
TEST(StripAreas, AnEndNearACornerIsPulledBackToOneMeshSizeAtMostOntoTheOtherEnd)
{
  constexpr double size = 2.5;
  const struct
  {
    double from, to;  // the strip along x
    bool kept;
    double start, end;  // the start and the end of both sides afterwards
    bool listed;
  } cases[] = {{1.0, 40.0, true, 2.5, 40.0, true},
               {1.0, 2.5, false, 2.5, 2.5, true},
               {1.0, 2.0, true, 1.0, 2.0, false},
               {1.0, 1.0, false, 1.0, 1.0, true},
               {30.0, 49.0, true, 30.0, 47.5, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    VyrTestBuiltTopology strip(VyrTestBodies::Strip(100.0, 6.0), size);
    ASSERT_EQ(strip.built, S_OK);
    SizedStripManager manager(&strip.algorithms, size);
    ASSERT_EQ(manager.Initialize(nullptr), S_OK);
    VyrQelTopDomain* domain = strip.Manager().GetFirstDomain();
    VyrQelTopEdgeUse* bottom = ThinSheet::UseIn(domain, {0, 0, 0}, {100, 0, 0});
    VyrQelTopEdgeUse* top = ThinSheet::UseIn(domain, {0, 6, 0}, {100, 6, 0});
    ASSERT_TRUE(bottom && top);
    VyrQelTopPositionOnArea p1 = ThinSheet::At(bottom, {c.from, 0, 0});
    VyrQelTopPositionOnArea p2 = ThinSheet::At(bottom, {c.to, 0, 0});
    VyrQelTopPositionOnArea p3 = ThinSheet::At(top, {c.from, 6, 0});
    VyrQelTopPositionOnArea p4 = ThinSheet::At(top, {c.to, 6, 0});
    VyrQelTopArea* area = manager.CreateArea(&p1, &p2, &p3, &p4, 0);
    ASSERT_NE(area, nullptr);
    // A neighbour farther along the strip, which the list names after an edit.
    VyrQelTopPositionOnArea n1 = ThinSheet::At(bottom, {50, 0, 0});
    VyrQelTopPositionOnArea n2 = ThinSheet::At(bottom, {60, 0, 0});
    VyrQelTopPositionOnArea n3 = ThinSheet::At(top, {50, 6, 0});
    VyrQelTopPositionOnArea n4 = ThinSheet::At(top, {60, 6, 0});
    ASSERT_NE(manager.CreateArea(&n1, &n2, &n3, &n4, 0), nullptr);
    VyrQelArrayOfPtr* neighbours = nullptr;
    ASSERT_EQ(manager.AdjustGapsAfterArea(area, neighbours), S_OK);
    const std::unique_ptr<VyrQelArrayOfPtr> owned(neighbours);
    ASSERT_NE(neighbours, nullptr);
    EXPECT_EQ(neighbours->Size() > 0, c.listed);
    EXPECT_EQ(!area->IsDeleted(), c.kept);
    for (int side = 1; side <= 2; ++side)
    {
      const double x1 = ThinSheet::Coordinates(area->GetPtOnArea(side, 1))[0];
      const double x2 = ThinSheet::Coordinates(area->GetPtOnArea(side, 2))[0];
      EXPECT_NEAR(std::min(x1, x2), c.start, 1e-9);
      EXPECT_NEAR(std::max(x1, x2), c.end, 1e-9);
    }
    if (c.kept)
    {
      EXPECT_TRUE(AreasAreSound(manager));
    }
  }
}

// A side is sampled with a positive step and a count an array can hold; a limit of 0 gives no step.
TEST(StripAreas, SamplingRefusesAZeroStepAndCountsNoArrayHolds)
{
  StripAreas strips(VyrBodyBuilder::Rectangle(100.0, 6.0), 2.5);
  ASSERT_EQ(strips.computed, S_OK);
  const std::vector<VyrQelTopArea*> live = LiveAreas(*strips.manager);
  ASSERT_FALSE(live.empty());
  VyrQelTopArea* area = live[0];
  int count1 = 0;
  int count2 = 0;
  double step1 = 0.0;
  double step2 = 0.0;
  ASSERT_EQ(strips.manager->GetPointsAndSteps(area, 0.0, count1, step1, count2, step2), S_OK);
  EXPECT_GE(count1, 3);
  EXPECT_GT(step1, 0.0);
  // The points of side 1 run from its start to its end, step1 apart along its straight edge.
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(1, 2);
  const std::unique_ptr<double[]> points(VyrQelTopAreaManager::GetPoints(count1, step1, start, end, 1e-6));
  ASSERT_TRUE(points);
  for (int k = 1; k < count1; ++k)
    EXPECT_NEAR(std::hypot(points[3 * k] - points[3 * (k - 1)], points[3 * k + 1] - points[3 * (k - 1) + 1]), step1,
                1e-6)
        << k;

  for (const auto& [count, step] : std::vector<std::pair<int, double>>{{0, step1}, {-3, step1}, {3, 0.0},
                                                                        {INT_MAX / 3 + 1, step1}})
  {
    const std::unique_ptr<double[]> refused(VyrQelTopAreaManager::GetPoints(count, step, start, end, 1e-6));
    EXPECT_FALSE(refused) << count << " " << step;
  }
  const std::unique_ptr<double[]> one(VyrQelTopAreaManager::GetPoints(1, 0.0, start, end, 1e-6));
  EXPECT_TRUE(one);

  // The abscissas of a side's two positions, in the order asked; a pair across the area, on two
  // uses, gives none.
  double first = -1.0;
  double second = -1.0;
  const double low = std::min(start->GetAbscissa(), end->GetAbscissa());
  const double high = std::max(start->GetAbscissa(), end->GetAbscissa());
  ASSERT_LT(low, high);
  for (const short descending : {short(0), short(1)})
    for (const bool startFirst : {true, false})
    {
      VyrQelTopPositionOnArea& a = startFirst ? *start : *end;
      VyrQelTopPositionOnArea& b = startFirst ? *end : *start;
      const int swapped = strips.manager->GetSortedCoupleAbsc(a, b, first, second, descending);
      EXPECT_EQ(first, descending ? high : low);
      EXPECT_EQ(second, descending ? low : high);
      EXPECT_EQ(swapped, (a.GetAbscissa() != first) ? 1 : 0);
    }
  first = second = -1.0;
  EXPECT_EQ(strips.manager->GetSortedCoupleAbsc(*start, *area->GetPtOnArea(2, 1), first, second, 0), 0);
  EXPECT_EQ(first, -1.0);
  EXPECT_EQ(second, -1.0);

  // Every area takes the working value asked for.
  ASSERT_EQ(strips.manager->SetAllWorkingValues(7), S_OK);
  for (VyrQelTopArea* each : LiveAreas(*strips.manager))
    EXPECT_EQ(each->GetWorkingValue(), 7);
  // The areas of a list or of a domain take it alone; a null entry or no domain is refused.
  {
    VyrQelArrayOfPtr one;
    one.Append(area);
    ASSERT_EQ(strips.manager->SetAllWorkingValues(8, &one), S_OK);
    EXPECT_EQ(area->GetWorkingValue(), 8);
    EXPECT_EQ(strips.manager->SetAllWorkingValues(9, static_cast<VyrQelArrayOfPtr*>(nullptr)), S_OK);
    VyrQelArrayOfPtr gap;
    gap.Append(area);
    gap.Append(nullptr);
    EXPECT_EQ(strips.manager->SetAllWorkingValues(9, &gap), E_FAIL);
    EXPECT_EQ(area->GetWorkingValue(), 9);
    EXPECT_EQ(strips.manager->SetAllWorkingValues(10, static_cast<VyrQelTopDomain*>(nullptr)), E_INVALIDARG);
    EXPECT_EQ(area->GetWorkingValue(), 9);
    ASSERT_EQ(strips.manager->SetAllWorkingValues(11, area->GetDomain()), S_OK);
    for (VyrQelTopArea* each : LiveAreas(*strips.manager))
      EXPECT_EQ(each->GetWorkingValue(), each->GetDomain() == area->GetDomain() ? 11 : 7);
  }

  strips.manager->ClearWidthLimit();
  EXPECT_EQ(strips.manager->GetPointsAndSteps(area, 0.0, count1, step1, count2, step2), E_FAIL);
  EXPECT_EQ(count1, 0);
  EXPECT_EQ(count2, 0);
}

namespace
{
// The status word of every vertex, edge and domain of a topology, in chain order.
std::vector<int> Statuses(VyrQelTopManager& manager)
{
  std::vector<int> statuses;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    statuses.push_back(vertex->GetStatus());
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    statuses.push_back(edge->GetStatus());
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    statuses.push_back(domain->GetStatus());
  return statuses;
}

// A 40 x 0.4 sliver face between two 10 wide faces: its two long edges face each other closer than
// 1.01 x 0.5, and being shared, they are edges a simplification could remove (a strip between free
// edges that nothing can change is dropped as unusable).
bool SliverSizes(VyrTestBuiltTopology& built)
{
  VyrQelTopGlobalSpecifications* specifications = built.Manager().GetMeshSpecs();
  if (!specifications)
    return false;
  specifications->SetSimplificationSize(0.5);
  return true;
}
VyrBody_var Sliver()
{
  return VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {40, -10, 0}, {40, 0, 0}, {0, 0, 0}},
                                        {{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}},
                                        {{0, 0.4, 0}, {40, 0.4, 0}, {40, 10.4, 0}, {0, 10.4, 0}}});
}

// The domain of the sliver: the one of the thin area that a compute-only run finds.
VyrQelTopDomain* SliverDomain(VyrTestBuiltTopology& built)
{
  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  VyrQelListOfTopologicalObject excluded(1);
  if (FAILED(areas.Initialize()) || FAILED(areas.Simplify(&excluded, 1)) || !areas.GetFirstArea())
    return nullptr;
  return areas.GetFirstArea()->GetDomain();
}
}  // namespace

// The compute-only run finds the sliver's thin area and edits nothing: every status word stays.
TEST(SimplificationDriver, TheComputeOnlyRunFindsTheAreasAndChangesNothing)
{
  VyrTestBuiltTopology built(Sliver(), 5.0);
  ASSERT_EQ(built.built, S_OK);
  ASSERT_TRUE(SliverSizes(built));
  const std::vector<int> before = Statuses(built.Manager());
  const int vertices = built.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);
  const int domains = built.Active(VyrQelTopologicalDimension::Domain);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  EXPECT_NEAR(areas.GetWidthLimit(), 1.01 * 0.5, 1e-12);
  VyrQelListOfTopologicalObject excluded(1);
  EXPECT_EQ(areas.Simplify(&excluded, 1), S_OK);
  ExpectThinAreasSound(areas);
  const std::vector<VyrQelTopArea*> live = LiveAreas(areas);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NEAR(SmallestWidth(live[0]), 0.4, 1e-6);

  EXPECT_EQ(Statuses(built.Manager()), before);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Vertex), vertices);
  // A debugger attached to the manager decides on the stops, and hears of the stops obeyed.
  VyrQelDebugger debugger;
  ASSERT_EQ(areas.SetDebugger(&debugger), S_OK);
  EXPECT_FALSE(areas.IsStopRequested(3));
  debugger.RequestStop(true);
  EXPECT_FALSE(areas.IsStopRequested(-1));
  EXPECT_TRUE(areas.IsStopRequested(3));
  EXPECT_EQ(debugger.GetNumberOfAcknowledgements(), 1);
  areas.SetDebugger(nullptr);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains);
  ExpectTopologySound(built.Manager());
}

namespace
{
// Keeps the flags of every event it is told of.
struct FlagsDebugger : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    flags.push_back(record.Flags);
    return VyrQelDebugger::Notify(record);
  }
  std::vector<std::uint32_t> flags;
};
}  // namespace

// A debugger on the manager, not the "Geometry Simplification" setting, decides whether the steps
// run: the sliver's strip goes only when the debugger asks for it, and the debugger hears of the
// end of the run in either case. The compute-only flag overrides the debugger.
TEST(SimplificationDriver, ADebuggerDecidesWhetherTheStepsRun)
{
  struct Case
  {
    const char* name;
    bool requested;  // the setting
    bool answer;     // the debugger's
    unsigned char computeOnly;
    bool simplified;
  };
  const Case cases[] = {
      {"the debugger asks, the setting does not", false, true, 0, true},
      {"the setting asks, the debugger does not", true, false, 0, false},
      {"compute only", false, true, 1, false},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    VyrTestBuiltTopology built(Sliver(), 5.0);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTopGlobalSpecifications* specifications = built.Manager().GetMeshSpecs();
    ASSERT_TRUE(specifications);
    if (row.requested)
      specifications->SetDebugSimplificationSize(0.5);
    else
      specifications->SetSimplificationSize(0.5);
    ASSERT_EQ(specifications->IsSimplificationRequested(), row.requested);
    const int domains = built.Active(VyrQelTopologicalDimension::Domain);

    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    FlagsDebugger debugger;
    debugger.RequestSimplification(row.answer);
    ASSERT_EQ(areas.SetDebugger(&debugger), S_OK);
    VyrQelListOfTopologicalObject excluded(1);
    EXPECT_EQ(areas.Simplify(&excluded, row.computeOnly), S_OK);
    areas.SetDebugger(nullptr);

    EXPECT_EQ(areas.GetStepNumber() > 0, row.simplified);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), row.simplified ? domains - 1 : domains);
    ASSERT_FALSE(debugger.flags.empty());
    EXPECT_EQ(debugger.flags.back(), 0xC00u);
    ExpectTopologySound(built.Manager());
  }
}

// Spikes folding back at 4 and 10 degrees are pointed areas; their bad-area test ends, and the
// compute-only run with it.
TEST(SimplificationDriver, TheComputeOnlyRunEndsOnPointedSpikes)
{
  for (double degrees : {4.0, 10.0})
  {
    SCOPED_TRACE(degrees);
    VyrTestBuiltTopology built(VyrTestBodies::FoldBack(degrees), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.Manager().GetMeshSpecs()->SetSimplificationSize(4.0);
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    VyrQelListOfTopologicalObject excluded(1);
    EXPECT_EQ(areas.Simplify(&excluded, 1), S_OK);
    ExpectThinAreasSound(areas);
    ExpectTopologySound(built.Manager());
  }
}

namespace
{
// Low quadrangles (0.3 high, under the minimum height 0.5) on the sliver's partition: one inside
// the strip, one crossing its upper edge with a corner point inside, one wholly above it.
struct LowElements
{
  explicit LowElements(StudioOnTopology& fixture)
  {
    VyrQelTopDomain* domain = SliverDomain(fixture.built);
    if (!domain)
      return;
    partition = fixture.studio.AddFacePartition(domain->GetTag());
    const auto quad = [&](double x, double y) {
      return fixture.studio.AddFace(partition, {fixture.studio.AddNode(partition, x, y),
                                                fixture.studio.AddNode(partition, x + 1.0, y),
                                                fixture.studio.AddNode(partition, x + 1.0, y + 0.3),
                                                fixture.studio.AddNode(partition, x, y + 0.3)});
    };
    elements = {quad(10.0, 0.05), quad(20.0, 0.3), quad(30.0, 1.0)};
  }
  VyrQelExtIStPartition2D* partition = nullptr;
  std::vector<VyrQelStFace*> elements;
};

// The bytes of the topology's recorded stream, record after record.
std::vector<unsigned char> StreamBytes(VyrQelTopManager& manager)
{
  std::vector<unsigned char> bytes;
  const VyrQelTopOperatorManager* store = manager.GetOperatorManager();
  for (VyrQelTopOperStream* record = store ? store->GetFirstRecord() : nullptr; record; record = record->GetNext())
    bytes.insert(bytes.end(), record->GetBytes(), record->GetBytes() + record->GetLength());
  return bytes;
}

// Whether one of the element's sample points (its centre, and the points a quarter of the way from
// each corner to the opposite one) lies in the strip [0, 40] x [0, 0.4].
bool SampleInStrip(double x, double y)
{
  const double corners[4][2] = {{x, y}, {x + 1.0, y}, {x + 1.0, y + 0.3}, {x, y + 0.3}};
  std::vector<std::array<double, 2>> samples = {{x + 0.5, y + 0.15}};
  for (int i = 0; i < 4; ++i)
    samples.push_back({0.75 * corners[i][0] + 0.25 * corners[(i + 2) % 4][0],
                       0.75 * corners[i][1] + 0.25 * corners[(i + 2) % 4][1]});
  for (const auto& p : samples)
    if (p[0] > 0.0 && p[0] < 40.0 && p[1] > 0.0 && p[1] < 0.4)
      return true;
  return false;
}
}  // namespace

// The service reports exactly the low elements with a sample point in the sliver's strip, and the
// topology it classifies against keeps its status words, its active counts and its stream.
TEST(BadHeightElements, LowElementsAreClassifiedByTheThinAreasOfTheirDomain)
{
  StudioOnTopology fixture(Sliver(), SliverSizes);
  ASSERT_TRUE(fixture.ready);
  static_cast<VyrTestTopology*>(fixture.topology)->SetAlgorithms(&fixture.built.algorithms);
  fixture.studio.studio->SetMinMeshSize(0.5);
  const LowElements low(fixture);
  ASSERT_EQ(low.elements.size(), 3u);
  const std::vector<int> before = Statuses(fixture.built.Manager());
  const int vertices = fixture.built.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = fixture.built.Active(VyrQelTopologicalDimension::Edge);
  const int domains = fixture.built.Active(VyrQelTopologicalDimension::Domain);
  const std::vector<unsigned char> stream = StreamBytes(fixture.built.Manager());

  VyrQelStListOfObjects work;
  VyrQelStListOfObjects bad;
  ASSERT_EQ(VyrQelTopologyServices::GetListOfBadHeightElements(fixture.topology, 0, work, bad), S_OK);
  const double origins[3][2] = {{10.0, 0.05}, {20.0, 0.3}, {30.0, 1.0}};
  for (int i = 0; i < 3; ++i)
  {
    bool reported = false;
    for (VyrQelStObject* element : bad)
      reported = reported || element == low.elements[static_cast<std::size_t>(i)];
    EXPECT_EQ(reported, SampleInStrip(origins[i][0], origins[i][1])) << "element " << i;
  }
  EXPECT_EQ(Statuses(fixture.built.Manager()), before);
  EXPECT_EQ(fixture.built.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_EQ(fixture.built.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(fixture.built.Active(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_EQ(StreamBytes(fixture.built.Manager()), stream);

  // Asked directly, an empty list of candidates is refused.
  VyrQelTopAreaManagerSimplification areas(&fixture.built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  VyrQelListOfTopologicalObject excluded(1);
  ASSERT_EQ(areas.Simplify(&excluded, 1), S_OK);
  VyrQelStListOfObjects none;
  VyrQelStListOfObjects found;
  EXPECT_EQ(areas.GetListOfBadHeightElements(low.partition, none, found), E_FAIL);
  EXPECT_EQ(found.GetNumberOf(), 0);
}

// Low elements of two face partitions on the sliver's domain: each partition's run is classified on
// its own, so the same elements of both are reported, and the work list ends with the last run.
TEST(BadHeightElements, TheElementsOfEachPartitionAreClassifiedInTurn)
{
  StudioOnTopology fixture(Sliver(), SliverSizes);
  ASSERT_TRUE(fixture.ready);
  static_cast<VyrTestTopology*>(fixture.topology)->SetAlgorithms(&fixture.built.algorithms);
  fixture.studio.studio->SetMinMeshSize(0.5);
  const LowElements first(fixture);
  const LowElements second(fixture);
  ASSERT_EQ(first.elements.size(), 3u);
  ASSERT_EQ(second.elements.size(), 3u);
  ASSERT_NE(first.partition, second.partition);

  VyrQelStListOfObjects work;
  VyrQelStListOfObjects bad;
  ASSERT_EQ(VyrQelTopologyServices::GetListOfBadHeightElements(fixture.topology, 0, work, bad), S_OK);
  const double origins[3][2] = {{10.0, 0.05}, {20.0, 0.3}, {30.0, 1.0}};
  int expected = 0;
  for (const LowElements* low : {&first, &second})
    for (int i = 0; i < 3; ++i)
    {
      bool reported = false;
      for (VyrQelStObject* element : bad)
        reported = reported || element == low->elements[static_cast<std::size_t>(i)];
      const bool inStrip = SampleInStrip(origins[i][0], origins[i][1]);
      EXPECT_EQ(reported, inStrip) << "partition " << low->partition->GetTag() << ", element " << i;
      expected += inStrip ? 1 : 0;
    }
  EXPECT_EQ(bad.GetNumberOf(), expected);
  EXPECT_EQ(work.GetNumberOf(), 3);
}

namespace
{
// The low elements of the sliver are listed against its thin areas on the print channel only once
// the topology prints (what the studio and the thin areas write there is theirs). Runs in a process of its own, where no print switch exists before.
int ListsTheLowElementsOnlyWhileTheTopologyPrints()
{
  int failed = 0;
  {
    StudioOnTopology fixture(Sliver(), SliverSizes);
    if (!fixture.ready || VyrQelTopPrint::Get())
      return 2;
    static_cast<VyrTestTopology*>(fixture.topology)->SetAlgorithms(&fixture.built.algorithms);
    fixture.studio.studio->SetMinMeshSize(0.5);
    const LowElements low(fixture);
    if (low.elements.size() != 3u)
      return 3;
    VyrQelStListOfObjects work;
    VyrQelStListOfObjects bad;
    HRESULT listed = E_FAIL;
    const auto list = [&] {
      return VyrTestPrinted(
          [&] { listed = VyrQelTopologyServices::GetListOfBadHeightElements(fixture.topology, 0, work, bad); });
    };
    const std::string silent = list();  // the studio and the thin areas say what they measure
    if (silent.find("Bad Elements") != std::string::npos || silent.find(" |---") != std::string::npos ||
        listed != S_OK)
      failed |= 4;
    static VyrQelTopPrint* print = new VyrQelTopPrint();
    const std::string told = list();
    const std::string count =
        " | 3 Bad Elements found in partition: " + std::to_string(low.partition->GetTag()) + "    \n";
    for (const std::string& line : {std::string(" |    Dump Bad Elements in ThinArea         \n"), count,
                                    std::string(" |------------------------------------------ \n")})
      if (told.find(line) == std::string::npos)
        failed |= 8;
    if (listed != S_OK || VyrQelTopPrint::Get() != print)
      failed |= 16;
  }
  return failed;
}
}  // namespace

TEST(BadHeightElementsDeathTest, ListsTheLowElementsOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ListsTheLowElementsOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0), "");
}

// A triangular area on a 40 x 0.4 strip, one side along the bottom from 10 to 30 and the other
// reduced to the point (20, 0.4) of the top: the strip is cut into triangles that share the point,
// so a low element inside the triangle is reported and one in the strip beside it, or beyond the
// area's ends, is not; with the sides the other way round, the same.
TEST(BadHeightElements, AnAreaWithASideReducedToAPointIsCutIntoTrianglesSharingIt)
{
  for (const bool pointIsSide2 : {true, false})
  {
    SCOPED_TRACE(pointIsSide2 ? "side 2 a point" : "side 1 a point");
    StudioOnTopology fixture(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 0.4, 0}, {0, 0.4, 0}}}), SliverSizes);
    ASSERT_TRUE(fixture.ready);
    VyrQelTopAreaManagerSimplification areas(&fixture.built.algorithms);
    VyrQelTopAreaManager& base = areas;
    ASSERT_EQ(areas.Initialize(), S_OK);
    ASSERT_EQ(base.Initialize(nullptr), S_OK);
    VyrQelTopDomain* domain = fixture.built.Manager().GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    VyrQelTopEdgeUse* bottom = ThinSheet::UseIn(domain, {0, 0, 0}, {40, 0, 0});
    VyrQelTopEdgeUse* top = ThinSheet::UseIn(domain, {40, 0.4, 0}, {0, 0.4, 0});
    ASSERT_TRUE(bottom && top);
    VyrQelTopPositionOnArea a = ThinSheet::At(bottom, {10, 0, 0});
    VyrQelTopPositionOnArea b = ThinSheet::At(bottom, {30, 0, 0});
    VyrQelTopPositionOnArea c = ThinSheet::At(top, {20, 0.4, 0});
    VyrQelTopPositionOnArea d = ThinSheet::At(top, {20, 0.4, 0});
    VyrQelTopArea* area =
        pointIsSide2 ? areas.CreateArea(&a, &b, &c, &d, 0) : areas.CreateArea(&c, &d, &b, &a, 0);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->Is(pointIsSide2 ? VyrQelTopAreaIsHalfPoint2 : VyrQelTopAreaIsHalfPoint1));

    VyrQelExtIStPartition2D* partition = fixture.studio.AddFacePartition(domain->GetTag());
    const auto quad = [&](double x0, double y0, double x1, double y1) {
      return fixture.studio.AddFace(
          partition, {fixture.studio.AddNode(partition, x0, y0), fixture.studio.AddNode(partition, x1, y0),
                      fixture.studio.AddNode(partition, x1, y1), fixture.studio.AddNode(partition, x0, y1)});
    };
    VyrQelStFace* inside = quad(19.5, 0.05, 20.5, 0.25);
    VyrQelStFace* beside = quad(10.5, 0.2, 11.5, 0.35);
    VyrQelStFace* beyond = quad(34.0, 0.0, 35.0, 0.3);
    VyrQelStListOfObjects candidates;
    for (VyrQelStFace* face : {inside, beside, beyond})
      candidates.Add(face);
    VyrQelStListOfObjects bad;
    ASSERT_EQ(areas.GetListOfBadHeightElements(partition, candidates, bad), S_OK);
    std::vector<VyrQelStObject*> reported;
    for (VyrQelStObject* element : bad)
      reported.push_back(element);
    EXPECT_EQ(reported, std::vector<VyrQelStObject*>{inside});
  }
}
