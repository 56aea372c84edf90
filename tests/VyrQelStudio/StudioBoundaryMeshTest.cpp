// The studio's boundary mesh refuses what it cannot compute and holds the tables it is given.
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrQelTessCurve.h"
#include "VyrTestDevLog.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

// Drives the boundary mesh through its two ways of being filled and reads the result back through
// its getters. The first case gets refusals from Compute, then hands over partition, contours,
// nodes and indices by the setters, and finally empties the object with Reset. The second builds a
// line, a vertex and a face in a studio and lets Compute derive the same tables from the face's
// tag. Both need SetStudio before Compute can succeed.
TEST(StudioBoundaryMesh, ComputesOnlyAFacePartitionOfItsStudio)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(7);
  auto* boundary = new VyrQelStudioBoundaryMesh();
  // Starting at -1 shows that Compute writes the status even when it refuses: it must come back as
  // 0.
  int status = -1;
  EXPECT_EQ(boundary->Compute(7, status), E_UNEXPECTED);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(boundary->SetStudio(nullptr), E_INVALIDARG);
  ASSERT_EQ(boundary->SetStudio(studio.studio), S_OK);
  EXPECT_EQ(boundary->Compute(8, status), E_FAIL);  // no partition of that tag
  EXPECT_EQ(boundary->GetPartition(), nullptr);

  // Given tables: one contour of four nodes, no layers.
  std::vector<VyrQelStNode*> nodes;
  // Gives (0,0), (1,0), (0,1), (1,1), row by row rather than round the square; the checks below
  // read counts and the box, not the contour's shape.
  for (int i = 0; i < 4; ++i)
    nodes.push_back(studio.AddNode(face, i % 2, i / 2));
  // Sized in full before any address is taken, because growing the vector later would leave the
  // entries of pointers dangling.
  std::vector<VyrQel2DPointOnSupport> points(4);
  std::vector<VyrQel2DPointOnSupport*> pointers;
  for (int i = 0; i < 4; ++i)
  {
    points[static_cast<std::size_t>(i)].SetCoordinates(nodes[static_cast<std::size_t>(i)]->GetCoordinates());
    pointers.push_back(&points[static_cast<std::size_t>(i)]);
  }
  // The one contour size equals the number of indices passed below, 4.
  const int sizes[1] = {4};
  const int indices[4] = {0, 1, 2, 3};
  EXPECT_EQ(boundary->SetPartition(nullptr), E_FAIL);
  auto* loose = new VyrQelExtIStPartition2D();  // in no studio: nothing to hold
  EXPECT_EQ(boundary->SetPartition(loose), E_INVALIDARG);
  EXPECT_EQ(boundary->SetContours(0, sizes), E_INVALIDARG);
  ASSERT_EQ(boundary->SetPartition(face), S_OK);
  ASSERT_EQ(boundary->SetContours(1, sizes), S_OK);
  ASSERT_EQ(boundary->SetNodes(4, nodes.data(), pointers.data()), S_OK);
  ASSERT_EQ(boundary->SetNodeIndices(4, indices), S_OK);
  EXPECT_EQ(boundary->GetPartition(), face);
  EXPECT_EQ(boundary->GetNumberOfNodes(), 4);
  int count = 0;
  int* layerCounts = nullptr;
  double* layerSizes = nullptr;
  boundary->GetContourLayers(count, layerCounts, layerSizes);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(layerCounts[0], 0);
  // One entry per contour node, hence 4, against one per contour just above.
  boundary->GetNodeLayers(count, layerCounts, layerSizes);
  EXPECT_EQ(count, 4);
  VyrMathBox box;
  boundary->ComputeBox(box);
  EXPECT_FALSE(box.IsEmpty());

  EXPECT_EQ(boundary->Reset(), S_OK);
  EXPECT_EQ(boundary->GetNumberOfNodes(), 0);
  // Partition 7 still exists in the studio, so this refusal, the same as before SetStudio, shows
  // that Reset drops the studio along with the tables.
  EXPECT_EQ(boundary->Compute(7, status), E_UNEXPECTED);
  boundary->Release();
  loose->Release();
}

// A square face bounded by a closed line of four nodes, with a vertex inside it.
TEST(StudioBoundaryMesh, TheNodeOfAnInnerVertexComesAfterTheBoundaryWithoutAnIndex)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition1D* line = studio.AddLinePartition(1);
  // The line's curve, which orders its nodes: round the square from a point between two nodes.
  const double loop[6][3] = {{2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {2, 0, 0}};
  VyrQelTessCurve* curve = new VyrQelTessCurve(6, &loop[0][0], 1, nullptr);
  curve->SetClose();
  line->SetGeometry(curve);
  curve->Release();
  std::vector<VyrQelStNode*> ring;
  // Rows 1 to 4 are the corners; rows 0 and 5 are both (2, 0), the curve's start and end, which
  // gets no node.
  for (int i = 1; i <= 4; ++i)
  {
    double xyz[3] = {loop[i][0], loop[i][1], loop[i][2]};
    VyrQelStNode* node = nullptr;
    ASSERT_EQ(line->CreateNode(xyz, node, 1), S_OK);
    ring.push_back(node);
  }
  // The modulo pairs ring[3] with ring[0], so the closing edge is checked too.
  for (std::size_t i = 0; i < ring.size(); ++i)
    ASSERT_NE(studio.EdgeBetween(line, ring[i], ring[(i + 1) % ring.size()]), nullptr);

  auto* vertex = new VyrQelExtIStPartition0D();
  const double inside[3] = {1.0, 3.0, 0.0};
  vertex->SetGeometry(inside, nullptr);
  vertex->SetTag(2);
  ASSERT_EQ(vertex->Initialize(studio.studio, 0, nullptr, nullptr), S_OK);
  vertex->Release();
  VyrQelStNode* inner = studio.AddNode(vertex, inside[0], inside[1]);

  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(3);
  VyrIQelStPartition* fathers[2] = {line, vertex};
  int orientations[2] = {1, 1};
  ASSERT_EQ(face->Initialize(studio.studio, 2, fathers, orientations), S_OK);
  face->Release();

  auto* boundary = new VyrQelStudioBoundaryMesh();
  ASSERT_EQ(boundary->SetStudio(studio.studio), S_OK);
  int status = -1;
  // Tag 1 exists, yet its kind is refused with the same code as an unknown tag, and the object can
  // still compute tag 3 afterwards.
  EXPECT_EQ(boundary->Compute(1, status), E_FAIL);  // a line, not a face
  EXPECT_EQ(boundary->GetPartition(), nullptr);
  VyrTestDevLogCapture log;
  ASSERT_EQ(boundary->Compute(3, status), S_OK) << log.Text();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(boundary->GetPartition(), face);

  int count = 0;
  int* sizes = nullptr;
  boundary->GetContours(count, sizes);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(sizes[0], 4);
  int* indices = nullptr;
  boundary->GetContourNodeIndices(count, indices);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<int>(indices, indices + 4), (std::vector<int>{0, 1, 2, 3}));
  // Four contour nodes plus the vertex's node; the indices above stop at 3, so node 4 belongs to
  // no contour.
  EXPECT_EQ(boundary->GetNumberOfNodes(), 5);
  VyrQelStNode** nodes = nullptr;
  VyrQel2DPointOnSupport* points = nullptr;
  boundary->GetNodes(count, nodes, points);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(nodes[4], inner);
  // Compared as sets because neither the starting node nor the direction of the contour is being
  // checked, only that the four ring nodes fill the first four places.
  EXPECT_EQ(std::set<VyrQelStNode*>(nodes, nodes + 4), std::set<VyrQelStNode*>(ring.begin(), ring.end()));
  // Points run parallel to nodes: entry i of one lies at the position of entry i of the other, the
  // inner node included.
  for (int i = 0; i < 5; ++i)
  {
    const double* at = points[i].GetCoordinates();
    const double* node = nodes[i]->GetCoordinates();
    EXPECT_NEAR(std::fabs(at[0] - node[0]) + std::fabs(at[1] - node[1]) + std::fabs(at[2] - node[2]), 0.0, 1e-9)
        << i;
  }
  int* layerCounts = nullptr;
  double* layerSizes = nullptr;
  boundary->GetNodeLayers(count, layerCounts, layerSizes);
  // Four, not five: the inner vertex's node has no layer entry.
  EXPECT_EQ(count, 4);
  boundary->GetContourLayers(count, layerCounts, layerSizes);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(layerCounts[0], 0);
  boundary->Release();
}
