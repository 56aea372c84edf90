// Drop-off transitions where a ply ends inside the laminate, on hand-built strips of unit quadrangles:
// the neighbouring stacks are lifted by the ended ply's height at its boundary, falling off linearly
// to nothing at the ratio times that height, and the solids under the lift belong to no ply.
#include "CompositeHexTestLaminate.h"
#include "VyrMathPoint.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrQelCHMPlyLayerGenerator.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kColumns = 12;
constexpr int kRows = 2;
constexpr int kPlyEnd = 4;  // the ended ply covers x in [0, 4]

HRESULT Generate(TestLaminate& laminate, double ratio)
{
  laminate.MarkExterior();
  laminate.MakeVolume();
  VyrQelCHMPlyLayerGenerator generator(&laminate.stacking, /*keepDirections=*/1, ratio, /*quadratic=*/0);
  return generator.Generate(laminate.Studio(), laminate.exterior);
}

bool Covered(int face) { return face % kColumns < kPlyEnd; }

// The corners' triple products: none may be negative, and a zero one comes only from a collapsed edge.
struct CornerReport
{
  bool inverted = false;
  bool collapsed = false;
};

CornerReport Corners(const VyrQelStObject* solid)
{
  static const std::vector<std::array<int, 4>> kHexahedron = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6},
                                                              {3, 0, 2, 7}, {4, 7, 5, 0}, {5, 4, 6, 1},
                                                              {6, 5, 7, 2}, {7, 6, 4, 3}};
  static const std::vector<std::array<int, 4>> kWedge = {{0, 1, 2, 3}, {1, 2, 0, 4}, {2, 0, 1, 5},
                                                         {3, 5, 4, 0}, {4, 3, 5, 1}, {5, 4, 3, 2}};
  const std::vector<VyrMathPoint> corners = CornersOf(solid);
  CornerReport report;
  for (const auto& [at, a, b, c] : corners.size() == 8 ? kHexahedron : kWedge)
  {
    const VyrMathVector u = corners[a] - corners[at];
    const VyrMathVector v = corners[b] - corners[at];
    const VyrMathVector w = corners[c] - corners[at];
    if (u.Norm() < 1e-12 || v.Norm() < 1e-12 || w.Norm() < 1e-12)
    {
      report.collapsed = true;
      continue;
    }
    report.inverted = report.inverted || ((u ^ v) * w) / (u.Norm() * v.Norm() * w.Norm()) <= 1e-12;
  }
  return report;
}

// The strip: `base` everywhere, `ended` on the first columns only, `cover` everywhere above both.
void Strip(TestLaminate& laminate, double ended)
{
  laminate.Grid(kColumns, kRows);
  laminate.Ply("base", 1.0);
  laminate.Ply("ended", ended);
  laminate.Ply("cover", 0.5);
  for (int face = 0; face < kColumns * kRows; ++face)
    laminate.Stack(face, Covered(face) ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2});
}

// The lift of a node at distance d past the boundary: the ply's height h at the boundary, falling to
// nothing at ratio x h; a node whose half edge reaches past the zone by a tenth of its (unit) edge or
// more stays. Closer to the zone's end the nodes of a column follow the first one met, which has no
// neighbour at its distance to follow and is lifted.
double Lift(double d, double h, double ratio)
{
  const double zone = ratio * h;
  if (d <= 0.0)
    return h;
  return d + 0.5 < zone + 0.1 ? h * (1.0 - d / zone) : 0.0;
}
}  // namespace

// The surface under the covering ply follows the lift profile beside the ended ply; the drop-off
// solids fill the lift, lie on the stacks beside the boundary only, belong to no ply and are sound
// (collapsed corners only where the lift ends); the whole holds the laminate's volume.
TEST(DropOff, TheCoveringPlyFollowsTheLiftProfile)
{
  constexpr double kEnded = 0.3;
  // The last ratio ends the zone 0.05 short of the third column's half edge.
  for (const double ratio : {10.0, 1.0, 2.45 / kEnded})
  {
    SCOPED_TRACE(ratio);
    TestLaminate laminate;
    Strip(laminate, kEnded);
    ASSERT_EQ(Generate(laminate, ratio), S_OK);

    const VyrQelHashPTab& dropOffs = laminate.stacking.GetDropOffElements();
    int liftedColumns = 0;
    while (Lift(liftedColumns + 1.0, kEnded, ratio) > 0.0)
      ++liftedColumns;
    EXPECT_EQ(dropOffs.Size(), (liftedColumns + 1) * kRows);
    double dropOffVolume = 0.0;
    for (const void* object : dropOffs)
    {
      const auto* solid = static_cast<const VyrQelStObject*>(object);
      EXPECT_EQ(solid->GetWorkAsPtr(), nullptr);
      EXPECT_FALSE(Corners(solid).inverted);
      for (const VyrMathPoint& corner : CornersOf(solid))
      {
        EXPECT_GE(corner.GetX(), kPlyEnd - 1e-12);
        EXPECT_LE(corner.GetX(), kPlyEnd + liftedColumns + 1 + 1e-12);
      }
      dropOffVolume += VolumeOf(solid);
    }
    // The lifted surface is linear between nodes: trapezoids over each column of the zone.
    double expected = 0.0;
    for (int column = 0; column <= liftedColumns; ++column)
      expected += 0.5 * (Lift(column, kEnded, ratio) + Lift(column + 1.0, kEnded, ratio)) * kRows;
    EXPECT_NEAR(dropOffVolume, expected, 1e-9);

    for (const auto& ply : laminate.stacking.GetPlies())
      for (const VyrQelStObject* solid : ply->GetElements())
      {
        EXPECT_FALSE(dropOffs.IsIn(solid));
        const CornerReport corners = Corners(solid);
        EXPECT_FALSE(corners.inverted || corners.collapsed);
      }
    // The covering ply stands on the lifted surface beside the boundary and is 0.5 thick everywhere.
    const VyrQelCHMPlyData* cover = laminate.stacking.GetPly(2);
    ASSERT_EQ(cover->GetElements().GetNumberOf(), kColumns * kRows);
    for (const VyrQelStObject* solid : cover->GetElements())
    {
      const std::vector<VyrMathPoint> corners = CornersOf(solid);
      for (std::size_t c = 0; c < 4; ++c)
      {
        const double x = corners[c].GetX();
        const double base = x < kPlyEnd - 1e-9 ? 1.0 + kEnded : 1.0 + Lift(x - kPlyEnd, kEnded, ratio);
        EXPECT_NEAR(corners[c].GetZ(), base, 1e-12) << "x = " << x;
        EXPECT_NEAR(corners[c + 4].GetZ() - corners[c].GetZ(), 0.5, 1e-12);
      }
    }
    double volume = 0.0;
    for (const VyrQelStObject* solid : laminate.Solids())
      volume += VolumeOf(solid);
    const double area = kColumns * kRows;
    EXPECT_NEAR(volume, area * 1.5 + kPlyEnd * kRows * kEnded + expected, 1e-9);
  }
}

// The same strip cut into triangles, their corners turning either way: the drop-off solids are
// wedges, sound and holding the same lift.
TEST(DropOff, TrianglesDropOffWithWedges)
{
  constexpr double kEnded = 0.3;
  constexpr double kRatio = 10.0;
  for (const bool clockwise : {false, true})
  {
    SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
    TestLaminate laminate;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kColumns; ++x)
      {
        const std::array<double, 3> a{double(x), double(y), 0}, b{x + 1.0, double(y), 0},
            c{x + 1.0, y + 1.0, 0}, d{double(x), y + 1.0, 0};
        laminate.Face(clockwise ? std::vector{a, c, b} : std::vector{a, b, c});
        laminate.Face(clockwise ? std::vector{a, d, c} : std::vector{a, c, d});
      }
    laminate.Ply("base", 1.0);
    laminate.Ply("ended", kEnded);
    laminate.Ply("cover", 0.5);
    for (int face = 0; face < 2 * kColumns * kRows; ++face)
      laminate.Stack(face,
                     (face / 2) % kColumns < kPlyEnd ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2});
    ASSERT_EQ(Generate(laminate, kRatio), S_OK);

    int liftedColumns = 0;
    while (Lift(liftedColumns + 1.0, kEnded, kRatio) > 0.0)
      ++liftedColumns;
    const VyrQelHashPTab& dropOffs = laminate.stacking.GetDropOffElements();
    EXPECT_EQ(dropOffs.Size(), 2 * (liftedColumns + 1) * kRows);
    double dropOffVolume = 0.0;
    for (const void* object : dropOffs)
    {
      const auto* solid = static_cast<const VyrQelStObject*>(object);
      ASSERT_EQ(CornersOf(solid).size(), 6u);
      EXPECT_EQ(solid->GetWorkAsPtr(), nullptr);
      EXPECT_FALSE(Corners(solid).inverted);
      dropOffVolume += VolumeOf(solid);
    }
    double expected = 0.0;
    for (int column = 0; column <= liftedColumns; ++column)
      expected += 0.5 * (Lift(column, kEnded, kRatio) + Lift(column + 1.0, kEnded, kRatio)) * kRows;
    EXPECT_NEAR(dropOffVolume, expected, 1e-9);
  }
}

// A first ply over some faces only: the transition beside it is built on the bare first level. With
// every ply on one side those drop-offs are deleted at the end; with plies on both sides they stay.
TEST(DropOff, DropOffsOnTheBareShellGoUnlessBothSidesHavePlies)
{
  for (const bool twoSided : {false, true})
  {
    SCOPED_TRACE(twoSided ? "two-sided" : "one-sided");
    TestLaminate laminate;
    laminate.Grid(kColumns, kRows);
    laminate.Ply("first", 0.5);
    laminate.Ply("second", 0.5);
    if (twoSided)
      laminate.Ply("other side", 0.25, /*top=*/true);
    for (int face = 0; face < kColumns * kRows; ++face)
    {
      laminate.Stack(face, Covered(face) ? std::vector<int>{0, 1} : std::vector<int>{1});
      if (twoSided)
        laminate.Stack(face, {2}, {0, 0, 1}, /*top=*/true);
    }
    ASSERT_EQ(Generate(laminate, 10.0), S_OK);

    // Zone 5 long: the nodes 1 to 4 past the boundary are lifted, the columns 4 to 8 carry drop-offs.
    const int dropOffs = 5 * kRows;
    const int plySolids = kPlyEnd * kRows + kColumns * kRows + (twoSided ? kColumns * kRows : 0);
    EXPECT_EQ(static_cast<int>(laminate.Solids().size()), plySolids + (twoSided ? dropOffs : 0));
    EXPECT_EQ(laminate.stacking.GetDropOffElements().Size(), twoSided ? dropOffs : 0);
    EXPECT_EQ(laminate.stacking.GetFirstLayerDropOffElements().Size(), twoSided ? dropOffs : 0);
    for (const VyrQelStObject* solid : laminate.Solids())
      EXPECT_FALSE(Corners(solid).inverted);
    // The second ply still rises from the lift, as it was built over the drop-offs.
    for (const VyrQelStObject* solid : laminate.stacking.GetPly(1)->GetElements())
    {
      const std::vector<VyrMathPoint> corners = CornersOf(solid);
      for (std::size_t c = 0; c < 4; ++c)  // the bottom corners
        if (corners[c].GetX() > kPlyEnd + 1e-9)
        {
          EXPECT_NEAR(corners[c].GetZ(), Lift(corners[c].GetX() - kPlyEnd, 0.5, 10.0), 1e-12);
        }
    }
  }
}

// A virtual ply over every stack of its side builds no transition.
TEST(DropOff, APlyOverTheWholeSideBuildsNone)
{
  TestLaminate laminate;
  laminate.Grid(3, 1);
  laminate.Ply("a", 0.5);
  laminate.Ply("b", 0.5);
  laminate.Stack(0, {0, 1});
  laminate.Stack(1, {0, 1});
  laminate.Stack(2, {0});
  ASSERT_EQ(Generate(laminate, 10.0), S_OK);
  EXPECT_EQ(laminate.stacking.GetDropOffElements().Size(), 0);
  EXPECT_EQ(laminate.Solids().size(), 5u);
}

// A boundary node's zone is the ratio times the height of the layer at its corner, the largest when
// several raised nodes pair with it; a partner that did not rise is a failure.
TEST(DropOff, TransitionLengthsAreTheRatioTimesTheHeight)
{
  TestLaminate laminate;
  laminate.Grid(1, 1);
  VyrQelStNode* old = laminate.Node({0, 0, 0});
  VyrQelStNode* low = laminate.Node({0, 0, 0.3});
  VyrQelStNode* high = laminate.Node({0, 0.4, 0.3});
  VyrQelCHMLayerNode boundary(old);
  VyrQelCHMLayerNode first(low);
  VyrQelCHMLayerNode second(high);
  VyrQelCHMLayerNode still(old);
  VyrQelCHMPlyLayerGenerator generator(&laminate.stacking, 1, 10.0, 0);
  VyrQelCHMLayer layer;
  ASSERT_EQ(generator.ComputeTransitionLengths(layer, {&boundary, &boundary}, {&first, &second}), S_OK);
  EXPECT_NEAR(boundary.GetTransitionLength(), 5.0, 1e-12);
  EXPECT_EQ(generator.ComputeTransitionLengths(layer, {&boundary}, {&still}), E_FAIL);
  EXPECT_EQ(generator.ComputeTransitionLengths(layer, {&boundary}, {nullptr}), E_FAIL);
}

// A ply over an island of faces: its boundary line closes on itself. The lift surrounds the island,
// starts on the profile straight out from its sides and falls off outward, never exceeds the ended
// ply's height, and every solid stays sound.
TEST(DropOff, AClosedBoundaryLiftsAllAroundAnIsland)
{
  constexpr int kSide = 11;
  constexpr double kEnded = 0.3;
  const auto onIsland = [](int x, int y) { return x >= 4 && x < 7 && y >= 4 && y < 7; };
  TestLaminate laminate;
  laminate.Grid(kSide, kSide);
  laminate.Ply("base", 1.0);
  laminate.Ply("island", kEnded);
  laminate.Ply("cover", 0.5);
  for (int face = 0; face < kSide * kSide; ++face)
    laminate.Stack(face,
                   onIsland(face % kSide, face / kSide) ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2});
  ASSERT_EQ(Generate(laminate, 10.0), S_OK);

  EXPECT_GT(laminate.stacking.GetDropOffElements().Size(), 0);
  for (const VyrQelStObject* solid : laminate.Solids())
    EXPECT_FALSE(Corners(solid).inverted);
  std::map<std::pair<int, int>, double> lift;  // the cover's bottom above the base, by node
  for (const VyrQelStObject* solid : laminate.stacking.GetPly(2)->GetElements())
  {
    const std::vector<VyrMathPoint> corners = CornersOf(solid);
    for (std::size_t c = 0; c < 4; ++c)
      lift[{static_cast<int>(std::lround(corners[c].GetX())),
            static_cast<int>(std::lround(corners[c].GetY()))}] = corners[c].GetZ() - 1.0;
  }
  for (const auto& [node, height] : lift)
  {
    EXPECT_GE(height, -1e-12);
    EXPECT_LE(height, kEnded + 1e-12);
  }
  // Straight out from the middle of each side the first node's distance to the line is one, and the
  // lift falls off outward. (Where a ring of nodes at one distance meets a fixed node round the
  // island's corners, the zone ends there: the border follows the fixed nodes.)
  const std::pair<int, int> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& [dx, dy] : steps)
  {
    const int x0 = dx > 0 ? 7 : dx < 0 ? 4 : 5;
    const int y0 = dy > 0 ? 7 : dy < 0 ? 4 : 5;
    EXPECT_NEAR((lift[{x0, y0}]), kEnded, 1e-12);
    EXPECT_NEAR((lift[{x0 + dx, y0 + dy}]), Lift(1.0, kEnded, 10.0), 1e-12);
    for (int d = 1; d <= 4; ++d)
      EXPECT_LE((lift[{x0 + (d + 1) * dx, y0 + (d + 1) * dy}]), (lift[{x0 + d * dx, y0 + d * dy}]) + 1e-12);
  }
}

// A zone that reaches past the laminate's border onto faces without a stack stops there: no solid is
// built on a face outside the laminate, and the drop-offs on the bare first level go at the end.
TEST(DropOff, FacesOutsideTheLaminateGetNoDropOff)
{
  constexpr int kStacked = 6;  // columns 0 to 5 carry stacks, the rest of the strip none
  TestLaminate laminate;
  laminate.Grid(kColumns, kRows);
  laminate.Ply("first", 0.5);
  laminate.Ply("second", 0.5);
  for (int face = 0; face < kColumns * kRows; ++face)
    if (face % kColumns < kStacked)
      laminate.Stack(face, Covered(face) ? std::vector<int>{0, 1} : std::vector<int>{1});
  ASSERT_EQ(Generate(laminate, 10.0), S_OK);
  EXPECT_EQ(laminate.stacking.GetDropOffElements().Size(), 0);
  EXPECT_EQ(static_cast<int>(laminate.Solids().size()), (kPlyEnd + kStacked) * kRows);
  for (const VyrQelStObject* solid : laminate.Solids())
  {
    EXPECT_FALSE(Corners(solid).inverted);
    for (const VyrMathPoint& corner : CornersOf(solid))
      EXPECT_LE(corner.GetX(), kStacked + 1e-12);
  }
}

// On the top side of a two-sided laminate a ply that ends at once drops off from the bottom side's
// first level: the covering top ply follows the lift, mirrored below the shell. The same where the
// bottom ply lies only under the far end of the strip, so that the lift starts on faces with no
// bottom solid under them and ends on faces with one.
TEST(DropOff, TheTopSideDropsOffFromTheSharedFirstLevel)
{
  constexpr double kEnded = 0.3;
  for (const int bottomFrom : {0, kPlyEnd + 2})
  {
    SCOPED_TRACE("bottom ply from column " + std::to_string(bottomFrom));
    TestLaminate laminate;
    laminate.Grid(kColumns, kRows);
    laminate.Ply("below", 1.0);
    laminate.Ply("ended", kEnded, /*top=*/true);
    laminate.Ply("cover", 0.5, /*top=*/true);
    for (int face = 0; face < kColumns * kRows; ++face)
    {
      if (face % kColumns >= bottomFrom)
        laminate.Stack(face, {0});
      laminate.Stack(face, Covered(face) ? std::vector<int>{1, 2} : std::vector<int>{2}, {0, 0, 1},
                     /*top=*/true);
    }
    ASSERT_EQ(Generate(laminate, 10.0), S_OK);
    EXPECT_EQ(laminate.stacking.GetDropOffElements().Size(), 3 * kRows);
    EXPECT_EQ(laminate.stacking.GetPly(0)->GetElements().GetNumberOf(), (kColumns - bottomFrom) * kRows);
    for (const VyrQelStObject* solid : laminate.Solids())
      EXPECT_FALSE(Corners(solid).inverted);
    for (const VyrQelStObject* solid : laminate.stacking.GetPly(2)->GetElements())
    {
      const std::vector<VyrMathPoint> corners = CornersOf(solid);
      for (std::size_t c = 0; c < 4; ++c)
      {
        const double x = corners[c].GetX();
        const double lift = x < kPlyEnd - 1e-9 ? kEnded : Lift(x - kPlyEnd, kEnded, 10.0);
        EXPECT_NEAR(corners[c].GetZ(), -lift, 1e-12) << "x = " << x;
      }
    }
  }
}

namespace
{
// The generator with its zone test open, on a laminate of its own.
struct ZoneProbe : VyrQelCHMPlyLayerGenerator
{
  explicit ZoneProbe(VyrQelCHMStackingMgr* stacking)
      : VyrQelCHMPlyLayerGenerator(stacking, /*keepDirections=*/1, /*ratio=*/10.0, /*quadratic=*/0)
  {}
  using VyrQelCHMLayerGenerator::FindNearestBoundaryNode;
  using VyrQelCHMLayerGenerator::OrientHexahedron;
  using VyrQelCHMLayerGenerator::OrientWedge;
  using VyrQelCHMLayerGenerator::StopsTransition;
};
}  // namespace

// A node on the boundary line is lifted only when the line runs through it towards its nearest
// boundary node and on away from it; a node off the line is never stopped by the line.
TEST(DropOff, OnlyANodeTheBoundaryLineRunsThroughGoesOnLifting)
{
  using Point = std::array<double, 3>;
  using Segment = std::pair<Point, Point>;
  struct Case
  {
    const char* name;
    std::vector<Segment> line;  // the transition edges
    bool siblingIsBoundary;     // the node map holds the node itself, as another face's corner
    bool stopped;
  };
  const Point below{1, 0, 0}, at{1, 1, 0}, above{1, 2, 0}, left{0, 1, 0}, aside{2, 0, 0}, asideUp{2, 1, 0};
  const Case cases[] = {
      {"straight through", {{below, at}, {at, above}}, false, false},
      {"ending at the node", {{at, above}}, false, true},
      {"turning at the node", {{left, at}, {at, above}}, false, true},
      {"boundary node off the line", {{below, at}}, false, true},
      {"node off the line", {{aside, asideUp}}, false, false},
      {"standing on a boundary node", {{below, at}, {at, above}}, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestLaminate laminate;
    laminate.Grid(3, 2);
    laminate.Ply("p", 1.0);
    for (int face = 0; face < 6; ++face)
      laminate.Stack(face, {0});
    laminate.MarkExterior();
    VyrQelCHMLayer layer;
    ASSERT_EQ(layer.Initialize(laminate.Studio(), laminate.exterior, 6), S_OK);

    VyrQelHashPTab transitionEdges(8, 8);
    for (const auto& [from, to] : c.line)
    {
      VyrQelStObject* ends[2] = {laminate.Node(from), laminate.Node(to)};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      ASSERT_NE(edge, nullptr);
      transitionEdges.FindOrAdd(edge);
    }
    std::vector<VyrQelCHMLayerNode*> standing;
    ASSERT_EQ(layer.GetLayerNodesAtShellNode(laminate.Node(at), standing), S_OK);
    ASSERT_EQ(standing.size(), 4u);
    VyrQelMapPtrToPtr nodeMap(4, 4);
    nodeMap.Add(laminate.Node(above), nullptr);
    if (c.siblingIsBoundary)
      nodeMap.Add(laminate.Node(at), nullptr);

    ZoneProbe generator(&laminate.stacking);
    EXPECT_EQ(generator.StopsTransition(layer, standing[0], laminate.Node(above), transitionEdges, nodeMap),
              c.stopped);
  }
}

// The boundary point a node is measured from: the line is walked from the reference node until the
// node projects onto one of its edges, or until the line turns away from it; when no walk gets
// anywhere the reference node itself is used.
TEST(DropOff, TheNearestBoundaryNodeIsFoundAlongTheLine)
{
  using Point = std::array<double, 3>;
  struct Case
  {
    const char* name;
    std::vector<Point> line;  // the boundary line, node after node; its nodes are the boundary nodes
    std::vector<Point> boundary;
    Point node;
    Point nearest;
    double distance;
  };
  const std::vector<Point> straight{{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0}};
  const std::vector<Point> bent{{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
  const Case cases[] = {
      {"projects on the last edge", straight, straight, {2, 3, 0}, {1, 3, 0}, 1.0},
      {"projects between two nodes", straight, straight, {3, 2, 0}, {1, 2, 0}, 2.0},
      {"line turns away", bent, bent, {0, 3, 0}, {1, 1, 0}, std::sqrt(5.0)},
      {"next node no boundary node", straight, {{1, 0, 0}}, {2, 2, 0}, {1, 0, 0}, std::sqrt(5.0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestLaminate laminate;
    laminate.Grid(3, 3);
    VyrQelHashPTab transitionEdges(8, 8);
    for (std::size_t i = 0; i + 1 < c.line.size(); ++i)
    {
      VyrQelStObject* ends[2] = {laminate.Node(c.line[i]), laminate.Node(c.line[i + 1])};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
      ASSERT_NE(edge, nullptr);
      transitionEdges.FindOrAdd(edge);
    }
    VyrQelMapPtrToPtr nodeMap(8, 8);
    for (const Point& at : c.boundary)
      nodeMap.Add(laminate.Node(at), nullptr);
    double distance = -1.0;
    const VyrQelStNode* nearest = ZoneProbe::FindNearestBoundaryNode(
        laminate.Node(c.node), laminate.Node(c.line.front()), transitionEdges, nodeMap, distance);
    EXPECT_EQ(nearest, laminate.Node(c.nearest));
    EXPECT_NEAR(distance, c.distance, 1e-12);
  }
}

// The solids of a layer, collapsed ones included, are ordered so that their bottom turns round their
// height: the height is taken at the first corner that moved, a corner whose two nodes lie on one
// point telling nothing.
TEST(DropOff, CollapsedSolidsTurnRoundTheirHeight)
{
  TestLaminate laminate;
  const auto at = [&](double x, double y, double z) { return laminate.Node({x, y, z}); };
  VyrQelStNode* b0 = at(0, 0, 0);
  VyrQelStNode* b1 = at(1, 0, 0);
  VyrQelStNode* b2 = at(0, 1, 0);
  struct WedgeCase
  {
    const char* name;
    std::array<VyrQelStNode*, 6> nodes;
    std::array<VyrQelStNode*, 6> expected;
  };
  VyrQelStNode* t1 = at(1, 0, 1);
  VyrQelStNode* t2 = at(0, 1, 1);
  const WedgeCase wedges[] = {
      {"upright", {b0, b1, b2, at(0, 0, 1), t1, t2}, {b0, b1, b2, at(0, 0, 1), t1, t2}},
      {"reversed", {b0, b2, b1, at(0, 0, 1), t2, t1}, {b0, b1, b2, at(0, 0, 1), t1, t2}},
      {"collapsed at its first corner", {b0, b1, b2, b0, t1, t2}, {b0, b1, b2, b0, t1, t2}},
      {"collapsed at its first two corners", {b0, b1, b2, b0, b1, t2}, {b0, b1, b2, b0, b1, t2}},
      {"collapsed and reversed", {b0, b2, b1, b0, t2, t1}, {b0, b1, b2, b0, t1, t2}},
  };
  for (const WedgeCase& c : wedges)
  {
    SCOPED_TRACE(c.name);
    std::array<VyrQelStNode*, 6> nodes = c.nodes;
    ZoneProbe::OrientWedge(nodes);
    EXPECT_EQ(nodes, c.expected);
  }

  // A hexahedron whose first top corner is a second node on its bottom corner's point.
  VyrQelStNode* b3 = at(1, 1, 0);
  VyrQelStNode* twin = laminate.part.test->AddNode(laminate.part.face, 0, 0, 0);
  const std::array<VyrQelStNode*, 8> upright{b0, b1, b3, b2, twin, t1, at(1, 1, 1), t2};
  std::array<VyrQelStNode*, 8> hexahedron = upright;
  ZoneProbe::OrientHexahedron(hexahedron);
  EXPECT_EQ(hexahedron, upright);
  std::array<VyrQelStNode*, 8> reversed{b0, b2, b3, b1, twin, t2, at(1, 1, 1), t1};
  ZoneProbe::OrientHexahedron(reversed);
  EXPECT_EQ(reversed, upright);
}

// A shell face with five corners is beyond what a layer is built on: the generation fails and says so
// rather than building on part of its corners.
TEST(DropOff, APentagonOfTheShellFailsTheGeneration)
{
  TestLaminate laminate;
  laminate.Grid(1, 1);
  const int pentagon = laminate.Face({{1, 0, 0}, {2, 0, 0}, {2.5, 0.5, 0}, {2, 1, 0}, {1, 1, 0}});
  laminate.Ply("p", 1.0);
  laminate.Stack(0, {0});
  laminate.Stack(pentagon, {0});
  EXPECT_EQ(Generate(laminate, 10.0), E_FAIL);
}
