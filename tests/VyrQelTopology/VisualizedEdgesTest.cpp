// The edges drawn at a vertex of a plate of two squares once its topology is computed: two at a
// corner, three where the squares' common edge meets the border, and two there once that edge is
// switched off.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

TEST(VisualizedEdges, ACornerDrawsTwoEdgesAndAJunctionThreeUntilItsInnerEdgeGoes)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  manager.SetStep(VyrQelStepTopologyComputed);
  VyrQelTopVertex* corner = VertexAt(manager, 0.0, 0.0);
  VyrQelTopVertex* junction = VertexAt(manager, 30.0, 0.0);
  ASSERT_TRUE(corner && junction);
  EXPECT_EQ(corner->GetNumberOfVisualizedEdges(), 2);
  EXPECT_EQ(junction->GetNumberOfVisualizedEdges(), 3);
  EXPECT_TRUE(corner->IsToVisualize());

  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  EXPECT_EQ(corner->GetNumberOfVisualizedEdges(), 2);
  EXPECT_EQ(junction->GetNumberOfVisualizedEdges(), 2);
}
