// The front mesher's measures give the angles, qualities and heights of plane geometry.
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGeometry.h"
#include "VyrQelF2DPoint.h"
#include "VyrQelF2DQuad.h"
#include "VyrQelF2DTriangle.h"

#include <cfloat>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Points with the normal +z, owned by the fixture.
class Points
{
public:
  VyrQelF2DPoint* At(double x, double y, double z = 0.0)
  {
    VyrQelF2DPoint& point = _points.emplace_back();
    const double xyz[3] = {x, y, z};
    point.SetCoordinates(xyz);
    point.Normal[2] = 1.0;
    point.Size = 1.0f;
    return &point;
  }

private:
  std::deque<VyrQelF2DPoint> _points;
};
}  // namespace

TEST(F2DGeometry, AnglesAboutTheNormal)
{
  Points points;
  VyrQelF2DPoint* o = points.At(0.0, 0.0);
  VyrQelF2DPoint* east = points.At(1.0, 0.0);
  VyrQelF2DPoint* north = points.At(0.0, 1.0);
  VyrQelF2DPoint* west = points.At(-1.0, 0.0);
  EXPECT_NEAR(VyrQelF2DGeometry::SignedAngle(o, east, north, 0), 90.0, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::SignedAngle(o, north, east, 0), 270.0, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::SignedAngle(o, north, east, 1), -90.0, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::TangentAngle(o, east, north), 90.0, 1e-9);
  EXPECT_NEAR(VyrQelF2DGeometry::TangentAngle(o, east, west), 180.0, 1e-9);
  EXPECT_NEAR(VyrQelF2DGeometry::AngleRatio(o, east, north), 1.0, 1e-12);
  // Coincident points have no angle, which the front takes as a full turn.
  EXPECT_EQ(VyrQelF2DGeometry::SignedAngle(o, o, north, 0), 0.0);
  EXPECT_EQ(VyrQelF2DGeometry::FrontAngle(o, o, o), 360.0);
}

// A corner across a crease: the point at the corner carries the normal of a wall, so that one side
// runs along that normal and its projection all but vanishes. The sides are a few millimetres long,
// so that the rounding left in that projection is above the plain threshold; it is no angle. Taken
// for one, it made the front close a reflex corner with one inverted triangle.
TEST(F2DGeometry, ASideAlongTheNormalGivesNoTangentAngle)
{
  Points points;
  VyrQelF2DPoint* o = points.At(0.0, 0.0);
  VyrQelF2DPoint* along = points.At(0.0, 1.89, -0.188);
  VyrQelF2DPoint* across = points.At(6.667, 0.0);
  for (VyrQelF2DPoint* p : {o, along})
  {
    p->Normal[0] = -1.0;
    p->Normal[1] = 0.0;
    p->Normal[2] = -1e-7;
  }
  across->Normal[1] = 0.197;
  across->Normal[2] = 0.980;
  EXPECT_EQ(VyrQelF2DGeometry::TangentAngle(o, along, across), 360.0);
  EXPECT_EQ(VyrQelF2DGeometry::FrontAngle(o, along, across), 360.0);
  // A true angle between long sides is still measured.
  VyrQelF2DPoint* flat = points.At(0.0, 0.0);
  VyrQelF2DPoint* far = points.At(50.0, 0.0);
  VyrQelF2DPoint* up = points.At(50.0, 1e-3);
  EXPECT_NEAR(VyrQelF2DGeometry::TangentAngle(flat, far, up), std::atan2(1e-3, 50.0) * 57.29577951308232,
              1e-6);
}

TEST(F2DGeometry, AFlatSquareIsAPerfectQuadrangle)
{
  Points points;
  VyrQelF2DQuad square;
  square.P[0] = points.At(0.0, 0.0);
  square.P[1] = points.At(1.0, 0.0);
  square.P[2] = points.At(1.0, 1.0);
  square.P[3] = points.At(0.0, 1.0);
  EXPECT_NEAR(VyrQelF2DGeometry::QuadMinAngleRatio(square.P, 3), 1.0, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::QuadMeanAngleRatio(square.P, 3), 1.0, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::QuadNormalAlignment(square), 1.0, 1e-12);
  EXPECT_EQ(VyrQelF2DGeometry::QuadFoldAngle(square), 0.0);

  // A rhombus of 54 degrees has corner ratios 0.6 and is refused by the shape code 3.
  VyrQelF2DQuad rhombus;
  const double a = 54.0 / 57.29577951308232;
  rhombus.P[0] = points.At(0.0, 0.0);
  rhombus.P[1] = points.At(1.0, 0.0);
  rhombus.P[2] = points.At(1.0 + std::cos(a), std::sin(a));
  rhombus.P[3] = points.At(std::cos(a), std::sin(a));
  EXPECT_EQ(VyrQelF2DGeometry::QuadMinAngleRatio(rhombus.P, 3), 0.0);
  EXPECT_NEAR(VyrQelF2DGeometry::QuadMinAngleRatio(rhombus.P, 0), 0.6, 1e-9);

  // One corner lifted: the normals at opposite corners part by 60 and 54.7 degrees.
  VyrQelF2DQuad lifted = square;
  lifted.P[3] = points.At(0.0, 1.0, 1.0);
  EXPECT_NEAR(VyrQelF2DGeometry::QuadFoldAngle(lifted), 60.0, 1e-9);
}

TEST(F2DGeometry, TrianglesHeightsAndCrossings)
{
  Points points;
  const double h = std::sqrt(3.0) / 2.0;
  VyrQelF2DTriangle equilateral(points.At(0.0, 0.0), points.At(1.0, 0.0), points.At(0.5, h));
  EXPECT_NEAR(VyrQelF2DGeometry::TriangleShapeQuality(equilateral), 1.0, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::TriangleNormalAlignment(equilateral), 1.0, 1e-12);

  VyrQelF2DFrontNode above(points.At(0.5, 0.3, 2.0));
  VyrQelF2DFrontNode aside(points.At(3.0, 0.3, 2.0));
  EXPECT_DOUBLE_EQ(VyrQelF2DGeometry::HeightAboveTriangle(equilateral, &above), 2.0);
  EXPECT_EQ(VyrQelF2DGeometry::HeightAboveTriangle(equilateral, &aside), DBL_MAX);

  VyrQelF2DFrontNode below(points.At(0.5, 0.3, -2.0));
  const VyrQelF2DFrontEdge through(&above, &below);
  EXPECT_EQ(VyrQelF2DGeometry::EdgeCrossesTriangle(equilateral, &through, 0), 1);
  VyrQelF2DFrontNode inPlaneA(points.At(-1.0, 0.3));
  VyrQelF2DFrontNode inPlaneB(points.At(2.0, 0.3));
  const VyrQelF2DFrontEdge inPlane(&inPlaneA, &inPlaneB);
  EXPECT_EQ(VyrQelF2DGeometry::EdgeCrossesTriangle(equilateral, &inPlane, 0), 0);
  VyrQelF2DFrontNode corner(equilateral.P[0]);
  const VyrQelF2DFrontEdge fromCorner(&corner, &above);
  EXPECT_EQ(VyrQelF2DGeometry::EdgeCrossesTriangle(equilateral, &fromCorner, 0), 0);
}

// A distance in sizes: the length over the geometric mean of the two points' sizes; without a
// point or a size there is none.
TEST(F2DGeometry, ADistanceInSizesIsTheLengthOverTheMeanSize)
{
  Points points;
  VyrQelF2DPoint* a = points.At(0.0, 0.0);
  VyrQelF2DPoint* b = points.At(6.0, 8.0);
  a->Size = 2.0f;
  b->Size = 8.0f;
  EXPECT_NEAR(VyrQelF2DGeometry::NormalizedDistance(a, b), 2.5, 1e-12);
  EXPECT_NEAR(VyrQelF2DGeometry::NormalizedDistance(b, a), 2.5, 1e-12);
  EXPECT_EQ(VyrQelF2DGeometry::NormalizedDistance(a, nullptr), 0.0);
  b->Size = 0.0f;
  EXPECT_EQ(VyrQelF2DGeometry::NormalizedDistance(a, b), 0.0);
}

// The searches for the lowest node over a triangle and the lowest triangle under a node skip the foot
// of what lies no lower than the best so far; they must pick what a plain scan of every height picks,
// the first of equal heights included.
TEST(F2DGeometry, LowestSearchesAgreeWithPlainHeights)
{
  Points points;
  const double h = std::sqrt(3.0) / 2.0;
  std::deque<VyrQelF2DTriangle> triangles;
  triangles.emplace_back(points.At(0.0, 0.0), points.At(1.0, 0.0), points.At(0.5, h));
  triangles.emplace_back(points.At(0.0, 0.0, 0.5), points.At(1.0, 0.0, 0.5), points.At(0.5, h, 0.5));
  triangles.emplace_back(points.At(0.0, 0.0, -1.0), points.At(1.0, 0.0, -1.0), points.At(0.5, h, -1.0));
  triangles.emplace_back(points.At(2.0, 0.0), points.At(3.0, 0.0), points.At(2.5, h));
  triangles.emplace_back(points.At(0.0, 0.0, 3.0), points.At(1.0, 0.0, 3.0), points.At(2.0, 0.0, 3.0));

  std::deque<VyrQelF2DFrontNode> nodes;
  const double places[][3] = {{0.5, 0.3, 2.0},  {3.0, 0.3, 2.0},  {0.5, 0.3, 1.0}, {0.4, 0.2, 1.0},
                              {0.5, 0.3, -1.0}, {2.5, 0.3, 0.25}, {0.5, 0.3, 0.2}, {9.0, 9.0, 0.1},
                              {0.5, 0.3, 0.8},  {0.5, 0.3, 0.2},  {0.4, 0.2, 0.0}, {0.5, 0.3, 0.0},
                              {0.4, 0.2, 0.0}};
  for (const auto& xyz : places)
    nodes.emplace_back(points.At(xyz[0], xyz[1], xyz[2]));
  nodes.emplace_back(triangles[0].P[1]);
  std::vector<VyrQelF2DFrontNode*> nodeList;
  for (VyrQelF2DFrontNode& node : nodes)
    nodeList.push_back(&node);
  std::vector<VyrQelF2DTriangle*> triangleList;
  for (VyrQelF2DTriangle& triangle : triangles)
    triangleList.push_back(&triangle);

  for (VyrQelF2DTriangle* triangle : triangleList)
  {
    VyrQelF2DFrontNode* expected = nullptr;
    double lowest = DBL_MAX;
    for (VyrQelF2DFrontNode* node : nodeList)
    {
      const bool corner =
          node->Point == triangle->P[0] || node->Point == triangle->P[1] || node->Point == triangle->P[2];
      const double height = VyrQelF2DGeometry::HeightAboveTriangle(*triangle, node);
      if (!corner && height < lowest)
      {
        lowest = height;
        expected = node;
      }
      // Below the bound the height itself; otherwise the largest double.
      for (const double bound : {DBL_MAX, 0.3, 1.0, height})
        EXPECT_EQ(VyrQelF2DGeometry::HeightBelow(*triangle, node, bound), height < bound ? height : DBL_MAX);
    }
    VyrQelF2DFrontNode* closest = nullptr;
    double distance = 0.0;
    VyrQelF2DGeometry::ClosestNodeAboveTriangle(*triangle, static_cast<int>(nodeList.size()), nodeList.data(),
                                                closest, distance);
    EXPECT_EQ(closest, expected);
    EXPECT_EQ(distance, lowest);
  }

  for (VyrQelF2DFrontNode* node : nodeList)
  {
    VyrQelF2DTriangle* expected = nullptr;
    double lowest = DBL_MAX;
    for (VyrQelF2DTriangle* triangle : triangleList)
    {
      const double height = VyrQelF2DGeometry::HeightAboveTriangle(*triangle, node);
      if (height < lowest)
      {
        lowest = height;
        expected = triangle;
      }
    }
    VyrQelF2DTriangle* closest = nullptr;
    double distance = 0.0;
    VyrQelF2DFrontNode::FindClosestTriangle(node, static_cast<int>(triangleList.size()), triangleList.data(),
                                            closest, distance);
    EXPECT_EQ(closest, expected);
    EXPECT_EQ(distance, lowest);
  }
}

// A foot on a side or a corner of the triangle lies on it and has its height; a foot a hair off a
// side, past any corner, has none.
TEST(F2DGeometry, AFootOnTheSidesOfATriangleHasItsHeight)
{
  Points points;
  VyrQelF2DTriangle triangle(points.At(0.0, 0.0), points.At(1.0, 0.0), points.At(0.0, 1.0));
  const double off = 1e-12;
  const double cases[][3] = {
      // x, y, the height (-1: none)
      {0.5, 0.0, 2.0},   {0.0, 0.5, 2.0},        {0.5, 0.5, 2.0},        {0.0, 0.0, 2.0},
      {1.0, 0.0, 2.0},   {0.0, 1.0, 2.0},        {0.25, 0.25, 2.0},      {0.5, -off, -1.0},
      {-off, 0.5, -1.0}, {0.5, 0.5 + off, -1.0}, {1.0 + off, 0.0, -1.0}, {0.0, 1.0 + off, -1.0},
  };
  for (const auto& [x, y, height] : cases)
  {
    VyrQelF2DFrontNode node(points.At(x, y, 2.0));
    const double expected = height < 0.0 ? DBL_MAX : height;
    EXPECT_EQ(VyrQelF2DGeometry::HeightAboveTriangle(triangle, &node), expected) << x << " " << y;
    EXPECT_EQ(VyrQelF2DGeometry::HeightBelow(triangle, &node, 3.0), expected) << x << " " << y;
  }
}
