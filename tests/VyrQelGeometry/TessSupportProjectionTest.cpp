// Projection of CAD vertices, edges and curves onto the support; the area of a hole.
#include "GeometryFixtures.h"
#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelGrid.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveSol.h"
#include "VyrTestBodies.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using namespace GeometryFixtures;

namespace
{
constexpr double kSag = 0.05;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

TEST(TessSupportProjection, VertexOfTheBoxLandsOnItsCorner)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box.body.operator->(), path), S_OK);
  for (int i = 1; i <= box.body->GetNumberOfCells(0); ++i)
  {
    auto* vertex = static_cast<VyrVertex*>(box.body->GetCell(0, i));
    double corner[3];
    ASSERT_TRUE(vertex->GetPoint(corner));
    VyrQel2DPointOnSupport* point = box.support->Project(path, vertex, 1.0);
    ASSERT_NE(point, nullptr);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(point->GetCoordinates()[k], corner[k], 1e-4);
    delete point;
  }
  EXPECT_EQ(box.support->Project(nullptr, static_cast<VyrVertex*>(box.body->GetCell(0, 1)), 1.0), nullptr);
  path->Release();
}

TEST(TessSupportProjection, EdgeLyingOnTheSupportProjectsWhole)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.body.operator->(), path), S_OK);
  auto* edge = static_cast<VyrEdge*>(plate.body->GetCell(1, 1));
  VyrQelTessCurveSol* solutions = plate.support->Project(path, edge, 1.0, 0.1, 0);
  ASSERT_NE(solutions, nullptr);
  ASSERT_GE(solutions->GetNbSol(), 1);
  VyrQelTessCurve* curve = solutions->GetCurve(1);
  ASSERT_NE(curve, nullptr);
  EXPECT_NEAR(curve->GetLength(-1), plate.support->GetTessCurve(edge)->GetLength(-1), 0.05);
  curve->Release();
  delete solutions;
  EXPECT_EQ(plate.support->Project(path, static_cast<VyrEdge*>(nullptr), 1.0, 0.1, 0), nullptr);
  EXPECT_EQ(plate.support->Project(nullptr, edge, 1.0, 0.1, 0), nullptr);
  path->Release();
}

// The edge is placed by its path before it is projected: a border edge of the plate moved into its
// middle projects where it was moved to, at its full length.
TEST(TessSupportProjection, AnEdgeIsProjectedWhereItsPathPlacesIt)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(plate.body.operator->(), path), S_OK);
  auto* edge = static_cast<VyrEdge*>(plate.body->GetCell(1, 1));
  const VyrQelTessCurve* own = plate.support->GetTessCurve(edge);
  ASSERT_NE(own, nullptr);
  double start[3];
  double end[3];
  own->GetCoordinatesAt(0, start);
  own->GetCoordinatesAt(own->GetNumberOfPoints() - 1, end);
  // Towards the middle of the plate, across the edge.
  const double middle[3] = {50.0, 25.0, 0.0};
  const double along[3] = {end[0] - start[0], end[1] - start[1], 0.0};
  const double length = std::hypot(along[0], along[1]);
  double shift[3] = {-along[1] / length * 10.0, along[0] / length * 10.0, 0.0};
  if ((middle[0] - start[0]) * shift[0] + (middle[1] - start[1]) * shift[1] < 0.0)
    for (double& c : shift)
      c = -c;
  path->SetTransformation(VyrMathTransformation(VyrMathVector(shift)));

  VyrQelTessCurveSol* solutions = plate.support->Project(path, edge, 1.0, 0.1, 0);
  ASSERT_NE(solutions, nullptr);
  ASSERT_EQ(solutions->GetNbSol(), 1);
  VyrQelTessCurve* curve = solutions->GetCurve(1);
  ASSERT_NE(curve, nullptr);
  EXPECT_NEAR(curve->GetLength(-1), own->GetLength(-1), 0.05);
  for (const int i : {0, curve->GetNumberOfPoints() - 1})
  {
    double at[3];
    curve->GetCoordinatesAt(i, at);
    const double* expected = i == 0 ? start : end;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(at[k], expected[k] + shift[k], 1e-3) << i << " " << k;
  }
  curve->Release();
  delete solutions;
  path->Release();
}

TEST(TessSupportProjection, AreaInsideTheCurvesOfAHole)
{
  BuiltSupport plate = Build(VyrTestBodies::PlateWithHole(), kSag);
  ASSERT_EQ(plate.built, S_OK);
  // The two half-circle edges of radius 10, each taken in its own direction: they join end to start
  // when they run the same way round the hole.
  std::vector<VyrQelTessCurve*> halves;
  int count = 0;
  VyrQelTessCurve** curves = plate.support->GetAllCurves(count);
  for (int c = 0; c < count; ++c)
    if (curves[c]->GetLength(-1) < 40.0)
      halves.push_back(curves[c]);
  ASSERT_EQ(halves.size(), 2u);
  double start0[3];
  double end0[3];
  double start1[3];
  halves[0]->GetCoordinatesAt(0, start0);
  halves[0]->GetCoordinatesAt(halves[0]->GetNumberOfPoints() - 1, end0);
  halves[1]->GetCoordinatesAt(0, start1);
  const bool chained = std::fabs(end0[0] - start1[0]) + std::fabs(end0[1] - start1[1]) < 1e-3;
  short orientations[2] = {1, static_cast<short>(chained ? 1 : -1)};
  const double area = VyrQelTessSupport::ComputeHoleSurface(2, halves.data(), orientations);
  // The inscribed polygon of a circle of radius 10 at the sag: a little less than 100 pi.
  EXPECT_NEAR(area, 100.0 * kPi, 0.01 * 100.0 * kPi);
}

TEST(TessSupportProjection, CurvesOfNoLengthGiveNoSolution)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(plate.built, S_OK);
  // One point, and one point twice: nothing to join, so no solution and a null result.
  const double single[3] = {30, 20, 0};
  const double twice[6] = {30, 20, 0, 30, 20, 0};
  for (auto [count, points] : {std::pair{1, single}, std::pair{2, twice}})
  {
    SCOPED_TRACE(count);
    auto* curve = new VyrQelTessCurve(count, points, 1, nullptr);
    EXPECT_EQ(plate.support->Project(curve, 1.0, 0.1, 0, 0), nullptr);
    EXPECT_EQ(plate.support->Project(curve, 1.0, 0.1, 1, 1), nullptr);
    curve->Release();
  }
  EXPECT_EQ(plate.support->Project(static_cast<VyrQelTessCurve*>(nullptr), 1.0, 0.1, 0, 0), nullptr);
}

TEST(TessSupportProjection, ACurveOverAHoleSplitsIntoTwoSolutionsEndingOnItsRim)
{
  // The plate 100 x 60 with a hole of radius 10 at (50, 30): the line y = 30 from x = 20 to x = 80
  // lies on the plate up to x = 40 and again from x = 60.
  BuiltSupport plate = Build(VyrTestBodies::PlateWithHole(), kSag, /*step=*/2.0);
  ASSERT_EQ(plate.built, S_OK);
  std::vector<double> points;
  for (int i = 0; i <= 60; ++i)
    points.insert(points.end(), {20.0 + i, 30.0, 0.0});
  auto* curve = new VyrQelTessCurve(61, points.data(), 1, nullptr);
  VyrQelTessCurveSol* solutions = plate.support->Project(curve, 1.0, 0.1, 0, 0);
  curve->Release();
  ASSERT_NE(solutions, nullptr);
  ASSERT_EQ(solutions->GetNbSol(), 2);
  const double starts[2] = {20, 60};
  const double ends[2] = {40, 80};
  for (int s = 1; s <= 2; ++s)
  {
    SCOPED_TRACE(s);
    VyrQelTessCurve* part = solutions->GetCurve(s);
    ASSERT_NE(part, nullptr);
    double first[3];
    double last[3];
    part->GetCoordinatesAt(0, first);
    part->GetCoordinatesAt(part->GetNumberOfPoints() - 1, last);
    // Along the line, from one end of the run to the rim (the polygon of the rim lies within the sag
    // of the circle).
    const double low = std::min(first[0], last[0]);
    const double high = std::max(first[0], last[0]);
    EXPECT_NEAR(low, starts[s - 1], kSag);
    EXPECT_NEAR(high, ends[s - 1], kSag);
    EXPECT_NEAR(first[1], 30.0, 1e-4);
    EXPECT_NEAR(last[1], 30.0, 1e-4);
    EXPECT_NEAR(part->GetLength(-1), 20.0, kSag);
    part->Release();
  }
  delete solutions;
}

// Points half a step off the rim, on a line off the hole's centre so that it crosses the rim between
// two of its nodes: the ends of the runs are moved from the last points on the plate (x = 39.5 and
// x = 60.5) onto the rim where the segments to the next points cross it (x = 50 -+ 9.9955).
TEST(TessSupportProjection, ARunEndingBetweenTwoPointsEndsWhereItsSegmentCrossesTheRim)
{
  BuiltSupport plate = Build(VyrTestBodies::PlateWithHole(), kSag, /*step=*/2.0);
  ASSERT_EQ(plate.built, S_OK);
  std::vector<double> points;
  for (int i = 0; i < 60; ++i)
    points.insert(points.end(), {20.5 + i, 30.3, 0.0});
  auto* curve = new VyrQelTessCurve(60, points.data(), 1, nullptr);
  VyrQelTessCurveSol* solutions = plate.support->Project(curve, 1.0, 0.1, 0, 0);
  curve->Release();
  ASSERT_NE(solutions, nullptr);
  ASSERT_EQ(solutions->GetNbSol(), 2);
  const double rims[2] = {40.0045, 59.9955};
  for (int s = 1; s <= 2; ++s)
  {
    SCOPED_TRACE(s);
    VyrQelTessCurve* part = solutions->GetCurve(s);
    ASSERT_NE(part, nullptr);
    double first[3];
    double last[3];
    part->GetCoordinatesAt(0, first);
    part->GetCoordinatesAt(part->GetNumberOfPoints() - 1, last);
    const double rim = s == 1 ? std::max(first[0], last[0]) : std::min(first[0], last[0]);
    EXPECT_NEAR(rim, rims[s - 1], kSag);
    part->Release();
  }
  delete solutions;
}

namespace
{
struct BoundarySupport : VyrQelTessSupport
{
  using VyrQelTessSupport::GetPositionOnBoundary;
};
}  // namespace

// A location at a corner whose foot lies within the tolerance of the free sides: the corner counts as
// a boundary node only where the turn around it meets the free boundary in another triangle.
TEST(TessSupportProjection, ACornerIsOnTheBoundaryOnlyThroughAnotherTriangle)
{
  BoundarySupport support;
  // One triangle alone, all its sides free; the square (0, 0)-(1, 1) in two triangles across the
  // diagonal from (0, 0), whose corner (0, 0) has the free side of the other triangle next to it.
  HandFace alone = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  HandFace square = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  const struct
  {
    const char* what;
    VyrQelTessTriangle* triangle;
    double foot[2];
    int code;
  } cases[] = {
    // Inside, 0.09 from both free sides and 0.127 from the corner: on free side 0, inside.
    {"alone, near its corner", alone.face->GetTriangles(), {0.09, 0.09}, 4},
    // 0.05 from free side 0, 0.112 from the corner that the other triangle's free side reaches.
    {"in the square, near its corner", square.face->GetTriangles(), {0.1, 0.05}, -5},
    {"in the square, at its corner", square.face->GetTriangles(), {0.05, 0.02}, 4},
  };
  const double tolerance2 = 0.01;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrQelTessCoordinates atCorner{0.0, 0.0, c.triangle};
    const double p[3] = {c.foot[0], c.foot[1], 0.3};
    EXPECT_EQ(support.GetPositionOnBoundary(p, nullptr, &atCorner, tolerance2), c.code);
  }
}

namespace
{
struct CrossingSupport : VyrQelTessSupport
{
  using VyrQelTessSupport::GetGlobalCoordinates;
  using VyrQelTessSupport::GetPreciseIntersection;
};
}  // namespace

// The rectangle [0, 2] x [0, 1] with a node at (1, 0) on its free bottom side: a segment that crosses
// the bottom exactly at that node meets the side of its first triangle at a corner. The record is
// carried around the node to the free side of the next triangle, and stays at the node, where the
// segment leaves the support; the second triangle sees the crossing at its other corner and stops.
TEST(TessSupportProjection, ARunEndCrossingTheRimAtANodeEndsAtThatNode)
{
  CrossingSupport support;
  HandFace rectangle = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}},
                                {{0, 1, 4}, {1, 2, 3}, {1, 3, 4}, {0, 4, 5}});
  VyrQelTessTriangle* triangles = rectangle.face->GetTriangles();
  const struct
  {
    const char* what;
    VyrQelTessTriangle* triangle;  // its side 0 lies on the bottom
    double u;                      // the record's place on that side
    double from[3];
    double to[3];
  } cases[] = {
    {"from the left triangle, at the end of its side", &triangles[0], 0.3, {1.5, -0.5, 0}, {0.5, 0.5, 0}},
    {"from the right triangle, at the start of its side", &triangles[1], 0.5, {0.5, -0.5, 0}, {1.5, 0.5, 0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<double> input(c.from, c.from + 3);
    input.insert(input.end(), c.to, c.to + 3);
    double* points = input.data();
    VyrQelTessSupport::VyrQelProjectCurve work[2] = {};
    work[0].location = {c.u, 0.0, c.triangle};
    work[0].boundary = 1;  // on free side 0, its foot just beyond it
    work[0].validity = -1;
    work[1].location = {0.5, 0.3, &triangles[2]};
    work[1].validity = 1;
    int index = 0;
    support.GetPreciseIntersection(0, index, 1, 1, points, work);
    EXPECT_EQ(index, 0);
    double at[3];
    support.GetGlobalCoordinates(&work[0].location, at);
    EXPECT_NEAR(at[0], 1.0, 1e-12);
    EXPECT_NEAR(at[1], 0.0, 1e-12);
    ASSERT_NE(work[0].location.triangle, nullptr);
    EXPECT_NE(work[0].location.triangle, c.triangle);
    EXPECT_GE(work[0].boundary, 1);
    EXPECT_LE(work[0].boundary, 3);
    EXPECT_EQ(work[0].location.triangle->GetNextActiveInAdjacency(work[0].boundary - 1), nullptr);
  }
}

namespace
{
// The support with its outward directions at the free boundary at hand.
struct DirectingSupport : VyrQelTessSupport
{
  using VyrQelTessSupport::ComputeProjectionDirections;
  using VyrQelTessSupport::GetDirProjCoordinates;
  using VyrQelTessSupport::GetLocalDirCoordinates;
};

// A cut found `distance` along the line, on a triangle, at the point of the box's side at
// height `z` over (5, 10).
void ExpectCutAbove(double d, const VyrQelTessCoordinates& location, const double* projection,
                    double distance, double z)
{
  EXPECT_NEAR(d, distance, 1e-9);
  ASSERT_NE(location.triangle, nullptr);
  EXPECT_NEAR(projection[0], 5.0, 1e-9);
  EXPECT_NEAR(projection[1], 10.0, 1e-9);
  EXPECT_NEAR(projection[2], z, 1e-9);
}
}  // namespace

// On the plate [0, 100] x [0, 50]: a point near a side gets a direction of the length asked, in the
// plane and straight out through that side; a point in the middle, whose nearest side has a
// neighbour, keeps a zero direction; no point at all is refused.
TEST(TessSupportProjection, DirectionsAtTheFreeBoundaryPointOutOfThePlate)
{
  BuiltSupport plate = Build<DirectingSupport>(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  auto& support = static_cast<DirectingSupport&>(*plate.support);
  double points[] = {50, 0.2, 0, 99.7, 25, 0, 30, 49.9, 0, 0.3, 10, 0, 50, 25, 0};
  const double expected[][3] = {{0, -2, 0}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, 0, 0}};
  double* directions = nullptr;
  ASSERT_EQ(support.ComputeProjectionDirections(5, points, 2.0, directions), 0);
  ASSERT_NE(directions, nullptr);
  for (int i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(i);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(directions[3 * i + k], expected[i][k], 1e-6);
  }
  // Into an array the caller gives, cleared first.
  double given[6] = {7, 7, 7, 7, 7, 7};
  double* into = given;
  ASSERT_EQ(support.ComputeProjectionDirections(2, points + 9, 2.0, into), 0);
  EXPECT_EQ(into, given);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(given[k], expected[3][k], 1e-6);
    EXPECT_EQ(given[3 + k], 0.0);
  }
  delete[] directions;
  EXPECT_EQ(support.ComputeProjectionDirections(0, points, 2.0, into), -1);
  EXPECT_EQ(support.ComputeProjectionDirections(1, nullptr, 2.0, into), -1);
}

// Along a segment of the box [0, 10] x [0, 20] x [0, 30]: only forward from the point and only as far
// as the vector reaches; the nearest cut wins, on a face that is current.
TEST(TessSupportProjection, ASegmentMeetsTheNearestFaceAheadWithinItsLength)
{
  BuiltSupport box = Build<DirectingSupport>(VyrTestBodies::Box(), 0.05);
  ASSERT_EQ(box.built, S_OK);
  auto& support = static_cast<DirectingSupport&>(*box.support);
  constexpr double none = std::numeric_limits<double>::max();
  struct Case
  {
    const char* name;
    double from[3];
    double vector[3];
    double distance;  // none: no cut
    double z;         // of the cut
  };
  const Case cases[] = {
      {"up to the bottom", {5, 10, -5}, {0, 0, 10}, 5.0, 0.0},
      {"short of the bottom", {5, 10, -5}, {0, 0, 4}, none, 0.0},
      {"away from the bottom", {5, 10, -5}, {0, 0, -10}, none, 0.0},
      {"through both, the bottom first", {5, 10, -5}, {0, 0, 50}, 5.0, 0.0},
      {"from inside, up to the top", {5, 10, 5}, {0, 0, 30}, 25.0, 30.0},
      {"from inside, down", {5, 10, 5}, {0, 0, -30}, 5.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double vector[3] = {c.vector[0], c.vector[1], c.vector[2]};
    VyrQelTessCoordinates location{};
    double projection[3] = {0, 0, 0};
    const double d = support.GetLocalDirCoordinates(c.from, vector, 1e-6, &location, projection);
    if (c.distance == none)
    {
      EXPECT_EQ(d, none);
      EXPECT_EQ(location.triangle, nullptr);
      EXPECT_EQ(projection[0], none);
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectCutAbove(d, location, projection, c.distance, c.z));
  }
  double vector[3] = {0, 0, 10};
  double projection[3];
  EXPECT_EQ(support.GetLocalDirCoordinates(cases[0].from, vector, 1e-6, nullptr, projection), none);

  // A face that is not current is not cut: through both with the bottom left out, the top is met.
  VyrQelTessCoordinates location{};
  double through[3] = {0, 0, 50};
  ASSERT_NEAR(support.GetLocalDirCoordinates(cases[0].from, through, 1e-6, &location, projection), 5.0, 1e-9);
  VyrQelTessFace* bottom = location.triangle->face;
  const std::uint32_t state = bottom->GetState();
  bottom->SetState(state + 1);
  ASSERT_FALSE(bottom->IsActive());
  const double d = support.GetLocalDirCoordinates(cases[0].from, through, 1e-6, &location, projection);
  bottom->SetState(state);
  ASSERT_NO_FATAL_FAILURE(ExpectCutAbove(d, location, projection, 35.0, 30.0));
}

// Along a line through a point of the box, both ways: as far as the reach plus twice the sag (0.05),
// the nearest cut winning; the form that asks the support's grid finds the same cuts.
TEST(TessSupportProjection, ALineThroughAPointMeetsTheNearestFaceWithinItsReachEitherWay)
{
  BuiltSupport box = Build<DirectingSupport>(VyrTestBodies::Box(), 0.05);
  ASSERT_EQ(box.built, S_OK);
  auto& support = static_cast<DirectingSupport&>(*box.support);
  support.SetGridActive();
  VyrQelGrid* grid = support.GetGrid();
  ASSERT_NE(grid, nullptr);
  constexpr double none = std::numeric_limits<double>::max();
  struct Case
  {
    const char* name;
    double from[3];
    double direction[3];
    double reach;
    double distance;  // none: no cut
    double z;
  };
  const Case cases[] = {
      {"within twice the sag, reach 0", {5, 10, 0.08}, {0, 0, 1}, 0.0, 0.08, 0.0},
      {"beyond twice the sag, reach 0", {5, 10, 0.5}, {0, 0, 1}, 0.0, none, 0.0},
      {"within the reach, behind", {5, 10, 0.5}, {0, 0, 3}, 1.0, 0.5, 0.0},
      {"the nearer of two", {5, 10, 20}, {0, 0, -1}, 30.0, 10.0, 30.0},
      {"outside, below", {5, 10, -2}, {0, 0, 1}, 3.0, 2.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (const bool withGrid : {false, true})
    {
      SCOPED_TRACE(withGrid ? "grid" : "every triangle");
      double direction[3] = {c.direction[0], c.direction[1], c.direction[2]};
      VyrQelTessCoordinates location{};
      double projection[3] = {0, 0, 0};
      const double d = withGrid
                           ? support.GetDirProjCoordinates(c.from, direction, c.reach, grid, &location, projection)
                           : support.GetDirProjCoordinates(c.from, direction, c.reach, &location, projection);
      if (c.distance == none)
      {
        EXPECT_EQ(d, none);
        EXPECT_EQ(location.triangle, nullptr);
        continue;
      }
      ASSERT_NO_FATAL_FAILURE(ExpectCutAbove(d, location, projection, c.distance, c.z));
    }
  }
  double direction[3] = {0, 0, 1};
  VyrQelTessCoordinates location{};
  double projection[3];
  EXPECT_EQ(support.GetDirProjCoordinates(cases[0].from, direction, 1.0, nullptr, &location, projection), none);
  double still[3] = {0, 0, 0};
  EXPECT_EQ(support.GetDirProjCoordinates(cases[0].from, still, 1.0, grid, &location, projection), none);

  // With the top switched off, the line from inside meets the bottom, twice as far.
  const Case& twoFaces = cases[3];
  double down[3] = {twoFaces.direction[0], twoFaces.direction[1], twoFaces.direction[2]};
  ASSERT_NE(support.GetDirProjCoordinates(twoFaces.from, down, twoFaces.reach, &location, projection), none);
  ASSERT_NE(location.triangle, nullptr);
  VyrQelTessFace* top = location.triangle->face;
  const std::uint32_t state = top->GetState();
  top->SetState(state + 1);
  for (const bool withGrid : {false, true})
  {
    SCOPED_TRACE(withGrid ? "grid, top off" : "every triangle, top off");
    const double d = withGrid ? support.GetDirProjCoordinates(twoFaces.from, down, twoFaces.reach, grid, &location,
                                                              projection)
                              : support.GetDirProjCoordinates(twoFaces.from, down, twoFaces.reach, &location, projection);
    ASSERT_NO_FATAL_FAILURE(ExpectCutAbove(d, location, projection, 20.0, 0.0));
  }
  top->SetState(state);
}

namespace
{
// A support of hand-made faces whose boxes are made once it is ready.
struct TwoSheetSupport : HandMadeSupport
{
  void Ready(int nodes, int triangles, int freeSides)
  {
    HandMadeSupport::Ready(nodes, triangles, freeSides);
    for (int i = 0; i < _numberOfFaces; ++i)
      _faces[i]->ComputeBox();
  }
};
}  // namespace

// Two sheets that no path joins: a flat triangle with a vertical fin on its diagonal, and a square
// 30 above its corner (10, 0, 0). The careful mode searches the last point over the whole support
// even after the start of its run was re-seated into the fin; the point lies 1 under the square, so
// its projection is on the square, and nothing joins it to the start: there is no solution. A walk
// from the fin would have stopped at the fin's top, 20 from the point.
TEST(TessSupportProjection, TheCarefulModeSearchesTheLastPointEverywhereAfterTheStartMoved)
{
  TwoSheetSupport support;
  HandFace finned =
      MakeFace(&support, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 5, 10}}, {{0, 1, 2}, {2, 1, 3}});
  HandFace square =
      MakeFace(&support, {{5, -5, 30}, {15, -5, 30}, {15, 5, 30}, {5, 5, 30}}, {{0, 1, 2}, {0, 2, 3}});
  for (int k = 0; k < 4; ++k)
    square.face->GetNodes()[k].number = 4 + k;
  const int freeSides = finned.freeSides + square.freeSides;
  support.Adopt(finned);
  support.Adopt(square);
  support.Ready(8, 4, freeSides);

  // Straight up through the corner: the first point 20 under it (too far), the last 1 under the square.
  const double points[6] = {10, 0, -20, 10, 0, 29};
  auto* curve = new VyrQelTessCurve(2, points, 1, nullptr);
  VyrQelTessCurveSol* solutions = support.Project(curve, 10.0, 0.1, /*mode=*/1, 0);
  curve->Release();
  EXPECT_EQ(solutions, nullptr);
  delete solutions;
}

// A loop under the top edge of the box (10 x 20 x 30), at about 0.5 from both the top (z = 30) and
// the side y = 20: it starts a little nearer the top and ends a little nearer the side, so that its
// two ends lie within 0.001 of each other while their projections lie 0.7 apart. The closed curve
// ends where it starts, at the first point's projection on the top.
TEST(TessSupportProjection, AClosedCurveEndsAtTheProjectionOfItsFirstPoint)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  std::vector<double> points;
  for (double x : {2.0, 4.0, 6.0, 8.0})
    points.insert(points.end(), {x, 19.5, 29.5004});
  for (double x : {6.0, 4.0})
    points.insert(points.end(), {x, 19.6, 29.5});
  points.insert(points.end(), {2.0, 19.5004, 29.5});
  auto* curve = new VyrQelTessCurve(7, points.data(), 1, nullptr);
  VyrQelTessCurveSol* solutions = box.support->Project(curve, 1.0, 0.1, /*mode=*/1, 0);
  curve->Release();
  ASSERT_NE(solutions, nullptr);
  ASSERT_EQ(solutions->GetNbSol(), 1);
  VyrQelTessCurve* part = solutions->GetCurve(1);
  ASSERT_NE(part, nullptr);
  double first[3];
  double last[3];
  part->GetCoordinatesAt(0, first);
  part->GetCoordinatesAt(part->GetNumberOfPoints() - 1, last);
  const double top[3] = {2.0, 19.5, 30.0};
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(first[k], top[k], 1e-3);
    EXPECT_NEAR(last[k], top[k], 1e-3);
  }
  part->Release();
  delete solutions;
}

// The line y = 25 over the plate (100 x 50) from x = 10 to x = 90, lifted 5 above it from x = 40 to
// x = 50: farther than the allowed distance 1 there. Two solutions, one on each side of the lift.
// The first chunk ends at the last lifted point, where the second starts: each covered length counts
// the lifted segments of its chunk, its projected length only the part on the plate.
TEST(TessSupportProjection, ACurveThatLeavesTheAllowedDistanceAndComesBackGivesTwoSolutions)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), kSag);
  ASSERT_EQ(plate.built, S_OK);
  std::vector<double> points;
  for (int x = 10; x <= 90; ++x)
    points.insert(points.end(), {double(x), 25.0, x >= 40 && x <= 50 ? 5.0 : 0.0});
  auto* curve = new VyrQelTessCurve(81, points.data(), 1, nullptr);
  VyrQelTessCurveSol* solutions = plate.support->Project(curve, 1.0, 0.1, 0, 0);
  curve->Release();
  ASSERT_NE(solutions, nullptr);
  ASSERT_EQ(solutions->GetNbSol(), 2);
  struct Expected
  {
    double from, to, covered, projected;
  };
  const double down = std::sqrt(1.0 + 25.0);  // a segment between the plate and the lift
  const Expected expected[2] = {{10, 39, 29 + down + 10, 29}, {51, 90, down + 39, 39}};
  for (int s = 1; s <= 2; ++s)
  {
    SCOPED_TRACE(s);
    VyrQelTessCurve* part = solutions->GetCurve(s);
    ASSERT_NE(part, nullptr);
    double first[3];
    double last[3];
    part->GetCoordinatesAt(0, first);
    part->GetCoordinatesAt(part->GetNumberOfPoints() - 1, last);
    EXPECT_NEAR(std::min(first[0], last[0]), expected[s - 1].from, 1e-4);
    EXPECT_NEAR(std::max(first[0], last[0]), expected[s - 1].to, 1e-4);
    double stats[2] = {0.0, 0.0};
    solutions->GetStats(s, stats);
    EXPECT_NEAR(stats[0], expected[s - 1].covered, 1e-4);
    EXPECT_NEAR(stats[1], expected[s - 1].projected, 1e-4);
    part->Release();
  }
  delete solutions;
}

// Over the top of the box (10 x 20 x 30) to its edge with the side y = 20, then down that side: the
// second point projects onto the edge, in a triangle of the top, and the third lies straight under
// it, on the normal of the top. The way between them has no direction in the top: it starts again
// from the side at the edge and runs straight down.
TEST(TessSupportProjection, AJoinAlongTheNormalOfItsStartGoesOnFromTheNextFace)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  const double points[9] = {2, 10, 30.2, 5, 20.5, 30.5, 5, 20.5, 28};
  auto* curve = new VyrQelTessCurve(3, points, 1, nullptr);
  VyrQelTessCurveSol* solutions = box.support->Project(curve, 2.0, 0.1, 0, 0);
  curve->Release();
  ASSERT_NE(solutions, nullptr);
  ASSERT_EQ(solutions->GetNbSol(), 1);
  VyrQelTessCurve* part = solutions->GetCurve(1);
  ASSERT_NE(part, nullptr);
  const double expected[3][3] = {{2, 10, 30}, {5, 20, 30}, {5, 20, 28}};
  ASSERT_EQ(part->GetNumberOfPoints(), 3);
  for (int k = 0; k < 3; ++k)
  {
    SCOPED_TRACE(k);
    double p[3];
    part->GetCoordinatesAt(k, p);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[c], expected[k][c], 1e-4);
  }
  part->Release();
  delete solutions;
}

// Two points 0.014 apart under the top edge of the box, the first nearer the top, the second nearer
// the side y = 20. The usual mode searches the second from the first's projection and keeps both on
// the top; the careful mode searches the last point everywhere and finds it on the side, 0.7 from the
// first projection, then refuses a join ten times longer than its segment, both ways: no solution.
TEST(TessSupportProjection, TheCarefulModeRefusesAJoinFarLongerThanItsSegment)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  const double points[6] = {5, 19.5, 29.51, 5, 19.51, 29.5};
  for (int mode : {0, 1})
  {
    SCOPED_TRACE(mode);
    auto* curve = new VyrQelTessCurve(2, points, 1, nullptr);
    VyrQelTessCurveSol* solutions = box.support->Project(curve, 1.0, 0.1, mode, 0);
    curve->Release();
    if (mode == 1)
    {
      EXPECT_EQ(solutions, nullptr);
      delete solutions;
      continue;
    }
    ASSERT_NE(solutions, nullptr);
    ASSERT_EQ(solutions->GetNbSol(), 1);
    VyrQelTessCurve* part = solutions->GetCurve(1);
    ASSERT_NE(part, nullptr);
    double first[3];
    double last[3];
    part->GetCoordinatesAt(0, first);
    part->GetCoordinatesAt(part->GetNumberOfPoints() - 1, last);
    EXPECT_NEAR(first[2], 30.0, 1e-4);
    EXPECT_NEAR(last[2], 30.0, 1e-4);
    EXPECT_NEAR(last[1], 19.51, 1e-4);
    part->Release();
    delete solutions;
  }
}

TEST(TessSupportProjection, ACurveThatTurnsBackOnTheTopKeepsItsTurnAndItsReturn)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), kSag);
  ASSERT_EQ(box.built, S_OK);
  // Out along the top and back to the start, and out and back to a point short of the start.
  const double home[9] = {2, 10, 30, 8, 10, 30, 2, 10, 30};
  const double partWay[9] = {2, 10, 30, 8, 10, 30, 5, 10, 30};
  for (auto [points, length] : {std::pair{home, 12.0}, std::pair{partWay, 9.0}})
  {
    SCOPED_TRACE(length);
    auto* curve = new VyrQelTessCurve(3, points, 1, nullptr);
    VyrQelTessCurveSol* solutions = box.support->Project(curve, 1.0, 0.1, 0, 0);
    curve->Release();
    ASSERT_NE(solutions, nullptr);
    ASSERT_EQ(solutions->GetNbSol(), 1);
    VyrQelTessCurve* projected = solutions->GetCurve(1);
    ASSERT_NE(projected, nullptr);
    EXPECT_NEAR(projected->GetLength(-1), length, 1e-3);
    double farthest = 0.0;
    for (int i = 0; i < projected->GetNumberOfPoints(); ++i)
    {
      double xyz[3];
      projected->GetCoordinatesAt(i, xyz);
      farthest = std::max(farthest, xyz[0]);
      EXPECT_NEAR(xyz[2], 30.0, 1e-4);
    }
    EXPECT_NEAR(farthest, 8.0, 1e-4);
    projected->Release();
    delete solutions;
  }
}
