// The full split into quadrangles: a face of n corners gives n quadrangles, the mesh stays sound
// and keeps its area, and a split that cannot be made leaves the partition empty.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrStudioValidator.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTestViewer.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
int CountFaces(VyrIQelStPartition* partition, int corners)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->GetNbOfFathers() == corners)
      ++count;
  return count;
}

// The faces of the partition that the studio's export writes.
int CountExportable(VyrIQelStPartition* partition)
{
  int count = 0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    if (face->IsExported())
      ++count;
  return count;
}

// An nx x ny grid of unit squares in a face partition bounded by one edge partition that holds
// the boundary nodes and edges, so that the face partition reads as fully meshed.
VyrQelExtIStPartition2D* BoundedGrid(VyrTestStudio& test, int nx, int ny, std::vector<VyrQelStNode*>& nodes)
{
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
  auto onBoundary = [&](int i, int j) { return i == 0 || j == 0 || i == nx || j == ny; };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      nodes.push_back(test.AddNode(onBoundary(i, j) ? static_cast<VyrQelExtIStPartition*>(loop) : face, i, j));
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  auto edge = [&](int i, int j, int k, int l) {
    const bool boundary = (i == k && (i == 0 || i == nx)) || (j == l && (j == 0 || j == ny));
    test.EdgeBetween(boundary ? static_cast<VyrQelExtIStPartition*>(loop) : face, at(i, j), at(k, l));
  };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
    {
      if (i < nx)
        edge(i, j, i + 1, j);
      if (j < ny)
        edge(i, j, i, j + 1);
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
    {
      VyrQelStNode* corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      VyrQelStEdge* sides[4];
      for (int k = 0; k < 4; ++k)
      {
        VyrQelStObject* pair[2] = {corners[k], corners[(k + 1) % 4]};
        sides[k] = VyrQelStEdge::Find(2, pair, nullptr);
      }
      VyrQelStFace* made = nullptr;
      face->CreateFace(4, sides, made);
    }
  return face;
}

// A node at the middle of each boundary edge, made in the bounding partition.
void BoundaryMiddles(VyrTestStudio& test, VyrIQelStPartition* face, VyrQelStListOfObjects& nodes,
                     VyrQelStListOfObjects& edges)
{
  unsigned int n = 0;
  static_cast<void>(test);
  auto* loop = static_cast<VyrQelExtIStPartition*>(face->GetFathers(n)[0]);
  for (VyrQelStObject* edge = loop->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
  {
    VyrQelPointOnSupport* work = loop->GetWorkPoint();
    ASSERT_TRUE(work && edge->ComputePosition(work, 0));
    VyrQelStNode* middle = nullptr;
    ASSERT_EQ(loop->CreateNode(work, middle), S_OK);
    edges.Add(edge);
    nodes.Add(middle);
  }
}

}  // namespace

TEST(FullSplit, EachCornerOfEachFaceBecomesAQuadrangle)
{
  struct Case
  {
    const char* name;
    bool studioForm;
    int smooth;
  };
  for (const Case& c :
       {Case{"partition", false, 0}, Case{"studio", true, 0}, Case{"smoothed studio", true, 1}})
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    std::vector<VyrQelStNode*> nodes;
    VyrQelExtIStPartition2D* face = BoundedGrid(test, 2, 1, nodes);
    ASSERT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    // A partition alone is split at the middles its boundary already has.
    VyrQelStListOfObjects given(10);
    VyrQelStListOfObjects boundary(10);
    if (!c.studioForm)
      BoundaryMiddles(test, face, given, boundary);
    face->UnOptimized();
    const HRESULT split = c.studioForm ? VyrQelStFullSplit(test.studio, c.smooth)
                                       : VyrQelStFullSplit(face, &given, &boundary, nullptr);
    ASSERT_EQ(split, S_OK);
    // Smoothing leaves the meshed partitions marked optimised.
    EXPECT_EQ(face->IsOptimized() != 0, c.smooth != 0);
    EXPECT_EQ(CountFaces(face, 4), 8);
    // The quadrangles are the face's mesh in a studio of faces: the export writes every one.
    EXPECT_EQ(CountExportable(face), 8);
    // Two centres and the middle of the inner edge; the boundary middles are the loop's.
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 3);
    face->SetMeshState(VyrQelStMeshToCompute);
    EXPECT_EQ(face->GetMeshState(), VyrQelStMeshMeshed);
    ExpectStudioSound(*test.studio);
  }

  // A triangle gives three quadrangles.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.AddFace(face, {test.AddNode(face, 0, 0), test.AddNode(face, 1, 0), test.AddNode(face, 0, 1)});
  ASSERT_EQ(VyrQelStFullSplit(test.studio, 0), S_OK);
  EXPECT_EQ(CountFaces(face, 3), 0);
  EXPECT_EQ(CountFaces(face, 4), 3);
  ExpectStudioSound(*test.studio);
}

TEST(FullSplit, ListsOfDifferentLengthsEmptyThePartition)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 1, 1);
  VyrQelStListOfObjects nodes(1);
  nodes.Add(grid[0]);
  VyrQelStListOfObjects objects(1);
  EXPECT_EQ(VyrQelStFullSplit(face, &nodes, &objects, nullptr), E_FAIL);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(VyrQelStFullSplit(static_cast<VyrIQelStPartition*>(nullptr), nullptr, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelStFullSplit(static_cast<VyrIQelStudio*>(nullptr), 0), E_INVALIDARG);
}

// Kept faces stay as they are, and so do the edges they bound. A face beside a kept face keeps their
// shared edge whole and gets no quadrangle at the two corners on it: the corner left open cannot be
// meshed, so that split fails and empties the partition.
TEST(FullSplit, KeptFacesAndTheirEdgesStayWholeAndAFaceBesideOneCannotBeSplit)
{
  {
    VyrTestStudio test;
    std::vector<VyrQelStNode*> nodes;
    VyrQelExtIStPartition2D* face = BoundedGrid(test, 2, 1, nodes);
    VyrQelStListOfObjects kept(2);
    for (VyrQelStObject* square = face->GetFirst(VyrQelStTypeFace); square; square = square->GetNext())
      kept.Add(square);
    ASSERT_EQ(VyrQelStFullSplit(face, nullptr, nullptr, &kept), S_OK);
    EXPECT_EQ(CountFaces(face, 4), 2);
    EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 0);
    for (int i = 0; i < kept.GetNumberOf(); ++i)
      EXPECT_EQ(kept[i]->GetPartition(), face);
    ExpectStudioSound(*test.studio);
  }

  VyrTestStudio test;
  std::vector<VyrQelStNode*> nodes;
  VyrQelExtIStPartition2D* face = BoundedGrid(test, 2, 1, nodes);
  VyrQelStListOfObjects kept(1);
  kept.Add(face->GetFirst(VyrQelStTypeFace));
  // The boundary is split where it bounds the other face only.
  VyrQelStListOfObjects middles(4);
  VyrQelStListOfObjects sides(4);
  BoundaryMiddles(test, face, middles, sides);
  VyrQelStListOfObjects given(4);
  VyrQelStListOfObjects split(4);
  for (int i = 0; i < sides.GetNumberOf(); ++i)
  {
    short n = 0;
    VyrQelStObject** faces = sides[i]->GetSons(n);
    if (n == 1 && faces[0] != kept[0])
    {
      given.Add(middles[i]);
      split.Add(sides[i]);
    }
  }
  ASSERT_EQ(split.GetNumberOf(), 3);
  HRESULT result = S_OK;
  const std::string printed = VyrTestPrinted([&] { result = VyrQelStFullSplit(face, &given, &split, &kept); });
  EXPECT_EQ(result, E_FAIL);
  EXPECT_NE(printed.find("Full split failure for domain (2):  invalid mesh ("), std::string::npos) << printed;
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 0);
}

TEST(MeshFixes, AQuadOnlyMeshNeedsNoFixAndAPathNeedsTwoEdges)
{
  VyrTestStudio test;
  test.studio->SetMeshSize(1.0);
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 2, 2);
  VyrQelStListOfPartitions remeshed(1);
  int count = -1;
  EXPECT_EQ(VyrQelStFixQuadOnlyMesh(test.studio, remeshed, count, 1), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(VyrQelStFixQuadOnlyMesh(nullptr, remeshed, count, 1), E_INVALIDARG);

  auto* edge = static_cast<VyrQelStEdge*>(face->GetFirst(VyrQelStTypeEdge));
  EXPECT_EQ(VyrQelStCondenseNodes(edge, edge, 0.1, 0, 1), E_INVALIDARG);
  EXPECT_EQ(VyrQelStCondenseNodes(nullptr, edge, 0.1, 0, 1), E_INVALIDARG);
  EXPECT_EQ(VyrQelStFixBadElements(nullptr, 0), E_INVALIDARG);
}

TEST(MeshFixes, ACondensationPathIsShownOrCondensed)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> grid = test.MakeQuadGrid(face, 3, 1);
  VyrQelStEdge* left = test.EdgeBetween(face, grid[0], grid[4]);
  VyrQelStEdge* right = test.EdgeBetween(face, grid[3], grid[7]);
  VyrQelStEdge* bottom = test.EdgeBetween(face, grid[0], grid[1]);
  VyrQelStEdge* top = test.EdgeBetween(face, grid[4], grid[5]);
  ASSERT_TRUE(left && right && bottom && top);
  // Across one quadrangle the path between two opposite sides is empty.
  EXPECT_EQ(VyrQelStCondenseNodes(bottom, top, 0.1, 0, 1), S_FALSE);
  // Shown only: the path of the two inner sides is found and the mesh is left as it is.
  VyrQelStVisu_var viewer(new VyrTestViewer());
  viewer->Release();
  auto* seen = static_cast<VyrTestViewer*>(viewer.Get());
  ASSERT_EQ(test.studio->SetVisu(viewer), S_OK);
  EXPECT_EQ(VyrQelStCondenseNodes(left, right, 0.1, 0, 0), S_OK);
  test.studio->SetVisu(nullptr);
  // The two ends in their colours, then the two inner sides as the path.
  const std::vector<std::pair<VyrQelStObject*, int>> shown = {
      {left, 95},
      {right, 96},
      {test.EdgeBetween(face, grid[1], grid[5]), 97},
      {test.EdgeBetween(face, grid[2], grid[6]), 97},
  };
  EXPECT_EQ(seen->objects, shown);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeNode), 8);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 3);
  // Condensed: whatever the condensation may do along that path, the studio stays sound.
  EXPECT_TRUE(SUCCEEDED(VyrQelStCondenseNodes(left, right, 0.1, 0, 1)));
  ExpectStudioSound(*test.studio);

  // No path from one partition to another that shares nothing with it.
  VyrQelExtIStPartition2D* apart = test.AddFacePartition(2);
  const std::vector<VyrQelStNode*> far = test.MakeQuadGrid(apart, 1, 1);
  VyrQelStEdge* farEdge = test.EdgeBetween(apart, far[0], far[1]);
  EXPECT_TRUE(FAILED(VyrQelStCondenseNodes(bottom, farEdge, 0.1, 0, 0)));
}

TEST(FullSplit, AnOddContourBecomesEven)
{
  // A quadrangle and a triangle side by side: five boundary edges, which no quadrangle mesh can
  // fill; after the split every edge of the contour is halved.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelStNode* a = test.AddNode(face, 0, 0);
  VyrQelStNode* b = test.AddNode(face, 1, 0);
  VyrQelStNode* c = test.AddNode(face, 1, 1);
  VyrQelStNode* d = test.AddNode(face, 0, 1);
  test.AddFace(face, {a, b, c, d});
  test.AddFace(face, {b, test.AddNode(face, 2, 0.5), c});
  auto contourLength = [&]() {
    VyrQelStListOfObjects faces(10);
    for (VyrQelStObject* each = face->GetFirst(VyrQelStTypeFace); each; each = each->GetNext())
      faces.Add(each);
    VyrQelStListOfObjects edges(10);
    int count = 0;
    int* starts = nullptr;
    EXPECT_EQ(VyrQelStComputeEdgesContour(test.studio, faces, edges, count, starts, 0, 0), S_OK);
    delete[] starts;
    EXPECT_EQ(count, 1);
    return edges.GetNumberOf();
  };
  ASSERT_EQ(contourLength(), 5);
  ASSERT_EQ(VyrQelStFullSplit(test.studio, 0), S_OK);
  EXPECT_EQ(contourLength(), 10);
  EXPECT_EQ(CountFaces(face, 3), 0);
  EXPECT_EQ(CountFaces(face, 4), 7);
  ExpectStudioSound(*test.studio);
}
