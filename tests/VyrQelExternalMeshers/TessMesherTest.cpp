// The tessellation mesher and the boundary operations of the surface generators on small studios:
// which faces the clean-ups keep, the edge counts of the boundary meshing, and a join with the
// boundary that cannot peel anything away, which must fail rather than loop.
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTessMesher.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"
#include "VyrTestTimedTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// A row of `count` unit quadrangles from (x0, 0).
std::vector<VyrQelStFace*> Row(VyrTestStudio& test, VyrQelExtIStPartition* partition, double x0, int count)
{
  std::vector<VyrQelStNode*> bottom;
  std::vector<VyrQelStNode*> top;
  for (int i = 0; i <= count; ++i)
  {
    bottom.push_back(test.AddNode(partition, x0 + i, 0.0));
    top.push_back(test.AddNode(partition, x0 + i, 1.0));
  }
  std::vector<VyrQelStFace*> faces;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
    faces.push_back(test.AddFace(partition, {bottom[i], bottom[i + 1], top[i + 1], top[i]}));
  return faces;
}

int Count(VyrIQelStPartition* partition, VyrQelStTypeOfObject type)
{
  return partition->GetNumberOf(type);
}
// Gives the face partition the whole of the support's tessellation as its surface, which the face
// holds.
VyrQelTessSurface* OnWholeSupport(VyrQelExtIStPartition2D* face, VyrQelTessSupport* support)
{
  int count = 0;
  VyrQelTessFace** faces = support->GetAllFaces(count);
  std::vector<VyrQelTessFace*> all(faces, faces + count);
  auto* surface = new VyrQelTessSurface(support);
  surface->SetTessFaces(count, all.data());
  face->SetGeometry(surface);
  surface->Release();
  return surface;
}
}  // namespace

TEST(TessMesherBoundary, KeepMainDomainKeepsTheLargestSetOrTheFirstOfEqualOnes)
{
  struct Case
  {
    int first;
    int second;
    int kept;
    bool keepsFirst;
  };
  for (const Case& c : {Case{5, 5, 5, true}, Case{3, 7, 7, false}, Case{7, 3, 7, true}})
  {
    SCOPED_TRACE(testing::Message() << c.first << " and " << c.second);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    const std::vector<VyrQelStFace*> first = Row(test, face, 0.0, c.first);
    Row(test, face, 20.0, c.second);
    ASSERT_EQ(Count(face, VyrQelStTypeFace), c.first + c.second);
    ASSERT_EQ(VyrQelStTessMesher::KeepMainDomain(face), 0);
    EXPECT_EQ(Count(face, VyrQelStTypeFace), c.kept);
    VyrQelStListOfObjects faces;
    face->GetComposition(VyrQelStTypeFace, faces);
    EXPECT_EQ(faces.IsIn(first.front()) != 0, c.keepsFirst);
    ExpectStudioSound(*test.studio);
  }
  EXPECT_EQ(VyrQelStTessMesher::KeepMainDomain(nullptr), 1);
}

TEST(TessMesherBoundary, AFaceHangingByTwoFreeEdgesOnANonManifoldEdgeGoes)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // A 3 x 3 grid: the edge between the centre quadrangle and the one below it has two faces, with
  // no and one free edge; a fin on it has two. Joined to the grid only across that edge of three
  // faces, the fin is a domain of its own, smaller than the grid's.
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 3, 3);
  VyrQelStNode* apex = test.AddNode(face, 1.5, 1.0, 1.0);
  ASSERT_NE(test.AddFace(face, {nodes[5], nodes[6], apex}), nullptr);
  ASSERT_EQ(Count(face, VyrQelStTypeFace), 10);
  ASSERT_EQ(VyrQelStTessMesher::KeepMainDomain(face), 0);
  EXPECT_EQ(Count(face, VyrQelStTypeFace), 9);
  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  for (VyrQelStObject* each : faces)
  {
    VyrQelStListOfObjects corners;
    each->GetComposition(corners);
    EXPECT_EQ(corners.GetNumberOf(), 4);
  }
  ExpectStudioSound(*test.studio);
}

TEST(TessMesherBoundary, AFlapOnANonManifoldEdgeGoesAlsoWhenItHoldsOnToTheMainDomain)
{
  // A flap over the corner quadrangle, (0, 0), (1, 0), (1, 1) and a node above (0, 1): its bottom
  // is the corner's free edge, which joins it to the grid; its edge up the grid's first inner line
  // is the third face there; the two edges to the node above are its free ones. One domain, so the
  // flap goes only as a face with two free edges on an edge of three faces. The bare edges are
  // collected before the faces go: the flap's own two stay, without a face.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 3, 3);
  VyrQelStNode* above = test.AddNode(face, 0.0, 1.0, 1.0);
  VyrQelStFace* flap = test.AddFace(face, {above, nodes[5], nodes[1], nodes[0]});
  ASSERT_NE(flap, nullptr);
  ASSERT_EQ(Count(face, VyrQelStTypeEdge), 26);
  ASSERT_EQ(VyrQelStTessMesher::KeepMainDomain(face), 0);
  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  EXPECT_EQ(faces.GetNumberOf(), 9);
  EXPECT_FALSE(faces.IsIn(flap));
  EXPECT_EQ(Count(face, VyrQelStTypeEdge), 26);
  ExpectStudioSound(*test.studio);
}

TEST(TessMesherBoundary, TheCleanUpsKeepTheFacesAskedForAndWhatTheyStandOn)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStFace*> row = Row(test, face, 0.0, 4);
  row[0]->Freeze(0);
  row[1]->Freeze(0);
  ASSERT_EQ(VyrQelStTessMesher::RemoveFrozenFaces(face), 0);
  // Two unit squares in a row are left: 6 nodes, 7 edges.
  EXPECT_EQ(Count(face, VyrQelStTypeFace), 2);
  EXPECT_EQ(Count(face, VyrQelStTypeEdge), 7);
  EXPECT_EQ(Count(face, VyrQelStTypeNode), 6);

  VyrQelStListOfObjects keep;
  keep.Add(row[3]);
  ASSERT_EQ(VyrQelStTessMesher::KeepOnlyFaces(face, keep), 0);
  EXPECT_EQ(Count(face, VyrQelStTypeFace), 1);
  EXPECT_EQ(Count(face, VyrQelStTypeEdge), 4);
  EXPECT_EQ(Count(face, VyrQelStTypeNode), 4);
  ASSERT_EQ(VyrQelStTessMesher::KeepOnlyFaces(face, VyrQelStListOfObjects()), 0);
  EXPECT_EQ(face->GetNumberOfObjects(), 0u);
  ExpectStudioSound(*test.studio);
  EXPECT_EQ(VyrQelStTessMesher::RemoveFrozenFaces(nullptr), 1);
  EXPECT_EQ(VyrQelStTessMesher::KeepOnlyFaces(nullptr, keep), 1);
}

TEST(TessMesherBoundary, AMissingOrMeshedPartitionIsNotMeshedAgain)
{
  VyrTestStudio test;
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(1);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  EXPECT_EQ(VyrQelStTessMesher::MeshVertexPartition(nullptr, 1), 1);
  EXPECT_EQ(VyrQelStTessMesher::MeshEdgePartition(nullptr, 1.0, 1), 1);
  vertex->SetMeshState(VyrQelStMeshMeshed);
  EXPECT_EQ(VyrQelStTessMesher::MeshVertexPartition(vertex, 1), 0);
  EXPECT_EQ(vertex->GetNumberOfObjects(), 0u);
}

TEST(TessMesher, AJoinThatCanPeelNothingFailsInsteadOfLooping)
{
  // The whole sphere as one face partition: its copied tessellation is closed, so no layer can be
  // peeled off, while a boundary contour along the equator keeps crossing its triangles. What the
  // failed join built stays, unless the caller asks for an empty face on failure.
  for (const int keep : {1, 0})
  {
    SCOPED_TRACE(keep);
    std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Sphere(), 4.0);
    ASSERT_NE(support, nullptr);
    VyrTestStudio test;
    test.studio->SetGeomSupport(support.get());
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    OnWholeSupport(face, support.get());

    VyrTestBoundaryMesh boundary;
    boundary.partition = face;
    std::vector<std::array<double, 3>> equator;
    const double radius = 10.0;
    for (int k = 0; k < 12; ++k)
    {
      const double angle = 2.0 * M_PI * k / 12.0;
      equator.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
    }
    ASSERT_TRUE(boundary.AddContour(support.get(), equator));

    VyrQelStTessMesher mesher;
    mesher.SetKeepOnFailure(keep);
    if (keep)
    {
      // The failure's trace gives the processor time of the meshing as the timer gives it.
      VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Print, 0, "VyrQelTessMesher failed for Partition=",
                                   "CPU=", [&] { EXPECT_EQ(mesher.Mesh(&boundary, 3.0), 1); });
      EXPECT_GT(face->GetNumberOf(VyrQelStTypeFace), 0);
    }
    else
    {
      EXPECT_EQ(mesher.Mesh(&boundary, 3.0), 1);
      EXPECT_TRUE(face->IsEmpty());
    }
  }
}

TEST(TessMesher, SplitsAFreeEdgeOfTwiceTheSizeIntoAFanThatKeepsTheTrianglesTurn)
{
  // The plate in z = 0 as the support. A partition holding a face that is not frozen stops `Mesh`
  // at once, with the partition and the size taken: the split then runs on faces built here.
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  ASSERT_NE(support, nullptr);
  VyrTestStudio test;
  test.studio->SetGeomSupport(support.get());
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  VyrQelTessSurface* surface = OnWholeSupport(face, support.get());
  test.studio->ActivateSupport(face);

  // Sides of 6 (exactly twice the size) and about 3.04 (below it).
  VyrQelStNode* a = test.AddNode(face, 20.0, 10.0);
  VyrQelStNode* b = test.AddNode(face, 26.0, 10.0);
  VyrQelStNode* c = test.AddNode(face, 23.0, 10.5);
  ASSERT_NE(test.AddFace(face, {c, a, b}), nullptr);
  VyrTestBoundaryMesh boundary;
  boundary.partition = face;
  VyrQelStTessMesher mesher;
  ASSERT_EQ(mesher.Mesh(&boundary, 3.0), 1);
  ASSERT_EQ(mesher.CreateGrids(surface), 0);
  ASSERT_EQ(mesher.SplitBoundaryEdges(), 0);

  VyrQelStListOfObjects split;
  face->GetComposition(VyrQelStTypeFace, split);
  ASSERT_EQ(split.GetNumberOf(), 2);
  EXPECT_EQ(Count(face, VyrQelStTypeNode), 4);
  for (VyrQelStObject* each : split)
  {
    VyrQelStListOfObjects corners;
    each->GetComposition(corners);
    ASSERT_EQ(corners.GetNumberOf(), 3);
    const double* p0 = static_cast<VyrQelStNode*>(corners[0])->GetCoordinates();
    const double* p1 = static_cast<VyrQelStNode*>(corners[1])->GetCoordinates();
    const double* p2 = static_cast<VyrQelStNode*>(corners[2])->GetCoordinates();
    EXPECT_EQ(corners[0], c);
    // (c, a, b) turns anticlockwise seen from +z, and so does each triangle of the fan.
    EXPECT_GT((p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0]), 0.0);
    for (VyrQelStObject* corner : corners)
      if (corner != a && corner != b && corner != c)
      {
        // The new node halves the long side.
        const double* p = static_cast<VyrQelStNode*>(corner)->GetCoordinates();
        EXPECT_NEAR(p[0], 23.0, 1e-9);
        EXPECT_NEAR(p[1], 10.0, 1e-9);
        EXPECT_NEAR(p[2], 0.0, 1e-9);
      }
  }
  ExpectStudioSound(*test.studio);
}

TEST(TessMesher, AHoleThatTouchesTheBorderAtOneNodeMakesOneContourWithIt)
{
  // A 3 x 3 grid of unit quadrangles without its centre: the border and the hole are two contours.
  // Without its corner quadrangle at (0, 0) as well, the hole touches the border at (1, 1): the
  // two contours are one, each turned to start there, the border's first.
  using Points = std::vector<std::array<double, 2>>;
  const Points pinched = {{1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3},
                          {1, 3}, {0, 3}, {0, 2}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
  for (const bool corner : {false, true})
  {
    SCOPED_TRACE(corner ? "without the corner" : "with the corner");
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    std::vector<VyrQelStNode*> grid;
    for (int j = 0; j <= 3; ++j)
      for (int i = 0; i <= 3; ++i)
        grid.push_back(test.AddNode(face, i, j));
    const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * 4 + i)]; };
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!(i == 1 && j == 1) && !(corner && i == 0 && j == 0))
          test.AddFace(face, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    VyrQelStListOfObjects faces;
    face->GetComposition(VyrQelStTypeFace, faces);
    std::vector<std::vector<VyrQelStNode*>> contours;
    ASSERT_EQ(VyrQelStTessMesher::ComputeContourGroups(face, faces, contours), 0);
    if (!corner)
    {
      ASSERT_EQ(contours.size(), 2u);
      EXPECT_EQ(contours[0].size() + contours[1].size(), 16u);
      continue;
    }
    ASSERT_EQ(contours.size(), 1u);
    Points found;
    for (VyrQelStNode* node : contours[0])
      found.push_back({node->GetCoordinates()[0], node->GetCoordinates()[1]});
    EXPECT_EQ(found, pinched);
  }
}
