// Face partitions without a support: their points are free, their box and surface need a geometry,
// and the area of their mesh is the sum of the areas of its faces. On a meshed sheet, the corners a
// face's angles give.
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrMathBox.h"
#include "VyrMathPlane.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfPath.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrRawCollint.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestBoxSide.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestReportedErrors.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

TEST(FacePartitions, TheAreaOfAMeshedGridIsTheSumOfItsSquares)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 2);
  ExpectStudioSound(*test.studio);
  double area = -1.0;
  face->SetMeshState(VyrQelStMeshIncomplete);
  EXPECT_EQ(face->ComputeMeshArea(area), S_FALSE);
  EXPECT_EQ(area, 0.0);
  face->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(face->ComputeMeshArea(area), S_OK);
  EXPECT_NEAR(area, 6.0, 1e-12);
}

TEST(FacePartitions, WithoutSupportPointsAreFreeAndBoxSurfaceAndLocationAreRefused)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::unique_ptr<VyrQelPointOnSupport> point(face->CreatePoint());
  ASSERT_NE(point, nullptr);
  const double xyz[3] = {1.0, 2.0, 3.0};
  point->SetCoordinates(xyz);
  EXPECT_DOUBLE_EQ(point->GetCoordinates()[2], 3.0);
  VyrMathBox box;
  EXPECT_EQ(face->ComputeBox(box), E_FAIL);
  double area = 0.0;
  EXPECT_EQ(face->ComputeSurface(area), E_FAIL);
  EXPECT_EQ(face->LocateOnSupport(1), E_UNEXPECTED);
  EXPECT_FALSE(face->IsADisc(0));
  EXPECT_EQ(VyrQelExtIStPartition2D::OrientMeshFromSupport(nullptr), E_UNEXPECTED);
  EXPECT_EQ(VyrQelExtIStPartition2D::OrientMeshFromSupport(face), E_FAIL);  // no face to start from
  // Image nodes are never computed: the table given back is none.
  VyrQelHashPTab held(4, 112);
  VyrQelHashPTab* table = &held;
  VyrQelStListOfPartitions images(1);
  VyrQelStListOfObjects objects(1);
  EXPECT_EQ(face->ComputeImageNodes(face, 0, images, table, objects), E_FAIL);
  EXPECT_EQ(table, nullptr);
}

TEST(FacePartitions, TheBoundaryOfAGridIsOneLoopAroundItAndAnEdgeOfThreeFacesIsRefused)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, 3, 2);
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  ASSERT_EQ(faces.GetNumberOf(), 6);

  VyrQelStListOfObjects nodes(10);
  int nbLoops = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeContours(face, faces, nodes, nbLoops, starts), S_OK);
  ASSERT_EQ(nbLoops, 1);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], 10);  // 2 × (3 + 2) boundary nodes, each once
  double perimeter = 0.0;
  for (int i = 0; i < 10; ++i)
  {
    VyrQelStObject* pair[2] = {nodes[i], nodes[(i + 1) % 10]};
    const VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr);
    ASSERT_NE(edge, nullptr) << "consecutive loop nodes are joined by an edge";
    double direction[3];
    perimeter += edge->Direction(direction);
  }
  EXPECT_NEAR(perimeter, 10.0, 1e-12);
  delete[] starts;

  // Three triangles on one edge: the set has no boundary loop.
  VyrTestStudio fan;
  VyrQelExtIStPartition2D* leaves = fan.AddFacePartition(1);
  VyrQelStNode* a = fan.AddNode(leaves, 0, 0);
  VyrQelStNode* b = fan.AddNode(leaves, 1, 0);
  fan.AddFace(leaves, {a, b, fan.AddNode(leaves, 0.5, 1)});
  fan.AddFace(leaves, {b, a, fan.AddNode(leaves, 0.5, -1)});
  fan.AddFace(leaves, {a, b, fan.AddNode(leaves, 0.5, 0, 1)});
  VyrQelStListOfObjects three(10);
  leaves->GetComposition(VyrQelStTypeFace, three);
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeContours(leaves, three, nodes, nbLoops, starts), E_UNEXPECTED);
  delete[] starts;
}

// Two faces that touch at one corner: the walk round their boundary leaves the shared node by the
// edge of smallest turning angle about the normal of the face it came along, which is the way into
// the other face's boundary. Pentagons have no element type, and the turn is then measured about the
// normal of their node polygon, with the same result.
TEST(FacePartitions, TheWalkRoundTwoFacesTouchingAtACornerTurnsLeastAtTheSharedNode)
{
  for (const bool pentagons : {false, true})
  {
    SCOPED_TRACE(pentagons);
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    VyrQelStNode* pinch = test.AddNode(face, 0.0, 0.0);
    for (const double side : {-1.0, 1.0})
    {
      std::vector<VyrQelStNode*> corners = {pinch, test.AddNode(face, side, -side)};
      if (pentagons)
        corners.push_back(test.AddNode(face, 2.0 * side, -0.5 * side));
      corners.push_back(test.AddNode(face, 2.0 * side, 0.5 * side));
      corners.push_back(test.AddNode(face, side, side));
      ASSERT_NE(test.AddFace(face, corners), nullptr);
    }
    VyrQelStListOfObjects faces(2);
    face->GetComposition(VyrQelStTypeFace, faces);
    ASSERT_EQ(faces.GetNumberOf(), 2);
    VyrQelStListOfObjects nodes(10);
    int nbLoops = 0;
    int* starts = nullptr;
    ASSERT_EQ(VyrQelExtIStPartition2D::ComputeContours(face, faces, nodes, nbLoops, starts), S_OK);
    const std::unique_ptr<int[]> release(starts);
    const int sides = pentagons ? 5 : 4;
    ASSERT_EQ(nbLoops, 1);
    ASSERT_EQ(starts[1], 2 * sides);
    // Each face's boundary is walked in one piece along the face, between two passes at the
    // shared node.
    int at = -1;
    int passes = 0;
    for (int i = 0; i < 2 * sides; ++i)
      if (nodes[i] == pinch)
      {
        at = at < 0 ? i : at;
        ++passes;
      }
    ASSERT_EQ(passes, 2);
    for (int half = 0; half < 2; ++half)
    {
      const double x = static_cast<VyrQelStNode*>(nodes[(at + 1 + half * sides) % (2 * sides)])->GetCoordinates()[0];
      for (int k = 1; k < sides; ++k)
      {
        const auto* node = static_cast<VyrQelStNode*>(nodes[(at + k + half * sides) % (2 * sides)]);
        EXPECT_GT(node->GetCoordinates()[0] * x, 0.0) << half << " " << k;
      }
      EXPECT_EQ(nodes[(at + half * sides) % (2 * sides)], pinch);
    }
  }
}

namespace
{
// A face partition meshed as an nx by ny grid of unit quadrangles, bounded by four edge partitions
// (bottom, right, top, left, each along the face) between four vertex partitions, each partition
// owning its own nodes and edges as a topology mesher leaves them.
struct MappedFace
{
  MappedFace(VyrTestStudio& test, int nx, int ny)
  {
    const auto at = [&](int i, int j) -> VyrQelStNode*& { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
    nodes.assign(static_cast<std::size_t>((nx + 1) * (ny + 1)), nullptr);
    const int cornerIndex[4][2] = {{0, 0}, {nx, 0}, {nx, ny}, {0, ny}};
    VyrQelExtIStPartition* corners[4];
    unsigned int tag = 100;
    for (int c = 0; c < 4; ++c)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(++tag);
      vertex->Initialize(test.studio, 0, nullptr, nullptr);
      vertex->Release();
      corners[c] = vertex;
      at(cornerIndex[c][0], cornerIndex[c][1]) = test.AddNode(vertex, cornerIndex[c][0], cornerIndex[c][1]);
    }
    // The nodes of each side, from its start corner to its end corner.
    const auto side = [&](int s, int k) -> VyrQelStNode*& {
      switch (s)
      {
      case 0: return at(k, 0);
      case 1: return at(nx, k);
      case 2: return at(nx - k, ny);
      default: return at(0, ny - k);
      }
    };
    const int lengths[4] = {nx, ny, nx, ny};
    VyrIQelStPartition* fathers[4];
    int orientations[4] = {1, 1, 1, 1};
    for (int s = 0; s < 4; ++s)
    {
      auto* line = new VyrQelExtIStPartition1D();
      line->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {corners[s], corners[(s + 1) % 4]};
      int both[2] = {1, 1};
      line->Initialize(test.studio, 2, ends, both);
      line->Release();
      edges[s] = line;
      fathers[s] = line;
      for (int k = 1; k < lengths[s]; ++k)
      {
        double xyz[3];
        VyrQelStNode* previous = side(s, k - 1);
        previous->GetCoordinates(xyz);
        const int i = s == 0 ? k : s == 1 ? nx : s == 2 ? nx - k : 0;
        const int j = s == 0 ? 0 : s == 1 ? k : s == 2 ? ny : ny - k;
        side(s, k) = test.AddNode(line, i, j);
      }
      for (int k = 0; k < lengths[s]; ++k)
        test.EdgeBetween(line, side(s, k), side(s, k + 1));
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, 4, fathers, orientations);
    face->Release();
    for (int j = 1; j < ny; ++j)
      for (int i = 1; i < nx; ++i)
        at(i, j) = test.AddNode(face, i, j);
    const auto edge = [&](VyrQelStNode* a, VyrQelStNode* b) {
      VyrQelStObject* pair[2] = {a, b};
      if (VyrQelStEdge* found = VyrQelStEdge::Find(2, pair, nullptr))
        return found;
      return test.EdgeBetween(face, a, b);
    };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
      {
        VyrQelStNode* quad[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        VyrQelStEdge* sides[4];
        for (int k = 0; k < 4; ++k)
          sides[k] = edge(quad[k], quad[(k + 1) % 4]);
        VyrQelStFace* created = nullptr;
        face->CreateFace(4, sides, created);
      }
    face->SetMeshState(VyrQelStMeshMeshed);
  }

  std::vector<VyrQelStNode*> nodes;
  VyrQelExtIStPartition1D* edges[4] = {};
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

TEST(FacePartitions, AGridWithMatchingOppositeSidesIsMappedAndItsOwnLoopsFollowTheSides)
{
  VyrTestStudio test;
  MappedFace grid(test, 3, 5);
  ExpectStudioSound(*test.studio);
  EXPECT_EQ(VyrQelExtIStPartition2D::IsMappedMesh(grid.face), 1);
  EXPECT_TRUE(VyrQelExtIStPartition2D::IsMidPtMesh(grid.face, 4));
  EXPECT_FALSE(VyrQelExtIStPartition2D::IsMidPtMesh(grid.face, 3));

  VyrQelStListOfPartitions sides(10);
  for (VyrQelExtIStPartition1D* edge : grid.edges)
    sides.Add(edge);
  const int starts[5] = {0, 1, 2, 3, 4};
  int along = 0;
  int across = 0;
  ASSERT_TRUE(VyrQelExtIStPartition2D::IsMappedMesh(grid.face, sides, 4, starts, along, across));
  EXPECT_EQ(along, 3);
  EXPECT_EQ(across, 5);
  EXPECT_FALSE(VyrQelExtIStPartition2D::IsMappedMesh(grid.face, sides, 3, starts, along, across));
  EXPECT_EQ(along, -1);
  const int empty[5] = {0, 0, 0, 0, 0};  // four sides of no edge: matching, but nothing along
  EXPECT_FALSE(VyrQelExtIStPartition2D::IsMappedMesh(grid.face, sides, 4, empty, along, across));
  EXPECT_EQ(along, 0);
  EXPECT_EQ(across, -1);

  grid.face->SetMeshState(VyrQelStMeshIncomplete);
  EXPECT_EQ(VyrQelExtIStPartition2D::IsMappedMesh(grid.face), 0);  // only a finished mesh is recognised
  double factor = -1.0;
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeShapeFactor(nullptr, factor), E_FAIL);
  EXPECT_EQ(factor, 0.0);
}

// A ring meshed by 8 quadrangles around and 3 across, between two closed edge partitions (the
// inner and the outer loop, each on one vertex partition) that hold 8 mesh edges each: a mapped
// mesh of two loops, 8 along and 3 layers across; an unfinished mesh is not recognised.
TEST(FacePartitions, ARingOfQuadranglesBetweenTwoLoopsOfEqualCountsIsMapped)
{
  constexpr int kAround = 8;
  constexpr int kRings = 4;  // loops 0 and 3 on the edges, 1 and 2 inside the face
  VyrTestStudio test;
  unsigned int tag = 200;
  std::vector<std::vector<VyrQelStNode*>> ring(kRings);
  VyrQelExtIStPartition1D* loops[2] = {};
  const auto place = [](int r, int k, double& x, double& y) {
    const double angle = 2.0 * 3.14159265358979323846 * k / kAround;
    x = (2.0 + r) * std::cos(angle);
    y = (2.0 + r) * std::sin(angle);
  };
  for (int l = 0; l < 2; ++l)
  {
    const int r = l == 0 ? 0 : kRings - 1;
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    auto* line = new VyrQelExtIStPartition1D();
    line->SetTag(++tag);
    VyrIQelStPartition* ends[2] = {vertex, vertex};
    int both[2] = {1, 1};
    line->Initialize(test.studio, 2, ends, both);
    line->Release();
    loops[l] = line;
    for (int k = 0; k < kAround; ++k)
    {
      double x = 0.0;
      double y = 0.0;
      place(r, k, x, y);
      ring[static_cast<std::size_t>(r)].push_back(test.AddNode(k == 0 ? static_cast<VyrQelExtIStPartition*>(vertex) : line, x, y));
    }
    for (int k = 0; k < kAround; ++k)
      test.EdgeBetween(line, ring[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)],
                       ring[static_cast<std::size_t>(r)][static_cast<std::size_t>((k + 1) % kAround)]);
  }
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(++tag);
  VyrIQelStPartition* fathers[2] = {loops[0], loops[1]};
  int orientations[2] = {-1, 1};
  face->Initialize(test.studio, 2, fathers, orientations);
  face->Release();
  for (int r = 1; r < kRings - 1; ++r)
    for (int k = 0; k < kAround; ++k)
    {
      double x = 0.0;
      double y = 0.0;
      place(r, k, x, y);
      ring[static_cast<std::size_t>(r)].push_back(test.AddNode(face, x, y));
    }
  for (int r = 0; r + 1 < kRings; ++r)
    for (int k = 0; k < kAround; ++k)
    {
      const std::size_t next = static_cast<std::size_t>((k + 1) % kAround);
      const std::size_t here = static_cast<std::size_t>(k);
      test.AddFace(face, {ring[static_cast<std::size_t>(r)][here], ring[static_cast<std::size_t>(r)][next],
                          ring[static_cast<std::size_t>(r + 1)][next], ring[static_cast<std::size_t>(r + 1)][here]});
    }
  face->SetMeshState(VyrQelStMeshMeshed);
  ExpectStudioSound(*test.studio);

  int along = 0;
  int across = 0;
  EXPECT_TRUE(VyrQelExtIStPartition2D::IsMappedMeshTwoLoops(face, along, across));
  EXPECT_EQ(along, kAround);
  EXPECT_EQ(across, kRings - 1);
  face->SetMeshState(VyrQelStMeshIncomplete);
  EXPECT_FALSE(VyrQelExtIStPartition2D::IsMappedMeshTwoLoops(face, along, across));
  EXPECT_EQ(along, -1);
}

TEST(FacePartitions, TheSidesOfAFourSidedFaceRunBetweenItsCornersInLoopOrder)
{
  VyrTestStudio test;
  MappedFace grid(test, 3, 5);
  int nbBridges = -1;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeCracksAndBridges(grid.face, nbBridges, cracks, bridges, touching), S_OK);
  EXPECT_EQ(nbBridges, 0);
  EXPECT_EQ(cracks.GetNumberOf() + bridges.GetNumberOf() + touching.GetNumberOf(), 0);

  // The corners given out of order come back in loop order, from the side that starts at the first.
  VyrQelStListOfPartitions corners(10);
  unsigned int n = 0;
  VyrIQelStPartition** edges = grid.face->GetFathers(n);
  ASSERT_EQ(n, 4u);
  unsigned int m = 0;
  VyrIQelStPartition* starts[4];
  for (int s = 0; s < 4; ++s)
    starts[s] = edges[s]->GetFathers(m)[0];
  for (int s : {2, 0, 3, 1})
    corners.Add(starts[s]);
  VyrQelStListOfPartitions ordered(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderLoop(grid.face, corners, ordered, nbSides, sideStart, orientation), S_OK);
  ASSERT_EQ(nbSides, 4);
  for (int s = 0; s < 4; ++s)
  {
    EXPECT_EQ(sideStart[s], s);
    EXPECT_EQ(corners[s], starts[(2 + s) % 4]);
    EXPECT_EQ(ordered[s], edges[(2 + s) % 4]);
    EXPECT_EQ(orientation[s], 1);
  }
  EXPECT_EQ(sideStart[4], 4);
  delete[] sideStart;
  delete[] orientation;

  // A corner that does not bound the face is refused.
  VyrQelStListOfPartitions stranger(10);
  stranger.Add(test.AddFacePartition(999));
  EXPECT_EQ(VyrQelExtIStPartition2D::OrderLoop(grid.face, stranger, ordered, nbSides, sideStart, orientation), E_FAIL);
  delete[] sideStart;
  delete[] orientation;
}

TEST(FacePartitions, AnAnnulusHasItsInnerLoopAsHoleAndItsNodesInLayersFromTheOuterLoop)
{
  // A 3 × 3 grid of unit squares without the middle one: an outer loop of 12 nodes, a hole of 4.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes;
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 3; ++i)
      nodes.push_back(test.AddNode(face, i, j));
  const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 4 + i)]; };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (i != 1 || j != 1)
        test.AddFace(face, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  ExpectStudioSound(*test.studio);

  struct Case
  {
    unsigned char includeAll;
    std::vector<int> sizes;
  };
  for (const Case& c : {Case{0, {4}}, Case{1, {12, 4}}})
  {
    SCOPED_TRACE(static_cast<int>(c.includeAll));
    VyrQelStListOfObjects holes(10);
    int nbContours = 0;
    int* starts = nullptr;
    ASSERT_EQ(VyrQelExtIStPartition2D::ComputeHoleContours(face, holes, nbContours, starts, c.includeAll), S_OK);
    ASSERT_EQ(nbContours, static_cast<int>(c.sizes.size()));
    int total = 0;
    for (int k = 0; k < nbContours; ++k)
    {
      EXPECT_EQ(starts[k + 1] - starts[k], c.sizes[static_cast<std::size_t>(k)]);
      total += c.sizes[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(holes.GetNumberOf(), total);
    delete[] starts;
  }

  // From the outer loop the hole's nodes are one layer in; from every boundary node, no layer is left.
  for (const auto& [outerOnly, expected] : {std::pair{1, std::vector<int>{0, 12, 16}}, std::pair{0, std::vector<int>{0, 16}}})
  {
    SCOPED_TRACE(outerOnly);
    VyrQelHashPTab* table = nullptr;
    int* layers = nullptr;
    int nbLayers = 0;
    ASSERT_EQ(face->ComputeLayerNodes(table, layers, nbLayers, static_cast<unsigned char>(outerOnly)), S_OK);
    ASSERT_EQ(nbLayers + 1, static_cast<int>(expected.size()));
    for (int k = 0; k <= nbLayers; ++k)
      EXPECT_EQ(layers[k], expected[static_cast<std::size_t>(k)]);
    delete[] layers;
    delete table;
  }
}

// A hole that touches the outer border at one node: the two loops share that node, and the walk
// leaves it along the loop it came by, so each loop is closed on itself and the hole is found.
TEST(FacePartitions, AHoleTouchingTheOuterLoopAtOneNodeIsALoopOfItsOwn)
{
  // A 3 × 3 grid of unit squares without the middle one and the corner one at the origin: one
  // domain, whose outer loop of 12 nodes and hole of 4 meet at the node (1, 1).
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  std::vector<VyrQelStNode*> grid;
  for (int j = 0; j <= 3; ++j)
    for (int i = 0; i <= 3; ++i)
      grid.push_back(test.AddNode(face, i, j));
  const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * 4 + i)]; };
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if ((i != 1 || j != 1) && (i != 0 || j != 0))
        test.AddFace(face, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  ExpectStudioSound(*test.studio);
  VyrQelStListOfObjects faces(10);
  face->GetComposition(VyrQelStTypeFace, faces);
  ASSERT_EQ(faces.GetNumberOf(), 7);

  VyrQelStListOfObjects nodes(10);
  int nbLoops = 0;
  int* starts = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeContours(face, faces, nodes, nbLoops, starts), S_OK);
  const std::unique_ptr<int[]> release(starts);
  ASSERT_EQ(nbLoops, 2);
  std::multiset<int> sizes;
  for (int k = 0; k < nbLoops; ++k)
  {
    SCOPED_TRACE(k);
    const int size = starts[k + 1] - starts[k];
    sizes.insert(size);
    std::set<VyrQelStObject*> seen;
    double perimeter = 0.0;
    for (int i = starts[k]; i < starts[k + 1]; ++i)
    {
      EXPECT_TRUE(seen.insert(nodes[i]).second) << "a node stands twice in a loop";
      VyrQelStObject* pair[2] = {nodes[i], nodes[i + 1 < starts[k + 1] ? i + 1 : starts[k]]};
      const VyrQelStEdge* edge = VyrQelStEdge::Find(2, pair, nullptr);
      ASSERT_NE(edge, nullptr) << "consecutive loop nodes are joined by an edge";
      double direction[3];
      perimeter += edge->Direction(direction);
    }
    EXPECT_NEAR(perimeter, static_cast<double>(size), 1e-12);
    EXPECT_EQ(seen.count(at(1, 1)), 1u) << "both loops pass the shared node";
  }
  EXPECT_EQ(sizes, (std::multiset<int>{4, 12}));

  VyrQelStListOfObjects holes(10);
  int nbHoles = 0;
  int* holeStarts = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeHoleContours(face, holes, nbHoles, holeStarts, 0), S_OK);
  const std::unique_ptr<int[]> releaseHoles(holeStarts);
  ASSERT_EQ(nbHoles, 1);
  ASSERT_EQ(holeStarts[1], 4);
  const std::set<VyrQelStObject*> hole = {holes[0], holes[1], holes[2], holes[3]};
  EXPECT_EQ(hole, (std::set<VyrQelStObject*>{at(1, 1), at(2, 1), at(2, 2), at(1, 2)}));
}

TEST(FacePartitions, AFaceOfOneElementHasItsOuterLoopAndNoHole)
{
  // Its boundary edges belong to its edge partitions: the face owns no edge, yet has a loop.
  VyrTestStudio test;
  const MappedFace single(test, 1, 1);
  ASSERT_EQ(single.face->GetNumberOf(VyrQelStTypeEdge), 0);
  for (const auto& [includeAll, expected] : {std::pair{0, std::vector<int>{0}}, std::pair{1, std::vector<int>{0, 4}}})
  {
    SCOPED_TRACE(includeAll);
    VyrQelStListOfObjects contours(10);
    int nbContours = -1;
    int* starts = nullptr;
    ASSERT_EQ(VyrQelExtIStPartition2D::ComputeHoleContours(single.face, contours, nbContours, starts,
                                                           static_cast<unsigned char>(includeAll)),
              S_OK);
    ASSERT_EQ(nbContours + 1, static_cast<int>(expected.size()));
    for (int k = 0; k <= nbContours; ++k)
      EXPECT_EQ(starts[k], expected[static_cast<std::size_t>(k)]);
    EXPECT_EQ(contours.GetNumberOf(), expected.back());
    delete[] starts;
  }
}

TEST(FacePartitions, AFaceWithoutPerimeterHasAShapeFactorOfZero)
{
  // A face over one side of a box, bounded by no edge: it has an area but nothing to divide it by.
  VyrTestBoxSide side;
  ASSERT_TRUE(side.IsReady());
  {
    VyrTestStudio test;
    VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
    face->SetGeometry(side.surface);
    double area = 0.0;
    ASSERT_EQ(face->ComputeSurface(area), S_OK);
    EXPECT_GT(area, 0.0);
    double factor = -1.0;
    EXPECT_EQ(VyrQelExtIStPartition2D::ComputeShapeFactor(face, factor), S_OK);
    EXPECT_EQ(factor, 0.0);
  }
}

TEST(FacePartitions, AFaceBoundByAClosedEdgeHasALoopButNoAngleToMeasure)
{
  VyrTestStudio test;
  auto* ring = test.AddLinePartition(2);
  auto* face = test.AddFacePartition(1, ring);

  int nbLoops = -1;
  int nbAngles = -1;
  VyrQelStListOfPartitions vertices(10);
  double* angles = nullptr;
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeAngles(face, 1.0, nbLoops, nbAngles, vertices, angles), S_OK);
  EXPECT_EQ(nbLoops, 1);
  EXPECT_EQ(nbAngles, 0);
  EXPECT_EQ(vertices.GetNumberOf(), 0);
  EXPECT_NE(angles, nullptr);
  delete[] angles;
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeAngles(face, 0.0, nbLoops, nbAngles, vertices, angles), E_UNEXPECTED);
}

TEST(FacePartitions, OfARowOfFourSidedFacesTheOneWhoseOddSidesBothContinueComesFirst)
{
  // Three unit squares side by side, each with the corners (i, 0), (i + 1, 0), (i + 1, 1), (i, 1):
  // sides 0 and 2 along the row, sides 1 and 3 the uprights they share.
  VyrTestStudio test;
  unsigned int tag = 0;
  const auto vertex = [&] {
    auto* v = new VyrQelExtIStPartition0D();
    v->SetTag(++tag);
    v->Initialize(test.studio, 0, nullptr, nullptr);
    v->Release();
    return v;
  };
  const auto edge = [&](VyrIQelStPartition* from, VyrIQelStPartition* to) {
    auto* e = new VyrQelExtIStPartition1D();
    e->SetTag(++tag);
    VyrIQelStPartition* ends[2] = {from, to};
    int orientations[2] = {-1, 1};
    e->Initialize(test.studio, 2, ends, orientations);
    e->Release();
    return e;
  };
  VyrIQelStPartition* low[4];
  VyrIQelStPartition* high[4];
  for (int i = 0; i < 4; ++i)
  {
    low[i] = vertex();
    high[i] = vertex();
  }
  VyrIQelStPartition* uprights[4];
  for (int i = 0; i < 4; ++i)
    uprights[i] = edge(low[i], high[i]);
  VyrQelStListOfPartitions faces(10);
  VyrQelStListOfPartitions corners(10);
  for (int i = 0; i < 3; ++i)
  {
    VyrIQelStPartition* fathers[4] = {edge(low[i], low[i + 1]), uprights[i + 1], edge(high[i + 1], high[i]),
                                      uprights[i]};
    int orientations[4] = {1, 1, 1, -1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, 4, fathers, orientations);
    face->Release();
    faces.Add(face);
    for (VyrIQelStPartition* corner : {low[i], low[i + 1], high[i + 1], high[i]})
      corners.Add(corner);
  }
  VyrIQelStPartition* middle = faces[1];
  double scores[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(VyrQelExtIStPartition2D::SortPartitions(faces, VyrRawCollint{0, 4, 8, 12}, corners, scores), S_OK);
  ASSERT_EQ(faces.GetNumberOf(), 3);
  EXPECT_EQ(faces[0], middle);
  // Two shared uprights and both odd sides continued; the end faces share one upright each.
  EXPECT_EQ(scores[0], 52.0);
  EXPECT_EQ(scores[1], 1.0);
  EXPECT_EQ(scores[2], 1.0);

  VyrQelStListOfPartitions none(10);
  EXPECT_EQ(VyrQelExtIStPartition2D::SortPartitions(none, VyrRawCollint(), corners, nullptr), S_OK);
}

namespace
{
// The vertex partitions of a list, each by the point it stands at (rounded to the millimetre).
std::set<std::array<long, 2>> Places(VyrQelStListOfPartitions& vertices)
{
  std::set<std::array<long, 2>> places;
  for (VyrIQelStPartition* vertex : vertices)
  {
    double centre[3] = {0.0, 0.0, 0.0};
    vertex->EstimateCenter(centre);
    places.insert({std::lround(centre[0]), std::lround(centre[1])});
  }
  return places;
}
}  // namespace

TEST(FacePartitions, OfFiveCornersTheFourThatBalanceTheFacingSidesAreKept)
{
  // A pentagon of inner angles 81.6, 110.1, 119.9, 125.2 and 103.1 degrees: the largest lies within
  // 30 degrees of the mean of the four sharpest, so it is a corner too. Of the five, the four that
  // split the loop into the most even facing sides leave out (41, 29), one of the four sharpest.
  VyrHostOptions options;
  options.Size = 5.0;
  const VyrBody_var body = VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {34, 3, 0}, {41, 29, 0}, {31, 39, 0}, {2, 34, 0}});
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];

  VyrQelStListOfPartitions corners(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderByAngle(face, 1.0, 4, corners, 0), S_OK);
  using Place = std::array<long, 2>;
  EXPECT_EQ(Places(corners), (std::set<Place>{{0, 0}, {34, 3}, {41, 29}, {31, 39}, {2, 34}}));
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(face, 4, 1.0, corners, 1), S_OK);
  ASSERT_EQ(corners.GetNumberOf(), 4);
  EXPECT_EQ(Places(corners), (std::set<Place>{{0, 0}, {34, 3}, {31, 39}, {2, 34}}));
  // Three corners are the three sharpest, whatever the sides.
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(face, 3, 1.0, corners, 1), S_OK);
  EXPECT_EQ(Places(corners), (std::set<Place>{{0, 0}, {2, 34}, {34, 3}}));
  unsigned char isRectangle = 1;
  EXPECT_EQ(VyrQelExtIStPartition2D::RecognizeRectangle(face, 1.0, 30.0, isRectangle, corners), S_FALSE);
  EXPECT_EQ(isRectangle, 0);

  // More corners than the face has edges: refused, and reported only when asked, with the edges
  // found and the corners asked.
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(face, 6, 1.0, corners, 0), E_FAIL);
  EXPECT_TRUE(VyrTestReportedErrors().empty());
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(face, 6, 1.0, corners, 1), E_FAIL);
  EXPECT_EQ(VyrTestReportedErrors(), std::vector<std::string>{"DomainMesherERR_0004 5 6"});
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(face, 0, 1.0, corners, 1), S_FALSE);
  EXPECT_EQ(corners.GetNumberOf(), 0);
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(nullptr, 4, 1.0, corners, 1), E_INVALIDARG);
}

TEST(FacePartitions, AHardPointAmongTheFathersLeavesTheAnglesOfTheContourEdgesAsTheyWere)
{
  // The face rebuilt with a hard point after its first edge: the contours skip the vertex, and
  // each contour edge must still be read with its own orientation in the face, whatever
  // orientation the hard point carries.
  VyrHostOptions options;
  options.Size = 5.0;
  const VyrBody_var body =
      VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {34, 3, 0}, {41, 29, 0}, {31, 39, 0}, {2, 34, 0}});
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  unsigned int n = 0;
  VyrIQelStPartition** edges = face->GetFathers(n);
  ASSERT_EQ(n, 5u);
  std::vector<VyrIQelStPartition*> fathers;
  std::vector<int> orientations;
  for (unsigned int i = 0; i < n; ++i)
  {
    fathers.push_back(edges[i]);
    orientations.push_back(face->GetFatherOrientation(i));
  }

  auto* hard = new VyrQelExtIStPartition0D();
  hard->SetTag(9001);
  ASSERT_EQ(hard->Initialize(meshed.studio, 0, nullptr, nullptr), S_OK);
  hard->Release();
  const double inside[3] = {20.0, 20.0, 0.0};
  hard->SetGeometry(inside, nullptr);
  fathers.insert(fathers.begin() + 1, hard);
  orientations.insert(orientations.begin() + 1, -orientations[1]);
  auto* pointed = new VyrQelExtIStPartition2D();
  pointed->SetTag(9002);
  ASSERT_EQ(pointed->Initialize(meshed.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                                orientations.data()),
            S_OK);
  pointed->Release();
  pointed->SetGeometry(face->GetGeometry());

  int nbLoops = 0;
  int nbAngles = 0;
  VyrQelStListOfPartitions vertices(10);
  double* angles = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeAngles(face, 1.0, nbLoops, nbAngles, vertices, angles), S_OK);
  const std::vector<double> plain(angles, angles + nbAngles);
  delete[] angles;
  VyrQelStListOfPartitions pointedVertices(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeAngles(pointed, 1.0, nbLoops, nbAngles, pointedVertices, angles),
            S_OK);
  const std::vector<double> withHardPoint(angles, angles + nbAngles);
  delete[] angles;
  ASSERT_EQ(withHardPoint.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k)
  {
    EXPECT_EQ(pointedVertices[static_cast<int>(k)], vertices[static_cast<int>(k)]) << k;
    EXPECT_NEAR(withHardPoint[k], plain[k], 1e-9) << k;
  }
  VyrQelStListOfPartitions corners(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderByAngle(pointed, 1.0, 3, corners, 0), S_OK);
  EXPECT_EQ(Places(corners), (std::set<std::array<long, 2>>{{0, 0}, {2, 34}, {34, 3}}));
}

TEST(FacePartitions, AFaceWithAHoleHasNoCornersButTwoSides)
{
  VyrHostOptions options;
  options.Size = 5.0;
  const VyrBody_var body = VyrBodyBuilder::RectangleWithHole(60.0, 40.0, 8.0);
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  ASSERT_EQ(meshed.faces.size(), 1u);
  VyrIQelStPartition* face = meshed.faces[0];
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStListOfPartitions corners(10);
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeCorners(face, 4, 1.0, corners, 1), E_FAIL);
  EXPECT_EQ(VyrTestReportedErrors(), std::vector<std::string>{"DomainMesherERR_0002"});
  VyrQelErrorServices::ClearReportedErrors();

  // Without corners the two loops are the two sides, each edge with its orientation.
  corners.Reset();
  VyrQelStListOfPartitions ordered(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderLoop(face, corners, ordered, nbSides, sideStart, orientation), S_OK);
  EXPECT_EQ(nbSides, 2);
  ASSERT_NE(sideStart, nullptr);
  ASSERT_NE(orientation, nullptr);
  EXPECT_EQ(sideStart[0], 0);
  EXPECT_GT(sideStart[1], 0);
  EXPECT_LT(sideStart[1], ordered.GetNumberOf());
  for (int j = 0; j < ordered.GetNumberOf(); ++j)
    EXPECT_NE(orientation[j], 0);
  delete[] sideStart;
  delete[] orientation;
}

namespace
{
// A vertex partition of the studio, held by the studio alone.
VyrQelExtIStPartition0D* StudioVertex(VyrTestStudio& test, unsigned int tag)
{
  auto* made = new VyrQelExtIStPartition0D();
  made->SetTag(tag);
  made->Initialize(test.studio, 0, nullptr, nullptr);
  made->Release();
  return made;
}

// An edge partition of the studio from one vertex partition to another, used forwards at both.
VyrQelExtIStPartition1D* StudioLine(VyrTestStudio& test, unsigned int tag, VyrIQelStPartition* from,
                                    VyrIQelStPartition* to)
{
  auto* made = new VyrQelExtIStPartition1D();
  made->SetTag(tag);
  VyrIQelStPartition* ends[2] = {from, to};
  int both[2] = {1, 1};
  made->Initialize(test.studio, 2, ends, both);
  made->Release();
  return made;
}

// A face partition of the studio bounded by its fathers, each used in the given orientation.
VyrQelExtIStPartition2D* StudioFace(VyrTestStudio& test, unsigned int tag, unsigned int count,
                                    VyrIQelStPartition** fathers, int* orientations)
{
  auto* made = new VyrQelExtIStPartition2D();
  made->SetTag(tag);
  made->Initialize(test.studio, count, fathers, orientations);
  made->Release();
  return made;
}
}  // namespace

TEST(FacePartitions, ARingCutByABridgeHasTheBridgeEndsTwiceAsCornersAndFourSidesFromTheBridge)
{
  // An outer loop from vertex O, an inner loop from vertex I, and the bridge O-I that the face's
  // boundary runs along twice: out, round the inner loop against its direction, and back.
  VyrTestStudio test;
  const auto vertex = [&](unsigned int tag) { return StudioVertex(test, tag); };
  const auto line = [&](unsigned int tag, VyrIQelStPartition* from, VyrIQelStPartition* to) {
    return StudioLine(test, tag, from, to);
  };
  VyrQelExtIStPartition0D* o = vertex(1);
  VyrQelExtIStPartition0D* i = vertex(2);
  VyrQelExtIStPartition1D* outer = line(3, o, o);
  VyrQelExtIStPartition1D* bridge = line(4, o, i);
  VyrQelExtIStPartition1D* inner = line(5, i, i);
  VyrIQelStPartition* fathers[4] = {outer, bridge, inner, bridge};
  int orientations[4] = {1, 1, -1, -1};
  VyrQelExtIStPartition2D* face = StudioFace(test, 6, 4, fathers, orientations);

  int nbBridges = 0;
  VyrQelStListOfPartitions cracks(10);
  VyrQelStListOfPartitions bridges(10);
  VyrQelStListOfPartitions touching(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, nbBridges, cracks, bridges, touching), S_OK);
  EXPECT_EQ(nbBridges, 1);
  ASSERT_EQ(bridges.GetNumberOf(), 1);
  EXPECT_EQ(bridges[0], bridge);
  EXPECT_EQ(cracks.GetNumberOf() + touching.GetNumberOf(), 0);

  // Four corners: O, I, I, O, with no angle to measure; any other number cannot be ordered.
  VyrQelStListOfPartitions corners(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderByAngle(face, 1.0, 4, corners, 0), S_OK);
  ASSERT_EQ(corners.GetNumberOf(), 4);
  const VyrIQelStPartition* expected[4] = {o, i, i, o};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(corners[k], expected[k]) << k;
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStListOfPartitions three(10);
  EXPECT_EQ(VyrQelExtIStPartition2D::OrderByAngle(face, 1.0, 3, three, 1), E_FAIL);
  EXPECT_EQ(VyrTestReportedErrors(), std::vector<std::string>{"DomainMesherERR_0002"});
  VyrQelErrorServices::ClearReportedErrors();

  // The sides start at the bridge: out along it, round the inner loop, back along it, round the outer.
  VyrQelStListOfPartitions ordered(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderLoop(face, corners, ordered, nbSides, sideStart, orientation), S_OK);
  ASSERT_EQ(nbSides, 4);
  ASSERT_EQ(ordered.GetNumberOf(), 4);
  const VyrIQelStPartition* sides[4] = {bridge, inner, bridge, outer};
  const int along[4] = {1, -1, -1, 1};
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(sideStart[k], k);
    EXPECT_EQ(ordered[k], sides[k]) << k;
    EXPECT_EQ(orientation[k], along[k]) << k;
  }
  EXPECT_EQ(sideStart[4], 4);
  delete[] sideStart;
  delete[] orientation;
}

TEST(FacePartitions, ABridgeAfterAHardPointTakesItsCornersFromItsOwnOrientation)
{
  // The boundary walked from the inner loop: inner backwards, a hard point, the bridge from I to O,
  // the outer loop, the bridge back. The first use of the bridge runs from I, so the corners are
  // I, O, O, I, whatever orientation the hard point carries.
  VyrTestStudio test;
  VyrQelExtIStPartition0D* o = StudioVertex(test, 1);
  VyrQelExtIStPartition0D* i = StudioVertex(test, 2);
  VyrQelExtIStPartition0D* hard = StudioVertex(test, 3);
  VyrQelExtIStPartition1D* outer = StudioLine(test, 4, o, o);
  VyrQelExtIStPartition1D* bridge = StudioLine(test, 5, o, i);
  VyrQelExtIStPartition1D* inner = StudioLine(test, 6, i, i);
  VyrIQelStPartition* fathers[5] = {inner, hard, bridge, outer, bridge};
  int orientations[5] = {-1, 1, -1, 1, 1};
  VyrQelExtIStPartition2D* face = StudioFace(test, 7, 5, fathers, orientations);

  VyrQelStListOfPartitions corners(10);
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderByAngle(face, 1.0, 4, corners, 0), S_OK);
  ASSERT_EQ(corners.GetNumberOf(), 4);
  const VyrIQelStPartition* expected[4] = {i, o, o, i};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(corners[k], expected[k]) << k;
}

TEST(FacePartitions, TheTwoSidesOfARingWithAHardPointKeepTheOrientationsOfTheirEdges)
{
  // A ring whose fathers are its outer loop, a hard point, then its inner loop run backwards.
  VyrTestStudio test;
  VyrQelExtIStPartition0D* o = StudioVertex(test, 1);
  VyrQelExtIStPartition0D* i = StudioVertex(test, 2);
  VyrQelExtIStPartition0D* hard = StudioVertex(test, 3);
  VyrQelExtIStPartition1D* outer = StudioLine(test, 4, o, o);
  VyrQelExtIStPartition1D* inner = StudioLine(test, 5, i, i);
  VyrIQelStPartition* fathers[3] = {outer, hard, inner};
  int orientations[3] = {1, 1, -1};
  VyrQelExtIStPartition2D* face = StudioFace(test, 6, 3, fathers, orientations);

  VyrQelStListOfPartitions corners(10);
  VyrQelStListOfPartitions ordered(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderLoop(face, corners, ordered, nbSides, sideStart, orientation), S_OK);
  ASSERT_EQ(nbSides, 2);
  ASSERT_EQ(ordered.GetNumberOf(), 2);
  EXPECT_EQ(ordered[0], outer);
  EXPECT_EQ(ordered[1], inner);
  EXPECT_EQ(orientation[0], 1);
  EXPECT_EQ(orientation[1], -1);
  delete[] sideStart;
  delete[] orientation;
}

TEST(FacePartitions, SidesFromABridgeThatAThirdTurnWouldStillOpenAreNotOrdered)
{
  // The ring cut by a bridge, its outer loop split at P. Walked from the bridge, the edges start
  // at O, I, I, O, P and again: the corners P, I, P, O meet their last corner only when the third
  // turn begins, after every edge is placed.
  VyrTestStudio test;
  const auto vertex = [&](unsigned int tag) { return StudioVertex(test, tag); };
  const auto line = [&](unsigned int tag, VyrIQelStPartition* from, VyrIQelStPartition* to) {
    return StudioLine(test, tag, from, to);
  };
  VyrQelExtIStPartition0D* o = vertex(1);
  VyrQelExtIStPartition0D* i = vertex(2);
  VyrQelExtIStPartition0D* p = vertex(3);
  VyrQelExtIStPartition1D* toP = line(4, o, p);
  VyrQelExtIStPartition1D* fromP = line(5, p, o);
  VyrQelExtIStPartition1D* bridge = line(6, o, i);
  VyrQelExtIStPartition1D* inner = line(7, i, i);
  VyrIQelStPartition* fathers[5] = {toP, fromP, bridge, inner, bridge};
  int orientations[5] = {1, 1, 1, -1, -1};
  VyrQelExtIStPartition2D* face = StudioFace(test, 8, 5, fathers, orientations);

  VyrQelStListOfPartitions corners(10);
  for (VyrIQelStPartition* corner : {static_cast<VyrIQelStPartition*>(p), static_cast<VyrIQelStPartition*>(i),
                                     static_cast<VyrIQelStPartition*>(p), static_cast<VyrIQelStPartition*>(o)})
    corners.Add(corner);
  VyrQelStListOfPartitions ordered(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  EXPECT_EQ(VyrQelExtIStPartition2D::OrderLoop(face, corners, ordered, nbSides, sideStart, orientation), E_FAIL);
  delete[] sideStart;
  delete[] orientation;

  // Met within two turns, the same corners in the bridge's order are ordered.
  corners.Reset();
  for (VyrIQelStPartition* corner : {static_cast<VyrIQelStPartition*>(o), static_cast<VyrIQelStPartition*>(i),
                                     static_cast<VyrIQelStPartition*>(i), static_cast<VyrIQelStPartition*>(o)})
    corners.Add(corner);
  ASSERT_EQ(VyrQelExtIStPartition2D::OrderLoop(face, corners, ordered, nbSides, sideStart, orientation), S_OK);
  const int starts[5] = {0, 1, 2, 3, 5};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(sideStart[k], starts[k]) << k;
  delete[] sideStart;
  delete[] orientation;
}

TEST(FacePartitions, APartitionsOwnSizesStandBeforeItsStudiosUntilResetAndItIsNoneOfTheShapes)
{
  VyrTestStudio test;
  test.studio->SetMeshSizes(10.0, 2.0, 20.0);
  const auto vertex = [&](unsigned int tag) {
    auto* made = new VyrQelExtIStPartition0D();
    made->SetTag(tag);
    made->Initialize(test.studio, 0, nullptr, nullptr);
    made->Release();
    return made;
  };
  VyrQelExtIStPartition0D* corner = vertex(1);
  const auto line = [&](unsigned int tag, VyrIQelStPartition* end) {
    auto* made = new VyrQelExtIStPartition1D();
    made->SetTag(tag);
    VyrIQelStPartition* ends[2] = {corner, end};
    int both[2] = {1, 1};
    made->Initialize(test.studio, 2, ends, both);
    made->Release();
    return made;
  };
  VyrQelExtIStPartition1D* meshed = line(2, vertex(4));
  VyrQelExtIStPartition1D* empty = line(3, vertex(5));
  VyrQelStNode* a = test.AddNode(corner, 0, 0);
  VyrQelStNode* b = test.AddNode(meshed, 1, 0);
  test.EdgeBetween(meshed, a, b);

  // Sizes: the studio's, then the partition's own whatever the studio says, then the studio's again.
  EXPECT_DOUBLE_EQ(meshed->GetMeshSize(), 10.0);
  EXPECT_DOUBLE_EQ(meshed->GetMinMeshSize(), 2.0);
  meshed->SetMeshSize(4.0);
  meshed->SetMinMeshSize(0.5);
  test.studio->SetMeshSizes(8.0, 1.0, 20.0);
  EXPECT_DOUBLE_EQ(meshed->GetMeshSize(), 4.0);
  EXPECT_DOUBLE_EQ(meshed->GetMinMeshSize(), 0.5);
  EXPECT_DOUBLE_EQ(empty->GetMeshSize(), 8.0);
  meshed->ResetMeshSizes();
  EXPECT_DOUBLE_EQ(meshed->GetMeshSize(), 8.0);
  EXPECT_DOUBLE_EQ(meshed->GetMinMeshSize(), 1.0);

  // Of the corner's two edges only the one with a mesh is a meshed son.
  VyrQelStListOfPartitions sons(10);
  ASSERT_EQ(corner->GetMeshedSons(sons), S_OK);
  ASSERT_EQ(sons.GetNumberOf(), 1);
  EXPECT_EQ(sons[0], meshed);

  // A vertex partition answers none of the shape queries of the other kinds.
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  double area = -1.0;
  int nbPoints = -1;
  double points[4][3];
  VyrMathPlane plane;
  VyrRawCollint ribs;
  VyrQelList<VyrQelGeometricFeature> features;
  EXPECT_EQ(corner->GetGeometries(paths, cells), E_NOTIMPL);
  EXPECT_EQ(corner->ComputeMeshArea(area), E_NOTIMPL);
  EXPECT_EQ(corner->GetMeanPlaneAroundHoleContour(1, 1.0, 1.0, plane), E_NOTIMPL);
  EXPECT_EQ(corner->GetFeatureRibDomains(ribs), E_NOTIMPL);
  EXPECT_EQ(corner->GetGeometricFeatures(features), E_NOTIMPL);
  EXPECT_FALSE(corner->IsCircularContour());
  EXPECT_FALSE(corner->IsOblongContour(nbPoints, points));
  EXPECT_FALSE(corner->IsTopologyHole());
  EXPECT_EQ(corner->IsInTopologicalHole(), nullptr);
  EXPECT_EQ(corner->IsOnPlanarSupportAroundHoleContour(1, 1.0, 1.0), 0);
  EXPECT_EQ(corner->IsNotOnSupport(), 0);
  EXPECT_FALSE(corner->IsADisc(0));
  corner->SetReferencePoint(a->GetPosition());
  EXPECT_EQ(corner->GetReferencePoint(), nullptr);

  // Only a frozen object is kept from condensation.
  EXPECT_EQ(meshed->IsCondensable(nullptr), 1);
  EXPECT_EQ(meshed->IsCondensable(b), 1);
  b->Freeze(0);
  EXPECT_EQ(meshed->IsCondensable(b), 0);
  int created = -1;
  int existing = -1;
  VyrQelExtIStPartition::GetCounts(created, existing);
  EXPECT_GE(existing, 5);
  EXPECT_GE(created, existing);
}

TEST(FacePartitions, NodesThatNoBoundaryReachesAreLocatedFromTheirNeighboursOrTheirOwnPlace)
{
  // A grid of the plate's face partition, which has no bounding edge, lifted a little off the
  // plate: no ring starts from a boundary, so every node is located in the second pass, the first
  // from its own place and the others from a neighbour located before them. Mode 1 puts the nodes
  // on the plate; mode 0 takes the location only and leaves them where they stand.
  constexpr double kLift = 1e-4;
  for (const int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    const std::vector<VyrQelStNode*> nodes = flat.Grid(3, 2, 10.0, 20.0, 10.0);
    std::vector<std::array<double, 3>> before;
    for (VyrQelStNode* node : nodes)
    {
      const double* xyz = node->GetCoordinates();
      before.push_back({xyz[0], xyz[1], xyz[2]});
      const std::unique_ptr<VyrQelPointOnSupport> lifted(node->GetPosition()->Clone());
      const double up[3] = {xyz[0], xyz[1], xyz[2] + kLift};
      lifted->SetCoordinates(up);
      node->SetPosition(lifted.get());
    }
    ASSERT_EQ(flat.face->LocateOnSupport(mode), S_OK);
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
      EXPECT_TRUE(nodes[i]->GetPosition()->IsLocatedOnSupport()) << i;
      const double* xyz = nodes[i]->GetCoordinates();
      EXPECT_NEAR(xyz[0], before[i][0], 1e-9) << i;
      EXPECT_NEAR(xyz[1], before[i][1], 1e-9) << i;
      EXPECT_NEAR(xyz[2], before[i][2] + (mode ? 0.0 : kLift), 1e-9) << i;
    }
  }
}

TEST(FacePartitions, ACrackOrABoundaryThatTouchesItselfRulesOutCornersAndSides)
{
  // A square a b c d, with either a crack a-p-q-tip walked out and back, or a second triangle
  // a-s-t that touches the square at a.
  struct Case
  {
    const char* name;
    bool crack;
  };
  for (const Case& c : {Case{"a crack of three edges", true}, Case{"a touching loop", false}})
  {
    SCOPED_TRACE(c.name);
    VyrTestStudio test;
    VyrIQelStPartition* v[4];
    for (unsigned int i = 0; i < 4; ++i)
      v[i] = StudioVertex(test, i + 1);
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    for (unsigned int i = 0; i < 4; ++i)
    {
      fathers.push_back(StudioLine(test, 10 + i, v[i], v[(i + 1) % 4]));
      orientations.push_back(1);
    }
    std::vector<VyrIQelStPartition*> crack;
    VyrIQelStPartition* extra[3] = {StudioVertex(test, 5), StudioVertex(test, 6), StudioVertex(test, 7)};
    if (c.crack)
    {
      crack = {StudioLine(test, 20, v[0], extra[0]), StudioLine(test, 21, extra[0], extra[1]),
               StudioLine(test, 22, extra[1], extra[2])};
      for (VyrIQelStPartition* out : crack)
      {
        fathers.push_back(out);
        orientations.push_back(1);
      }
      for (auto back = crack.rbegin(); back != crack.rend(); ++back)
      {
        fathers.push_back(*back);
        orientations.push_back(-1);
      }
    }
    else
      for (VyrIQelStPartition* side : {StudioLine(test, 20, v[0], extra[0]), StudioLine(test, 21, extra[0], extra[1]),
                                       StudioLine(test, 22, extra[1], v[0])})
      {
        fathers.push_back(side);
        orientations.push_back(1);
      }
    VyrQelExtIStPartition2D* face = StudioFace(test, 30, static_cast<unsigned int>(fathers.size()), fathers.data(),
                                               orientations.data());

    int nbBridges = -1;
    VyrQelStListOfPartitions cracks(10);
    VyrQelStListOfPartitions bridges(10);
    VyrQelStListOfPartitions touching(10);
    ASSERT_EQ(VyrQelExtIStPartition2D::ComputeCracksAndBridges(face, nbBridges, cracks, bridges, touching), S_OK);
    EXPECT_EQ(nbBridges, 0);
    EXPECT_EQ(bridges.GetNumberOf(), 0);
    ASSERT_EQ(cracks.GetNumberOf(), c.crack ? 3 : 0);
    for (VyrIQelStPartition* edge : crack)
      EXPECT_TRUE(cracks.IsIn(edge));
    ASSERT_EQ(touching.GetNumberOf(), c.crack ? 0 : 1);
    if (!c.crack)
    {
      EXPECT_EQ(touching[0], v[0]);
    }

    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStListOfPartitions corners(10);
    EXPECT_EQ(VyrQelExtIStPartition2D::OrderByAngle(face, 1.0, 4, corners, 1), E_FAIL);
    EXPECT_EQ(VyrTestReportedErrors(), std::vector<std::string>{"DomainMesherERR_0002"});
    VyrQelErrorServices::ClearReportedErrors();
    for (unsigned int i = 0; i < 4; ++i)
      corners.Add(v[i]);
    VyrQelStListOfPartitions ordered(10);
    int nbSides = -1;
    int* sideStart = nullptr;
    int* orientation = nullptr;
    EXPECT_EQ(VyrQelExtIStPartition2D::OrderLoop(face, corners, ordered, nbSides, sideStart, orientation), S_FALSE);
    EXPECT_EQ(nbSides, 0);
    delete[] sideStart;
    delete[] orientation;
  }
}

TEST(FacePartitions, CornersAskedOfAFaceWithoutVerticesAreMoreThanItsAnglesAndItsWidthStaysZero)
{
  // Two closed edges without vertices: two edges to take corners from, but no angle to measure.
  VyrTestStudio test;
  VyrIQelStPartition* rings[2] = {test.AddLinePartition(1), test.AddLinePartition(2)};
  int orientations[2] = {1, 1};
  VyrQelExtIStPartition2D* face = StudioFace(test, 3, 2, rings, orientations);

  for (const int report : {0, 1})
  {
    SCOPED_TRACE(report ? "reported" : "silent");
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStListOfPartitions corners(10);
    EXPECT_EQ(VyrQelExtIStPartition2D::OrderByAngle(face, 1.0, 2, corners, report), E_FAIL);
    EXPECT_EQ(corners.GetNumberOf(), 0);
    EXPECT_EQ(VyrTestReportedErrors(), report ? std::vector<std::string>{"DomainMesherERR_0004 0 2"}
                                              : std::vector<std::string>{});
  }
  VyrQelErrorServices::ClearReportedErrors();

  double widths[2] = {-1.0, -1.0};
  const std::unique_ptr<VyrQelPointOnSupport> stale(face->CreatePoint());
  VyrQelPointOnSupport* points[2] = {stale.get(), stale.get()};
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeMinWidth(face, 1.0, widths[0], widths[1], points), S_OK);
  EXPECT_EQ(widths[0], 0.0);
  EXPECT_EQ(widths[1], 0.0);
  EXPECT_EQ(points[0], nullptr);
  EXPECT_EQ(points[1], nullptr);
  EXPECT_EQ(VyrQelExtIStPartition2D::ComputeMinWidth(rings[0], 1.0, widths[0], widths[1], points), E_FAIL);
}

TEST(FacePartitions, AnEdgeClosedOnOneVertexStartsItsLoopThereAndOneOfThreeVerticesIsRefused)
{
  VyrTestStudio test;
  VyrQelExtIStPartition0D* v[3] = {StudioVertex(test, 1), StudioVertex(test, 2), StudioVertex(test, 3)};
  VyrQelStNode* corner = test.AddNode(v[0], 0, 0);

  auto* loop = new VyrQelExtIStPartition1D();
  loop->SetTag(4);
  VyrIQelStPartition* one[1] = {v[0]};
  int forwards[3] = {1, 1, 1};
  loop->Initialize(test.studio, 1, one, forwards);
  loop->Release();
  VyrIQelStPartition* bound[1] = {loop};
  VyrQelExtIStPartition2D* face = StudioFace(test, 5, 1, bound, forwards);

  VyrQelStListOfObjects nodes(10);
  int nbLoops = -1;
  int* starts = nullptr;
  ASSERT_EQ(face->ComputeBoundaryComposition(VyrQelStTypeNode, nodes, nbLoops, starts), S_OK);
  ASSERT_EQ(nbLoops, 1);
  EXPECT_EQ(starts[0], 0);
  EXPECT_EQ(starts[1], nodes.GetNumberOf());
  ASSERT_GE(nodes.GetNumberOf(), 1);
  EXPECT_EQ(nodes[0], corner);
  delete[] starts;

  auto* forked = new VyrQelExtIStPartition1D();
  forked->SetTag(6);
  VyrIQelStPartition* three[3] = {v[0], v[1], v[2]};
  forked->Initialize(test.studio, 3, three, forwards);
  forked->Release();
  VyrIQelStPartition* fork[1] = {forked};
  VyrQelExtIStPartition2D* refused = StudioFace(test, 7, 1, fork, forwards);
  VyrQelStListOfObjects none(10);
  starts = nullptr;
  EXPECT_EQ(refused->ComputeBoundaryComposition(VyrQelStTypeNode, none, nbLoops, starts), E_UNEXPECTED);
  delete[] starts;
}

TEST(FacePartitions, AVolumeFindsNoCadVolumeWithoutASupportABoundingFaceOrTheFacesGeometry)
{
  struct Case
  {
    const char* name;
    bool onPlate;
    bool bounded;
  };
  for (const Case& c : {Case{"a studio without support", false, false}, Case{"no bounding face", true, false},
                        Case{"a bounding face without geometry", true, true}})
  {
    SCOPED_TRACE(c.name);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrTestStudio bare;
    VyrTestStudio& test = c.onPlate ? flat.test : bare;
    auto* volume = new VyrQelExtIStPartition3D();
    volume->SetTag(90);
    VyrIQelStPartition* faces[1] = {flat.face};
    int forwards[1] = {1};
    volume->Initialize(test.studio, c.bounded ? 1 : 0, c.bounded ? faces : nullptr, c.bounded ? forwards : nullptr);
    volume->Release();
    VyrQelListOfPath paths;
    VyrListPtrVyrCell cells;
    EXPECT_EQ(volume->GetGeometries(paths, cells), E_FAIL);
    EXPECT_EQ(paths.Size(), 0);
    EXPECT_EQ(cells.Size(), 0);
  }
}
