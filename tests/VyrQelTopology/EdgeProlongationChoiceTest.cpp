// Of two edges that both go on nearly straight through a vertex, the straighter one prolongs the
// edge, unless the edge that came before it in the chain points along the other one.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopVertex.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

Point Towards(const Point& from, double length, double degrees)
{
  const double a = degrees * std::numbers::pi / 180.0;
  return {from[0] + length * std::cos(a), from[1] + length * std::sin(a), 0.0};
}
}  // namespace

// The edge runs along y = 0 from F (10, 0) to V (30, 0). Beyond V two edges go on, 7 degrees up
// and 8 degrees down, with a thin face between them; before F the chain came in along an edge
// that falls by 10 degrees. The edge 7 degrees up turns the less and is taken, unless the edge
// before F carries the chain's key: then the one 8 degrees down, within 15 degrees of it and
// nearer to it, is taken instead.
TEST(EdgeProlongationChoice, TheEdgeBeforeTheChainPicksBetweenTwoNearlyStraightContinuations)
{
  const Point f{10.0, 0.0, 0.0};
  const Point v{30.0, 0.0, 0.0};
  const Point up = Towards(v, 20.0, 7.0);
  const Point down = Towards(v, 20.0, -8.0);
  const Point back = Towards(f, -10.0, -10.0);  // the far end of the edge before F
  const std::vector<std::vector<Point>> faces = {
      {back, f, v, up, {up[0], 20.0, 0.0}, {back[0], 20.0, 0.0}},
      {back, {back[0], -20.0, 0.0}, {down[0], -20.0, 0.0}, down, v, f},
      {v, down, up},
  };
  for (bool keyed : {false, true})
  {
    SCOPED_TRACE(keyed ? "the edge before carries the key" : "no edge before carries the key");
    VyrTestBuiltTopology sheet(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(sheet.built, S_OK);
    VyrQelTopManager& manager = sheet.Manager();
    VyrQelTopVertex* vertex = VertexAt(manager, v[0], v[1]);
    VyrQelTopEdge* edge = ActiveEdgeBetween(manager, f[0], f[1], v[0], v[1]);
    VyrQelTopEdge* before = ActiveEdgeBetween(manager, back[0], back[1], f[0], f[1]);
    VyrQelTopEdge* rising = ActiveEdgeBetween(manager, v[0], v[1], up[0], up[1]);
    VyrQelTopEdge* falling = ActiveEdgeBetween(manager, v[0], v[1], down[0], down[1]);
    ASSERT_TRUE(vertex && edge && before && rising && falling);
    // A walk along a chain reserves a key of its own and marks the edges it has been through.
    manager.SetKeyReserved(VyrQelTopologicalDimension::Edge);
    if (keyed)
      before->SetCurrentKey();
    ASSERT_EQ(before->HasCurrentKey() != 0, keyed);

    VyrQelListOfTopologicalObject work;
    VyrQelListOfTopologicalObject result(1);
    VyrQelTopMath::SearchProlongEdge(vertex, edge, 0, 0.6 * std::numbers::pi, work, result);
    ASSERT_EQ(result.Size(), 1);
    EXPECT_EQ(result.GetAt(0), keyed ? falling : rising);
    manager.SetKeyReleased(VyrQelTopologicalDimension::Edge);
  }
}
