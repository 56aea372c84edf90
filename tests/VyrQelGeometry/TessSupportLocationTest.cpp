// Location on the support, moves over it and shortest paths, seen through the 2D point.
#include "GeometryFixtures.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGrid.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessFaceGrids.h"
#include "VyrQelTessFrozenSupport.h"
#include "VyrQelTessKeptTours.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace GeometryFixtures;

namespace
{
constexpr double kSag = 0.05;

VyrBody_var FineSphere() { return VyrTestBodies::Sphere(); }
VyrBody_var FinePlateWithHole() { return VyrTestBodies::PlateWithHole(); }
constexpr double kPi = 3.14159265358979323846;

// A point not yet located that starts its searches from the given triangle, and so reaches the
// support of that triangle's face as its own.
class StartedPoint : public VyrQel2DPointOnSupport
{
public:
  StartedPoint(VyrQelTessTriangle* start, const double xyz[3]) : VyrQel2DPointOnSupport(nullptr, xyz)
  {
    SetTessCoordinates({-1.0, -1.0, start});
  }
};

double Distance(const double* a, const double* b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Two one-triangle faces on the edge from (1, 0, 0) to (1, 1, 0), made neighbours across it: the
// first in z = 0 on the side of the origin, the second with its third point at `apex`. The second
// runs along the edge the other way (consistent) or, `sameWay`, the same way (the pair has opposite
// orientations). The nodes are numbered as in one support: the edge's ends are the same points.
struct Hinge
{
  HandFace first;
  HandFace second;
};

Hinge MakeHinge(VyrQelTessSupport* support, const VyrMathVector& apex, bool sameWay)
{
  Hinge hinge{MakeFace(support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, false),
              MakeFace(support, {{1, 0, 0}, {1, 1, 0}, apex},
                       {sameWay ? std::array<int, 3>{0, 1, 2} : std::array<int, 3>{1, 0, 2}}, false)};
  for (int k = 0; k < 3; ++k)
    hinge.second.face->GetNodes()[k].number = k + 1;
  hinge.first.face->GetTriangles()->AddInAdjacency(1, hinge.second.face->GetTriangles(), 0);
  return hinge;
}
// Points a little off the support: every twelfth node of each face (at least one a face), moved by
// (0.3, -0.4, 0.5), so that a search has to come back to the surface.
std::vector<std::array<double, 3>> TargetsOffTheNodes(VyrQelTessFace** faces, int count)
{
  std::vector<std::array<double, 3>> targets;
  for (int f = 0; f < count; ++f)
    for (int n = 0; faces[f] && n < faces[f]->GetNumberOfNodes(); n += 1 + faces[f]->GetNumberOfNodes() / 12)
    {
      const float* xyz = faces[f]->GetNodes()[n].xyz;
      targets.push_back({xyz[0] + 0.3, xyz[1] - 0.4, xyz[2] + 0.5});
    }
  return targets;
}
}  // namespace

TEST(TessSupportLocation, LocatedPointIsTheNearestWithinTheSag)
{
  BuiltSupport sphere = Build(VyrTestBodies::Sphere(), kSag);
  ASSERT_EQ(sphere.built, S_OK);
  // Points off the sphere of radius 10 locate at radius 10 within the sag, on their own ray.
  const double probes[][3] = {{12, 0, 0}, {0, -7, 0}, {3, 4, 12}, {-5, 5, -5}};
  for (const auto& probe : probes)
  {
    VyrQel2DPointOnSupport point(sphere.support.get(), probe);
    double distance = -1.0;
    ASSERT_EQ(point.LocateOnSupport(&distance, 0), S_OK);
    const double* located = point.GetCoordinates();
    const double radius = std::sqrt(located[0] * located[0] + located[1] * located[1] + located[2] * located[2]);
    EXPECT_NEAR(radius, 10.0, kSag);
    const double norm = std::sqrt(probe[0] * probe[0] + probe[1] * probe[1] + probe[2] * probe[2]);
    EXPECT_NEAR(distance, std::fabs(norm - 10.0), 2 * kSag);
    EXPECT_TRUE(point.IsLocatedOnSupport());
    EXPECT_NE(point.GetTessFace(), nullptr);
  }
}

TEST(TessSupportLocation, LocatedPointNearTheBoxIsTheNearestOfItsFacesEdgesAndCorners)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  // Off a face, off an edge and off a corner of [0, 10] x [0, 20] x [0, 30]: the nearest point of the
  // box is the foot on the face, the foot on the edge and the corner.
  struct Probe
  {
    double point[3];
    double nearest[3];
  };
  const Probe probes[] = {
    {{5, 10, -2}, {5, 10, 0}},
    {{11, 10, -1}, {10, 10, 0}},
    {{12, 22, 31}, {10, 20, 30}},
    {{3, -4, 15}, {3, 0, 15}},
  };
  for (const Probe& probe : probes)
  {
    VyrQel2DPointOnSupport point(box.support.get(), probe.point);
    double distance = -1.0;
    ASSERT_EQ(point.LocateOnSupport(&distance, 0), S_OK);
    EXPECT_LT(Distance(point.GetCoordinates(), probe.nearest), 1e-6);
    EXPECT_NEAR(distance, Distance(probe.point, probe.nearest), 1e-6);
  }
}

TEST(TessSupportLocation, PointFartherThanTheSagLocatesOnTheNearestOfAllTriangles)
{
  // Off a closed support by more than the sag the walk cannot settle, and every triangle is searched:
  // the location is as near as the nearest position on any one triangle. From inside, the walk stops
  // on the sheet it starts from while another one is nearer.
  struct Probe
  {
    double start[3];
    double point[3];
  };
  const struct
  {
    const char* name;
    VyrBody_var (*body)();
    std::vector<Probe> probes;
  } cases[] = {
    {"sphere", VyrTestBodies::Sphere,
     {{{10, 0, 0}, {-0.5, 0.3, 0.2}}, {{0, 10, 0}, {2, -3, 1}}, {{0, 0, -10}, {10.4, 0.3, -0.2}},
      {{-10, 0, 0}, {0.7, 9.1, -3.3}}, {{0, -10, 0}, {40, -3, 12}}}},
    {"box", VyrTestBodies::Box,
     {{{5, 10, 30}, {5, 10, 15.5}}, {{0, 10, 15}, {9, 11, 14}}, {{5, 0, 15}, {5, 19.2, 29}},
      {{5, 10, 0}, {10.4, 0.3, -0.2}}, {{10, 20, 30}, {-1, 19.5, 30.8}}}},
  };
  for (const auto& [name, body, probes] : cases)
  {
    SCOPED_TRACE(name);
    BuiltSupport built = Build(body(), kSag);
    ASSERT_EQ(built.built, S_OK);
    int count = 0;
    VyrQelTessFace** faces = built.support->GetAllFaces(count);
    for (const Probe& probe : probes)
    {
      double nearest = std::numeric_limits<double>::max();
      for (int f = 0; f < count; ++f)
        for (int t = 0; faces[f] && t < faces[f]->GetNumberOfTriangles(); ++t)
        {
          VyrQel2DPointOnSupport alone(built.support.get(), probe.point);
          double distance = -1.0;
          ASSERT_EQ(alone.LocateOnSupport(&faces[f]->GetTriangles()[t], &distance, 1), S_OK);
          nearest = std::min(nearest, distance);
        }
      VyrQel2DPointOnSupport point(built.support.get(), probe.start);
      ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
      point.SetCoordinates(probe.point);
      double distance = -1.0;
      ASSERT_EQ(point.LocateOnSupport(&distance, 0), S_OK);
      EXPECT_GT(nearest, kSag);
      EXPECT_NEAR(distance, nearest, 1e-9);
      EXPECT_NEAR(Distance(point.GetCoordinates(), probe.point), nearest, 1e-9);
    }
  }
}

TEST(TessSupportLocation, GridSearchFindsWhatTheFullSearchFinds)
{
  BuiltSupport sphere = Build(VyrTestBodies::Sphere(), kSag);
  ASSERT_EQ(sphere.built, S_OK);
  sphere.support->SetGridActive();
  VyrQelGrid* grid = sphere.support->GetGrid();
  ASSERT_NE(grid, nullptr);
  // Near the sphere the grid gives the triangles around the point; 90 away it gives none at any
  // reach, and the search falls back on every triangle.
  const double probes[][3] = {{10.2, 0, 0}, {0, -7, 0.5}, {3, 4, 9}, {100, 0, 0}};
  for (const auto& probe : probes)
  {
    VyrQel2DPointOnSupport byGrid(sphere.support.get(), probe);
    double gridDistance = -1.0;
    ASSERT_EQ(byGrid.LocateOnSupportFromGrid(grid, &gridDistance), S_OK);
    VyrQel2DPointOnSupport byWalk(sphere.support.get(), probe);
    double walkDistance = -1.0;
    ASSERT_EQ(byWalk.LocateOnSupport(&walkDistance, 0), S_OK);
    EXPECT_NEAR(gridDistance, walkDistance, 1e-9);
    EXPECT_LT(Distance(byGrid.GetCoordinates(), byWalk.GetCoordinates()), 1e-6);
    const double norm = std::sqrt(probe[0] * probe[0] + probe[1] * probe[1] + probe[2] * probe[2]);
    EXPECT_NEAR(gridDistance, std::fabs(norm - 10.0), 2 * kSag);
  }
}

TEST(TessSupportLocation, MovedPointStaysOnTheSupportAndTravelsTheDistance)
{
  BuiltSupport tube = Build(VyrTestBodies::Tube(), kSag);
  ASSERT_EQ(tube.built, S_OK);
  // Round the tube of radius 10 along its circumference: a quarter turn, across its two faces.
  const double start[3] = {10, 0, 20};
  VyrQel2DPointOnSupport point(tube.support.get(), start);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  for (int quarter = 0; quarter < 4; ++quarter)
  {
    // Along the circumference: the axis crossed with the normal.
    double normal[3];
    ASSERT_EQ(point.EvalDirection(normal), S_OK);
    const double direction[3] = {-normal[1], normal[0], 0.0};
    const double done = point.Displace(direction, 5.0 * kPi, nullptr, VyrQelPointOnSupport::Straight);
    EXPECT_NEAR(done, 5.0 * kPi, 1e-6);
    const double* at = point.GetCoordinates();
    EXPECT_NEAR(std::hypot(at[0], at[1]), 10.0, kSag);
    EXPECT_NEAR(at[2], 20.0, 0.05);
  }
  // Four quarter turns come back near the start.
  EXPECT_LT(Distance(point.GetCoordinates(), start), 0.5);
}

TEST(TessSupportLocation, MovedPointCrossesACreaseAtTheSameAngleToIt)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  // From the middle of face z = 0 towards the edge x = 10, z = 0 and over it onto face x = 10.
  // Unfolded about that edge the way is straight: a move of 8 along (1, s, 0) / |(1, s, 0)| ends
  // 8 / |(1, s)| beyond x = 5 in the unfolded plane, that is at height 8 / |(1, s)| - 5 on x = 10.
  for (const double slope : {0.0, 0.5, -0.75})
  {
    SCOPED_TRACE(slope);
    const double start[3] = {5, 10, 0};
    VyrQel2DPointOnSupport point(box.support.get(), start);
    ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    const double norm = std::hypot(1.0, slope);
    const double direction[3] = {1.0 / norm, slope / norm, 0.0};
    const double done = point.Displace(direction, 8.0, nullptr, VyrQelPointOnSupport::Straight);
    EXPECT_NEAR(done, 8.0, 1e-9);
    const double expected[3] = {10.0, 10.0 + 8.0 * slope / norm, 8.0 / norm - 5.0};
    EXPECT_LT(Distance(point.GetCoordinates(), expected), 1e-6);
    // And it is on the support: locating it again does not move it.
    double again = -1.0;
    ASSERT_EQ(point.LocateOnSupport(&again, 0), S_OK);
    EXPECT_LT(again, 1e-9);
  }
}

TEST(TessSupportLocation, MovedPointStopsAtAFreeSideOrSlidesALittleAlongIt)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag, /*step=*/10.0);
  ASSERT_EQ(plate.built, S_OK);
  const double start[3] = {50, 25, 0};
  const double direction[3] = {1, 0, 0};
  // A move of nothing stays where it is.
  VyrQel2DPointOnSupport still(plate.support.get(), start);
  ASSERT_EQ(still.LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_EQ(still.Displace(direction, 0.0, nullptr, VyrQelPointOnSupport::Straight), 0.0);
  EXPECT_LT(Distance(still.GetCoordinates(), start), 1e-9);
  // The side x = 100 is 50 away. Beyond it the point may only slide along it to a node nearer than
  // 5 % of the move and than what is left of it; the slide counts in the distance done.
  for (const double asked : {52.0, 60.0, 80.0})
  {
    SCOPED_TRACE(asked);
    VyrQel2DPointOnSupport point(plate.support.get(), start);
    ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
    const double done = point.Displace(direction, asked, nullptr, VyrQelPointOnSupport::Straight);
    const double* at = point.GetCoordinates();
    EXPECT_NEAR(at[0], 100.0, 1e-9);
    const double slide = std::fabs(at[1] - 25.0);
    EXPECT_LT(slide, std::min(0.05 * asked, asked - 50.0));
    EXPECT_NEAR(done, 50.0 + slide, 1e-9);
  }
}

// A move from (0.9, 0.05) straight down, 3 long, meets the free side y = 0 of the triangle (0, 0, 0),
// (1, 0, 0), (0, 1, 0) at (0.9, 0), 0.1 from its corner (1, 0, 0): near enough for a slide. Whenever
// the move ends there, the location stands on the border it reached, not where its last step began.
TEST(TessSupportLocation, MoveThatEndsAfterASlideStandsOnTheBorderItReached)
{
  struct Reach : VyrQelTessSupport
  {
    using VyrQelTessSupport::Displace;
  };
  const double down[3] = {0, -1, 0};
  const auto at = [](const VyrQelTessCoordinates& location) {
    return std::array<double, 2>{location.u, location.v};
  };
  {
    // Alone, the triangle slides to the corner, then meets the same free side at once: a second slide
    // is refused. The boundary mode goes back to where the slide began; the other mode stays at the corner.
    Reach support;
    HandFace single = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (const int mode : {0, 1})
    {
      SCOPED_TRACE(mode);
      VyrQelTessCoordinates location{0.9, 0.05, single.face->GetTriangles()};
      EXPECT_NEAR(support.Displace(&location, down, 3.0, mode), 0.15, 1e-12);
      EXPECT_EQ(location.triangle, single.face->GetTriangles());
      const std::array<double, 2> expected =
          mode == 1 ? std::array<double, 2>{0.9, 0.0} : std::array<double, 2>{1.0, 0.0};
      EXPECT_NEAR(at(location)[0], expected[0], 1e-12);
      EXPECT_NEAR(at(location)[1], expected[1], 1e-12);
    }
  }
  {
    // Its other side at that corner is shared by two more triangles: the turn along the boundary stops
    // at the non-manifold side, and the move ends where it met the free side.
    Reach support;
    HandFace book = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 1}},
                             {{0, 1, 2}, {2, 1, 3}, {1, 2, 4}}, false);
    VyrQelTessTriangle* t = book.face->GetTriangles();
    t[0].AddInAdjacency(1, &t[1], 0);
    t[2].AddInAdjacency(0, &t[0], 1);
    ASSERT_TRUE(t[0].IsNonManifold(1));
    for (const int mode : {0, 1})
    {
      SCOPED_TRACE(mode);
      VyrQelTessCoordinates location{0.9, 0.05, &t[0]};
      EXPECT_NEAR(support.Displace(&location, down, 3.0, mode), 0.05, 1e-12);
      EXPECT_EQ(location.triangle, &t[0]);
      EXPECT_NEAR(location.u, 0.9, 1e-12);
      EXPECT_NEAR(location.v, 0.0, 1e-12);
    }
  }
}

TEST(TessSupportLocation, MovedPointGoesStraightIntoANeighbourOfEitherOrientation)
{
  // Two flat triangles on the edge from (1, 0) to (1, 1), each its own face; the second runs along the
  // edge the other way (consistent) or the same way (the pair has opposite orientations).
  for (const bool sameWay : {false, true})
  {
    SCOPED_TRACE(sameWay ? "opposite orientations" : "consistent");
    VyrQelTessSupport support;
    const Hinge hinge = MakeHinge(&support, {2, 0.5, 0}, sameWay);
    ExpectSupportSound(support, {hinge.first.face.get(), hinge.second.face.get()});
    VyrQelTessTriangle* a = hinge.first.face->GetTriangles();
    VyrQelTessTriangle* b = hinge.second.face->GetTriangles();
    ASSERT_EQ(a->GetType(1), sameWay ? 1 : 0);

    // From (0.5, 0.25) straight on, once along x and once slanted: the way crosses x = 1 and goes on
    // in the same direction in the flat neighbour.
    const double start[3] = {0.5, 0.25, 0.0};
    const double slanted = std::hypot(1.0, 0.5);
    struct Move
    {
      double direction[3];
      double distance;
      double end[3];
    };
    const Move moves[] = {
      {{1, 0, 0}, 1.0, {1.5, 0.25, 0}},
      {{1 / slanted, 0.5 / slanted, 0}, 0.9, {0.5 + 0.9 / slanted, 0.25 + 0.45 / slanted, 0}},
    };
    for (const Move& move : moves)
    {
      StartedPoint point(a, start);
      ASSERT_EQ(point.LocateOnSupport(a, nullptr, /*onTriangle=*/1), S_OK);
      EXPECT_NEAR(point.Displace(move.direction, move.distance, nullptr, VyrQelPointOnSupport::Straight),
                  move.distance, 1e-12);
      EXPECT_EQ(point.GetTessTriangle(), b);
      EXPECT_LT(Distance(point.GetCoordinates(), move.end), 1e-12);
    }
  }
}

namespace
{
// The support with its triangle choice at hand.
struct ChoosingSupport : VyrQelTessSupport
{
  using VyrQelTessSupport::ComputeAngleWithTriangleOnNode;
  using VyrQelTessSupport::FindBestTriangleAroundEdge;
  using VyrQelTessSupport::FindBestTriangleAroundNode;
  using VyrQelTessSupport::GetGlobalCoordinates;
};
}  // namespace

TEST(TessSupportLocation, ALocationSeatedAcrossAFoldStaysAtItsPointOfTheEdge)
{
  // A flat triangle in z = 0 and a wall in x = 1 on the edge from (1, 0, 0) to (1, 1, 0); the wall
  // runs along the edge the other way (consistent) or the same way (opposite orientations).
  for (const bool sameWay : {false, true})
  {
    SCOPED_TRACE(sameWay ? "opposite orientations" : "consistent");
    ChoosingSupport support;
    const Hinge hinge = MakeHinge(&support, {1, 0.5, 1}, sameWay);
    ExpectSupportSound(support, {hinge.first.face.get(), hinge.second.face.get()});
    VyrQelTessTriangle* flat = hinge.first.face->GetTriangles();
    VyrQelTessTriangle* upright = hinge.second.face->GetTriangles();
    // At (1, 0.25, 0) on the shared side, heading up: the floor cannot tell (the way is normal to it),
    // the wall is entered, and the location moves into the wall at the same point.
    VyrQelTessCoordinates location{0.75, 0.25, flat};
    const double target[3] = {1, 0.25, 1};
    ASSERT_EQ(support.FindBestTriangleAroundEdge(&location, 1, target, 0), 1);
    EXPECT_EQ(location.triangle, upright);
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&location, at);
    const double expected[3] = {1, 0.25, 0};
    EXPECT_LT(Distance(at, expected), 1e-12);
  }
}

// Seen from a corner, a direction lies inside the triangle's angle (sense 1), along one of its sides or
// normal to its plane (0), or outside (-1); the score is its squared cosine to the plane.
TEST(TessSupportLocation, ADirectionIsScoredAgainstTheAngleOfATriangleAtACorner)
{
  ChoosingSupport support;
  const Hinge hinge = MakeHinge(&support, {1, 0.5, 1}, false);
  VyrQelTessTriangle* flat = hinge.first.face->GetTriangles();
  struct Case
  {
    int node;
    double d[3];
    int sense;
    double score;
  };
  // The flat triangle (0, 0, 0), (1, 0, 0), (1, 1, 0): node number 1 is the origin, 3 the point (1, 1, 0).
  const Case cases[] = {
    {1, {1, 0.5, 0}, 1, 1.0},      {1, {1, 0, 0}, 0, 1.0},           {1, {0, 1, 0}, -1, 1.0},
    {1, {0, 0, 1}, 0, 0.0},        {1, {1, 0.5, 1}, 1, 1.25 / 2.25}, {1, {0, 0, 0}, -1, -1.0},
    {3, {-0.2, -1, 0}, 1, 1.0},    {3, {-1, -0.2, 0}, -1, 1.0},      {2, {-0.1, 0.5, 0}, 1, 1.0},
    {2, {-0.5, -0.1, 0}, -1, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "node " << c.node << " d " << c.d[0] << " " << c.d[1] << " " << c.d[2]);
    int sense = 7;
    EXPECT_NEAR(support.ComputeAngleWithTriangleOnNode(c.d, flat, c.node, sense, 0), c.score, 1e-12);
    EXPECT_EQ(sense, c.sense);
  }
  int sense = 7;
  const double d[3] = {1, 0, 0};
  EXPECT_EQ(support.ComputeAngleWithTriangleOnNode(d, nullptr, 1, sense, 0), -1.0);
  EXPECT_EQ(sense, -1);
}

// At the hinge's node (1, 0, 0), a location moves into the triangle whose angle there holds the way to
// its target, at the same point; it stays when that is its own triangle or when no angle holds it.
TEST(TessSupportLocation, ALocationAtANodeIsSeatedInTheTriangleItsWayEnters)
{
  ChoosingSupport support;
  const Hinge hinge = MakeHinge(&support, {1, 0.5, 1}, false);
  VyrQelTessTriangle* flat = hinge.first.face->GetTriangles();
  VyrQelTessTriangle* upright = hinge.second.face->GetTriangles();
  struct Case
  {
    const char* name;
    double target[3];
    int moved;
    VyrQelTessTriangle* triangle;
  };
  const Case cases[] = {
    {"up the wall", {1, 0.6, 0.5}, 1, upright},
    {"over the floor", {0.5, 0.4, 0}, 0, flat},
    {"away from both", {1, -1, 0}, 0, flat},
  };
  const double node[3] = {1, 0, 0};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTessCoordinates location{1.0, 0.0, flat};
    EXPECT_EQ(support.FindBestTriangleAroundNode(&location, 1, c.target, 0), c.moved);
    EXPECT_EQ(location.triangle, c.triangle);
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&location, at);
    EXPECT_LT(Distance(at, node), 1e-12);
  }
  VyrQelTessCoordinates location{1.0, 0.0, flat};
  const double target[3] = {1, 0.6, 0.5};
  EXPECT_EQ(support.FindBestTriangleAroundNode(nullptr, 1, target, 0), 0);
  EXPECT_EQ(support.FindBestTriangleAroundNode(&location, 3, target, 0), 0);
  EXPECT_EQ(location.triangle, flat);
}

// A closer position for a point half a unit below the middle of the box's bottom face: the first
// triangle within the acceptance, or else the nearest found (a success only when it moves the
// location); in mode 1 the face nearest by its box is tried first within the radius, and nothing within
// the radius leaves the location as it was.
TEST(TessSupportLocation, ACloserPositionIsTheFirstWithinTheAcceptanceOrTheNearest)
{
  BuiltSupport box = Build<ChoosingSupport>(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  auto& support = static_cast<ChoosingSupport&>(*box.support);
  const double below[3] = {5.0, 10.0, -0.5};
  const auto distanceOf = [&](const VyrQelTessCoordinates& location) {
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&location, at);
    return Distance(at, below);
  };
  struct Case
  {
    const char* name;
    double radius;
    double acceptance;
    int mode;
    HRESULT result;
    double within;
  };
  const Case cases[] = {
    {"within the acceptance", 20.0, 0.6, 0, S_OK, 0.6},
    {"the nearest, none within the acceptance", 20.0, 0.1, 0, S_OK, 0.5 + 1e-9},
    {"nearest box first, within the radius", 2.0, 0.0, 1, S_OK, 2.0},
    {"nothing within the radius", 0.4, 0.0, 1, E_FAIL, -1.0},
    {"nothing within the radius, other mode", 0.4, 0.1, 0, E_FAIL, -1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double p[3] = {below[0], below[1], below[2]};
    VyrQelTessCoordinates location{0.25, 0.25, nullptr};
    EXPECT_EQ(support.FindCloserPosition(p, c.radius, c.acceptance, c.mode, location), c.result);
    if (c.result == S_OK)
    {
      ASSERT_NE(location.triangle, nullptr);
      EXPECT_LE(distanceOf(location), c.within);
    }
    else
    {
      EXPECT_EQ(location.triangle, nullptr);
      EXPECT_EQ(location.u, 0.25);
    }
  }
  // The nearest again, from where the last search left it: nothing moves, so no success.
  double p[3] = {below[0], below[1], below[2]};
  VyrQelTessCoordinates location{0.0, 0.0, nullptr};
  ASSERT_EQ(support.FindCloserPosition(p, 20.0, 0.1, 0, location), S_OK);
  const VyrQelTessCoordinates found = location;
  EXPECT_EQ(support.FindCloserPosition(p, 20.0, 0.1, 0, location), E_FAIL);
  EXPECT_EQ(location.triangle, found.triangle);
}

// On the spike of 40 degrees and the face around it, whose boxes both hold the point 0.3 over the face
// around the spike: in mode 1 the first face, the spike's, is nearest by its box but has nothing
// within the radius; the face around the spike is tried next and has the point's foot.
TEST(TessSupportLocation, ACloserPositionInMode1IsSoughtOnTheOtherFacesWhenTheNearestBoxHasNone)
{
  BuiltSupport spike = Build<ChoosingSupport>(VyrTestBodies::FoldBack(40.0), kSag);
  ASSERT_EQ(spike.built, S_OK);
  auto& support = static_cast<ChoosingSupport&>(*spike.support);
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  ASSERT_EQ(count, 2);
  double p[3] = {15.0, 15.0, 0.3};
  VyrQelTessCoordinates location{0.25, 0.25, nullptr};
  ASSERT_EQ(support.FindCloserPosition(p, 1.0, 0.0, 1, location), S_OK);
  ASSERT_NE(location.triangle, nullptr);
  EXPECT_EQ(location.triangle->face, faces[1]);
  double at[3] = {0, 0, 0};
  support.GetGlobalCoordinates(&location, at);
  EXPECT_LT(Distance(at, p), 1.0);
}

TEST(TessSupportLocation, ShortestPathOnTheBoxHasItsUnfoldedLength)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  // From the middle of face z = 0 to the middle of face x = 10 over their shared edge: unfolded, the
  // way is a straight line of the lengths 5 (to the edge) and 5 (from it) at one height.
  const double a[3] = {5, 10, 0};
  const double b[3] = {10, 10, 5};
  VyrQel2DPointOnSupport from(box.support.get(), a);
  VyrQel2DPointOnSupport to(box.support.get(), b);
  ASSERT_EQ(from.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_EQ(to.LocateOnSupport(nullptr, 0), S_OK);
  double length = 0.0;
  ASSERT_EQ(from.ComputeDistance(&to, length, nullptr), S_OK);
  EXPECT_NEAR(length, 10.0, 1e-3);
  VyrQelTessCurve* path = from.ComputePath(&to, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_NEAR(path->GetLength(-1), 10.0, 1e-3);
  path->Release();
}

namespace
{
// The support with its fraction of a path at hand.
struct PathSupport : VyrQelTessSupport
{
  using VyrQelTessSupport::_numberOfPathPoints;
  using VyrQelTessSupport::_pathLocations;
  using VyrQelTessSupport::ComputePath;
  using VyrQelTessSupport::ComputePathInternal;
  using VyrQelTessSupport::Displace;
  using VyrQelTessSupport::GetGlobalCoordinates;
  using VyrQelTessSupport::PositionBetween;
};
}  // namespace

TEST(TessSupportLocation, AFractionOfTheWayOverABoxEdgeIsMeasuredAlongTheUnfoldedPath)
{
  BuiltSupport box = Build<PathSupport>(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  auto& support = static_cast<PathSupport&>(*box.support);
  // From the middle of face z = 0 to the middle of face x = 10: 5 to their shared edge, 5 up beyond.
  const double a[3] = {5, 10, 0};
  const double b[3] = {10, 10, 5};
  VyrQel2DPointOnSupport from(&support, a);
  VyrQel2DPointOnSupport to(&support, b);
  ASSERT_EQ(from.LocateOnSupport(nullptr, 0), S_OK);
  ASSERT_EQ(to.LocateOnSupport(nullptr, 0), S_OK);
  const VyrQelTessCoordinates start = from.GetTessCoordinates();
  const VyrQelTessCoordinates end = to.GetTessCoordinates();
  struct Case
  {
    double ratio;
    double expected[3];
  };
  const Case cases[] = {{0.25, {7.5, 10, 0}}, {0.5, {10, 10, 0}}, {0.8, {10, 10, 3}}, {1.0, {10, 10, 5}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ratio);
    VyrQelTessCoordinates found{};
    ASSERT_EQ(support.PositionBetween(&start, &end, c.ratio, &found), 1);
    ASSERT_NE(found.triangle, nullptr);
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&found, at);
    EXPECT_LT(Distance(at, c.expected), 1e-3);
  }
  VyrQelTessCoordinates found{};
  EXPECT_EQ(support.PositionBetween(&start, nullptr, 0.5, &found), 0);
  EXPECT_EQ(support.PositionBetween(&start, &end, 0.5, nullptr), 0);
}

// An L of 0.5 cells, [0, 2] x [0, 2] without the notch [1, 2] x [1, 2]. The line from A, below the
// notch, to B, beside it, leaves the L just past its inner corner C = (1, 1): the way from A meets the
// notch's lower side within a thousandth of C, turns there along the border and goes on from C; the
// way back from B meets the notch's left side, three times as far from C, in its middle, and is
// refused. A fraction of the way from B to A is then measured on the way from A, from its other end.
TEST(TessSupportLocation, AFractionOfAWayRefusedOneWayIsMeasuredOnTheWayBack)
{
  PathSupport support;
  std::vector<VyrMathVector> points;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
      points.emplace_back(0.5 * i, 0.5 * j, 0.0);
  std::vector<std::array<int, 3>> triangles;
  std::vector<int> cellOf(16, -1);  // the first triangle of each cell in the face
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
    {
      if (i >= 2 && j >= 2)
        continue;
      const int a = j * 5 + i;
      cellOf[static_cast<std::size_t>(j * 4 + i)] = static_cast<int>(triangles.size());
      triangles.push_back({a, a + 1, a + 6});  // below the diagonal
      triangles.push_back({a, a + 6, a + 5});  // above it
    }
  HandFace l = MakeFace(&support, points, triangles);
  VyrQelTessTriangle* all = l.face->GetTriangles();
  auto locate = [&](double x, double y) {
    const int i = std::min(3, static_cast<int>(x / 0.5));
    const int j = std::min(3, static_cast<int>(y / 0.5));
    const double fx = x / 0.5 - i;
    const double fy = y / 0.5 - j;
    VyrQelTessTriangle* cell = all + cellOf[static_cast<std::size_t>(j * 4 + i)];
    return fx >= fy ? VyrQelTessCoordinates{fx - fy, fy, cell} : VyrQelTessCoordinates{fx, fy - fx, cell + 1};
  };
  // The line through (1 + 2e-4, 1) along (-1, 3): it meets x = 1 at y = 1 + 6e-4.
  const double a[3] = {1.2502, 0.25, 0.0};
  const double b[3] = {0.7502, 1.75, 0.0};
  const double c[3] = {1.0, 1.0, 0.0};
  const VyrQelTessCoordinates fromA = locate(a[0], a[1]);
  const VyrQelTessCoordinates fromB = locate(b[0], b[1]);

  int count = 0;
  VyrQelTessCoordinates* stored = nullptr;
  EXPECT_EQ(support.ComputePath(&fromB, &fromA, count, stored, nullptr), 0);
  double length = 0.0;
  ASSERT_EQ(support.ComputePath(&fromA, &fromB, count, stored, &length), 1);
  // A, where it meets the border, C, B: the length runs over the triangles, and the turn onto C along
  // the border adds nothing to it; the stored points hold it.
  const double meets[3] = {1.0002, 1.0, 0.0};
  EXPECT_NEAR(length, Distance(a, meets) + Distance(c, b), 1e-9);
  const double expectedLength = Distance(a, meets) + Distance(meets, c) + Distance(c, b);
  bool throughC = false;
  for (int i = 0; i < count; ++i)
  {
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&stored[i], at);
    throughC = throughC || Distance(at, c) < 1e-12;
  }
  EXPECT_TRUE(throughC);

  // A quarter of the way from B lies between B and C.
  for (const double ratio : {0.25, 0.4})
  {
    SCOPED_TRACE(ratio);
    VyrQelTessCoordinates found{};
    ASSERT_EQ(support.PositionBetween(&fromB, &fromA, ratio, &found), 1);
    ASSERT_NE(found.triangle, nullptr);
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&found, at);
    const double along = ratio * expectedLength / Distance(b, c);
    ASSERT_LT(along, 1.0);
    double expected[3];
    for (int k = 0; k < 3; ++k)
      expected[k] = b[k] + along * (c[k] - b[k]);
    EXPECT_LT(Distance(at, expected), 1e-9);
  }
}

TEST(TessSupportLocation, AWayToACornerOnAFaceThatIsNoLongerCurrentEndsOnACurrentFace)
{
  // The end is a corner of the box, located on one of its three faces, which then stops being
  // current; the way starts in the middle of another face at that corner. Every stored location,
  // the last one too, lies on a current face, and the way ends at the corner.
  const struct
  {
    double corner[3];
    double middles[2][3];  // of two faces at the corner
  } cases[] = {
      {{10, 0, 0}, {{5, 10, 0}, {10, 10, 15}}},
      {{10, 20, 0}, {{5, 10, 0}, {10, 10, 15}}},
  };
  BuiltSupport box = Build<PathSupport>(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  auto& support = static_cast<PathSupport&>(*box.support);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.corner[0] << " " << c.corner[1] << " " << c.corner[2]);
    VyrQel2DPointOnSupport to(&support, c.corner);
    ASSERT_EQ(to.LocateOnSupport(nullptr, 0), S_OK);
    const VyrQelTessCoordinates end = to.GetTessCoordinates();
    ASSERT_NE(end.triangle, nullptr);
    VyrQelTessFace* stale = end.triangle->face;
    // The start lies on a face at the corner other than the one that stops being current.
    const double* middle = c.middles[0];
    for (const auto& candidate : c.middles)
    {
      VyrQel2DPointOnSupport probe(&support, candidate);
      ASSERT_EQ(probe.LocateOnSupport(nullptr, 0), S_OK);
      if (probe.GetTessCoordinates().triangle->face != stale)
      {
        middle = candidate;
        break;
      }
    }
    VyrQel2DPointOnSupport from(&support, middle);
    ASSERT_EQ(from.LocateOnSupport(nullptr, 0), S_OK);
    const VyrQelTessCoordinates start = from.GetTessCoordinates();
    ASSERT_NE(start.triangle->face, stale);
    const std::uint32_t state = stale->GetState();
    stale->SetState(state + 1);
    ASSERT_FALSE(stale->IsActive());

    int count = 0;
    VyrQelTessCoordinates* points = nullptr;
    EXPECT_EQ(support.ComputePath(&start, &end, count, points, nullptr), 1);
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i)
    {
      SCOPED_TRACE(i);
      ASSERT_NE(points[i].triangle, nullptr);
      EXPECT_TRUE(points[i].triangle->face->IsActive());
    }
    double last[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&points[count - 1], last);
    EXPECT_LT(Distance(last, c.corner), 1e-9);
    stale->SetState(state);
  }
}

// Two triangles apart: an end on a face that is no longer current, with no current face touching it,
// has no place on the support, and there is no way to or from it.
TEST(TessSupportLocation, AWayFromOrToAnEndWithNoCurrentFaceAtHandIsRefused)
{
  PathSupport support;
  HandFace left = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  HandFace right = MakeFace(&support, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}});
  const VyrQelTessCoordinates onLeft{0.25, 0.25, left.face->GetTriangles()};
  const VyrQelTessCoordinates onRight{0.25, 0.25, right.face->GetTriangles()};
  for (VyrQelTessFace* stale : {left.face.get(), right.face.get()})
  {
    SCOPED_TRACE(stale == left.face.get() ? "the start's face" : "the end's face");
    const std::uint32_t state = stale->GetState();
    stale->SetState(state + 1);
    ASSERT_FALSE(stale->IsActive());
    int count = -1;
    VyrQelTessCoordinates* points = nullptr;
    double length = -1.0;
    EXPECT_EQ(support.ComputePath(&onLeft, &onRight, count, points, &length), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(length, 0.0);
    stale->SetState(state);
  }
  // With both faces current again, a way inside one triangle is found.
  int count = 0;
  VyrQelTessCoordinates* points = nullptr;
  const VyrQelTessCoordinates alsoOnLeft{0.5, 0.25, left.face->GetTriangles()};
  EXPECT_EQ(support.ComputePath(&onLeft, &alsoOnLeft, count, points, nullptr), 1);
  EXPECT_GE(count, 2);
}

TEST(TessSupportLocation, AWayThatMeetsTheNormalThroughItsEndGoesOnAtTheSpeedItCrossedWith)
{
  // Four flat triangles around F = (0, 0, 0): T1 (F, N2, M), T2 (F, N1, N2), T3 (F, K, N1) and,
  // beyond the side K N1, T4 that holds the end. The end lies 5 above F, off the normal only by a
  // shift along F N1 far below any length of the plate: in T2 and T3 the way to it has no
  // direction in the plane worth the name. From the middle of F M the way runs square to F N2 into
  // F, where it crosses F N1 into T3 without moving; for this shift the squared speed across F N1
  // computes a little below 0. In T3 it must go on square to F N1 at the speed it crossed F N2
  // with, to K and into T4: taking that speed as 0 leaves it standing at F.
  PathSupport support;
  const HandFace plate = MakeFace(&support, {{0, 0, 0}, {1, -3, 0}, {-3, 1, 0}, {1, 3, 0}, {3, 1, 0}, {4, -3, 0}},
                                  {{0, 2, 3}, {0, 1, 2}, {0, 4, 1}, {1, 4, 5}});
  EXPECT_EQ(plate.freeSides, 6);
  VyrQelTessTriangle* triangles = plate.face->GetTriangles();
  const VyrQelTessCoordinates start{0.0, 0.5, &triangles[0]};
  const VyrQelTessCoordinates end{1.0 / 3.0, 1.0 / 3.0, &triangles[3]};
  double from[3] = {0.5, 1.5, 0.0};
  const double shift = 1.5480000000000002e-32;
  double to[3] = {shift, -3.0 * shift, 5.0};
  double length = 0.0;
  ASSERT_EQ(support.ComputePathInternal(&start, from, &end, to, &length, 0, 0, 1.0), 1);
  // The stored way: F, K, then the end.
  ASSERT_EQ(support._numberOfPathPoints, 3);
  const double expected[2][3] = {{0, 0, 0}, {3, 1, 0}};
  for (int i = 0; i < 2; ++i)
  {
    double at[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&support._pathLocations[i], at);
    EXPECT_LT(Distance(at, expected[i]), 1e-12) << i;
  }
  EXPECT_EQ(support._pathLocations[2].triangle, &triangles[3]);
  EXPECT_NEAR(length, std::sqrt(2.5) + std::sqrt(10.0) + std::sqrt(35.0), 1e-12);
}

TEST(TessSupportLocation, AWayThatStepsToTheFootOfItsEndCountsThatStep)
{
  // A flat fan around N = (0, 0, 0): T1 (N, B, C) and T2 (N, C, D), with S (B, E, C) beyond the
  // side B C. A way from S to N, given as the corner of T2, crosses B C into T1 and ends at its
  // corner N. From (3, 0, 0) the step through T1 meets N before any border of T1 and moves to the
  // foot of the end; from the other starts rounding sends it out by the border at N. Either way the
  // length is the whole straight way.
  const std::array<double, 3> starts[] = {{3, 0, 0}, {3.5, 0.25, 0}, {2.5, -0.2, 0}};
  for (const std::array<double, 3>& at : starts)
  {
    SCOPED_TRACE(testing::Message() << at[0] << " " << at[1]);
    PathSupport support;
    const HandFace fan =
        MakeFace(&support, {{0, 0, 0}, {2, -1, 0}, {2, 1, 0}, {0, 2, 0}, {4, 0, 0}}, {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
    VyrQelTessTriangle* triangles = fan.face->GetTriangles();
    VyrQelTessCoordinates start{};
    start.triangle = &triangles[2];
    double from[3] = {at[0], at[1], at[2]};
    // Its weights in S: from = B + u (E - B) + v (C - B), with E - B = (2, 1) and C - B = (0, 2).
    start.u = 0.5 * (from[0] - 2.0);
    start.v = 0.25 * (2.0 * (from[1] + 1.0) - (from[0] - 2.0));
    const VyrQelTessCoordinates end{0.0, 0.0, &triangles[1]};
    double to[3] = {0, 0, 0};
    double length = 0.0;
    ASSERT_EQ(support.ComputePathInternal(&start, from, &end, to, &length, 0, 0, 1.0), 1);
    EXPECT_NEAR(length, Distance(from, to), 1e-9);
  }
}

TEST(TessSupportLocation, ABoundaryWayJoinsTheEndOnTheSideItSharesWithTheEndsTriangle)
{
  // A hinge whose second triangle folds back over the first. In the boundary mode the way either
  // meets the end before any border (end above the first triangle) or runs into a free side of the
  // first triangle in the middle of it; both times it joins the end on the side the two share, and
  // that point is stored in the first triangle and again in the end's triangle, before the end.
  struct Case
  {
    const char* name;
    VyrMathVector apex;
    VyrQelTessCoordinates start;
    double endWeights[2];
    double joined[3];
  };
  const Case cases[] = {
      {"end first", {0.2, 0.5, 0.5}, {0.2, 0.1, nullptr}, {1.0 / 3.0, 1.0 / 3.0}, {1, 0.5, 0}},
      {"free side first", {0.2, -0.6, 0.5}, {0.2, 0.3, nullptr}, {0.1, 0.8}, {1, 0, 0}}};
  for (const Case& c : cases)
    for (const bool sameWay : {false, true})
    {
      SCOPED_TRACE(testing::Message() << c.name << (sameWay ? ", same way" : ", opposite way"));
      PathSupport support;
      const Hinge hinge = MakeHinge(&support, c.apex, sameWay);
      VyrQelTessTriangle* first = hinge.first.face->GetTriangles();
      VyrQelTessTriangle* second = hinge.second.face->GetTriangles();
      VyrQelTessCoordinates start = c.start;
      start.triangle = first;
      // The end's weight at the apex is its v (the apex is node 2 of the second triangle either way).
      const VyrQelTessCoordinates end{c.endWeights[0], c.endWeights[1], second};
      double from[3] = {0, 0, 0};
      double to[3] = {0, 0, 0};
      support.GetGlobalCoordinates(&start, from);
      support.GetGlobalCoordinates(&end, to);
      ASSERT_EQ(support.ComputePathInternal(&start, from, &end, to, nullptr, 1, 0, 1.0), 1);
      const int count = support._numberOfPathPoints;
      ASSERT_GE(count, 3);
      const VyrQelTessCoordinates& onFirst = support._pathLocations[count - 3];
      const VyrQelTessCoordinates& onSecond = support._pathLocations[count - 2];
      EXPECT_EQ(onFirst.triangle, first);
      EXPECT_EQ(onSecond.triangle, second);
      double a[3] = {0, 0, 0};
      double b[3] = {0, 0, 0};
      support.GetGlobalCoordinates(&onFirst, a);
      support.GetGlobalCoordinates(&onSecond, b);
      EXPECT_LT(Distance(a, c.joined), 1e-12);
      EXPECT_LT(Distance(b, c.joined), 1e-12);
      EXPECT_EQ(support._pathLocations[count - 1].triangle, second);
    }
}

TEST(TessSupportLocation, AWayBesideItsEndAfterTheFootArrivesFromTheFoot)
{
  // A hinge whose second triangle lies back over the first, a thousandth off its plane. The end, on
  // the second triangle 8e-4 from the shared side, lies 1e-6 above the first; the way starts in the
  // first 1e-4 from that side and heads away from it to the foot of the end. From the foot the way
  // to the end points back at the shared side, right beside the end: the walk arrives there without
  // going back to the side, and its length is the straight way.
  PathSupport support;
  const Hinge hinge = MakeHinge(&support, {0.2, 0.5, 0.001}, false);
  VyrQelTessTriangle* first = hinge.first.face->GetTriangles();
  VyrQelTessTriangle* second = hinge.second.face->GetTriangles();
  // In the first triangle (0, 0, 0), (1, 0, 0), (1, 1, 0) the start is (0.9999, 0.5, 0); in the
  // second (1, 1, 0), (1, 0, 0), apex the end is a thousandth of the way from the shared side's
  // middle to the apex.
  const VyrQelTessCoordinates start{0.4999, 0.5, first};
  const VyrQelTessCoordinates end{0.4995, 0.001, second};
  double from[3] = {0, 0, 0};
  double to[3] = {0, 0, 0};
  support.GetGlobalCoordinates(&start, from);
  support.GetGlobalCoordinates(&end, to);
  double length = 0.0;
  ASSERT_EQ(support.ComputePathInternal(&start, from, &end, to, &length, 0, 0, 1.0), 1);
  // The foot, then the end.
  ASSERT_EQ(support._numberOfPathPoints, 2);
  EXPECT_EQ(support._pathLocations[0].triangle, first);
  EXPECT_EQ(support._pathLocations[1].triangle, second);
  EXPECT_NEAR(length, Distance(from, to), 1e-5);
}

TEST(TessSupportLocation, AWayThatTurnsAtABoundaryNodeIntoItsEndsTriangleArrivesFromTheNode)
{
  // A flat fan around N = (0, 0, 0) wider than a half turn: T1 (N, A, B) and T2 (N, B, C), with free
  // sides N A and N C. The straight way from S in T1 to E in T2 leaves T1 by its free side N A half
  // a thousandth from N, turns there around N into T2, the end's triangle, and arrives. The rest of
  // the way is measured from N, where the walk stands after the turn.
  PathSupport support;
  const HandFace fan =
      MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -0.5, 0}}, {{0, 1, 2}, {0, 2, 3}});
  VyrQelTessTriangle* triangles = fan.face->GetTriangles();
  const VyrQelTessCoordinates start{0.9, 0.05, &triangles[0]};
  // E = S + 1.5 (X' - S) with X' = (0.0005, 0, 0); in T2 E = u B + v C.
  const VyrQelTessCoordinates end{0.199625, 0.44925, &triangles[1]};
  double from[3] = {0.9, 0.05, 0};
  double to[3] = {-0.44925, -0.025, 0};
  const double exitPoint[3] = {0.0005, 0, 0};
  const double node[3] = {0, 0, 0};
  double length = 0.0;
  ASSERT_EQ(support.ComputePathInternal(&start, from, &end, to, &length, 0, 0, 1.0), 1);
  // The exit point, N as the corner of T1, then the end.
  ASSERT_EQ(support._numberOfPathPoints, 3);
  double at[3] = {0, 0, 0};
  support.GetGlobalCoordinates(&support._pathLocations[0], at);
  EXPECT_LT(Distance(at, exitPoint), 1e-12);
  support.GetGlobalCoordinates(&support._pathLocations[1], at);
  EXPECT_LT(Distance(at, node), 1e-12);
  EXPECT_EQ(support._pathLocations[1].triangle, &triangles[0]);
  EXPECT_EQ(support._pathLocations[2].triangle, &triangles[1]);
  EXPECT_NEAR(length, Distance(from, exitPoint) + Distance(node, to), 1e-12);
}

TEST(TessSupportLocation, AWayAlongAFreeSideToItsFarNodeEndsThere)
{
  // A strip over the side A M B: T1 (A, M, C), T2 (M, E, C), T3 (M, B, E) and T4 (B, F, E), the end B
  // held as the corner of T4. M B is free, or borders T5 (B, M, G) of a face that is not current. From
  // A or from a point of A M the way runs along the border, through T2 at M into T3, and in T3 meets
  // B exactly where it leaves T3: the end comes first while the way runs along M B. It goes on to B
  // inside T3 and arrives; crossing M B, with no current triangle beyond, would turn the walk round
  // M, back along the border, and lose it.
  for (const bool beyond : {false, true})
    for (const double at : {0.0, 0.5})
    {
      SCOPED_TRACE(testing::Message() << (beyond ? "beside a face not current, " : "free, ") << at);
      PathSupport support;
      std::vector<std::array<int, 3>> corners = {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}};
      if (beyond)
        corners.push_back({2, 1, 6});
      const HandFace strip = MakeFace(
          &support, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, 1, 0}, {1.5, 1, 0}, {2.5, 1, 0}, {1.5, -1, 0}}, corners);
      const HandFace other = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
      other.face->SetState(strip.face->GetState() + 1);
      VyrQelTessTriangle* triangles = strip.face->GetTriangles();
      if (beyond)
        triangles[4].face = other.face.get();
      const VyrQelTessCoordinates start{at, 0.0, &triangles[0]};
      const VyrQelTessCoordinates end{0.0, 0.0, &triangles[3]};
      double from[3] = {at, 0, 0};
      double to[3] = {2, 0, 0};
      double length = 0.0;
      const int reached = support.ComputePathInternal(&start, from, &end, to, &length, 0, 0, 1.0);
      EXPECT_EQ(reached, 1);
      if (reached != 1 || support._numberOfPathPoints < 1)
        continue;
      EXPECT_NEAR(length, 2.0 - at, 1e-12);
      EXPECT_EQ(support._pathLocations[support._numberOfPathPoints - 1].triangle, &triangles[3]);
    }
}

namespace
{
// A strip of six cells along a free straight side, turned in its plane and tilted out of it, away
// from the origin. Its nodes are stored in single precision, so away from the axes the side bends
// by rounding: a way along it that aims a trace outside would leave by the free side at no length,
// and one that runs a trace inside meets the side at a grazing angle before its end. Far from the
// origin, or with small cells, the bend is the larger part of the direction.
struct StripPlacement
{
  VyrMathVector origin;
  double cell;  // the length of a cell along the side
};
const StripPlacement kStripPlacements[] = {
    {{3.3, -2.1, 0.7}, 1.7}, {{33.0, -21.0, 7.0}, 1.7}, {{33.0, -21.0, 7.0}, 0.17}, {{3300.0, -2100.0, 700.0}, 1.7}};
struct StripOrientation
{
  double turn;  // degrees in the plane of the strip
  double tilt;  // degrees of that plane about the x axis
};
const StripOrientation kStripOrientations[] = {{0, 0},   {10, 0},  {45, 0},  {77, 0},  {135, 0},
                                               {200, 0}, {311, 0}, {30, 40}, {120, 65}};

struct TurnedStrip
{
  VyrMathVector origin;  // the first node of the side
  VyrMathVector along;   // the side's direction, of unit length
  double length = 0.0;   // of the side
  double tolerance = 0.0;  // lengths and offsets are as exact as the single-precision nodes
  HandFace strip;
  // Points of the side as locations on side 0 of the cells' lower triangles.
  std::vector<VyrQelTessCoordinates> onSide;

  // How far a point lies from the line of the side.
  double OffSide(const double at[3]) const
  {
    const VyrMathVector offset = VyrMathVector(at[0], at[1], at[2]) - origin;
    return (offset - along * (offset * along)).Norm();
  }
};

TurnedStrip MakeTurnedStrip(VyrQelTessSupport* support, const StripPlacement& placement,
                            const StripOrientation& orientation)
{
  const int cells = 6;
  const double cell = placement.cell;
  const double turn = orientation.turn * kPi / 180.0;
  const double tilt = orientation.tilt * kPi / 180.0;
  const VyrMathVector across(0.0, std::cos(tilt), std::sin(tilt));
  TurnedStrip turned;
  turned.origin = placement.origin;
  turned.along = std::cos(turn) * VyrMathVector(1, 0, 0) + std::sin(turn) * across;
  turned.length = cells * cell;
  turned.tolerance = 1e-5 * std::max(1.0, placement.origin.Norm() / 4.0);
  const VyrMathVector up = std::cos(turn) * across - std::sin(turn) * VyrMathVector(1, 0, 0);
  // Nodes 0 to 6 on the side, a cell apart, and 7 to 12 above the middles of its segments.
  std::vector<VyrMathVector> points;
  for (int i = 0; i <= cells; ++i)
    points.push_back(turned.origin + turned.along * (cell * i));
  for (int i = 0; i < cells; ++i)
    points.push_back(turned.origin + turned.along * (cell * (i + 0.5)) + up * (cell * 0.65));
  std::vector<std::array<int, 3>> corners;
  for (int i = 0; i < cells; ++i)
  {
    corners.push_back({i, i + 1, cells + 1 + i});
    if (i + 1 < cells)
      corners.push_back({i + 1, cells + 2 + i, cells + 1 + i});
  }
  turned.strip = MakeFace(support, points, corners);
  VyrQelTessTriangle* triangles = turned.strip.face->GetTriangles();
  turned.onSide = {{0.0, 0.0, &triangles[0]},
                   {0.3, 0.0, &triangles[0]},
                   {0.5, 0.0, &triangles[4]},
                   {0.6, 0.0, &triangles[6]},
                   {0.999, 0.0, &triangles[10]}};
  return turned;
}
}  // namespace

TEST(TessSupportLocation, AWayAlongAStraightFreeSideIsFoundInAnyOrientation)
{
  // On the turned strips, between points of the side, either way, the path is found with the length
  // of the chord and stays on the side.
  for (const StripPlacement& placement : kStripPlacements)
    for (const StripOrientation& orientation : kStripOrientations)
    {
      SCOPED_TRACE(testing::Message() << placement.origin.GetX() << " " << placement.cell << ": " << orientation.turn
                                      << " " << orientation.tilt);
      PathSupport support;
      const TurnedStrip turned = MakeTurnedStrip(&support, placement, orientation);
      for (const VyrQelTessCoordinates& from : turned.onSide)
        for (const VyrQelTessCoordinates& to : turned.onSide)
        {
          if (from.triangle == to.triangle)
            continue;
          double a[3];
          double b[3];
          support.GetGlobalCoordinates(&from, a);
          support.GetGlobalCoordinates(&to, b);
          SCOPED_TRACE(testing::Message() << Distance(a, turned.origin.Data()) << " to "
                                          << Distance(b, turned.origin.Data()));
          int count = 0;
          VyrQelTessCoordinates* stored = nullptr;
          double length = 0.0;
          ASSERT_EQ(support.ComputePath(&from, &to, count, stored, &length), 1);
          EXPECT_NEAR(length, Distance(a, b), turned.tolerance);
          for (int i = 0; i < count; ++i)
          {
            double at[3];
            support.GetGlobalCoordinates(&stored[i], at);
            EXPECT_LT(turned.OffSide(at), turned.tolerance) << i;
          }
        }
    }
}

TEST(TessSupportLocation, AMoveAlongAStraightFreeSideTravelsItsWholeDistanceInAnyOrientation)
{
  // On the turned strips, a move from a point of the side along it, either way, by less than what is
  // left of the side, travels the whole distance asked and ends that far from its start, on the side.
  int moves = 0;
  for (const StripPlacement& placement : kStripPlacements)
    for (const StripOrientation& orientation : kStripOrientations)
    {
      SCOPED_TRACE(testing::Message() << placement.origin.GetX() << " " << placement.cell << ": " << orientation.turn
                                      << " " << orientation.tilt);
      PathSupport support;
      const TurnedStrip turned = MakeTurnedStrip(&support, placement, orientation);
      for (const VyrQelTessCoordinates& from : turned.onSide)
        for (const double way : {1.0, -1.0})
          for (const double share : {0.07, 0.3, 0.55})
          {
            double a[3];
            support.GetGlobalCoordinates(&from, a);
            const double distance = share * turned.length;
            const double reached = Distance(a, turned.origin.Data()) + way * distance;
            if (reached < 0.0 || reached > turned.length)
              continue;
            SCOPED_TRACE(testing::Message() << Distance(a, turned.origin.Data()) << " by " << way * distance);
            ++moves;
            const VyrMathVector direction = way * turned.along;
            VyrQelTessCoordinates location = from;
            EXPECT_NEAR(support.Displace(&location, direction.Data(), distance, 0), distance, turned.tolerance);
            double at[3];
            support.GetGlobalCoordinates(&location, at);
            const VyrMathVector expected = VyrMathVector(a[0], a[1], a[2]) + direction * distance;
            EXPECT_LT(Distance(at, expected.Data()), turned.tolerance);
            EXPECT_LT(turned.OffSide(at), turned.tolerance);
          }
    }
  EXPECT_GT(moves, 0);
}

TEST(TessSupportLocation, AMoveOutOfASharpCornerBetweenTwoFreeSidesStopsThere)
{
  // A sliver whose corner at node 0, between two free sides, is sharper than what rounding can turn
  // a side of its length by. A move from that corner out of the sliver, straight back between the
  // lines of its two sides, lies within a trace of both: it leaves across the border at once, so it
  // ends where it started and says it travelled nothing.
  PathSupport support;
  const double length = 0.01;
  const double angle = 5e-4;
  const VyrMathVector origin(10.0, 10.0, 0.0);
  const HandFace sliver = MakeFace(&support,
                                   {origin, origin + VyrMathVector(length, 0, 0),
                                    origin + VyrMathVector(length * std::cos(angle), length * std::sin(angle), 0)},
                                   {{0, 1, 2}});
  VyrQelTessCoordinates location{0.0, 0.0, sliver.face->GetTriangles()};
  const VyrMathVector back(-std::cos(angle / 2), -std::sin(angle / 2), 0.0);
  EXPECT_LT(support.Displace(&location, back.Data(), 0.5 * length, 0), 1e-12);
  double at[3];
  support.GetGlobalCoordinates(&location, at);
  EXPECT_LT(Distance(at, origin.Data()), 1e-6);
}

TEST(TessSupportLocation, AWayThatTurnsFromAFreeSideByMoreThanRoundingIsNotLaidOnIt)
{
  // A floor triangle A B C away from the origin, with A B free, and a wall B C D standing over B C. A
  // way from a point of A B to a point of the wall above B, a trace outside the line of A B, has a
  // short step in the floor's plane: its tip lies within the rounding of the nodes from the line of
  // A B, but it turns from A B far more than rounding can turn a side of that length. It is not laid
  // onto A B: it leaves across the free side in the middle, and the walk is lost there.
  for (const double out : {5e-7, 2e-6})
  {
    SCOPED_TRACE(out);
    PathSupport support;
    const HandFace face =
        MakeFace(&support, {{33, -21, 7}, {34, -21, 7}, {33.5, -20, 7}, {34, -21 - 2.0 * out, 8}}, {{0, 1, 2}, {2, 1, 3}});
    VyrQelTessTriangle* triangles = face.face->GetTriangles();
    ASSERT_EQ(triangles[0].GetNextActiveInAdjacency(0), nullptr);
    ASSERT_EQ(triangles[0].GetNextActiveInAdjacency(1), &triangles[1]);
    const VyrQelTessCoordinates start{0.99, 0.0, &triangles[0]};
    const VyrQelTessCoordinates end{0.5, 0.5, &triangles[1]};
    double from[3] = {0, 0, 0};
    double to[3] = {0, 0, 0};
    support.GetGlobalCoordinates(&start, from);
    support.GetGlobalCoordinates(&end, to);
    ASSERT_GT(from[1] - to[1], 0.0);
    EXPECT_EQ(support.ComputePathInternal(&start, from, &end, to, nullptr, 0, 0, 1.0), 0);
  }
}

TEST(TessSupportLocation, PathsOverAnEdgeOfThreeSheetsTakeTheSheetOfTheirEnd)
{
  BuiltSupport junction = Build(VyrTestBodies::TJunction(), kSag, /*step=*/2.0);
  ASSERT_EQ(junction.built, S_OK);
  // Two sheets in z = 0 on either side of x = 0 and one rising in x = 0 share the edge x = z = 0.
  // From any sheet to any other the shortest way crosses that edge: 5 to it and 5 beyond.
  const double points[3][3] = {{-5, 5, 0}, {5, 5, 0}, {0, 5, 5}};
  for (int from = 0; from < 3; ++from)
    for (int to = 0; to < 3; ++to)
    {
      if (from == to)
        continue;
      SCOPED_TRACE(testing::Message() << from << " to " << to);
      VyrQel2DPointOnSupport a(junction.support.get(), points[from]);
      VyrQel2DPointOnSupport b(junction.support.get(), points[to]);
      ASSERT_EQ(a.LocateOnSupport(nullptr, 0), S_OK);
      ASSERT_EQ(b.LocateOnSupport(nullptr, 0), S_OK);
      double length = 0.0;
      ASSERT_EQ(a.ComputeDistance(&b, length, nullptr), S_OK);
      EXPECT_NEAR(length, 10.0, 1e-6);
      VyrQelTessCurve* path = a.ComputePath(&b, nullptr);
      ASSERT_NE(path, nullptr);
      EXPECT_NEAR(path->GetLength(-1), 10.0, 1e-5);
      // Every point of the way lies on the sheet of its start or of its end.
      for (int i = 0; i < path->GetNumberOfPoints(); ++i)
      {
        double xyz[3];
        path->GetCoordinatesAt(i, xyz);
        const bool onStart = from == 2 ? std::fabs(xyz[0]) < 1e-5 : std::fabs(xyz[2]) < 1e-5 && xyz[0] * points[from][0] >= -1e-5;
        const bool onEnd = to == 2 ? std::fabs(xyz[0]) < 1e-5 : std::fabs(xyz[2]) < 1e-5 && xyz[0] * points[to][0] >= -1e-5;
        EXPECT_TRUE(onStart || onEnd) << xyz[0] << " " << xyz[1] << " " << xyz[2];
      }
      path->Release();
    }
}

TEST(TessSupportLocation, AWayAlongAnEdgeOfThreeSheetsToItsFarEndArrivesThere)
{
  BuiltSupport junction = Build(VyrTestBodies::TJunction(), kSag, /*step=*/2.0);
  ASSERT_EQ(junction.built, S_OK);
  // The three sheets share the edge x = z = 0 from y = 0 to y = 10. A way along it to its end at
  // y = 10 runs along a side of three sheets in its last triangle, with the end's triangle beside
  // that side rather than around it: the walk steps on to the end in its own sheet, straight along
  // the edge, rather than passing from sheet to sheet round the side.
  const double end[3] = {0, 10, 0};
  for (const double y : {0.0, 4.0, 8.0})
  {
    SCOPED_TRACE(y);
    const double start[3] = {0, y, 0};
    VyrQel2DPointOnSupport a(junction.support.get(), start);
    VyrQel2DPointOnSupport b(junction.support.get(), end);
    ASSERT_EQ(a.LocateOnSupport(nullptr, 0), S_OK);
    ASSERT_EQ(b.LocateOnSupport(nullptr, 0), S_OK);
    double length = 0.0;
    ASSERT_EQ(a.ComputeDistance(&b, length, nullptr), S_OK);
    EXPECT_NEAR(length, 10.0 - y, 1e-6);
    VyrQelTessCurve* path = a.ComputePath(&b, nullptr);
    ASSERT_NE(path, nullptr);
    for (int i = 0; i < path->GetNumberOfPoints(); ++i)
    {
      double xyz[3];
      path->GetCoordinatesAt(i, xyz);
      EXPECT_LT(std::fabs(xyz[0]) + std::fabs(xyz[2]), 1e-5) << xyz[0] << " " << xyz[1] << " " << xyz[2];
    }
    path->Release();
  }
}

TEST(TessSupportLocation, ProjectionAlongADirectionTakesTheNearestCutOnEitherSide)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  // The line x = 5, y = 10 cuts the box at z = 0 and z = 30; from z = 12 the nearer is z = 0, 12
  // away, whether the direction points up or down, as long as the reach gets there.
  const double inside[3] = {5, 10, 12};
  for (const double sense : {1.0, -1.0})
  {
    SCOPED_TRACE(sense);
    VyrQel2DPointOnSupport point(box.support.get(), inside);
    double direction[3] = {0.0, 0.0, 2.0 * sense};
    double distance = 0.0;
    ASSERT_EQ(point.ProjectOnSupport(direction, 20.0, &distance), S_OK);
    EXPECT_NEAR(distance, 12.0, 1e-9);
    const double foot[3] = {5, 10, 0};
    EXPECT_LT(Distance(point.GetCoordinates(), foot), 1e-9);
    // A reach short of both faces (plus twice the sag) finds nothing.
    VyrQel2DPointOnSupport shortOf(box.support.get(), inside);
    double again[3] = {0.0, 0.0, sense};
    EXPECT_EQ(shortOf.ProjectOnSupport(again, 5.0, &distance), E_FAIL);
  }
}

TEST(TessSupportLocation, PointsWithoutSupportFailCleanly)
{
  VyrQel2DPointOnSupport lonely;
  double distance = 0.0;
  EXPECT_EQ(lonely.LocateOnSupport(&distance, 0), E_UNEXPECTED);
  const double direction[3] = {1, 0, 0};
  EXPECT_EQ(lonely.Displace(direction, 1.0, nullptr, VyrQelPointOnSupport::Straight), 0.0);
  double normal[3];
  EXPECT_EQ(lonely.EvalDirection(normal), E_FAIL);
  EXPECT_EQ(lonely.ComputePath(nullptr, nullptr), nullptr);
  EXPECT_EQ(lonely.GetSolidAngle(), -1.0);

  // A triangle handed to the location does not lend the point its face's support: without a
  // support of its own the point is neither located nor moved, whichever way it is asked.
  VyrQelTessSupport support;
  HandFace face = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  VyrQelTessTriangle* triangle = face.face->GetTriangles();
  double xyz[3] = {0.25, 0.25, 1.0};
  VyrQel2DPointOnSupport alone(nullptr, xyz);
  EXPECT_EQ(alone.LocateOnSupport(triangle, &distance, 1), E_UNEXPECTED);
  EXPECT_EQ(alone.LocateOnSupport(triangle, &distance, 0), E_UNEXPECTED);
  EXPECT_EQ(alone.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 1, &distance), E_UNEXPECTED);
  EXPECT_EQ(alone.LocateOn2DSupport(xyz, 0.0, 0), E_UNEXPECTED);
  EXPECT_FALSE(alone.IsLocatedOnSupport());
  EXPECT_EQ(alone.GetTessTriangle(), nullptr);
  EXPECT_EQ(alone.GetCoordinates()[2], 1.0);
}

TEST(TessSupportLocation, ProjectionOnTheGeometryLandsOnTheSurfaceOnce)
{
  BuiltSupport sphere = Build(VyrTestBodies::Sphere(), kSag);
  ASSERT_EQ(sphere.built, S_OK);
  // A located point lies on a chord; its projection is on the sphere of radius 10, on its own ray.
  const double probe[3] = {3, 4, 12};
  VyrQel2DPointOnSupport point(sphere.support.get(), probe);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  const double* at = point.GetCoordinates();
  const double located[3] = {at[0], at[1], at[2]};
  const double inside = std::sqrt(located[0] * located[0] + located[1] * located[1] + located[2] * located[2]);
  ASSERT_EQ(point.ProjectOnGeometry(1e100, nullptr), S_OK);
  at = point.GetCoordinates();
  // The nearest point of a sphere lies on the ray through the centre.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(at[i], located[i] * 10.0 / inside, 1e-3);
  // Once projected, there is nothing more to do.
  EXPECT_EQ(point.ProjectOnGeometry(1e100, nullptr), S_FALSE);
}

TEST(TessSupportLocation, ProjectionFromAnExactStartKeepsThePoint)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  // On a plane face the located point is already on the surface: projecting must leave it there.
  const double onFace[3] = {5, 10, 0};
  VyrQel2DPointOnSupport point(box.support.get(), onFace);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_EQ(point.ProjectOnGeometry(1e100, nullptr), S_OK);
  EXPECT_LT(Distance(point.GetCoordinates(), onFace), 1e-6);

  // A negative limit is refused, and the point still counts as projected.
  VyrQel2DPointOnSupport other(box.support.get(), onFace);
  ASSERT_EQ(other.LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_EQ(other.ProjectOnGeometry(-1.0, nullptr), E_INVALIDARG);
  EXPECT_EQ(other.ProjectOnGeometry(1e100, nullptr), S_FALSE);
}

TEST(TessSupportLocation, ATriangleCollapsedToAPointLocatesAtThatPoint)
{
  VyrQelTessSupport support;
  HandFace collapsed = MakeFace(&support, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{0, 1, 2}}, /*adjacency=*/false);
  ExpectSupportSound(support, {collapsed.face.get()});
  const double probe[3] = {4, 6, 3};
  StartedPoint point(collapsed.face->GetTriangles(), probe);
  double distance = -1.0;
  ASSERT_EQ(point.LocateOnSupport(collapsed.face->GetTriangles(), &distance, 1), S_OK);
  const double corner[3] = {1, 2, 3};
  EXPECT_LT(Distance(point.GetCoordinates(), corner), 1e-12);
  EXPECT_NEAR(distance, 5.0, 1e-12);
}

TEST(TessSupportLocation, ATriangleWithoutANodeLocatesNothing)
{
  VyrQelTessSupport support;
  HandFace face = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, /*adjacency=*/false);
  VyrQelTessTriangle* triangle = face.face->GetTriangles();
  triangle->nodes[2] = nullptr;
  const double probe[3] = {0.25, 0.25, 1.0};
  StartedPoint point(triangle, probe);
  double distance = -1.0;
  EXPECT_EQ(point.LocateOnSupport(triangle, &distance, 1), E_FAIL);
  EXPECT_EQ(distance, std::numeric_limits<double>::max());
  EXPECT_FALSE(point.IsLocatedOnSupport());
  EXPECT_EQ(point.GetTessTriangle(), triangle);
  EXPECT_LT(Distance(point.GetCoordinates(), probe), 1e-12);
}

TEST(TessSupportLocation, SolidAngleAtTheNodesOfTheBox)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag, /*step=*/4.0);
  ASSERT_EQ(box.built, S_OK);
  // Inside a face the support is flat (2π); along an edge it is a right dihedral (π); at a corner an
  // octant (π / 2).
  const double limits[3][2] = {{0, 10}, {0, 20}, {0, 30}};
  const double expected[4] = {0.0, 2.0 * kPi, kPi, kPi / 2.0};
  int count = 0;
  VyrQelTessFace** faces = box.support->GetAllFaces(count);
  int seen[4] = {0, 0, 0, 0};
  for (int f = 0; f < count; ++f)
    for (int t = 0; t < faces[f]->GetNumberOfTriangles(); ++t)
    {
      VyrQelTessTriangle* triangle = &faces[f]->GetTriangles()[t];
      for (VyrQelTessNode* node : triangle->nodes)
      {
        int onLimits = 0;
        for (int k = 0; k < 3; ++k)
          for (double limit : limits[k])
            onLimits += std::fabs(node->xyz[k] - limit) < 1e-6 ? 1 : 0;
        ASSERT_GE(onLimits, 1);
        EXPECT_NEAR(VyrQelTessSupport::GetSolidAngle(node, triangle), expected[onLimits], 1e-6);
        ++seen[onLimits];
      }
    }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
  EXPECT_EQ(VyrQelTessSupport::GetSolidAngle(nullptr, faces[0]->GetTriangles()), -1.0);

  // On the open plate a node of the boundary has no closed turn around it.
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag, /*step=*/10.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.support->GetAllFaces(count);
  VyrQelTessFace* sheet = plate.support->GetAllFaces(count)[0];
  for (int t = 0; t < sheet->GetNumberOfTriangles(); ++t)
    for (VyrQelTessNode* node : sheet->GetTriangles()[t].nodes)
    {
      const bool boundary = node->xyz[0] == 0.0f || node->xyz[0] == 100.0f || node->xyz[1] == 0.0f ||
                            node->xyz[1] == 50.0f;
      const double angle = VyrQelTessSupport::GetSolidAngle(node, &sheet->GetTriangles()[t]);
      EXPECT_NEAR(angle, boundary ? -1.0 : 2.0 * kPi, 1e-6);
    }
}

// A closed turn around a node whose triangles do not make a surface has no solid angle: a triangle of
// no area in the turn, or two neighbours in the turn folded flat onto each other.
TEST(TessSupportLocation, SolidAngleOfAFanThatIsNotASurfaceIsRefused)
{
  VyrQelTessSupport support;
  const struct
  {
    const char* what;
    std::vector<VyrMathVector> points;  // the node is point 0
    std::vector<std::array<int, 3>> triangles;
  } cases[] = {
    // Around the origin in the plane; the last triangle has its three corners on the x axis.
    {"a triangle of no area",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {2, 0, 0}},
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}}},
    // The second and third triangles lie over the first, facing the other way.
    {"a fold back onto the neighbour",
     {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.9, 0.1, 0}},
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    HandFace fan = MakeFace(&support, c.points, c.triangles);
    EXPECT_EQ(fan.freeSides, static_cast<int>(c.triangles.size()));
    VyrQelTessTriangle* first = fan.face->GetTriangles();
    EXPECT_EQ(VyrQelTessSupport::GetSolidAngle(first->nodes[0], first), -1.0);
  }
}

namespace
{
// The support with the refinement of a location along the interpolated normal at hand.
struct NormalSupport : VyrQelTessSupport
{
  using VyrQelTessSupport::AdjustLocalCoordinates;
  using VyrQelTessSupport::GetGlobalCoordinates;
  using VyrQelTessSupport::GetLocalCoordinates;
};

// A flat square [0, 2] x [0, 2] in z = 0 of 4 x 4 cells, each split along its diagonal, every node
// given the normal.
HandFace SplitSquareWithNormal(NormalSupport& support, const VyrMathVector& normal)
{
  std::vector<VyrMathVector> points;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
      points.emplace_back(0.5 * i, 0.5 * j, 0.0);
  std::vector<std::array<int, 3>> triangles;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
    {
      const int a = j * 5 + i;
      triangles.push_back({a, a + 1, a + 6});  // below the diagonal
      triangles.push_back({a, a + 6, a + 5});  // above it
    }
  HandFace square = MakeFace(&support, points, triangles);
  for (int k = 0; k < static_cast<int>(points.size()); ++k)
    square.face->GetNodes()[k].SetNormal(normal);
  return square;
}
}  // namespace

// Far off the sphere of radius 10, a point located by the walk with refinement lands where its line
// along the interpolated normal meets the facets: on the ray from the centre through it, as the nodes'
// normals are radial. Located without, it lands where the walk stops on a facet, off that ray.
TEST(TessSupportLocation, ALocationAskedToBeRefinedFollowsTheNormalThroughThePoint)
{
  BuiltSupport sphere = Build<NormalSupport>(VyrTestBodies::Sphere(), kSag);
  ASSERT_EQ(sphere.built, S_OK);
  auto& support = static_cast<NormalSupport&>(*sphere.support);
  VyrMathVector direction(0.31, 0.47, 0.83);
  direction.Normalize();
  double p[3];
  (40.0 * direction).GetCoord(p);
  double sines[2] = {0.0, 0.0};
  for (int adjust = 0; adjust < 2; ++adjust)
  {
    SCOPED_TRACE(adjust);
    VyrQelTessCoordinates location{0.0, 0.0, nullptr};
    double projection[3] = {0.0, 0.0, 0.0};
    const double d = support.GetLocalCoordinates(p, &location, nullptr, 2, projection, adjust);
    ASSERT_NE(location.triangle, nullptr);
    double at[3];
    support.GetGlobalCoordinates(&location, at);
    EXPECT_LT(Distance(at, projection), 1e-9);
    EXPECT_NEAR(d, Distance(p, projection), 1e-9);
    VyrMathVector found(projection[0], projection[1], projection[2]);
    EXPECT_NEAR(found.Norm(), 10.0, kSag);
    sines[adjust] = (direction ^ found).Norm() / found.Norm();
  }
  EXPECT_GT(sines[0], 2e-3);
  EXPECT_LT(sines[1], 1e-3);
}

// A flat square [0, 2] x [0, 2] in z = 0 of 4 x 4 cells, each split along its diagonal, whose node
// normals all lean by 30 degrees towards +x: the smooth surface they stand for is the plane, but the
// refined location of a point at height h is where its line along the normal meets the plane, h tan 30
// towards -x from below the point, across as many sides as lie between, and at the free side when that
// meeting point lies outside. A point already on that line writes nothing.
TEST(TessSupportLocation, RefinedLocationFollowsTheInterpolatedNormal)
{
  NormalSupport support;
  support.SetSag2(1e-6);
  const double tan30 = std::tan(kPi / 6.0);
  const VyrMathVector lean(std::sin(kPi / 6.0), 0.0, std::cos(kPi / 6.0));
  HandFace square = SplitSquareWithNormal(support, lean);
  ExpectSupportSound(support, {square.face.get()});
  VyrQelTessTriangle* all = square.face->GetTriangles();
  // The location of (x, y) in the plane: the triangle of its cell and its parameters there.
  auto locate = [&](double x, double y) {
    const int i = std::min(3, static_cast<int>(x / 0.5));
    const int j = std::min(3, static_cast<int>(y / 0.5));
    const double fx = x / 0.5 - i;
    const double fy = y / 0.5 - j;
    VyrQelTessTriangle* cell = all + 2 * (j * 4 + i);
    return fx >= fy ? VyrQelTessCoordinates{fx - fy, fy, cell} : VyrQelTessCoordinates{fx, fy - fx, cell + 1};
  };

  struct Case
  {
    const char* what;
    double x, y, h;   // the point is (x, y, h), located first at (x, y, 0)
    double expectedX;  // where the refined location lands, at the same y
  };
  const Case cases[] = {
      {"within its triangle", 1.3, 1.05, 0.1, 1.3 - 0.1 * tan30},
      {"across two sides", 1.9, 0.6, 1.0, 1.9 - tan30},
      {"against the free side", 0.15, 1.05, 1.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const double p[3] = {c.x, c.y, c.h};
    VyrQelTessCoordinates location = locate(c.x, c.y);
    double projection[3] = {-1.0, -1.0, -1.0};
    support.AdjustLocalCoordinates(p, &location, projection);
    EXPECT_NEAR(projection[0], c.expectedX, 1e-3);
    EXPECT_NEAR(projection[1], c.y, 1e-3);
    EXPECT_NEAR(projection[2], 0.0, 1e-12);
    // The location holds the point written, in the triangle of the cell where it lies.
    double at[3];
    support.GetGlobalCoordinates(&location, at);
    EXPECT_LT(Distance(at, projection), 1e-12);
    const VyrQelTessCoordinates expected = locate(std::max(c.expectedX, 1e-9), c.y);
    EXPECT_EQ(location.triangle, expected.triangle);
  }

  // Already on the line along the normal through its location: neither the location nor the
  // projection is written.
  const double onLine[3] = {1.2 + 0.2 * tan30, 1.1, 0.2};
  const VyrQelTessCoordinates start = locate(1.2, 1.1);
  VyrQelTessCoordinates location = start;
  double projection[3] = {-1.0, -1.0, -1.0};
  support.AdjustLocalCoordinates(onLine, &location, projection);
  EXPECT_EQ(location.triangle, start.triangle);
  EXPECT_EQ(location.u, start.u);
  EXPECT_EQ(location.v, start.v);
  EXPECT_EQ(projection[0], -1.0);
  // No location: nothing either.
  support.AdjustLocalCoordinates(onLine, nullptr, projection);
  EXPECT_EQ(projection[0], -1.0);
}

// The flat hinge with node normals leaning by 30 degrees towards -x: a point at height 0.5 above
// (0.9, 0.5) in the first triangle has its normal foot at x = 0.9 + 0.5 tan 30, in the second. The
// refinement crosses the shared side at the point where it leaves the first triangle, whichever way
// the second runs along that side, and lands on the foot there.
TEST(TessSupportLocation, RefinedLocationCrossesIntoANeighbourOfEitherOrientation)
{
  for (const bool sameWay : {false, true})
  {
    SCOPED_TRACE(sameWay ? "opposite orientations" : "consistent");
    NormalSupport support;
    support.SetSag2(1e-6);
    const Hinge hinge = MakeHinge(&support, {2, 0.5, 0}, sameWay);
    ExpectSupportSound(support, {hinge.first.face.get(), hinge.second.face.get()});
    const VyrMathVector lean(-std::sin(kPi / 6.0), 0.0, std::cos(kPi / 6.0));
    for (const HandFace* side : {&hinge.first, &hinge.second})
      for (int k = 0; k < 3; ++k)
        side->face->GetNodes()[k].SetNormal(lean);
    VyrQelTessTriangle* a = hinge.first.face->GetTriangles();
    VyrQelTessTriangle* b = hinge.second.face->GetTriangles();
    ASSERT_EQ(a->GetType(1), sameWay ? 1 : 0);

    const double p[3] = {0.9, 0.5, 0.5};
    VyrQelTessCoordinates location{0.4, 0.5, a};  // (0.9, 0.5, 0)
    double projection[3] = {-1.0, -1.0, -1.0};
    support.AdjustLocalCoordinates(p, &location, projection);
    EXPECT_NEAR(projection[0], 0.9 + 0.5 * std::tan(kPi / 6.0), 1e-3);
    EXPECT_NEAR(projection[1], 0.5, 1e-3);
    EXPECT_NEAR(projection[2], 0.0, 1e-12);
    EXPECT_EQ(location.triangle, b);
    double at[3];
    support.GetGlobalCoordinates(&location, at);
    EXPECT_LT(Distance(at, projection), 1e-12);
  }
}

// Node normals lying in the plane of a flat square, along x: no line along them passes through a
// point above the plane, and the refinement cannot bring the objective down to its tolerance. It goes
// as far as the objective falls, to below the point along y, and stops there, the location and its
// projection written.
TEST(TessSupportLocation, RefinementThatCannotMeetThePointStopsWhereItComesNearest)
{
  NormalSupport support;
  support.SetSag2(1e-6);
  HandFace square = SplitSquareWithNormal(support, VyrMathVector(1, 0, 0));
  VyrQelTessTriangle* all = square.face->GetTriangles();
  const double p[3] = {1.3, 1.05, 0.5};
  // (1.2, 0.6) in the cell [1, 1.5] x [0.5, 1], below its diagonal.
  VyrQelTessCoordinates location{0.4 - 0.2, 0.2, all + 2 * (1 * 4 + 2)};
  double projection[3] = {-1.0, -1.0, -1.0};
  support.AdjustLocalCoordinates(p, &location, projection);
  EXPECT_NEAR(projection[0], 1.2, 1e-9);
  EXPECT_NEAR(projection[1], 1.05, 1e-5);
  EXPECT_NEAR(projection[2], 0.0, 1e-12);
  // In the cell [1, 1.5] x [1, 1.5], below its diagonal.
  EXPECT_EQ(location.triangle, all + 2 * (2 * 4 + 2));
  double at[3];
  support.GetGlobalCoordinates(&location, at);
  EXPECT_LT(Distance(at, projection), 1e-12);
}

// The grid search confined to one face of the box [0, 10] x [0, 20] x [0, 30]: a point 1 below the
// middle of the bottom lies 1 from the support, but from the face x = 10 it lies as far as the edge
// that face shares with the bottom. The confinement lasts for the one search.
TEST(TessSupportLocation, GridSearchConfinedToAFaceFindsTheNearestPointOfThatFace)
{
  BuiltSupport box = Build<NormalSupport>(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  auto& support = static_cast<NormalSupport&>(*box.support);
  support.SetGridActive();
  VyrQelGrid* grid = support.GetGrid();
  ASSERT_NE(grid, nullptr);
  const double side[3] = {10, 10, 15};
  VyrQel2DPointOnSupport onSide(&support, side);
  ASSERT_EQ(onSide.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelTessFace* face = onSide.GetTessCoordinates().triangle->face;
  const double p[3] = {5, 10, -1};
  const double edge[3] = {10, 10, 0};
  for (VyrQelTessFace* confined : {static_cast<VyrQelTessFace*>(nullptr), face, static_cast<VyrQelTessFace*>(nullptr)})
  {
    SCOPED_TRACE(confined ? "confined" : "anywhere");
    VyrQelTessCoordinates location{0.0, 0.0, nullptr};
    double projection[3] = {0.0, 0.0, 0.0};
    const double d = support.GetLocalCoordinates(p, confined, grid, &location, projection);
    ASSERT_NE(location.triangle, nullptr);
    EXPECT_TRUE(location.triangle->face->IsActive());
    if (confined)
    {
      EXPECT_EQ(location.triangle->face, face);
      EXPECT_NEAR(d, Distance(p, edge), 1e-6);
      EXPECT_LT(Distance(projection, edge), 1e-6);
    }
    else
    {
      EXPECT_NE(location.triangle->face, face);
      EXPECT_NEAR(d, 1.0, 1e-9);
    }
  }
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int f = 0; f < count; ++f)
    EXPECT_TRUE(faces[f]->IsActive());
}

// Two triangles meeting along the x axis. Below it the node normals all lean a little towards -y, so
// that the nearest way to the point 1 above (2, 0) leads up across the side; above it they lean hard
// towards -y at the far corner, so that the way leads back down. From (-1, -0.5) the refinement
// reaches the side at x = 1.52; crossing straight back would go to and fro there until it gives up,
// so it slides along the side instead, to below the point.
TEST(TessSupportLocation, RefinementThatWouldCrossStraightBackSlidesAlongTheSide)
{
  NormalSupport support;
  support.SetSag2(1e-6);
  HandFace hinge = MakeFace(&support, {{-10, 0, 0}, {10, 0, 0}, {0, -10, 0}, {0, 10, 0}}, {{0, 2, 1}, {0, 1, 3}});
  ASSERT_EQ(hinge.freeSides, 4);
  VyrQelTessNode* nodes = hinge.face->GetNodes();
  for (int k = 0; k < 3; ++k)
    nodes[k].SetNormal(VyrMathVector(0, -0.1, 1));
  nodes[3].SetNormal(VyrMathVector(0, -10.1, 1));
  VyrQelTessTriangle* below = hinge.face->GetTriangles();
  const double p[3] = {2.0, 0.0, 1.0};
  VyrQelTessCoordinates location{0.05, 0.425, below};  // (-1, -0.5), below the side
  double projection[3] = {-1.0, -1.0, -1.0};
  support.AdjustLocalCoordinates(p, &location, projection);
  EXPECT_NEAR(projection[0], 2.0, 1e-3);
  EXPECT_NEAR(projection[1], 0.0, 1e-3);
  EXPECT_NEAR(projection[2], 0.0, 1e-12);
}

TEST(TessSupportLocation, FrozenSupportFindsTheSameLocationsFromItsFaceGrids)
{
  // At a tenth of the sag the sphere has faces of thousands of triangles, and grids of many cells,
  // and the hole a contour of many runs of sides.
  constexpr double kFineSag = 0.1 * kSag;
  // Points off the support by more than the sag go through the boundary tour of open sheets and the
  // full search: with the support frozen they end on the same point at the same distance, to the last
  // bit, from every start.
  const struct
  {
    const char* name;
    VyrBody_var (*body)();
  } cases[] = {{"sphere", VyrTestBodies::Sphere},
               {"fine sphere", FineSphere},
               {"plate with a hole", VyrTestBodies::PlateWithHole},
               {"fine plate with a hole", FinePlateWithHole},
               {"tee", VyrTestBodies::TJunction}};
  for (const auto& [name, body] : cases)
  {
    SCOPED_TRACE(name);
    BuiltSupport built = Build(body(), body == FineSphere || body == FinePlateWithHole ? kFineSag : kSag);
    ASSERT_EQ(built.built, S_OK);
    int count = 0;
    VyrQelTessFace** faces = built.support->GetAllFaces(count);
    std::vector<std::array<double, 3>> corners;
    for (int f = 0; f < count; ++f)
      for (int n = 0; faces[f] && n < faces[f]->GetNumberOfNodes();
           n += 1 + faces[f]->GetNumberOfNodes() / 40)
      {
        const float* xyz = faces[f]->GetNodes()[n].xyz;
        corners.push_back({xyz[0], xyz[1], xyz[2]});
      }
    ASSERT_GT(corners.size(), 8u);
    const double offsets[][3] = {{0.3, -0.2, 0.4}, {-1.5, 0.7, 0.1}, {2.0, 2.0, -2.0}, {0.0, 0.0, 0.06}};
    // In the plate's hole of radius 10 at (50, 30), from across it: the walk stops on the far side of
    // the hole, and the tour of the hole's contour finds the nearer side.
    if (body == VyrTestBodies::PlateWithHole || body == FinePlateWithHole)
    {
      // Starts and points, each pair followed by one that only keeps the steps of three.
      corners.insert(corners.begin(), {{50.0, 14.0, 0.0},
                                       {54.0, 37.0, 0.0},
                                       {0.0, 0.0, 0.0},
                                       {35.0, 31.0, 0.0},
                                       {57.5, 29.0, 0.0},
                                       {0.0, 0.0, 0.0}});
    }
    for (std::size_t i = 0; i + 1 < corners.size(); i += 3)
      for (const auto& offset : offsets)
      {
        const std::array<double, 3>& start = corners[i];
        const double target[3] = {corners[i + 1][0] + offset[0], corners[i + 1][1] + offset[1],
                                  corners[i + 1][2] + offset[2]};
        // Both searches that may go past the walk: the full one, and the one that searches all
        // only when the walk ends between two faces (so the tour's answer stands elsewhere).
        for (const VyrQelTessSearchMode mode :
             {VyrQelTessSearchMode::Full, VyrQelTessSearchMode::FullOnInternal})
        {
          auto locate = [&](bool freeze, double& distance, std::array<double, 3>& at) {
            const std::unique_ptr<VyrQelTessFrozenSupport> frozen(
                freeze ? new VyrQelTessFrozenSupport(built.support.get()) : nullptr);
            VyrQel2DPointOnSupport point(built.support.get(), start.data());
            const HRESULT seated = point.LocateOnSupport(nullptr, 0);
            point.SetCoordinates(target);
            const HRESULT located = point.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr),
                                                          static_cast<int>(mode), 1, &distance);
            std::copy(point.GetCoordinates(), point.GetCoordinates() + 3, at.begin());
            return SUCCEEDED(seated) && SUCCEEDED(located);
          };
          double plain = -1.0;
          double frozen = -2.0;
          std::array<double, 3> plainAt{};
          std::array<double, 3> frozenAt{};
          ASSERT_TRUE(locate(false, plain, plainAt));
          ASSERT_TRUE(locate(true, frozen, frozenAt));
          EXPECT_EQ(plain, frozen);
          EXPECT_EQ(plainAt, frozenAt);
        }
      }
  }
}

TEST(TessSupportLocation, FrozenFaceGridKeepsEveryTriangleWithinReachInOrder)
{
  BuiltSupport sphere = Build(VyrTestBodies::Sphere(), kSag);
  ASSERT_EQ(sphere.built, S_OK);
  int count = 0;
  VyrQelTessFace** faces = sphere.support->GetAllFaces(count);
  VyrQelTessFace* largest = nullptr;
  for (int f = 0; f < count; ++f)
    if (faces[f] && (!largest || faces[f]->GetNumberOfTriangles() > largest->GetNumberOfTriangles()))
      largest = faces[f];
  ASSERT_NE(largest, nullptr);
  ASSERT_GT(largest->GetNumberOfTriangles(), 200);

  VyrQelTessFrozenSupport frozen(sphere.support.get());
  EXPECT_EQ(VyrQelTessFrozenSupport::Of(sphere.support.get()), &frozen);
  const VyrQelTessTriangle& some = largest->GetTriangles()[largest->GetNumberOfTriangles() / 2];
  const double p[3] = {some.nodes[0]->xyz[0] * 1.02, some.nodes[0]->xyz[1] * 1.02,
                       some.nodes[0]->xyz[2] * 1.02};
  for (const double reach : {0.0, 0.5, 2.0})
  {
    SCOPED_TRACE(reach);
    std::vector<int> positions;
    ASSERT_TRUE(frozen.Candidates(largest, p, reach, positions));
    EXPECT_LT(static_cast<int>(positions.size()), largest->GetNumberOfTriangles());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end());
    // Every triangle whose corners' box comes within the reach of p is a candidate.
    for (int t = 0; t < largest->GetNumberOfTriangles(); ++t)
    {
      const VyrQelTessTriangle& triangle = largest->GetTriangles()[t];
      double gaps = 0.0;
      for (int k = 0; k < 3; ++k)
      {
        const double low =
            std::min({triangle.nodes[0]->xyz[k], triangle.nodes[1]->xyz[k], triangle.nodes[2]->xyz[k]});
        const double high =
            std::max({triangle.nodes[0]->xyz[k], triangle.nodes[1]->xyz[k], triangle.nodes[2]->xyz[k]});
        const double gap = std::max({low - p[k], p[k] - high, 0.0});
        gaps += gap * gap;
      }
      if (gaps <= reach * reach)
      {
        EXPECT_TRUE(std::binary_search(positions.begin(), positions.end(), t)) << "triangle " << t;
      }
    }
  }
  // A reach over the whole face narrows nothing: the search tries every triangle.
  std::vector<int> positions;
  EXPECT_FALSE(frozen.Candidates(largest, p, 100.0, positions));

  // Off the corner of a plate by d along x and y, at a reach of 1.2 d: the corner's triangles are
  // within reach on each axis alone, not on the two together, so no triangle is a candidate.
  BuiltSupport plate = Build(FinePlateWithHole(), 0.1 * kSag);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTessFace** plateFaces = plate.support->GetAllFaces(count);
  VyrQelTessFace* sheet = nullptr;
  for (int f = 0; f < count; ++f)
    if (plateFaces[f] && (!sheet || plateFaces[f]->GetNumberOfTriangles() > sheet->GetNumberOfTriangles()))
      sheet = plateFaces[f];
  ASSERT_NE(sheet, nullptr);
  std::array<double, 3> high{-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (int t = 0; t < sheet->GetNumberOfTriangles(); ++t)
    for (const VyrQelTessNode* corner : sheet->GetTriangles()[t].nodes)
      for (int k = 0; k < 3; ++k)
        high[static_cast<std::size_t>(k)] = std::max(high[static_cast<std::size_t>(k)], double{corner->xyz[k]});
  constexpr double kOff = 1.0;
  const double off[3] = {high[0] + kOff, high[1] + kOff, high[2]};
  VyrQelTessFrozenSupport frozenPlate(plate.support.get());
  ASSERT_TRUE(frozenPlate.Candidates(sheet, off, 1.2 * kOff, positions));
  EXPECT_TRUE(positions.empty());
}

TEST(TessSupportLocation, AFullSearchBoundedByTheTrianglesNearThePointAnswersAsTheWholeSearch)
{
  // The full search bounds each face's reach by the nearest of the triangles in the face's grid cell
  // at the point, and passes over a triangle whose box is out of reach on the three axes together.
  // With the kept answers checked, each face is also searched whole, unbounded and on each axis alone
  // from the same state: points on the support, just off it and far from it, from a start across the
  // part, with the support frozen or not, give the same location to the last bit either way.
  for (VyrBody_var (*body)() : {FineSphere, FinePlateWithHole})
  {
    BuiltSupport built = Build(body(), 0.1 * kSag);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTessSupport* support = built.support.get();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    std::vector<std::array<double, 3>> targets;
    for (int f = 0; f < count; ++f)
      for (int t = 0; faces[f] && t < faces[f]->GetNumberOfTriangles(); t += 1 + faces[f]->GetNumberOfTriangles() / 15)
      {
        const VyrQelTessTriangle& triangle = faces[f]->GetTriangles()[t];
        std::array<double, 3> middle{};
        for (const VyrQelTessNode* corner : triangle.nodes)
          for (int k = 0; k < 3; ++k)
            middle[static_cast<std::size_t>(k)] += corner->xyz[k] / 3.0;
        for (const double offset : {0.0, 0.02, 3.0})
          targets.push_back({middle[0] + offset, middle[1] - offset, middle[2] + 0.5 * offset});
      }
    ASSERT_GT(targets.size(), 20u);
    const float* far = faces[count - 1]->GetNodes()[0].xyz;
    const double start[3] = {far[0], far[1], far[2]};

    // The triangle under a point of a face with a grid is among those listed near it, ascending.
    VyrQelTessFaceGrids grids;
    for (int f = 0; f < count; ++f)
    {
      const VyrQelTessTriangle& some = faces[f]->GetTriangles()[faces[f]->GetNumberOfTriangles() / 2];
      double on[3] = {0.0, 0.0, 0.0};
      for (const VyrQelTessNode* corner : some.nodes)
        for (int k = 0; k < 3; ++k)
          on[k] += corner->xyz[k] / 3.0;
      std::vector<int> near;
      if (!grids.Near(faces[f], on, near))
        continue;
      EXPECT_TRUE(std::is_sorted(near.begin(), near.end()));
      EXPECT_TRUE(std::binary_search(near.begin(), near.end(), faces[f]->GetNumberOfTriangles() / 2));
    }

    auto run = [&](bool checked, bool freeze) {
      VyrQelTessSupport::SetKeptAnswersChecked(checked);
      const std::unique_ptr<VyrQelTessFrozenSupport> frozen(freeze ? new VyrQelTessFrozenSupport(support) : nullptr);
      std::vector<std::array<double, 4>> answers;
      for (const auto& target : targets)
      {
        VyrQel2DPointOnSupport point(support, start);
        EXPECT_TRUE(SUCCEEDED(point.LocateOnSupport(nullptr, 0)));
        point.SetCoordinates(target.data());
        double distance = -1.0;
        EXPECT_TRUE(SUCCEEDED(point.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr),
                                                    static_cast<int>(VyrQelTessSearchMode::Full), 1, &distance)));
        const double* at = point.GetCoordinates();
        answers.push_back({at[0], at[1], at[2], distance});
      }
      VyrQelTessSupport::SetKeptAnswersChecked(false);
      return answers;
    };
    for (const bool freeze : {false, true})
    {
      SCOPED_TRACE(freeze ? "frozen" : "plain");
      const std::vector<std::array<double, 4>> bounded = run(false, freeze);
      const long checks = VyrQelTessSupport::GetKeptAnswersChecked();
      const long mismatches = VyrQelTessSupport::GetKeptAnswerMismatches();
      const std::vector<std::array<double, 4>> whole = run(true, freeze);
      EXPECT_GT(VyrQelTessSupport::GetKeptAnswersChecked(), checks);
      EXPECT_EQ(VyrQelTessSupport::GetKeptAnswerMismatches(), mismatches);
      ASSERT_EQ(bounded.size(), whole.size());
      for (std::size_t i = 0; i < bounded.size(); ++i)
        EXPECT_EQ(bounded[i], whole[i]) << "target " << i;
    }
  }
}

TEST(TessSupportLocation, AScopeWhoseCurrentFacesChangeAnswersAsTheSupportItself)
{
  // The current faces change between the searches of one scope: the faces' grids still hold, the
  // contours' tours (which follow the current faces) are not kept, and every answer is the one the
  // support gives without any scope, to the last bit.
  for (VyrBody_var (*body)() : {VyrTestBodies::TJunction, FinePlateWithHole})
  {
    BuiltSupport built = Build(body(), body == FinePlateWithHole ? 0.1 * kSag : kSag);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTessSupport* support = built.support.get();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    ASSERT_GT(count, 0);
    const std::vector<std::array<double, 3>> targets = TargetsOffTheNodes(faces, count);
    // Every search starts from no location: all faces current, then the first face alone, then all.
    auto run = [&](bool freeze) {
      const std::unique_ptr<VyrQelTessFrozenSupport> frozen(
          freeze ? new VyrQelTessFrozenSupport(support, VyrQelTessFrozenSupport::kFacesMayChange) : nullptr);
      std::vector<std::array<double, 4>> answers;
      for (const int round : {0, 1, 2})
      {
        if (round == 1)
          support->SetCurrentFaces(1, faces);
        else
          support->SetAllCurrentFaces();
        for (const auto& target : targets)
          for (const VyrQelTessSearchMode mode : {VyrQelTessSearchMode::Full, VyrQelTessSearchMode::FullOnInternal})
          {
            VyrQel2DPointOnSupport point(support, target.data());
            double distance = -1.0;
            EXPECT_TRUE(SUCCEEDED(point.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr),
                                                        static_cast<int>(mode), 1, &distance)));
            const double* at = point.GetCoordinates();
            answers.push_back({at[0], at[1], at[2], distance});
          }
      }
      if (frozen)
      {
        int place = 0;
        VyrQelTessTriangle* triangle = faces[0]->GetTriangles();
        EXPECT_EQ(frozen->TourOf({triangle, 1}, 1000, [](VyrQelTessTriangle*, int, int&) { return nullptr; }, place),
                  nullptr);
        EXPECT_EQ(place, -1);
      }
      support->SetAllCurrentFaces();
      return answers;
    };
    const std::vector<std::array<double, 4>> plain = run(false);
    const std::vector<std::array<double, 4>> frozen = run(true);
    ASSERT_EQ(plain.size(), frozen.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(plain[i], frozen[i]) << "search " << i;
  }
}

TEST(TessSupportLocation, KeptContourToursFindTheSideTheWalkAlongTheContourFinds)
{
  // The contours toured are kept for each set of current faces until the rings change. Searches run
  // on all faces, on the first face made current, on each face made the only active one, across a
  // ring cut and after it is mended: once with every kept tour also walked afresh, once without.
  // Every kept tour finds the side the walk finds, and both runs answer the same, to the last bit.
  for (VyrBody_var (*body)() : {VyrTestBodies::TJunction, FinePlateWithHole, VyrTestBodies::LBracket})
  {
    BuiltSupport built = Build(body(), body == FinePlateWithHole ? 0.1 * kSag : kSag);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTessSupport* support = built.support.get();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    ASSERT_GT(count, 0);
    std::vector<std::array<double, 3>> targets = TargetsOffTheNodes(faces, count);
    // The ring cut: a side inside the first face from a triangle on its border, so that the contour
    // through the triangle's corner turns into the cut.
    VyrQelTessTriangle* cut = nullptr;
    int cutSide = -1;
    for (int t = 0; t < faces[0]->GetNumberOfTriangles() && !cut; ++t)
    {
      VyrQelTessTriangle* triangle = &faces[0]->GetTriangles()[t];
      for (int i = 0; i < 3 && !cut; ++i)
        if (!triangle->neighbours[i] && triangle->neighbours[(i + 1) % 3] &&
            triangle->neighbours[(i + 1) % 3]->face == faces[0])
        {
          cut = triangle;
          cutSide = (i + 1) % 3;
        }
    }
    ASSERT_NE(cut, nullptr);
    VyrQelTessTriangle* across = cut->neighbours[cutSide];
    const int acrossSide = cut->GetEdge(cutSide);
    const float* corner = cut->nodes[cutSide]->xyz;
    for (const double offset : {0.05, 0.2, 1.0})
      targets.push_back({corner[0] + offset, corner[1] - offset, corner[2] + offset});

    auto run = [&](bool checked) {
      VyrQelTessSupport::SetKeptAnswersChecked(checked);
      std::vector<std::array<double, 4>> answers;
      for (const int round : {0, 1, 2, 3, 4})
      {
        if (round == 1)
          support->SetCurrentFaces(1, faces);
        else
          support->SetAllCurrentFaces();
        if (round == 3)
          cut->RemoveFromAdjacency(cutSide);
        if (round == 4)
          cut->AddInAdjacency(cutSide, across, acrossSide);
        for (std::size_t t = 0; t < targets.size(); ++t)
          for (const VyrQelTessSearchMode mode : {VyrQelTessSearchMode::Full, VyrQelTessSearchMode::FullOnInternal})
          {
            VyrQelTessFace* alone = round == 2 ? faces[t % static_cast<std::size_t>(count)] : nullptr;
            VyrQel2DPointOnSupport point(support, targets[t].data());
            double distance = -1.0;
            EXPECT_TRUE(SUCCEEDED(point.LocateOnSupport(alone, static_cast<int>(mode), 1, &distance)));
            const double* at = point.GetCoordinates();
            answers.push_back({at[0], at[1], at[2], distance});
          }
      }
      VyrQelTessSupport::SetKeptAnswersChecked(false);
      return answers;
    };
    const std::vector<std::array<double, 4>> kept = run(false);
    const long checks = VyrQelTessSupport::GetKeptAnswersChecked();
    const long mismatches = VyrQelTessSupport::GetKeptAnswerMismatches();
    const std::vector<std::array<double, 4>> walked = run(true);
    EXPECT_GT(VyrQelTessSupport::GetKeptAnswersChecked(), checks);
    EXPECT_EQ(VyrQelTessSupport::GetKeptAnswerMismatches(), mismatches);
    ASSERT_EQ(kept.size(), walked.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(kept[i], walked[i]) << "search " << i;
  }
}

namespace
{
// The support of a T-junction and a tour round the three sides of the first triangle of its first
// face, counting the steps walked.
class TessKeptTours : public ::testing::Test
{
protected:
  BuiltSupport built = Build(VyrTestBodies::TJunction(), kSag);
  VyrQelTessSupport* support = built.support.get();
  int count = 0;
  VyrQelTessFace** faces = support ? support->GetAllFaces(count) : nullptr;
  VyrQelTessTriangle* triangle = count > 0 ? faces[0]->GetTriangles() : nullptr;
  int steps = 0;
  VyrQelTessContourTours::NextSide next = [this](VyrQelTessTriangle* at, int side, int& following) {
    ++steps;
    following = side % 3 + 1;
    return at;
  };
};
}  // namespace

TEST_F(TessKeptTours, LastUntilTheRingsTheRevisionOrTheCurrentFacesChange)
{
  ASSERT_EQ(built.built, S_OK);
  ASSERT_GT(count, 1);
  VyrQelTessKeptTours kept;
  auto stepsWalked = [&]() {
    const int before = steps;
    int place = -1;
    const VyrQelTessContourTours::Tour* tour =
        kept.For(faces, count, support->GetRevision()).TourOf({triangle, 2}, 100, next, place);
    EXPECT_NE(tour, nullptr);
    EXPECT_EQ(tour ? tour->sides.size() : 0u, 3u);
    EXPECT_EQ(place, 0);
    return steps - before;
  };
  support->SetAllCurrentFaces();
  EXPECT_EQ(stepsWalked(), 3);
  EXPECT_EQ(stepsWalked(), 0);
  // Another set of current faces has tours of its own; the first set's stay.
  support->SetCurrentFaces(1, faces);
  EXPECT_EQ(stepsWalked(), 3);
  support->SetAllCurrentFaces();
  EXPECT_EQ(stepsWalked(), 0);
  // A ring cut and mended, the support's revision unchanged: every tour is walked anew.
  VyrQelTessTriangle* linked = nullptr;
  int side = -1;
  for (int t = 0; t < faces[0]->GetNumberOfTriangles() && !linked; ++t)
    for (int i = 0; i < 3 && !linked; ++i)
      if (faces[0]->GetTriangles()[t].neighbours[i])
      {
        linked = &faces[0]->GetTriangles()[t];
        side = i;
      }
  ASSERT_NE(linked, nullptr);
  VyrQelTessTriangle* across = linked->neighbours[side];
  const int acrossSide = linked->GetEdge(side);
  const std::uint64_t revision = support->GetRevision();
  linked->RemoveFromAdjacency(side);
  linked->AddInAdjacency(side, across, acrossSide);
  ASSERT_EQ(support->GetRevision(), revision);
  EXPECT_EQ(stepsWalked(), 3);
  EXPECT_EQ(stepsWalked(), 0);
  // A change of what the support holds likewise.
  support->NoteChange();
  EXPECT_EQ(stepsWalked(), 3);
  EXPECT_EQ(stepsWalked(), 0);
}

TEST_F(TessKeptTours, AskedWithTheCurrentFaceChangesSeeEveryStampWritten)
{
  // Asked with the support's count of current-face changes, the tours are those of the faces
  // current now, without the faces being read while no stamp has been written: each way of writing
  // one is followed by a set never toured, which a stale answer would have walked already.
  ASSERT_EQ(built.built, S_OK);
  ASSERT_GT(count, 2);
  VyrQelTessKeptTours kept;
  auto stepsWalked = [&]() {
    const int before = steps;
    int place = -1;
    VyrQelTessContourTours& tours =
        kept.For(faces, count, support->GetRevision(), support->GetCurrentFacesChanges());
    // The faces read give the same set.
    EXPECT_EQ(&tours, &kept.For(faces, count, support->GetRevision()));
    EXPECT_NE(tours.TourOf({triangle, 2}, 100, next, place), nullptr);
    return steps - before;
  };
  support->SetAllCurrentFaces();
  EXPECT_EQ(stepsWalked(), 3);
  EXPECT_EQ(stepsWalked(), 0);
  support->SetFaceActivity(faces[0], 0);
  EXPECT_EQ(stepsWalked(), 3);
  support->SetCurrentFaces(1, &faces[2]);
  EXPECT_EQ(stepsWalked(), 3);
  faces[0]->SetActive();
  EXPECT_EQ(stepsWalked(), 3);
  faces[2]->SetState(0);
  EXPECT_EQ(stepsWalked(), 3);
  EXPECT_EQ(stepsWalked(), 0);
}

TEST(TessSupportLocation, KeptFaceGridsFindWhatTryingEveryTriangleFinds)
{
  // Full searches of points off the support, each from the location of another, take their
  // candidates from grids of the faces kept while the support does not change; in the checking mode
  // each face is also tried whole, from the same best so far, and must end the same. The nodes then
  // move by 3 along x, the change noted, and the points with them: the grids follow.
  for (VyrBody_var (*body)() : {FineSphere, FinePlateWithHole})
  {
    BuiltSupport built = Build(body(), 0.1 * kSag);
    ASSERT_EQ(built.built, S_OK);
    VyrQelTessSupport* support = built.support.get();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    std::vector<VyrMathVector> corners;
    for (int f = 0; f < count; ++f)
      for (int n = 0; n < faces[f]->GetNumberOfNodes(); n += 1 + faces[f]->GetNumberOfNodes() / 20)
        corners.push_back(faces[f]->GetNodes()[n].Position());
    const VyrMathVector offsets[] = {{0.3, -0.2, 0.4}, {-1.5, 0.7, 0.1}, {0.0, 0.0, 0.06}};
    VyrQelTessSupport::SetKeptAnswersChecked(true);
    for (const double shift : {0.0, 3.0})
    {
      SCOPED_TRACE(shift);
      const VyrMathVector move(shift, 0, 0);
      if (shift != 0.0)
        for (int f = 0; f < count; ++f)
        {
          for (int n = 0; n < faces[f]->GetNumberOfNodes(); ++n)
          {
            VyrQelTessNode& node = faces[f]->GetNodes()[n];
            node.SetPosition(node.Position() + move);
          }
          faces[f]->NoteChange();
        }
      const long checks = VyrQelTessSupport::GetKeptAnswersChecked();
      const long mismatches = VyrQelTessSupport::GetKeptAnswerMismatches();
      for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (const VyrMathVector& offset : offsets)
        {
          double start[3];
          double target[3];
          (corners[i] + move).GetCoord(start);
          (corners[i + 1] + move + offset).GetCoord(target);
          VyrQel2DPointOnSupport point(support, start);
          ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
          point.SetCoordinates(target);
          double distance = -1.0;
          ASSERT_EQ(point.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr),
                                          static_cast<int>(VyrQelTessSearchMode::Full), 1, &distance),
                    S_OK);
          EXPECT_LE(distance, offset.Norm() + 1e-9);
        }
      EXPECT_GT(VyrQelTessSupport::GetKeptAnswersChecked(), checks);
      EXPECT_EQ(VyrQelTessSupport::GetKeptAnswerMismatches(), mismatches);
    }
    VyrQelTessSupport::SetKeptAnswersChecked(false);
  }
}

// A located point checked against its own triangle: within the tolerance while its coordinates stay
// near it, not once they move off; a point without a triangle never passes.
TEST(TessSupportLocation, APointPassesTheCheckOfItsPositionWithinTheTolerance)
{
  struct Case
  {
    double height;
    double tolerance;
    int passes;
  };
  const Case cases[] = {{0.0, 1e-6, 1}, {0.5, 0.4, 0}, {0.5, 0.6, 1}};
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(plate.built, S_OK);
  const double on[3] = {30.0, 20.0, 0.0};
  VyrQel2DPointOnSupport point(plate.support.get(), on);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  double distance = -1.0;
  for (const Case& c : cases)
  {
    const double at[3] = {30.0, 20.0, c.height};
    point.SetCoordinates(at);
    EXPECT_EQ(point.CheckPosition(c.tolerance, &distance), c.passes) << c.tolerance;
    EXPECT_NEAR(distance, c.height, 1e-9);
  }
  EXPECT_EQ(point.CheckPosition(0.6, nullptr), 1);
  VyrQel2DPointOnSupport unplaced;
  EXPECT_EQ(unplaced.CheckPosition(100.0, &distance), 0);
  EXPECT_EQ(distance, DBL_MAX);
}

// Two points on the support are equal only when they lie on the same triangle at the same (u, v) and
// at the same place: the same coordinates alone, before the location, are not enough. A point on the
// support has no parameter on a curve.
TEST(TessSupportLocation, PointsAreEqualOnlyAtTheSameLocationOfTheSameTriangle)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  const double probe[3] = {5.0, 10.0, -1.0};
  VyrQel2DPointOnSupport one(box.support.get(), probe);
  VyrQel2DPointOnSupport same(box.support.get(), probe);
  const double elsewhere[3] = {5.0, 12.0, -1.0};
  VyrQel2DPointOnSupport other(box.support.get(), elsewhere);
  for (VyrQel2DPointOnSupport* point : {&one, &same, &other})
    ASSERT_EQ(point->LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_TRUE(one.IsEqual(&same));
  EXPECT_TRUE(same.IsEqual(&one));
  EXPECT_FALSE(one.IsEqual(&other));
  EXPECT_FALSE(one.IsEqual(nullptr));

  // The located coordinates given to a point that is not located.
  VyrQel2DPointOnSupport unlocated(box.support.get(), one.GetCoordinates());
  ASSERT_FALSE(unlocated.IsLocatedOnSupport());
  EXPECT_FALSE(one.IsEqual(&unlocated));
  EXPECT_FALSE(unlocated.IsEqual(&one));

  double t = 7.0;
  EXPECT_FALSE(one.GetParamOnCurve(t));
  EXPECT_EQ(t, 0.0);
}

// A located point lies on its tess face's boundary when it sits on a side (or at a node of a side)
// whose ring leaves the face: a free side, or one shared with another face. Inside its triangle, or
// on a side shared within the face, it does not.
TEST(TessSupportLocation, APointIsOnItsFaceBoundaryWhereASideOfItsTriangleLeavesTheFace)
{
  struct Case
  {
    double x;
    double y;
    unsigned char onBoundary;
  };
  // The square (0, 0)-(1, 1) in two triangles across its diagonal; below its side from (0, 0) to
  // (1, 0), a triangle of another face shares that side.
  VyrQelTessSupport support;
  HandFace square = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  HandFace below = MakeFace(&support, {{1, 0, 0}, {0, 0, 0}, {0.5, -1, 0}}, {{0, 1, 2}});
  VyrQelTessTriangle* first = square.face->GetTriangles();
  below.face->GetTriangles()[0].AddInAdjacency(0, first, 0);
  ExpectSupportSound(support, {square.face.get(), below.face.get()});
  const Case cases[] = {
    {0.6, 0.3, 0},  // inside the triangle
    {0.5, 0.5, 0},  // on the diagonal, shared with the other triangle of the square
    {1.0, 0.5, 1},  // on the free right side
    {0.5, 0.0, 1},  // on the side shared with the other face
    {1.0, 1.0, 1},  // at the corner where the diagonal meets the free right side
    {0.0, 0.0, 1},  // at the corner on the side shared with the other face
  };
  for (const Case& c : cases)
  {
    const double at[3] = {c.x, c.y, 0.0};
    StartedPoint point(first, at);
    double distance = -1.0;
    ASSERT_EQ(point.LocateOnSupport(first, &distance, 1), S_OK);
    unsigned char onBoundary = 7;
    EXPECT_EQ(point.IsOnTessFaceBoundary(onBoundary), S_OK);
    EXPECT_EQ(onBoundary, c.onBoundary) << c.x << " " << c.y;
  }

  // At the centre of a closed fan: both sides of the triangle through that node stay in the face,
  // whatever the rim does.
  std::vector<VyrMathVector> hexagon{{0, 0, 0}};
  std::vector<std::array<int, 3>> fan;
  for (int i = 0; i < 6; ++i)
  {
    hexagon.emplace_back(std::cos(kPi * i / 3.0), std::sin(kPi * i / 3.0), 0.0);
    fan.push_back({0, 1 + i, 1 + (i + 1) % 6});
  }
  HandFace closed = MakeFace(&support, hexagon, fan);
  const double centre[3] = {0.0, 0.0, 0.0};
  StartedPoint atCentre(&closed.face->GetTriangles()[2], centre);
  double distance = -1.0;
  ASSERT_EQ(atCentre.LocateOnSupport(&closed.face->GetTriangles()[2], &distance, 1), S_OK);
  unsigned char onBoundary = 7;
  EXPECT_EQ(atCentre.IsOnTessFaceBoundary(onBoundary), S_OK);
  EXPECT_EQ(onBoundary, 0);

  VyrQel2DPointOnSupport unlocated(&support, nullptr);
  onBoundary = 7;
  EXPECT_EQ(unlocated.IsOnTessFaceBoundary(onBoundary), E_FAIL);
  EXPECT_EQ(onBoundary, 0);
}

// A bad argument is logged under the support's own source unit, in the module's backslash form.
TEST(TessSupportErrors, AreLoggedUnderTheSupportsSourceUnit)
{
  struct Reach : VyrQelTessSupport
  {
    using VyrQelTessSupport::ComputePath;
    using VyrQelTessSupport::ComputePositionOnTriangle;
    using VyrQelTessSupport::Displace;
    using VyrQelTessSupport::PositionBetween;
  };
  const struct
  {
    const char* unit;
    const char* message;
    void (*trigger)(Reach& support);
  } cases[] = {
      {"VyrQelGeometry.m\\src\\VyrQelGeomSupportLocation(", "\"Invalid NULL Triangle\"",
       [](Reach& support) {
         const double p[3] = {0, 0, 0};
         double weights[3] = {};
         EXPECT_EQ(support.ComputePositionOnTriangle(p, nullptr, weights), 0);
       }},
      {"VyrQelGeometry.m\\src\\VyrQelGeomSupportPath(", "\"Invalid arguments\"",
       [](Reach& support) {
         const double vector[3] = {1, 0, 0};
         EXPECT_EQ(support.Displace(nullptr, vector, 1.0, 0), 0.0);
       }},
      {"VyrQelGeometry.m\\src\\VyrQelGeomSupportPath(", "\"Invalid triangle\"",
       [](Reach& support) {
         const double vector[3] = {1, 0, 0};
         VyrQelTessCoordinates nowhere{0.2, 0.3, nullptr};
         EXPECT_EQ(support.Displace(&nowhere, vector, 1.0, 1), 0.0);
         EXPECT_EQ(nowhere.triangle, nullptr);
         EXPECT_EQ(nowhere.u, 0.2);
       }},
      {"VyrQelGeometry.m\\src\\VyrQelGeomSupportPath(", "\"Invalid arguments\"",
       [](Reach& support) {
         // A missing end is refused before anything is touched; a missing result of the position
         // between two locations likewise.
         VyrQelTessCoordinates somewhere{0.2, 0.3, nullptr};
         int count = 7;
         VyrQelTessCoordinates* points = &somewhere;
         double length = 5.0;
         EXPECT_EQ(support.ComputePath(&somewhere, nullptr, count, points, &length), 0);
         EXPECT_EQ(count, 7);
         EXPECT_EQ(length, 5.0);
         EXPECT_EQ(support.PositionBetween(&somewhere, &somewhere, 0.5, nullptr), 0);
       }},
      {"VyrQelGeometry.m\\src\\VyrQelGeomSupportProject(", "\"Invalid arguments\"",
       [](Reach& support) { EXPECT_EQ(support.Project(nullptr, 1.0, 0.1, 0, 0), nullptr); }},
  };
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.unit);
    Reach support;
    VyrTestDevLogCapture log;
    test.trigger(support);
    EXPECT_TRUE(log.Holds(test.unit)) << log.Text();
    EXPECT_TRUE(log.Holds((std::string("): ") + test.message).c_str())) << log.Text();
  }
}

// Locating a point at given coordinates keeps those coordinates and finds its place on the support:
// the walk asked of a point not located yet searches like the full search, while a located point
// walks from where it was, so that above the box it stays on the bottom face it walked from; the
// full search finds the top face.
TEST(TessSupportLocation, ALocationAtGivenCoordinatesKeepsThem)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  for (const int mode : {0, 2})
  {
    SCOPED_TRACE(mode);
    const double start[3] = {0, 0, 0};
    VyrQel2DPointOnSupport point(box.support.get(), start);
    EXPECT_EQ(point.LocateOn2DSupport(nullptr, 0.0, mode), E_INVALIDARG);
    EXPECT_FALSE(point.IsLocatedOnSupport());
    struct Step
    {
      double xyz[3];
      double foot[3];
    };
    const Step steps[] = {{{5, 10, -1}, {5, 10, 0}}, {{4, 12, 31.5}, {4, 12, mode == 2 ? 0.0 : 30.0}}};
    for (const Step& step : steps)
    {
      double xyz[3] = {step.xyz[0], step.xyz[1], step.xyz[2]};
      ASSERT_EQ(point.LocateOn2DSupport(xyz, 123.0, mode), S_OK);
      EXPECT_TRUE(point.IsLocatedOnSupport());
      EXPECT_LT(Distance(point.GetCoordinates(), step.xyz), 1e-12);
      double on[3];
      point.GetGlobalCoordinates(on);
      EXPECT_LT(Distance(on, step.foot), 1e-5);
    }
  }
}

// The point between two others when only the bottom face of the box is current: an end on the top
// face, which touches no current face, lends no location, so the point starts from the other end,
// or from its own place when neither end helps; either way it lands on the bottom face below the
// point at the ratio.
TEST(TessSupportLocation, APointBetweenEndsOffTheCurrentFacesStillLandsOnOne)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  VyrQelTessSupport& support = *box.support;
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  VyrQelTessFace* bottom = nullptr;
  for (int f = 0; f < count; ++f)
  {
    bool flat = true;
    for (int k = 0; k < faces[f]->GetNumberOfNodes(); ++k)
      flat = flat && std::fabs(faces[f]->GetNodes()[k].xyz[2]) < 1e-6;
    if (flat)
      bottom = faces[f];
  }
  ASSERT_NE(bottom, nullptr);

  struct Case
  {
    const char* name;
    double first[3];
    double second[3];
    double ratio;
    double foot[3];
  };
  const Case cases[] = {
      {"second end on the bottom", {5, 10, 30}, {5, 10, 0}, 0.25, {5, 10, 0}},
      {"both ends on the top", {2, 5, 30}, {8, 15, 30}, 0.5, {5, 10, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQel2DPointOnSupport first(&support, c.first);
    VyrQel2DPointOnSupport second(&support, c.second);
    ASSERT_EQ(first.LocateOnSupport(nullptr, 0), S_OK);
    ASSERT_EQ(second.LocateOnSupport(nullptr, 0), S_OK);
    for (int f = 0; f < count; ++f)
      support.SetFaceActivity(faces[f], faces[f] == bottom ? 1 : 0);
    VyrQel2DPointOnSupport point(&support, c.first);
    EXPECT_EQ(point.PositionBetween(&first, &second, c.ratio, 0), 1);
    EXPECT_TRUE(point.IsLocatedOnSupport());
    ASSERT_NE(point.GetTessTriangle(), nullptr);
    EXPECT_EQ(point.GetTessTriangle()->face, bottom);
    EXPECT_LT(Distance(point.GetCoordinates(), c.foot), 1e-5);
    for (int f = 0; f < count; ++f)
      support.SetFaceActivity(faces[f], 1);
  }
}

