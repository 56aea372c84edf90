// Basic triangles, edges and nodes: interference levels, closest edges and triangles.
#include "VyrQelBasicEdge.h"
#include "VyrQelBasicNode.h"
#include "VyrQelBasicTria.h"
#include "VyrQelManagerBasicTria.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();
}

TEST(BasicTria, TellsCrossingNearAndApartTriangles)
{
  const double a[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  VyrQelBasicTria base;
  base.Initialize(a[0], a[1], a[2], nullptr, 1);
  struct Case
  {
    double c[3][3];
    double tolerance;
    int expected;
    int shared = 0;
  };
  const Case cases[] = {
    {{{0.5, 0.5, -1}, {0.5, 0.5, 1}, {1.5, 0.2, 1}}, 0.1, 2},   // pierces the base
    {{{0.5, 0.5, 0.05}, {1, 0.5, 0.5}, {0.5, 1, 0.5}}, 0.1, 1},  // a corner just above it
    {{{0.5, 0.5, 0.05}, {1, 0.5, 0.5}, {0.5, 1, 0.5}}, 0.0, 0},  // same, no tolerance
    // Same again between elements with a node in common: only their sides count, and they are far.
    {{{0.5, 0.5, 0.05}, {1, 0.5, 0.5}, {0.5, 1, 0.5}}, 0.1, 0, 1},
    {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, 0.1, 0},                 // far away
    {{{0, 0, 0.5}, {2, 0, 0.5}, {0, 2, 0.5}}, 1.0, 1},          // parallel, 0.5 above
    {{{0, 0, 0.5}, {2, 0, 0.5}, {0, 2, 0.5}}, 0.4, 0},
    {{{0, 0, 0}, {2, 0, 0}, {1, -1, 0}}, 0.0, 2},               // touching along a side
    // Boxes apart along x, yet a side within the tolerance: still near.
    {{{2.05, 0, 0}, {2.05, 1, 0}, {2.05, 0, 1}}, 0.1, 1},
  };
  for (const Case& c : cases)
  {
    VyrQelBasicTria other;
    other.Initialize(c.c[0], c.c[1], c.c[2], nullptr, 1);
    EXPECT_EQ(base.InterBasicTria(&other, c.tolerance, c.shared), c.expected)
      << c.c[0][0] << " " << c.c[0][2] << " " << c.tolerance << " " << c.shared;
  }
  EXPECT_EQ(base.InterBasicTria(nullptr, 0.1, 0), 0);
  const float* box = base.GetBox();
  EXPECT_FLOAT_EQ(box[0], 0);
  EXPECT_FLOAT_EQ(box[3], 2);
  EXPECT_FLOAT_EQ(box[4], 2);
  EXPECT_GT(base.GetNormal()[2], 0.0);
}

TEST(BasicTria, BlocksOfAThousandAndAFreeListThatHandsBackTheLastFreed)
{
  VyrQelManagerBasicTria manager;
  VyrQelBasicTria* first = manager.Allocate();
  ASSERT_NE(first, nullptr);
  // The rest of the first block follows it in memory; the 1001st comes from a new block.
  VyrQelBasicTria* last = first;
  for (int i = 1; i < 1000; ++i)
    last = manager.Allocate();
  EXPECT_EQ(last, first + 999);
  VyrQelBasicTria* next = manager.Allocate();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next < first || next > first + 999);
  manager.Free(last);
  EXPECT_EQ(manager.Allocate(), last);
  manager.Free(nullptr);
  manager.FreeAll();
}

TEST(BasicNode, FindsTheClosestEdgeSeenSquarely)
{
  const double p[3] = {1, 1, 0};
  const double e[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0}};
  VyrQelBasicNode node(p, 1.0);
  VyrQelBasicNode n0(e[0], 1), n1(e[1], 1), n2(e[2], 1), n3(e[3], 1);
  VyrQelBasicEdge lower(&n0, &n1);
  VyrQelBasicEdge upper(&n2, &n3);
  VyrQelBasicEdge* edges[] = {&upper, &lower};
  VyrQelBasicEdge* closest = nullptr;
  double distance = 0;
  node.GetClosestEdge(2, edges, 30.0, closest, distance, nullptr);
  EXPECT_EQ(closest, &lower);
  EXPECT_DOUBLE_EQ(distance, 1.0);

  // Seen from far beyond its end, an edge is out of the cone.
  const double beyond[3] = {10, 1, 0};
  VyrQelBasicNode far(beyond, 1.0);
  EXPECT_EQ(far.DistanceToEdge(&lower, 30.0, nullptr), kLargest);
  // A direction along which the edge does not run rules it out.
  const double across[3] = {0, 1, 0};
  EXPECT_EQ(node.DistanceToEdge(&lower, 30.0, across), kLargest);
  // An edge of no length is measured to its end.
  VyrQelBasicEdge point(&n1, &n1);
  EXPECT_DOUBLE_EQ(node.DistanceToEdge(&point, 30.0, nullptr), std::sqrt(2.0));
  // So is one whose two ends lie closer than the rounding of a length: no direction to divide by.
  const double nearly[3] = {2, 1e-9, 0};
  VyrQelBasicNode n4(nearly, 1);
  VyrQelBasicEdge tiny(&n1, &n4);
  EXPECT_DOUBLE_EQ(node.DistanceToEdge(&tiny, 30.0, across), std::sqrt(2.0));
  // An edge ending at the node is not a neighbour.
  VyrQelBasicEdge own(&node, &n1);
  EXPECT_EQ(node.DistanceToEdge(&own, 30.0, nullptr), kLargest);
}

TEST(BasicEdge, FindsTheClosestEdgeSharingNoEnd)
{
  const double c[5][3] = {{0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {2, 5, 0}, {4, 3, 0}};
  VyrQelBasicNode n0(c[0], 1), n1(c[1], 1), n2(c[2], 1), n3(c[3], 1), n4(c[4], 1);
  VyrQelBasicEdge base(&n0, &n1);
  VyrQelBasicEdge near(&n2, &n3);
  VyrQelBasicEdge touching(&n1, &n4);
  VyrQelBasicEdge* edges[] = {&touching, &near, &base};
  VyrQelBasicEdge* closest = nullptr;
  double distance = 0;
  int end = -1;
  base.GetClosestEdge(3, edges, closest, distance, end);
  EXPECT_EQ(closest, &near);
  EXPECT_NEAR(distance, 1.0, 1e-12);
}

TEST(BasicNode, FindsTheClosestTriangleFacingIt)
{
  const double t[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  VyrQelBasicTria tria;
  tria.Initialize(t[0], t[1], t[2], nullptr, 1);
  VyrQelBasicTria* trias[] = {&tria};
  const double above[3] = {0.5, 0.5, 0.3};
  VyrQelBasicNode node(above, 1.0);
  node.GetNormal()[2] = 1.0;
  VyrQelBasicTria* closest = nullptr;
  double distance = 0;
  node.GetClosestTria(1, trias, 30.0, closest, distance);
  EXPECT_EQ(closest, &tria);
  EXPECT_NEAR(distance, 0.3, 1e-12);
  // A node whose normal lies in the triangle's plane does not face it.
  VyrQelBasicNode sideways(above, 1.0);
  sideways.GetNormal()[0] = 1.0;
  sideways.GetClosestTria(1, trias, 30.0, closest, distance);
  EXPECT_EQ(closest, nullptr);
  EXPECT_EQ(distance, kLargest);
}
