// Consecutive edges of a domain contour that run on top of each other from their shared vertex: the
// simplification takes out the one that may go, so that no element has to fit between them.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using Polygon = std::vector<std::array<double, 3>>;
}  // namespace

// A sliver along the bottom of a 1 x 10 sheet, between the bottom side and the edge from its left
// corner to (1, h): the two leave the corner 1.15 degrees apart (h = 0.02), run together for half
// their length within the tolerance (0.02 of the minimum size, 0.5) and part further than a mesh edge
// (the topology size, 0.4): the shared edge, shorter than three topology sizes and free to go, is
// inactivated and the sliver joins the sheet. A sliver of h = 0.045 starts within the tolerance but
// parts within a mesh edge, and one of h = 0.2 leaves the corner 11 degrees apart, above the limit of
// 7.2: both are kept.
TEST(SelfIntersections, AnEdgeRunningAlongTheBoundaryFromACornerIsTakenOut)
{
  const struct
  {
    double h;
    int removed;
  } cases[] = {{0.02, 1}, {0.045, 0}, {0.2, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.h);
    const std::vector<Polygon> faces = {{{0, 0, 0}, {1, 0, 0}, {1, c.h, 0}},
                                        {{0, 0, 0}, {1, c.h, 0}, {1, 10, 0}, {0, 10, 0}}};
    VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    VyrQelTopManager& manager = sheet.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(0.5);
    manager.GetMeshSpecs()->SetDebugTopologySize(0.4);
    VyrQelTopEdge* shared = ActiveEdgeBetween(manager, 0, 0, 1, c.h);
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaManagerSimplification areas(&sheet.algorithms);
    EXPECT_EQ(areas.RemoveSelfIntersections(), c.removed);
    EXPECT_EQ(shared->IsActive() != 0, c.removed == 0);
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2 - c.removed);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}

// A sliver between two inner edges that leave the left side of a 2 x 2 sheet at (0, 0) 1.15 degrees
// apart, 1.0 and 1.1 long: both may go, and the shorter is inactivated, whichever of the two comes
// first around the sliver. A sliver whose fold starts at the far end of a free side has only its
// inner edge to give, though that edge comes second in the pair.
TEST(SelfIntersections, TheShorterOfTwoFoldedEdgesThatMayGoIsTakenOut)
{
  constexpr double h = 0.01;
  const struct
  {
    const char* name;
    std::vector<Polygon> faces;
    std::array<double, 4> removed;
  } cases[] = {
      {"the second of the pair is shorter",
       {{{0, 0, 0}, {1, -h, 0}, {1.1, 1.1 * h, 0}},
        {{0, 0, 0}, {0, -1, 0}, {2, -1, 0}, {1, -h, 0}},
        {{0, 0, 0}, {1.1, 1.1 * h, 0}, {1, -h, 0}, {2, -1, 0}, {2, 1, 0}, {0, 1, 0}}},
       {0, 0, 1, -h}},
      {"the first of the pair is shorter",
       {{{0, 0, 0}, {1.1, -1.1 * h, 0}, {1, h, 0}},
        {{0, 0, 0}, {0, -1, 0}, {2, -1, 0}, {1.1, -1.1 * h, 0}},
        {{0, 0, 0}, {1, h, 0}, {1.1, -1.1 * h, 0}, {2, -1, 0}, {2, 1, 0}, {0, 1, 0}}},
       {0, 0, 1, h}},
      {"only the inner edge may go",
       {{{0, 0, 0}, {1, 0, 0}, {0, 2 * h, 0}}, {{0, 2 * h, 0}, {1, 0, 0}, {1, 10, 0}, {0, 10, 0}}},
       {1, 0, 0, 2 * h}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(c.faces), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    VyrQelTopManager& manager = sheet.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(0.5);
    manager.GetMeshSpecs()->SetDebugTopologySize(0.4);
    VyrQelTopEdge* removed =
        ActiveEdgeBetween(manager, c.removed[0], c.removed[1], c.removed[2], c.removed[3]);
    ASSERT_NE(removed, nullptr);
    const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaManagerSimplification areas(&sheet.algorithms);
    EXPECT_EQ(areas.RemoveSelfIntersections(), 1);
    EXPECT_FALSE(removed->IsActive());
    EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges - 1);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}
