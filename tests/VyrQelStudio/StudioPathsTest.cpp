// Shortest node and edge paths through a studio, on grids of unit quadrangles whose lengths are
// known.
#include "VyrMathPoint.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFilterNodes.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Grid
{
  Grid(int nx, int ny) : nx(nx)
  {
    face = test.AddFacePartition(1);
    nodes = test.MakeQuadGrid(face, nx, ny);
    // Elements, as a mesher leaves them.
    for (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
      quad->Exportable(1);
  }
  VyrQelStNode* At(int i, int j) const { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; }
  VyrQelStEdge* Edge(VyrQelStNode* a, VyrQelStNode* b)
  {
    VyrQelStObject* ends[2] = {a, b};
    return VyrQelStEdge::Find(2, ends, nullptr);
  }

  int nx;
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = nullptr;
  std::vector<VyrQelStNode*> nodes;
};

// The length of the chain from `from` through the path's nodes (given from the end towards the
// start) to `to`, each step along an edge; -1 when a step is not an edge.
double ChainLength(VyrQelStNode* from, const VyrQelStListOfObjects& path, VyrQelStNode* to)
{
  std::vector<VyrQelStNode*> chain{to};
  for (VyrQelStObject* node : path)
    chain.push_back(static_cast<VyrQelStNode*>(node));
  chain.push_back(from);
  double length = 0.0;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
  {
    VyrQelStObject* ends[2] = {chain[i], chain[i + 1]};
    if (!VyrQelStEdge::Find(2, ends, nullptr))
      return -1.0;
    length += VyrMathPoint(chain[i]->GetCoordinates()).DistanceTo(VyrMathPoint(chain[i + 1]->GetCoordinates()));
  }
  return length;
}
}  // namespace

TEST(StudioPaths, ANodePathIsAShortestChainOfEdges)
{
  Grid grid(4, 4);
  VyrQelStListOfObjects path;
  for (bool heuristic : {false, true})
  {
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 3), path, nullptr, -1,
                                                                  heuristic),
              S_OK);
    EXPECT_EQ(path.GetNumberOf(), 6);
    EXPECT_DOUBLE_EQ(ChainLength(grid.At(0, 0), path, grid.At(4, 3)), 7.0);
  }
  // Two ends of one edge: nothing between.
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(1, 1), grid.At(2, 1), path, nullptr, -1, true),
            S_OK);
  EXPECT_EQ(path.GetNumberOf(), 0);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(1, 1), grid.At(1, 1), path, nullptr, -1, true),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(nullptr, grid.At(1, 1), path, nullptr, -1, true),
            E_INVALIDARG);

  // A budget of no expansion stops after the first; a negative one sets no limit.
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 4), path, nullptr, 0, true),
            E_FAIL);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 4), path, nullptr, 1, true),
            E_FAIL);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 4), path, nullptr, -5, true),
            S_OK);
}

TEST(StudioPaths, FrozenNodesAreAWallButTheEndMayBeFrozen)
{
  Grid grid(4, 2);
  VyrQelStFilterNodes filter;
  filter._SkipFrozen = 1;
  VyrQelStListOfObjects path;
  // A frozen column with a gap at its top: the path goes round by the gap.
  for (int j = 0; j < 2; ++j)
    grid.At(2, j)->Freeze(0);
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 0), path, &filter, -1, true),
            S_OK);
  EXPECT_TRUE(path.IsIn(grid.At(2, 2)));
  EXPECT_DOUBLE_EQ(ChainLength(grid.At(0, 0), path, grid.At(4, 0)), 8.0);
  // Without the filter the path goes straight.
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 0), path, nullptr, -1, true),
            S_OK);
  EXPECT_DOUBLE_EQ(ChainLength(grid.At(0, 0), path, grid.At(4, 0)), 4.0);
  // A whole wall stops the search; a frozen end does not.
  grid.At(2, 2)->Freeze(0);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(4, 0), path, &filter, -1, true),
            E_FAIL);
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 1), grid.At(2, 1), path, &filter, -1, true),
            S_OK);
  EXPECT_EQ(path.GetNumberOf(), 1);
}

// A search that judges hundreds of nodes keeps every verdict: no frozen node is let through and
// the detour is still a shortest one.
TEST(StudioPaths, AWideSearchKeepsTheFilterVerdictsOfEveryNode)
{
  Grid grid(20, 20);
  VyrQelStFilterNodes filter;
  filter._SkipFrozen = 1;
  for (int j = 0; j < 20; ++j)
    grid.At(10, j)->Freeze(0);
  VyrQelStListOfObjects path;
  for (bool heuristic : {false, true})
  {
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(grid.At(0, 0), grid.At(20, 0), path, &filter, -1,
                                                                  heuristic),
              S_OK);
    EXPECT_TRUE(path.IsIn(grid.At(10, 20)));
    for (VyrQelStObject* node : path)
      EXPECT_FALSE(node->IsFrozen());
    EXPECT_DOUBLE_EQ(ChainLength(grid.At(0, 0), path, grid.At(20, 0)), 60.0);
  }
}

// The filter judges every node the search meets, the start included when it comes up as a
// neighbour; under the regular-node test that asks the start's angle, which the node keeps.
TEST(StudioPaths, TheRegularNodeTestJudgesTheStartLikeAnyNodeMet)
{
  Grid grid(2, 1);
  VyrQelStFilterNodes filter;
  filter._RegularOnly = 1;
  VyrQelStNode* start = grid.At(0, 0);
  VyrQelStListOfObjects path;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(start, grid.At(2, 0), path, &filter, -1, true), S_OK);
  EXPECT_EQ(path.GetNumberOf(), 1);
  // A triangle added at the corner afterwards widens its angle, yet the angle kept is the right
  // angle the search saw.
  VyrQelStNode* beside = grid.test.AddNode(grid.face, -1.0, 0.5);
  ASSERT_NE(grid.test.AddFace(grid.face, {start, grid.At(0, 1), beside}), nullptr);
  EXPECT_NEAR(start->GetAngle(), 90.0, 1e-9);
}

TEST(StudioPaths, AnEdgePathCrossesAStripOfQuadranglesStraight)
{
  Grid grid(5, 1);
  VyrQelStEdge* first = grid.Edge(grid.At(0, 0), grid.At(0, 1));
  VyrQelStEdge* last = grid.Edge(grid.At(5, 0), grid.At(5, 1));
  VyrQelStListOfObjects path;
  double cost = 0.0;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(first, last, nullptr, path, cost), S_OK);
  ASSERT_EQ(path.GetNumberOf(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(path[i], grid.Edge(grid.At(i + 1, 0), grid.At(i + 1, 1))) << i;
  EXPECT_DOUBLE_EQ(cost, 5.0);

  // To a node: any edge around it ends the path.
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(first, grid.At(3, 0), nullptr, path, cost), S_OK);
  EXPECT_GT(cost, 0.0);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(first, first, nullptr, path, cost), E_INVALIDARG);

  // To a face: its nearest side ends the path, the one at x = 4.
  VyrQelStObject* face = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(grid.At(4, 0), grid.At(5, 1), face), S_OK);
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(first, face, nullptr, path, cost), S_OK);
  ASSERT_EQ(path.GetNumberOf(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(path[i], grid.Edge(grid.At(i + 1, 0), grid.At(i + 1, 1))) << i;
  EXPECT_DOUBLE_EQ(cost, 4.0);

  // An edge without faces leads nowhere.
  VyrQelStNode* off = grid.test.AddNode(grid.face, -1.0, 0.0);
  VyrQelStEdge* bare = grid.test.EdgeBetween(grid.face, off, grid.At(0, 0));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(bare, last, nullptr, path, cost), E_FAIL);
  EXPECT_EQ(path.GetNumberOf(), 0);
}

TEST(StudioPaths, AnAvoidedObjectForbidsTheFaceBesideTheStart)
{
  Grid grid(2, 1);
  VyrQelStEdge* middle = grid.Edge(grid.At(1, 0), grid.At(1, 1));
  VyrQelStEdge* left = grid.Edge(grid.At(0, 0), grid.At(0, 1));
  VyrQelStEdge* right = grid.Edge(grid.At(2, 0), grid.At(2, 1));
  VyrQelStListOfObjects path;
  double cost = 0.0;
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(middle, left, nullptr, path, cost), S_OK);
  EXPECT_DOUBLE_EQ(cost, 1.0);
  // The left quadrangle is the face of the middle edge and (0, 0): the left side is out of reach,
  // the right one is not.
  EXPECT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(middle, left, grid.At(0, 0), path, cost), E_FAIL);
  ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestEdgePath(middle, right, grid.At(0, 0), path, cost), S_OK);
  EXPECT_DOUBLE_EQ(cost, 1.0);

  // The common face of an edge and a node of one quadrangle is that quadrangle; two nodes of an
  // inner edge have two.
  VyrQelStObject* face = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(middle, grid.At(0, 0), face), S_OK);
  EXPECT_TRUE(face->IsAFather(left));
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(grid.At(1, 0), grid.At(1, 1), face), E_FAIL);
}

TEST(StudioPaths, ANodeOnTopOfTheStartIsCrossedLikeAnyOther)
{
  // A zero-length edge from the start: the node at its end costs nothing to reach, and the search
  // still goes on through it instead of taking it for a settled one or coming back to the start.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* start = test.AddNode(face, 0, 0);
  VyrQelStNode* twin = test.AddNode(face, 0, 0);
  VyrQelStNode* end = test.AddNode(face, 1, 0);
  ASSERT_NE(test.EdgeBetween(face, start, twin), nullptr);
  ASSERT_NE(test.EdgeBetween(face, twin, end), nullptr);
  for (bool heuristic : {false, true})
  {
    VyrQelStListOfObjects path;
    ASSERT_EQ(VyrQelStudioOfMeshServices::ComputeShortestNodePath(start, end, path, nullptr, 10, heuristic), S_OK);
    ASSERT_EQ(path.GetNumberOf(), 1);
    EXPECT_EQ(path[0], twin);
  }
}
