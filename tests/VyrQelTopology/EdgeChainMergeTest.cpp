// Chains of edges between two vertices. Two edges between the same two vertices, each a chain of
// pieces through inner vertices of its own, merged into one: the inner vertices of the two chains
// that fall close together on the mean length are merged with each other, and each of the others
// cuts the other chain where it falls. And the join of two vertices that two pieces of a chain
// already link through a middle vertex.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSimplificationOperator.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The two active edges between (30, 0) and (30, 30): the one along the border and the one that two
// faces share.
void BorderAndMiddle(VyrQelTopManager& manager, VyrQelTopEdge*& border, VyrQelTopEdge*& middle)
{
  border = middle = nullptr;
  VyrQelTopVertex* ends[2] = {VertexAt(manager, 30.0, 0.0), VertexAt(manager, 30.0, 30.0)};
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!edge->IsActive() || !((start == ends[0] && end == ends[1]) || (start == ends[1] && end == ends[0])))
      continue;
    (edge->GetNumberOfEdgeUse() == 2 ? middle : border) = edge;
  }
}

// A 60 by 30 plate of two squares whose shared side runs through vertices at the given heights.
VyrBody_var TwoSquares(const std::vector<double>& heights)
{
  std::vector<std::array<double, 3>> left = {{0, 0, 0}, {30, 0, 0}};
  std::vector<std::array<double, 3>> right = {{30, 0, 0}, {60, 0, 0}, {60, 30, 0}, {30, 30, 0}};
  for (double y : heights)
    left.push_back({30, y, 0});
  left.push_back({30, 30, 0});
  left.push_back({0, 30, 0});
  for (auto y = heights.rbegin(); y != heights.rend(); ++y)
    right.push_back({30, *y, 0});
  return VyrBodyBuilder::PolygonSheets({left, right});
}
}  // namespace

// The left square of a 60 by 30 plate with its two left corners switched off: a chain of three
// sides, 90 long, with inner vertices at 30 and 60 from the lower end. The side the two squares
// share, 30 long, runs through vertices at the given heights, switched off too, so that it is a
// chain as well. On the mean length of 60, two inner vertices of the two chains pair up when they
// fall nearer to each other than the topology size or a tenth of that length, the smaller; each
// vertex left alone cuts the other chain. The merged edge is a chain of one piece more than the
// vertices it passes, and the square goes.
TEST(EdgeChainMerge, InnerVerticesOfTheTwoChainsPairUpOrCutTheOtherChain)
{
  const struct
  {
    std::vector<double> heights;  // the inner vertices of the shared side
    int pieces;                   // of the merged edge
  } cases[] = {
      {{10.0, 20.0}, 3},  // at 20 and 40 on the mean length, as the border's: both pairs merge
      {{10.2}, 3},        // at 20.4, within the topology size of the border's 20: one pair, and
                          // the border's 40 cuts the side
      {{11.0}, 4},        // at 22, 2 from the border's 20: each of the three cuts the other chain
      {{14.0, 16.0}, 5},  // at 28 and 32, apart from both: four cuts
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.heights.size() << " inner vertices, the first at "
                                    << c.heights.front());
    VyrTestBuiltTopology plate(TwoSquares(c.heights), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    ASSERT_GT(manager.GetMeshSpecs()->GetMaxSize(), 0.4);
    ASSERT_LT(manager.GetMeshSpecs()->GetMaxSize(), 2.0);
    for (const double y : {0.0, 30.0})
    {
      VyrQelTopVertex* corner = VertexAt(manager, 0.0, y);
      ASSERT_NE(corner, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(plate.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
    }
    for (const double y : c.heights)
    {
      VyrQelTopVertex* vertex = VertexAt(manager, 30.0, y);
      ASSERT_NE(vertex, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(plate.modifier->InactivateVertex(vertex, wire, 1, nullptr), S_OK);
    }
    VyrQelTopEdge* border = nullptr;
    VyrQelTopEdge* middle = nullptr;
    BorderAndMiddle(manager, border, middle);
    ASSERT_TRUE(border && middle);
    ASSERT_EQ(border->GetNumberOfComponents(), 3);
    ASSERT_EQ(middle->GetNumberOfComponents(), static_cast<int>(c.heights.size()) + 1);
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

    std::int16_t status = -1;
    VyrQelTopEdge* merged = nullptr;
    ASSERT_EQ(plate.modifier->MergeEdgeOrBetter(border, middle, 0, nullptr, status, merged), S_OK);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetNumberOfComponents(), c.pieces);
    EXPECT_EQ(merged->GetNumberOfEdgeUse(), 1);
    EXPECT_TRUE(merged->IsActive());
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
    ExpectTopologySound(manager);
  }
}

// Two squares whose shared side runs through a vertex at half height, both its pieces switched off
// so that the squares are one domain. Joined again between the side's ends, the two pieces through
// the middle vertex stand for the join: both come back, and the middle vertex, between two edges
// that run straight on, is switched off, so that the side is one chain of two pieces again.
TEST(SimplificationJoin, TwoStraightPiecesThroughAMiddleVertexStandForTheJoin)
{
  VyrTestBuiltTopology plate(TwoSquares({15.0}), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* pieces[2] = {ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 15.0),
                              ActiveEdgeBetween(manager, 30.0, 15.0, 30.0, 30.0)};
  for (VyrQelTopEdge* piece : pieces)
  {
    ASSERT_NE(piece, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(piece, merged, 0, 1, nullptr), S_OK);
  }
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  VyrQelTopVertex* ends[2] = {VertexAt(manager, 30.0, 0.0), VertexAt(manager, 30.0, 30.0)};
  ASSERT_TRUE(ends[0] && ends[1]);

  VyrQelListOfTopologicalObject common;
  bool found = false;
  VyrQelTopSimplificationOperator::SearchCommonEdge(ends[0], ends[1], nullptr, common, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(common.Size(), 2);

  VyrQelListOfTopologicalObject created(1);
  VyrQelListOfTopologicalObject impacted(1);
  ASSERT_EQ(
      VyrQelTopSimplificationOperator::CreateEdgeBetweenVertices(ends, nullptr, 0.1, created, &impacted),
      S_OK);
  ExpectTopologySound(manager);
  for (VyrQelTopEdge* piece : pieces)
  {
    EXPECT_TRUE(created.Contains(piece));
    EXPECT_TRUE(impacted.Contains(piece));
  }
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(VertexAt(manager, 30.0, 15.0), nullptr) << "the middle vertex is switched off";
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 30.0);
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GetNumberOfComponents(), 2);
  EXPECT_TRUE(created.Contains(side));
}
