// The neighbours of a box loaded as one volume: every vertex and every edge sees that volume once,
// and a vertex sees the box's three faces and three edges around it.
#include "SolidTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

TEST(SolidNeighbours, EveryVertexAndEdgeOfABoxSeesItsOneVolume)
{
  VyrTestSolidTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelTopManager& manager = box.Manager();
  ASSERT_NE(box.Volume(), nullptr);
  int vertices = 0;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    SCOPED_TRACE(vertex->GetTag());
    ++vertices;
    VyrQelListOfTopologicalObject volumes(1);
    ASSERT_EQ(vertex->GetConnected(VyrQelTopologicalDimension::Volume, volumes, 0, 0), S_OK);
    ASSERT_EQ(volumes.Size(), 1);
    EXPECT_EQ(volumes.GetAt(0), box.Volume());
    VyrQelListOfTopologicalObject faces(1);
    ASSERT_EQ(vertex->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0), S_OK);
    EXPECT_EQ(faces.Size(), 3);
    EXPECT_EQ(vertex->GetDegree(0), 3);
  }
  EXPECT_EQ(vertices, 8);
  int edges = 0;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    SCOPED_TRACE(edge->GetTag());
    ++edges;
    VyrQelListOfTopologicalObject volumes(1);
    ASSERT_EQ(edge->GetConnected(VyrQelTopologicalDimension::Volume, volumes, 0, 0), S_OK);
    ASSERT_EQ(volumes.Size(), 1);
    EXPECT_EQ(volumes.GetAt(0), box.Volume());
  }
  EXPECT_EQ(edges, 12);
}
