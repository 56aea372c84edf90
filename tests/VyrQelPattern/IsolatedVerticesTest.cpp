// Isolated vertices of a meshed face of the flat plate: after meshing, the nearest inner node is
// brought onto each vertex and condensed with a node of the vertex, so that the mesh passes through
// it; a vertex with no inner node near it is an error.
#include "PatternSpecFace.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatternMesher.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kCell = 4.0;

// A face partition of the plate whose fathers are vertices at the given places, meshed by a grid of
// nx by ny square cells from (10, 10).
struct FaceWithVertices
{
  FaceWithVertices(const std::vector<std::array<double, 2>>& places, int nx, int ny)
  {
    if (!flat.IsReady())
      return;
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    unsigned int tag = 200;
    for (const auto& p : places)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(++tag);
      vertex->Initialize(flat.test.studio, 0, nullptr, nullptr);
      vertex->Release();
      const double xyz[3] = {p[0], p[1], 0.0};
      vertex->SetGeometry(xyz, nullptr);
      vertices.push_back(vertex);
      fathers.push_back(vertex);
      orientations.push_back(1);
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(flat.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    face->Release();
    flat.face = face;  // the grid is made in this face
    flat.Grid(nx, ny, kCell, 10.0, 10.0);
  }

  int CountNodes() const
  {
    int count = 0;
    for (VyrQelStObject* node = face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      ++count;
    return count;
  }

  VyrTestFlatStudio flat;
  std::vector<VyrQelExtIStPartition0D*> vertices;
  VyrQelExtIStPartition2D* face = nullptr;
};

double Area(VyrIQelStPartition* partition)
{
  double area = 0.0;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* element = partition->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    nodes.Reset();
    element->GetComposition(nodes);
    const int n = nodes.GetNumberOf();
    const double* a = static_cast<VyrQelStNode*>(nodes[0])->GetCoordinates();
    for (int k = 1; k + 1 < n; ++k)
    {
      const double* b = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
      const double* c = static_cast<VyrQelStNode*>(nodes[k + 1])->GetCoordinates();
      area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
  }
  return area;
}
}  // namespace

TEST(IsolatedVertices, TheMeshPassesThroughEachVertex)
{
  // Two vertices inside a 6 x 4 grid, each nearest to a different inner node.
  FaceWithVertices plate({{{21.0, 17.5}}, {{29.5, 22.5}}}, 6, 4);
  ASSERT_TRUE(plate.flat.IsReady());
  const int nodesBefore = plate.CountNodes();
  const double area = Area(plate.face);
  int condensed = -1;
  ASSERT_EQ(VyrQelPatternMesher::CondenseElements(plate.face, &condensed), S_OK);
  EXPECT_EQ(condensed, 2);

  for (VyrQelExtIStPartition0D* vertex : plate.vertices)
  {
    auto* node = static_cast<VyrQelStNode*>(vertex->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(node, nullptr);
    VyrQelStListOfObjects faces(10);
    // The vertex's node took the place of an inner node of the grid: four cells round it.
    EXPECT_EQ(node->GetLinkedFaces(faces, plate.face), 4);
  }
  // One inner node of the face is gone for each vertex; the cells are all there and unfolded.
  EXPECT_EQ(plate.CountNodes(), nodesBefore - 2);
  EXPECT_NEAR(Area(plate.face), area, 1e-9 * area);
  EXPECT_GT(VyrTestSmallestArea(plate.face, plate.flat.NormalIsUp()), 0.0);
  EXPECT_TRUE(StudioIsSound(*plate.flat.test.studio));
}

TEST(IsolatedVertices, AVertexWithNoInnerNodeNearItFails)
{
  // One cell: its four nodes each bound one face.
  FaceWithVertices plate({{{11.0, 11.0}}}, 1, 1);
  ASSERT_TRUE(plate.flat.IsReady());
  int condensed = -1;
  EXPECT_EQ(VyrQelPatternMesher::CondenseElements(plate.face, &condensed), E_FAIL);
  EXPECT_EQ(condensed, 0);
  EXPECT_EQ(plate.vertices[0]->GetFirst(VyrQelStTypeNode), nullptr);
}

TEST(IsolatedVertices, AFaceWithoutThemIsLeftAlone)
{
  FaceWithVertices plate({}, 3, 3);
  ASSERT_TRUE(plate.flat.IsReady());
  const int nodesBefore = plate.CountNodes();
  int condensed = -1;
  EXPECT_EQ(VyrQelPatternMesher::CondenseElements(plate.face, &condensed), S_OK);
  EXPECT_EQ(condensed, 0);
  EXPECT_EQ(plate.CountNodes(), nodesBefore);
  EXPECT_EQ(VyrQelPatternMesher::CondenseElements(nullptr, &condensed), E_INVALIDARG);

  VyrQelStListOfPartitions corners(10);
  double* points = reinterpret_cast<double*>(&condensed);  // any non-null value
  int counts[4] = {-1, -1, -1, -1};
  EXPECT_EQ(VyrQelPatternMesher::ComputePositionOnBoundary(plate.face, corners, kCell, points, counts), S_FALSE);
  EXPECT_EQ(points, nullptr);
  for (int count : counts)
    EXPECT_EQ(count, 0);
}

TEST(IsolatedVertices, NoBoundaryPositionsWhenTheBoundaryCannotBeDistributed)
{
  // The face has no corners and no boundary edges to distribute: the failure comes back and no
  // points are made.
  FaceWithVertices plate({{{21.0, 17.5}}}, 6, 4);
  ASSERT_TRUE(plate.flat.IsReady());
  VyrQelStListOfPartitions corners(10);
  double* points = nullptr;
  int counts[4] = {-1, -1, -1, -1};
  EXPECT_TRUE(FAILED(VyrQelPatternMesher::ComputePositionOnBoundary(plate.face, corners, kCell, points, counts)));
  EXPECT_EQ(points, nullptr);
}

TEST(IsolatedVertices, GridLinesStartWhereTheVerticesProjectOnTheSides)
{
  // The 40 x 20 rectangle at the origin, size 2.5; its boundary not meshed yet, or already meshed
  // as a mapped specification has it when it places the vertices (the positions are the same: the
  // provisional distribution only reads the edges). One vertex gives one point a side; two on
  // nearly one vertical line share their points on sides 0 and 2.
  struct Row
  {
    std::vector<std::array<double, 2>> vertices;
    std::array<int, 4> counts;
    int boundaryEdges;  // per edge, 0: not meshed
  };
  const std::vector<Row> rows = {
      {{{25.0, 7.5}}, {1, 1, 1, 1}, 0},
      {{{15.0, 5.0}, {15.5, 15.0}}, {1, 2, 1, 2}, 0},
      {{{25.0, 7.5}}, {1, 1, 1, 1}, 8},
      {{{15.0, 5.0}, {15.5, 15.0}}, {1, 2, 1, 2}, 3},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::Message()
                 << row.vertices.size() << " vertices, " << row.boundaryEdges << " edges");
    PatternSpecFace plate;
    for (VyrQelExtIStPartition1D* edge : plate.edges)
    {
      if (row.boundaryEdges == 0)
        break;
      VyrQelStIsoDistribution distribution;
      distribution.NbEdges = row.boundaryEdges;
      ASSERT_TRUE(SUCCEEDED(VyrQelStMesher1D::Mesh(edge, distribution, 0)));
      ASSERT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);
    }
    // A face over the same edges with the vertices inside it among its fathers.
    std::vector<VyrIQelStPartition*> fathers(plate.edges.begin(), plate.edges.end());
    std::vector<int> orientations(fathers.size(), 1);
    unsigned int tag = 300;
    for (const auto& v : row.vertices)
    {
      VyrQelExtIStPartition0D* vertex = plate.Vertex(++tag, v);
      const double xyz[3] = {v[0], v[1], 0.0};
      vertex->SetGeometry(xyz, nullptr);
      fathers.push_back(vertex);
      orientations.push_back(1);
    }
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(plate.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    face->Release();

    double* points = nullptr;
    int counts[4] = {-1, -1, -1, -1};
    ASSERT_EQ(VyrQelPatternMesher::ComputePositionOnBoundary(face, plate.cornerList, 2.5, points, counts), S_OK);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ((std::array<int, 4>{counts[0], counts[1], counts[2], counts[3]}), row.counts);
    // Side 0 runs along y = 0 and side 2 along y = 20 at the vertex's x; sides 1 and 3 along
    // x = 40 and x = 0 at its y. The patch reads its sides a millionth of their parameter inside.
    const double* p = points;
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < counts[s]; ++k, p += 3)
      {
        const auto& v = row.vertices[static_cast<std::size_t>(k)];
        const double expected[2] = {s == 1 ? 40.0 : s == 3 ? 0.0 : v[0], s == 0 ? 0.0 : s == 2 ? 20.0 : v[1]};
        EXPECT_NEAR(p[0], expected[0], 1e-4) << "side " << s;
        EXPECT_NEAR(p[1], expected[1], 1e-4) << "side " << s;
      }
    delete[] points;
  }
}
