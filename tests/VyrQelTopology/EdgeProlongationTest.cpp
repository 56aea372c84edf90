// The edge that goes on straight through a vertex (along the lower side of a plate of three
// squares) or beyond a gap (two squares apart).
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace
{
// The active edge between two vertices.
VyrQelTopEdge* EdgeBetween(VyrQelTopManager& manager, const VyrQelTopVertex* a, const VyrQelTopVertex* b)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* s = nullptr;
    VyrQelTopVertex* e = nullptr;
    edge->GetCurrentVertices(s, e);
    if (edge->IsActive() && ((s == a && e == b) || (s == b && e == a)))
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(EdgeProlongation, TheLowerSideGoesOnStraightThroughEachJunctionAndNotUpTheCommonEdge)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(90.0, 30.0, 3, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* along[4] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 30.0, 0.0),
                               VertexAt(manager, 60.0, 0.0), VertexAt(manager, 90.0, 0.0)};
  for (VyrQelTopVertex* vertex : along)
    ASSERT_NE(vertex, nullptr);
  VyrQelTopEdge* sides[3] = {EdgeBetween(manager, along[0], along[1]), EdgeBetween(manager, along[1], along[2]),
                             EdgeBetween(manager, along[2], along[3])};
  for (VyrQelTopEdge* side : sides)
    ASSERT_NE(side, nullptr);

  // Any turn short of a right angle and a bit passes.
  const double deviation = 0.6 * std::numbers::pi;
  VyrQelListOfTopologicalObject work;
  VyrQelListOfTopologicalObject result(1);
  VyrQelTopMath::SearchProlongEdge(along[1], sides[0], 0, deviation, work, result);
  ASSERT_EQ(result.Size(), 1);
  EXPECT_EQ(result.GetAt(0), sides[1]);
  // The result is not emptied: the next junction adds the last side.
  VyrQelTopMath::SearchProlongEdge(along[2], sides[1], 0, deviation, work, result);
  ASSERT_EQ(result.Size(), 2);
  EXPECT_EQ(result.GetAt(1), sides[2]);
  // At the corner nothing goes on straight.
  VyrQelTopMath::SearchProlongEdge(along[3], sides[2], 0, deviation, work, result);
  EXPECT_EQ(result.Size(), 2);
  VyrQelTopMath::SearchProlongEdge(nullptr, sides[2], 0, deviation, work, result);
  EXPECT_EQ(result.Size(), 2);
}

// Two squares 2 apart: beyond the end of the first one's lower side, the edge best aligned with it is
// the second one's lower side, from its near corner; the side rising from that corner is passed over.
TEST(EdgeProlongation, AcrossAGapTheAlignedEdgeIsTheNextSquaresLowerSide)
{
  VyrTestBuiltTopology plate(
      VyrBodyBuilder::PolygonSheets({{{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {30.0, 30.0, 0.0}, {0.0, 30.0, 0.0}},
                                     {{32.0, 0.0, 0.0}, {62.0, 0.0, 0.0}, {62.0, 30.0, 0.0}, {32.0, 30.0, 0.0}}}),
      5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* end = VertexAt(manager, 30.0, 0.0);
  VyrQelTopVertex* near = VertexAt(manager, 32.0, 0.0);
  VyrQelTopVertex* far = VertexAt(manager, 62.0, 0.0);
  ASSERT_TRUE(end && near && far);
  VyrQelTopEdge* first = EdgeBetween(manager, VertexAt(manager, 0.0, 0.0), end);
  VyrQelTopEdge* second = EdgeBetween(manager, near, far);
  ASSERT_TRUE(first && second);

  VyrQelTopVertex* foundVertex = nullptr;
  VyrQelTopEdge* foundEdge = nullptr;
  ASSERT_EQ(VyrQelTopMath::GetAlignedEdge(end, first, 5.0, foundVertex, foundEdge), S_OK);
  EXPECT_EQ(foundVertex, near);
  EXPECT_EQ(foundEdge, second);
  // Out of the other end of the side there is nothing within reach.
  ASSERT_EQ(VyrQelTopMath::GetAlignedEdge(VertexAt(manager, 0.0, 0.0), first, 5.0, foundVertex, foundEdge), S_OK);
  EXPECT_EQ(foundEdge, nullptr);
  EXPECT_EQ(VyrQelTopMath::GetAlignedEdge(near, first, 5.0, foundVertex, foundEdge), E_FAIL);
}

// A square and, 2 beyond the end of its lower side, two faces joined along the line y = 0: the
// square's side turns up at its end, so nothing goes on through the vertex and the edge aligned with
// the side beyond the gap is looked for. The joint of the two faces is that edge; it prolongs the
// side when the two faces lie flat, and not when one of them stands up from the other, a fold sharper
// than the faces may bend.
TEST(EdgeProlongation, BeyondAGapAJointOfTwoFacesProlongsTheSideUnlessTheyFold)
{
  struct Row
  {
    const char* what;
    std::array<double, 3> far1, far2;  // the two far corners of the second face
    bool prolongs;
  };
  const Row rows[] = {
      {"flat", {62.0, 15.0, 0.0}, {32.0, 15.0, 0.0}, true},
      {"folded back", {62.0, -5.0, 15.0}, {32.0, -5.0, 15.0}, false},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    VyrTestBuiltTopology plate(
        VyrBodyBuilder::PolygonSheets({{{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {30.0, 30.0, 0.0}, {0.0, 30.0, 0.0}},
                                       {{32.0, -15.0, 0.0}, {62.0, -15.0, 0.0}, {62.0, 0.0, 0.0}, {32.0, 0.0, 0.0}},
                                       {{32.0, 0.0, 0.0}, {62.0, 0.0, 0.0}, row.far1, row.far2}}),
        5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopVertex* end = VertexAt(manager, 30.0, 0.0);
    VyrQelTopVertex* near = VertexAt(manager, 32.0, 0.0);
    ASSERT_TRUE(end && near);
    VyrQelTopEdge* side = EdgeBetween(manager, VertexAt(manager, 0.0, 0.0), end);
    VyrQelTopEdge* joint = EdgeBetween(manager, near, VertexAt(manager, 62.0, 0.0));
    ASSERT_TRUE(side && joint);
    ASSERT_FALSE(joint->IsFree());
    // The edge beyond is looked for within the simplification size.
    manager.GetMeshSpecs()->SetSimplificationSize(3.0);

    // The vertex beyond the gap is marked with the caller's key when its edge is taken.
    const VyrQelTopKeyReservation key(&manager, VyrQelTopologicalDimension::Vertex);
    VyrQelListOfTopologicalObject work;
    VyrQelListOfTopologicalObject result(1);
    VyrQelTopMath::SearchProlongEdge(end, side, 0, 0.6 * std::numbers::pi, work, result);
    if (row.prolongs)
    {
      ASSERT_EQ(result.Size(), 1);
      EXPECT_EQ(result.GetAt(0), joint);
      EXPECT_TRUE(near->HasCurrentKey());
    }
    else
    {
      EXPECT_EQ(result.Size(), 0);
      EXPECT_FALSE(near->HasCurrentKey());
    }
  }
}
