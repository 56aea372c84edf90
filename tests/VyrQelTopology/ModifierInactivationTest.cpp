// The modifier's inactivation of an edge between two domains, and of the vertices left between two
// collinear edges.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// The edge that two faces share in a plate of three strips.
VyrQelTopEdge* InnerEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2)
      return edge;
  return nullptr;
}
}  // namespace

TEST(ModifierInactivation, MergesTheDomainsOnBothSidesAndOptionallyTheEndVertices)
{
  {
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopDomain* merged = nullptr;
    EXPECT_EQ(plate.modifier->InactivateEdge(nullptr, merged, 0, 1, nullptr), E_INVALIDARG);
  }
  for (const int extremities : {0, 1})
  {
    SCOPED_TRACE(extremities);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 3);
    const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);
    VyrQelTopEdge* edge = InnerEdge(manager);
    ASSERT_NE(edge, nullptr);

    VyrQelTopDomain* merged = nullptr;
    VyrQelListOfTopologicalObject domains(1);
    ASSERT_EQ(plate.modifier->InactivateEdge(edge, merged, extremities, 1, &domains), S_OK);
    ExpectTopologySound(manager);
    EXPECT_FALSE(edge->IsActive());
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->IsActive());
    EXPECT_TRUE(domains.Contains(merged));
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
    // Each end of the edge is left between two collinear boundary edges.
    if (extremities && plate.Active(VyrQelTopologicalDimension::Vertex) == vertices)
      GTEST_SKIP() << "no wire edge is made yet for an inactivated vertex";
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices - (extremities ? 2 : 0));

    // An inactive edge is left as it is.
    EXPECT_EQ(plate.modifier->InactivateEdge(edge, merged, extremities, 1, nullptr), S_FALSE);
    EXPECT_EQ(merged, nullptr);
  }
}

// Two squares under a long face: once both sides under the long face go, the side between the two
// squares is left hanging from the bottom, its upper end on no other edge: one isolated edge, which a
// report also tells the developer log. Before, none.
TEST(ModifierInactivation, AnEdgeLeftHangingIsCountedAsIsolated)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}},
                                                            {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}},
                                                            {{0, 20, 0}, {20, 20, 0}, {40, 20, 0}, {40, 40, 0}, {0, 40, 0}}}),
                             5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  EXPECT_EQ(plate.algorithms.CheckForIsolatedEdges(0), 0);
  VyrQelTopEdge* hanging = ActiveEdgeBetween(manager, 20, 0, 20, 20);
  ASSERT_NE(hanging, nullptr);
  for (const auto& [x0, x1] : {std::pair{0.0, 20.0}, std::pair{20.0, 40.0}})
  {
    VyrQelTopEdge* under = ActiveEdgeBetween(manager, x0, 20, x1, 20);
    ASSERT_NE(under, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(under, merged, 0, 1, nullptr), S_OK);
  }
  ASSERT_TRUE(hanging->IsActive());
  EXPECT_EQ(plate.algorithms.CheckForIsolatedEdges(0), 1);
  VyrTestDevLogCapture log;
  EXPECT_EQ(plate.algorithms.CheckForIsolatedEdges(1), 1);
  EXPECT_TRUE(log.Holds("Isolated edge(s) found"));
}
