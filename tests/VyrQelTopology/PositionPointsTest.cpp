// The point on the support at a position on an edge: on a vertex at the ends, kept inside the edge
// near them.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(PositionPoints, APositionNearAnEndIsItsVertexOrIsKeptHalfTheSimplificationSizeInside)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(40.0, 20.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  manager.GetMeshSpecs()->SetDebugSimplificationSize(2.0);
  VyrQelTopEdge* edge = manager.GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  double origin[3];
  start->GetCurrentCoor(origin);
  const double length = edge->GetLengthOnTess();
  ASSERT_GT(length, 10.0);

  // Abscissa and the expected distance from the start vertex: 0.4 s is the vertex, 0.75 s moves
  // by s/2 into the edge, the middle stays, and a vertex given wins over the abscissa.
  const struct
  {
    double abscissa;
    bool withVertex;
    double expected;
  } cases[] = {{0.8, false, 0.0}, {1.5, false, 2.5}, {0.5 * length, false, 0.5 * length}, {0.5 * length, true, 0.0},
               {length - 1.5, false, length - 2.5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.abscissa);
    VyrQelTopPositionOnEdge position(edge, c.abscissa, c.withVertex ? start : nullptr);
    std::unique_ptr<VyrQelPointOnSupport> point(position.CreatePointOnSupport());
    ASSERT_NE(point, nullptr);
    double xyz[3];
    point->GetCoordinates(xyz);
    EXPECT_NEAR(std::hypot(xyz[0] - origin[0], xyz[1] - origin[1], xyz[2] - origin[2]), c.expected, 1e-3);
  }
  VyrQelTopPositionOnEdge nowhere;
  EXPECT_EQ(nowhere.CreatePointOnSupport(), nullptr);
}
