// A front built from boundary loops is a ring of edges around the region to mesh, its nodes know
// their sizes and angles, and it tells loops that touch.
#include "FrontFixtures.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DPoint.h"

#include <array>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

using FrontFixtures::Boundary;

namespace
{
const std::vector<std::array<double, 2>> kOuter = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}};
}  // namespace

TEST(F2DFront, LoopsBecomeRingsAndTheLongestComesFirst)
{
  Boundary boundary;
  boundary.AddLoop({{1.5, 1.5}, {1.5, 2.5}, {2.5, 2.5}, {2.5, 1.5}}, 1);  // a hole, clockwise
  boundary.AddLoop(kOuter, 2);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  EXPECT_EQ(front.NodeCount, 12);
  EXPECT_EQ(front.EdgeCount, 12);
  ASSERT_EQ(front.CompCount, 2);
  EXPECT_EQ(front.FirstComp->Identifier, 1);  // the outer loop is longer
  EXPECT_EQ(front.FirstComp->EdgeCount, 8);

  // Walking the ring comes back to its start, and every node has valence 2.
  const VyrQelF2DFrontEdge* edge = front.FirstComp->FirstEdge;
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(edge->Next->Previous, edge);
    EXPECT_EQ(edge->End, edge->Next->Start);
    edge = edge->Next;
  }
  EXPECT_EQ(edge, front.FirstComp->FirstEdge);
  for (const VyrQelF2DFrontNode* node = front.FirstNode; node; node = node->Next)
    EXPECT_EQ(node->Valence, 2);

  double minimum = 0.0, maximum = 0.0, mean = 0.0;
  ASSERT_EQ(front.FirstComp->GetEdgeLengthStats(minimum, maximum, mean), S_OK);
  EXPECT_DOUBLE_EQ(mean, 2.0);
  EXPECT_EQ(front.CheckCrossing(&grid, nullptr, 0.0), VyrQelF2DNoContact);
}

TEST(F2DFront, NodeSizesAndAngles)
{
  Boundary boundary;
  boundary.AddLoop(kOuter, 2);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  ASSERT_EQ(front.ComputeNodesSizes(nullptr, 0.5f), 0);
  // The geometric mean of the mesh size and both edges.
  EXPECT_NEAR(front.FirstNode->Point->Size, std::cbrt(0.5 * 2.0 * 2.0), 1e-6);

  front.InitCoveredAngles();
  int corners = 0;
  for (const VyrQelF2DFrontNode* node = front.FirstNode; node; node = node->Next)
  {
    const bool corner = std::fabs(node->FrontAngle - 90.0) < 1e-9;
    EXPECT_TRUE(corner || std::fabs(node->FrontAngle - 180.0) < 1e-9) << node->FrontAngle;
    corners += corner ? 1 : 0;
    EXPECT_NEAR(node->CoveredAngle, 360.0 - node->FrontAngle, 1e-9);
  }
  EXPECT_EQ(corners, 4);
  EXPECT_NE(front.SelectEdge(&grid), nullptr);
}

TEST(F2DFront, LoopsThatComeCloseOrTouchAreTold)
{
  struct Case
  {
    const char* name;
    double z;       // height of the inner loop
    double bottom;  // its lower side
    VyrQelF2DCrossing expected;
  };
  const Case cases[] = {
      {"apart", 0.0, 0.5, VyrQelF2DNoContact},
      {"touching", 0.0, 0.0, VyrQelF2DTouching},
      // Its sides pass 0.3 over the outer loop's lower side, less than 0.2 of that side's length.
      {"passing close over", 0.3, -0.5, VyrQelF2DClose},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Boundary boundary;
    boundary.AddLoop(kOuter, 2);
    boundary.AddLoop({{1.0, c.bottom}, {1.0, c.bottom + 1.0}, {3.0, c.bottom + 1.0}, {3.0, c.bottom}}, 1,
                     c.z);
    VyrQelF2DFront front;
    VyrQelF2DGrid grid;
    ASSERT_EQ(boundary.Build(front, grid), 0);
    EXPECT_EQ(front.CheckCrossing(&grid, nullptr, 0.0), c.expected);
  }
}

TEST(F2DFront, ABadIndexFailsTheBuild)
{
  Boundary boundary;
  boundary.AddLoop(kOuter, 1);
  boundary.indices[2] = 17;
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  EXPECT_EQ(boundary.Build(front, grid), 1);
}

TEST(F2DFront, TheStepsAlongALoopToANodeAndNoneToANodeOffTheLoop)
{
  Boundary boundary;
  boundary.AddLoop({{1.5, 1.5}, {1.5, 2.5}, {2.5, 2.5}, {2.5, 1.5}}, 1);  // a hole, clockwise
  boundary.AddLoop(kOuter, 2);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  ASSERT_EQ(front.CompCount, 2);
  const VyrQelF2DFrontEdge* base = front.FirstComp->FirstEdge;
  ASSERT_EQ(front.FirstComp->EdgeCount, 8);

  // Forward, the edge k - 1 steps ahead ends at the k-th node of the ring; backward, the edge
  // (8 - k) % 8 steps behind starts there.
  const VyrQelF2DFrontEdge* edge = base;
  for (int k = 0; k < 8; ++k, edge = edge->Next)
  {
    EXPECT_EQ(base->IndexOfEnd(edge->Start), (k + 7) % 8) << k;
    EXPECT_EQ(base->IndexOfStart(edge->Start), (8 - k) % 8) << k;
  }

  // A node of the hole, or a node on no loop, is met by neither walk.
  const VyrQelF2DFrontEdge* hole = front.FirstComp->Next->FirstEdge;
  EXPECT_EQ(base->IndexOfEnd(hole->End), -1);
  EXPECT_EQ(base->IndexOfStart(hole->Start), -1);
  EXPECT_EQ(hole->IndexOfEnd(base->End), -1);
  EXPECT_EQ(hole->IndexOfEnd(hole->Next->End), 1);
  VyrQelF2DPoint loosePoint;
  VyrQelF2DFrontNode loose(&loosePoint);
  EXPECT_EQ(base->IndexOfEnd(&loose), -1);
  EXPECT_EQ(base->IndexOfStart(&loose), -1);

  // A hole node whose pivot edges are unknown is still told apart by the walk.
  VyrQelF2DFrontNode* pinned = hole->End;
  VyrQelF2DFrontEdge* incoming = pinned->Incoming;
  pinned->Incoming = nullptr;
  EXPECT_EQ(base->IndexOfEnd(pinned), -1);
  EXPECT_EQ(hole->IndexOfEnd(pinned), 0);
  pinned->Incoming = incoming;
}
