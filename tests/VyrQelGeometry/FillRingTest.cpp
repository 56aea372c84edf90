// Filling a ring of boundary edges: a square hole gets two triangles in a new face and closes.
#include "GeometryFixtures.h"
#include "VyrEdge.h"
#include "VyrQelTessBoundaryEdge.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace GeometryFixtures;

namespace
{
struct Support : VyrQelTessSupport
{
  using VyrQelTessSupport::CanSuppressEdge;
  using VyrQelTessSupport::ComputeNormal;
  using VyrQelTessSupport::ComputeTriangleParams;
  using VyrQelTessSupport::CondenseNodes;
  using VyrQelTessSupport::FillHoleBoundary;
  using VyrQelTessSupport::IsValidSew;
  using VyrQelTessSupport::IsValidTriangle;
  using VyrQelTessSupport::SplitEdge;
  void SetTolerances(double sag2, double repairTolerance2)
  {
    _sag2 = sag2;
    _repairTolerance2 = repairTolerance2;
  }
  void SetCounts(int nodes, int triangles, int freeSides)
  {
    _numberOfNodes = nodes;
    _numberOfTriangles = triangles;
    _boundarySize = freeSides;
  }
};
}  // namespace

TEST(FillRing, ASquareHoleGetsTwoTrianglesAndCloses)
{
  Support support;
  // A 3 x 3 square with a 1 x 1 hole in its middle, eight triangles facing +z.
  HandFace frame = MakeFace(&support,
                            {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                            {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});
  EXPECT_EQ(frame.freeSides, 8);
  support.SetCounts(8, 8, 8);
  VyrQelTessTriangle* t = frame.face->GetTriangles();
  // The hole's ring, counter-clockwise: 4 -> 5 -> 6 -> 7 -> 4, on the inner sides (side 1).
  auto* start = new VyrQelTessBoundaryEdge(nullptr, &t[1], 2);
  new VyrQelTessBoundaryEdge(start, &t[3], 2);
  new VyrQelTessBoundaryEdge(start, &t[5], 2);
  new VyrQelTessBoundaryEdge(start, &t[7], 2);

  VyrQelTessFace* filling = nullptr;
  ASSERT_EQ(support.FillHoleBoundary(start, filling, 0, 1, 0), 0);
  ASSERT_NE(filling, nullptr);
  EXPECT_EQ(filling->GetNumberOfTriangles(), 2);
  EXPECT_EQ(filling->GetNumberOfNodes(), 4);
  EXPECT_FALSE(filling->HasCadFace());
  EXPECT_EQ(support.GetNbTriangles(), 10);
  EXPECT_EQ(support.GetBoundarySize(), 4);
  int count = 0;
  support.GetAllFaces(count);
  EXPECT_EQ(count, 1);
  double area = 0.0;
  for (int i = 0; i < 2; ++i)
  {
    double n[3];
    filling->GetTriangles()[i].GetNormal(n);
    EXPECT_GT(n[2], 0.0);  // facing the way of the frame
    area += 0.5 * n[2];
  }
  EXPECT_NEAR(area, 1.0, 1e-6);
  // Every inner side of the frame now has a neighbour; the filling face has no free side.
  for (int i : {1, 3, 5, 7})
    EXPECT_NE(t[i].GetNextAnEdgeInAdjacency(1), nullptr) << i;
  for (int i = 0; i < 2; ++i)
    for (int side = 0; side < 3; ++side)
      EXPECT_NE(filling->GetTriangles()[i].GetNextAnEdgeInAdjacency(side), nullptr);
  ExpectSupportSound(support, {frame.face.get()});
  filling->Suppress();  // the frame goes first
}

namespace
{
// A hole of the given corners, counter-clockwise, each edge with one triangle outside it facing +z;
// the ring starts on the edge from the first corner to the second.
struct RingHole
{
  RingHole(Support& support, const std::vector<VyrMathVector>& ring)
  {
    const int n = static_cast<int>(ring.size());
    std::vector<VyrMathVector> points = ring;
    std::vector<std::array<int, 3>> triangles;
    for (int k = 0; k < n; ++k)
    {
      const VyrMathVector& a = ring[k];
      const VyrMathVector& c = ring[(k + 1) % n];
      const VyrMathVector along = (c - a) / (c - a).Norm();
      points.push_back(0.5 * (a + c) + VyrMathVector(along[1], -along[0], 0.0));  // to the right
      triangles.push_back({(k + 1) % n, k, n + k});
    }
    frame = MakeFace(&support, points, triangles);
    support.SetCounts(2 * n, n, frame.freeSides);
    VyrQelTessTriangle* t = frame.face->GetTriangles();
    start = new VyrQelTessBoundaryEdge(nullptr, &t[0], 1);
    for (int k = 1; k < n; ++k)
      new VyrQelTessBoundaryEdge(start, &t[k], 1);
  }
  HandFace frame;
  VyrQelTessBoundaryEdge* start = nullptr;
};
}  // namespace

// A hole whose first edges make a thin spike from (0, -0.2) to the tip (10, 0) and back. Sewing first
// closes the spike: its two sides become one edge (the longer side split first so that both leave the
// tip with the same length) and the rest of the hole takes the triangles. A tip cut off by a tiny edge
// is a spike only once that edge is removed, which the second sewing mode does first. Without sewing
// the spike is cut into ears like the rest.
TEST(FillRing, ASpikeOfTheRingIsSewnBeforeTheEarsAreCut)
{
  const VyrMathVector c{0, -0.2, 0};
  const VyrMathVector tip{10, 0, 0};
  const VyrMathVector a{-8, 3, 0};
  const VyrMathVector d{-8, -3, 0};
  struct Case
  {
    const char* name;
    std::vector<VyrMathVector> ring;
    int sewMode;
    int filling;
    int corners;  // the hole's corners left distinct by the merges
  };
  const Case cases[] = {
    {"equal sides, sewn", {c, tip, {0, 0.2, 0}, a, d}, 1, 1, 4},
    {"sides 10 and 12, split then sewn", {c, tip, {-2, 0.24, 0}, a, d}, 1, 2, 5},
    {"equal sides, not sewn", {c, tip, {0, 0.2, 0}, a, d}, 0, 3, 5},
    {"a tiny edge at the tip, removed then sewn", {c, {10, -0.005, 0}, {10, 0.005, 0}, {0, 0.2, 0}, a, d}, 2, 1, 4},
    {"a tiny edge at the tip, kept", {c, {10, -0.005, 0}, {10, 0.005, 0}, {0, 0.2, 0}, a, d}, 1, 4, 6},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    Support support;
    support.SetTolerances(1.0, 0.0);
    RingHole hole(support, test.ring);
    const int corners = static_cast<int>(test.ring.size());
    VyrQelTessFace* filling = nullptr;
    ASSERT_EQ(support.FillHoleBoundary(hole.start, filling, test.sewMode, 1, 0), 0);
    ASSERT_NE(filling, nullptr);
    EXPECT_EQ(filling->GetNumberOfTriangles(), test.filling);
    // No free side joins two corners of the hole: it is closed; the outer points keep theirs.
    std::set<int> used;
    for (const VyrQelTessFace* face : {hole.frame.face.get(), filling})
      for (int k = 0; k < face->GetNumberOfTriangles(); ++k)
      {
        const VyrQelTessTriangle& triangle = face->GetTriangles()[k];
        if (!triangle.nodes[0])
          continue;
        for (int side = 0; side < 3; ++side)
        {
          const int from = triangle.nodes[side]->number;
          const int to = triangle.nodes[(side + 1) % 3]->number;
          if (from < corners)
            used.insert(from);
          if (!triangle.GetNextAnEdgeInAdjacency(side))
          {
            EXPECT_FALSE(from < corners && to < corners) << from << " " << to;
          }
        }
      }
    EXPECT_EQ(static_cast<int>(used.size()), test.corners);
    ExpectSupportSound(support, {hole.frame.face.get()});
    filling->Suppress();
  }
}

// A sliver outside the hole with two sides on its ring, between straight neighbours, is no spike to
// sew; the second sewing mode removes it by collapsing one of those sides, and the square left
// takes two triangles.
TEST(FillRing, APoorTriangleWithTwoSidesOnTheRingIsCollapsedAway)
{
  for (const int sewMode : {2, 1})
  {
    SCOPED_TRACE(sewMode);
    Support support;
    support.SetTolerances(1.0, 0.0);
    // The hole is [0, 2] x [-2, 0] less the sliver (0, 0), (1, -0.005), (2, 0); the triangle (0, 0),
    // (2, 0), (1, 1) holds the sliver's third side.
    HandFace frame = MakeFace(&support,
                              {{0, 0, 0}, {1, -0.005, 0}, {2, 0, 0}, {0, -2, 0}, {2, -2, 0}, {1, 1, 0},
                               {-1, -1, 0}, {1, -3, 0}, {3, -1, 0}},
                              {{0, 1, 2}, {0, 2, 5}, {3, 0, 6}, {4, 3, 7}, {2, 4, 8}});
    support.SetCounts(9, 5, frame.freeSides);
    VyrQelTessTriangle* t = frame.face->GetTriangles();
    // The ring C -> B -> A -> E -> D -> C, on the sliver's sides 1 and 0 and the outer triangles' side 0.
    auto* start = new VyrQelTessBoundaryEdge(nullptr, &t[0], 2);
    new VyrQelTessBoundaryEdge(start, &t[0], 1);
    for (int k = 2; k < 5; ++k)
      new VyrQelTessBoundaryEdge(start, &t[k], 1);
    VyrQelTessFace* filling = nullptr;
    int result = -1;
    const std::string printed =
      VyrTestPrinted([&] { result = support.FillHoleBoundary(start, filling, sewMode, 1, 0); });
    ASSERT_EQ(result, 0);
    ASSERT_NE(filling, nullptr);
    const bool collapsed = sewMode == 2;
    EXPECT_EQ(printed.find("CanSuppressEdge Quality: ") != std::string::npos, collapsed) << printed;
    EXPECT_EQ(filling->GetNumberOfTriangles(), collapsed ? 2 : 3);
    int sliverLeft = 0;
    for (int k = 0; k < frame.face->GetNumberOfTriangles(); ++k)
    {
      const VyrQelTessTriangle& triangle = frame.face->GetTriangles()[k];
      double n[3] = {0, 0, 0};
      if (triangle.nodes[0])
        triangle.GetNormal(n);
      sliverLeft += triangle.nodes[0] && std::fabs(n[2]) < 0.02;
    }
    EXPECT_EQ(sliverLeft, collapsed ? 0 : 1);
    ExpectSupportSound(support, {frame.face.get()});
    filling->Suppress();
  }
}

// Four edges along one line make no ear at any pass: the filling gives up with the four nodes left,
// and every edge of the ring is gone all the same.
TEST(FillRing, ARingWithNoEarLeavesItsNodesUnfilled)
{
  Support support;
  support.SetTolerances(1.0, 0.0);
  const int edgesBefore = VyrQelTraceServices::GetCensusCount("VyrQelTessBoundaryEdge");
  RingHole hole(support, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}});
  const int triangles = support.GetNbTriangles();
  const int freeSides = support.GetBoundarySize();
  VyrQelTessFace* filling = nullptr;
  int result = -1;
  const std::string printed =
    VyrTestPrinted([&] { result = support.FillHoleBoundary(hole.start, filling, 0, 1, 0); });
  EXPECT_EQ(result, 4);
  EXPECT_EQ(printed, "*** Reste: 4 noeuds ***\n");
  ASSERT_NE(filling, nullptr);
  EXPECT_EQ(filling->GetNumberOfTriangles(), 0);
  EXPECT_EQ(support.GetNbTriangles(), triangles);
  EXPECT_EQ(support.GetBoundarySize(), freeSides);
  EXPECT_EQ(VyrQelTraceServices::GetCensusCount("VyrQelTessBoundaryEdge"), edgesBefore);
  filling->Suppress();
}

// Missing edges and edges without a triangle are refused, each with its own message, and change
// nothing.
TEST(FillRing, MissingEdgesAndTrianglesAreRefusedWithTheirMessages)
{
  Support support;
  support.SetCounts(0, 0, 0);
  VyrTestDevLogCapture log;
  VyrQelTessBoundaryEdge* none = nullptr;
  int count = 5;
  VyrQelTessFace* face = nullptr;
  EXPECT_EQ(support.FillHoleBoundary(nullptr, face, 1, 1, 0), 3);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(log.Count("\"Invalid NULL Start\""), 1);
  EXPECT_EQ(support.IsValidTriangle(nullptr, 0), 0);
  EXPECT_EQ(support.IsValidSew(none, count), 0);
  EXPECT_EQ(support.CanSuppressEdge(none, count, 1), 0);
  support.ComputeTriangleParams(nullptr);
  EXPECT_EQ(log.Count("\"Invalid NULL Edge\""), 4);
  support.ComputeNormal(nullptr);
  EXPECT_EQ(log.Count("\"Invalid NULL Start\""), 2);
  EXPECT_EQ(support.SplitEdge(nullptr, 1.0, nullptr), nullptr);
  EXPECT_EQ(log.Count("\"Invalid NULL Edge\""), 5);
  EXPECT_EQ(support.CondenseNodes(nullptr, nullptr), 0);
  EXPECT_TRUE(log.Holds("\"Invalid NULL Edge1 or Edge2\""));
  EXPECT_EQ(count, 5);

  // A lone edge on no triangle.
  auto* loose = new VyrQelTessBoundaryEdge(nullptr, nullptr, 1);
  EXPECT_EQ(support.SplitEdge(loose, 0.5, nullptr), nullptr);
  EXPECT_TRUE(log.Holds("\"Invalid NULL spltri\""));
  VyrQelTessBoundaryEdge* start = loose;
  EXPECT_EQ(support.CanSuppressEdge(start, count, 2), 0);
  EXPECT_TRUE(log.Holds("\"Invalid NULL tri\""));
  EXPECT_EQ(start, loose);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(support.GetBoundarySize(), 0);
  delete loose;
}

TEST(FillRing, ASlitOfTwoEdgesIsGluedWithoutNewTriangle)
{
  Support support;
  // Two triangles on either side of the segment (0,0)-(1,0), not linked across it.
  HandFace slit = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0.5, -1, 0}},
                           {{0, 1, 2}, {3, 4, 5}});
  slit.face->GetNodes()[3].number = 1;
  slit.face->GetNodes()[4].number = 0;
  support.SetCounts(4, 2, 6);
  VyrQelTessTriangle* t = slit.face->GetTriangles();
  auto* start = new VyrQelTessBoundaryEdge(nullptr, &t[0], 1);
  new VyrQelTessBoundaryEdge(start, &t[1], 1);
  VyrQelTessFace* filling = nullptr;
  ASSERT_EQ(support.FillHoleBoundary(start, filling, 0, 1, 0), 0);
  EXPECT_EQ(filling, nullptr);
  EXPECT_EQ(support.GetNbTriangles(), 2);
  EXPECT_EQ(support.GetBoundarySize(), 4);
  EXPECT_EQ(t[0].GetNextAnEdgeInAdjacency(0), &t[1]);
  ExpectSupportSound(support, {slit.face.get()});
}

namespace
{
// A support of a body (the plate with a hole by default), built but not finished (repairs run in
// that state).
BuiltSupport Unfinished(double sag, VyrBody_var body = VyrTestBodies::PlateWithHole())
{
  BuiltSupport result;
  result.body = body;
  result.support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(result.body.operator->(), path)))
    return result;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  result.support->SetSupport(definition);
  definition->Release();
  result.built = result.support->SetParameters(0.0, sag, sag * 10.0, 0, 0.0, 3.14159265358979323846 / 4.0);
  return result;
}

constexpr double kPi = 3.14159265358979323846;

// The two halves of the plate's hole.
std::vector<VyrEdge*> HoleEdges(const VyrBody_var& body)
{
  std::vector<VyrEdge*> circle;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(body->GetCell(1, i));
    if (std::fabs(VyrQelWdnServices::GetLength(edge, nullptr) - 10.0 * kPi) < 1e-3)
      circle.push_back(edge);
  }
  return circle;
}

int LiveBoundaryEdges()
{
  return VyrQelTraceServices::GetCensusCount("VyrQelTessBoundaryEdge");
}
}  // namespace

TEST(FillRing, TheHoleOfAPlateClosesAlongItsEdgesOrThroughAPoint)
{
  for (int byPoint = 0; byPoint < 2; ++byPoint)
  {
    BuiltSupport plate = Unfinished(0.1);
    ASSERT_EQ(plate.built, S_OK);
    const double before = Area(*plate.support);
    EXPECT_NEAR(before, 6000.0 - 100.0 * kPi, 5.0);  // the polygon of the hole is a little smaller
    const int freeBefore = plate.support->GetBoundarySize();
    VyrQelTessFace* filling = nullptr;
    if (byPoint)
    {
      const double onTheHole[3] = {60.0, 30.0, 0.0};
      ASSERT_EQ(plate.support->FillZip(onTheHole, filling, 0), 0);
    }
    else
    {
      std::vector<VyrEdge*> circle = HoleEdges(plate.body);
      ASSERT_EQ(circle.size(), 2u);
      short orientations[2] = {1, 1};
      ASSERT_EQ(plate.support->FillHole(2, circle.data(), orientations, 0, filling), 0);
    }
    ASSERT_NE(filling, nullptr);
    EXPECT_FALSE(filling->HasCadFace());
    EXPECT_NEAR(Area(*plate.support), 6000.0, 2.0) << byPoint;
    EXPECT_LT(plate.support->GetBoundarySize(), freeBefore);
    ExpectSupportSound(*plate.support);
    // A point on the former hole is now found on the support.
    EXPECT_EQ(plate.support->FillZip(nullptr, filling, 0), 3);
  }
}

TEST(FillRing, TheHoleOfAPlateClosesThroughPointsOnItsBoundary)
{
  for (int turn : {1, -1})
  {
    BuiltSupport plate = Unfinished(0.1);
    ASSERT_EQ(plate.built, S_OK);
    // The middles of the free sides round the hole of radius 10 about (50, 30), in turn, both ways round.
    std::vector<std::pair<double, VyrMathVector>> middles;
    int count = 0;
    VyrQelTessFace** faces = plate.support->GetAllFaces(count);
    for (int f = 0; f < count; ++f)
      for (int t = 0; faces[f] && t < faces[f]->GetNumberOfTriangles(); ++t)
      {
        VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
        for (int side = 0; side < 3; ++side)
        {
          if (triangle.GetNextActiveInAdjacency(side))
            continue;
          const VyrMathVector middle =
            0.5 * (triangle.nodes[side]->Position() + triangle.nodes[(side + 1) % 3]->Position());
          if (std::fabs(std::hypot(middle[0] - 50.0, middle[1] - 30.0) - 10.0) < 1.0)
            middles.emplace_back(turn * std::atan2(middle[1] - 30.0, middle[0] - 50.0), middle);
        }
      }
    ASSERT_GT(middles.size(), 8u);
    std::sort(middles.begin(), middles.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> points;
    for (const auto& [angle, middle] : middles)
      points.insert(points.end(), {middle[0], middle[1], middle[2]});
    int corners[2] = {-1, -1};
    VyrQelTessFace* filling =
      plate.support->FillHole(static_cast<int>(middles.size()), points.data(), corners);
    ASSERT_NE(filling, nullptr) << turn;
    EXPECT_FALSE(filling->HasCadFace());
    EXPECT_NEAR(Area(*plate.support), 6000.0, 2.0) << turn;
    ExpectSupportSound(*plate.support);
  }
  BuiltSupport plate = Unfinished(0.1);
  ASSERT_EQ(plate.built, S_OK);
  int corners[2] = {-1, -1};
  const double far[3] = {500.0, 500.0, 0.0};
  EXPECT_EQ(plate.support->FillHole(0, far, corners), nullptr);
  EXPECT_EQ(plate.support->FillHole(1, nullptr, corners), nullptr);
}

TEST(FillRing, OneEdgeOfAHoleIsJoinedToTheRestOfTheHoleAlongTheBoundary)
{
  // Coarse, each half of the circle has a few sides and the other half is walked in a few steps;
  // fine, it has more sides than the walk may take, and nothing is filled.
  for (const double sag : {1.0, 0.1})
  {
    SCOPED_TRACE(sag);
    BuiltSupport plate = Unfinished(sag);
    ASSERT_EQ(plate.built, S_OK);
    std::vector<VyrEdge*> circle = HoleEdges(plate.body);
    ASSERT_EQ(circle.size(), 2u);
    const int ownSides = plate.support->GetTessCurve(circle[0])->GetNumberOfPoints() - 1;
    const int otherSides = plate.support->GetTessCurve(circle[1])->GetNumberOfPoints() - 1;
    const bool fewSides = otherSides < 10;
    EXPECT_EQ(fewSides, sag > 0.5) << otherSides;
    const int triangles = plate.support->GetNbTriangles();
    const int freeSides = plate.support->GetBoundarySize();
    int faces = 0;
    plate.support->GetAllFaces(faces);
    const int edgesBefore = LiveBoundaryEdges();
    short orientation = 1;
    VyrQelTessFace* filling = nullptr;
    int result = -1;
    const std::string printed = VyrTestPrinted(
      [&] { result = plate.support->FillHole(1, circle.data(), &orientation, 0, filling); });
    EXPECT_NE(printed.find("*** Pb contour Nod1: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Suivant sur le contour: "), std::string::npos) << printed;
    EXPECT_EQ(LiveBoundaryEdges(), edgesBefore);
    if (fewSides)
    {
      ASSERT_EQ(result, 0);
      ASSERT_NE(filling, nullptr);
      EXPECT_NEAR(Area(*plate.support), 6000.0, 1e-2);
      EXPECT_EQ(plate.support->GetBoundarySize(), freeSides - ownSides - otherSides);
    }
    else
    {
      EXPECT_EQ(result, 3);
      EXPECT_EQ(filling, nullptr);
      EXPECT_NE(printed.find("*** Pb contour \351chec raccord\n"), std::string::npos);
      EXPECT_NE(printed.find("*** Pb FillHole: 3 ***\n"), std::string::npos);
      EXPECT_EQ(plate.support->GetNbTriangles(), triangles);
      EXPECT_EQ(plate.support->GetBoundarySize(), freeSides);
      int after = 0;
      plate.support->GetAllFaces(after);
      EXPECT_EQ(after, faces);
    }
    ExpectSupportSound(*plate.support);
  }
}

TEST(FillRing, AnEdgeThatBoundsSeveralCurrentFacesIsNoHoleEdge)
{
  BuiltSupport junction = Unfinished(0.5, VyrTestBodies::TJunction());
  ASSERT_EQ(junction.built, S_OK);
  // A free edge first, so that its ring is already begun when the shared edge refuses it.
  VyrEdge* shared = nullptr;
  VyrEdge* free = nullptr;
  for (int i = 1; i <= junction.body->GetNumberOfCells(1); ++i)
  {
    auto* edge = static_cast<VyrEdge*>(junction.body->GetCell(1, i));
    const int faces = junction.support->GetTessCurve(edge)->GetNumberOfDefinition();
    if (faces == 3)
      shared = edge;
    else if (faces == 1 && !free)
      free = edge;
  }
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(free, nullptr);
  VyrEdge* edges[2] = {free, shared};
  short orientations[2] = {-1, 1};  // the free edge runs against its face
  const int triangles = junction.support->GetNbTriangles();
  const int edgesBefore = LiveBoundaryEdges();
  VyrTestDevLogCapture log;
  VyrQelTessFace* filling = nullptr;
  int result = -1;
  const std::string printed = VyrTestPrinted(
    [&] { result = junction.support->FillHole(2, edges, orientations, 0, filling); });
  EXPECT_EQ(result, 3);
  EXPECT_EQ(filling, nullptr);
  EXPECT_TRUE(log.Holds("\"Invalid kind of edge\""));
  EXPECT_NE(printed.find("*** Pb FillHole: 3 ***\n"), std::string::npos);
  EXPECT_EQ(LiveBoundaryEdges(), edgesBefore);
  EXPECT_EQ(junction.support->GetNbTriangles(), triangles);
}

TEST(FillRing, AFinishedSupportOnlyReportsTheFaceThatFillsAHole)
{
  for (const bool filled : {false, true})
  {
    SCOPED_TRACE(filled);
    BuiltSupport plate = Unfinished(1.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTessFace* filling = nullptr;
    if (filled)
    {
      const double onTheHole[3] = {60.0, 30.0, 0.0};
      ASSERT_EQ(plate.support->FillZip(onTheHole, filling, 0), 0);
      ASSERT_NE(filling, nullptr);
    }
    plate.support->UpdateEdges();
    ASSERT_EQ(plate.support->GetBuildState(), VyrQelTessBuildState::Finished);
    const int triangles = plate.support->GetNbTriangles();
    std::vector<VyrEdge*> circle = HoleEdges(plate.body);
    short orientations[2] = {1, 1};
    int faces = 0;
    VyrQelTessFace* found = plate.support->GetAllFaces(faces)[0];  // the call clears it first
    EXPECT_EQ(plate.support->FillHole(2, circle.data(), orientations, 0, found), 0);
    EXPECT_EQ(found, filled ? filling : nullptr);
    EXPECT_EQ(plate.support->GetNbTriangles(), triangles);
  }
}

TEST(FillRing, APointFarFromAnyBoundaryHasNoLoopToZip)
{
  BuiltSupport plate = Unfinished(1.0);
  ASSERT_EQ(plate.built, S_OK);
  const int triangles = plate.support->GetNbTriangles();
  const double inland[3] = {20.0, 30.0, 0.0};
  VyrQelTessFace* filling = nullptr;
  int result = -1;
  const std::string printed = VyrTestPrinted([&] { result = plate.support->FillZip(inland, filling, 0); });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(filling, nullptr);
  EXPECT_EQ(printed, "*** Pb FillZip echec positionnement/frontiere ***\n");
  EXPECT_EQ(plate.support->GetNbTriangles(), triangles);
}
