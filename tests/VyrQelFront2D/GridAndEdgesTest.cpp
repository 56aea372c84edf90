// The bucket grid finds every front item near a place once, and the front edges measure what
// geometry says.
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DTriangle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace
{
// Points and nodes in the plane z = 0 with the normal +z, owned by the fixture.
class FrontPieces
{
public:
  VyrQelF2DFrontNode* Node(double x, double y, double z = 0.0)
  {
    auto* point = new VyrQelF2DPoint();
    const double xyz[3] = {x, y, z};
    point->SetCoordinates(xyz);
    point->Normal[2] = 1.0;
    point->Size = 1.0f;
    _points.emplace_back(point);
    _nodes.emplace_back(new VyrQelF2DFrontNode(point));
    return _nodes.back().get();
  }
  VyrQelF2DFrontEdge* Edge(VyrQelF2DFrontNode* a, VyrQelF2DFrontNode* b)
  {
    _edges.emplace_back(new VyrQelF2DFrontEdge(a, b, nullptr, static_cast<int>(_edges.size()) + 1));
    return _edges.back().get();
  }

private:
  std::vector<std::unique_ptr<VyrQelF2DPoint>> _points;
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> _nodes;
  std::vector<std::unique_ptr<VyrQelF2DFrontEdge>> _edges;
};

// A grid over the square [0, 10] x [0, 10] of the plane z = 0.
void InitializeSquare(VyrQelF2DGrid& grid, double cell)
{
  const double box[6] = {0.0, 0.0, 0.0, 10.0, 10.0, 0.0};
  const double sizes[3] = {cell, cell, cell};
  ASSERT_EQ(grid.Initialize(box, sizes, 2097152), 0);
}
}  // namespace

TEST(F2DGrid, CellsFollowTheWantedSizeWithinTheBudget)
{
  VyrQelF2DGrid fine;
  InitializeSquare(fine, 1.0);
  EXPECT_EQ(fine.Nx, 10);
  EXPECT_EQ(fine.Ny, 10);
  EXPECT_EQ(fine.Nz, 1);  // the box is flat along z

  VyrQelF2DGrid capped;
  const double box[6] = {0.0, 0.0, 0.0, 10.0, 10.0, 10.0};
  const double sizes[3] = {0.1, 0.1, 0.1};
  ASSERT_EQ(capped.Initialize(box, sizes, 1000), 0);
  EXPECT_LE(capped.Nx * capped.Ny * capped.Nz, 1000);
  EXPECT_EQ(capped.Nx, capped.Ny);
}

TEST(F2DGrid, QueriesReportEachItemOnceAndRemovalsUndoInsertions)
{
  FrontPieces pieces;
  VyrQelF2DGrid grid;
  InitializeSquare(grid, 1.0);
  VyrQelF2DFrontNode* a = pieces.Node(0.5, 0.5);
  VyrQelF2DFrontNode* b = pieces.Node(9.5, 0.5);
  VyrQelF2DFrontNode* onFace = pieces.Node(2.0, 0.5);
  VyrQelF2DFrontEdge* longEdge = pieces.Edge(a, b);  // spans ten cells
  for (VyrQelF2DFrontNode* node : {a, b, onFace})
    ASSERT_EQ(grid.InsertNode(node), 0);
  ASSERT_EQ(grid.InsertEdge(longEdge), 0);

  const double centre[3] = {1.0, 0.5, 0.0};
  int count = 0;
  VyrQelF2DFrontNode** nodes = nullptr;
  ASSERT_EQ(grid.FindNodes(centre, 1.0, count, nodes), 0);
  const std::unique_ptr<VyrQelF2DFrontNode*[]> ownedNodes(nodes);
  EXPECT_EQ(count, 2);  // a, and the node exactly on the cube's face

  const double everywhere[3] = {5.0, 0.5, 0.0};
  VyrQelF2DFrontEdge** edges = nullptr;
  ASSERT_EQ(grid.FindEdges(everywhere, 5.0, count, edges), 0);
  const std::unique_ptr<VyrQelF2DFrontEdge*[]> ownedEdges(edges);
  EXPECT_EQ(count, 1);

  FrontPieces others;
  VyrQelF2DFrontNode* stranger = others.Node(3.5, 3.5);
  EXPECT_EQ(grid.RemoveNode(stranger), 1);
  EXPECT_EQ(grid.RemoveNode(onFace), 0);
  EXPECT_EQ(grid.RemoveNode(onFace), 1);
  EXPECT_EQ(grid.RemoveEdge(longEdge), 0);
  ASSERT_EQ(grid.FindEdges(everywhere, 5.0, count, edges), 0);
  delete[] edges;
  EXPECT_EQ(count, 0);

  const double outside[3] = {20.0, 0.0, 0.0};
  EXPECT_EQ(grid.InsertNode(pieces.Node(outside[0], outside[1])), 1);
}

// Nodes and edges move the way the front moves them: taken out, moved, put back. After every edit
// the searches answer what a look at every live node and edge answers, and in the order of the cells
// (z, y, x) and within a cell newest first.
TEST(F2DGrid, SearchesFollowEveryMoveBetweenRemovalAndInsertion)
{
  FrontPieces pieces;
  VyrQelF2DGrid grid;
  InitializeSquare(grid, 1.0);
  std::vector<VyrQelF2DFrontNode*> nodes;
  for (int i = 0; i < 40; ++i)
    nodes.push_back(pieces.Node(0.25 * i, std::fmod(0.73 * i, 10.0)));
  std::vector<VyrQelF2DFrontEdge*> edges;
  for (int i = 0; i + 1 < 40; i += 2)
    edges.push_back(pieces.Edge(nodes[i], nodes[i + 1]));
  std::vector<VyrQelF2DFrontNode*> inGrid;  // oldest first
  std::vector<VyrQelF2DFrontEdge*> edgesInGrid;
  for (VyrQelF2DFrontNode* node : nodes)
  {
    ASSERT_EQ(grid.InsertNode(node), 0);
    inGrid.push_back(node);
  }
  for (VyrQelF2DFrontEdge* edge : edges)
  {
    ASSERT_EQ(grid.InsertEdge(edge), 0);
    edgesInGrid.push_back(edge);
  }

  auto cellOf = [&grid](const double* xyz) {
    const int i = std::clamp(static_cast<int>(xyz[0] / grid.CellSize[0]), 0, grid.Nx - 1);
    const int j = std::clamp(static_cast<int>(xyz[1] / grid.CellSize[1]), 0, grid.Ny - 1);
    return j * grid.Nx + i;
  };
  auto expectSameAsALook = [&](const double centre[3], double halfWidth) {
    SCOPED_TRACE(testing::Message() << "at " << centre[0] << " " << centre[1] << " within " << halfWidth);
    const double cube[6] = {centre[0] - halfWidth, centre[1] - halfWidth, centre[2] - halfWidth,
                            centre[0] + halfWidth, centre[1] + halfWidth, centre[2] + halfWidth};
    // Nodes: those inside the cube, by cell, newest first within a cell.
    std::vector<std::pair<int, int>> expected;
    for (int k = 0; k < static_cast<int>(inGrid.size()); ++k)
    {
      const double* xyz = inGrid[k]->Point->GetCoordinates();
      if (xyz[0] >= cube[0] && xyz[0] <= cube[3] && xyz[1] >= cube[1] && xyz[1] <= cube[4] &&
          xyz[2] >= cube[2] && xyz[2] <= cube[5])
        expected.emplace_back(cellOf(xyz), -k);
    }
    std::sort(expected.begin(), expected.end());
    int count = 0;
    VyrQelF2DFrontNode** found = nullptr;
    ASSERT_EQ(grid.FindNodes(centre, halfWidth, count, found), 0);
    const std::unique_ptr<VyrQelF2DFrontNode*[]> ownedNodes(found);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int n = 0; n < count; ++n)
      EXPECT_EQ(found[n], inGrid[-expected[n].second]);

    // Edges: those whose live box meets the cube, each once.
    std::vector<VyrQelF2DFrontEdge*> meeting;
    for (VyrQelF2DFrontEdge* edge : edgesInGrid)
    {
      const double* box = edge->Box;
      if (box[0] <= cube[3] && cube[0] <= box[3] && box[1] <= cube[4] && cube[1] <= box[4] && box[2] <= cube[5] &&
          cube[2] <= box[5])
        meeting.push_back(edge);
    }
    VyrQelF2DFrontEdge** near = nullptr;
    ASSERT_EQ(grid.FindEdges(centre, halfWidth, count, near), 0);
    const std::unique_ptr<VyrQelF2DFrontEdge*[]> ownedEdges(near);
    std::vector<VyrQelF2DFrontEdge*> got(near, near + count);
    std::sort(got.begin(), got.end());
    std::sort(meeting.begin(), meeting.end());
    EXPECT_EQ(got, meeting);
  };
  auto lookEverywhere = [&] {
    for (double x = 0.5; x < 10.0; x += 1.5)
      for (double y = 0.5; y < 10.0; y += 2.5)
        for (double halfWidth : {0.3, 1.0, 2.7})
        {
          const double centre[3] = {x, y, 0.0};
          expectSameAsALook(centre, halfWidth);
        }
  };
  lookEverywhere();

  // Each edit moves a node to another cell: its edge goes out first and comes back with its new box.
  for (int step = 0; step < 12; ++step)
  {
    VyrQelF2DFrontNode* node = nodes[(7 * step) % nodes.size()];
    VyrQelF2DFrontEdge* edge = edges[((7 * step) % nodes.size()) / 2];
    const double* at = node->Point->GetCoordinates();
    const double before[3] = {at[0], at[1], at[2]};
    const double moved[3] = {std::fmod(3.1 * step + 1.3, 10.0), std::fmod(2.3 * step + 4.1, 10.0), 0.0};
    // A wide look just before each edit, a narrow one inside it just after.
    expectSameAsALook(before, 2.7);
    ASSERT_EQ(grid.RemoveEdge(edge), 0);
    ASSERT_EQ(grid.RemoveNode(node), 0);
    std::erase(inGrid, node);
    std::erase(edgesInGrid, edge);
    expectSameAsALook(before, 0.5);
    expectSameAsALook(moved, 2.7);
    node->Point->SetCoordinates(moved);
    edge->UpdateGeometry();
    ASSERT_EQ(grid.InsertNode(node), 0);
    ASSERT_EQ(grid.InsertEdge(edge), 0);
    inGrid.push_back(node);
    edgesInGrid.push_back(edge);
    expectSameAsALook(moved, 0.5);
    lookEverywhere();
  }
}

TEST(F2DGrid, TrianglesAreFoundByTheirBoxes)
{
  VyrQelF2DGrid grid;
  InitializeSquare(grid, 1.0);
  VyrQelF2DPoint corners[3];
  const double xyz[3][3] = {{1.0, 1.0, 0.0}, {4.0, 1.0, 0.0}, {1.0, 4.0, 0.0}};
  for (int i = 0; i < 3; ++i)
    corners[i].SetCoordinates(xyz[i]);
  VyrQelF2DTriangle triangle(&corners[0], &corners[1], &corners[2]);
  EXPECT_DOUBLE_EQ(triangle.Normal[2], 9.0);  // twice the area, along +z
  ASSERT_EQ(grid.InsertTriangle(&triangle), 0);

  const float near[6] = {3.5f, 3.5f, 0.0f, 5.0f, 5.0f, 0.0f};
  int count = 0;
  VyrQelF2DTriangle** found = nullptr;
  ASSERT_EQ(grid.FindTriangles(near, count, found), 0);
  delete[] found;
  EXPECT_EQ(count, 1);  // the boxes meet, although the triangle ends before
  const float far[6] = {6.0f, 6.0f, 0.0f, 7.0f, 7.0f, 0.0f};
  ASSERT_EQ(grid.FindTriangles(far, count, found), 0);
  delete[] found;
  EXPECT_EQ(count, 0);
  EXPECT_EQ(grid.RemoveTriangle(&triangle), 0);
}

TEST(F2DFrontEdge, MeasuresOfSegments)
{
  FrontPieces pieces;
  VyrQelF2DFrontNode* a = pieces.Node(0.0, 0.0);
  VyrQelF2DFrontNode* b = pieces.Node(4.0, 0.0);
  VyrQelF2DFrontEdge* edge = pieces.Edge(a, b);
  EXPECT_DOUBLE_EQ(edge->GetLength(), 4.0);
  EXPECT_DOUBLE_EQ(edge->GetRelativeLength(), 4.0);
  // The unmeshed region lies to the left of a counterclockwise boundary.
  EXPECT_NEAR(edge->Inward[1], 1.0, 1e-15);

  EXPECT_DOUBLE_EQ(edge->GetDistanceToNode(pieces.Node(1.0, 3.0)), 3.0);
  EXPECT_EQ(edge->GetDistanceToNode(pieces.Node(5.0, 3.0)), DBL_MAX);  // projects beyond B

  VyrQelF2DFrontEdge* above = pieces.Edge(pieces.Node(2.0, 1.0, 2.0), pieces.Node(2.0, -1.0, 2.0));
  EXPECT_DOUBLE_EQ(edge->GetDistanceToEdge(above, 0.0), 2.0);
  VyrQelF2DFrontEdge* parallel = pieces.Edge(pieces.Node(0.0, 1.0), pieces.Node(4.0, 1.0));
  EXPECT_EQ(edge->GetDistanceToEdge(parallel, 0.0), DBL_MAX);

  VyrQelF2DFrontEdge* sharing = pieces.Edge(b, pieces.Node(4.0, 0.5));
  VyrQelF2DFrontEdge* candidates[] = {sharing, above};
  double distance = 0.0;
  EXPECT_EQ(edge->FindNearestEdge(2, candidates, 0.0, distance), above);  // an edge sharing B is skipped
  EXPECT_DOUBLE_EQ(distance, 2.0);
}

// The searches right after a wide one answer as any search does: a grid laid out again holds no node,
// a cube turned inside out holds none, and a place or a width that is not finite is refused.
TEST(F2DGrid, SearchesAfterAWideOneAtTheEdges)
{
  FrontPieces pieces;
  VyrQelF2DGrid grid;
  InitializeSquare(grid, 1.0);
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(grid.InsertNode(pieces.Node(4.0 + 0.2 * i, 5.0)), 0);
  const double centre[3] = {5.0, 5.0, 0.0};
  int count = 0;
  VyrQelF2DFrontNode** found = nullptr;
  auto search = [&](const double at[3], double halfWidth) {
    delete[] found;
    found = nullptr;
    count = -1;
    return grid.FindNodes(at, halfWidth, count, found);
  };
  ASSERT_EQ(search(centre, 1.0), 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(search(centre, -0.5), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(search(centre, std::nan("")), 1);
  EXPECT_EQ(search(centre, HUGE_VAL), 1);
  const double nowhere[3] = {std::nan(""), 5.0, 0.0};
  EXPECT_EQ(search(nowhere, 0.5), 1);
  ASSERT_EQ(search(centre, 0.5), 0);
  EXPECT_EQ(count, 5);  // 4.6 to 5.4

  InitializeSquare(grid, 1.0);
  EXPECT_EQ(search(centre, 0.5), 0);
  EXPECT_EQ(count, 0);
  delete[] found;
}

// The edges that end at a node come out as the search around the node finds them, in the same order
// (the first cell of the search that holds each, newest first there): at a corner of four cells, by
// a cell's side and inside a cell, while edges go in and out, go in twice, and their ends move; and
// still once an edge leaves only some of its cells.
TEST(F2DGrid, TheEdgesEndingAtANodeComeOutAsTheSearchAroundItFindsThem)
{
  FrontPieces pieces;
  VyrQelF2DGrid grid;
  InitializeSquare(grid, 1.0);
  const double hubs[3][2] = {{5.0, 5.0}, {2.0004, 3.5}, {7.5, 7.5}};
  const double spokes[6][2] = {{1.5, 0.2}, {-0.7, 1.1}, {-1.2, -0.4}, {0.3, -2.1}, {0.9, 0.9}, {-0.2, 0.6}};
  std::vector<VyrQelF2DFrontNode*> nodes;
  std::vector<VyrQelF2DFrontEdge*> edges;
  for (const auto& hub : hubs)
  {
    VyrQelF2DFrontNode* centre = pieces.Node(hub[0], hub[1]);
    nodes.push_back(centre);
    for (int s = 0; s < 6; ++s)
    {
      VyrQelF2DFrontNode* spoke = pieces.Node(hub[0] + spokes[s][0], hub[1] + spokes[s][1]);
      nodes.push_back(spoke);
      // Most spokes run into the hub, one out of it.
      edges.push_back(s == 3 ? pieces.Edge(centre, spoke) : pieces.Edge(spoke, centre));
    }
  }
  std::vector<int> live(edges.size(), 0);  // how many times each edge is in the grid
  int checked = 0;
  int ordered = 0;  // answers of more than one edge
  auto expectAsTheSearch = [&](const char* after) {
    SCOPED_TRACE(after);
    for (VyrQelF2DFrontNode* node : nodes)
    {
      const double halfWidth = 0.001 * node->Point->Size;
      int count = 0;
      VyrQelF2DFrontEdge** found = nullptr;
      ASSERT_EQ(grid.FindEdges(node->Point->GetCoordinates(), halfWidth, count, found), 0);
      const std::unique_ptr<VyrQelF2DFrontEdge*[]> owned(found);
      std::vector<VyrQelF2DFrontEdge*> expected;
      std::copy_if(found, found + count, std::back_inserter(expected),
                   [node](const VyrQelF2DFrontEdge* edge) { return edge->End == node; });
      std::span<VyrQelF2DFrontEdge* const> incoming;
      ASSERT_EQ(grid.FindIncomingEdges(node, halfWidth, incoming), 0);
      EXPECT_EQ(std::vector<VyrQelF2DFrontEdge*>(incoming.begin(), incoming.end()), expected);
      ++checked;
      ordered += expected.size() > 1 ? 1 : 0;
    }
  };
  auto insert = [&](std::size_t e) {
    ASSERT_EQ(grid.InsertEdge(edges[e]), 0);
    ++live[e];
  };
  auto remove = [&](std::size_t e) {
    ASSERT_EQ(grid.RemoveEdge(edges[e]), 0);
    --live[e];
  };

  for (std::size_t e = 0; e < edges.size(); ++e)
    insert((5 * e + 3) % edges.size());
  expectAsTheSearch("every edge in, out of order");
  for (std::size_t e = 0; e < edges.size(); e += 3)
  {
    remove(e);
    insert(e);
  }
  expectAsTheSearch("every third edge out and in again, now the newest");
  insert(1);
  insert(7);
  expectAsTheSearch("two edges in twice");
  remove(1);
  expectAsTheSearch("one of them out once");
  remove(14);
  remove(15);
  expectAsTheSearch("two edges out");
  // The corner hub moves by a cell's side, its edges out first and back with their new boxes.
  std::vector<std::size_t> atHub;
  for (std::size_t e = 0; e < edges.size(); ++e)
    if (live[e] > 0 && (edges[e]->Start == nodes[0] || edges[e]->End == nodes[0]))
      atHub.push_back(e);
  for (std::size_t e : atHub)
    while (live[e] > 0)
      remove(e);
  const double moved[3] = {5.9995, 5.0, 0.0};
  nodes[0]->Point->SetCoordinates(moved);
  for (std::size_t e : atHub)
  {
    edges[e]->UpdateGeometry();
    insert(e);
  }
  expectAsTheSearch("the corner hub moved next to a cell's side");
  // A spoke moves across a cell's side while its edge stays in: the edge then leaves only the cells
  // of its new box, and the side hub's search still meets it in the cell it stays in.
  ASSERT_EQ(edges[7]->Start, nodes[9]);
  const double across[3] = {2.3, 4.6, 0.0};
  nodes[9]->Point->SetCoordinates(across);
  edges[7]->UpdateGeometry();
  EXPECT_EQ(grid.RemoveEdge(edges[7]), 0);
  expectAsTheSearch("an edge taken out of only some of its cells");
  EXPECT_EQ(checked, 7 * static_cast<int>(nodes.size()));
  EXPECT_GT(ordered, 0);
}
