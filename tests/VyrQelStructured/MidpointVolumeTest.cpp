// The midpoint volume specification on a tetrahedron whose sides carry only their edges' meshes, as
// the partition hex mesher hands a midpoint volume over: four triangular sides split into corner
// regions, one block of hexahedra at each corner, all meeting at the volume's centre.
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrTestOpenStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

constexpr double kEdge = 10.0;
constexpr double kSize = 2.5;  // four elements on every edge: two on each side of its midpoint
constexpr int kEdgeEnds[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
constexpr int kSideCorners[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};

// The regular tetrahedron of edge kEdge on the plane z = 0.
const std::array<Point, 4> kCorners = {{{0.0, 0.0, 0.0},
                                         {kEdge, 0.0, 0.0},
                                         {0.5 * kEdge, 0.5 * std::sqrt(3.0) * kEdge, 0.0},
                                         {0.5 * kEdge, kEdge / (2.0 * std::sqrt(3.0)), kEdge * std::sqrt(2.0 / 3.0)}}};

VyrHostOptions Quadrangles(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::Quadrangles;
  return options;
}

bool Near(const double* a, const Point& b, double tolerance)
{
  return std::fabs(a[0] - b[0]) < tolerance && std::fabs(a[1] - b[1]) < tolerance &&
         std::fabs(a[2] - b[2]) < tolerance;
}

VyrMathVector Vector(const Point& p)
{
  return VyrMathVector(p.data());
}

struct MidpointTetrahedron
{
  MidpointTetrahedron() : open(VyrBodyBuilder::Tetrahedron(kCorners), Quadrangles(kSize)) {}

  void Prepare(const std::vector<int>& offsets)
  {
    ASSERT_NE(open.studio, nullptr);
    ASSERT_EQ(open.faces.size(), 4u);
    std::set<VyrIQelStPartition*> edgeSet;
    for (VyrIQelStPartition* face : open.faces)
    {
      VyrQelStListOfPartitions fathers;
      ASSERT_EQ(face->GetFathers(fathers), S_OK);
      for (VyrIQelStPartition* edge : fathers)
        edgeSet.insert(edge);
    }
    ASSERT_EQ(edgeSet.size(), 6u);
    for (int c = 0; c < 4; ++c)
    {
      for (VyrIQelStPartition* edge : edgeSet)
      {
        VyrQelStListOfPartitions ends;
        ASSERT_EQ(edge->GetFathers(ends), S_OK);
        for (VyrIQelStPartition* end : ends)
        {
          auto* node = static_cast<VyrQelStNode*>(end->GetFirst(VyrQelStTypeNode));
          if (node && Near(node->GetCoordinates(), kCorners[c], 1e-6))
            vertices[c] = end;
        }
      }
      ASSERT_NE(vertices[c], nullptr) << "corner " << c;
    }
    for (int e = 0; e < 6; ++e)
    {
      for (VyrIQelStPartition* edge : edgeSet)
      {
        VyrQelStListOfPartitions ends;
        (void)edge->GetFathers(ends);
        if (ends.IsIn(vertices[kEdgeEnds[e][0]]) && ends.IsIn(vertices[kEdgeEnds[e][1]]))
          edges[e] = edge;
      }
      ASSERT_NE(edges[e], nullptr) << "edge " << e;
    }
    for (int s = 0; s < 4; ++s)
    {
      Point centre{0, 0, 0};
      for (int c : kSideCorners[s])
        for (int d = 0; d < 3; ++d)
          centre[d] += kCorners[c][d] / 3.0;
      for (VyrIQelStPartition* face : open.faces)
      {
        double estimate[3];
        (void)face->EstimateCenter(estimate);
        if (Near(estimate, centre, 1e-6))
          sides[s] = face;
      }
      ASSERT_NE(sides[s], nullptr) << "side " << s;
      sides[s]->Empty(0);  // the sides keep their edges' meshes only
    }

    std::vector<VyrIQelStPartition*> fathers(sides.begin(), sides.end());
    std::vector<int> orientations(fathers.size(), 1);
    auto* made = new VyrQelExtIStPartition3D();
    made->SetTag(100000);
    ASSERT_EQ(made->Initialize(open.studio, 4, fathers.data(), orientations.data()), S_OK);
    made->Release();  // the studio keeps it
    volume = made;

    spec = open.MakeSpec(volume, kSize, "VyrQelMidpoint3DSpecObj");
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions sideList, cornerList, edgeList, vertexList;
    for (int s = 0; s < 4; ++s)
    {
      sideList.Add(sides[s]);
      for (int c : kSideCorners[s])
        cornerList.Add(vertices[c]);
    }
    for (VyrIQelStPartition* edge : edges)
      edgeList.Add(edge);
    for (VyrIQelStPartition* vertex : vertices)
      vertexList.Add(vertex);
    const int four = 4, six = 6;
    const std::vector<int> ones(6, 1);
    const std::vector<int> threes(4, 3);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions2D", sideList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("DomainCorners", cornerList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalSides", 1, &four), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumDomainsPerLogicalSide", 4, ones.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions1D", edgeList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalEdges", 1, &six), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumEdgesPerLogicalEdge", 6, ones.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions0D", vertexList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalVertices", 1, &four), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumCornersPerDomain", 4, threes.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("SideOffsets3D", 4, offsets.data()), S_OK);
  }

  std::vector<std::array<VyrQelStNode*, 8>> Hexahedra() const
  {
    std::vector<std::array<VyrQelStNode*, 8>> cells;
    VyrQelStListOfObjects regions;
    EXPECT_TRUE(SUCCEEDED(volume->GetComposition(VyrQelStTypeRegion, regions)));
    for (VyrQelStObject* region : regions)
    {
      VyrQelStListOfObjects nodes;
      EXPECT_EQ(region->GetComposition(nodes), S_OK);
      EXPECT_EQ(nodes.GetNumberOf(), 8);
      if (nodes.GetNumberOf() != 8)
        continue;
      std::array<VyrQelStNode*, 8> cell{};
      for (int n = 0; n < 8; ++n)
        cell[n] = static_cast<VyrQelStNode*>(nodes[n]);
      cells.push_back(cell);
    }
    return cells;
  }

  ~MidpointTetrahedron()
  {
    if (spec)
      spec->Release();
  }

  VyrTestOpenStudio open;
  std::array<VyrIQelStPartition*, 4> vertices{};
  std::array<VyrIQelStPartition*, 6> edges{};
  std::array<VyrIQelStPartition*, 4> sides{};
  VyrIQelStPartition* volume = nullptr;
  VyrIQelStSpec* spec = nullptr;
};

VyrMathVector At(const VyrQelStNode* node)
{
  return VyrMathVector(node->GetCoordinates());
}

// The smallest of the eight corner volumes of a hexahedron, from the three edges leaving each corner
// right-handed (bottom: next, previous, up; top: previous, next, down).
double SmallestCornerVolume(const std::array<VyrQelStNode*, 8>& cell)
{
  std::array<VyrMathVector, 8> at;
  for (int n = 0; n < 8; ++n)
    at[n] = At(cell[n]);
  double smallest = 1e300;
  for (int k = 0; k < 4; ++k)
  {
    const VyrMathVector& bottom = at[k];
    const VyrMathVector& top = at[4 + k];
    smallest = std::min(smallest, ((at[(k + 1) % 4] - bottom) ^ (at[(k + 3) % 4] - bottom)) * (top - bottom));
    smallest = std::min(smallest, ((at[4 + (k + 3) % 4] - top) ^ (at[4 + (k + 1) % 4] - top)) * (bottom - top));
  }
  return smallest;
}

constexpr int kCellFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// The volume of a hexahedron, by the tetrahedra from its centre to the triangles that split each face
// about the face's middle: neighbours split their common face alike, so the volumes add up exactly.
double CellVolume(const std::array<VyrQelStNode*, 8>& cell)
{
  VyrMathVector centre;
  for (const VyrQelStNode* node : cell)
    centre = centre + At(node) * 0.125;
  double volume = 0.0;
  for (const auto& face : kCellFaces)
  {
    const VyrMathVector middle =
        (At(cell[face[0]]) + At(cell[face[1]]) + At(cell[face[2]]) + At(cell[face[3]])) * 0.25;
    for (int t = 0; t < 4; ++t)
    {
      const VyrMathVector p = At(cell[face[t]]);
      const VyrMathVector q = At(cell[face[(t + 1) % 4]]);
      volume += ((p - centre) ^ (q - centre)) * (middle - centre) / 6.0;
    }
  }
  return volume;
}
}  // namespace

TEST(MidpointVolume, TetrahedronGivesFourConformingCornerBlocksOfPositiveHexahedra)
{
  MidpointTetrahedron tetrahedron;
  ASSERT_NO_FATAL_FAILURE(tetrahedron.Prepare({2, 2, 2, 2}));
  // Each edge's count must be the sum of its two end faces' offsets.
  for (VyrIQelStPartition* edge : tetrahedron.edges)
    ASSERT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 2 + 2);
  ASSERT_EQ(tetrahedron.spec->UpdateMesh(tetrahedron.volume), S_OK);

  // Every side: three corner regions of 2 × 2 quadrangles about its centre.
  for (VyrIQelStPartition* side : tetrahedron.sides)
  {
    int quadrangles = 0;
    for (VyrQelStObject* face = side->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      VyrQelStListOfObjects nodes;
      ASSERT_EQ(face->GetComposition(nodes), S_OK);
      EXPECT_EQ(nodes.GetNumberOf(), 4);
      ++quadrangles;
    }
    EXPECT_EQ(quadrangles, 12);
  }

  // Four blocks of 2 × 2 × 2 hexahedra, all positive, filling the tetrahedron.
  const auto cells = tetrahedron.Hexahedra();
  EXPECT_EQ(cells.size(), 4u * 8u);
  double volume = 0.0;
  for (const auto& cell : cells)
  {
    EXPECT_GT(SmallestCornerVolume(cell), 0.0);
    volume += CellVolume(cell);
  }
  // The sides' nodes lie on the tessellated faces within the modeller's tolerance.
  const double expected = kEdge * kEdge * kEdge / (6.0 * std::sqrt(2.0));
  EXPECT_NEAR(volume, expected, 1e-6 * expected);

  // Conforming: every cell face is on the boundary (one of the sides' 48 quadrangles) or shared by
  // exactly two cells.
  std::map<std::vector<const VyrQelStNode*>, int> uses;
  for (const auto& cell : cells)
    for (const auto& face : kCellFaces)
    {
      std::vector<const VyrQelStNode*> key = {cell[face[0]], cell[face[1]], cell[face[2]], cell[face[3]]};
      std::sort(key.begin(), key.end());
      ++uses[key];
    }
  int boundary = 0;
  for (const auto& [key, count] : uses)
  {
    EXPECT_LE(count, 2);
    boundary += count == 1 ? 1 : 0;
  }
  EXPECT_EQ(boundary, 4 * 12);

  // The inner nodes: 4 side centres stay on the sides; the volume's own are its centre, the four
  // lines from the side centres (one node each), the six edge midplanes (one node each) and one
  // inner node per block.
  VyrQelStListOfObjects inner;
  ASSERT_EQ(tetrahedron.volume->GetComposition(VyrQelStTypeNode, inner), S_OK);
  EXPECT_EQ(inner.GetNumberOf(), 1 + 4 + 6 + 4);
  const VyrMathVector centroid = 0.25 * (Vector(kCorners[0]) + Vector(kCorners[1]) + Vector(kCorners[2]) +
                                         Vector(kCorners[3]));
  // The volume's centre lies near the centroid: the four blocks' estimates agree as far as the edges'
  // meshes are alike.
  double nearest = 1e300;
  for (VyrQelStObject* node : inner)
    nearest = std::min(nearest, (At(static_cast<VyrQelStNode*>(node)) - centroid).Norm());
  EXPECT_LT(nearest, 0.01 * kEdge);
  EXPECT_EQ(tetrahedron.volume->GetMeshState(), VyrQelStMeshMeshed);
}

TEST(MidpointVolume, OffsetsThatDisagreeWithTheEdgesMeshNoVolume)
{
  // An edge of four elements cannot be split 2 + 3: the sides refuse to mesh with the radial-layers
  // message, and no hexahedron is made.
  MidpointTetrahedron tetrahedron;
  ASSERT_NO_FATAL_FAILURE(tetrahedron.Prepare({2, 2, 2, 3}));
  EXPECT_TRUE(FAILED(tetrahedron.spec->UpdateMesh(tetrahedron.volume)));
  EXPECT_TRUE(tetrahedron.Hexahedra().empty());
  EXPECT_NE(tetrahedron.volume->GetMeshState(), VyrQelStMeshMeshed);
}

// Without the integer program the offsets come from the meshed edges: every side gets half the mean
// count of the edges of the first polygonal side, 4 / 2 here, whatever the attribute said. The switch
// is read once per process, so the run goes in a process of its own.
TEST(MidpointVolumeDeathTest, WithoutTheIntegerProgramTheOffsetsComeFromTheMeshedEdges)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the child process of a death test fails under the address sanitizer";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);
        MidpointTetrahedron tetrahedron;
        tetrahedron.Prepare({7, 7, 7, 7});
        const bool meshed = tetrahedron.spec->UpdateMesh(tetrahedron.volume) == S_OK;
        bool positive = true;
        for (const auto& cell : tetrahedron.Hexahedra())
          positive = positive && SmallestCornerVolume(cell) > 0.0;
        std::exit(meshed && positive && tetrahedron.Hexahedra().size() == 32u ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
