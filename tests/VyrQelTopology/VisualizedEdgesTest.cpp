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

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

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

// Before the topology is computed a vertex between two edges is shown only while the filter keeps
// such vertices; a constrained or unconstrained one needs its own bit as well. The centre of a plate
// of four squares, once the edges to its right and above it are switched off, stands between two
// edges that each still part two domains.
TEST(VisualizedEdges, BeforeTheTopologyIsComputedEachBitOfATwoEdgeVertexMustBeKept)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 60.0, 2, 2), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  manager.SetStep(VyrQelStepTopologyComputed);
  VyrQelTopVertex* centre = VertexAt(manager, 30.0, 30.0);
  ASSERT_NE(centre, nullptr);
  std::vector<VyrQelTopEdge*> goes;
  for (int i = 0; i < centre->GetNumberOfChildren(); ++i)
  {
    VyrQelTopEdge* edge = centre->GetChildrenAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double xyz[3];
    (start == centre ? end : start)->GetCoor(xyz);
    if (xyz[0] > 45.0 || xyz[1] > 45.0)
      goes.push_back(edge);
  }
  ASSERT_EQ(goes.size(), 2u);
  for (VyrQelTopEdge* edge : goes)
  {
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
  }
  manager.SetStep(VyrQelStepTopologyDefinition);
  // An edge between two domains is drawn before that step only when it is constrained.
  for (int i = 0; i < centre->GetNumberOfChildren(); ++i)
    if (VyrQelTopEdge* edge = centre->GetChildrenAt(i); edge->IsActive())
      edge->SetConstraint();
  ASSERT_EQ(centre->GetNumberOfVisualizedEdges(), 2);

  enum Kind { Plain, Constrained, Unconstrained };
  struct Case
  {
    Kind kind;
    std::uint32_t cleared;
    unsigned char filtered;
  };
  const Case cases[] = {
      {Plain, 0, 0},         {Plain, 0x200, 1},         {Plain, 0x400, 0},
      {Constrained, 0, 0},   {Constrained, 0x400, 1},   {Constrained, 0x200, 1},
      {Unconstrained, 0, 0}, {Unconstrained, 0x800, 1}, {Unconstrained, 0x200, 1},
  };
  const std::uint32_t all = kVyrQelTopInitialVisualizationFilter;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " cleared 0x" << std::hex << c.cleared);
    centre->SetNotConstraint();
    centre->SetNotUnconstraint();
    if (c.kind == Constrained)
      centre->SetConstraint();
    else if (c.kind == Unconstrained)
      centre->SetUnconstraint();
    manager.SetVisuFilter({all & ~c.cleared});
    EXPECT_EQ(centre->IsFiltered(), c.filtered);
  }
  manager.SetVisuFilter({all});
}
