// Narrow elements along the boundary: a face whose node on a curve or vertex stands closer to a
// boundary edge of the face than the minimum size.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
VyrQelExtIStPartition1D* AddCurve(VyrTestStudio& test, unsigned int tag)
{
  auto* curve = new VyrQelExtIStPartition1D();
  curve->SetTag(tag);
  curve->Initialize(test.studio, 0, nullptr, nullptr);
  curve->Release();
  return curve;
}

// A face of the partition on the nodes, on the edges that join them wherever they lie.
VyrQelStFace* AddFace(VyrTestStudio& test, VyrQelExtIStPartition2D* partition,
                      const std::vector<VyrQelStNode*>& nodes)
{
  std::vector<VyrQelStEdge*> edges;
  for (std::size_t k = 0; k < nodes.size(); ++k)
  {
    VyrQelStObject* ends[2] = {nodes[k], nodes[(k + 1) % nodes.size()]};
    VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
    edges.push_back(edge ? edge : test.EdgeBetween(partition, nodes[k], nodes[(k + 1) % nodes.size()]));
  }
  VyrQelStFace* face = nullptr;
  partition->CreateFace(static_cast<int>(edges.size()), edges.data(), face);
  return face;
}
}  // namespace

TEST(MeshMeasures, NarrowElementsAreThoseWhoseBoundaryNodeNearsTheirBoundaryEdge)
{
  // A triangle on the boundary edge from (0, 0) to (10, 0), its apex at (5, height): on another
  // curve, or inside the face. Only an apex on a curve, closer than the minimum size of 1 and
  // beside the edge (not beyond its ends), makes the triangle narrow.
  const struct
  {
    const char* name;
    double x, height;
    bool onCurve;
    bool narrow;
  } cases[] = {
      {"close, on a curve", 5.0, 0.3, true, true},
      {"far, on a curve", 5.0, 3.0, true, false},
      {"close, inside the face", 5.0, 0.3, false, false},
      {"close, before the edge's start", -2.0, 0.3, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    test.studio->SetMinMeshSize(1.0);
    VyrQelExtIStPartition1D* boundary = AddCurve(test, 1);
    VyrQelExtIStPartition1D* other = AddCurve(test, 2);
    VyrQelExtIStPartition2D* face = test.AddFacePartition(3);
    VyrQelStNode* a = test.AddNode(boundary, 0.0, 0.0);
    VyrQelStNode* b = test.AddNode(boundary, 10.0, 0.0);
    ASSERT_NE(test.EdgeBetween(boundary, a, b), nullptr);
    VyrQelStNode* apex = c.onCurve ? test.AddNode(other, c.x, c.height) : test.AddNode(face, c.x, c.height);
    VyrQelStFace* triangle = AddFace(test, face, {a, b, apex});
    ASSERT_NE(triangle, nullptr);

    VyrQelStListOfPartitions partitions(1);
    VyrQelStListOfObjects faces(1);
    std::vector<double> worst(4, -1.0);
    ASSERT_EQ(VyrQelStBadWidthElements(test.studio, partitions, faces, worst.data()), S_OK);
    if (c.narrow)
    {
      ASSERT_EQ(faces.GetNumberOf(), 1);
      EXPECT_EQ(faces[0], triangle);
      ASSERT_EQ(partitions.GetNumberOf(), 1);
      EXPECT_EQ(partitions[0], face);
      EXPECT_NEAR(worst[0], c.height, 1e-9);
    }
    else
    {
      EXPECT_EQ(faces.GetNumberOf(), 0);
      EXPECT_EQ(partitions.GetNumberOf(), 0);
    }
  }
  VyrQelStListOfPartitions partitions(1);
  VyrQelStListOfObjects faces(1);
  EXPECT_EQ(VyrQelStBadWidthElements(nullptr, partitions, faces, nullptr), E_INVALIDARG);
}
