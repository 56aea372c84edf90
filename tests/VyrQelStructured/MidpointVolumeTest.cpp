// The midpoint volume specification on a tetrahedron whose sides carry only their edges' meshes, as
// the partition hex mesher hands a midpoint volume over: four triangular sides split into corner
// regions, one block of hexahedra at each corner, all meeting at the volume's centre.
#include "VyrBodyBuilder.h"
#include "VyrEQelMidpoint3DStSpec.h"
#include "VyrHostOptions.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrTestDevLog.h"
#include "VyrTestOpenStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <set>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

constexpr double kEdge = 10.0;
constexpr double kSize = 2.5;  // four elements on every edge: two on each side of its midpoint

// A solid whose every edge is kEdge long: its corners, its edges' ends and its sides' corners.
struct Solid
{
  std::vector<Point> corners;
  std::vector<std::array<int, 2>> edges;
  std::vector<std::vector<int>> sides;
  double volume;
};

// The regular tetrahedron on the plane z = 0.
const Solid kTetrahedron = {{{0.0, 0.0, 0.0},
                             {kEdge, 0.0, 0.0},
                             {0.5 * kEdge, 0.5 * std::sqrt(3.0) * kEdge, 0.0},
                             {0.5 * kEdge, kEdge / (2.0 * std::sqrt(3.0)), kEdge * std::sqrt(2.0 / 3.0)}},
                            {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}},
                            {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}},
                            kEdge * kEdge * kEdge / (6.0 * std::sqrt(2.0))};

// The prism over the equilateral triangle, as high as its sides are long: two triangular caps and three
// square sides that the mapped face specification meshes.
const Solid kPrism = {{{0.0, 0.0, 0.0},
                       {kEdge, 0.0, 0.0},
                       {0.5 * kEdge, 0.5 * std::sqrt(3.0) * kEdge, 0.0},
                       {0.0, 0.0, kEdge},
                       {kEdge, 0.0, kEdge},
                       {0.5 * kEdge, 0.5 * std::sqrt(3.0) * kEdge, kEdge}},
                      {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}},
                      {{0, 1, 2}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}},
                      0.25 * std::sqrt(3.0) * kEdge * kEdge * kEdge};

// The prism over the regular pentagon: corners 0-4 below, 5-9 above; the caps, then lateral sides
// i = 0..4 from bottom edge (i, i + 1).
Solid PentagonalPrism()
{
  Solid prism;
  const double radius = kEdge / (2.0 * std::sin(std::numbers::pi / 5.0));
  for (double z : {0.0, kEdge})
    for (int i = 0; i < 5; ++i)
      prism.corners.push_back({radius * std::cos(2.0 * std::numbers::pi * i / 5.0),
                               radius * std::sin(2.0 * std::numbers::pi * i / 5.0), z});
  for (int i = 0; i < 5; ++i)
    prism.edges.push_back({i, (i + 1) % 5});
  for (int i = 0; i < 5; ++i)
    prism.edges.push_back({5 + i, 5 + (i + 1) % 5});
  for (int i = 0; i < 5; ++i)
    prism.edges.push_back({i, 5 + i});
  prism.sides = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}};
  for (int i = 0; i < 5; ++i)
    prism.sides.push_back({i, (i + 1) % 5, 5 + (i + 1) % 5, 5 + i});
  prism.volume = 0.25 * std::sqrt(25.0 + 10.0 * std::sqrt(5.0)) * kEdge * kEdge * kEdge;
  return prism;
}

// The prism over the equilateral triangle, one and a half times as high as its sides are long: six
// elements on each lateral edge, four on the caps' edges.
Solid TallPrism()
{
  Solid prism = kPrism;
  for (std::size_t c = 3; c < 6; ++c)
    prism.corners[c][2] = 1.5 * kEdge;
  prism.volume *= 1.5;
  return prism;
}

VyrBody_var Build(const Solid& solid)
{
  if (solid.corners.size() == 4)
    return VyrBodyBuilder::Tetrahedron({{solid.corners[0], solid.corners[1], solid.corners[2], solid.corners[3]}});
  const std::size_t half = solid.corners.size() / 2;
  const std::vector<Point> base(solid.corners.begin(), solid.corners.begin() + half);
  return VyrBodyBuilder::Prism(base, solid.corners[half][2] - solid.corners[0][2]);
}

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

struct MidpointSolid
{
  explicit MidpointSolid(const Solid& solid = kTetrahedron)
      : solid(solid),
        open(Build(solid), Quadrangles(kSize)),
        vertices(solid.corners.size()),
        edges(solid.edges.size()),
        sides(solid.sides.size())
  {}

  void Prepare(const std::vector<int>& offsets)
  {
    ASSERT_NE(open.studio, nullptr);
    ASSERT_EQ(open.faces.size(), sides.size());
    std::set<VyrIQelStPartition*> edgeSet;
    for (VyrIQelStPartition* face : open.faces)
    {
      VyrQelStListOfPartitions fathers;
      ASSERT_EQ(face->GetFathers(fathers), S_OK);
      for (VyrIQelStPartition* edge : fathers)
        edgeSet.insert(edge);
    }
    ASSERT_EQ(edgeSet.size(), edges.size());
    for (std::size_t c = 0; c < vertices.size(); ++c)
    {
      for (VyrIQelStPartition* edge : edgeSet)
      {
        VyrQelStListOfPartitions ends;
        ASSERT_EQ(edge->GetFathers(ends), S_OK);
        for (VyrIQelStPartition* end : ends)
        {
          auto* node = static_cast<VyrQelStNode*>(end->GetFirst(VyrQelStTypeNode));
          if (node && Near(node->GetCoordinates(), solid.corners[c], 1e-6))
            vertices[c] = end;
        }
      }
      ASSERT_NE(vertices[c], nullptr) << "corner " << c;
    }
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
      for (VyrIQelStPartition* edge : edgeSet)
      {
        VyrQelStListOfPartitions ends;
        (void)edge->GetFathers(ends);
        if (ends.IsIn(vertices[solid.edges[e][0]]) && ends.IsIn(vertices[solid.edges[e][1]]))
          edges[e] = edge;
      }
      ASSERT_NE(edges[e], nullptr) << "edge " << e;
    }
    for (std::size_t s = 0; s < sides.size(); ++s)
    {
      Point centre{0, 0, 0};
      for (int c : solid.sides[s])
        for (int d = 0; d < 3; ++d)
          centre[d] += solid.corners[c][d] / solid.sides[s].size();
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
    ASSERT_EQ(made->Initialize(open.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                               orientations.data()),
              S_OK);
    made->Release();  // the studio keeps it
    volume = made;

    spec = open.MakeSpec(volume, kSize, "VyrQelMidpoint3DSpecObj");
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions sideList, cornerList, edgeList, vertexList;
    std::vector<int> cornerCounts;
    for (std::size_t s = 0; s < sides.size(); ++s)
    {
      sideList.Add(sides[s]);
      for (int c : solid.sides[s])
        cornerList.Add(vertices[c]);
      cornerCounts.push_back(static_cast<int>(solid.sides[s].size()));
    }
    for (VyrIQelStPartition* edge : edges)
      edgeList.Add(edge);
    for (VyrIQelStPartition* vertex : vertices)
      vertexList.Add(vertex);
    const int nbSides = static_cast<int>(sides.size());
    const int nbEdges = static_cast<int>(edges.size());
    const int nbVertices = static_cast<int>(vertices.size());
    const std::vector<int> ones(edges.size(), 1);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions2D", sideList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("DomainCorners", cornerList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalSides", 1, &nbSides), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumDomainsPerLogicalSide", nbSides, ones.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions1D", edgeList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalEdges", 1, &nbEdges), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumEdgesPerLogicalEdge", nbEdges, ones.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("Partitions0D", vertexList), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumLogicalVertices", 1, &nbVertices), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("NumCornersPerDomain", nbSides, cornerCounts.data()), S_OK);
    ASSERT_EQ(spec->SetLocalSpecification("SideOffsets3D", nbSides, offsets.data()), S_OK);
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

  ~MidpointSolid()
  {
    if (spec)
      spec->Release();
  }

  Solid solid;
  VyrTestOpenStudio open;
  std::vector<VyrIQelStPartition*> vertices;
  std::vector<VyrIQelStPartition*> edges;
  std::vector<VyrIQelStPartition*> sides;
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

// Every hexahedron positive at its eight corners, together filling `volume`, and every cell face
// either on the boundary (`boundary` of them, the sides' quadrangles) or shared by exactly two cells.
void ExpectPositiveConformingFill(const std::vector<std::array<VyrQelStNode*, 8>>& cells, double volume,
                                  int boundary)
{
  double filled = 0.0;
  for (const auto& cell : cells)
  {
    EXPECT_GT(SmallestCornerVolume(cell), 0.0);
    filled += CellVolume(cell);
  }
  // The sides' nodes lie on the tessellated faces within the modeller's tolerance.
  EXPECT_NEAR(filled, volume, 1e-6 * volume);
  std::map<std::vector<const VyrQelStNode*>, int> uses;
  for (const auto& cell : cells)
    for (const auto& face : kCellFaces)
    {
      std::vector<const VyrQelStNode*> key = {cell[face[0]], cell[face[1]], cell[face[2]], cell[face[3]]};
      std::sort(key.begin(), key.end());
      ++uses[key];
    }
  int once = 0;
  for (const auto& [key, count] : uses)
  {
    EXPECT_LE(count, 2);
    once += count == 1 ? 1 : 0;
  }
  EXPECT_EQ(once, boundary);
}
// The ring of the pentagonal prism: its lateral side 0 taken as a domain of three corners, with its top
// cap, lateral side 2 and its bottom cap, the caps given four of their corners each, make logical side
// 0; lateral sides 1, 3 and 4 are logical sides 1 to 3. Every logical side gets `offset`.
bool LayRing(MidpointSolid& prism, int offset)
{
  const auto& at = prism.vertices;
  const struct
  {
    int side;  // of the solid
    std::vector<int> corners;
  } domains[] = {
      {2, {0, 1, 6}}, {1, {5, 6, 7, 8}}, {4, {2, 3, 8, 7}}, {0, {0, 1, 2, 3}},  // logical side 0
      {3, {1, 2, 7, 6}},                                                       // logical side 1
      {5, {3, 4, 9, 8}},                                                       // logical side 2
      {6, {4, 0, 5, 9}},                                                       // logical side 3
  };
  VyrQelStListOfPartitions sideList, cornerList;
  std::vector<int> cornerCounts;
  for (const auto& domain : domains)
  {
    sideList.Add(prism.sides[domain.side]);
    for (int c : domain.corners)
      cornerList.Add(at[c]);
    cornerCounts.push_back(static_cast<int>(domain.corners.size()));
  }
  const int logicalSides = 4;
  const int perSide[] = {4, 1, 1, 1};
  const std::vector<int> offsets(logicalSides, offset);
  VyrIQelStSpec* spec = prism.spec;
  return spec->SetLocalSpecification("Partitions2D", sideList) == S_OK &&
         spec->SetLocalSpecification("DomainCorners", cornerList) == S_OK &&
         spec->SetLocalSpecification("NumLogicalSides", 1, &logicalSides) == S_OK &&
         spec->SetLocalSpecification("NumDomainsPerLogicalSide", logicalSides, perSide) == S_OK &&
         spec->SetLocalSpecification("NumCornersPerDomain", static_cast<int>(cornerCounts.size()),
                                     cornerCounts.data()) == S_OK &&
         spec->SetLocalSpecification("SideOffsets3D", logicalSides, offsets.data()) == S_OK;
}

// Without the integer program: the ring with no offsets takes 4 / 2 from the longest meshed edge of its
// one polygonal domain, which has four edges for three corners, and walks on until the ring is found;
// a tetrahedron whose edges lost their meshes has nothing to take an offset from.
bool FallBackOffsetsWithoutTheIntegerProgram()
{
  MidpointSolid prism(PentagonalPrism());
  prism.Prepare({0, 0, 0, 0, 0, 0, 0});
  bool ring = false;
  if (LayRing(prism, 0))
  {
    VyrTestDevLogCapture log;
    ring = FAILED(prism.spec->UpdateMesh(prism.volume)) &&
           log.Holds("the walk across a logical side comes back to a domain it crossed");
  }

  MidpointSolid tetrahedron;
  tetrahedron.Prepare({2, 2, 2, 2});
  for (VyrIQelStPartition* edge : tetrahedron.edges)
    edge->Empty(0);
  VyrTestDevLogCapture log;
  const bool refused = tetrahedron.spec->UpdateMesh(tetrahedron.volume) == E_FAIL &&
                       log.Holds("no polygonal side domain has meshed corner edges to give an offset");
  return ring && refused;
}
}  // namespace

TEST(MidpointVolume, TetrahedronGivesFourConformingCornerBlocksOfPositiveHexahedra)
{
  MidpointSolid tetrahedron;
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
  ExpectPositiveConformingFill(cells, kTetrahedron.volume, 4 * 12);

  // The inner nodes: 4 side centres stay on the sides; the volume's own are its centre, the four
  // lines from the side centres (one node each), the six edge midplanes (one node each) and one
  // inner node per block.
  VyrQelStListOfObjects inner;
  ASSERT_EQ(tetrahedron.volume->GetComposition(VyrQelStTypeNode, inner), S_OK);
  EXPECT_EQ(inner.GetNumberOf(), 1 + 4 + 6 + 4);
  const VyrMathVector centroid = 0.25 * (Vector(kTetrahedron.corners[0]) + Vector(kTetrahedron.corners[1]) +
                                         Vector(kTetrahedron.corners[2]) + Vector(kTetrahedron.corners[3]));
  // The volume's centre lies near the centroid: the four blocks' estimates agree as far as the edges'
  // meshes are alike.
  double nearest = 1e300;
  for (VyrQelStObject* node : inner)
    nearest = std::min(nearest, (At(static_cast<VyrQelStNode*>(node)) - centroid).Norm());
  EXPECT_LT(nearest, 0.01 * kEdge);
  EXPECT_EQ(tetrahedron.volume->GetMeshState(), VyrQelStMeshMeshed);
}

TEST(MidpointVolume, PrismGetsMappedSquareSidesAndSixCornerBlocks)
{
  // Every edge has four elements: the lateral edges end on the two caps, the caps' edges on two square
  // sides, so every offset is 2.
  MidpointSolid prism(kPrism);
  ASSERT_NO_FATAL_FAILURE(prism.Prepare({2, 2, 2, 2, 2}));
  for (VyrIQelStPartition* edge : prism.edges)
    ASSERT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 4);
  ASSERT_EQ(prism.spec->UpdateMesh(prism.volume), S_OK);
  int quadrangles = 0;
  for (VyrIQelStPartition* side : prism.sides)
    for (VyrQelStObject* face = side->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      ++quadrangles;
  EXPECT_EQ(quadrangles, 2 * 12 + 3 * 16);
  const auto cells = prism.Hexahedra();
  EXPECT_EQ(cells.size(), 6u * 8u);
  ExpectPositiveConformingFill(cells, kPrism.volume, quadrangles);
  EXPECT_EQ(prism.volume->GetMeshState(), VyrQelStMeshMeshed);
}

TEST(MidpointVolume, OffsetsThatDisagreeWithTheEdgesMeshNoVolume)
{
  // An edge of four elements cannot be split 2 + 3: the sides refuse to mesh with the radial-layers
  // message, and no hexahedron is made.
  MidpointSolid tetrahedron;
  ASSERT_NO_FATAL_FAILURE(tetrahedron.Prepare({2, 2, 2, 3}));
  EXPECT_TRUE(FAILED(tetrahedron.spec->UpdateMesh(tetrahedron.volume)));
  EXPECT_TRUE(tetrahedron.Hexahedra().empty());
  EXPECT_NE(tetrahedron.volume->GetMeshState(), VyrQelStMeshMeshed);
}

// Without the integer program the offsets come from the meshed edges: every side gets half the mean
// count of the edges of the first polygonal side, 4 / 2 here, whatever the attribute said. The switch
// is read when the library loads, so the run goes in a process started with it set.
TEST(MidpointVolumeDeathTest, WithoutTheIntegerProgramTheOffsetsComeFromTheMeshedEdges)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the child process of a death test fails under the address sanitizer";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);
  EXPECT_EXIT(
      {
        MidpointSolid tetrahedron;
        tetrahedron.Prepare({7, 7, 7, 7});
        const bool meshed = tetrahedron.spec->UpdateMesh(tetrahedron.volume) == S_OK;
        bool positive = true;
        for (const auto& cell : tetrahedron.Hexahedra())
          positive = positive && SmallestCornerVolume(cell) > 0.0;
        std::exit(meshed && positive && tetrahedron.Hexahedra().size() == 32u ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  ::unsetenv("VyrQelPHMMidpointWithoutIntpro");
}

// Without the integer program a prism whose lateral edges do not match the offsets taken from its
// caps is rebalanced: the first lateral edge, 6 elements where the caps' offsets 2 and 2 give 4, sets
// the caps' offsets to 3 and 3, which fits every lateral edge. Each of the six corner blocks then has
// 3 x 2 x 2 cells; without the rebalancing the lateral edges would refuse the volume.
TEST(MidpointVolumeDeathTest, WithoutTheIntegerProgramAPrismIsRebalancedByItsFirstMismatchingEdge)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the child process of a death test fails under the address sanitizer";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);
  EXPECT_EXIT(
      {
        MidpointSolid prism(TallPrism());
        prism.Prepare({2, 2, 2, 2, 2});
        bool counts = true;
        for (std::size_t e = 0; e < prism.edges.size(); ++e)
          counts = counts && prism.edges[e]->GetNumberOf(VyrQelStTypeEdge) == (e < 6 ? 4 : 6);
        const bool meshed = prism.spec->UpdateMesh(prism.volume) == S_OK;
        const auto cells = prism.Hexahedra();
        bool positive = true;
        double filled = 0.0;
        for (const auto& cell : cells)
        {
          positive = positive && SmallestCornerVolume(cell) > 0.0;
          filled += CellVolume(cell);
        }
        const double volume = TallPrism().volume;
        std::exit(counts && meshed && positive && cells.size() == 6u * 12u &&
                          std::fabs(filled - volume) < 1e-6 * volume
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
  ::unsetenv("VyrQelPHMMidpointWithoutIntpro");
}

// A logical side whose quadrangular domains close into a ring: the pentagonal prism's lateral side 0
// (taken as a domain of three corners), its top cap, lateral side 2 and its bottom cap, the caps given
// four of their corners each. The walk from side 0 across its top edge goes through the top cap, down
// lateral side 2 and through the bottom cap back to side 0: the side is refused instead of walked
// for ever.
TEST(MidpointVolume, ASideWhoseQuadrangularDomainsCloseIntoARingIsRefused)
{
  MidpointSolid prism(PentagonalPrism());
  ASSERT_NO_FATAL_FAILURE(prism.Prepare({2, 2, 2, 2, 2, 2, 2}));
  ASSERT_TRUE(LayRing(prism, 2));

  VyrTestDevLogCapture log;
  EXPECT_TRUE(FAILED(prism.spec->UpdateMesh(prism.volume)));
  EXPECT_TRUE(log.Holds("the walk across a logical side comes back to a domain it crossed")) << log.Text();
  EXPECT_TRUE(prism.Hexahedra().empty());
  EXPECT_NE(prism.volume->GetMeshState(), VyrQelStMeshMeshed);
}

// The volume nodes are built from the numbers that the sides step leaves on the volume's partitions,
// and from the logical side of each side domain that the same step records. A second specification
// of the volume that skips its own sides step finds the numbers of the first but no logical sides: no
// logical edge finds the side at either of its ends, so no edge has a count, and the nodes are refused
// before any is made.
TEST(MidpointVolume, VolumeNodesWithoutTheirOwnSidesStepFindNoEdgeCount)
{
  MidpointSolid tetrahedron;
  ASSERT_NO_FATAL_FAILURE(tetrahedron.Prepare({2, 2, 2, 3}));
  VyrIQelStSpec* second = tetrahedron.open.MakeSpec(tetrahedron.volume, kSize, "VyrQelMidpoint3DSpecObj");
  ASSERT_NE(second, nullptr);
  auto* spec = dynamic_cast<VyrEQelMidpoint3DStSpec*>(second);
  ASSERT_NE(spec, nullptr);
  // Without a size the request stops before its sides, with the volume in place.
  const double none = 0.0;
  ASSERT_EQ(spec->SetLocalSpecification("MeshSize", 1, &none), S_OK);
  ASSERT_EQ(spec->UpdateMesh(tetrahedron.volume), E_FAIL);
  ASSERT_EQ(spec->ResetComputation(), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("MeshSize", 1, &kSize), S_OK);
  for (const char* name : {"Partitions2D", "DomainCorners", "Partitions1D", "Partitions0D"})
  {
    VyrQelStListOfPartitions list;
    ASSERT_EQ(tetrahedron.spec->GetLocalSpecification(name, list), S_OK) << name;
    ASSERT_EQ(spec->SetLocalSpecification(name, list), S_OK) << name;
  }
  const int sides = 4, edges = 6, vertices = 4;
  const std::vector<int> ones(6, 1), corners(4, 3), offsets(4, 2);
  ASSERT_EQ(spec->SetLocalSpecification("NumLogicalSides", 1, &sides), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("NumDomainsPerLogicalSide", sides, ones.data()), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("NumLogicalEdges", 1, &edges), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("NumEdgesPerLogicalEdge", edges, ones.data()), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("NumLogicalVertices", 1, &vertices), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("NumCornersPerDomain", sides, corners.data()), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification("SideOffsets3D", sides, offsets.data()), S_OK);

  // The first specification numbers the partitions in its sides step, then fails on its offsets.
  ASSERT_TRUE(FAILED(tetrahedron.spec->UpdateMesh(tetrahedron.volume)));
  VyrQelStSpecState state = VyrQelStSpecInvalid;
  ASSERT_EQ(spec->ComputeState(state), S_OK);
  ASSERT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(spec->BuildVolumeNodes(), E_UNEXPECTED);
  VyrQelStListOfObjects inner;
  (void)tetrahedron.volume->GetComposition(VyrQelStTypeNode, inner);
  EXPECT_EQ(inner.GetNumberOf(), 0);
  second->Release();
}

// A polygonal side whose corners do not order its boundary loop stops the sides step: a corner that
// is not on the side fails to order the loop, a corner that is not a vertex is refused outright. The
// sides handled before the refused one keep their meshes; no hexahedron is made.
TEST(MidpointVolume, ALastSideWhoseCornersDoNotOrderItsLoopIsRefusedAfterTheOthersAreMeshed)
{
  const struct
  {
    const char* name;
    bool vertex;  // the wrong corner is the vertex off the side, else one of the side's own edges
    HRESULT result;
    const char* message;
  } cases[] = {
      {"a corner off the side", true, E_FAIL, "the side domain's loop does not order into its corners"},
      {"an edge as a corner", false, E_UNEXPECTED, nullptr},
  };
  for (const auto& wrong : cases)
  {
    SCOPED_TRACE(wrong.name);
    MidpointSolid tetrahedron;
    ASSERT_NO_FATAL_FAILURE(tetrahedron.Prepare({2, 2, 2, 2}));
    // The last side (2, 0, 3) gets vertex 1 or edge (2, 0) in place of its corner 3.
    VyrQelStListOfPartitions corners;
    for (std::size_t s = 0; s < 3; ++s)
      for (int c : kTetrahedron.sides[s])
        corners.Add(tetrahedron.vertices[c]);
    corners.Add(tetrahedron.vertices[2]);
    corners.Add(tetrahedron.vertices[0]);
    corners.Add(wrong.vertex ? tetrahedron.vertices[1] : tetrahedron.edges[2]);
    ASSERT_EQ(tetrahedron.spec->SetLocalSpecification("DomainCorners", corners), S_OK);

    VyrTestDevLogCapture log;
    EXPECT_EQ(tetrahedron.spec->UpdateMesh(tetrahedron.volume), wrong.result);
    if (wrong.message)
    {
      EXPECT_TRUE(log.Holds(wrong.message)) << log.Text();
    }
    for (std::size_t s = 0; s < 4; ++s)
    {
      int quadrangles = 0;
      for (VyrQelStObject* face = tetrahedron.sides[s]->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        ++quadrangles;
      EXPECT_EQ(quadrangles, s < 3 ? 12 : 0) << "side " << s;
    }
    EXPECT_TRUE(tetrahedron.Hexahedra().empty());
  }
}

// Without the integer program, a volume whose only polygonal side domain is not bounded by one edge
// per corner takes its offset from that domain's longest meshed edge; where no polygonal side has a
// meshed edge there is nothing to take an offset from, and the sides are refused.
TEST(MidpointVolumeDeathTest, WithoutTheIntegerProgramTheOffsetsFallBackOnTheFirstDomainThatIsNotBoundedByItsCorners)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the child process of a death test fails under the address sanitizer";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);
  EXPECT_EXIT(std::_Exit(FallBackOffsetsWithoutTheIntegerProgram() ? 0 : 1), testing::ExitedWithCode(0), "");
  ::unsetenv("VyrQelPHMMidpointWithoutIntpro");
}
