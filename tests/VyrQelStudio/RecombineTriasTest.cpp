// Triangle recombination on a flat support: two triangles a few quadrangles apart are walked
// together and become quadrangles, the studio is changed only when the walk succeeded, and the
// clean-up of a studio leaves it sound.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMementoServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFilterNodes.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrQelStSplit.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTestViewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// A 7 by 4 grid of squares of side 10 on the plate, whose squares (1, 1) and (5, 1) are split into
// two triangles each along the diagonal from their lower left corner: three squares lie between.
struct TwoTriangles
{
  TwoTriangles()
  {
    nodes = flat.Grid(7, 4, 10.0, 10.0, 10.0);
    for (int column : {1, 5})
    {
      VyrQelStFace* square = Square(column, 1);
      VyrQelStSplit split(flat.test.studio, VyrQelStOperatorModeEdition);
      split.SetObject(square);
      split.SetSpliter(Node(column, 1));
      int count = 0;
      split.Execute(count, nullptr);
      splits += count;
    }
  }

  VyrQelStNode* Node(int i, int j) const { return nodes[static_cast<std::size_t>(j * 8 + i)]; }
  VyrQelStFace* Square(int i, int j) const
  {
    for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      double centre[3];
      face->GetCenter(centre);
      if (std::abs(centre[0] - (15.0 + 10.0 * i)) < 1e-6 && std::abs(centre[1] - (15.0 + 10.0 * j)) < 1e-6)
        return static_cast<VyrQelStFace*>(face);
    }
    return nullptr;
  }
  std::vector<VyrQelStFace*> Triangles() const
  {
    std::vector<VyrQelStFace*> triangles;
    for (VyrQelStObject* face = flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      if (face->GetNbOfFathers() == 3)
        triangles.push_back(static_cast<VyrQelStFace*>(face));
    return triangles;
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> nodes;
  int splits = 0;
};

bool HasWorkStudio(VyrIQelStudio* studio)
{
  VyrQelStRecombineTrias recombine(studio, VyrQelStOperatorModeEdition);
  return SUCCEEDED(recombine.Initialize());
}


// A strip of three squares of side 10 between two right triangles, on the plate: the bottom row
// b0 .. b5 at y = 10 from x = 10 to 60, the top row t1 .. t4 at y = 20 from x = 20 to 50; the
// triangles are (b0, b1, t1) and (b4, b5, t4).
struct Strip
{
  Strip()
  {
    for (int i = 0; i < 6; ++i)
      bottom.push_back(flat.Node(10.0 + 10.0 * i, 10.0));
    for (int i = 1; i <= 4; ++i)
      top.push_back(flat.Node(10.0 + 10.0 * i, 20.0));
    first = flat.Face({bottom[0], bottom[1], top[0]});
    for (int i = 1; i <= 3; ++i)
      flat.Face({bottom[static_cast<std::size_t>(i)], bottom[static_cast<std::size_t>(i + 1)],
                 top[static_cast<std::size_t>(i)], top[static_cast<std::size_t>(i - 1)]});
    second = flat.Face({bottom[4], bottom[5], top[3]});
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelStNode*> bottom;
  std::vector<VyrQelStNode*> top;
  VyrQelStFace* first = nullptr;
  VyrQelStFace* second = nullptr;
};
}  // namespace

TEST(RecombineTrias, TwoTrianglesAFewQuadranglesApartBecomeNone)
{
  VyrQelMementoServices::ClearHistory();
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  ASSERT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
  if (!HasWorkStudio(strip.flat.test.studio))
    GTEST_SKIP() << "no work studio can be built in this studio";
  const double area = VyrTestArea(strip.flat.face);
  EXPECT_NEAR(area, 400.0, 1e-6);
  const auto start = VyrTestNodePositions(strip.flat.face);
  const int faces = strip.flat.face->GetNumberOf(VyrQelStTypeFace);

  ASSERT_EQ(strip.flat.test.studio->ActivateUndo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelStRecombineTrias recombine(strip.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombine.Initialize(), S_OK);
  // The first triangle walks along the top row, one square a step, and meets the second.
  VyrQelStListOfObjects path(10);
  path.Add(strip.top[1]);
  path.Add(strip.top[2]);
  int status = -1;
  const HRESULT recombined =
      recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true, &status);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(recombined, S_OK) << status;
  EXPECT_EQ(path.GetNumberOf(), 4);  // the whole path, ends included
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 0);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 4), 4);
  ExpectStudioSound(*strip.flat.test.studio);
  EXPECT_NEAR(VyrTestArea(strip.flat.face), area, 1e-6);
  EXPECT_GT(VyrTestSmallestArea(strip.flat.face, strip.flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(strip.flat.face), 1e-6);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(VyrTestNodePositions(strip.flat.face), start);
  EXPECT_EQ(strip.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
  ExpectStudioSound(*strip.flat.test.studio);
  strip.flat.test.studio->UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

TEST(RecombineTrias, WithoutGivenNodesTheWalkFollowsTheShortestPathBetweenTheTriangles)
{
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  ASSERT_TRUE(HasWorkStudio(strip.flat.test.studio));
  const double area = VyrTestArea(strip.flat.face);
  VyrQelStRecombineTrias recombine(strip.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombine.Initialize(), S_OK);
  // No node between the ends: the top row, the shortest way between them, is found.
  VyrQelStListOfObjects path(10);
  int status = -1;
  ASSERT_EQ(recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true, &status),
            S_OK)
      << status;
  ASSERT_EQ(path.GetNumberOf(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(path[i], strip.top[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 0);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 4), 4);
  EXPECT_NEAR(VyrTestArea(strip.flat.face), area, 1e-6);
  ExpectStudioSound(*strip.flat.test.studio);
}

TEST(RecombineTrias, AWalkThatMayNotRunLeavesTheStudioAsItWas)
{
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  if (!HasWorkStudio(strip.flat.test.studio))
    GTEST_SKIP() << "no work studio can be built in this studio";
  // The squares are frozen: no swap may turn them.
  for (VyrQelStObject* face = strip.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->GetNbOfFathers() == 4)
      face->Freeze(1);
  const auto start = VyrTestNodePositions(strip.flat.face);
  const int faces = strip.flat.face->GetNumberOf(VyrQelStTypeFace);
  VyrQelStRecombineTrias recombine(strip.flat.test.studio, VyrQelStOperatorModeOptimization);
  ASSERT_EQ(recombine.Initialize(), S_OK);
  VyrQelStListOfObjects path(10);
  path.Add(strip.top[1]);
  path.Add(strip.top[2]);
  int status = -1;
  EXPECT_TRUE(FAILED(
      recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true, &status)));
  EXPECT_EQ(VyrTestNodePositions(strip.flat.face), start);
  EXPECT_EQ(strip.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
  ExpectStudioSound(*strip.flat.test.studio);
}

TEST(RecombineTrias, AnOperatorReusedAfterARefusedPathJudgesTheNextOneAfresh)
{
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  if (!HasWorkStudio(strip.flat.test.studio))
    GTEST_SKIP() << "no work studio can be built in this studio";
  VyrQelStRecombineTrias recombine(strip.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombine.Initialize(), S_OK);
  // While the face is frozen its work copy is frozen too and the walk is refused.
  strip.flat.face->Freeze();
  VyrQelStListOfObjects path(10);
  int status = -1;
  EXPECT_TRUE(FAILED(
      recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true, &status)));
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
  // Once it is free again, the same operator walks the same path as a new one would.
  strip.flat.face->UnFreeze();
  path.Reset();
  status = -1;
  EXPECT_EQ(recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true, &status),
            S_OK)
      << status;
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 0);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 4), 4);
  ExpectStudioSound(*strip.flat.test.studio);
}

TEST(RecombineTrias, TheCleanUpOfAStudioLeavesItSoundAndTakesNoFrozenTriangle)
{
  for (bool frozen : {true, false})
  {
    SCOPED_TRACE(frozen);
    TwoTriangles grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (frozen)
      for (VyrQelStFace* triangle : grid.Triangles())
        triangle->Freeze(0);
    const double area = VyrTestArea(grid.flat.face);
    int attempted = -1;
    int executed = -1;
    const HRESULT cleaned = VyrQelStRecombineTrias::CleanTriangles(grid.flat.test.studio, true, false, attempted,
                                                                    executed);
    EXPECT_TRUE(SUCCEEDED(cleaned) || cleaned == E_FAIL) << cleaned;
    ExpectStudioSound(*grid.flat.test.studio);
    EXPECT_NEAR(VyrTestArea(grid.flat.face), area, 1e-6);
    EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(grid.flat.face), 1e-6);
    EXPECT_LE(executed, attempted);
    if (frozen)
    {
      EXPECT_EQ(cleaned, S_FALSE);  // no triangle to clean
      EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 4);
    }
    else if (HasWorkStudio(grid.flat.test.studio))
    {
      // Each split square is a pair of triangles beside each other: both pairs become quadrangles.
      EXPECT_EQ(cleaned, S_OK);
      EXPECT_EQ(executed, 2);
      EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 0);
    }
  }
}

TEST(RecombineTrias, WhatMayNotBeCleanedIsRefused)
{
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(static_cast<VyrQelStFace*>(nullptr), true, false, attempted,
                                                   executed),
            E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(static_cast<VyrIQelStPartition*>(nullptr), true, false, attempted,
                                                   executed),
            E_INVALIDARG);

  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(3, 3, 10.0, 10.0, 10.0);
  // A grid of quadrangles has no triangle to clean; a quadrangle is not a triangle.
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(flat.face, true, false, attempted, executed), S_FALSE);
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(flat.test.studio, true, false, attempted, executed), S_FALSE);
  auto* square = static_cast<VyrQelStFace*>(flat.face->GetFirst(VyrQelStTypeFace));
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(square, true, false, attempted, executed), E_INVALIDARG);

  // Without a work studio nothing is walked.
  VyrQelStRecombineTrias recombine(flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects nodes(10);
  EXPECT_EQ(recombine.RecombineTriasFromObjects(square, nullptr, nodes, true, false, false, true, nullptr),
            E_UNEXPECTED);
  EXPECT_EQ(VyrQelStRecombineTrias::MostIrregularNode(square, nullptr), nullptr);  // a grid is regular
}

// The pairing's dry runs keep what they learn of the mesh in a memo. Every answer read through it
// is the one computed afresh, for paths between every two nodes (whose end triangles differ, so
// that the end-triangle test does) under limits on expansions that rise and fall, so that a kept
// outcome answers a search under another limit, and for the most irregular node of every triangle.
// A frozen node, steps closed by frozen faces and a node on a locked curve bar some paths. A split
// square changes the faces, triangles, regularity and paths of its nodes, and a cleared memo
// follows.
TEST(RecombineTrias, WhatTheDryRunsKeepOfTheMeshGivesTheAnswersComputedAfresh)
{
  TwoTriangles grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.splits, 2);
  VyrQelStFilterNodes filter;
  filter._SkipFrozen = filter._EndTrianglesOnly = filter._RegularOnly = filter._SkipLockedEdges =
      filter._SkipFrozenSteps = 1;
  grid.Node(3, 2)->Freeze(0);
  // Two frozen squares on the upper side close the steps along the edges that only they carry.
  grid.Square(2, 3)->Freeze(0);
  grid.Square(3, 3)->Freeze(0);
  // A curve neither optimisable nor smoothable, on which one node lies while the paths are sought.
  auto* curve = new VyrQelExtIStPartition1D();
  curve->SetTag(9);
  curve->Initialize(grid.flat.test.studio, 0, nullptr, nullptr);
  curve->Release();
  curve->SetTopoOptimizable(0, 0);
  curve->SetSmoothable(0, 0);
  VyrQelStNode* onCurve = grid.Node(5, 3);
  VyrQelStRecombineTrias::DryRunMemo memo;
  const auto compare = [&](const char* stage) {
    SCOPED_TRACE(stage);
    int found = 0;
    VyrQelStListOfObjects plain(10);
    VyrQelStListOfObjects kept(10);
    auto* own = static_cast<VyrQelExtIStPartition*>(onCurve->GetPartition());
    onCurve->SetPartition(curve);
    for (VyrQelStNode* start : grid.nodes)
      for (VyrQelStNode* end : grid.nodes)
        for (int limit : {3, 6, -1, 4, 0, 1})
        {
          const HRESULT fresh =
              VyrQelStudioOfMeshServices::ComputeShortestNodePath(start, end, plain, &filter, limit, true);
          const HRESULT read =
              VyrQelStudioOfMeshServices::ComputeShortestNodePath(start, end, kept, &filter, limit, true, memo._Search);
          ASSERT_EQ(read, fresh);
          ASSERT_EQ(kept.GetNumberOf(), plain.GetNumberOf());
          for (int i = 0; i < plain.GetNumberOf(); ++i)
            ASSERT_EQ(kept[i], plain[i]);
          found += fresh == S_OK ? 1 : 0;
        }
    onCurve->SetPartition(own);
    EXPECT_GT(found, 0);
    EXPECT_GT(memo._Search.GetNumberOf(), 0);
    for (VyrQelStFace* triangle : grid.Triangles())
      for (VyrQelStObject* excluded : grid.nodes)
      {
        auto* node = static_cast<VyrQelStNode*>(excluded);
        ASSERT_EQ(VyrQelStRecombineTrias::MostIrregularNode(triangle, node, &memo),
                  VyrQelStRecombineTrias::MostIrregularNode(triangle, node));
      }
    EXPECT_FALSE(memo._Regularity.empty());
  };
  compare("two split squares");

  VyrQelStSplit split(grid.flat.test.studio, VyrQelStOperatorModeEdition);
  split.SetObject(grid.Square(3, 1));
  split.SetSpliter(grid.Node(3, 1));
  int count = 0;
  ASSERT_TRUE(SUCCEEDED(split.Execute(count, nullptr)));
  ASSERT_GT(count, 0);
  memo.Clear();
  EXPECT_EQ(memo._Search.GetNumberOf(), 0);
  compare("a third split square");
}

TEST(RecombineTrias, TheCleanUpAroundANodeTakesTheFirstTriangleThere)
{
  TwoTriangles grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.splits, 2);
  int attempted = -1;
  int executed = -1;
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(static_cast<VyrQelStNode*>(nullptr), true, false, attempted,
                                                   executed),
            E_FAIL);
  // A node among quadrangles only has no triangle to start from.
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(grid.Node(3, 3), true, false, attempted, executed),
            E_INVALIDARG);
  // Nor has one whose first triangle is frozen.
  std::vector<VyrQelStFace*> triangles = grid.Triangles();
  for (VyrQelStFace* triangle : triangles)
    triangle->Freeze(0);
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(grid.Node(1, 1), true, false, attempted, executed),
            E_INVALIDARG);
  EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 4);
  for (VyrQelStFace* triangle : triangles)
    triangle->UnFreeze();
  if (!HasWorkStudio(grid.flat.test.studio))
    GTEST_SKIP() << "no work studio can be built in this studio";

  // The split square at the node becomes a quadrangle again; the other one stays split.
  ASSERT_EQ(VyrQelStRecombineTrias::CleanTriangles(grid.Node(1, 1), true, false, attempted, executed), S_OK);
  EXPECT_EQ(executed, 1);
  EXPECT_LE(executed, attempted);
  EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 2);
  ExpectStudioSound(*grid.flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
}

TEST(RecombineTrias, UnderTheWeightedRuleAPairThatLeavesTheWeightedSumAsItIsStays)
{
  // The irregular node of a split square touches its triangles, so it weighs nothing: recombining
  // the pair leaves the weighted sum at 0 and creates no rotating quadrangle, while the weighted
  // rule asks for a strict decrease. The plain rule takes both pairs.
  for (int weighted : {0, 1})
  {
    SCOPED_TRACE(weighted);
    TwoTriangles grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (!HasWorkStudio(grid.flat.test.studio))
      GTEST_SKIP() << "no work studio can be built in this studio";
    grid.flat.test.studio->SetOptimizeRegularity(weighted);
    int attempted = -1;
    int executed = -1;
    ASSERT_EQ(VyrQelStRecombineTrias::CleanTriangles(grid.flat.test.studio, true, false, attempted, executed), S_OK);
    EXPECT_GE(attempted, 2);
    EXPECT_EQ(executed, weighted ? 0 : 2);
    EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), weighted ? 4 : 0);
    ExpectStudioSound(*grid.flat.test.studio);
  }
}

TEST(RecombineTrias, ATriangleEndStartsFromItsMostIrregularNodeOtherThanTheOtherEnd)
{
  // The split square (1, 1) of the grid: its diagonal ends n11 and n22 have five elements each, the
  // other corners four. Dry runs give back the path that a walk would take.
  TwoTriangles grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.splits, 2);
  VyrQelStNode* n11 = grid.Node(1, 1);
  VyrQelStNode* n22 = grid.Node(2, 2);
  std::vector<VyrQelStFace*> inSquare;
  for (VyrQelStFace* triangle : grid.Triangles())
  {
    VyrQelStListOfObjects corners(3);
    triangle->GetComposition(corners);
    if (corners.IsIn(n11))
      inSquare.push_back(triangle);
  }
  ASSERT_EQ(inSquare.size(), 2u);
  VyrQelStRecombineTrias recombine(grid.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombine.Initialize(), S_OK);

  // A triangle and one of its own nodes: the path starts at the triangle's other irregular node.
  VyrQelStListOfObjects path(10);
  int status = -1;
  ASSERT_EQ(recombine.RecombineTriasFromObjects(inSquare[0], n22, path, false, false, false, true, &status),
            S_OK);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(path.GetNumberOf(), 2);
  EXPECT_EQ(path[0], n11);
  EXPECT_EQ(path[1], n22);

  // Two triangles that share an edge: the end is not the node the path starts from.
  path.Reset();
  ASSERT_EQ(
      recombine.RecombineTriasFromObjects(inSquare[0], inSquare[1], path, false, false, false, true, &status),
      S_OK);
  ASSERT_EQ(path.GetNumberOf(), 2);
  EXPECT_NE(path[0], path[1]);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(path[i] == n11 || path[i] == n22) << i;

  // A triangle none of whose nodes is irregular gives no start.
  Strip strip;
  VyrQelStRecombineTrias other(strip.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(other.Initialize(), S_OK);
  path.Reset();
  EXPECT_EQ(
      other.RecombineTriasFromObjects(strip.first, strip.top[3], path, false, false, false, true, &status),
      E_FAIL);
  EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 4);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
}

TEST(RecombineTrias, AWaypointThatCannotBeReachedEndsTheSearchAndGivesBackThePathAsFarAsItWent)
{
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  // A square apart from the strip: no path of the mesh leads to its nodes.
  VyrQelStNode* away = strip.flat.Node(100.0, 100.0);
  strip.flat.Face(
      {away, strip.flat.Node(110.0, 100.0), strip.flat.Node(110.0, 110.0), strip.flat.Node(100.0, 110.0)});
  const int faces = strip.flat.face->GetNumberOf(VyrQelStTypeFace);
  VyrQelStRecombineTrias recombine(strip.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombine.Initialize(), S_OK);
  VyrQelStListOfObjects path(10);
  path.Add(strip.top[1]);
  path.Add(away);
  int status = -1;
  EXPECT_TRUE(FAILED(recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false,
                                                         true, &status)));
  EXPECT_EQ(status, 2);
  ASSERT_EQ(path.GetNumberOf(), 4);
  EXPECT_EQ(path[0], strip.top[0]);
  EXPECT_EQ(path[1], strip.top[1]);
  EXPECT_EQ(path[2], away);
  EXPECT_EQ(path[3], strip.top[3]);
  EXPECT_EQ(strip.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
  ExpectStudioSound(*strip.flat.test.studio);
}

TEST(RecombineTrias, AnEditedWalkWithPathSmoothingIsTakenWithItsNodesMoved)
{
  // In edition the walk is judged on neither regularity nor quality; with path smoothing its
  // nodes are moved twice over the work mesh and the walk is taken. The grid's rim is held.
  std::vector<decltype(VyrTestNodePositions(nullptr))> after;
  for (const bool smooth : {false, true})
  {
    SCOPED_TRACE(smooth);
    TwoTriangles grid;
    ASSERT_TRUE(grid.flat.IsReady());
    for (int j = 0; j <= 4; ++j)
      for (int i = 0; i <= 7; ++i)
        if (i == 0 || i == 7 || j == 0 || j == 4)
          grid.Node(i, j)->Freeze(0);
    const double area = VyrTestArea(grid.flat.face);
    std::vector<VyrQelStFace*> triangles = grid.Triangles();
    ASSERT_EQ(triangles.size(), 4u);
    VyrQelStRecombineTrias recombine(grid.flat.test.studio, VyrQelStOperatorModeEdition);
    ASSERT_EQ(recombine.Initialize(), S_OK);
    VyrQelStListOfObjects path(10);
    int status = -1;
    ASSERT_EQ(recombine.RecombineTriasFromObjects(triangles[0], triangles[3], path, true, false, smooth, true,
                                                  &status),
              S_OK)
        << status;
    // The two triangles walked together are gone, their partners stay.
    EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 2);
    after.push_back(VyrTestNodePositions(grid.flat.face));
    EXPECT_NEAR(VyrTestArea(grid.flat.face), area, 1e-6);
    EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*grid.flat.test.studio);
  }
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(after[0], after[1]);  // the smoothing moved nodes
}

TEST(RecombineTrias, TheCleanUpOfATriangleTakesOnlyAnUnfrozenOneWithAnIrregularNode)
{
  int attempted = -1;
  int executed = -1;
  // The strip's triangles have no irregular node: nothing to start from.
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(strip.first, true, false, attempted, executed),
            E_INVALIDARG);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);

  TwoTriangles grid;
  ASSERT_TRUE(grid.flat.IsReady());
  ASSERT_EQ(grid.splits, 2);
  VyrQelStFace* triangle = nullptr;
  for (VyrQelStFace* candidate : grid.Triangles())
  {
    VyrQelStListOfObjects corners(3);
    candidate->GetComposition(corners);
    if (corners.IsIn(grid.Node(1, 1)))
      triangle = candidate;
  }
  ASSERT_NE(triangle, nullptr);
  triangle->Freeze(0);
  EXPECT_EQ(VyrQelStRecombineTrias::CleanTriangles(triangle, true, false, attempted, executed), E_INVALIDARG);
  EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 4);
  triangle->UnFreeze();

  // The split square of the triangle becomes a quadrangle again; the other one stays split.
  ASSERT_EQ(VyrQelStRecombineTrias::CleanTriangles(triangle, true, false, attempted, executed), S_OK);
  EXPECT_EQ(executed, 1);
  EXPECT_LE(executed, attempted);
  EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 2);
  ExpectStudioSound(*grid.flat.test.studio);
  EXPECT_GT(VyrTestSmallestArea(grid.flat.face, grid.flat.NormalIsUp()), 0.0);
}

TEST(RecombineTrias, AWalkThatWouldDeleteAProtectedObjectChangesNothing)
{
  // The walk between the strip's two triangles replaces every face of the strip; a caller that
  // protects one of the squares (as the clean-up protects the triangles of other pairs) gets a
  // failure and the studio as it was. Once the protection is lifted the same walk is taken.
  Strip strip;
  ASSERT_TRUE(strip.flat.IsReady());
  const auto start = VyrTestNodePositions(strip.flat.face);
  const int faces = strip.flat.face->GetNumberOf(VyrQelStTypeFace);
  VyrQelStObject* square = nullptr;
  for (VyrQelStObject* face = strip.flat.face->GetFirst(VyrQelStTypeFace); face && !square;
       face = face->GetNext())
    if (face->GetNbOfFathers() == 4)
      square = face;
  ASSERT_NE(square, nullptr);
  VyrQelStRecombineTrias recombine(strip.flat.test.studio, VyrQelStOperatorModeEdition);
  ASSERT_EQ(recombine.Initialize(), S_OK);
  recombine.ProtectedObjects().Add(square);
  VyrQelStListOfObjects path(10);
  int status = -1;
  EXPECT_EQ(recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true,
                                                &status),
            E_FAIL);
  EXPECT_EQ(strip.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 2);
  EXPECT_EQ(VyrTestNodePositions(strip.flat.face), start);
  ExpectStudioSound(*strip.flat.test.studio);

  recombine.ProtectedObjects().Reset();
  path.Reset();
  ASSERT_EQ(recombine.RecombineTriasFromObjects(strip.top[0], strip.top[3], path, true, false, false, true,
                                                &status),
            S_OK)
      << status;
  EXPECT_EQ(VyrTestCountFaces(strip.flat.face, 3), 0);
  ExpectStudioSound(*strip.flat.test.studio);
}

TEST(RecombineTrias, TheCleanUpOfAPartitionRecombinesItsPairsOutsideAnEditingSession)
{
  // In an editing session the partition is left as it is; outside one both split squares become
  // quadrangles again.
  for (const int editing : {1, 0})
  {
    SCOPED_TRACE(editing);
    TwoTriangles grid;
    ASSERT_TRUE(grid.flat.IsReady());
    grid.flat.test.studio->SetEditingMode(editing);
    const double area = VyrTestArea(grid.flat.face);
    int attempted = -1;
    int executed = -1;
    const HRESULT cleaned =
        VyrQelStRecombineTrias::CleanTriangles(grid.flat.face, true, false, attempted, executed);
    grid.flat.test.studio->SetEditingMode(0);
    EXPECT_EQ(cleaned, editing ? S_FALSE : S_OK);
    EXPECT_EQ(executed, editing ? 0 : 2);
    EXPECT_LE(executed, attempted);
    EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), editing ? 4 : 0);
    EXPECT_NEAR(VyrTestArea(grid.flat.face), area, 1e-6);
    ExpectStudioSound(*grid.flat.test.studio);
  }
}

namespace
{
// Notes the label each object is shown with as well as its colour.
class LabelViewer : public VyrTestViewer
{
public:
  HRESULT ShowObject(VyrQelStObject* object, int colour, int number, int a, int b) override
  {
    labelled.emplace_back(object, colour, number);
    return VyrTestViewer::ShowObject(object, colour, number, a, b);
  }

  std::vector<std::tuple<VyrQelStObject*, int, int>> labelled;
};
}  // namespace

// Without execution the pairs are only shown: each listed triangle as the source labelled by its
// place, and before that its partners, labelled by the source and the ring they were found in. With
// every quadrangle frozen no walk can be made: the pairs are kept and shown all the same, as refused.
TEST(RecombineTrias, WithoutExecutionTheCleanUpShowsThePairsAndChangesNothing)
{
  for (const bool frozenQuads : {false, true})
  {
    SCOPED_TRACE(frozenQuads);
    TwoTriangles grid;
    ASSERT_TRUE(grid.flat.IsReady());
    if (frozenQuads)
      for (VyrQelStObject* face = grid.flat.face->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        if (face->GetNbOfFathers() == 4)
          face->Freeze(0);
    const std::vector<VyrQelStFace*> triangles = grid.Triangles();
    ASSERT_EQ(triangles.size(), 4u);
    const double area = VyrTestArea(grid.flat.face);
    const int faces = grid.flat.face->GetNumberOf(VyrQelStTypeFace);
    VyrQelStVisu_var viewer(new LabelViewer());
    viewer->Release();
    auto* seen = static_cast<LabelViewer*>(viewer.Get());
    ASSERT_EQ(grid.flat.test.studio->SetVisu(viewer), S_OK);
    int attempted = -1;
    int executed = -1;
    // The statistics of a verbose run drop the triangles that have no feasible pair from the map,
    // and so from the display: the refused pairs are shown by a quiet run.
    const bool verbose = !frozenQuads;
    const HRESULT shown =
        VyrQelStRecombineTrias::CleanTriangles(grid.flat.test.studio, false, verbose, attempted, executed);
    grid.flat.test.studio->SetVisu(nullptr);
    EXPECT_EQ(shown, S_OK);
    EXPECT_EQ(attempted, 0);
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(grid.flat.face->GetNumberOf(VyrQelStTypeFace), faces);
    EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 3), 4);
    EXPECT_NEAR(VyrTestArea(grid.flat.face), area, 1e-6);
    ExpectStudioSound(*grid.flat.test.studio);

    // Every triangle is listed, in the partition's order, and is shown last as a source; before
    // that its neighbour in the same square is shown as its partner of the first ring, which can be
    // walked unless the quadrangles are frozen. The two triangles of the other split square, three
    // squares away, are found in ring 3 (ring 0 being the triangle's own nodes). Each shown object
    // was hidden first.
    const auto centreX = [](VyrQelStFace* face) {
      double centre[3];
      face->GetCenter(centre);
      return centre[0];
    };
    ASSERT_GE(seen->labelled.size(), 8u);
    const std::size_t firstSource = seen->labelled.size() - triangles.size();
    const auto partners = seen->labelled.begin() + static_cast<long>(firstSource);
    const auto isPartner = [&](VyrQelStFace* triangle, int colour, int label) {
      return std::find(seen->labelled.begin(), partners,
                       std::make_tuple(static_cast<VyrQelStObject*>(triangle), colour, label)) != partners;
    };
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
      SCOPED_TRACE(i);
      const int place = static_cast<int>(i) + 1;
      EXPECT_EQ(seen->labelled[firstSource + i],
                std::make_tuple(static_cast<VyrQelStObject*>(triangles[i]), 242, place));
      for (VyrQelStFace* other : triangles)
      {
        if (other == triangles[i])
          continue;
        const bool neighbour = std::abs(centreX(other) - centreX(triangles[i])) < 10.0;
        if (neighbour)
        {
          EXPECT_TRUE(isPartner(other, frozenQuads ? 244 : 243, 100 * place));
        }
        else if (frozenQuads)
        {
          EXPECT_TRUE(isPartner(other, 244, 100 * place + 3));
        }
      }
    }
    for (auto at = seen->labelled.begin(); at != partners; ++at)
    {
      const auto& [object, colour, label] = *at;
      EXPECT_TRUE(colour == 243 || colour == 244) << colour;
      EXPECT_GE(label / 100, 1);
      EXPECT_LE(label / 100, 4);
      EXPECT_LE(label % 100, 10);
    }
    EXPECT_EQ(seen->erased.size(), seen->labelled.size());
    for (std::size_t i = 0; i < seen->erased.size(); ++i)
      EXPECT_EQ(seen->erased[i], std::get<0>(seen->labelled[i]));
  }
}
