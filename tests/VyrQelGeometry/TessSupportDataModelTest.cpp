// The support's records: adjacency rings, side types, the turns around a node and an edge, and the
// current faces.
#include "GeometryFixtures.h"
#include "VyrBody.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessEdgeTriangleIterator.h"
#include "VyrQelTessNodeTriangleIterator.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

using namespace GeometryFixtures;

namespace
{
// A fan of n triangles around node 0 at the origin, closed or open.
HandFace Fan(VyrQelTessSupport* support, int n, bool closed)
{
  std::vector<VyrMathVector> points{VyrMathVector(0, 0, 0)};
  const int rim = closed ? n : n + 1;
  for (int i = 0; i < rim; ++i)
  {
    const double angle = (closed ? 2.0 : 1.0) * 3.14159265358979323846 * i / n;
    points.emplace_back(std::cos(angle), std::sin(angle), 0.0);
  }
  std::vector<std::array<int, 3>> triangles;
  for (int i = 0; i < n; ++i)
    triangles.push_back({0, 1 + i, 1 + (i + 1) % rim});
  return MakeFace(support, points, triangles);
}

std::vector<VyrQelTessTriangle*> AroundNode(VyrQelTessTriangle* start, int centre)
{
  VyrQelTessNodeTriangleIterator around(start, centre);
  std::vector<VyrQelTessTriangle*> seen;
  int side = 0;
  for (VyrQelTessTriangle* t = around.Next(side); t; t = around.Next(side))
    seen.push_back(t);
  return seen;
}
}  // namespace

TEST(TessTriangleRings, PairsTriplesAndReversedEdges)
{
  VyrQelTessSupport support;
  // Two triangles on the edge 0-1, a third added to it by hand.
  HandFace pair = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 1, 1}},
                           {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, false);
  VyrQelTessTriangle* t = pair.face->GetTriangles();
  for (VyrQelTessTriangle* triangle : {&t[0], &t[1], &t[2]})
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(triangle->neighbours[i], nullptr);
      EXPECT_EQ(triangle->GetType(i), 0);
      EXPECT_EQ(triangle->GetNextActiveInAdjacency(i), nullptr);
    }
  t[0].AddInAdjacency(0, &t[1], 0);
  EXPECT_EQ(t[0].neighbours[0], &t[1]);
  EXPECT_EQ(t[1].neighbours[0], &t[0]);
  EXPECT_EQ(t[0].GetType(0), 0);
  ExpectSupportSound(support, {pair.face.get()});

  // A third triangle on the same edge makes a ring of three, non-manifold on every member.
  t[2].AddInAdjacency(0, &t[0], 0);
  for (VyrQelTessTriangle* triangle : {&t[0], &t[1], &t[2]})
    EXPECT_TRUE(triangle->IsNonManifold(0));
  ExpectSupportSound(support, {pair.face.get()});
  std::set<VyrQelTessTriangle*> ring;
  VyrQelTessTriangle* member = &t[0];
  int side = 0;
  for (int k = 0; k < 3; ++k)
  {
    ring.insert(member);
    VyrQelTessTriangle* next = member->neighbours[side];
    side = member->GetEdge(side);
    member = next;
  }
  EXPECT_EQ(member, &t[0]);
  EXPECT_EQ(ring.size(), 3u);

  // Removing the third leaves the consistent pair: t[0] runs 0 -> 1, t[1] runs 1 -> 0.
  t[2].RemoveFromAdjacency(0);
  EXPECT_EQ(t[0].GetType(0), 0);
  EXPECT_EQ(t[1].GetType(0), 0);
  EXPECT_EQ(t[2].neighbours[0], nullptr);
  ExpectSupportSound(support, {pair.face.get()});

  // t[2] runs 0 -> 1 like t[0]: paired alone, the two are reversed.
  t[1].RemoveFromAdjacency(0);
  EXPECT_EQ(t[0].neighbours[0], nullptr);
  t[2].AddInAdjacency(0, &t[0], 0);
  EXPECT_EQ(t[0].GetType(0), static_cast<int>(VyrQelTessSideType::Reversed));
  EXPECT_EQ(t[2].GetType(0), static_cast<int>(VyrQelTessSideType::Reversed));
  ExpectSupportSound(support, {pair.face.get()});
}

// Two pairs on one edge joined side to side splice into one ring of four, non-manifold on every member;
// taking one out leaves a ring of the other three.
TEST(TessTriangleRings, TwoRingsJoinedOnOneEdgeBecomeOne)
{
  VyrQelTessSupport support;
  HandFace sheets = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                             {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {1, 0, 5}}, false);
  VyrQelTessTriangle* t = sheets.face->GetTriangles();
  t[0].AddInAdjacency(0, &t[1], 0);
  t[2].AddInAdjacency(0, &t[3], 0);
  t[0].AddInAdjacency(0, &t[2], 0);
  const auto ring = [](VyrQelTessTriangle* start) {
    std::set<VyrQelTessTriangle*> members;
    VyrQelTessTriangle* member = start;
    int side = 0;
    for (int k = 0; k < 10 && member && (k == 0 || member != start); ++k)
    {
      members.insert(member);
      VyrQelTessTriangle* next = member->neighbours[side];
      side = member->GetEdge(side);
      member = next;
    }
    return member == start ? members : std::set<VyrQelTessTriangle*>{};
  };
  EXPECT_EQ(ring(&t[0]).size(), 4u);
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(t[k].IsNonManifold(0)) << k;
  ExpectSupportSound(support, {sheets.face.get()});

  t[2].RemoveFromAdjacency(0);
  EXPECT_EQ(t[2].neighbours[0], nullptr);
  EXPECT_EQ(ring(&t[0]), (std::set<VyrQelTessTriangle*>{&t[0], &t[1], &t[3]}));
  ExpectSupportSound(support, {sheets.face.get()});
}

TEST(TessNodeTriangleIterator, ReturnsEveryTriangleOfAFanOnceAndTheStartAgainWhenItIsOpen)
{
  VyrQelTessSupport support;
  for (const bool closed : {true, false})
  {
    SCOPED_TRACE(closed ? "closed fan" : "open fan");
    HandFace fan = Fan(&support, 6, closed);
    EXPECT_EQ(fan.freeSides, closed ? 6 : 8);
    ExpectSupportSound(support, {fan.face.get()});
    // From every triangle of the fan, starting at the centre node (local index 0).
    for (int start = 0; start < 6; ++start)
    {
      VyrQelTessTriangle* first = &fan.face->GetTriangles()[start];
      const std::vector<VyrQelTessTriangle*> seen = AroundNode(first, 0);
      EXPECT_EQ(std::set<VyrQelTessTriangle*>(seen.begin(), seen.end()).size(), 6u);
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.front(), first);
      if (closed)
      {
        EXPECT_EQ(seen.size(), 6u);
        continue;
      }
      // Open: up to the boundary one way, then from the start again the other way.
      ASSERT_EQ(seen.size(), 7u);
      const auto again = std::find(seen.begin() + 1, seen.end(), first);
      ASSERT_NE(again, seen.end());
      // The triangles before the second start follow the fan one way, those after it the other.
      const std::ptrdiff_t oneWay = again - seen.begin();
      for (std::ptrdiff_t k = 1; k < oneWay; ++k)
        EXPECT_EQ(std::abs(seen[static_cast<std::size_t>(k)] - seen[static_cast<std::size_t>(k - 1)]), 1);
      for (std::ptrdiff_t k = oneWay + 1; k < 7; ++k)
        EXPECT_EQ(std::abs(seen[static_cast<std::size_t>(k)] - seen[static_cast<std::size_t>(k == oneWay + 1 ? 0 : k - 1)]), 1);
    }
  }
}

// Three sheets on the edge from node 0 to node 1, each of two triangles around node 0: the turn around
// node 0 goes one way from the start to the free side, back the other way to the non-manifold edge,
// and then through every other sheet from that edge, each triangle of it once.
TEST(TessNodeTriangleIterator, TurnsThroughEverySheetOfANonManifoldEdge)
{
  VyrQelTessSupport support;
  HandFace book = MakeFace(&support,
                           {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {0, -1, 0}, {-1, -1, 0}, {0, 0, 1}, {-1, 0, 1}},
                           {{0, 1, 2}, {0, 2, 3}, {1, 0, 4}, {4, 0, 5}, {0, 1, 6}, {0, 6, 7}}, false);
  VyrQelTessTriangle* t = book.face->GetTriangles();
  t[0].AddInAdjacency(2, &t[1], 0);
  t[2].AddInAdjacency(1, &t[3], 0);
  t[4].AddInAdjacency(2, &t[5], 0);
  t[0].AddInAdjacency(0, &t[2], 0);
  t[4].AddInAdjacency(0, &t[0], 0);
  ASSERT_TRUE(t[0].IsNonManifold(0));
  // The branches are taken back from the last one pushed: the ring runs t0, t2, t4.
  const std::vector<VyrQelTessTriangle*> expected{&t[0], &t[1], &t[0], &t[4], &t[5], &t[2], &t[3]};
  EXPECT_EQ(AroundNode(&t[0], 0), expected);
}

TEST(TessEdgeTriangleIterator, WalksTheRingOfCurrentFaces)
{
  VyrQelTessSupport support;
  HandFace pair = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
  VyrQelTessTriangle* t = pair.face->GetTriangles();
  support.SetCurrentFaces(1, std::array<VyrQelTessFace*, 1>{pair.face.get()}.data());
  ExpectSupportSound(support, {pair.face.get()});
  VyrQelTessEdgeTriangleIterator around(&t[0], 0);
  int side = -1;
  EXPECT_EQ(around.Next(side), &t[0]);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(around.Next(side), &t[1]);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(around.Next(side), nullptr);
  EXPECT_EQ(around.Next(side), nullptr);
}

TEST(TessSupportCurrentFaces, StampsSwitchFacesOnAndOff)
{
  VyrQelTessSupport support;
  HandFace a = Fan(&support, 3, false);
  HandFace b = Fan(&support, 3, false);
  VyrQelTessFace* both[2] = {a.face.get(), b.face.get()};
  EXPECT_TRUE(a.face->IsActive());
  support.SetFaceActivity(a.face.get(), 0);
  EXPECT_FALSE(a.face->IsActive());
  EXPECT_EQ(a.face->GetState(), 0u);
  // Naming a switched-off face switches it on again.
  support.SetCurrentFaces(2, both);
  EXPECT_TRUE(a.face->IsActive());
  EXPECT_TRUE(b.face->IsActive());
  support.SetCurrentFaces(1, both + 1);
  EXPECT_FALSE(a.face->IsActive());
  EXPECT_TRUE(b.face->IsActive());
  // A face made current on its own joins the current ones; a face of no support stays as it is.
  a.face->SetActive();
  EXPECT_TRUE(a.face->IsActive());
  EXPECT_TRUE(b.face->IsActive());
  HandFace loose = Fan(nullptr, 3, false);
  loose.face->SetActive();
  EXPECT_FALSE(loose.face->IsActive());
}

// The CAD cells of the plate lead to their tess faces and curves: by position, and to the owners set
// on them until the support frees every owner; a cell of another body has no position.
TEST(TessSupportCells, ACellLeadsToItsPositionAndTheOwnerOfItsFaceOrCurve)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTessSupport& support = *plate.support;
  int faceCount = 0;
  VyrQelTessFace** faces = support.GetAllFaces(faceCount);
  int curveCount = 0;
  VyrQelTessCurve** curves = support.GetAllCurves(curveCount);
  ASSERT_EQ(faceCount, 1);
  ASSERT_GT(curveCount, 0);
  int owners[2] = {0, 0};
  faces[0]->SetOwner(&owners[0]);
  curves[0]->SetOwner(&owners[1]);
  VyrCell* face = faces[0]->GetFace();
  VyrCell* edge = curves[0]->GetEdge();
  ASSERT_TRUE(face && edge);
  EXPECT_EQ(support.GetPosition(face), 0);
  EXPECT_EQ(support.GetPosition(edge), 0);
  EXPECT_EQ(support.GetOwner(face), &owners[0]);
  EXPECT_EQ(support.GetOwner(edge), &owners[1]);
  for (int i = 1; i < curveCount; ++i)
    EXPECT_EQ(support.GetPosition(curves[i]->GetEdge()), i);
  support.FreeOwners();
  EXPECT_EQ(support.GetOwner(face), nullptr);
  EXPECT_EQ(support.GetOwner(edge), nullptr);
  EXPECT_EQ(support.GetPosition(nullptr), -3);
  VyrBody_var other = VyrTestBodies::Box();
  EXPECT_EQ(support.GetPosition(other->GetCell(2, 1)), -2);
  EXPECT_EQ(support.GetOwner(other->GetCell(2, 1)), nullptr);
}

// A support built from CAD geometry knows no entity of an outside mesh: every handle is unknown to it.
TEST(TessSupportCells, ASupportOfCadGeometryKnowsNoOutsideMeshEntity)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.5);
  ASSERT_EQ(plate.built, S_OK);
  int anything = 0;
  void* handle = &anything;
  VyrQel2DPointOnSupport* point = nullptr;
  EXPECT_EQ(plate.support->LocateOnSupport(handle, point), E_NOTIMPL);
  int index = 7;
  EXPECT_EQ(plate.support->LocateTessNode(handle, index), E_NOTIMPL);
  EXPECT_EQ(plate.support->GetTessNode(handle), nullptr);
  EXPECT_EQ(plate.support->GetTessTri(handle, index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(plate.support->IsOutsideGeometry(), 0);
}

// The path store grows four times and 100 more while four times the new capacity still fits an int;
// past that, to 536870910, where it stays.
struct VyrTestPathStore : VyrQelTessSupport
{
  using VyrQelTessSupport::NextPathCapacity;
};

TEST(TessSupportPathStore, GrowsFourTimesWhileFourTimesTheCapacityFitsAnInt)
{
  const std::pair<int, int> cases[] = {
      {0, 100},
      {100, 500},
      {134217700, 536870900},
      {134217702, 536870908},
      {134217703, 536870910},
      {536870886, 536870910},
      {536870887, 536870910},
      {536870910, 536870910},
      {2147483647, 536870910},
  };
  for (auto [capacity, grown] : cases)
    EXPECT_EQ(VyrTestPathStore::NextPathCapacity(capacity), grown) << capacity;
}
