// The move-triangle operator: distances of a triangle to other triangles, counted in element
// layers, and the batch that spreads a pair of triangles apart in a grid of quadrangles.
#include "VyrQelStFace.h"
#include "VyrQelStMoveTriangle.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSplit.h"
#include "VyrStudioValidator.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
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
