// The split-faces operator on small meshes: a row of faces along a path is cut in two, paths that
// are not rows are refused, and undo gives the mesh back.
#include "VyrEQelStRule.h"
#include "VyrEQelStSplitRule.h"
#include "VyrEQelStSplitSurfaceLayersRule.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMementoServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSplitFaces.h"
#include "VyrQelStStack.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestCoatingSpecAccess.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudioMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the cut recorded of each edge it split: the side-A node, the side-B node and the new node.
struct VyrTestSplitFacesAccess
{
  struct Records
  {
    std::vector<VyrQelStNode*> sideA;
    std::vector<VyrQelStNode*> sideB;
    std::vector<VyrQelStNode*> middle;
  };
  static Records Of(const VyrQelStSplitFaces& cut)
  {
    Records records;
    const auto copy = [](const VyrQelStListOfObjects& list, std::vector<VyrQelStNode*>& to) {
      for (VyrQelStObject* object : list)
        to.push_back(static_cast<VyrQelStNode*>(object));
    };
    copy(*cut._SideARecords, records.sideA);
    copy(*cut._SideBRecords, records.sideB);
    copy(*cut._MiddleRecords, records.middle);
    return records;
  }
};

namespace
{
std::set<VyrQelStObject*> Nodes(VyrQelExtIStPartition* partition)
{
  std::set<VyrQelStObject*> nodes;
  for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    nodes.insert(node);
  return nodes;
}

std::vector<VyrQelStNode*> NewNodes(VyrQelExtIStPartition* partition, const std::set<VyrQelStObject*>& before)
{
  std::vector<VyrQelStNode*> made;
  for (VyrQelStObject* node : Nodes(partition))
    if (!before.count(node))
      made.push_back(static_cast<VyrQelStNode*>(node));
  return made;
}

double Area(VyrQelExtIStPartition* partition)
{
  double sum = 0.0;
  VyrQelStListOfObjects nodes(4);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    nodes.Reset();
    face->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    for (int i = 0; i < n; ++i)
    {
      const double* a = static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates();
      const double* b = static_cast<VyrQelStNode*>(nodes[(i + 1) % n])->GetCoordinates();
      sum += 0.5 * (a[0] * b[1] - b[0] * a[1]);
    }
  }
  return std::fabs(sum);
}

// A flat grid of 10 mm squares; `at(i, j)` is the node at (10 i, 10 j).
struct FlatGrid
{
  FlatGrid(int nx, int ny) : nx(nx)
  {
    nodes = flat.Grid(nx, ny, 10.0);
  }
  VyrQelStNode* at(int i, int j) const { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; }
  VyrQelStudioBase& studio() { return *flat.test.studio; }

  VyrTestFlatStudio flat;
  int nx;
  std::vector<VyrQelStNode*> nodes;
};

// The horizontal edges of column i, from row 0 to row ny.
VyrQelStListOfObjects Column(const FlatGrid& grid, int i, int ny)
{
  VyrQelStListOfObjects path(10);
  for (int j = 0; j <= ny; ++j)
    path.Add(VyrTestJoining(grid.at(i, j), grid.at(i + 1, j)));
  return path;
}
}  // namespace

TEST(SplitFaces, AColumnOfQuadsBecomesTwoColumnsAndUndoGivesItBack)
{
  VyrQelMementoServices::ClearHistory();
  FlatGrid grid(4, 3);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelExtIStPartition2D* face = grid.flat.face;
  const auto before = Nodes(face);
  const int edges = face->GetNumberOf(VyrQelStTypeEdge);
  const double area = Area(face);

  VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStListOfObjects path = Column(grid, 1, 3);
  cut.SetPath(nullptr, path, nullptr);
  ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);

  ASSERT_EQ(grid.studio().ActivateUndo(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  ASSERT_EQ(cut.Execute(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);

  // Each of the three quads of the column is now two quads, on a new node line at x = 15.
  EXPECT_EQ(VyrTestCountFaces(face, 4), 15);
  EXPECT_EQ(VyrTestCountFaces(face, 3), 0);
  const std::vector<VyrQelStNode*> made = NewNodes(face, before);
  ASSERT_EQ(made.size(), 4u);
  for (VyrQelStNode* node : made)
    EXPECT_NEAR(node->GetCoordinates()[0], 15.0, 1e-9);
  EXPECT_NEAR(Area(face), area, 1e-9 * area);
  EXPECT_GT(VyrTestSmallestArea(face, grid.flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(face), 1e-9);
  ExpectStudioSound(grid.studio());

  // The middle nodes move a third of the way towards their side-B node.
  VyrQelStMoveNode move(grid.flat.test.studio);
  ASSERT_EQ(cut.MoveMiddleNodes(&move, 1.0 / 3.0), S_OK);
  // The move-node operator decides how far the nodes on the mesh boundary may go.
  for (VyrQelStNode* node : made)
  {
    if (node->GetCoordinates()[1] > 1.0 && node->GetCoordinates()[1] < 29.0)
    {
      EXPECT_NEAR(std::fabs(node->GetCoordinates()[0] - 15.0), 10.0 / 6.0, 1e-6);
    }
  }
  EXPECT_GT(VyrTestSmallestArea(face, grid.flat.NormalIsUp()), 0.0);
  EXPECT_EQ(cut.MoveMiddleNodes(&move, 0.0), S_FALSE);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 12);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_EQ(Nodes(face), before);
  ExpectStudioSound(grid.studio());
  grid.studio().UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

TEST(SplitFaces, PathsThatAreNotRowsAreRefusedAndNothingChanges)
{
  FlatGrid grid(3, 3);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelExtIStPartition2D* face = grid.flat.face;
  VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeOptimization);

  // One inner edge without end nodes does not reach the boundary.
  VyrQelStListOfObjects inner(2);
  inner.Add(VyrTestJoining(grid.at(1, 1), grid.at(2, 1)));
  cut.SetPath(nullptr, inner, nullptr);
  EXPECT_EQ(cut.IsReadyToSplit(nullptr), 1);

  // Two inner edges of a column, with the nodes beyond them, make a path from node to node.
  VyrQelStListOfObjects ended = inner;
  ended.Add(VyrTestJoining(grid.at(1, 2), grid.at(2, 2)));
  ASSERT_EQ(cut.FindExtremeNodes(ended), S_OK);
  ASSERT_EQ(ended.GetNumberOf(), 4);
  EXPECT_NEAR(static_cast<VyrQelStNode*>(ended[0])->GetCoordinates()[1], 0.0, 1e-9);
  EXPECT_NEAR(static_cast<VyrQelStNode*>(ended[3])->GetCoordinates()[1], 30.0, 1e-9);
  EXPECT_EQ(cut.IsReadyToSplit(&ended), 0);

  // Three inner path edges on the sides of one face.
  VyrQelStListOfObjects around(5);
  around.Add(VyrTestJoining(grid.at(1, 0), grid.at(2, 0)));
  around.Add(VyrTestJoining(grid.at(1, 1), grid.at(1, 2)));
  around.Add(VyrTestJoining(grid.at(1, 2), grid.at(2, 2)));
  around.Add(VyrTestJoining(grid.at(2, 1), grid.at(2, 2)));
  around.Add(VyrTestJoining(grid.at(1, 3), grid.at(2, 3)));
  cut.SetPath(nullptr, around, nullptr);
  EXPECT_EQ(cut.IsReadyToSplit(nullptr), E_FAIL);

  // A boundary edge and an inner edge of different rows.
  VyrQelStListOfObjects apart(2);
  apart.Add(VyrTestJoining(grid.at(0, 0), grid.at(1, 0)));
  apart.Add(VyrTestJoining(grid.at(2, 2), grid.at(3, 2)));
  cut.SetPath(nullptr, apart, nullptr);
  EXPECT_NE(cut.IsReadyToSplit(nullptr), 0);

  // An empty path cuts nothing.
  const auto nodes = Nodes(face);
  VyrQelStListOfObjects empty(1);
  cut.SetPath(nullptr, empty, nullptr);
  EXPECT_EQ(cut.Execute(), E_INVALIDARG);
  EXPECT_EQ(Nodes(face), nodes);
  EXPECT_EQ(VyrTestCountFaces(face, 4), 9);
  ExpectStudioSound(grid.studio());
}

TEST(SplitFaces, ARingOfQuadsIsALoopAndIsCutAllAround)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // Four quads around a square hole.
  VyrQelStNode* outer[4] = {flat.Node(10, 10), flat.Node(40, 10), flat.Node(40, 40), flat.Node(10, 40)};
  VyrQelStNode* inner[4] = {flat.Node(20, 20), flat.Node(30, 20), flat.Node(30, 30), flat.Node(20, 30)};
  for (int k = 0; k < 4; ++k)
    flat.Face({outer[k], outer[(k + 1) % 4], inner[(k + 1) % 4], inner[k]});
  const auto before = Nodes(flat.face);

  VyrQelStListOfObjects spokes(4);
  for (int k = 0; k < 4; ++k)
    spokes.Add(VyrTestJoining(outer[k], inner[k]));
  VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeOptimization);
  cut.SetPath(nullptr, spokes, nullptr);
  ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
  // A closed path has no extreme nodes.
  VyrQelStListOfObjects copy = spokes;
  EXPECT_EQ(cut.FindExtremeNodes(copy), S_FALSE);
  EXPECT_EQ(copy.GetNumberOf(), 4);

  ASSERT_EQ(cut.Execute(), S_OK);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 4), 8);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 0);
  EXPECT_EQ(NewNodes(flat.face, before).size(), 4u);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}

TEST(SplitFaces, ATriangleStudioTakesTheTriangleCut)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.test.studio->SetSimplexOnly(1);
  // A strip of 4 squares, each of two triangles, 10 mm high.
  constexpr int kCells = 4;
  std::vector<VyrQelStNode*> bottom;
  std::vector<VyrQelStNode*> top;
  for (int i = 0; i <= kCells; ++i)
  {
    bottom.push_back(flat.Node(10.0 * i, 0.0));
    top.push_back(flat.Node(10.0 * i, 10.0));
  }
  for (int i = 0; i < kCells; ++i)
  {
    flat.Face({bottom[i], bottom[i + 1], top[i]});
    flat.Face({bottom[i + 1], top[i + 1], top[i]});
  }
  const auto before = Nodes(flat.face);
  const double area = Area(flat.face);

  // Every edge that crosses the strip, from one end to the other.
  VyrQelStListOfObjects path(10);
  path.Add(VyrTestJoining(bottom[0], top[0]));
  for (int i = 0; i < kCells; ++i)
  {
    path.Add(VyrTestJoining(bottom[i + 1], top[i]));
    path.Add(VyrTestJoining(bottom[i + 1], top[i + 1]));
  }
  VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeOptimization);
  cut.SetPath(nullptr, path, nullptr);
  ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
  ASSERT_EQ(cut.Execute(), S_OK);

  // Two strips of triangles, 5 mm high each.
  EXPECT_EQ(VyrTestCountFaces(flat.face, 4), 0);
  EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 4 * kCells);
  const std::vector<VyrQelStNode*> made = NewNodes(flat.face, before);
  EXPECT_EQ(made.size(), static_cast<std::size_t>(kCells + 1));
  for (VyrQelStNode* node : made)
    EXPECT_NEAR(node->GetCoordinates()[1], 5.0, 1e-9);
  EXPECT_NEAR(Area(flat.face), area, 1e-9 * area);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}

TEST(SplitFaces, AClosedRowOfTrianglesSwapsItsLastEdgeRatherThanSplittingIt)
{
  // A ring of triangles around a hole, cut all around: every other crossing edge gets a middle
  // node and the edges between are turned. With an odd number of crossing edges the last one is
  // turned too, so the ring of n triangles gets (n - 1) / 2 new nodes; with an even number the
  // last edge left over is turned, so it gets n / 2. The turns are not judged, so the holes are
  // placed where every turned diagonal keeps its triangles the right way up.
  struct Ring
  {
    const char* name;
    std::vector<std::array<double, 2>> inner;
    int nodes;
  };
  const Ring rings[] = {
      {"square hole", {{20, 20}, {40, 20}, {40, 40}, {20, 40}}, 4},
      {"triangular hole", {{20, 10}, {45, 15}, {30, 20}}, 3},
  };
  for (const Ring& ring : rings)
  {
    SCOPED_TRACE(ring.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    flat.test.studio->SetSimplexOnly(1);
    std::vector<VyrQelStNode*> outer = {flat.Node(0, 0), flat.Node(60, 0), flat.Node(60, 50), flat.Node(0, 50)};
    std::vector<VyrQelStNode*> inner;
    for (const auto& [x, y] : ring.inner)
      inner.push_back(flat.Node(x, y));
    // Around the ring: a triangle on each outer side, then one on each inner side that the side
    // reaches; the square hole takes one inner side a side, the triangle the first three.
    const int sides = static_cast<int>(inner.size());
    VyrQelStListOfObjects path(10);
    int at = 0;  // the inner node that the outer nodes see now
    for (int k = 0; k < 4; ++k)
    {
      flat.Face({outer[k], outer[(k + 1) % 4], inner[at]});
      path.Add(VyrTestJoining(outer[k], inner[at]));
      if (k < sides && (sides == 4 || k < 2))
      {
        flat.Face({outer[(k + 1) % 4], inner[(at + 1) % sides], inner[at]});
        path.Add(VyrTestJoining(outer[(k + 1) % 4], inner[at]));
        at = (at + 1) % sides;
      }
    }
    if (sides == 3)
    {
      // The last inner side closes the ring at the first outer node.
      flat.Face({outer[0], inner[0], inner[2]});
      path.Add(VyrTestJoining(outer[0], inner[2]));
    }
    const int triangles = VyrTestCountFaces(flat.face, 3);
    ASSERT_EQ(path.GetNumberOf(), triangles);
    const auto before = Nodes(flat.face);
    const double area = Area(flat.face);

    VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeOptimization);
    cut.SetPath(nullptr, path, nullptr);
    ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
    ASSERT_EQ(cut.Execute(), S_OK);

    EXPECT_EQ(NewNodes(flat.face, before).size(), static_cast<std::size_t>(ring.nodes));
    EXPECT_EQ(VyrTestCountFaces(flat.face, 3), triangles + 2 * ring.nodes);
    EXPECT_EQ(VyrTestCountFaces(flat.face, 4), 0);
    EXPECT_NEAR(Area(flat.face), area, 1e-9 * area);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*flat.test.studio);
  }
}

TEST(SplitFaces, ARowThatTurnsInAQuadrangleCutsItIntoThreeQuadrangles)
{
  // Rows of a 3 by 3 grid of squares that turn a corner: the quadrangle where the path goes from
  // one side to the next gets a node on both path edges and a third between the first of them and
  // the corner ahead, giving three quadrangles; a straight quadrangle gives two. The open row runs up column 0 and
  // right along row 2; the closed one goes round the square hole in the middle and closes in its
  // corner square at the origin, where the closing of the loop cuts it.
  for (const bool ring : {false, true})
  {
    SCOPED_TRACE(ring ? "closed around a hole" : "open, one turn");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* at[4][4];
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        at[i][j] = flat.Node(10.0 * i, 10.0 * j);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!ring || i != 1 || j != 1)
          flat.Face({at[i][j], at[i + 1][j], at[i + 1][j + 1], at[i][j + 1]});
    using Link = std::array<int, 4>;  // i and j of both nodes
    const std::vector<Link> links =
        ring ? std::vector<Link>{{1, 0, 1, 1}, {2, 0, 2, 1}, {2, 1, 3, 1}, {2, 2, 3, 2},
                                 {2, 2, 2, 3}, {1, 2, 1, 3}, {0, 2, 1, 2}, {0, 1, 1, 1}}
             : std::vector<Link>{{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 2}, {1, 2, 1, 3}, {2, 2, 2, 3}, {3, 2, 3, 3}};
    VyrQelStListOfObjects path(10);
    for (const auto& [i0, j0, i1, j1] : links)
      path.Add(VyrTestJoining(at[i0][j0], at[i1][j1]));
    const int corners = ring ? 4 : 1;
    const int straight = 4;  // in both rows
    const int quads = VyrTestCountFaces(flat.face, 4);
    const auto before = Nodes(flat.face);
    const double area = Area(flat.face);

    VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeOptimization);
    cut.SetPath(nullptr, path, nullptr);
    ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
    ASSERT_EQ(cut.Execute(), S_OK);

    EXPECT_EQ(VyrTestCountFaces(flat.face, 3), 0);
    EXPECT_EQ(VyrTestCountFaces(flat.face, 4), quads + straight + 2 * corners);
    EXPECT_EQ(NewNodes(flat.face, before).size(), path.GetNumberOf() + static_cast<std::size_t>(corners));
    EXPECT_NEAR(Area(flat.face), area, 1e-9 * area);
    EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
    ExpectStudioSound(*flat.test.studio);
  }
}

TEST(SplitFaces, ARowOfTrianglesSplitsAnEdgeItCannotTurnAndKeepsItsRecordsInPathOrder)
{
  // A strip of triangles 10 high, whose first triangle is a face partition of its own: the
  // diagonal between it and the rest lies on a line partition, so it cannot be turned and is
  // split after the edge beyond it. The middle nodes are still recorded in the order of the path.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrTestStudio& test = flat.test;
  test.studio->SetSimplexOnly(1);
  VyrQelExtIStPartition1D* line = test.AddLinePartition(7);
  const double ends[6] = {10.0, 0.0, 0.0, 0.0, 10.0, 0.0};
  auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
  line->SetGeometry(curve);
  curve->Release();
  VyrQelExtIStPartition2D* first = test.AddFacePartition(8, line);
  VyrQelExtIStPartition2D* rest = test.AddFacePartition(9, line);
  constexpr int kCells = 3;
  std::vector<VyrQelStNode*> bottom = {flat.NodeOn(first, 0.0, 0.0), VyrTestFlatStudio::NodeOnLine(line, 10.0, 0.0)};
  std::vector<VyrQelStNode*> top = {VyrTestFlatStudio::NodeOnLine(line, 0.0, 10.0)};
  for (int i = 1; i <= kCells; ++i)
  {
    bottom.push_back(flat.NodeOn(rest, 10.0 * (i + 1), 0.0));
    top.push_back(flat.NodeOn(rest, 10.0 * i, 10.0));
  }
  test.EdgeBetween(line, bottom[1], top[0]);
  const auto face = [&](VyrQelExtIStPartition2D* partition, std::vector<VyrQelStNode*> nodes) {
    if (!flat.NormalIsUp())
      std::reverse(nodes.begin(), nodes.end());
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
      VyrQelStObject* pair[2] = {nodes[k], nodes[(k + 1) % nodes.size()]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr);
      edges.push_back(edge ? edge : test.EdgeBetween(partition, nodes[k], nodes[(k + 1) % nodes.size()]));
    }
    VyrQelStFace* made = nullptr;
    partition->CreateFace(static_cast<int>(edges.size()), edges.data(), made);
  };
  face(first, {bottom[0], bottom[1], top[0]});
  for (int i = 1; i <= kCells; ++i)
  {
    face(rest, {bottom[i], top[i], top[i - 1]});
    face(rest, {bottom[i], bottom[i + 1], top[i]});
  }
  VyrQelStListOfObjects path(10);
  path.Add(VyrTestJoining(bottom[0], top[0]));
  for (int i = 1; i <= kCells; ++i)
  {
    path.Add(VyrTestJoining(bottom[i], top[i - 1]));
    path.Add(VyrTestJoining(bottom[i], top[i]));
  }
  path.Add(VyrTestJoining(bottom[kCells + 1], top[kCells]));
  ASSERT_EQ(path.GetNumberOf(), 8);
  ASSERT_EQ(static_cast<VyrQelStEdge*>(path[1])->GetPartition(), static_cast<VyrIQelStPartition*>(line));

  VyrQelStSplitFaces cut(test.studio, VyrQelStOperatorModeOptimization);
  cut.SetPath(nullptr, path, nullptr);
  ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
  ASSERT_EQ(cut.Execute(), S_OK);
  ExpectStudioSound(*test.studio);
  EXPECT_GT(VyrTestSmallestArea(first, flat.NormalIsUp()), 0.0);
  EXPECT_GT(VyrTestSmallestArea(rest, flat.NormalIsUp()), 0.0);
  // The middle nodes of the edges split, in the order of the path: the line's diagonal second.
  const std::vector<double> along = {0.0, 5.0, 10.0, 20.0, 30.0, 35.0};
  const VyrTestSplitFacesAccess::Records records = VyrTestSplitFacesAccess::Of(cut);
  ASSERT_EQ(records.middle.size(), along.size());
  ASSERT_EQ(records.sideA.size(), along.size());
  ASSERT_EQ(records.sideB.size(), along.size());
  const double sideA = records.sideA[0]->GetCoordinates()[1];
  for (std::size_t k = 0; k < along.size(); ++k)
  {
    SCOPED_TRACE(k);
    const double* middle = records.middle[k]->GetCoordinates();
    const double* a = records.sideA[k]->GetCoordinates();
    const double* b = records.sideB[k]->GetCoordinates();
    EXPECT_NEAR(middle[0], along[k], 1e-9);
    EXPECT_NEAR(middle[1], 5.0, 1e-9);
    // Each record is one split edge: its middle node halfway between its two side nodes.
    EXPECT_NEAR(a[1], sideA, 1e-9);
    EXPECT_NEAR(b[1], 10.0 - sideA, 1e-9);
    EXPECT_NEAR(middle[0], 0.5 * (a[0] + b[0]), 1e-9);
  }
}

TEST(SplitFaces, SmallServices)
{
  FlatGrid grid(3, 1);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeOptimization);
  VyrQelStEdge* left = VyrTestJoining(grid.at(1, 0), grid.at(1, 1));
  VyrQelStEdge* right = VyrTestJoining(grid.at(2, 0), grid.at(2, 1));
  VyrQelStEdge* far = VyrTestJoining(grid.at(3, 0), grid.at(3, 1));

  // The face beyond the left side of the middle quad, seen from its right side.
  VyrQelStFace* beyond = cut.GetOppositeFace(left, right);
  ASSERT_NE(beyond, nullptr);
  EXPECT_TRUE(beyond->IsAFather(VyrTestJoining(grid.at(0, 0), grid.at(0, 1))));
  EXPECT_EQ(cut.GetOppositeFace(far, right), nullptr);  // a boundary edge has nothing beyond

  // The side of the middle quad opposite its neighbour on the left.
  VyrQelStObject* middle = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(left, right, middle), S_OK);
  EXPECT_EQ(cut.GetOppositeEdge(static_cast<VyrQelStFace*>(middle), beyond), right);
  VyrQelStObject* none = nullptr;
  EXPECT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(grid.at(1, 0), grid.at(1, 1), none), E_FAIL);

  VyrQelStListOfObjects list(2);
  list.Add(grid.at(0, 0));
  VyrQelStListOfObjects pair(2);
  pair.Add(grid.at(1, 0));
  pair.Add(grid.at(0, 0));
  VyrQelStNode* in = nullptr;
  VyrQelStNode* out = nullptr;
  EXPECT_EQ(cut.SortNodes(list, pair, in, out), S_OK);
  EXPECT_EQ(in, grid.at(0, 0));
  EXPECT_EQ(out, grid.at(1, 0));
  EXPECT_EQ(cut.CompareLists(list, pair), 1);
  pair.Add(grid.at(2, 0));
  EXPECT_EQ(cut.SortNodes(list, pair, in, out), E_INVALIDARG);

  // The extreme nodes of a chain of one inner edge are the far corners of its two faces.
  VyrQelStListOfObjects one(1);
  one.Add(left);
  VyrQelStNode* ends[2] = {};
  ASSERT_EQ(VyrQelStSplitFaces::FindExtremeNodes(one, ends), S_OK);
  for (VyrQelStNode* end : ends)
    EXPECT_FALSE(left->IsAFather(end));
  VyrQelStListOfObjects boundary(1);
  boundary.Add(far);
  EXPECT_EQ(VyrQelStSplitFaces::FindExtremeNodes(boundary, ends), E_FAIL);
  EXPECT_EQ(ends[0], nullptr);
}

namespace
{
using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioBase>;

// The top of a thin rib: a strip of triangles, 1 mm wide, between two curves, each curve carrying
// a wall that goes down from it; the walls face away from each other.
struct Rib
{
  static constexpr int kCells = 4;

  // On `part` when given (the studio of a mesh part), else on a bare host object.
  explicit Rib(VyrIQelMeshPart* part = nullptr)
      : test(part ? new AnsweringStudio() : new VyrQelStudioBase(), Base(part))
  {
    test.studio->SetSimplexOnly(1);
    for (int k = 0; k < 2; ++k)
    {
      curves[k] = new VyrQelExtIStPartition1D();
      curves[k]->SetTag(static_cast<unsigned int>(k + 1));
      curves[k]->Initialize(test.studio, 0, nullptr, nullptr);
      curves[k]->Release();
      curves[k]->SetTopoOptimizable(1, 0);
    }
    VyrIQelStPartition* both[2] = {curves[0], curves[1]};
    int orientations[2] = {1, -1};
    strip = FacePartition(3, 2, both, orientations);
    for (int k = 0; k < 2; ++k)
    {
      VyrIQelStPartition* one[1] = {curves[k]};
      int orientation[1] = {1};
      walls[k] = FacePartition(static_cast<unsigned int>(4 + k), 1, one, orientation);
    }
    for (int i = 0; i <= kCells; ++i)
    {
      for (int k = 0; k < 2; ++k)
      {
        upper[k].push_back(test.AddNode(curves[k], 2.0 * i, 1.0 * k, 0.0));
        lower[k].push_back(test.AddNode(walls[k], 2.0 * i, 1.0 * k, -2.0));
      }
    }
    for (int i = 0; i < kCells; ++i)
    {
      for (int k = 0; k < 2; ++k)
        test.EdgeBetween(curves[k], upper[k][i], upper[k][i + 1]);
      Face(strip, {upper[0][i], upper[0][i + 1], upper[1][i]});
      Face(strip, {upper[0][i + 1], upper[1][i + 1], upper[1][i]});
      // Wall 0 faces -y, wall 1 faces +y.
      Face(walls[0], {upper[0][i], lower[0][i + 1], upper[0][i + 1]});
      Face(walls[0], {upper[0][i], lower[0][i], lower[0][i + 1]});
      Face(walls[1], {upper[1][i], upper[1][i + 1], lower[1][i + 1]});
      Face(walls[1], {upper[1][i], lower[1][i + 1], lower[1][i]});
    }
  }

  static VyrBaseUnknown* Base(VyrIQelMeshPart* part)
  {
    if (!part)
      return new VyrQelStModifNotification();
    part->AddRef();
    return part;
  }

  VyrQelExtIStPartition2D* FacePartition(unsigned int tag, unsigned int n, VyrIQelStPartition** fathers,
                                         int* orientations)
  {
    auto* partition = new VyrQelExtIStPartition2D();
    partition->SetTag(tag);
    partition->Initialize(test.studio, n, fathers, orientations);
    partition->Release();
    return partition;
  }

  // A face on existing edges wherever they are, the missing ones made in the face's partition.
  void Face(VyrQelExtIStPartition* partition, const std::vector<VyrQelStNode*>& nodes)
  {
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
      VyrQelStNode* a = nodes[i];
      VyrQelStNode* b = nodes[(i + 1) % nodes.size()];
      VyrQelStEdge* edge = VyrTestJoining(a, b);
      edges.push_back(edge ? edge : test.EdgeBetween(partition, a, b));
    }
    VyrQelStFace* face = nullptr;
    partition->CreateFace(static_cast<int>(edges.size()), edges.data(), face);
    ASSERT_NE(face, nullptr);
    face->Exportable(1);
  }

  VyrTestStudio test;
  VyrQelExtIStPartition1D* curves[2] = {};
  VyrQelExtIStPartition2D* strip = nullptr;
  VyrQelExtIStPartition2D* walls[2] = {};
  std::vector<VyrQelStNode*> upper[2];
  std::vector<VyrQelStNode*> lower[2];
};
}  // namespace

TEST(SplitSurfaceLayers, TheEdgesAcrossARibTopAreFoundAndNothingElse)
{
  Rib rib;
  ExpectStudioSound(*rib.test.studio);
  VyrQelStListOfObjects found(10);
  ASSERT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(rib.strip, found), S_OK);
  // Every inner edge of the strip runs from one curve to the other.
  EXPECT_EQ(found.GetNumberOf(), 2 * Rib::kCells - 1);
  EXPECT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(rib.walls[0], found), S_FALSE);
  EXPECT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(rib.curves[0], found), S_FALSE);  // more than one edge
  EXPECT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(nullptr, found), E_INVALIDARG);

  // The edge form only tests; a frozen edge, or an edge of a frozen partition, is refused.
  const auto nodes = Nodes(rib.strip);
  VyrQelStEdge* rung = VyrTestJoining(rib.upper[0][1], rib.upper[1][1]);
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rung), S_OK);
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(VyrTestJoining(rib.upper[0][1], rib.lower[0][1])), S_FALSE);
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(static_cast<VyrQelStEdge*>(nullptr)), E_INVALIDARG);
  rung->Freeze(0);
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rung), E_FAIL);
  rung->UnFreeze();
  rib.strip->Freeze();
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rung), E_FAIL);
  rib.strip->UnFreeze();
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rung), S_OK);
  EXPECT_EQ(Nodes(rib.strip), nodes);

  // Without execute the domains are counted and nothing is cut.
  int created = -1;
  int identified = -1;
  int tested = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rib.test.studio, created, identified, tested, executed, false,
                                                   false, 7),
            S_OK);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(identified, 3 * (2 * Rib::kCells - 1));  // 7 layers are 4
  EXPECT_EQ(tested, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(Nodes(rib.strip), nodes);

  // A frozen strip is left alone.
  rib.strip->Freeze();
  EXPECT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rib.strip, created, identified, tested, executed, true, false, 2),
            E_FAIL);
  EXPECT_EQ(Nodes(rib.strip), nodes);
}

TEST(SplitSurfaceLayers, AnEdgeWithoutAWallAtOneEndIsTakenBesideAnAcceptedOne)
{
  // One more cell of strip past the walls' end: its diagonal has no wall at its far node, so the
  // walls cannot tell whether it crosses the rib; it shares a face with the rung before it, which
  // they accept, and is taken with it. The rung at the new end lies on the strip's boundary.
  Rib rib;
  VyrQelStNode* tip[2] = {};
  for (int k = 0; k < 2; ++k)
  {
    tip[k] = rib.test.AddNode(rib.curves[k], 2.0 * (Rib::kCells + 1), 1.0 * k, 0.0);
    rib.test.EdgeBetween(rib.curves[k], rib.upper[k][Rib::kCells], tip[k]);
  }
  rib.Face(rib.strip, {rib.upper[0][Rib::kCells], tip[0], rib.upper[1][Rib::kCells]});
  rib.Face(rib.strip, {tip[0], tip[1], rib.upper[1][Rib::kCells]});
  ExpectStudioSound(*rib.test.studio);
  VyrQelStListOfObjects found(10);
  ASSERT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(rib.strip, found), S_OK);
  EXPECT_EQ(found.GetNumberOf(), 2 * Rib::kCells + 1);
  VyrQelStEdge* diagonal = VyrTestJoining(tip[0], rib.upper[1][Rib::kCells]);
  ASSERT_NE(diagonal, nullptr);
  EXPECT_TRUE(found.IsIn(diagonal));
  EXPECT_TRUE(found.IsIn(VyrTestJoining(rib.upper[0][Rib::kCells], rib.upper[1][Rib::kCells])));
  EXPECT_FALSE(found.IsIn(VyrTestJoining(tip[0], tip[1])));
}

// The walls below a rib top must face each other within 45 degrees: tilted by t from the vertical,
// their normals make 180 - 2t degrees.
TEST(SplitSurfaceLayers, ARibTopIsFoundBetweenWallsThatFaceEachOtherOnly)
{
  struct Case
  {
    double tilt;  // degrees
    HRESULT expected;
    int found;
  };
  const Case cases[] = {
      {0.0, S_OK, 2 * Rib::kCells - 1},
      {15.0, S_OK, 2 * Rib::kCells - 1},
      {30.0, S_FALSE, 0},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.tilt);
    Rib rib;
    const double shift = 2.0 * std::tan(row.tilt * M_PI / 180.0);
    for (int k = 0; k < 2; ++k)
      for (VyrQelStNode* node : rib.lower[k])
      {
        const double* at = node->GetCoordinates();
        const double xyz[3] = {at[0], at[1] + (k == 0 ? -shift : shift), at[2]};
        node->GetPosition()->SetCoordinates(xyz);
      }
    VyrQelStListOfObjects found(10);
    EXPECT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(rib.strip, found), row.expected);
    EXPECT_EQ(found.GetNumberOf(), row.found);
  }
}

// A curve partition of one edge across the rib top is tested alone, and refused when frozen.
TEST(SplitSurfaceLayers, TheOneEdgeOfACurveAcrossARibTopIsFoundUnlessFrozen)
{
  Rib rib;
  auto* across = new VyrQelExtIStPartition1D();
  across->SetTag(9);
  across->Initialize(rib.test.studio, 0, nullptr, nullptr);
  across->Release();
  VyrQelStEdge* edge = rib.test.EdgeBetween(across, rib.upper[0][0], rib.upper[1][1]);
  ASSERT_NE(edge, nullptr);
  VyrQelStListOfObjects found(10);
  ASSERT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(across, found), S_OK);
  ASSERT_EQ(found.GetNumberOf(), 1);
  EXPECT_EQ(found[0], edge);
  edge->Freeze(0);
  EXPECT_EQ(VyrQelStSplitFaces::IdentifyEdgesOnThinSection(across, found), S_FALSE);
  EXPECT_EQ(found.GetNumberOf(), 0);
}

TEST(SplitSurfaceLayers, ARibTopIsCutIntoTwoLayers)
{
  Rib rib;
  const auto before = Nodes(rib.strip);
  const int wallFaces = rib.walls[0]->GetNumberOf(VyrQelStTypeFace) + rib.walls[1]->GetNumberOf(VyrQelStTypeFace);
  int created = -1;
  int identified = -1;
  int tested = -1;
  int executed = -1;
  ASSERT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rib.test.studio, created, identified, tested, executed, true,
                                                   false, 1),
            S_OK);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(identified, 2 * Rib::kCells - 1);
  EXPECT_EQ(tested, 1);
  EXPECT_EQ(executed, 1);

  // A line of new nodes along the middle of the strip, and twice as many triangles.
  const std::vector<VyrQelStNode*> made = NewNodes(rib.strip, before);
  EXPECT_EQ(made.size(), static_cast<std::size_t>(Rib::kCells));
  for (VyrQelStNode* node : made)
  {
    EXPECT_NEAR(node->GetCoordinates()[1], 0.5, 1e-9);
    EXPECT_NEAR(node->GetCoordinates()[2], 0.0, 1e-9);
  }
  EXPECT_EQ(VyrTestCountFaces(rib.strip, 3), 4 * Rib::kCells);
  EXPECT_GT(VyrTestSmallestArea(rib.strip, true), 0.0);
  EXPECT_EQ(rib.walls[0]->GetNumberOf(VyrQelStTypeFace) + rib.walls[1]->GetNumberOf(VyrQelStTypeFace), wallFaces);
  ExpectStudioSound(*rib.test.studio);
}

TEST(SplitSurfaceLayers, ThreeAndFourLayersKeepTheStripSound)
{
  for (int layers : {3, 4})
  {
    SCOPED_TRACE(layers);
    Rib rib;
    const auto before = Nodes(rib.strip);
    int created = -1;
    int identified = -1;
    int tested = -1;
    int executed = -1;
    ASSERT_EQ(VyrQelStSplitFaces::SplitSurfaceLayers(rib.strip, created, identified, tested, executed, true, false,
                                                     layers),
              S_OK);
    EXPECT_EQ(identified, (layers - 1) * (2 * Rib::kCells - 1));
    EXPECT_EQ(tested, 1);
    EXPECT_GT(NewNodes(rib.strip, before).size(), static_cast<std::size_t>(Rib::kCells));
    for (VyrQelStNode* node : NewNodes(rib.strip, before))
    {
      EXPECT_GT(node->GetCoordinates()[1], 0.0);
      EXPECT_LT(node->GetCoordinates()[1], 1.0);
    }
    EXPECT_GT(VyrTestSmallestArea(rib.strip, true), 0.0);
    ExpectStudioSound(*rib.test.studio);
    if (layers == 4)
    {
      // Three lines of nodes, a quarter of the width apart.
      std::vector<int> lines(3, 0);
      for (VyrQelStNode* node : NewNodes(rib.strip, before))
        for (int k = 0; k < 3; ++k)
          lines[static_cast<std::size_t>(k)] += std::fabs(node->GetCoordinates()[1] - 0.25 * (k + 1)) < 1e-9 ? 1 : 0;
      EXPECT_EQ(lines, std::vector<int>(3, Rib::kCells));
      EXPECT_EQ(NewNodes(rib.strip, before).size(), static_cast<std::size_t>(3 * Rib::kCells));
    }
  }
}

TEST(SplitSurfaceLayers, TheToolsCountOrCutTheRibTopInTwoLayersAndSaySo)
{
  Rib rib;
  const auto before = Nodes(rib.strip);
  EXPECT_EQ(VyrQelStSplitSurfaceLayers(static_cast<VyrIQelStudio*>(nullptr), 1, 1), E_INVALIDARG);
  EXPECT_EQ(VyrQelStSplitSurfaceLayers(static_cast<VyrIQelStPartition*>(nullptr), 1, 1), E_INVALIDARG);
  EXPECT_EQ(VyrQelStSplitSurfaceLayers(static_cast<VyrQelStEdge*>(nullptr)), E_INVALIDARG);
  EXPECT_EQ(VyrQelStSplitSurfaceLayers(VyrTestJoining(rib.upper[0][1], rib.upper[1][1])), S_OK);  // tests only

  // The analysis finds the strip and its edges across, and cuts nothing.
  const std::string analysis = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStSplitSurfaceLayers(rib.test.studio, 0, 1), S_OK); });
  EXPECT_NE(analysis.find("*** Split Surface Layers analysis ****\nNb domains = 1\nNb edges = " +
                          std::to_string(2 * Rib::kCells - 1) + "\n"),
            std::string::npos)
      << analysis;
  EXPECT_EQ(Nodes(rib.strip), before);

  // Two layers by default: one line of new nodes along the middle of the strip.
  const std::string process = VyrTestPrinted([&] { EXPECT_EQ(VyrQelStSplitSurfaceLayers(rib.strip, 1, 1), S_OK); });
  EXPECT_NE(process.find(" - Number of computed:        1\n - Number of executed:        1\n"), std::string::npos)
      << process;
  const std::vector<VyrQelStNode*> made = NewNodes(rib.strip, before);
  EXPECT_EQ(made.size(), static_cast<std::size_t>(Rib::kCells));
  for (VyrQelStNode* node : made)
    EXPECT_NEAR(node->GetCoordinates()[1], 0.5, 1e-9);
  ExpectStudioSound(*rib.test.studio);
}

TEST(SplitEdgeAroundOverconnectedNode, OneEdgeAtANodeOfSixQuadsLeavesASoundMesh)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // Six quadrangles around a node at (50, 25): a node of six edges.
  constexpr double kPi = 3.14159265358979323846;
  VyrQelStNode* centre = flat.Node(50.0, 25.0);
  std::vector<VyrQelStNode*> ring;
  for (int k = 0; k < 12; ++k)
  {
    const double radius = k % 2 == 0 ? 10.0 : 14.0;
    const double angle = k * kPi / 6.0;
    ring.push_back(flat.Node(50.0 + radius * std::cos(angle), 25.0 + radius * std::sin(angle)));
  }
  for (int k = 0; k < 6; ++k)
    flat.Face({centre, ring[2 * k], ring[2 * k + 1], ring[(2 * k + 2) % 12]});
  ASSERT_EQ(centre->GetNbOfSons(), 6);
  // The boundary of the patch stays where it is, as the edges of a mesher's face would.
  for (VyrQelStNode* node : ring)
    node->Freeze(0);
  const double area = Area(flat.face);
  const auto before = Nodes(flat.face);

  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(SplitEdgeAroundOverconnectedNode(flat.face, attempted, executed, VyrTestJoining(centre, ring[0])), S_OK);
  // Every edge at the node is tried; a trial that is not kept is taken back.
  EXPECT_EQ(attempted, 6);
  EXPECT_LE(executed, 1);
  if (executed == 0)
  {
    EXPECT_EQ(Nodes(flat.face), before);
    EXPECT_EQ(VyrTestCountFaces(flat.face, 4), 6);
  }
  EXPECT_NEAR(Area(flat.face), area, 1e-6 * area);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  EXPECT_LT(VyrTestLargestHeight(flat.face), 1e-9);
  ExpectStudioSound(*flat.test.studio);

  EXPECT_EQ(SplitEdgeAroundOverconnectedNode(nullptr, attempted, executed, nullptr), E_INVALIDARG);
  EXPECT_EQ(attempted, 0);
}

TEST(SplitEdgeAroundOverconnectedNode, NodesOfFourEdgesAreLeftAlone)
{
  FlatGrid grid(3, 3);
  ASSERT_TRUE(grid.flat.IsReady());
  const auto nodes = Nodes(grid.flat.face);
  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(SplitEdgeAroundOverconnectedNode(grid.flat.face, attempted, executed, VyrTestJoining(grid.at(1, 1), grid.at(2, 1))),
            S_OK);
  EXPECT_EQ(attempted, 0);
  EXPECT_EQ(executed, 0);
  EXPECT_EQ(Nodes(grid.flat.face), nodes);
  EXPECT_EQ(VyrTestCountFaces(grid.flat.face, 4), 9);
  ExpectStudioSound(grid.studio());
}

namespace
{
// The host mesh part of the studios here.
struct HostPart : VyrTestMeshPart
{
  HostPart() : VyrTestMeshPart("rib") {}
};

VyrQelRulesSet_var LayersRules(const char* layers)
{
  std::string text = "<RulesSet type=\"VyrQelRules\">\n  <Rule type=\"VyrQelStSplitSurfaceLayersRule\" active=\"1\">\n";
  if (layers)
    text += std::string("    <Parameter name=\"NbLayersSplit\">") + layers + "</Parameter>\n";
  text += "  </Rule>\n</RulesSet>\n";
  VyrQelRulesSet* rules = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text.c_str(), rules), S_OK)
      << VyrQelRulesSetServicesPrivate::GetLastReadError();
  VyrQelRulesSet_var held;
  held.Attach(rules);
  return held;
}
}  // namespace

TEST(SplitSurfaceLayersRule, TheNumberOfLayersLiesBetweenTwoAndFour)
{
  struct Case
  {
    const char* layers;
    bool refused;
  };
  for (const Case& one : {Case{"2", false}, Case{"4", false}, Case{"5", true}, Case{"1", true}})
  {
    SCOPED_TRACE(one.layers);
    const VyrQelRulesSet_var rules = LayersRules(one.layers);
    VyrIQelRule* rule = rules->LocateParameter("NbLayersSplit");
    ASSERT_NE(rule, nullptr);
    VyrUnicodeString component;
    EXPECT_EQ(rule->GetComponent(component), S_OK);
    EXPECT_EQ(component.Str(), "Mesh");
    VyrQelError* error = nullptr;
    EXPECT_EQ(rule->CheckDefinition(rules, error, nullptr), S_OK);
    EXPECT_EQ(error != nullptr, one.refused);
    if (error)
      error->Release();
    EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
  }
}

TEST(SplitSurfaceLayersRule, AfterTheMeshUpdateARibTopIsCutInTwo)
{
  HostPart host;
  Rib rib(host.part);
  const auto before = Nodes(rib.strip);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStSplitSurfaceLayersRule", rule), S_OK);
  ASSERT_NE(rule, nullptr);

  // Only after the mesh update, and not when the debugger stops the optimisation.
  EXPECT_EQ(rule->Execute(rib.test.studio, VyrQelRulePhaseBeforeMesh), S_FALSE);
  EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseAfterMeshUpdate), E_UNEXPECTED);
  VyrQelDebugger debugger;
  VyrQelDebugOptions options;
  options.OptimizationStop = 1;
  debugger.SetState(options);
  rib.test.studio->SetDebugger(&debugger);
  EXPECT_EQ(rule->Execute(rib.test.studio, VyrQelRulePhaseAfterMeshUpdate), S_FALSE);
  rib.test.studio->SetDebugger(nullptr);
  EXPECT_EQ(Nodes(rib.strip), before);

  // Without a value the strip gets two layers.
  ASSERT_EQ(rule->Execute(rib.test.studio, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  const std::vector<VyrQelStNode*> made = NewNodes(rib.strip, before);
  EXPECT_EQ(made.size(), static_cast<std::size_t>(Rib::kCells));
  for (VyrQelStNode* node : made)
    EXPECT_NEAR(node->GetCoordinates()[1], 0.5, 1e-9);
  ExpectStudioSound(*rib.test.studio);
  rule->Release();
}

TEST(SplitSurfaceLayersRule, TheLayersGivenAreTheLayersSplit)
{
  HostPart host;
  Rib rib(host.part);
  const auto before = Nodes(rib.strip);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStSplitSurfaceLayersRule", rule), S_OK);
  ASSERT_NE(rule, nullptr);
  const int layers[1] = {3};
  ASSERT_EQ(rule->SetParameter("NbLayersSplit", 1, layers), S_OK);
  ASSERT_EQ(rule->Execute(rib.test.studio, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  const std::vector<VyrQelStNode*> made = NewNodes(rib.strip, before);
  // Three layers where the default makes two: a second row of nodes across the strip.
  EXPECT_EQ(made.size(), static_cast<std::size_t>(2 * Rib::kCells));
  ExpectStudioSound(*rib.test.studio);
  rule->Release();
}

TEST(SplitRule, MovedNodesStayAndAreThawedAfterTheSplit)
{
  for (const char* lateType : {"VyrQelStSplitRule", "VyrQelStSplitInvalidRule"})
  {
    SCOPED_TRACE(lateType);
    HostPart host;
    Rib rib(host.part);
    rib.test.studio->SetSimplexOnly(0);
    VyrQelStNode* moved = rib.lower[0][1];
    moved->SetOutsideGeometry();
    const double x = moved->GetCoordinates()[0];
    const double z = moved->GetCoordinates()[2];
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Execute(rib.test.studio, VyrQelRulePhaseBeforeMesh), S_FALSE);
    EXPECT_TRUE(SUCCEEDED(rule->Execute(rib.test.studio, VyrQelRulePhaseAfterMeshUpdate)));
    EXPECT_FALSE(moved->IsFrozen());
    EXPECT_EQ(moved->GetCoordinates()[0], x);
    EXPECT_EQ(moved->GetCoordinates()[2], z);
    ExpectStudioSound(*rib.test.studio);
    // Nothing to check in its definition, nothing to take from the preferences.
    const VyrQelRulesSet_var rules = LayersRules(nullptr);
    VyrQelError* error = nullptr;
    EXPECT_EQ(rule->CheckDefinition(rules, error, nullptr), S_OK);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
    EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
    EXPECT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create("SplitRuleTest")), S_OK);
    rule->Release();
  }
}

TEST(SplitFacesPath, ABoundaryEdgeRunsAcrossTheWholeColumnAndIsReady)
{
  FlatGrid grid(4, 3);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeEdition);
  VyrQelStListOfObjects path(10);
  unsigned char ready = 0;
  VyrQelStEdge* bottom = VyrTestJoining(grid.at(1, 0), grid.at(2, 0));
  VyrQelStObject* face = nullptr;
  ASSERT_EQ(VyrQelStudioOfMeshServices::GetCommonFace(bottom, VyrTestJoining(grid.at(1, 1), grid.at(2, 1)), face), S_OK);
  ASSERT_EQ(cut.ComputePath(bottom, path, static_cast<VyrQelStFace*>(face), 1, ready), S_OK);
  const VyrQelStListOfObjects column = Column(grid, 1, 3);
  ASSERT_EQ(path.GetNumberOf(), column.GetNumberOf());
  for (int j = 0; j < column.GetNumberOf(); ++j)
    EXPECT_EQ(path[j], column[j]);
  EXPECT_EQ(ready, 1);

  // Picking an edge of the path cuts it after that edge; picking its first edge clears it.
  ASSERT_EQ(cut.ComputePath(column[1], path, static_cast<VyrQelStFace*>(face), 0, ready), S_OK);
  ASSERT_GE(path.GetNumberOf(), 2);
  EXPECT_EQ(path[1], column[1]);
  EXPECT_FALSE(path.IsIn(column[3]));
  ASSERT_EQ(cut.ComputePath(path[0], path, static_cast<VyrQelStFace*>(face), 0, ready), S_OK);
  EXPECT_EQ(path.GetNumberOf(), 0);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(cut.ComputePath(nullptr, path, static_cast<VyrQelStFace*>(face), 0, ready), E_INVALIDARG);
}

TEST(SplitFacesPath, AnInnerEdgeOfARingClosesItAndOfAColumnStaysAlone)
{
  {
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* outer[4] = {flat.Node(10, 10), flat.Node(40, 10), flat.Node(40, 40), flat.Node(10, 40)};
    VyrQelStNode* inner[4] = {flat.Node(20, 20), flat.Node(30, 20), flat.Node(30, 30), flat.Node(20, 30)};
    for (int k = 0; k < 4; ++k)
      flat.Face({outer[k], outer[(k + 1) % 4], inner[(k + 1) % 4], inner[k]});
    VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeEdition);
    VyrQelStListOfObjects path(10);
    unsigned char ready = 0;
    VyrQelStEdge* spoke = VyrTestJoining(outer[0], inner[0]);
    ASSERT_EQ(cut.ComputePath(spoke, path, static_cast<VyrQelStFace*>(flat.face->GetFirst(VyrQelStTypeFace)), 1, ready),
              S_OK);
    EXPECT_EQ(path.GetNumberOf(), 4);
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(path.IsIn(VyrTestJoining(outer[k], inner[k])));
    EXPECT_EQ(ready, 1);
  }
  FlatGrid grid(3, 3);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeEdition);
  VyrQelStListOfObjects path(10);
  unsigned char ready = 1;
  VyrQelStEdge* inner = VyrTestJoining(grid.at(1, 1), grid.at(2, 1));
  ASSERT_EQ(cut.ComputePath(inner, path, static_cast<VyrQelStFace*>(grid.flat.face->GetFirst(VyrQelStTypeFace)), 1,
                            ready),
            S_OK);
  ASSERT_EQ(path.GetNumberOf(), 1);
  EXPECT_EQ(path[0], inner);
  EXPECT_EQ(ready, 0);
}

TEST(SplitFaces, EveryRowAndColumnOfAGridIsCutSoundlyAndUndone)
{
  VyrQelMementoServices::ClearHistory();
  constexpr int kNx = 4;
  constexpr int kNy = 3;
  FlatGrid grid(kNx, kNy);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelExtIStPartition2D* face = grid.flat.face;
  // The corners are frozen, as a mesher leaves the nodes on vertices.
  VyrQelStNode* corners[4] = {grid.at(0, 0), grid.at(kNx, 0), grid.at(kNx, kNy), grid.at(0, kNy)};
  for (VyrQelStNode* corner : corners)
    corner->Freeze(0);
  const auto before = Nodes(face);
  const int edges = face->GetNumberOf(VyrQelStTypeEdge);
  const double area = Area(face);
  ASSERT_EQ(grid.studio().ActivateUndo(), S_OK);

  std::vector<VyrQelStListOfObjects> paths;
  for (int i = 0; i < kNx; ++i)
    paths.push_back(Column(grid, i, kNy));
  for (int j = 0; j < kNy; ++j)
  {
    VyrQelStListOfObjects row(10);
    for (int i = 0; i <= kNx; ++i)
      row.Add(VyrTestJoining(grid.at(i, j), grid.at(i, j + 1)));
    paths.push_back(row);
  }
  for (std::size_t k = 0; k < paths.size(); ++k)
  {
    SCOPED_TRACE(k);
    VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeOptimization);
    cut.SetPath(nullptr, paths[k], nullptr);
    ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    ASSERT_EQ(cut.Execute(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    const int cells = paths[k].GetNumberOf() - 1;
    EXPECT_EQ(VyrTestCountFaces(face, 4), kNx * kNy + cells);
    EXPECT_EQ(VyrTestCountFaces(face, 3), 0);
    EXPECT_EQ(NewNodes(face, before).size(), static_cast<std::size_t>(cells + 1));
    EXPECT_NEAR(Area(face), area, 1e-9 * area);
    EXPECT_GT(VyrTestSmallestArea(face, grid.flat.NormalIsUp()), 0.0);
    EXPECT_LT(VyrTestLargestHeight(face), 1e-9);
    EXPECT_NEAR(corners[2]->GetCoordinates()[0], 10.0 * kNx, 1e-12);
    ExpectStudioSound(grid.studio());

    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(Nodes(face), before);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), edges);
    EXPECT_EQ(VyrTestCountFaces(face, 4), kNx * kNy);
    ExpectStudioSound(grid.studio());
  }
  grid.studio().UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

TEST(StudioRuleBase, NeedsAContextAndASpec)
{
  HostPart host;
  Rib rib(host.part);
  VyrIQelRule* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStSplitRule", made), S_OK);
  auto* rule = dynamic_cast<VyrEQelStRule*>(made);
  ASSERT_NE(rule, nullptr);
  VyrIQelStSpec* spec = nullptr;
  EXPECT_EQ(rule->CreateSpec("VyrQelStudioBoundaryLayerSpec", 0, spec), E_UNEXPECTED);  // no context yet
  EXPECT_EQ(spec, nullptr);
  const int values[1] = {3};
  EXPECT_EQ(rule->SetAttribute(nullptr, "Count", 1, values), E_UNEXPECTED);
  int registered = -1;
  EXPECT_EQ(rule->RegisterSpec(nullptr, registered), E_INVALIDARG);
  EXPECT_EQ(registered, 0);
  EXPECT_EQ(rule->SetContext(nullptr), E_INVALIDARG);
  EXPECT_EQ(rule->SetContext(rib.test.studio), S_OK);
  EXPECT_EQ(rule->ResetContext(), S_OK);
  EXPECT_EQ(rule->CreateSpec("VyrQelStudioBoundaryLayerSpec", 0, spec), E_UNEXPECTED);  // reset again
  made->Release();
}

TEST(StudioRuleBase, APersistentSpecIsALocalSpecificationOfTheMeshPart)
{
  HostPart host;
  Rib rib(host.part);
  VyrIQelRule* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStSplitRule", made), S_OK);
  auto* rule = dynamic_cast<VyrEQelStRule*>(made);
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(rule->SetContext(rib.test.studio), S_OK);

  // A mesh part whose component "Mesh" makes no local specifications: nothing is made.
  VyrIQelStSpec* spec = nullptr;
  EXPECT_EQ(rule->CreateSpec("VyrQelStudioBoundaryLayerSpec", 1, spec), E_FAIL);
  EXPECT_EQ(spec, nullptr);

  auto* access = new VyrTestCoatingSpecAccess();
  ASSERT_EQ(host.part->SetComponent("Mesh", access), S_OK);
  ASSERT_EQ(rule->CreateSpec("VyrQelStudioBoundaryLayerSpec", 1, spec), S_OK);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->GetStudio(), rib.test.studio);
  VyrListValVyrBaseUnknown_var made1;
  ASSERT_EQ(access->GetSpecifications("VyrQelStudioBoundaryLayerSpec", made1), S_OK);
  ASSERT_EQ(made1.Size(), 1);
  VyrIQelLocalSpecification* local = nullptr;
  ASSERT_EQ(made1[1]->QueryInterface(IID_VyrIQelLocalSpecification, reinterpret_cast<void**>(&local)), S_OK);

  // Values go to the local specification one by one; none at all is a failure.
  const int layers[1] = {3};
  EXPECT_EQ(rule->SetAttribute(spec, "NbLayers", 1, layers), S_OK);
  int read = 0;
  EXPECT_EQ(local->GetAttribute("NbLayers", read), S_OK);
  EXPECT_EQ(read, 3);
  const double heights[1] = {0.5};
  EXPECT_EQ(rule->SetAttribute(spec, "Height", 1, heights), S_OK);
  double height = 0.0;
  EXPECT_EQ(local->GetAttribute("Height", height), S_OK);
  EXPECT_EQ(height, 0.5);
  EXPECT_EQ(rule->SetAttribute(spec, "Nothing", 0, layers), E_FAIL);
  EXPECT_TRUE(FAILED(local->GetAttribute("Nothing", read)));
  local->Release();
  spec->Release();

  // A late type without spec: the local specification is made, no spec is handed out.
  spec = nullptr;
  EXPECT_TRUE(FAILED(rule->CreateSpec("VyrTestNoSpecAtAll", 1, spec)));
  EXPECT_EQ(spec, nullptr);
  EXPECT_EQ(rule->ResetContext(), S_OK);
  host.part->SetComponent("Mesh", nullptr);
  access->Release();
  made->Release();
}

// Taking a swap back, the clean-up around an inserted node tries as imposed node the nodes linked
// to the old node, then the old node itself. Between two quadrangles the imposed node is an end of
// the diagonal it chooses, so once (old node, Y) is swapped away no node linked to the old node gives
// it back; the old node itself does. Without it every swap between quadrangles would stay in place
// when a trial is taken back.
TEST(RemoveBadsAroundInsertedNode, OnlyTheOldNodeSwapsADiagonalBetweenQuadranglesBack)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  const std::vector<VyrQelStNode*> grid = flat.Grid(2, 1, 10.0);  // 3 by 2 nodes, row by row
  ASSERT_EQ(grid.size(), 6u);
  VyrQelStNode* old = grid[1];
  VyrQelStNode* other = grid[4];
  VyrQelStEdge* shared = VyrTestJoining(old, other);
  ASSERT_NE(shared, nullptr);
  VyrQelStSwap swap(flat.test.studio, VyrQelStOperatorModeEdition);
  swap.SetObject(shared);
  swap.SetSwaper(grid[0]);
  ASSERT_GE(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
  int done = 0;
  ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
  ASSERT_EQ(done, 1);
  VyrQelStEdge* diagonal = swap.GetInfos()._NewEdge;
  ASSERT_NE(diagonal, nullptr);
  ASSERT_EQ(VyrTestJoining(old, other), nullptr);

  const auto restores = [&](VyrQelStNode* imposed) {
    swap.SetObject(diagonal);
    swap.SetSwaper(imposed);
    if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid)
      return false;
    const VyrQelStSwap::OpInfos& infos = swap.GetInfos();
    VyrQelStNode* back[2] = {nullptr, nullptr};
    if (FAILED(VyrQelStSwap::GetSwapNodes(infos._Combination, infos._NbPolygonNodes, infos._Polygon, back)))
      return false;
    return (back[0] == old && back[1] == other) || (back[1] == old && back[0] == other);
  };
  VyrQelStListOfObjects linked(10);
  old->GetLinkedNodes(linked);
  ASSERT_GE(linked.GetNumberOf(), 2);
  for (VyrQelStObject* node : linked)
    EXPECT_FALSE(restores(static_cast<VyrQelStNode*>(node)));
  EXPECT_TRUE(restores(old));
  ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
  EXPECT_NE(VyrTestJoining(old, other), nullptr);
  ExpectStudioSound(*flat.test.studio);
}

// A trial of the clean-up around an inserted node takes all its changes back, and the merges it
// tries smooth the nodes of the quadrangle they make: those nodes go back where they were too, or
// every trial of a batch would leave its smoothing behind and walk nodes along their curves.
TEST(RemoveBadsAroundInsertedNode, ATrialLeavesEveryNodeWhereItWas)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // The new node W between the old node O and X; the triangle pair on W-X merges into a quadrangle
  // whose corner at B is 157 degrees, bad until the merge's smoothing opens it.
  VyrQelStNode* old = flat.Node(20, 10);
  VyrQelStNode* made = flat.Node(20, 20);
  VyrQelStNode* x = flat.Node(20, 30);
  VyrQelStNode* a = flat.Node(10, 25);
  VyrQelStNode* b = flat.Node(21, 25);
  flat.Face({old, made, a})->Freeze(0);
  flat.Face({made, x, a});
  flat.Face({x, made, b});
  const std::vector<VyrQelStNode*> nodes = {old, made, x, a, b};
  std::vector<std::array<double, 3>> before;
  for (const VyrQelStNode* node : nodes)
  {
    const double* xyz = node->GetCoordinates();
    before.push_back({xyz[0], xyz[1], xyz[2]});
  }

  // The merge alone, simulated: its smoothing moves nodes to clear the bad corner.
  VyrIQelStudio* studio = flat.test.studio;
  const VyrQelStQualityFilter bad{VyrQelStQualityFilter::Bad, 1.0};
  {
    VyrQelStMerge probe(studio, VyrQelStOperatorModeOptimization);
    probe.SetObject(VyrTestJoining(made, x));
    ASSERT_EQ(probe.GeometricalStatus(0, 1, 1, &bad, 1), VyrQelStOpValid);
    ASSERT_EQ(probe.GetInfos()._Smoothed, 1);
  }

  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
  VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
  VyrQelStSmooth smooth(studio);
  VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
  VyrQelStStack* stack = nullptr;
  ASSERT_EQ(studio->CreateStack(stack), S_OK);
  const std::unique_ptr<VyrQelStStack> owned(stack);
  // The merged edge leaves the work stack with the merge and is pushed back with its edge.
  ASSERT_EQ(stack->PushTop(VyrTestJoining(made, x)), 1);
  int measure = -1;
  VyrQelStSplitEdge::RemoveBadsAroundInsertedNode(studio, made, old, &evaluator, &split, &swap, &smooth, &merge,
                                                  /*formerRegularity=*/10.0, /*formerBad=*/1, stack, measure,
                                                  /*trial=*/1);
  EXPECT_GE(measure, 0);
  EXPECT_EQ(flat.face->GetNumberOf(VyrQelStTypeFace), 3);
  ASSERT_NE(VyrTestJoining(made, x), nullptr);
  EXPECT_TRUE(stack->IsIn(VyrTestJoining(made, x)));
  for (std::size_t k = 0; k < nodes.size(); ++k)
  {
    SCOPED_TRACE(k);
    const double* xyz = nodes[k]->GetCoordinates();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(xyz[i], before[k][static_cast<std::size_t>(i)]);
  }
  ExpectStudioSound(*flat.test.studio);
}

namespace
{
// The path as text: nodes N(i,j), horizontal edges H(i,j) from (i,j) to (i+1,j), vertical edges
// V(i,j) from (i,j) to (i,j+1).
std::string Describe(const FlatGrid& grid, int nx, int ny, const VyrQelStListOfObjects& path)
{
  std::string text;
  for (int k = 0; k < path.GetNumberOf(); ++k)
  {
    std::string name = "?";
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
      {
        if (path[k] == grid.at(i, j))
          name = "N(" + std::to_string(i) + "," + std::to_string(j) + ")";
        if (i < nx && path[k] == VyrTestJoining(grid.at(i, j), grid.at(i + 1, j)))
          name = "H(" + std::to_string(i) + "," + std::to_string(j) + ")";
        if (j < ny && path[k] == VyrTestJoining(grid.at(i, j), grid.at(i, j + 1)))
          name = "V(" + std::to_string(i) + "," + std::to_string(j) + ")";
      }
    text += (k ? " " : "") + name;
  }
  return text;
}
}  // namespace

TEST(SplitFacesPath, EachPickStartsMovesCutsOrExtendsThePathAlongTheCheapestRow)
{
  // A 5 x 4 grid: every pick sequence below starts from an empty path, and after each pick the
  // path (with the end nodes the split adds) is as the rules of a pick make it.
  FlatGrid grid(5, 4);
  ASSERT_TRUE(grid.flat.IsReady());
  VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeEdition);
  auto* face = static_cast<VyrQelStFace*>(grid.flat.face->GetFirst(VyrQelStTypeFace));
  const auto H = [&](int i, int j) -> VyrQelStObject* { return VyrTestJoining(grid.at(i, j), grid.at(i + 1, j)); };
  const auto V = [&](int i, int j) -> VyrQelStObject* { return VyrTestJoining(grid.at(i, j), grid.at(i, j + 1)); };
  const auto N = [&](int i, int j) -> VyrQelStObject* { return grid.at(i, j); };
  struct Pick
  {
    VyrQelStObject* object;
    unsigned char propagate;
    const char* path;
    unsigned char ready;
  };
  const std::vector<std::pair<const char*, std::vector<Pick>>> sequences = {
    {"an edge two rows away is reached through the row between; a boundary edge then replaces the end node",
     {{H(2, 1), 0, "H(2,1)", 0},
      {H(2, 3), 0, "N(2,0) H(2,1) H(2,2) H(2,3) N(3,4)", 1},
      {H(2, 4), 0, "N(2,0) H(2,1) H(2,2) H(2,3) H(2,4)", 1}}},
    {"a start node goes on from the cheapest of its edges; a corner of its first face moves it",
     {{N(2, 0), 0, "N(2,0)", 0},
      {H(2, 3), 0, "N(2,0) H(2,1) H(2,2) H(2,3) N(3,4)", 1},
      {N(3, 0), 0, "N(3,0) H(2,1) H(2,2) H(2,3) N(3,4)", 1},
      {V(2, 0), 0, "N(3,0) V(2,0) N(1,0)", 1}}},
    {"a node out of reach extends the path from the edge before its end node",
     {{H(2, 1), 0, "H(2,1)", 0},
      {H(2, 2), 0, "N(2,0) H(2,1) H(2,2) N(3,3)", 1},
      {N(3, 4), 0, "N(2,0) H(2,1) H(2,2) H(2,3) N(3,4)", 1}}},
    {"picks on the path cut it; an edge out of reach turns the row towards it",
     {{H(2, 0), 0, "H(2,0) H(2,1) H(2,2) H(2,3) H(2,4)", 1},
      {H(2, 2), 0, "H(2,0) H(2,1) H(2,2) N(3,3)", 1},
      {H(2, 1), 0, "H(2,0) H(2,1) N(3,2)", 1},
      {V(2, 2), 0, "H(2,0) H(2,1) H(2,2) V(2,2) N(1,2)", 1}}},
    {"an edge beside two path edges cuts the path back to the first of them",
     {{H(2, 0), 0, "H(2,0) H(2,1) H(2,2) H(2,3) H(2,4)", 1},
      {V(3, 1), 0, "H(2,0) H(2,1) V(3,1) N(4,1)", 1},
      {V(2, 1), 0, "H(2,0) H(2,1) V(2,1) N(1,1)", 1},
      {H(1, 1), 0, "H(2,0) H(2,1) V(2,1) H(1,1) N(1,0)", 1}}},
    {"a node and an edge through it replace each other; a node beside an edge joins it",
     {{N(2, 1), 0, "N(2,1)", 0},
      {H(2, 1), 0, "H(2,1)", 0},
      {N(2, 1), 0, "N(2,1)", 0},
      {H(2, 2), 0, "N(2,1) H(2,2) N(3,3)", 1},
      {N(2, 1), 0, "", 0}}},
    {"picking the only object of the path again clears it",
     {{H(2, 1), 0, "H(2,1)", 0},
      {H(2, 1), 0, "", 0}}},
    {"a node beside the last edge only takes the place of the end node",
     {{H(2, 1), 0, "H(2,1)", 0},
      {H(2, 2), 0, "N(2,0) H(2,1) H(2,2) N(3,3)", 1},
      {N(2, 3), 0, "N(2,0) H(2,1) H(2,2) N(2,3)", 1}}},
    {"with propagation a reached edge runs on to the boundary",
     {{H(2, 1), 0, "H(2,1)", 0},
      {H(2, 3), 1, "N(2,0) H(2,1) H(2,2) H(2,3) H(2,4)", 1}}},
  };
  for (const auto& [name, picks] : sequences)
  {
    SCOPED_TRACE(name);
    VyrQelStListOfObjects path(10);
    unsigned char ready = 0;
    for (const Pick& pick : picks)
    {
      ASSERT_EQ(cut.ComputePath(pick.object, path, face, pick.propagate, ready), S_OK);
      EXPECT_EQ(Describe(grid, 5, 4, path), pick.path);
      EXPECT_EQ(ready, pick.ready);
    }
  }

  // Only nodes and edges can be picked, and only in a face.
  VyrQelStListOfObjects path(10);
  unsigned char ready = 0;
  ASSERT_EQ(cut.ComputePath(H(2, 1), path, face, 0, ready), S_OK);
  ASSERT_EQ(cut.ComputePath(H(2, 2), path, face, 0, ready), S_OK);
  EXPECT_EQ(cut.ComputePath(face, path, face, 0, ready), E_INVALIDARG);
  EXPECT_EQ(cut.ComputePath(H(2, 3), path, nullptr, 0, ready), E_INVALIDARG);
  EXPECT_EQ(Describe(grid, 5, 4, path), "N(2,0) H(2,1) H(2,2) N(3,3)");
}

TEST(SplitFacesPath, AnEdgeBesideBothEndsOfAnOpenRingClosesIt)
{
  // Four quadrangles round a square hole: the ring cut after its third spoke, then the fourth picked.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelStNode* outer[4] = {flat.Node(10, 10), flat.Node(40, 10), flat.Node(40, 40), flat.Node(10, 40)};
  VyrQelStNode* inner[4] = {flat.Node(20, 20), flat.Node(30, 20), flat.Node(30, 30), flat.Node(20, 30)};
  for (int k = 0; k < 4; ++k)
    flat.Face({outer[k], outer[(k + 1) % 4], inner[(k + 1) % 4], inner[k]});
  VyrQelStEdge* spokes[4];
  for (int k = 0; k < 4; ++k)
    spokes[k] = VyrTestJoining(outer[k], inner[k]);
  VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeEdition);
  auto* face = static_cast<VyrQelStFace*>(flat.face->GetFirst(VyrQelStTypeFace));
  VyrQelStListOfObjects path(10);
  unsigned char ready = 0;
  ASSERT_EQ(cut.ComputePath(spokes[0], path, face, 0, ready), S_OK);
  ASSERT_EQ(path.GetNumberOf(), 4);
  ASSERT_EQ(cut.ComputePath(path[2], path, face, 0, ready), S_OK);
  // Open now: an end node on either side of the three spokes.
  ASSERT_EQ(path.GetNumberOf(), 5);
  EXPECT_EQ(path[0]->GetDimension(), 0);
  EXPECT_EQ(path[4]->GetDimension(), 0);
  VyrQelStObject* fourth = nullptr;
  for (VyrQelStEdge* spoke : spokes)
    if (!path.IsIn(spoke))
      fourth = spoke;
  ASSERT_NE(fourth, nullptr);
  ASSERT_EQ(cut.ComputePath(fourth, path, face, 1, ready), S_OK);
  ASSERT_EQ(path.GetNumberOf(), 4);
  for (VyrQelStEdge* spoke : spokes)
    EXPECT_TRUE(path.IsIn(spoke));
  EXPECT_EQ(path[3], fourth);
  EXPECT_EQ(ready, 1);
}

TEST(SplitFacesPath, ARowGoesOnThroughATriangleOnlyAcrossAnEdgeStraightAheadElseEndsAtItsThirdNode)
{
  // A column of two squares capped either by a triangle whose apex stands over the middle (both far
  // edges 26.6 degrees off the row's direction: the row ends at the apex) or by a square cut along
  // a diagonal (the diagonal's centre lies straight ahead: the row crosses it and the next
  // triangle up to the top side).
  for (const bool apexCap : {true, false})
  {
    SCOPED_TRACE(apexCap ? "apex" : "diagonal");
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrQelStNode* column[4][2];
    for (int j = 0; j < (apexCap ? 3 : 4); ++j)
      for (int i = 0; i < 2; ++i)
        column[j][i] = flat.Node(10.0 + 10.0 * i, 10.0 * j);
    for (int j = 0; j < 2; ++j)
      flat.Face({column[j][0], column[j][1], column[j + 1][1], column[j + 1][0]});
    VyrQelStNode* apex = apexCap ? flat.Node(15.0, 30.0) : nullptr;
    if (apexCap)
      flat.Face({column[2][0], column[2][1], apex});
    else
    {
      flat.Face({column[2][0], column[2][1], column[3][0]});
      flat.Face({column[2][1], column[3][1], column[3][0]});
    }

    VyrQelStSplitFaces cut(flat.test.studio, VyrQelStOperatorModeEdition);
    auto* face = static_cast<VyrQelStFace*>(flat.face->GetFirst(VyrQelStTypeFace));
    VyrQelStListOfObjects path(10);
    unsigned char ready = 0;
    ASSERT_EQ(cut.ComputePath(VyrTestJoining(column[0][0], column[0][1]), path, face, 1, ready), S_OK);
    std::vector<VyrQelStObject*> expected;
    for (int j = 0; j < 3; ++j)
      expected.push_back(VyrTestJoining(column[j][0], column[j][1]));
    if (apexCap)
      expected.push_back(apex);
    else
    {
      expected.push_back(VyrTestJoining(column[2][1], column[3][0]));
      expected.push_back(VyrTestJoining(column[3][0], column[3][1]));
    }
    ASSERT_EQ(path.GetNumberOf(), static_cast<int>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_EQ(path[static_cast<int>(k)], expected[k]) << k;
  }
}

TEST(SplitFaces, ARowFromANodeInsideTheMeshLeavesATriangleAtThatNode)
{
  // Column 1 of a 3 by 4 grid cut from a node on the boundary: the quadrangle beyond the first (or
  // the last) path edge keeps one triangle at the end node, the node's side, and merges the rest
  // back into a quadrangle; the three quadrangles of the row become six.
  for (const bool fromStart : {true, false})
  {
    SCOPED_TRACE(fromStart ? "start node" : "end node");
    FlatGrid grid(3, 4);
    ASSERT_TRUE(grid.flat.IsReady());
    VyrQelExtIStPartition2D* face = grid.flat.face;
    const double area = Area(face);
    const auto before = Nodes(face);
    VyrQelStSplitFaces cut(grid.flat.test.studio, VyrQelStOperatorModeOptimization);
    VyrQelStListOfObjects path(10);
    for (int j = fromStart ? 1 : 0; j <= (fromStart ? 4 : 3); ++j)
      path.Add(VyrTestJoining(grid.at(1, j), grid.at(2, j)));
    VyrQelStNode* node = fromStart ? grid.at(1, 0) : grid.at(2, 4);
    cut.SetPath(fromStart ? node : nullptr, path, fromStart ? nullptr : node);
    ASSERT_EQ(cut.IsReadyToSplit(nullptr), 0);
    ASSERT_EQ(cut.Execute(), S_OK);
    EXPECT_EQ(VyrTestCountFaces(face, 4), 15);
    ASSERT_EQ(VyrTestCountFaces(face, 3), 1);
    const std::vector<VyrQelStNode*> made = NewNodes(face, before);
    ASSERT_EQ(made.size(), 4u);
    // The triangle: the end node, its neighbour up (or down) the column's side, and the middle
    // node of the path edge between them.
    VyrQelStNode* beside = fromStart ? grid.at(1, 1) : grid.at(2, 3);
    const double y = fromStart ? 10.0 : 30.0;
    for (VyrQelStObject* f = face->GetFirst(VyrQelStTypeFace); f; f = f->GetNext())
    {
      if (f->GetNbOfFathers() != 3)
        continue;
      VyrQelStListOfObjects composition(3);
      f->GetComposition(composition);
      EXPECT_TRUE(composition.IsIn(node));
      EXPECT_TRUE(composition.IsIn(beside));
      bool middle = false;
      for (VyrQelStNode* m : made)
        middle = middle || (composition.IsIn(m) && std::fabs(m->GetCoordinates()[1] - y) < 1e-9);
      EXPECT_TRUE(middle);
    }
    EXPECT_NEAR(Area(face), area, 1e-9 * area);
    EXPECT_GT(VyrTestSmallestArea(face, grid.flat.NormalIsUp()), 0.0);
    ExpectStudioSound(grid.studio());
  }
}
