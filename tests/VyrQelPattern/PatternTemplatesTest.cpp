// The quadrilateral templates on small polygonal faces of the flat plate, bounded by edge partitions
// between their corner vertices: each row of side counts gives its own triangles and quadrangles,
// the face closes, and the rows that cannot be built make nothing.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPart.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTrace.h"
#include "VyrTestPolygonFace.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Points = VyrTestPolygonFace::Points;
using PolygonFace = VyrTestPolygonFace;

// n points of a regular polygon about (50, 25), counterclockwise.
Points Regular(int n, double radius = 10.0)
{
  Points points;
  for (int k = 0; k < n; ++k)
  {
    const double a = 2.0 * std::numbers::pi * k / n;
    points.push_back({50.0 + radius * std::cos(a), 25.0 + radius * std::sin(a)});
  }
  return points;
}

double PolygonArea(const Points& points)
{
  double area = 0.0;
  for (std::size_t k = 0; k < points.size(); ++k)
  {
    const auto& p = points[k];
    const auto& q = points[(k + 1) % points.size()];
    area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
  }
  return area;
}

}  // namespace

TEST(PatternTemplates, EachRowOfSideCountsGivesItsElementsAndTheFaceCloses)
{
  // Seven points of a regular nine-sided polygon: 140 degrees at every inner point.
  Points ninth;
  for (int k = 0; k < 7; ++k)
  {
    const double a = 2.0 * std::numbers::pi * k / 9;
    ninth.push_back({50.0 + 10.0 * std::cos(a), 25.0 + 10.0 * std::sin(a)});
  }
  // Right angles at points 2 and 3.
  const Points square = {{40, 20}, {45, 20}, {50, 20}, {50, 30}, {46, 31}, {40, 30}, {37, 25}};
  // Straight through point 2, a right angle at point 3.
  const Points squareAt3 = {{40, 20}, {45, 20}, {50, 20}, {55, 20}, {55, 30}, {47, 31}, {40, 30}};
  // A right angle at point 1, straight through point 2.
  const Points squareAt1 = {{40, 20}, {50, 20}, {50, 25}, {50, 30}, {50, 35}, {40, 35}, {38, 27}};
  // A regular octagon whose point 0 is pushed in: its corner is the widest.
  Points flatAt0 = Regular(8);
  flatAt0[0][0] -= 2.0;
  struct Row
  {
    const char* name;
    Points points;
    std::vector<int> corners;
    int triangles;
    int quadrangles;
    int newNodes;
    std::vector<int> triangle = {};  // when given, the points of one of the triangles
  };
  const Row rows[] = {
      {"111", Regular(3), {0, 1, 2}, 1, 0, 0},
      {"211", Regular(4), {0, 2, 3}, 2, 0, 0},
      {"311", Regular(5), {0, 3, 4}, 3, 0, 0},
      {"321", Regular(6), {0, 3, 5}, 2, 1, 0},
      {"312", Regular(6), {0, 3, 4}, 2, 1, 0},
      {"421 at 90", square, {0, 4, 6}, 1, 2, 0},
      {"421 at 140", ninth, {0, 4, 6}, 3, 1, 0},
      {"421 square at s-1 only", squareAt3, {0, 4, 6}, 1, 2, 0, {1, 2, 5}},
      {"412", Regular(7), {0, 4, 5}, 1, 2, 0},
      {"412 at 140", ninth, {0, 4, 5}, 3, 1, 0},
      {"412 square at s+1 only", squareAt1, {0, 4, 5}, 1, 2, 0, {2, 3, 6}},
      {"222", Regular(6), {0, 2, 4}, 2, 1, 0},
      {"322", Regular(7), {0, 3, 5}, 1, 3, 1},
      {"332", Regular(8), {0, 3, 6}, 2, 2, 0, {0, 1, 7}},
      {"332 widest before the equal sides", flatAt0, {0, 3, 6}, 2, 2, 0, {5, 6, 7}},
      {"221 as NN1", Regular(5), {0, 2, 4}, 1, 1, 0},
      {"two corners 3 4", Regular(7), {0, 3}, 1, 2, 0},
      {"two corners 2 2", Regular(4), {0, 2}, 2, 0, 0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    PolygonFace polygon(row.points, row.corners);
    ASSERT_TRUE(polygon.flat.IsReady());
    VyrQelStListOfObjects before(10);
    polygon.face->GetComposition(VyrQelStTypeNode, before);
    // The plate's free-coordinate lines do not measure their own edges: only what meshing adds counts.
    const std::vector<std::string> known = VyrValidateStudio(*polygon.flat.test.studio);
    VyrQelPart part;
    ASSERT_EQ(part.Mesh(polygon.face, polygon.corners), 0);
    const VyrTestCensus census = VyrTestTakeCensus(polygon.face, polygon.flat.NormalIsUp());
    EXPECT_EQ(census.triangles, row.triangles);
    EXPECT_EQ(census.quadrangles, row.quadrangles);
    // The nodes stand on the plate's tessellation, within its float precision of the points.
    EXPECT_NEAR(census.area, PolygonArea(row.points), 1e-6 * PolygonArea(row.points));
    EXPECT_GT(census.smallest, 0.0);
    VyrQelStListOfObjects after(10);
    polygon.face->GetComposition(VyrQelStTypeNode, after);
    EXPECT_EQ(after.GetNumberOf() - before.GetNumberOf(), row.newNodes);
    if (!row.triangle.empty())
    {
      // Each corner of the triangle stands on one of the given points.
      const auto onPoint = [&](const double* p, int k) {
        const auto& q = row.points[static_cast<std::size_t>(k)];
        return std::hypot(p[0] - q[0], p[1] - q[1]) < 1e-6;
      };
      bool found = false;
      for (VyrQelStObject* element = polygon.face->GetFirst(VyrQelStTypeFace); element && !found;
           element = element->GetNext())
      {
        VyrQelStListOfObjects corners(4);
        ASSERT_EQ(element->GetComposition(corners), S_OK);
        if (corners.GetNumberOf() != 3)
          continue;
        found = std::all_of(row.triangle.begin(), row.triangle.end(), [&](int k) {
          for (int c = 0; c < 3; ++c)
            if (onPoint(static_cast<VyrQelStNode*>(corners[c])->GetCoordinates(), k))
              return true;
          return false;
        });
      }
      EXPECT_TRUE(found);
    }
    if (row.newNodes == 1)
    {
      // The centre node stands at the mean of the boundary nodes.
      double x = 0.0;
      double y = 0.0;
      VyrQelStListOfObjects boundary(10);
      int loops = 0;
      int* starts = nullptr;
      ASSERT_EQ(polygon.face->ComputeBoundaryComposition(VyrQelStTypeNode, boundary, loops, starts), S_OK);
      delete[] starts;
      ASSERT_EQ(boundary.GetNumberOf(), 7);
      for (int k = 0; k < boundary.GetNumberOf(); ++k)
      {
        x += static_cast<VyrQelStNode*>(boundary[k])->GetCoordinates()[0] / boundary.GetNumberOf();
        y += static_cast<VyrQelStNode*>(boundary[k])->GetCoordinates()[1] / boundary.GetNumberOf();
      }
      bool found = false;
      for (int k = 0; k < after.GetNumberOf(); ++k)
      {
        const double* p = static_cast<VyrQelStNode*>(after[k])->GetCoordinates();
        found = found || std::hypot(p[0] - x, p[1] - y) < 1e-9;
      }
      EXPECT_TRUE(found);
    }
    for (const std::string& fault : VyrValidateStudio(*polygon.flat.test.studio))
      if (std::find(known.begin(), known.end(), fault) == known.end())
        ADD_FAILURE() << fault;
    EXPECT_TRUE(VyrTestCloses(polygon.face, static_cast<int>(row.points.size())));
  }
}

TEST(PatternTemplates, RowsThatCannotBeBuiltMakeNothing)
{
  struct Row
  {
    const char* name;
    Points points;
    std::vector<int> corners;
    const char* trace;  // null: none checked
    bool reversed = false;  // the corners handed over against the loop
  };
  const Row rows[] = {
      {"333", Regular(9), {0, 3, 6}, "VyrQelPart::Mesh: Pattern 333 failed\n"},
      {"511", Regular(7), {0, 5, 6}, "VyrQelPart::Mesh: Pattern not supported =5, 1, 1\n"},
      {"against the loop", Regular(6), {0, 5, 3}, nullptr},
      // A loop of four nodes whose corners are listed backwards: the sides 3, 3, 2 add up to twice
      // the nodes, and the template of those sides refuses the loop.
      {"listed against a loop of four", Regular(4), {0, 2, 3}, "VyrQelPart::Mesh: Pattern 332 failed\n", true},
      {"one corner", Regular(6), {0}, nullptr},
      // Two corners a segment apart each way: too few nodes for the template of equal sides.
      {"NN of two segments", {{40.0, 25.0}, {60.0, 25.0}}, {0, 1}, "VyrQelPart::Mesh: Pattern NN failed\n"},
      {"two corners 1 4", Regular(5), {0, 1}, "VyrQelPart::Mesh: Pattern not supported =1, 4, -1\n"},
  };
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    PolygonFace polygon(row.points, row.corners);
    ASSERT_TRUE(polygon.flat.IsReady());
    print->ClearCapture();
    VyrQelStListOfPartitions listed(10);
    for (int k = 0; k < polygon.corners.GetNumberOf(); ++k)
      listed.Add(polygon.corners[row.reversed ? polygon.corners.GetNumberOf() - 1 - k : k]);
    VyrQelPart part;
    EXPECT_EQ(part.Mesh(polygon.face, listed), -1);
    EXPECT_EQ(polygon.face->GetFirst(VyrQelStTypeFace), nullptr);
    if (row.trace)
    {
      EXPECT_NE(print->GetCapture().find(row.trace), std::string::npos) << print->GetCapture();
    }
  }
  print->ClearCapture();
  print->SetActive(wasActive);

  // A listed corner whose node is not on the face's boundary is not counted, and the face is left.
  PolygonFace polygon(Regular(6), {0, 3});
  PolygonFace elsewhere(Regular(4), {0, 2});
  ASSERT_TRUE(polygon.flat.IsReady() && elsewhere.flat.IsReady());
  VyrQelStListOfPartitions listed(10);
  listed.Add(polygon.corners[0]);
  listed.Add(polygon.corners[1]);
  listed.Add(elsewhere.corners[0]);
  VyrQelPart stranger;
  EXPECT_EQ(stranger.Mesh(polygon.face, listed), -1);
  EXPECT_EQ(stranger.NbCorners, 2);
  EXPECT_EQ(polygon.face->GetFirst(VyrQelStTypeFace), nullptr);

  VyrQelStListOfPartitions none(10);
  VyrQelPart part;
  EXPECT_EQ(part.Mesh(nullptr, none), -1);
}

TEST(PatternTemplates, TheAngleAtAPointOfAPolygon)
{
  const double xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  VyrQelPart part;
  double angle = 0.0;
  EXPECT_EQ(part.ComputeAngle(1, 4, xyz, angle), 0);
  EXPECT_NEAR(angle, std::numbers::pi / 2.0, 1e-12);
  EXPECT_EQ(part.ComputeAngle(4, 4, xyz, angle), -1);
  EXPECT_EQ(angle, -1.0);
  const double repeated[] = {0, 0, 0, 0, 0, 0, 1, 1, 0};
  EXPECT_EQ(part.ComputeAngle(1, 3, repeated, angle), -1);
}
