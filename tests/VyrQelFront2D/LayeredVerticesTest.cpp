// The layered placement of the new corners of a quadrangle on the plate: sharp corners close on the
// next nodes, a straight front rises by the mesh size, and a sharp corner at the border lowers its
// row; the circle construction and the move that the support's border stops.
#include "FrontFixtures.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DPoint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kSize = 10.0;

using FrontFixtures::PlateSupport;

// An open chain of front nodes on the plate and the edges between them; the edge A-B is edge
// `middle`, with two edges before and after it. The plate lies in z = 0 with its normal +z, so an
// edge along +x has its inward direction +y.
struct Chain
{
  std::vector<std::unique_ptr<VyrQelF2DPoint>> points;
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> nodes;
  std::vector<std::unique_ptr<VyrQelF2DFrontEdge>> edges;
  VyrQelF2DFrontComp component{1};

  Chain(VyrQelTessSupport* support, const std::vector<std::array<double, 2>>& positions)
  {
    for (const auto& xy : positions)
    {
      const double xyz[3] = {xy[0], xy[1], 0.0};
      VyrQel2DPointOnSupport located(support, xyz);
      EXPECT_EQ(located.LocateOnSupport(nullptr, 0), S_OK);
      points.push_back(std::make_unique<VyrQelF2DPoint>(nullptr, &located, kSize, nullptr));
      nodes.push_back(std::make_unique<VyrQelF2DFrontNode>(points.back().get()));
      nodes.back()->FrontAngle = 180.0;
    }
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
      edges.push_back(std::make_unique<VyrQelF2DFrontEdge>(nodes[i].get(), nodes[i + 1].get(), &component,
                                                           static_cast<int>(i) + 1));
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
      edges[i]->Previous = i > 0 ? edges[i - 1].get() : nullptr;
      edges[i]->Next = i + 1 < edges.size() ? edges[i + 1].get() : nullptr;
    }
  }
  ~Chain()
  {
    for (auto& edge : edges)
      edge->Previous = edge->Next = nullptr;
  }
  VyrQelF2DFrontNode* Node(int i) { return nodes[static_cast<std::size_t>(i)].get(); }
  VyrQelF2DFrontEdge* Edge(int i) { return edges[static_cast<std::size_t>(i)].get(); }
};

// Six nodes 10 apart along y = 10 from x = 20: A and B are nodes 2 and 3.
std::vector<std::array<double, 2>> Straight()
{
  return {{{20.0, 10.0}}, {{30.0, 10.0}}, {{40.0, 10.0}}, {{50.0, 10.0}}, {{60.0, 10.0}}, {{70.0, 10.0}}};
}

void ExpectAt(const VyrQelF2DPoint& point, double x, double y, double tolerance = 1e-6)
{
  EXPECT_NEAR(point.GetCoordinates()[0], x, tolerance);
  EXPECT_NEAR(point.GetCoordinates()[1], y, tolerance);
}

void ExpectAt(const VyrQelF2DPoint& point, const VyrQelF2DFrontNode* node)
{
  ExpectAt(point, node->Point->GetCoordinates()[0], node->Point->GetCoordinates()[1]);
}
}  // namespace

TEST(F2DLayeredVertices, AStraightFrontRisesByTheMeshSize)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  Chain chain(support.get(), Straight());
  VyrQelF2DFrontEdge* edge = chain.Edge(2);
  VyrQelF2DPoint pointC(*edge->End->Point);
  VyrQelF2DPoint pointD(*edge->Start->Point);
  int kind = 4;
  ASSERT_EQ(edge->ComputeLayeredVertices(kind, &pointC, &pointD, kSize), 0);
  ExpectAt(pointD, 40.0, 20.0);
  ExpectAt(pointC, 50.0, 20.0);
  EXPECT_EQ(pointC.Level, 1);
  EXPECT_EQ(pointD.Level, 1);
  EXPECT_NEAR(pointC.Size, kSize, 1e-5);
}

TEST(F2DLayeredVertices, SharpCornersCloseOnTheNextNodes)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  struct Case
  {
    const char* name;
    double angleA, angleB;
    std::int16_t level;
    int nodeD, nodeC;  // the chain nodes that D and C take; -1 for the plain offset
  };
  // Both ends acute at one level: D on the node before A, C stays on B. The end with the
  // smaller angle decides which side closes.
  const Case cases[] = {
      {"both at 50 degrees", 50.0, 50.0, 1, 1, 3},
      {"A at 50, B at 100", 50.0, 100.0, 1, 1, 4},
      {"B at 50, A at 100", 100.0, 50.0, 1, 1, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Chain chain(support.get(), Straight());
    for (auto& point : chain.points)
      point->Level = c.level;
    VyrQelF2DFrontEdge* edge = chain.Edge(2);
    edge->Start->FrontAngle = c.angleA;
    edge->End->FrontAngle = c.angleB;
    VyrQelF2DPoint pointC(*edge->End->Point);
    VyrQelF2DPoint pointD(*edge->Start->Point);
    int kind = 4;
    ASSERT_EQ(edge->ComputeLayeredVertices(kind, &pointC, &pointD, kSize), 0);
    if (c.angleA <= c.angleB)
    {
      ExpectAt(pointD, chain.Node(c.nodeD));
      ExpectAt(pointC, chain.Node(c.nodeC));
    }
    else
    {
      // U = B: X is C on the node after B, and Y is D on the node before A.
      ExpectAt(pointC, chain.Node(4));
      ExpectAt(pointD, chain.Node(1));
    }
  }
}

TEST(F2DLayeredVertices, ASharpCornerAtTheBorderLowersTheRow)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  for (const double angle : {80.0, 90.0})
  {
    SCOPED_TRACE(angle);
    // The front turns by `angle` at A = (40, 10): the node before A lies 10 away at that angle.
    const double turn = angle / 180.0 * kPi;
    const double ux = 40.0 + kSize * std::cos(turn);
    const double uy = 10.0 + kSize * std::sin(turn);
    Chain chain(support.get(), {{{ux, uy + kSize}}, {{ux, uy}}, {{40.0, 10.0}}, {{50.0, 10.0}}, {{60.0, 10.0}},
                                {{70.0, 10.0}}});
    VyrQelF2DFrontEdge* edge = chain.Edge(2);
    edge->Start->FrontAngle = angle;
    VyrQelF2DPoint pointC(*edge->End->Point);
    VyrQelF2DPoint pointD(*edge->Start->Point);
    int kind = 4;
    ASSERT_EQ(edge->ComputeLayeredVertices(kind, &pointC, &pointD, kSize), 0);
    ExpectAt(pointD, chain.Node(1));
    // Below 90 degrees C stands tan(angle / 2) of a size above B; at 90 the rule does not apply and
    // C rises by the full size.
    ExpectAt(pointC, 50.0, 10.0 + (angle < 90.0 ? 0.8390996311772799 : 1.0) * kSize, 1e-5);
  }
}

TEST(F2DLayeredVertices, AnEndWithoutTwoNeighboursLeavesTheCornersAlone)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  Chain chain(support.get(), Straight());
  VyrQelF2DFrontEdge* edge = chain.Edge(1);  // A has one edge before it only
  VyrQelF2DPoint pointC(*edge->End->Point);
  VyrQelF2DPoint pointD(*edge->Start->Point);
  int kind = 4;
  EXPECT_EQ(edge->ComputeLayeredVertices(kind, &pointC, &pointD, kSize), -1);
  ExpectAt(pointC, edge->End);
  ExpectAt(pointD, edge->Start);
}

TEST(F2DLayeredVertices, APositionIsWhereTwoCirclesTouchTheOffsetWithoutOneOrFoundBySearch)
{
  // The circle of radius 5 about the origin through P1, P0, P2; at a concave angle the point sits
  // 2 outside it, and 3 from Q, which lies 10 from the centre: the circles touch at (0, 7).
  auto free = [](double x, double y) {
    VyrQelF2DPoint point;
    const double xyz[3] = {x, y, 0.0};
    point.SetCoordinates(xyz);
    point.Normal[2] = 1.0;
    return point;
  };
  const VyrQelF2DPoint p0 = free(0.0, 5.0);
  const VyrQelF2DPoint p1 = free(5.0, 0.0);
  const VyrQelF2DPoint p2 = free(-5.0, 0.0);
  const VyrQelF2DPoint q = free(0.0, 10.0);
  const double direction[3] = {0.0, 1.0, 0.0};
  double position[3] = {0.0, 0.0, 0.0};
  double height = 2.0;
  double distance = 3.0;
  EXPECT_EQ(VyrQelF2DFrontEdge::ComputePosition(&p0, &p1, &p2, &q, 200.0, direction, kSize, position, height,
                                                distance),
            1);
  EXPECT_NEAR(position[0], 0.0, 1e-9);
  EXPECT_NEAR(position[1], 7.0, 1e-9);

  // Targets of -1 become the mesh size and are handed back.
  height = -1.0;
  distance = -1.0;
  VyrQelF2DFrontEdge::ComputePosition(&p0, &p1, &p2, &q, 200.0, direction, kSize, position, height, distance);
  EXPECT_EQ(height, kSize);
  EXPECT_EQ(distance, kSize);

  // Without a solution the point is the plain offset from P0 along the direction: P1, P0, P2 on a
  // line have no circle, and a Q 20 from the centre is out of reach of the circle of radius 7.
  const double slanted[3] = {1.0, 1.0, 0.0};
  const VyrQelF2DPoint p1Aligned = free(0.0, 0.0);
  const VyrQelF2DPoint p2Aligned = free(0.0, 10.0);
  const VyrQelF2DPoint far = free(0.0, 20.0);
  const VyrQelF2DPoint* const nowhere[][3] = {{&p1Aligned, &p2Aligned, &q}, {&p1, &p2, &far}};
  for (const auto& points : nowhere)
  {
    height = 2.0;
    distance = 3.0;
    EXPECT_EQ(VyrQelF2DFrontEdge::ComputePosition(&p0, points[0], points[1], points[2], 200.0, slanted, kSize,
                                                  position, height, distance),
              -1);
    EXPECT_NEAR(position[0], std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(position[1], 5.0 + std::sqrt(2.0), 1e-9);
  }

  // With Q at the centre every point of the circle of radius 3 is a solution at a convex angle:
  // the search moves the start point P0 + 2 (1, -1) / sqrt(2) radially onto that circle.
  const VyrQelF2DPoint centre = free(0.0, 0.0);
  const double inward[3] = {1.0, -1.0, 0.0};
  height = 2.0;
  distance = 3.0;
  EXPECT_EQ(VyrQelF2DFrontEdge::ComputePosition(&p0, &p1, &p2, &centre, 120.0, inward, kSize, position,
                                                height, distance),
            1);
  const double startX = std::sqrt(2.0);
  const double startY = 5.0 - std::sqrt(2.0);
  const double radial = 3.0 / std::hypot(startX, startY);
  EXPECT_NEAR(position[0], startX * radial, 1e-6);
  EXPECT_NEAR(position[1], startY * radial, 1e-6);
}

TEST(F2DLayeredVertices, AMoveThatTheBorderStopsEndsInSpace)
{
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  Chain chain(support.get(), {{{99.8, 10.0}}, {{99.8, 20.0}}});
  VyrQelF2DPoint point(*chain.points[0]);
  const double outward[3] = {1.0, 0.0, 0.0};
  const double inward[3] = {-2.0, 0.0, 0.0};
  const double none[3] = {0.0, 0.0, 0.0};
  EXPECT_EQ(VyrQelF2DFrontEdge::PlacePoint(nullptr, chain.points[0].get(), outward, 5.0), 0);
  EXPECT_EQ(VyrQelF2DFrontEdge::PlacePoint(&point, chain.points[0].get(), outward, 0.0), -1);
  EXPECT_EQ(VyrQelF2DFrontEdge::PlacePoint(&point, chain.points[0].get(), none, 5.0), -2);
  // Inside the plate the move runs on the support; the direction is normalised.
  EXPECT_EQ(VyrQelF2DFrontEdge::PlacePoint(&point, chain.points[0].get(), inward, 5.0), 1);
  ExpectAt(point, 94.8, 10.0);
  // Across its border at x = 100 the support stops it after 0.2; put 5 out in space and located,
  // it comes back onto the plate's border, still within a tenth of the distance: -3.
  EXPECT_EQ(VyrQelF2DFrontEdge::PlacePoint(&point, chain.points[0].get(), outward, 5.0), -3);
  EXPECT_GE(point.GetCoordinates()[0], 99.8 - 1e-9);
  EXPECT_LE(point.GetCoordinates()[0], 100.0 + 1e-9);
  EXPECT_NEAR(point.GetCoordinates()[1], 10.0, 1e-9);
}

TEST(F2DLayerVertices, RowsBeyondTheFourthTakeTheLastLayerSize)
{
  // A loop of six layers keeps four sizes: the row that would use the fifth or sixth uses the
  // fourth.
  std::unique_ptr<VyrQelTessSupport> support = PlateSupport();
  ASSERT_NE(support, nullptr);
  Chain chain(support.get(), Straight());
  chain.component.LayerCount = 6;
  const float sizes[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  std::copy(sizes, sizes + 4, chain.component.LayerSizes);
  for (auto& point : chain.points)
    point->Level = -1;
  VyrQelF2DFrontEdge* edge = chain.Edge(2);
  VyrQelF2DPoint pointC(*edge->End->Point);
  VyrQelF2DPoint pointD(*edge->Start->Point);
  ASSERT_EQ(edge->ComputeLayerVertices(1, &pointC, &pointD, kSize), 0);
  EXPECT_EQ(pointC.Level, 0);
  ExpectAt(pointC, 50.0, 14.0);
}
