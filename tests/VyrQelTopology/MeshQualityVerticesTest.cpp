// The vertices that the simplification's post-processing brings back so that a domain bounded by
// two edges, each folded at about a right angle, gets more than two mesh edges.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

// A rhombus of unit sides whose corners at the origin and opposite it are inactivated: its contour
// is two edges, each of two unit components meeting at the rhombus's angle. On a closed surface,
// with the geometry simplification on, both corners come back when the components meet within 10
// degrees of a right angle, are no longer than the simplification size and each edge would get a
// single mesh edge; otherwise nothing changes. A sheet whose external contours were never counted
// is taken as closed, as the choice of the simplification steps takes it; one counted open is left.
TEST(MeshQualityVertices, TheMiddleVerticesOfATwoEdgeContourFoldedSquareComeBack)
{
  const struct
  {
    const char* name;
    double degrees;
    double simplificationSize;
    double topologySize;
    int externalContours;
    bool back;
  } cases[] = {
      {"square", 90.0, 1.2, 2.0, 0, true},
      {"80.5 degrees", 80.5, 1.2, 2.0, 0, true},
      {"99.5 degrees", 99.5, 1.2, 2.0, 0, true},
      {"79.5 degrees", 79.5, 1.2, 2.0, 0, false},
      {"100.5 degrees", 100.5, 1.2, 2.0, 0, false},
      {"components longer than the simplification size", 90.0, 0.9, 2.0, 0, false},
      {"two mesh edges on each edge", 90.0, 1.2, 0.8, 0, false},
      {"an open surface", 90.0, 1.2, 2.0, 1, false},
      {"external contours not counted", 90.0, 1.2, 2.0, -1, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double radians = c.degrees * std::numbers::pi / 180.0;
    const double dx = std::cos(radians);
    const double dy = std::sin(radians);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {1, 0, 0}, {1 + dx, dy, 0}, {dx, dy, 0}}}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopGlobalSpecifications* specifications = manager.GetMeshSpecs();
    specifications->SetDebugSimplificationSize(c.simplificationSize);
    specifications->SetDebugTopologySize(c.topologySize);
    manager.SetNumberOfExternalContours(c.externalContours);
    VyrQelTopVertex* corners[2] = {VertexAt(manager, 0, 0), VertexAt(manager, 1 + dx, dy)};
    for (VyrQelTopVertex* corner : corners)
    {
      ASSERT_NE(corner, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
    }
    ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Edge), 2);

    EXPECT_EQ(VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(&built.algorithms), S_OK);
    for (VyrQelTopVertex* corner : corners)
      EXPECT_EQ(corner->IsActive() != 0, c.back);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), c.back ? 4 : 2);
    ExpectTopologySound(manager);
  }
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::ReactivateVertexForMeshQuality(nullptr), E_FAIL);
}
