// The front mesher's container counts how often each point is used, measures its element sides, and
// gives back a triangle taken into the front again.
#include "VyrQelF2DCandQuad.h"
#include "VyrQelF2DCandTria.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DMesh.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"
#include "VyrQelF2DTriangle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Points of the unit square's corners, owned by the container, and front nodes on them.
struct Square
{
  VyrQelF2DMesh mesh;
  VyrQelF2DGrid grid;
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> nodes;

  Square()
  {
    const double box[6] = {-1.0, -1.0, -1.0, 2.0, 2.0, 1.0};
    const double cells[3] = {1.0, 1.0, 1.0};
    grid.Initialize(box, cells, 1000);
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& corner : corners)
    {
      auto* point = new VyrQelF2DPoint();
      point->SetCoordinates(corner);
      point->Normal[2] = 1.0;
      mesh.AppendPoint(point);
      nodes.push_back(std::make_unique<VyrQelF2DFrontNode>(point));
    }
    mesh.BoundaryPointCount = 4;
  }
};
}  // namespace

TEST(F2DMeshContainer, UseCountsAndSidesOfAQuadrangle)
{
  Square square;
  double minimum = 0.0, maximum = 0.0, mean = -1.0;
  square.mesh.GetEdgeLengthStatistics(minimum, maximum, mean);
  EXPECT_EQ(mean, 0.0);  // no element yet

  VyrQelF2DCandQuad quad(6, square.nodes[0].get(), square.nodes[1].get(), square.nodes[2].get(),
                         square.nodes[3].get(), nullptr, nullptr, nullptr, nullptr);
  quad.NodeIsNew[2] = quad.NodeIsNew[3] = 0;  // the far corners are the square's own points
  ASSERT_EQ(square.mesh.AddElement(&quad, &square.grid, 0), 0);
  EXPECT_EQ(square.mesh.QuadCount, 1);
  EXPECT_EQ(square.mesh.FirstQuad->Index, 1);
  EXPECT_EQ(square.mesh.FirstQuad->Flags & 1, 0);  // not imposed, not frozen
  square.mesh.GetDegreeStatistics(minimum, maximum, mean);
  EXPECT_EQ(minimum, 2.0);
  EXPECT_EQ(maximum, 2.0);
  square.mesh.GetEdgeLengthStatistics(minimum, maximum, mean);
  EXPECT_DOUBLE_EQ(mean, 1.0);

  // The two search triangles cover the square for the grid.
  int count = 0;
  VyrQelF2DTriangle** found = nullptr;
  const float box[6] = {0.2f, 0.2f, -0.1f, 0.3f, 0.3f, 0.1f};
  ASSERT_EQ(square.grid.FindTriangles(box, count, found), 0);
  delete[] found;
  EXPECT_GE(count, 1);

  // An imposed flat quadrangle is frozen.
  VyrQelF2DCandQuad imposed(6, square.nodes[0].get(), square.nodes[1].get(), square.nodes[2].get(),
                            square.nodes[3].get(), nullptr, nullptr, nullptr, nullptr);
  imposed.NodeIsNew[2] = imposed.NodeIsNew[3] = 0;
  ASSERT_EQ(square.mesh.AddElement(&imposed, &square.grid, 1), 0);
  EXPECT_EQ(square.mesh.LastQuad->Flags & 1, 1);
  EXPECT_EQ(square.mesh.LastQuad->Index, 2);
}

TEST(F2DMeshContainer, ATriangleTakenBackLeavesWithThePointsNoNodeHolds)
{
  Square square;
  auto* apex = new VyrQelF2DPoint();
  const double xyz[3] = {0.5, 0.5, 0.0};
  apex->SetCoordinates(xyz);
  VyrQelF2DFrontNode apexNode(apex);
  VyrQelF2DCandTria triangle(VyrQelF2DTriaNewPoint, square.nodes[0].get(), square.nodes[1].get(), &apexNode,
                             nullptr, nullptr, nullptr);
  ASSERT_EQ(square.mesh.AddTriangle(&triangle, &square.grid), 0);
  delete apex;  // the container made a copy of its own
  EXPECT_EQ(square.mesh.PointCount, 5);
  EXPECT_EQ(square.mesh.TriangleCount, 1);
  EXPECT_EQ(apexNode.Point->UseCount, 1);

  // Taken back with front nodes at the two base corners only: the apex point goes.
  VyrQelF2DCandTria reopening(square.mesh.FirstTriangle, nullptr);
  reopening.A = square.nodes[0].get();
  reopening.B = square.nodes[1].get();
  ASSERT_EQ(square.mesh.RemoveTriangle(&reopening, &square.grid), 0);
  EXPECT_EQ(square.mesh.TriangleCount, 0);
  EXPECT_EQ(square.mesh.PointCount, 4);
  EXPECT_EQ(square.mesh.FirstTriangle, nullptr);
}
