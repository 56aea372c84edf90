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
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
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

namespace
{
// The faces the partition holds, each with whether it is frozen.
std::vector<int> FrozenFaces(VyrQelExtIStPartition2D* face)
{
  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  std::vector<int> frozen;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
    frozen.push_back(faces[i]->IsFrozen() ? 1 : 0);
  return frozen;
}

// An element on the first corners of the square, recorded as accepted.
void AddOnCorners(Square& square, int type, int imposed)
{
  VyrQelF2DCandQuad candidate(type, square.nodes[0].get(), square.nodes[1].get(), square.nodes[2].get(),
                              type < 13 ? square.nodes[3].get() : nullptr, nullptr, nullptr, nullptr, nullptr);
  candidate.NodeIsNew[2] = candidate.NodeIsNew[3] = 0;
  ASSERT_EQ(square.mesh.AddElement(&candidate, &square.grid, imposed), 0);
}
}  // namespace

// A written face is frozen when it was imposed, or when it stands in a row of boundary layers: a
// triangle whose first corner is in a row, or whose second is and whose third is frozen or not
// beyond the rows; a quadrangle whose first two corners are in a row and whose last two are frozen
// or not beyond the rows.
TEST(F2DMeshContainer, TheWritersFreezeTheFacesOfRowsAndImposedOnes)
{
  struct Case
  {
    const char* name;
    int type;  // 16: a triangle, 6: a quadrangle
    int imposed;
    std::array<std::int16_t, 4> levels;
    std::array<std::int16_t, 4> frozen;
    int expected;
  };
  const Case cases[] = {
      {"plain triangle", 16, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
      {"imposed triangle", 16, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
      {"first corner in a row", 16, 0, {-1, 1, 1, 0}, {0, 0, 0, 0}, 1},
      {"second in a row, third on the rows' edge", 16, 0, {1, -1, 0, 0}, {0, 0, 0, 0}, 1},
      {"second in a row, third beyond", 16, 0, {1, -1, 1, 0}, {0, 0, 0, 0}, 0},
      {"second in a row, third beyond and frozen", 16, 0, {1, -1, 1, 0}, {0, 0, 1, 0}, 1},
      {"quadrangle on a row", 6, 0, {-1, -1, 0, 0}, {0, 0, 0, 0}, 1},
      {"quadrangle on a row, one corner beyond", 6, 0, {-1, -1, 0, 1}, {0, 0, 0, 0}, 0},
      {"quadrangle on a row, the corner beyond frozen", 6, 0, {-1, -1, 0, 1}, {0, 0, 0, 1}, 1},
      {"quadrangle with one corner of the base in a row", 6, 0, {-1, 0, 0, 0}, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio studio;
    VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
    Square square;
    for (int i = 0; i < 4; ++i)
    {
      square.nodes[i]->Point->Level = c.levels[i];
      square.nodes[i]->Point->Frozen = c.frozen[i];
    }
    square.mesh.BoundaryPointCount = 0;  // the mesher's own points: the writer makes their nodes
    AddOnCorners(square, c.type, c.imposed);
    if (c.type >= 13)
    {
      EXPECT_EQ(square.mesh.FirstTriangle->Flags & 1, c.imposed);
    }
    ASSERT_TRUE(SUCCEEDED(square.mesh.Write(face)));
    EXPECT_EQ(FrozenFaces(face), std::vector<int>{c.expected});
    EXPECT_EQ(square.mesh.FirstTriangle, nullptr);
    EXPECT_EQ(square.mesh.FirstQuad, nullptr);
  }
}

// The writer in creation order writes the elements as they were made, also after a triangle taken
// back has left its index free and the next triangle has taken that index again.
TEST(F2DMeshContainer, TheWriterInCreationOrderKeepsItAfterATriangleIsTakenBack)
{
  VyrTestStudio studio;
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(1);
  Square square;
  square.mesh.BoundaryPointCount = 0;
  AddOnCorners(square, 16, 0);  // the triangle (0, 1, 2), taken back below
  AddOnCorners(square, 6, 0);   // the square
  const auto addTriangle = [&](int a, int b, int c) {
    VyrQelF2DCandQuad candidate(16, square.nodes[a].get(), square.nodes[b].get(), square.nodes[c].get(), nullptr,
                                nullptr, nullptr, nullptr, nullptr);
    candidate.NodeIsNew[2] = candidate.NodeIsNew[3] = 0;
    ASSERT_EQ(square.mesh.AddElement(&candidate, &square.grid, 0), 0);
  };
  addTriangle(0, 2, 3);
  VyrQelF2DCandTria reopening(square.mesh.FirstTriangle, nullptr);
  reopening.A = square.nodes[0].get();
  reopening.B = square.nodes[1].get();
  reopening.C = square.nodes[2].get();
  ASSERT_EQ(square.mesh.RemoveTriangle(&reopening, &square.grid), 0);
  addTriangle(1, 3, 2);

  ASSERT_EQ(square.mesh.WriteInOrder(face), S_OK);
  VyrQelStListOfObjects faces;
  face->GetComposition(VyrQelStTypeFace, faces);
  std::vector<std::vector<VyrQelStNode*>> written;
  for (int i = 0; i < faces.GetNumberOf(); ++i)
  {
    VyrQelStListOfObjects nodes;
    faces[i]->GetComposition(nodes);
    written.emplace_back();
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
      written.back().push_back(static_cast<VyrQelStNode*>(nodes[k]));
  }
  std::vector<VyrQelStNode*> node;
  for (const auto& front : square.nodes)
    node.push_back(front->Point->Node);
  const std::vector<std::vector<VyrQelStNode*>> made{
      {node[0], node[1], node[2], node[3]}, {node[0], node[2], node[3]}, {node[1], node[3], node[2]}};
  EXPECT_EQ(written, made);
  EXPECT_EQ(square.mesh.FirstTriangle, nullptr);
  EXPECT_EQ(square.mesh.FirstQuad, nullptr);
}

// A partition that cannot take nodes fails the write before any face, and the records go all the
// same.
TEST(F2DMeshContainer, TheWritersStopAtTheirFirstFailure)
{
  {
    auto* detached = new VyrQelExtIStPartition2D();  // in no studio
    Square square;
    square.mesh.BoundaryPointCount = 0;
    AddOnCorners(square, 16, 0);
    AddOnCorners(square, 6, 0);
    EXPECT_TRUE(FAILED(square.mesh.Write(detached)));
    for (const auto& node : square.nodes)
      EXPECT_EQ(node->Point->Node, nullptr);
    EXPECT_EQ(square.mesh.FirstTriangle, nullptr);
    EXPECT_EQ(square.mesh.FirstQuad, nullptr);
    detached->Release();
  }
}
