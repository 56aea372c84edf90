// The join of two vertices of a domain across it by the area-aware edits: an existing edge between
// them in the domain comes back when it is shorter than the reuse length.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

// The plate of three strips whose edge at x = 30 was inactivated: one domain over the first two
// strips, the edge inside it. Joining its ends with a reuse length above its 30 brings the edge back
// and cuts the domain in two again; with a reuse length below it the edge is not reused and stays
// inactive.
TEST(AreaSplitEdge, AnInactiveEdgeBetweenTheVerticesComesBackWhenShorterThanTheReuseLength)
{
  for (const double reuse : {40.0, 20.0})
  {
    SCOPED_TRACE(reuse);
    const bool reused = reuse > 30.0;
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopVertex* const ends[2] = {VertexAt(manager, 30.0, 0.0), VertexAt(manager, 30.0, 30.0)};
    ASSERT_TRUE(ends[0] && ends[1]);
    VyrQelListOfTopologicalObject common;
    ASSERT_EQ(ends[0]->GetCommonObjects(ends[1], VyrQelTopologicalDimension::Edge, common, 0, nullptr), S_OK);
    ASSERT_EQ(common.Size(), 1);
    auto* inner = static_cast<VyrQelTopEdge*>(common.GetAt(0));
    VyrQelTopDomain* domain = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(inner, domain, 0, 1, nullptr), S_OK);
    ASSERT_NE(domain, nullptr);
    ASSERT_TRUE(ends[0]->IsActive() && ends[1]->IsActive());
    const int domains = plate.Active(VyrQelTopologicalDimension::Domain);
    VyrQelTopAreaManagerSimplification areas(&plate.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);

    VyrQelTopEdge* edge = nullptr;
    VyrQelTopologicalObject* value = inner;  // cleared by the edit
    VyrQelListOfTopologicalObject modifiedEdges(1);
    const HRESULT joined = VyrQelTopAreaOperTools::CreateSplitEdge(&areas, ends, domain, nullptr, reuse, edge, value,
                                                                   nullptr, &modifiedEdges);
    ExpectTopologySound(manager);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(inner->IsActive(), reused);
    if (reused)
    {
      EXPECT_EQ(joined, S_OK);
      EXPECT_EQ(edge, inner);
      EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains + 1);
    }
    else
    {
      EXPECT_NE(edge, inner);
      EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains + (edge ? 1 : 0));
    }
  }
}
