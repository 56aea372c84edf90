// The move-node operator on a flat support: a node moves by safe steps and never past the node
// ahead, a move that would fold an element is refused, and the local repair keeps the mesh sound.
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudioMeasures.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
std::array<double, 3> At(VyrQelStNode* node)
{
  std::array<double, 3> xyz{};
  node->GetCoordinates(xyz.data());
  return xyz;
}

// The coordinates of every node of the partition, by serial number.
std::map<unsigned int, std::array<double, 3>> Positions(VyrQelExtIStPartition* partition)
{
  std::map<unsigned int, std::array<double, 3>> positions;
  for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    positions[object->GetInternalTag()] = At(static_cast<VyrQelStNode*>(object));
  return positions;
}

// A 4 by 4 grid of squares of side 10 on the plate, from (20, 10).
struct Grid
{
  Grid() { nodes = flat.Grid(4, 4, 10.0, 20.0, 10.0); }
  VyrQelStNode* Node(int i, int j) const { return nodes[static_cast<std::size_t>(j * 5 + i)]; }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
};
}  // namespace

TEST(MoveNode, AShortMoveIsMadeInFullOnThePlate)
{
  Grid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStNode* node = grid.Node(2, 2);
  const std::array<double, 3> start = At(node);
  VyrQelStMoveNode move(grid.flat.test.studio);
  move.SetObject(node);
  const double displacement[3] = {3.0, 4.0, 0.0};
  move.SetDisplacement(displacement);
  EXPECT_EQ(move.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  EXPECT_EQ(move.GeometricalStatus(), VyrQelStOpValid);
  EXPECT_EQ(move.Execute(), 1);
  const std::array<double, 3> end = At(node);
  EXPECT_NEAR(end[0] - start[0], 3.0, 1e-6);
  EXPECT_NEAR(end[1] - start[1], 4.0, 1e-6);
  EXPECT_NEAR(end[2], 0.0, 1e-6);
  EXPECT_NEAR(move.GetAchievedDisplacement()[0], 3.0, 1e-6);
  EXPECT_NEAR(move.GetAchievedDisplacement()[1], 4.0, 1e-6);
  EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
  // A second Execute without a new displacement goes no further.
  EXPECT_EQ(move.Execute(), 0);
  EXPECT_NEAR(At(node)[0] - start[0], 3.0, 1e-6);
  ExpectStudioSound(*grid.flat.test.studio);
}

TEST(MoveNode, StepsNeverPassTheNodeAhead)
{
  // A row of nodes 0.1 apart ahead of the moved node: each step is at most half the shortest edge
  // ahead, so that a move of 1.0 halves its way towards the next node and stops short of it.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* a = flat.Node(50.0, 20.0);
  VyrQelStNode* b = flat.Node(50.1, 20.0);
  VyrQelStNode* c = flat.Node(50.1, 21.0);
  VyrQelStNode* d = flat.Node(50.0, 21.0);
  flat.Face({a, b, c, d});
  VyrQelStMoveNode move(flat.test.studio);
  move.SetObject(a);
  const double displacement[3] = {1.0, 0.0, 0.0};
  move.SetDisplacement(displacement);
  EXPECT_EQ(move.Execute(), 1);
  const double moved = move.GetAchievedDisplacement()[0];
  // 0.05 + 0.025 + 0.0125 + 0.00625: the next step would be below 1 % of the displacement.
  EXPECT_NEAR(moved, 0.09375, 1e-6);
  EXPECT_LT(At(a)[0], At(b)[0]);
}

TEST(MoveNode, AMoveThatFoldsIsRefusedAndNothingMoves)
{
  Grid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  const auto before = Positions(grid.flat.face);
  VyrQelStMoveNode move(grid.flat.test.studio);
  move.SetObject(grid.Node(2, 2));
  const double across[3] = {15.0, 0.0, 0.0};  // past the next node of the row
  move.SetDisplacement(across);
  EXPECT_EQ(move.GeometricalStatus(), VyrQelStOpGeometricallyInvalid);
  EXPECT_EQ(Positions(grid.flat.face), before);

  // An external node is refused outright, and Execute leaves it where it is.
  VyrQelStNode* external = grid.Node(1, 1);
  external->SetExternalBit();
  move.SetObject(external);
  const double small[3] = {1.0, 0.0, 0.0};
  move.SetDisplacement(small);
  EXPECT_EQ(move.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(move.GeometricalStatus(), VyrQelStOpTopologicallyInvalid);
  EXPECT_EQ(move.Execute(), 0);
  EXPECT_EQ(Positions(grid.flat.face), before);

  // A zero displacement makes no step.
  move.SetObject(grid.Node(3, 3));
  const double zero[3] = {0.0, 0.0, 0.0};
  move.SetDisplacement(zero);
  EXPECT_EQ(move.Execute(), 0);
  EXPECT_EQ(Positions(grid.flat.face), before);
}

TEST(MoveNode, AFrozenNodeIsMovedAndStaysFrozen)
{
  Grid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStNode* node = grid.Node(1, 2);
  node->Freeze(0);
  VyrQelStMoveNode move(grid.flat.test.studio);
  move.SetObject(node);
  const double displacement[3] = {0.0, 2.0, 0.0};
  move.SetDisplacement(displacement);
  EXPECT_EQ(move.GeometricalStatus(), VyrQelStOpValid);  // the grid is oriented: accepted unmoved
  const double y = At(node)[1];
  EXPECT_EQ(move.Execute(), 1);
  EXPECT_NEAR(At(node)[1] - y, 2.0, 1e-6);
  EXPECT_TRUE(node->IsFrozen());
  // An unfrozen node gets its state back too.
  VyrQelStNode* other = grid.Node(3, 2);
  move.SetObject(other);
  move.SetDisplacement(displacement);
  EXPECT_EQ(move.Execute(), 1);
  EXPECT_FALSE(other->IsFrozen());
}

TEST(MoveNode, EveryInnerNodeMovedWithRepairLeavesASoundMeshThatUndoRestores)
{
  VyrQelMementoServices::ClearHistory();
  Grid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  // The boundary of the grid is frozen: the repair must leave it where it is.
  std::vector<VyrQelStNode*> boundary;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j)
      if (i == 0 || j == 0 || i == 4 || j == 4)
      {
        grid.Node(i, j)->Freeze(0);
        boundary.push_back(grid.Node(i, j));
      }
  std::vector<std::array<double, 3>> frozenAt;
  for (VyrQelStNode* node : boundary)
    frozenAt.push_back(At(node));
  const auto start = Positions(grid.flat.face);
  const int faces = grid.flat.face->GetNumberOf(VyrQelStTypeFace);
  const int edges = grid.flat.face->GetNumberOf(VyrQelStTypeEdge);

  ASSERT_EQ(grid.flat.test.studio->ActivateUndo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelStMoveNode move(grid.flat.test.studio);
  VyrQelStMoveNode::Mode mode;
  mode._Passes = 5;
  mode._Freeze = 1;
  mode._SmoothingLayers = 2;
  mode._SwapLayers = 1;
  mode._MergeLayers = 1;
  move.SetMode(mode);
  for (int j = 1; j < 4; ++j)
    for (int i = 1; i < 4; ++i)
    {
      SCOPED_TRACE(testing::Message() << "node " << i << ", " << j);
      move.SetObject(grid.Node(i, j));
      const double displacement[3] = {4.0, 3.0, 0.0};
      move.SetDisplacement(displacement);
      if (move.GeometricalStatus() == VyrQelStOpValid)
      {
        EXPECT_EQ(move.Execute(), 1);
      }
      ExpectStudioSound(*grid.flat.test.studio);
      EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
      EXPECT_LT(VyrTestLargestHeight(grid.flat.face), 1e-6);
    }
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  for (std::size_t k = 0; k < boundary.size(); ++k)
  {
    EXPECT_EQ(At(boundary[k]), frozenAt[k]);
    EXPECT_TRUE(boundary[k]->IsFrozen());
  }
  EXPECT_NE(Positions(grid.flat.face), start);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(Positions(grid.flat.face), start);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeEdge), edges);
  ExpectStudioSound(*grid.flat.test.studio);
  grid.flat.test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

TEST(MoveNode, RepairWithoutPassesChangesNothingAndRestoresTheMarks)
{
  Grid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  const auto start = Positions(grid.flat.face);
  grid.flat.face->Optimized();
  VyrQelStMoveNode::Mode mode;
  mode._SmoothingLayers = 2;
  mode._SwapLayers = 2;
  EXPECT_EQ(VyrQelStMoveNode::UpdateMesh(grid.flat.test.studio, grid.Node(2, 2), mode), 0);
  EXPECT_EQ(Positions(grid.flat.face), start);
  EXPECT_TRUE(grid.flat.face->IsOptimized());
  EXPECT_FALSE(grid.Node(2, 2)->IsFrozen());
  EXPECT_EQ(VyrQelStMoveNode::UpdateMesh(nullptr, grid.Node(2, 2), mode), 0);
  // No hole services in this studio: a node is never turned around a hole.
  EXPECT_EQ(VyrQelStMoveNode::IsRotateMeshAroundHole(grid.Node(2, 2)), 0);
  VyrQelStListOfObjects moved(1);
  const double displacement[3] = {1.0, 0.0, 0.0};
  VyrQelStMoveNode move(grid.flat.test.studio);
  EXPECT_EQ(move.RotateMeshAroundHole(nullptr, displacement, moved), E_INVALIDARG);
  EXPECT_EQ(move.RotateMeshAroundHole(grid.Node(2, 2), displacement, moved), E_UNEXPECTED);
}

TEST(MoveNode, TheBestDirectionLeadsAnOffCentreNodeBack)
{
  Grid grid;
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStNode* node = grid.Node(2, 2);
  VyrQelStMoveNode move(grid.flat.test.studio);
  double direction[3] = {9.0, 9.0, 9.0};
  double value = -1.0;
  double length = -1.0;
  // Without a node there is nothing to aim.
  EXPECT_TRUE(FAILED(move.GetBestDirection(direction, value, length, VyrQelStQualityEvaluator::Laplacian)));

  move.SetObject(node);
  const double displacement[3] = {3.0, 4.0, 0.0};
  move.SetDisplacement(displacement);
  ASSERT_EQ(move.GeometricalStatus(), VyrQelStOpValid);
  ASSERT_EQ(move.Execute(), 1);
  for (VyrQelStQualityEvaluator::SmoothMode mode : {VyrQelStQualityEvaluator::Laplacian,
                                                    VyrQelStQualityEvaluator::Gradient})
  {
    SCOPED_TRACE(static_cast<int>(mode));
    move.SetObject(node);
    ASSERT_EQ(move.GetBestDirection(direction, value, length, mode), S_OK);
    // The squares have side 10; the way back points against the move made.
    EXPECT_GT(length, 0.0);
    EXPECT_LT(length, 20.0);
    const double along = (direction[0] * 3.0 + direction[1] * 4.0) / 5.0;
    const double norm = std::hypot(direction[0], direction[1], direction[2]);
    ASSERT_GT(norm, 0.0);
    EXPECT_LT(along / norm, -0.9);
    EXPECT_NEAR(direction[2], 0.0, 1e-9);
    if (mode == VyrQelStQualityEvaluator::Laplacian)
    {
      // The centres of the four squares moved by a quarter of the move: the way to their mean is
      // three quarters of it back.
      EXPECT_NEAR(value, 3.75, 1e-9);
      EXPECT_NEAR(direction[0], -0.6, 1e-9);
      EXPECT_NEAR(direction[1], -0.8, 1e-9);
    }
  }
  // The other modes compute nothing: the outputs keep what they held.
  direction[0] = direction[1] = direction[2] = 7.0;
  value = 7.0;
  ASSERT_EQ(move.GetBestDirection(direction, value, length, VyrQelStQualityEvaluator::SmartLaplacian), S_OK);
  EXPECT_EQ(direction[0], 7.0);
  EXPECT_EQ(value, 7.0);
  ExpectStudioSound(*grid.flat.test.studio);
}

// The repair smooths the layers around a node even in a partition that is not smoothable, or
// marked optimised: the partition is opened for the repair and gets both marks back afterwards.
TEST(MoveNode, RepairSmoothsTheNodeBackAndGivesThePartitionItsMarksBack)
{
  for (const int smoothable : {0, 1})
  {
    SCOPED_TRACE(smoothable);
    Grid grid;
    ASSERT_TRUE(grid.flat.IsReady());
    VyrQelStNode* node = grid.Node(2, 2);
    VyrQelStMoveNode move(grid.flat.test.studio);
    move.SetObject(node);
    const double displacement[3] = {3.0, 4.0, 0.0};
    move.SetDisplacement(displacement);
    ASSERT_EQ(move.GeometricalStatus(), VyrQelStOpValid);
    ASSERT_EQ(move.Execute(), 1);
    grid.flat.face->SetSmoothable(smoothable, 0);
    grid.flat.face->Optimized();

    VyrQelStMoveNode::Mode mode;
    mode._Passes = 2;
    mode._SmoothingLayers = 1;
    EXPECT_GT(VyrQelStMoveNode::UpdateMesh(grid.flat.test.studio, node, mode), 0);
    // Its four squares draw the node back towards the middle of the grid at (40, 30).
    const std::array<double, 3> end = At(node);
    EXPECT_LT(std::hypot(end[0] - 40.0, end[1] - 30.0), 5.0 - 0.5);
    EXPECT_EQ(grid.flat.face->IsSmoothable(), smoothable);
    EXPECT_TRUE(grid.flat.face->IsOptimized());
    EXPECT_FALSE(node->IsFrozen());
    EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*grid.flat.test.studio);
  }
}

// The repair merges two triangles of a square into it, and swaps the long diagonal of a flat
// rhombus for its short one. It leaves a simplex-only partition's triangles unmerged, and touches
// no edge of a partition that may not change its topology.
TEST(MoveNode, RepairMergesAndSwapsAroundTheNode)
{
  struct Case
  {
    const char* name;
    int merge;  // merge layers; otherwise swap layers
    int simplexOnly;
    int topoOptimizable;
    int changes;
  };
  for (const Case& row : {Case{"merge", 1, 0, 1, 1}, Case{"simplex only", 1, 1, 1, 0},
                          Case{"swap", 0, 0, 1, 1}, Case{"frozen topology", 0, 0, 0, 0}})
  {
    SCOPED_TRACE(row.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.face->SetSimplexOnly(row.simplexOnly);
    flat.face->SetTopoOptimizable(row.topoOptimizable, 0);
    // A square of side 10 split along a-c, or a rhombus 20 long and 6 high split along a-c.
    const bool square = row.merge != 0;
    VyrQelStNode* a = flat.Node(40.0, 25.0);
    VyrQelStNode* b = square ? flat.Node(50.0, 25.0) : flat.Node(50.0, 22.0);
    VyrQelStNode* c = square ? flat.Node(50.0, 35.0) : flat.Node(60.0, 25.0);
    VyrQelStNode* d = square ? flat.Node(40.0, 35.0) : flat.Node(50.0, 28.0);
    flat.Face({a, b, c});
    flat.Face({a, c, d});
    VyrQelStMoveNode::Mode mode;
    mode._Passes = 3;
    mode._Freeze = 1;
    mode._MergeLayers = row.merge;
    mode._SwapLayers = row.merge ? 0 : 1;
    EXPECT_EQ(VyrQelStMoveNode::UpdateMesh(flat.test.studio, a, mode), row.changes);
    EXPECT_FALSE(a->IsFrozen());
    VyrQelStObject* diagonal[2] = {a, c};
    VyrQelStObject* other[2] = {b, d};
    const bool merged = square && row.changes;
    const bool swapped = !square && row.changes;
    EXPECT_EQ(VyrTestCountFaces(flat.face, 4), merged ? 1 : 0);
    EXPECT_EQ(VyrTestCountFaces(flat.face, 3), merged ? 0 : 2);
    EXPECT_EQ(VyrQelStEdge::Find(2, diagonal, nullptr) != nullptr, !merged && !swapped);
    EXPECT_EQ(VyrQelStEdge::Find(2, other, nullptr) != nullptr, swapped);
    ExpectStudioSound(*flat.test.studio);
  }
}
