// A polygon surface read through the mesher core's mesh interface.
#include "VyrIPolySurface.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelPolyMeshToVadMesh.h"

#include <gtest/gtest.h>

#include <memory>

// Surfaces are built from the four corners of a unit square and read back through the containers
// the adapter creates, so the expected numbers follow from the order in which points and faces are
// added. Each container is walked by index and then released by the test.
TEST(PolyMeshToVadMesh, VerticesAndElementsComeFromTheSurface)
{
  auto triangles = VyrPolyMeshImpl::New();
  const double points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const auto& p : points)
    triangles->AddVertex(p);
  triangles->AddTriangle(1, 2, 3);
  triangles->AddTriangle(1, 3, 4);
  // The mesh moves into the surface, leaving the local pointer null. The adapter is given only the
  // surface's address, and being declared later it is destroyed first.
  VyrIPolySurface surface(std::move(triangles), nullptr, nullptr, nullptr);
  VyrQelPolyMeshToVadMesh adapter(&surface);

  VyrMshVertexContainer* vertices = adapter.NewVerticesContainer();
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->GetFirstIndex().value, 1u);
  // The end index is one past the last vertex: numbering starts at 1, so four vertices end at 5.
  EXPECT_EQ(vertices->GetEndIndex().value, 5u);
  EXPECT_EQ(vertices->GetCount(), 4);
  EXPECT_TRUE(vertices->IsNull(vertices->GetNullIndex()));
  // Two steps from index 1 reach vertex 3, which is points[2], or (1, 1, 0), because the array
  // counts from 0.
  VyrMshVertexIndex third = vertices->GetNextIndex(vertices->GetNextIndex(vertices->GetFirstIndex()));
  EXPECT_EQ(third.container, vertices);
  const VyrMshVertex vertex = vertices->Get(third);
  EXPECT_EQ(vertex.index, 3u);
  EXPECT_DOUBLE_EQ(vertex.x, 1.0);
  EXPECT_DOUBLE_EQ(vertex.y, 1.0);
  EXPECT_EQ(vertex.flag, 0u);
  vertices->Release();

  VyrMshElementContainer* elements = adapter.NewElementsContainer();
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->GetCount(), 2);
  const VyrMshElement second = elements->Get(elements->GetNextIndex(elements->GetFirstIndex()));
  EXPECT_EQ(second.type, 3);
  EXPECT_EQ(second.index, 2u);
  EXPECT_EQ(second.vertices[0], 1u);
  EXPECT_EQ(second.vertices[1], 3u);
  EXPECT_EQ(second.vertices[2], 4u);
  // A triangle fills three of the vertex slots; the fourth reads 0, which is no vertex number here
  // since they start at 1.
  EXPECT_EQ(second.vertices[3], 0u);
  elements->Release();

  // Quadrangles of a tri/quad surface.
  auto quads = std::make_unique<VyrPolyTriQuadMeshImpl>();
  for (const auto& p : points)
    quads->AddVertex(p);
  quads->AddQuadrangle(1, 2, 3, 4);
  // Added after the quadrangle, this face becomes element 2, and its corners must come back in the
  // order 2, 4, 3.
  quads->AddTriangle(2, 4, 3);
  VyrIPolySurface quadSurface(nullptr, nullptr, nullptr, nullptr);
  quadSurface.SetTriQuadMesh(std::move(quads));
  VyrQelPolyMeshToVadMesh quadAdapter(&quadSurface);
  VyrMshElementContainer* faces = quadAdapter.NewElementsContainer();
  EXPECT_EQ(faces->GetCount(), 2);
  const VyrMshElement quad = faces->Get(faces->GetFirstIndex());
  EXPECT_EQ(quad.type, 7);
  EXPECT_EQ(quad.vertices[3], 4u);
  // A triangle face among them is a triangle of the mesher core.
  const VyrMshElement triangle = faces->Get(faces->GetNextIndex(faces->GetFirstIndex()));
  EXPECT_EQ(triangle.type, 3);
  EXPECT_EQ(triangle.index, 2u);
  EXPECT_EQ(triangle.vertices[0], 2u);
  EXPECT_EQ(triangle.vertices[1], 4u);
  EXPECT_EQ(triangle.vertices[2], 3u);
  EXPECT_EQ(triangle.vertices[3], 0u);
  faces->Release();
  // A vertex number the surface does not have gives an empty record.
  VyrMshVertexContainer* corners = quadAdapter.NewVerticesContainer();
  VyrMshVertexIndex beyond = corners->GetEndIndex();
  EXPECT_EQ(corners->Get(beyond).index, 0u);
  corners->Release();
}

TEST(PolyMeshToVadMesh, WithoutSurfaceTheContainersAreEmpty)
{
  VyrQelPolyMeshToVadMesh adapter(nullptr);
  VyrMshVertexContainer* vertices = adapter.NewVerticesContainer();
  VyrMshElementContainer* elements = adapter.NewElementsContainer();
  // With no vertices the end index equals the first number, 1, so a walk from first to end visits
  // nothing.
  EXPECT_EQ(vertices->GetEndIndex().value, 1u);
  EXPECT_EQ(vertices->GetCount(), 0);
  EXPECT_EQ(elements->GetCount(), 0);
  // Reading at the first index of an empty container still returns a record, recognisable by its
  // index 0.
  EXPECT_EQ(vertices->Get(vertices->GetFirstIndex()).index, 0u);
  const VyrMshElement none = elements->Get(elements->GetFirstIndex());
  EXPECT_EQ(none.type, 0);
  EXPECT_EQ(none.index, 0u);
  vertices->Release();
  elements->Release();
}
