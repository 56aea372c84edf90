// The join of two vertices of a domain across it by the area-aware edits: an existing edge between
// them in the domain comes back when it is shorter than the reuse length.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>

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

// A 2 x 2 grid of faces made one domain, but for one inner edge left as a slit from the centre: the
// diagonal from (0, 0) to (60, 60) passes through the slit's end, so the path across the domain
// comes in two edges, neither of which joins the two corners. Both go again and the join fails, with
// no stray edge left in the domain.
TEST(AreaSplitEdge, APathInSeveralEdgesNoneOfThemJoiningTheVerticesIsUndone)
{
  VyrTestBuiltTopology grid(VyrBodyBuilder::RectangleGrid(60.0, 60.0, 2, 2), 5.0);
  ASSERT_EQ(grid.built, S_OK);
  grid.base.topology.SetAlgorithms(&grid.algorithms);
  VyrQelTopManager& manager = grid.Manager();
  VyrQelTopDomain* domain = nullptr;
  for (const auto& inner : {std::array<double, 4>{30, 0, 30, 30}, std::array<double, 4>{0, 30, 30, 30},
                            std::array<double, 4>{30, 30, 60, 30}})
  {
    VyrQelTopEdge* edge = ActiveEdgeBetween(manager, inner[0], inner[1], inner[2], inner[3]);
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(grid.modifier->InactivateEdge(edge, domain, 0, 1, nullptr), S_OK);
  }
  ASSERT_EQ(grid.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_NE(domain, nullptr);
  VyrQelTopVertex* const corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 60.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  const int edges = grid.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopAreaManagerSimplification areas(&grid.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);

  VyrQelTopEdge* edge = nullptr;
  VyrQelTopologicalObject* value = nullptr;
  VyrQelListOfTopologicalObject modifiedEdges(1);
  EXPECT_EQ(VyrQelTopAreaOperTools::CreateSplitEdge(&areas, corners, domain, nullptr, 0.0, edge, value, nullptr,
                                                    &modifiedEdges),
            E_FAIL);
  EXPECT_EQ(edge, nullptr);
  EXPECT_EQ(ActiveEdgeBetween(manager, 0.0, 0.0, 30.0, 30.0), nullptr);
  EXPECT_EQ(ActiveEdgeBetween(manager, 30.0, 30.0, 60.0, 60.0), nullptr);
  EXPECT_EQ(grid.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(grid.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}
