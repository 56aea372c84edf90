// The move-triangle operator: distances of a triangle to other triangles, counted in element
// layers, and the batch that spreads a pair of triangles apart in a grid of quadrangles.
#include "VyrQelStFace.h"
#include "VyrQelStMoveTriangle.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplit.h"
#include "VyrQelStStack.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
std::vector<VyrQelStFace*> Triangles(VyrQelExtIStPartition* partition)
{
  std::vector<VyrQelStFace*> triangles;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->GetNbOfFathers() == 3)
      triangles.push_back(static_cast<VyrQelStFace*>(face));
  return triangles;
}

// A 5 by 5 grid whose middle square is split into two triangles.
struct SplitGrid
{
  SplitGrid()
  {
    face = test.AddFacePartition(1);
    nodes = test.MakeQuadGrid(face, 5, 5);
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->Exportable(1);
    // The middle square has the grid node (2, 2) as its first corner.
    VyrQelStNode* corner = nodes[2 * 6 + 2];
    for (VyrQelStObject* object = face->GetFirst(VyrQelStTypeFace); object && !middle; object = object->GetNext())
    {
      double centre[3] = {0.0, 0.0, 0.0};
      object->GetCenter(centre);
      if (std::abs(centre[0] - 2.5) < 1e-9 && std::abs(centre[1] - 2.5) < 1e-9)
        middle = static_cast<VyrQelStFace*>(object);
    }
    VyrQelStSplit split(test.studio, VyrQelStOperatorModeEdition);
    split.SetObject(middle);
    split.SetSpliter(corner);
    int count = 0;
    EXPECT_EQ(split.Execute(count, nullptr), S_OK);
    EXPECT_EQ(count, 1);
  }

  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = nullptr;
  std::vector<VyrQelStNode*> nodes;
  VyrQelStFace* middle = nullptr;
};
}  // namespace

TEST(MoveTriangle, DistancesCountTheLayersToTheOtherTriangle)
{
  SplitGrid grid;
  const std::vector<VyrQelStFace*> triangles = Triangles(grid.face);
  ASSERT_EQ(triangles.size(), 2u);
  VyrQelStMoveTriangle move(grid.test.studio);
  for (VyrQelStFace* triangle : triangles)
  {
    VyrQelStNode* nodes[3];
    double distances[3];
    VyrQelStFace* near[3];
    ASSERT_EQ(move.GetTriangleDistances(triangle, nodes, distances, near), S_OK);
    // The two nodes of the diagonal touch the other triangle; the third corner is one layer away.
    std::sort(distances, distances + 3);
    EXPECT_EQ(distances[0], 0.0);
    EXPECT_EQ(distances[1], 0.0);
    EXPECT_EQ(distances[2], 1.0);
    EXPECT_EQ(move.IsASharedTriangle(triangle), 1);
  }
  VyrQelStNode* nodes[3];
  double distances[3];
  VyrQelStFace* near[3];
  EXPECT_EQ(move.GetTriangleDistances(nullptr, nodes, distances, near), E_INVALIDARG);
  EXPECT_EQ(distances[0], move.GetTopologicalDistance());
}

TEST(MoveTriangle, TheBatchKeepsTheMeshAndRefusesPartitionsWithoutTriangles)
{
  SplitGrid grid;
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStMoveTriangle::MoveTriangles(grid.face, attempted, executed, &bad, 1), S_OK);
  EXPECT_GE(attempted, 1);
  // A move swaps an edge: the counts of triangles and quadrangles stay.
  EXPECT_EQ(VyrTestCountFaces(grid.face, 3), 2);
  EXPECT_EQ(VyrTestCountFaces(grid.face, 4), 24);
  ExpectStudioSound(*grid.test.studio);

  VyrTestStudio plain;
  VyrQelExtIStPartition2D* face = plain.AddFacePartition(1);
  plain.MakeQuadGrid(face, 2, 2);
  ASSERT_EQ(VyrQelStMoveTriangle::MoveTriangles(face, attempted, executed, &bad, 1), S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(VyrQelStMoveTriangle::MoveTriangles(nullptr, attempted, executed, &bad, 1), E_INVALIDARG);
}

TEST(MoveTriangle, TheOldCheckFindsAMoveOffThePairAndLeavesTheMeshWhenTheSwapRefusesIt)
{
  SplitGrid grid;
  const std::vector<VyrQelStFace*> triangles = Triangles(grid.face);
  ASSERT_EQ(triangles.size(), 2u);
  const int edges = grid.face->GetNumberOf(VyrQelStTypeEdge);
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  VyrQelStMoveTriangle move(grid.test.studio);
  move.SetFace(triangles[0]);
  // Its corners are 0, 0 and 1 layer from the other triangle: both cases pivot on the far corner,
  // and a move one layer out gains on the sum of 1.
  ASSERT_EQ(move.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(move.TopologicalStatus(), VyrQelStOpTopologicallyValid);  // kept until reset
  // On the unit grid the swap's own check accepts neither cut: the status stays below valid and
  // the check has changed nothing.
  EXPECT_EQ(move.GeometricalStatus(2, 1, 1, &bad, 1), VyrQelStOpGeometricallyInvalid);
  EXPECT_EQ(move.GeometricalStatus(2, 1, 1, &bad, 1), VyrQelStOpGeometricallyInvalid);  // kept
  EXPECT_EQ(Triangles(grid.face), triangles);
  EXPECT_EQ(grid.face->GetNumberOf(VyrQelStTypeEdge), edges);
  ExpectStudioSound(*grid.test.studio);

  // A quadrangle is no triangle to move.
  VyrQelStFace* quad = nullptr;
  for (VyrQelStObject* face = grid.face->GetFirst(VyrQelStTypeFace); face && !quad; face = face->GetNext())
    if (face->GetNbOfFathers() == 4)
      quad = static_cast<VyrQelStFace*>(face);
  VyrQelStMoveTriangle none(grid.test.studio);
  none.SetFace(quad);
  EXPECT_EQ(none.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
}

// On the plate the swap's check accepts a move: the old method swaps the triangle one layer off its
// pair, leaving as many triangles and quadrangles, and puts the triangles it made or touched on the
// caller's stack.
TEST(MoveTriangle, TheOldMethodMovesATriangleOffItsPairOnThePlate)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> nodes = flat.Grid(5, 5, 5.0, 20.0, 10.0);
  VyrQelStFace* middle = nullptr;
  for (VyrQelStObject* object = flat.face->GetFirst(VyrQelStTypeFace); object && !middle;
       object = object->GetNext())
  {
    double centre[3] = {0.0, 0.0, 0.0};
    object->GetCenter(centre);
    if (std::abs(centre[0] - 32.5) < 1e-9 && std::abs(centre[1] - 22.5) < 1e-9)
      middle = static_cast<VyrQelStFace*>(object);
  }
  ASSERT_NE(middle, nullptr);
  VyrQelStSplit split(flat.test.studio, VyrQelStOperatorModeEdition);
  split.SetObject(middle);
  split.SetSpliter(nodes[2 * 6 + 2]);
  int count = 0;
  ASSERT_EQ(split.Execute(count, nullptr), S_OK);
  const std::vector<VyrQelStFace*> triangles = Triangles(flat.face);
  ASSERT_EQ(triangles.size(), 2u);

  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  VyrQelStMoveTriangle move(flat.test.studio);
  move.SetFace(triangles[0]);
  ASSERT_EQ(move.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  ASSERT_EQ(move.GeometricalStatus(2, 1, 1, &bad, 1), VyrQelStOpValid);
  VyrQelStStack* made = nullptr;
  ASSERT_EQ(flat.test.studio->CreateStack(made), S_OK);
  std::unique_ptr<VyrQelStStack> stack(made);
  ASSERT_EQ(move.Execute(count, stack.get()), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 2);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 4), 24);
  // The two triangles no longer share an edge, and each is on the stack.
  const std::vector<VyrQelStFace*> now = Triangles(flat.face);
  ASSERT_EQ(now.size(), 2u);
  int places[2] = {-1, -1};
  EXPECT_FALSE(now[0]->GetCommonEdge(now[1], places));
  EXPECT_GE(stack->GetNumberOfObjects(), 2);
  for (VyrQelStFace* triangle : now)
    EXPECT_TRUE(stack->IsIn(triangle));
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}
