// Contours, layers, curves and domains of small face sets built in code.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Follows the partition's own chain of faces, so the list keeps the partition's order, which a
// test relies on when it picks a face by position. The exception is compared by pointer, and the
// default nullptr leaves nothing out, since no face in the loop is null.
VyrQelStListOfObjects Faces(VyrIQelStPartition* partition, const VyrQelStObject* except = nullptr)
{
  // The 10 is no upper limit: the 4 x 4 grid below puts 16 faces into this list.
  VyrQelStListOfObjects faces(10);
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face != except)
      faces.Add(face);
  return faces;
}

// Reads the first two fathers of a without checking their number, so a must be an edge, whose
// fathers are its two nodes. The edges meet as soon as b has either of them as a father.
bool ShareANode(const VyrQelStObject* a, const VyrQelStObject* b)
{
  return b->IsAFather(a->GetFathers()[0]) || b->IsAFather(a->GetFathers()[1]);
}

// Each edge of the contour meets the next, the last meeting the first.
void ExpectClosed(const VyrQelStListOfObjects& edges, int begin, int end)
{
  // The end is exclusive, as in the starts arrays. The last edge wraps to begin and not to 0: for
  // a contour from 12 to 16, edge 15 is compared with edge 12.
  for (int i = begin; i < end; ++i)
    EXPECT_TRUE(ShareANode(edges[i], edges[i + 1 < end ? i + 1 : begin])) << "edge " << i;
}
}  // namespace

TEST(Contours, AQuadrangleIsBoundedByItsFourEdgesAndCorners)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> corners = test.MakeQuadGrid(face, 1, 1);
  VyrQelStListOfObjects faces = Faces(face);

  VyrQelStListOfObjects edges(10);
  int count = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelStComputeEdgesContour(test.studio, faces, edges, count, starts, 0, 0), S_OK);
  // The array is the caller's to free with delete[]. It is taken over before the next ASSERT,
  // which would leave the test and leak it; starts stays usable as a plain pointer.
  std::unique_ptr<int[]> releaseEdges(starts);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(starts[0], 0);
  // There is one more start than there are contours, and contour c runs from starts[c] up to
  // starts[c + 1]. One contour of four edges therefore gives 0 and 4.
  EXPECT_EQ(starts[1], 4);
  ExpectClosed(edges, 0, 4);

  VyrQelStListOfObjects nodes(10);
  int nodeCount = 0;
  int* nodeStarts = nullptr;
  ASSERT_EQ(VyrQelStComputeContours(test.studio, faces, nodes, nodeCount, nodeStarts, 0, 0), S_OK);
  std::unique_ptr<int[]> releaseNodes(nodeStarts);
  ASSERT_EQ(nodeCount, 1);
  ASSERT_EQ(nodes.GetNumberOf(), 4);
  EXPECT_EQ(nodeStarts[1], 4);
  for (VyrQelStNode* corner : corners)
    EXPECT_TRUE(nodes.IsIn(corner));

  // A single edge as a contour gives its two nodes.
  VyrQelStListOfObjects one(1);
  one.Add(edges[0]);
  // The same layout serves as input: one contour that runs from edge 0 up to, but not including,
  // edge 1.
  const int oneStarts[] = {0, 1};
  int* oneNodes = nullptr;
  // The node list still holds the four corners of the previous call. A count of 2 afterwards, and
  // not 6, shows that the call replaces the content.
  ASSERT_EQ(VyrQelStComputeNodesContour(test.studio, one, 1, oneStarts, nodes, nodeCount, oneNodes), S_OK);
  std::unique_ptr<int[]> releaseOne(oneNodes);
  EXPECT_EQ(nodes.GetNumberOf(), 2);

  EXPECT_EQ(VyrQelStComputeEdgesContour(nullptr, faces, edges, count, starts, 0, 0), E_INVALIDARG);
  VyrQelStListOfObjects none(1);
  // No face at all is S_FALSE and not an error, and starts comes back null. The call may overwrite
  // the old pointer but must not free it, because releaseEdges still owns that array.
  EXPECT_EQ(VyrQelStComputeEdgesContour(test.studio, none, edges, count, starts, 0, 0), S_FALSE);
  EXPECT_EQ(starts, nullptr);
}

TEST(Contours, AFaceSetWithAHoleHasTwoClosedContours)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 3);
  // Leave the centre square out.
  VyrQelStObject* centre = face->GetFirst(VyrQelStTypeFace);
  // Four steps from the first of nine faces lead to the fifth, which is the middle one when the
  // grid is numbered row by row or column by column.
  for (int i = 0; i < 4; ++i)
    centre = centre->GetNext();
  VyrQelStListOfObjects faces = Faces(face, centre);
  ASSERT_EQ(faces.GetNumberOf(), 8);

  VyrQelStListOfObjects edges(10);
  int count = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelStComputeEdgesContour(test.studio, faces, edges, count, starts, 0, 0), S_OK);
  std::unique_ptr<int[]> release(starts);
  ASSERT_EQ(count, 2);
  // The outer boundary has 4 x 3 = 12 edges and the hole has 4. The other 8 of the grid's 24 edges
  // lie between two kept faces and belong to no contour.
  EXPECT_EQ(edges.GetNumberOf(), 16);
  std::vector<int> lengths;
  for (int c = 0; c < count; ++c)
  {
    lengths.push_back(starts[c + 1] - starts[c]);
    // Each contour must close on itself, so it is checked over its own range; a single pass over
    // all 16 edges would compare the end of one contour with the start of the other.
    ExpectClosed(edges, starts[c], starts[c + 1]);
  }
  EXPECT_EQ(lengths[0] + lengths[1], 16);
  // Whether the outer contour or the hole comes first is left open, so both orders are accepted.
  EXPECT_TRUE((lengths[0] == 12 && lengths[1] == 4) || (lengths[0] == 4 && lengths[1] == 12));
}

TEST(Contours, AnEdgeOfThreeFacesCannotBeContoured)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  // Three triangles stand on the edge between a and b: two in the plane, on opposite sides, and a
  // third rising out of it. The first two run along the edge in opposite directions, and the third
  // repeats the direction of the first.
  test.AddFace(face, {a, b, test.AddNode(face, 0.5, 1)});
  test.AddFace(face, {b, a, test.AddNode(face, 0.5, -1)});
  test.AddFace(face, {a, b, test.AddNode(face, 0.5, 0, 1)});
  VyrQelStListOfObjects faces = Faces(face);
  VyrQelStListOfObjects edges(10);
  int count = 0;
  int* starts = nullptr;
  EXPECT_EQ(VyrQelStComputeEdgesContour(test.studio, faces, edges, count, starts, 0, 0), E_UNEXPECTED);
  // The call is expected to fail, so no owner was set up for the array. Deleting a null pointer is
  // harmless, which covers a failure that hands nothing back.
  delete[] starts;

  // Beyond the shared edge, the non-manifold flag finds no neighbour.
  VyrQelStListOfObjects neighbours(10);
  // With the last argument 0, both other triangles on the shared edge count as neighbours of the
  // first.
  ASSERT_EQ(GetAllSameTypeAdjacentObjects(faces[0], neighbours, 0, 0), S_OK);
  EXPECT_EQ(neighbours.GetNumberOf(), 2);
  // With 1, an edge of three faces is not crossed, and the first triangle's other two edges have
  // no second face. The list held two faces before, so the 0 also shows that it is emptied.
  ASSERT_EQ(GetAllSameTypeAdjacentObjects(faces[0], neighbours, 0, 1), S_OK);
  EXPECT_EQ(neighbours.GetNumberOf(), 0);
}

TEST(Contours, LayersOfAGridGrowFromItsBoundaryInwards)
{
  struct Case
  {
    int n;
    // Expected first index of each layer, closed by the total. For n = 4 the rings hold 16, 8 and
    // 1 nodes, which gives 0, 16, 24 and 25.
    std::vector<int> starts;
  };
  // An n x n grid: the boundary ring of 4n nodes, then rings of 4(n - 2), ... to the centre.
  const Case cases[] = {{2, {0, 8, 9}}, {3, {0, 12, 16}}, {4, {0, 16, 24, 25}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.n);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    test.MakeQuadGrid(face, c.n, c.n);
    VyrQelStListOfObjects faces = Faces(face);
    // A null table asks the function to make one, which the test then owns, like the starts array.
    VyrQelHashPTab* table = nullptr;
    int nbLayers = 0;
    int* starts = nullptr;
    ASSERT_EQ(VyrQelStComputeLayerNodes(test.studio, faces, table, nbLayers, starts), S_OK);
    std::unique_ptr<VyrQelHashPTab> releaseTable(table);
    std::unique_ptr<int[]> releaseStarts(starts);
    // A mismatch must end the test here, because the loop below reads both arrays up to and
    // including index nbLayers.
    ASSERT_EQ(nbLayers + 1, static_cast<int>(c.starts.size()));
    for (int k = 0; k <= nbLayers; ++k)
      EXPECT_EQ(starts[k], c.starts[static_cast<std::size_t>(k)]) << "layer " << k;
    // The layers together hold each grid node once: 25 nodes for n = 4, the same as the last
    // start.
    EXPECT_EQ(table->Size(), (c.n + 1) * (c.n + 1));
  }

  // A table given again is emptied first; faces without contour (a closed surface) have no layers.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  VyrQelStListOfObjects faces = Faces(face);
  VyrQelHashPTab* table = nullptr;
  int nbLayers = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelStComputeLayerNodes(test.studio, faces, table, nbLayers, starts), S_OK);
  std::unique_ptr<VyrQelHashPTab> releaseTable(table);
  // The next call hands back a new array through the same pointer, so the first one is freed now.
  // The table is kept, because passing it in again is what is tested.
  delete[] starts;
  ASSERT_EQ(VyrQelStComputeLayerNodes(test.studio, faces, table, nbLayers, starts), S_OK);
  std::unique_ptr<int[]> releaseStarts(starts);
  EXPECT_EQ(table->Size(), 9);
  // The table is refilled in place. Had the function put another one in its stead, releaseTable
  // would own the wrong object.
  EXPECT_EQ(releaseTable.get(), table);

  VyrQelExtIStPartition2D* closed = test.AddFacePartition(2);
  VyrQelStNode* a = test.AddNode(closed, 0, 0, 0);
  VyrQelStNode* b = test.AddNode(closed, 1, 0, 0);
  VyrQelStNode* c = test.AddNode(closed, 0, 1, 0);
  VyrQelStNode* d = test.AddNode(closed, 0, 0, 1);
  // The four triangles close a tetrahedron. Each of its six edges belongs to two of them, run
  // through in opposite directions, so none is left to form a boundary.
  for (const std::vector<VyrQelStNode*>& corners :
       {std::vector<VyrQelStNode*>{a, c, b}, {a, b, d}, {b, c, d}, {c, a, d}})
    test.AddFace(closed, corners);
  VyrQelStListOfObjects surface = Faces(closed);
  int* none = nullptr;
  // Failure still resets the outputs: the table held the 9 nodes of the grid and comes back empty,
  // and the layer count drops to 0.
  EXPECT_EQ(VyrQelStComputeLayerNodes(test.studio, surface, table, nbLayers, none), E_FAIL);
  EXPECT_EQ(nbLayers, 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(table->Size(), 0);
}

TEST(Contours, DomainsAreTheConnectedGroupsAndTheLastListedComesFirst)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* left = test.AddFacePartition(1);
  test.MakeQuadGrid(left, 2, 1);
  VyrQelExtIStPartition2D* right = test.AddFacePartition(2);
  std::vector<VyrQelStNode*> nodes;
  // The comparisons count as 0 or 1, which gives the corners (5,0), (6,0), (6,1) and (5,1), a unit
  // square that touches nothing of the left grid.
  for (int i = 0; i < 4; ++i)
    nodes.push_back(test.AddNode(right, 5 + (i == 1 || i == 2), i >= 2));
  VyrQelStFace* lone = test.AddFace(right, nodes);

  VyrQelStListOfObjects objects = Faces(left);
  objects.Add(lone);
  int count = 0;
  int* starts = nullptr;
  ASSERT_EQ(SortObjectsByDomains(test.studio, objects, count, starts, 0, 0), S_OK);
  std::unique_ptr<int[]> release(starts);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(starts[0], 0);
  // The lone square was added last yet takes index 0. Its domain has one face and the strip's has
  // two, hence the starts 0, 1 and 3.
  EXPECT_EQ(starts[1], 1);
  EXPECT_EQ(starts[2], 3);
  EXPECT_EQ(objects[0], lone);

  VyrQelStListOfObjects empty(1);
  int* none = nullptr;
  // An empty list is plain S_OK here, unlike the edge contour, which answers S_FALSE for it.
  EXPECT_EQ(SortObjectsByDomains(test.studio, empty, count, none, 0, 0), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(none, nullptr);

  // The neighbours of a grid corner are the two nodes along its edges.
  VyrQelStListOfObjects neighbours(10);
  // The corner's square has a third other node, the one diagonally opposite. It shares no edge
  // with the corner and must not be counted.
  ASSERT_EQ(GetAllSameTypeAdjacentObjects(left->GetFirst(VyrQelStTypeNode), neighbours, 1, 0), S_OK);
  EXPECT_EQ(neighbours.GetNumberOf(), 2);
}

TEST(Contours, BoundaryEdgesAreChainedIntoOneCurveAroundTheirFace)
{
  // A 2 x 1 strip whose boundary edges lie in one edge partition bounding the face partition.
  VyrTestStudio test;
  auto* loop = new VyrQelExtIStPartition1D();
  loop->SetTag(1);
  loop->Initialize(test.studio, 0, nullptr, nullptr);
  loop->Release();
  VyrIQelStPartition* fathers[1] = {loop};
  int orientations[1] = {1};
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(2);
  face->Initialize(test.studio, 1, fathers, orientations);
  face->Release();
  std::vector<VyrQelStNode*> n;
  // Nodes are numbered row by row: 0 to 2 along the bottom and 3 to 5 along the top.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      n.push_back(test.AddNode(loop, i, j));
  const int ring[] = {0, 1, 2, 5, 4, 3};
  for (int k = 0; k < 6; ++k)
    test.EdgeBetween(loop, n[ring[k]], n[ring[(k + 1) % 6]]);
  // The edge between the two squares lies inside the strip, so it belongs to the face partition
  // and not to the boundary.
  test.EdgeBetween(face, n[1], n[4]);
  // Builds a face on edges that exist already, looked up by their pair of nodes. The ring and the
  // middle edge must therefore be made first. The result stays null if no face is created.
  auto faceOn = [&](std::vector<VyrQelStNode*> corners) {
    std::vector<VyrQelStEdge*> edges;
    for (std::size_t k = 0; k < corners.size(); ++k)
    {
      VyrQelStObject* pair[2] = {corners[k], corners[(k + 1) % corners.size()]};
      edges.push_back(VyrQelStEdge::Find(2, pair, nullptr));
    }
    VyrQelStFace* made = nullptr;
    face->CreateFace(static_cast<int>(edges.size()), edges.data(), made);
    return made;
  };
  ASSERT_NE(faceOn({n[0], n[1], n[4], n[3]}), nullptr);
  ASSERT_NE(faceOn({n[1], n[2], n[5], n[4]}), nullptr);

  VyrQelStListOfObjects boundary(10);
  for (VyrQelStObject* edge = loop->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    boundary.Add(edge);
  ASSERT_EQ(boundary.GetNumberOf(), 6);
  // Turns the list round so that the sort does not simply receive the partition's own order.
  boundary.Invert();
  int count = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelStSortObjectsByCurves(test.studio, boundary, count, starts), S_OK);
  std::unique_ptr<int[]> release(starts);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(boundary.GetNumberOf(), 6);
  ExpectClosed(boundary, 0, 6);

  // With a second face partition on the edge partition, the curve runs around the one that does not
  // own the edges' faces, while it is not meshed yet, even when the owner is not fully meshed either;
  // once it is, no face is left to run around and every edge stays a curve of its own.
  VyrQelExtIStPartition2D* other = test.AddFacePartition(3, loop);
  ASSERT_NE(other, nullptr);
  face->SetMeshState(VyrQelStMeshIncomplete);
  // The unmeshed pass must come first: the second pass marks the other partition as meshed, and
  // nothing sets it back.
  for (const bool meshed : {false, true})
  {
    SCOPED_TRACE(meshed);
    if (meshed)
      other->SetMeshState(VyrQelStMeshMeshed);
    ASSERT_NE(face->GetMeshState(), VyrQelStMeshMeshed);
    ASSERT_EQ(VyrQelStSortObjectsByCurves(test.studio, boundary, count, starts), S_OK);
    // Every call hands back a fresh array, so each pass owns its own; the array of the first sort
    // stays with release.
    std::unique_ptr<int[]> again(starts);
    ASSERT_EQ(boundary.GetNumberOf(), 6);
    EXPECT_EQ(count, meshed ? 6 : 1);
  }
}

TEST(Contours, ACurveEndingInsideTheFacesIsWalkedOutAndBack)
{
  // A 2 x 2 grid whose edge from the middle of the bottom side to the centre lies on a curve.
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(2);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1, line);
  std::vector<VyrQelStNode*> grid;
  // The nodes at (1,0) and (1,1) go on the line partition because they are the ends of the curve's
  // edge; the other seven belong to the face partition.
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i)
      grid.push_back(test.AddNode(i == 1 && j <= 1 ? static_cast<VyrQelExtIStPartition*>(line) : face, i, j));
  auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * 3 + i)]; };
  VyrQelStEdge* curve = test.EdgeBetween(line, at(1, 0), at(1, 1));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      test.AddFace(face, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  // The squares on both sides must share this very edge. Only then is it an inner edge that the
  // contour would pass over if it did not lie on a curve.
  ASSERT_EQ(curve->GetNbOfSons(), 2);
  VyrQelStListOfObjects faces = Faces(face);

  // The eight boundary edges and the curve, which is taken twice in a row.
  VyrQelStListOfObjects edges(10);
  int count = 0;
  int* starts = nullptr;
  // The 1 makes edges on a curve part of the contour although they have a face on either side. The
  // walk goes in along one side and out along the other: 8 + 2 = 10 edges.
  ASSERT_EQ(VyrQelStComputeEdgesContour(test.studio, faces, edges, count, starts, 1, 0), S_OK);
  std::unique_ptr<int[]> releaseEdges(starts);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(edges.GetNumberOf(), 10);
  int curveAt = -1;
  for (int i = 0; i < edges.GetNumberOf() && curveAt < 0; ++i)
    if (edges[i] == curve)
      curveAt = i;
  ASSERT_GE(curveAt, 0);
  // The two passes must not be split between the end and the start of the list, or the next index
  // would be out of range.
  ASSERT_LT(curveAt + 1, edges.GetNumberOf());
  EXPECT_EQ(edges[curveAt + 1], curve);

  // As nodes: the curve's inner end stands twice in a row, its outer end once before and once after.
  VyrQelStListOfObjects nodes(10);
  int nodeCount = 0;
  int* nodeStarts = nullptr;
  ASSERT_EQ(VyrQelStComputeContours(test.studio, faces, nodes, nodeCount, nodeStarts, 1, 0), S_OK);
  std::unique_ptr<int[]> releaseNodes(nodeStarts);
  // Eight boundary nodes, the curve's outer end a second time and the centre twice make 11, one
  // more than the 10 edges.
  ASSERT_EQ(nodes.GetNumberOf(), 11);
  int centreAt = -1;
  int centres = 0;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    if (nodes[i] == at(1, 1))
    {
      // Keeps the first position at which the centre is found, while the counter goes on to find
      // the second.
      centreAt = centreAt < 0 ? i : centreAt;
      ++centres;
    }
  ASSERT_EQ(centres, 2);
  ASSERT_GT(centreAt, 0);
  EXPECT_EQ(nodes[centreAt + 1], at(1, 1));
  EXPECT_EQ(nodes[centreAt - 1], at(1, 0));
  EXPECT_EQ(nodes[centreAt + 2], at(1, 0));
}
