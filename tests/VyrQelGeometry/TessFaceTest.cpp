// Operations of a tess face: adjacency, area, deletion keeping the rings, boundary contours.
#include "GeometryFixtures.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTessTriangleEdge.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace GeometryFixtures;

namespace
{
// A square [0, n] x [0, n] in z = 0 cut into 2 n^2 right triangles; with a hole, the middle square
// cell is left out.
HandFace Grid(VyrQelTessSupport* support, int n, bool hole)
{
  std::vector<VyrMathVector> points;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      points.emplace_back(i, j, 0.0);
  std::vector<std::array<int, 3>> triangles;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      if (hole && i == n / 2 && j == n / 2)
        continue;
      const int a = j * (n + 1) + i;
      triangles.push_back({a, a + 1, a + n + 2});
      triangles.push_back({a, a + n + 2, a + n + 1});
    }
  return MakeFace(support, points, triangles);
}

// The face is sound as a support of its own, and no edge of it is shared by more than two triangles.
void ExpectRingsConsistent(VyrQelTessFace& face)
{
  ExpectSupportSound(*face.GetSupport(), {&face});
  VyrQelTessTriangle* triangles = face.GetTriangles();
  for (int t = 0; t < face.GetNumberOfTriangles(); ++t)
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(triangles[t].IsNonManifold(i)) << t << " " << i;
}
}  // namespace

TEST(TessFace, AdjacencyAreaAndFreeSides)
{
  VyrQelTessSupport support;
  HandFace two = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  EXPECT_EQ(two.freeSides, 4);
  EXPECT_DOUBLE_EQ(two.face->GetArea(), 1.0);
  ExpectRingsConsistent(*two.face);

  HandFace square = Grid(&support, 4, false);
  EXPECT_EQ(square.freeSides, 16);
  EXPECT_NEAR(square.face->GetArea(), 16.0, 1e-12);
  EXPECT_NEAR(square.face->ComputeNormals(), 32.0, 1e-9);
  EXPECT_TRUE(square.face->IsPlane(1e-9));
}

// A triangle's shortest side, and the far end of a side seen from one of its nodes (the same point by
// number counts as that node).
TEST(TessFace, ATriangleGivesItsShortestSideAndTheOtherEndOfASide)
{
  VyrQelTessSupport support;
  HandFace face = MakeFace(&support, {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {3, 0, 0}}, {{0, 1, 2}});
  VyrQelTessTriangle& triangle = face.face->GetTriangles()[0];
  EXPECT_DOUBLE_EQ(triangle.GetMinEdgeLengthSqr(), 4.0);
  VyrQelTessNode* nodes = face.face->GetNodes();
  struct Case
  {
    const VyrQelTessNode* node;
    int side;
    const VyrQelTessNode* other;
  };
  nodes[3].number = nodes[1].number;  // a copy of node 1
  const Case cases[] = {
    {&nodes[0], 0, &nodes[1]}, {&nodes[1], 0, &nodes[0]}, {&nodes[1], 1, &nodes[2]}, {&nodes[2], 1, &nodes[1]},
    {&nodes[2], 2, &nodes[0]}, {&nodes[3], 1, &nodes[2]}, {&nodes[0], 3, nullptr},   {nullptr, 0, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(triangle.FindEdgeNode(c.node, c.side), c.other) << (c.node ? c.node - nodes : -1) << " " << c.side;
  VyrQel2DPointOnSupport point;
  EXPECT_EQ(point.GetTessTriMinEdgeLengthSqr(), -1.0);
  triangle.nodes[2] = nullptr;
  EXPECT_EQ(triangle.GetMinEdgeLengthSqr(), -1.0);
}

TEST(TessFace, DeletingATriangleKeepsEveryRing)
{
  VyrQelTessSupport support;
  HandFace square = Grid(&support, 4, false);
  const int before = square.face->GetNumberOfTriangles();
  square.face->DeleteTriangle(0);
  EXPECT_EQ(square.face->GetNumberOfTriangles(), before - 1);
  ExpectRingsConsistent(*square.face);
  square.face->DeleteTriangle(7);
  ExpectRingsConsistent(*square.face);
  EXPECT_NEAR(square.face->GetArea(), 15.0, 1e-12);

  // By address: a triangle of the face goes; one past its triangles, or of another face, changes nothing.
  const int count = square.face->GetNumberOfTriangles();
  square.face->DeleteTriangle(square.face->GetTriangles() + 3);
  EXPECT_EQ(square.face->GetNumberOfTriangles(), count - 1);
  ExpectRingsConsistent(*square.face);
  EXPECT_NEAR(square.face->ComputeNormals(), 29.0, 1e-12);  // twice the area; GetArea keeps its first answer
  square.face->DeleteTriangle(square.face->GetTriangles() + (count - 1));
  VyrQelTessSupport elsewhere;
  HandFace other = Grid(&elsewhere, 2, false);
  square.face->DeleteTriangle(other.face->GetTriangles());
  EXPECT_EQ(square.face->GetNumberOfTriangles(), count - 1);
  EXPECT_EQ(other.face->GetNumberOfTriangles(), 8);
  ExpectRingsConsistent(*square.face);
}

// Extending a face forgets which triangle each node is on, also when the arrays had room and no
// record moved: the new triangle may be the first on a node.
TEST(TessFace, ExtendingAFaceForgetsTheTriangleOfEachNode)
{
  VyrQelTessSupport support;
  HandFace face = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}});
  face.face->Grow(1, 1);  // room for one more node and triangle
  int position = -1;
  EXPECT_EQ(face.face->FindTriangleFromNode(3, position), nullptr);
  EXPECT_EQ(position, 0);
  VyrQelTessTriangle* const first = face.face->GetTriangles();
  VyrQelTessNode* node = nullptr;
  VyrQelTessTriangle* added = nullptr;
  face.face->Extend(node, added);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(face.face->GetTriangles(), first);  // the triangles stayed where they were
  node->SetPosition(VyrMathVector(2, 1, 0));
  node->number = 4;
  VyrQelTessNode* nodes = face.face->GetNodes();
  added->face = face.face.get();
  added->nodes[0] = &nodes[0];
  added->nodes[1] = &nodes[2];
  added->nodes[2] = &nodes[3];
  EXPECT_EQ(face.face->FindTriangleFromNode(3, position), added);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(face.face->FindTriangleFromNode(4, position), nullptr);
}

// A face whose full arrays an extension moves elsewhere: the support's search grid, which held the
// old triangle records, is built again and holds the face's triangles where they now are.
TEST(TessFace, ExtendingAFullFaceRebuildsTheSupportsGridOnTheMovedTriangles)
{
  HandMadeSupport support;
  HandFace hand = Grid(&support, 2, false);
  const int triangles = hand.face->GetNumberOfTriangles();
  support.Adopt(hand);
  support.Ready(9, triangles, hand.freeSides);
  VyrQelTessFace* face = support.Face(0);
  support.SetGridActive();
  ASSERT_NE(support.GetGrid(), nullptr);
  VyrQelTessTriangle* const before = face->GetTriangles();
  VyrQelTessNode* node = nullptr;
  VyrQelTessTriangle* added = nullptr;
  face->Extend(node, added);
  ASSERT_NE(added, nullptr);
  ASSERT_NE(face->GetTriangles(), before);  // the arrays were full: the records moved
  ASSERT_NE(support.GetGrid(), nullptr);
  // The new triangle has no nodes yet: the grid holds the others.
  std::set<const void*> live;
  for (int t = 0; t < triangles; ++t)
    live.insert(&face->GetTriangles()[t]);
  double everywhere[6] = {-1, -1, -1, 3, 3, 1};
  int found = 0;
  void** objects = nullptr;
  support.GetGrid()->GetNeighborObjects(everywhere, found, objects);
  const std::set<const void*> held(objects, objects + found);
  std::free(objects);
  EXPECT_EQ(held, live);
}

TEST(TessFace, BoundaryContoursOfADiscAndAnAnnulus)
{
  VyrQelTessSupport support;
  for (const bool hole : {false, true})
  {
    SCOPED_TRACE(hole ? "annulus" : "disc");
    HandFace square = Grid(&support, 4, hole);
    VyrQelTessTriangleEdge* edges = nullptr;
    int* starts = nullptr;
    const int contours = square.face->GetBoundaryEdges(edges, starts);
    ASSERT_EQ(contours, hole ? 2 : 1);
    EXPECT_EQ(starts[contours], hole ? 20 : 16);
    // The sides of a contour follow each other, end to start.
    for (int c = 1; c <= contours; ++c)
      for (int e = starts[c - 1]; e < starts[c]; ++e)
      {
        const VyrQelTessTriangleEdge& side = edges[e];
        const VyrQelTessTriangleEdge& next = edges[e + 1 < starts[c] ? e + 1 : starts[c - 1]];
        EXPECT_EQ(side.triangle->nodes[(side.side + 1) % 3]->number, next.triangle->nodes[next.side]->number);
      }
    delete[] edges;
    delete[] starts;
  }
}

TEST(TessFace, RepairsRemoveDegenerateTrianglesButNeverTheLast)
{
  VyrQelTessSupport support;
  // Triangle 1 has nodes 1 and 2 with the same number.
  HandFace face = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 2}}, false);
  EXPECT_EQ(face.face->CheckAndRepair1(), 1);
  EXPECT_EQ(face.face->GetNumberOfTriangles(), 1);
  HandFace single = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 1}}, false);
  EXPECT_EQ(single.face->CheckAndRepair1(), 0);
  EXPECT_EQ(single.face->GetNumberOfTriangles(), 1);
}

TEST(TessFace, SwappingADiagonalKeepsEveryRingOnItsEdge)
{
  VyrQelTessSupport support;
  HandFace square = Grid(&support, 4, false);
  // An inner cell: its two triangles share the diagonal a -> a + 6, the side 0 of the second
  // and the side 2 of the first; all four outer sides of the cell have neighbours.
  VyrQelTessTriangle* triangles = square.face->GetTriangles();
  VyrQelTessTriangle* lower = &triangles[10];
  VyrQelTessTriangle* upper = &triangles[11];
  ASSERT_EQ(upper->neighbours[0], lower);
  double quality = 0.5;
  EXPECT_EQ(square.face->SwapEdge(upper, 0, lower, 2, 1.0, quality), 2);
  ExpectRingsConsistent(*square.face);
  // Across every linked side the neighbour holds the same two nodes, run the other way.
  for (int t = 0; t < square.face->GetNumberOfTriangles(); ++t)
    for (int i = 0; i < 3; ++i)
      if (const VyrQelTessTriangle* neighbour = triangles[t].neighbours[i])
      {
        SCOPED_TRACE(testing::Message() << "triangle " << t << " side " << i);
        const int code = triangles[t].GetEdge(i);
        EXPECT_EQ(neighbour->nodes[code]->number, triangles[t].nodes[(i + 1) % 3]->number);
        EXPECT_EQ(neighbour->nodes[(code + 1) % 3]->number, triangles[t].nodes[i]->number);
      }
  // The cell is cut the other way now, and the face keeps its area.
  EXPECT_EQ(upper->mark, 1);
  EXPECT_EQ(lower->mark, 1);
  int freeSides = 0;
  for (int t = 0; t < square.face->GetNumberOfTriangles(); ++t)
    for (int i = 0; i < 3; ++i)
      freeSides += triangles[t].neighbours[i] ? 0 : 1;
  EXPECT_EQ(freeSides, 16);
  EXPECT_NEAR(square.face->ComputeNormals(), 32.0, 1e-9);
}

// The check marks what its mode asks about: an odd mode a triangle turned against its nodes' normals
// (mark 2), mode 3 a triangle of quality below 1e-6 and mode 2 one below 1e-8 (mark 1); a face with
// such a finding fails.
TEST(TessFace, TheCheckMarksTheTrianglesItsModeAsksAbout)
{
  VyrQelTessSupport support;
  const struct
  {
    const char* what;
    std::vector<VyrMathVector> points;  // the nodes' normals are +z
    int mode;
    int mark;  // 0: found sound
  } cases[] = {
    {"sound, every mode", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, 0},
    {"turned over, odd mode", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 1, 2},
    {"turned over, even mode", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 2, 0},
    {"quality 5e-8, mode 3", {{0, 0, 0}, {1, 0, 0}, {0.5, 5e-8, 0}}, 3, 1},
    {"quality 5e-8, mode 2", {{0, 0, 0}, {1, 0, 0}, {0.5, 5e-8, 0}}, 2, 0},
    {"quality 5e-8, mode 1", {{0, 0, 0}, {1, 0, 0}, {0.5, 5e-8, 0}}, 1, 0},
    {"quality 5e-10, mode 2", {{0, 0, 0}, {1, 0, 0}, {0.5, 5e-10, 0}}, 2, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    HandFace hand = MakeFace(&support, c.points, {{0, 1, 2}});
    EXPECT_EQ(hand.face->Check(c.mode), c.mark ? E_FAIL : S_OK);
    EXPECT_EQ(hand.face->GetTriangles()->mark, c.mark);
  }
}

TEST(TessFace, AFaceWithoutTrianglesHasNothingToLinkRepairOrBound)
{
  VyrQelTessSupport support;
  HandFace bare = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
  VyrQelTessFace& face = *bare.face;
  EXPECT_EQ(bare.freeSides, 0);
  EXPECT_EQ(face.Check(3), S_OK);
  EXPECT_EQ(face.CheckAndRepair1(), 0);
  EXPECT_EQ(face.CheckAndRepair2(), 0);
  EXPECT_EQ(face.GetArea(), 0.0);
  EXPECT_EQ(face.ComputeNormals(), 0.0);
  VyrQelTessTriangleEdge* edges = nullptr;
  int* starts = nullptr;
  EXPECT_EQ(face.GetBoundaryEdges(edges, starts), 0);
  EXPECT_EQ(edges, nullptr);
  EXPECT_EQ(starts, nullptr);

  // As part of a surface it adds no area and no direction; a face of no node adds no box.
  HandFace square = Grid(&support, 2, false);
  square.face->ComputeBox();
  HandFace empty = MakeFace(&support, {}, {});
  VyrQelTessFace* faces[3] = {bare.face.get(), empty.face.get(), square.face.get()};
  auto* surface = new VyrQelTessSurface(&support);
  ASSERT_EQ(surface->SetTessFaces(3, faces), S_OK);
  double area = 0.0;
  EXPECT_EQ(surface->EstimateSurface(area), S_OK);
  EXPECT_NEAR(area, 4.0, 1e-12);
  double direction[3];
  EXPECT_EQ(surface->EstimateDirection(direction), S_OK);
  EXPECT_NEAR(direction[2], 8.0, 1e-12);  // one unit normal per triangle of the square
  VyrMathBox box;
  EXPECT_EQ(surface->EstimateBoundingBox(box), S_OK);
  double limits[6];
  box.GetLimits(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  const double expected[6] = {0, 2, 0, 2, 0, 0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(limits[k], expected[k], 1e-12);
  surface->Release();
}

TEST(TessFace, FlatTrianglesGoAsIfDeletedOneByOne)
{
  // A strip of 2 x 12 cells along y = 0 with flat flaps on its lower side, listed between the strip's
  // triangles: each flap (b, a, e) shares the side a-b and reaches on to e on the same line, by a
  // hair (it is condensed) or by a whole cell (it is deleted). The repair must leave the records
  // that deleting the flaps one by one, from the last, leaves.
  constexpr int kCells = 12;
  std::vector<VyrMathVector> points;
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= kCells; ++i)
      points.emplace_back(i, j, 0.0);
  std::vector<std::array<int, 3>> triangles;
  int flaps = 0;
  for (int i = 0; i < kCells; ++i)
  {
    for (int j = 0; j < 2; ++j)
    {
      const int a = j * (kCells + 1) + i;
      triangles.push_back({a, a + 1, a + kCells + 2});
      triangles.push_back({a, a + kCells + 2, a + kCells + 1});
    }
    if (i % 3 != 2)
    {
      const bool hair = i % 3 == 0;
      points.emplace_back(i + 1.0 + (hair ? 1e-5 : 1.0), 0.0, 0.0);
      triangles.push_back({i + 1, i, static_cast<int>(points.size()) - 1});
      ++flaps;
    }
  }
  VyrQelTessSupport support;
  HandFace repaired = MakeFace(&support, points, triangles);
  HandFace expected = MakeFace(&support, points, triangles);
  const int before = repaired.face->GetNumberOfTriangles();

  VyrQelTessFace& by = *expected.face;
  int removals = 0;
  int condensed = 0;
  for (int t = by.GetNumberOfTriangles() - 1; t >= 0 && by.GetNumberOfTriangles() > 1; --t)
  {
    double deviation = 0.0;
    double quality = 0.0;
    double sides[3];
    int order[3];
    VyrQelTessFace::ComputeQuality(by.GetTriangles()[t].nodes, deviation, quality, sides, order);
    if (quality >= 1e-6)
      continue;
    const int count = by.GetNumberOfTriangles();
    if (!by.CondenseTriangle(t))
      by.DeleteTriangle(t);
    else if (by.GetNumberOfTriangles() < count)
      ++condensed;
    ++removals;
  }
  ASSERT_EQ(removals, flaps);
  ASSERT_GT(condensed, 0);

  EXPECT_EQ(repaired.face->CheckAndRepair2(), removals);
  VyrQelTessFace& face = *repaired.face;
  ASSERT_EQ(face.GetNumberOfTriangles(), before - removals);
  ASSERT_EQ(face.GetNumberOfTriangles(), by.GetNumberOfTriangles());
  ExpectRingsConsistent(face);
  const VyrQelTessTriangle* got = face.GetTriangles();
  const VyrQelTessTriangle* want = by.GetTriangles();
  for (int t = 0; t < face.GetNumberOfTriangles(); ++t)
    for (int i = 0; i < 3; ++i)
    {
      SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << i);
      EXPECT_EQ(got[t].nodes[i]->number, want[t].nodes[i]->number);
      EXPECT_EQ(got[t].neighbours[i] ? got[t].neighbours[i] - got : -1,
                want[t].neighbours[i] ? want[t].neighbours[i] - want : -1);
      if (got[t].neighbours[i] && want[t].neighbours[i])
      {
        EXPECT_EQ(got[t].GetEdge(i), want[t].GetEdge(i));
      }
    }
}

namespace
{
// Every directed pair of nodes of the face looked up, against a walk of its triangles written here:
// the first triangle, and in it the first side, that runs from j to i.
void ExpectLookupAsWalk(VyrQelTessFace& face)
{
  const VyrQelTessNode* nodes = face.GetNodes();
  VyrQelTessTriangle* triangles = face.GetTriangles();
  int found = 0;
  for (int i = 0; i < face.GetNumberOfNodes(); ++i)
    for (int j = 0; j < face.GetNumberOfNodes(); ++j)
    {
      VyrQelTessTriangle* expected = nullptr;
      int expectedSide = 0;
      for (int t = 0; t < face.GetNumberOfTriangles() && !expected; ++t)
        for (int e = 0; e < 3 && !expected; ++e)
          if (triangles[t].nodes[e] == &nodes[j] && triangles[t].nodes[(e + 1) % 3] == &nodes[i])
          {
            expected = &triangles[t];
            expectedSide = e + 1;
          }
      int side = -1;
      EXPECT_EQ(face.FindEdgeFromNodes(i, j, side), expected) << i << " " << j;
      EXPECT_EQ(side, expectedSide) << i << " " << j;
      found += expected ? 1 : 0;
    }
  EXPECT_GT(found, 0);
}
}  // namespace

TEST(TessFace, SideLookupAnswersAsTheWalkAfterEveryChangeOfTheTriangles)
{
  VyrQelTessSupport support;
  // 72 triangles: enough for the table to be used.
  HandFace square = Grid(&support, 6, false);
  VyrQelTessFace& face = *square.face;
  ExpectLookupAsWalk(face);
  int side = 0;
  EXPECT_EQ(face.FindEdgeFromNodes(-1, 0, side), nullptr);
  EXPECT_EQ(face.FindEdgeFromNodes(0, face.GetNumberOfNodes(), side), nullptr);
  EXPECT_EQ(side, 0);

  {
    SCOPED_TRACE("a swapped diagonal");
    VyrQelTessTriangle* triangles = face.GetTriangles();
    double quality = 0.5;
    ASSERT_EQ(triangles[15].neighbours[0], &triangles[14]);
    ASSERT_GT(face.SwapEdge(&triangles[15], 0, &triangles[14], 2, 1.0, quality), 0);
    ExpectLookupAsWalk(face);
  }
  {
    SCOPED_TRACE("a deleted triangle, the later ones moved down");
    face.DeleteTriangle(3);
    ExpectLookupAsWalk(face);
  }
  {
    SCOPED_TRACE("arrays moved by growing, then a copy of triangle 0 added at the end");
    face.Grow(1, 1);
    VyrQelTessTriangle* added = face.AddTriangle();
    ASSERT_NE(added, nullptr);
    *added = VyrQelTessTriangle{};
    added->face = &face;
    for (int k = 0; k < 3; ++k)
      added->nodes[k] = face.GetTriangles()[0].nodes[k];
    face.ReleaseSideLookup();
    // Its sides are triangle 0's: the lookup keeps answering triangle 0.
    ExpectLookupAsWalk(face);
    face.DeleteTriangle(0);
    // Now the copy, moved down, is the first that holds them.
    ExpectLookupAsWalk(face);
  }
  {
    SCOPED_TRACE("a triangle's corner pointed at another node in place");
    face.FindEdgeFromNodes(1, 0, side);
    face.GetTriangles()[20].nodes[1] = &face.GetNodes()[face.GetNumberOfNodes() - 1];
    face.ReleaseSideLookup();
    ExpectLookupAsWalk(face);
  }
  {
    SCOPED_TRACE("flat triangles removed together");
    face.CheckAndRepair2();
    ExpectLookupAsWalk(face);
  }
  // The checking mode answers as the walk and counts no difference.
  VyrQelTessFace::SetSideLookupChecked(true);
  const long mismatches = VyrQelTessFace::GetSideLookupMismatches();
  ExpectLookupAsWalk(face);
  EXPECT_EQ(VyrQelTessFace::GetSideLookupMismatches(), mismatches);
  VyrQelTessFace::SetSideLookupChecked(false);
}

// A tess surface measures no centre or length and names no geometry under a point; its tolerance is
// the sag of its support, and with no support it has none.
TEST(TessFace, ASurfaceTakesItsToleranceFromItsSupportAndAsksForNoSizeMap)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), 0.1);
  ASSERT_EQ(box.built, S_OK);
  auto* surface = new VyrQelTessSurface(box.support.get());
  double tolerance = -1.0;
  EXPECT_EQ(surface->GetGeometricTolerance(tolerance), S_OK);
  EXPECT_NEAR(tolerance, std::sqrt(box.support->GetSag2()), 1e-15);
  EXPECT_GT(tolerance, 0.0);
  double centre[3] = {0.0, 0.0, 0.0};
  double length = 0.0;
  EXPECT_EQ(surface->EstimateCenter(centre), E_NOTIMPL);
  EXPECT_EQ(surface->EstimateLength(length), E_NOTIMPL);
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  EXPECT_EQ(surface->GetGeometries(nullptr, paths, cells), E_NOTIMPL);
  EXPECT_FALSE(surface->IsSizeMapApplicable(nullptr, 1.0, 0.0));
  // Over the six faces of the 10 x 20 x 30 box its dump gives their count, their area and the CAD
  // face under each.
  int count = 0;
  VyrQelTessFace** all = box.support->GetAllFaces(count);
  ASSERT_EQ(count, 6);
  ASSERT_EQ(surface->SetTessFaces(count, all), S_OK);
  const std::string printed = VyrTestPrinted([&] { surface->Dump(); });
  EXPECT_NE(printed.find(" Number of TessFaces:6 Area:2200.0"), std::string::npos) << printed;
  for (int i = 0; i < count; ++i)
  {
    VyrFace* cadFace = all[i]->GetFace(false);
    ASSERT_NE(cadFace, nullptr);
    const std::string line = "TessFaces " + std::to_string(i) + ": " + std::to_string(cadFace->GetTag()) + " " +
                             cadFace->IsA() + "\n";
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  }
  surface->Release();

  auto* loose = new VyrQelTessSurface(nullptr);
  tolerance = -1.0;
  EXPECT_EQ(loose->GetGeometricTolerance(tolerance), E_UNEXPECTED);
  EXPECT_EQ(tolerance, 0.0);
  loose->Release();
}

// A bent sheet is not flat as a whole, but the part of it that a box around its first leg sees is;
// each answer is that of a surface asked for the first time.
TEST(TessSurface, TheFlatnessInABoxLooksAtTheTrianglesTouchingTheBoxOnly)
{
  BuiltSupport sheet = Build(VyrBodyBuilder::BentSheet(20.0, 20.0, 10.0, 5.0), 0.05);
  ASSERT_EQ(sheet.built, S_OK);
  int count = 0;
  VyrQelTessFace** faces = sheet.support->GetAllFaces(count);
  ASSERT_EQ(count, 3);
  VyrMathBox firstLeg(-1.0, 19.0, -1.0, 11.0, -1.0, 1.0);
  VyrMathBox bend(20.5, 24.0, -1.0, 11.0, 0.5, 4.0);
  struct Case
  {
    const char* name;
    VyrMathBox* box;
    int flat;
  };
  const Case cases[] = {{"whole", nullptr, 0}, {"first leg", &firstLeg, 1}, {"bend", &bend, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* surface = new VyrQelTessSurface(sheet.support.get());
    ASSERT_EQ(surface->SetTessFaces(count, faces), S_OK);
    int flat = -1;
    ASSERT_EQ(surface->EstimateFlatness(flat, nullptr, c.box), S_OK);
    EXPECT_EQ(flat, c.flat);
    surface->Release();
  }
}
