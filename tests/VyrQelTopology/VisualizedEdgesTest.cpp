// The edges drawn at a vertex of a plate of two squares once its topology is computed: two at a
// corner, three where the squares' common edge meets the border, and two there once that edge is
// switched off.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVisualizationWithFilter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// The plate of two 30 x 30 squares side by side, its topology computed.
struct TwoSquares : VyrTestBuiltTopology
{
  TwoSquares() : VyrTestBuiltTopology(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0)
  {
    if (built != S_OK)
      return;
    base.topology.SetAlgorithms(&algorithms);
    Manager().SetStep(VyrQelStepTopologyComputed);
    corner = VertexAt(Manager(), 0.0, 0.0);
    junction = VertexAt(Manager(), 30.0, 0.0);
  }
  bool Ready() const { return built == S_OK && corner && junction; }
  VyrQelTopVertex* corner = nullptr;    // at the origin
  VyrQelTopVertex* junction = nullptr;  // where the squares' common edge meets the border
};
}  // namespace

TEST(VisualizedEdges, ACornerDrawsTwoEdgesAndAJunctionThreeUntilItsInnerEdgeGoes)
{
  TwoSquares plate;
  ASSERT_TRUE(plate.Ready());
  VyrQelTopVertex* corner = plate.corner;
  VyrQelTopVertex* junction = plate.junction;
  EXPECT_EQ(corner->GetNumberOfVisualizedEdges(), 2);
  EXPECT_EQ(junction->GetNumberOfVisualizedEdges(), 3);
  EXPECT_TRUE(corner->IsToVisualize());

  VyrQelTopEdge* inner = LastSharedEdge(plate.Manager());
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  EXPECT_EQ(corner->GetNumberOfVisualizedEdges(), 2);
  EXPECT_EQ(junction->GetNumberOfVisualizedEdges(), 2);
}

// Once the topology is computed the display filter hides a vertex by the number of edges drawn at it:
// one bit for two edges, whatever the vertex's constraint, another for three or more.
TEST(VisualizedEdges, TheFilterHidesAVertexByTheEdgesDrawnAtIt)
{
  TwoSquares plate;
  ASSERT_TRUE(plate.Ready());
  VyrQelTopManager& manager = plate.Manager();
  struct Case
  {
    bool atCorner;
    bool unconstrained;
    std::uint32_t cleared;
    unsigned char filtered;
  };
  const Case cases[] = {
      {true, false, 0, 0},    {true, false, 0x400, 1},  {true, false, 0x200, 0},   {true, true, 0x400, 1},
      {true, true, 0x800, 0}, {false, false, 0x400, 0}, {false, false, 0x1000, 1},
  };
  const std::uint32_t all = kVyrQelTopInitialVisualizationFilter;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message()
                 << (c.atCorner ? "corner" : "junction") << (c.unconstrained ? " unconstrained" : "")
                 << " cleared 0x" << std::hex << c.cleared);
    VyrQelTopVertex* vertex = c.atCorner ? plate.corner : plate.junction;
    if (c.unconstrained)
      vertex->SetUnconstraint();
    else
      vertex->SetNotUnconstraint();
    ASSERT_EQ(vertex->GetNumberOfVisualizedEdges(), c.atCorner ? 2 : 3);
    manager.SetVisuFilter({all & ~c.cleared});
    EXPECT_EQ(vertex->IsFiltered(), c.filtered);
  }
  manager.SetVisuFilter({all});

  // The constrained edges the corner stands on are counted.
  VyrQelTopVertex* corner = plate.corner;
  corner->SetNotUnconstraint();
  EXPECT_EQ(corner->IsOnConstrainedEdge(), 0);
  for (int i = 0; i < corner->GetNumberOfChildren(); ++i)
  {
    corner->GetChildrenAt(i)->SetConstraint();
    EXPECT_EQ(corner->IsOnConstrainedEdge(), i + 1);
  }
}
