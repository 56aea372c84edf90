// The studio's boundary mesh refuses what it cannot compute and holds the tables it is given.
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StudioBoundaryMesh, ComputesOnlyAFacePartitionOfItsStudio)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(7);
  auto* boundary = new VyrQelStudioBoundaryMesh();
  int status = -1;
  EXPECT_EQ(boundary->Compute(7, status), E_UNEXPECTED);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(boundary->SetStudio(nullptr), E_INVALIDARG);
  ASSERT_EQ(boundary->SetStudio(studio.studio), S_OK);
  EXPECT_EQ(boundary->Compute(8, status), E_FAIL);  // no partition of that tag
  EXPECT_EQ(boundary->GetPartition(), nullptr);

  // Given tables: one contour of four nodes, no layers.
  std::vector<VyrQelStNode*> nodes;
  for (int i = 0; i < 4; ++i)
    nodes.push_back(studio.AddNode(face, i % 2, i / 2));
  std::vector<VyrQel2DPointOnSupport> points(4);
  std::vector<VyrQel2DPointOnSupport*> pointers;
  for (int i = 0; i < 4; ++i)
  {
    points[static_cast<std::size_t>(i)].SetCoordinates(nodes[static_cast<std::size_t>(i)]->GetCoordinates());
    pointers.push_back(&points[static_cast<std::size_t>(i)]);
  }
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
  boundary->GetNodeLayers(count, layerCounts, layerSizes);
  EXPECT_EQ(count, 4);
  VyrMathBox box;
  boundary->ComputeBox(box);
  EXPECT_FALSE(box.IsEmpty());

  EXPECT_EQ(boundary->Reset(), S_OK);
  EXPECT_EQ(boundary->GetNumberOfNodes(), 0);
  EXPECT_EQ(boundary->Compute(7, status), E_UNEXPECTED);
  boundary->Release();
  loose->Release();
}
