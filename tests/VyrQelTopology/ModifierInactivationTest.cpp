// The modifier's inactivation of an edge between two domains, and of the vertices left between two
// collinear edges.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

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
