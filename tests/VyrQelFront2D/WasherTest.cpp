// The washers around holes: the fixed layouts of the circular washer's ring, the chains and marks
// that keep outer points of neighbouring washers apart, and the sides that face each other.
#include "FrontFixtures.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelF2DCircularHole.h"
#include "VyrQelF2DFront.h"
#include "VyrQelF2DFrontComp.h"
#include "VyrQelF2DFrontEdge.h"
#include "VyrQelF2DFrontNode.h"
#include "VyrQelF2DGrid.h"
#include "VyrQelF2DHole.h"
#include "VyrQelF2DOblongHole.h"
#include "VyrQelF2DPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A circular washer on a contour of n points of radius 1 about the origin, with n + 8 outer points
// counted but not placed.
std::unique_ptr<VyrQelF2DCircularHole> Ring(int n)
{
  auto washer = std::make_unique<VyrQelF2DCircularHole>();
  double xyz[VyrQelF2DHole::kMaxContour][3] = {};
  for (int i = 0; i < n && i < VyrQelF2DHole::kMaxContour; ++i)
  {
    xyz[i][0] = std::cos(2.0 * kPi * i / n);
    xyz[i][1] = -std::sin(2.0 * kPi * i / n);
  }
  EXPECT_EQ(washer->SetContour(n, nullptr, xyz, 1.0), S_OK);
  washer->OuterCount = n + 8;
  return washer;
}

// A washer built on the plate around a hole of 4 points on a circle of radius 0.5 about (x, y): a
// square of half-side 1.
std::unique_ptr<VyrQelF2DCircularHole> SquareWasher(VyrQel2DPointOnSupport& evaluator, double x, double y,
                                                    VyrQelF2DFrontNode** contourNodes = nullptr)
{
  auto made = std::make_unique<VyrQelF2DCircularHole>();
  double xyz[4][3] = {};
  for (int i = 0; i < 4; ++i)
  {
    xyz[i][0] = x + 0.5 * std::cos(kPi / 4.0 - kPi / 2.0 * i);
    xyz[i][1] = y + 0.5 * std::sin(kPi / 4.0 - kPi / 2.0 * i);
  }
  EXPECT_EQ(made->Build(&evaluator, 4, contourNodes, xyz, 1.0), S_OK);
  return made;
}

std::vector<int> Row(VyrQelF2DHole& washer, int side, bool outer)
{
  int buffer[VyrQelF2DHole::kMaxOuter];
  int count = 0;
  if (outer)
    washer.GetSideOuterPoints(side, count, buffer);
  else
    washer.GetSide(side, count, buffer);
  return std::vector<int>(buffer, buffer + std::max(count, 0));
}

std::vector<int> Spokes(VyrQelF2DHole& washer, int n, int& count)
{
  int* pairs = nullptr;
  washer.GetContourOuterPairs(n, count, pairs);
  std::vector<int> flat(pairs, pairs + 2 * std::max(count, 0));
  delete[] pairs;
  return flat;
}

// The plate support and a point located on it, by default at (20, 20), where the washers of a test
// start from.
struct PointOnPlate
{
  explicit PointOnPlate(double x = 20.0, double y = 20.0)
      : support(FrontFixtures::PlateSupport()),
        start{x, y, 0.0}
  {
    if (!support)
      return;
    point = VyrQel2DPointOnSupport(support.get(), start);
    located = point.LocateOnSupport(nullptr, 0);
  }

  std::unique_ptr<VyrQelTessSupport> support;
  const double start[3];
  VyrQel2DPointOnSupport point;
  HRESULT located = E_FAIL;
};

// Two square washers on the plate whose sides face each other, the left one about (20, 20) on contour
// nodes of its own and the right one about (x, y), with the outer and inner rows of their facing
// sides.
struct FacingWashers
{
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> nodes;
  VyrQelF2DFrontNode* contour[4] = {};
  std::unique_ptr<VyrQelF2DCircularHole> left;
  std::unique_ptr<VyrQelF2DCircularHole> right;
  int side = -1;
  int otherSide = -1;
  std::vector<int> outerA;
  std::vector<int> innerA;
  std::vector<int> outerB;
  std::vector<int> innerB;

  void Build(VyrQel2DPointOnSupport& evaluator, double x, double y)
  {
    for (VyrQelF2DFrontNode*& node : contour)
      node = nodes.emplace_back(std::make_unique<VyrQelF2DFrontNode>(nullptr)).get();
    left = SquareWasher(evaluator, 20.0, 20.0, contour);
    right = SquareWasher(evaluator, x, y);
    ASSERT_EQ(left->FindFacingSides(right.get(), 2.0, side, otherSide), 0);
    ASSERT_GE(side, 0);
    outerA = Row(*left, side, true);
    innerA = Row(*left, side, false);
    outerB = Row(*right, otherSide, true);
    innerB = Row(*right, otherSide, false);
    ASSERT_EQ(outerA.size(), 4u);
    ASSERT_EQ(outerB.size(), 4u);
  }
};

// A slot along x around (22, 20), its ends at contour positions 0 and 4.
constexpr double kSlot[8][3] = {{19, 20, 0}, {20, 21, 0}, {22, 21, 0}, {24, 21, 0},
                                {25, 20, 0}, {24, 19, 0}, {22, 19, 0}, {20, 19, 0}};
}  // namespace

TEST(F2DCircularWasher, EachEvenContourHasItsRingOfQuadranglesSpokesAndSides)
{
  struct Case
  {
    int n;
    int sideLength;  // of side 0
  };
  for (const Case& c : {Case{4, 4}, Case{6, 4}, Case{8, 6}, Case{12, 6}, Case{24, 9}})
  {
    SCOPED_TRACE(c.n);
    const std::unique_ptr<VyrQelF2DCircularHole> owned = Ring(c.n);
    VyrQelF2DCircularHole& washer = *owned;
    int count = 0;
    VyrQelF2DFrontNode** table = nullptr;
    EXPECT_EQ(washer.GetElementTable(count, table), 0);
    EXPECT_EQ(count, c.n + 4);
    delete[] table;
    int spokes = 0;
    Spokes(washer, c.n, spokes);
    EXPECT_EQ(spokes, c.n + 4);
    EXPECT_EQ(Row(washer, 0, true).size(), static_cast<std::size_t>(c.sideLength));
    // Every outer point but the square's corners lies on one side, each corner on two.
    std::size_t total = 0;
    for (int side = 0; side < 4; ++side)
      total += Row(washer, side, true).size();
    EXPECT_EQ(total, static_cast<std::size_t>(c.n + 8 + 4));
  }

  // Six points: corners 1, 2, 4, 5.
  std::unique_ptr<VyrQelF2DCircularHole> ownedSix = Ring(6);
  VyrQelF2DCircularHole& six = *ownedSix;
  int count = 0;
  EXPECT_EQ(Spokes(six, 6, count), (std::vector<int>{0, 12, 1, 13, 1, 1, 2, 2, 2, 4, 3, 5, 4, 6, 4, 8, 5, 9, 5, 11}));
  EXPECT_EQ(Row(six, 0, true), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Row(six, 3, true), (std::vector<int>{10, 11, 12, 13, 0}));
  EXPECT_EQ(Row(six, 0, false), (std::vector<int>{13, 1, 2, 4}));
  EXPECT_EQ(Row(six, 1, false), (std::vector<int>{2, 2, 3, 4, 8}));
  EXPECT_EQ(Row(six, 3, false), (std::vector<int>{9, 5, 0, 1, 1}));
  // Eight points: corners 1, 4, 5, 0, two pairs of neighbouring corners.
  std::unique_ptr<VyrQelF2DCircularHole> eight = Ring(8);
  EXPECT_EQ(Row(*eight, 2, false), (std::vector<int>{7, 5, 6, 7, 0, 14}));

  // An odd contour has no pattern; a side past the fourth none either.
  std::unique_ptr<VyrQelF2DCircularHole> ownedSeven = Ring(7);
  VyrQelF2DCircularHole& seven = *ownedSeven;
  EXPECT_EQ(Spokes(seven, 7, count).size(), 0u);
  EXPECT_EQ(count, 0);
  int buffer[VyrQelF2DHole::kMaxOuter];
  EXPECT_EQ(seven.GetSide(0, count, buffer), 0);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(six.GetSideOuterPoints(4, count, buffer), 1);
  EXPECT_EQ(count, 0);
  VyrQelF2DHole plain;
  EXPECT_EQ(plain.SetContour(3, nullptr, nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(plain.SetContour(25, nullptr, nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(plain.SetContour(4, nullptr, nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(plain.ContourCount, 0);
  EXPECT_EQ(plain.Size, -1.0);

  // A washer without a shape has no table, and no side to take a direction from.
  int pairCount = 5;
  int* pairs = buffer;
  EXPECT_EQ(plain.GetContourOuterPairs(4, pairCount, pairs), 1);
  EXPECT_EQ(pairCount, 0);
  EXPECT_EQ(pairs, nullptr);
  VyrQelF2DFrontNode** table = &six.ContourNodes[0];
  count = 5;
  EXPECT_EQ(plain.GetElementTable(count, table), 1);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(table, nullptr);
  count = 5;
  EXPECT_EQ(plain.GetSideOuterPoints(0, count, buffer), 1);
  EXPECT_EQ(count, -1);
  count = 5;
  EXPECT_EQ(plain.GetSide(0, count, buffer), 1);
  EXPECT_EQ(count, -1);
  double direction[3] = {1.0, 1.0, 1.0};
  EXPECT_EQ(plain.ComputeSideDirection(0, direction), 1);
  EXPECT_EQ(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 0.0);
  // Without a side there is no distance to it, nor to its corner line, whose foot is then nowhere.
  const double at[3] = {3.0, 0.0, 0.0};
  int segment = 5;
  EXPECT_EQ(plain.SignedDistanceToSide(0, at, 0, segment), 0.0);
  EXPECT_EQ(segment, -1);
  for (auto [washer, side] :
       {std::pair<VyrQelF2DHole*, int>{&plain, 0}, std::pair<VyrQelF2DHole*, int>{&six, 4}})
  {
    double foot[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(washer->SignedDistanceToCornerLine(side, at, foot), 0.0);
    for (const double coordinate : foot)
      EXPECT_EQ(coordinate, std::numeric_limits<double>::max());
  }
}

TEST(F2DWasher, ChainsJoinOuterPointsOfNeighbouringWashersAndIsolatedPointsGo)
{
  VyrQelF2DHole a;
  VyrQelF2DHole b;
  VyrQelF2DHole c;
  a.OuterCount = b.OuterCount = c.OuterCount = 4;
  ASSERT_EQ(a.LinkOuterPoints(0, &b, 2), 0);
  EXPECT_TRUE(a.IsChainedTo(0, &b));
  EXPECT_TRUE(b.IsChainedTo(2, &a));
  EXPECT_FALSE(a.IsChainedTo(1, &b));
  // A third washer joins the chain; the walk from any member meets the two others.
  ASSERT_EQ(c.LinkOuterPoints(3, &a, 0), 0);
  EXPECT_TRUE(c.IsChainedTo(3, &a));
  EXPECT_TRUE(c.IsChainedTo(3, &b));
  EXPECT_TRUE(b.IsChainedTo(2, &c));
  EXPECT_EQ(a.LinkOuterPoints(4, &b, 0), 1);  // outside the outer points
  // A free point joins a chain through a member: it follows that member, before the member's old
  // successor.
  VyrQelF2DHole d;
  d.OuterCount = 4;
  VyrQelF2DHole* const successor = a.OuterRecords[0].LinkWasher;
  const int successorIndex = a.OuterRecords[0].LinkIndex;
  ASSERT_EQ(a.LinkOuterPoints(0, &d, 1), 0);
  EXPECT_EQ(a.OuterRecords[0].LinkWasher, &d);
  EXPECT_EQ(a.OuterRecords[0].LinkIndex, 1);
  EXPECT_EQ(d.OuterRecords[1].LinkWasher, successor);
  EXPECT_EQ(d.OuterRecords[1].LinkIndex, successorIndex);
  for (VyrQelF2DHole* other : {&a, &b, &c})
    EXPECT_TRUE(d.IsChainedTo(1, other));

  // A free point between two rejected ones is isolated; a rejected point keeps its first state.
  a.OuterRecords[0].State = VyrQelF2DOuterCrossing;
  a.OuterRecords[2].State = VyrQelF2DOuterNearFront;
  EXPECT_EQ(a.MarkIsolatedPoints(), 0);
  EXPECT_EQ(a.OuterRecords[1].State, VyrQelF2DOuterIsolated);
  EXPECT_EQ(a.OuterRecords[3].State, VyrQelF2DOuterIsolated);
  EXPECT_EQ(a.OuterRecords[0].State, VyrQelF2DOuterCrossing);
}

TEST(F2DWasher, TwoWashersSideBySideFaceEachOtherWithOppositeSides)
{
  PointOnPlate plate;
  ASSERT_NE(plate.support, nullptr);
  ASSERT_EQ(plate.located, S_OK);
  const double* start = plate.start;
  VyrQel2DPointOnSupport& evaluator = plate.point;
  // Squares of half-side 1 around their holes, 3 apart.
  std::unique_ptr<VyrQelF2DCircularHole> left = SquareWasher(evaluator, 20.0, 20.0);
  std::unique_ptr<VyrQelF2DCircularHole> right = SquareWasher(evaluator, 23.0, 20.0);
  ASSERT_EQ(left->OuterCount, 12);
  int side = -1;
  int otherSide = -1;
  ASSERT_EQ(left->FindFacingSides(right.get(), 2.0, side, otherSide), 0);
  ASSERT_GE(side, 0);
  ASSERT_GE(otherSide, 0);
  double towards[3];
  double back[3];
  ASSERT_EQ(left->ComputeSideDirection(side, towards), 0);
  ASSERT_EQ(right->ComputeSideDirection(otherSide, back), 0);
  EXPECT_NEAR(towards[0], 1.0, 1e-6);
  EXPECT_NEAR(back[0], -1.0, 1e-6);
  // A point beyond the facing side is in front of it, the hole's centre behind it.
  int segment = -1;
  const double ahead[3] = {22.0, 20.0, 0.0};
  EXPECT_GT(left->SignedDistanceToSide(side, ahead, 0, segment), 0.0);
  EXPECT_LT(left->SignedDistanceToSide(side, start, 0, segment), 0.0);
  EXPECT_EQ(left->FindFacingSides(nullptr, 2.0, side, otherSide), 1);
  EXPECT_EQ(side, -1);
}

TEST(F2DWasher, OnlyOuterPointsInsideAnotherWasherAreRejected)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {20.0, 20.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  // Two overlapping squares around holes: the corner of the left square lies in the right one, its
  // far sides well outside it.
  std::unique_ptr<VyrQelF2DCircularHole> left = SquareWasher(evaluator, 20.0, 20.0);
  std::unique_ptr<VyrQelF2DCircularHole> right = SquareWasher(evaluator, 21.5, 20.3);
  ASSERT_EQ(right->OuterCount, 12);
  double low[2] = {1e300, 1e300};
  double high[2] = {-1e300, -1e300};
  for (int i = 0; i < right->OuterCount; ++i)
    for (int axis = 0; axis < 2; ++axis)
    {
      low[axis] = std::min(low[axis], right->OuterCoordinates[i][axis]);
      high[axis] = std::max(high[axis], right->OuterCoordinates[i][axis]);
    }
  ASSERT_EQ(left->MarkPointsInsideHole(right.get(), &evaluator, 0.01), 0);
  int inside = 0;
  int outside = 0;
  for (int i = 0; i < left->OuterCount; ++i)
  {
    const double* at = left->OuterCoordinates[i];
    const int state = left->OuterRecords[i].State;
    const double margin = 1e-6;
    if (at[0] > low[0] + margin && at[0] < high[0] - margin && at[1] > low[1] + margin && at[1] < high[1] - margin)
    {
      EXPECT_EQ(state, VyrQelF2DOuterInsideHole) << i;
      ++inside;
    }
    else if (at[0] < low[0] - margin || at[1] < low[1] - margin)
    {
      EXPECT_EQ(state, VyrQelF2DOuterFree) << i;
      ++outside;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
  // Washers whose boxes are apart change nothing.
  std::unique_ptr<VyrQelF2DCircularHole> far = SquareWasher(evaluator, 30.0, 20.0);
  ASSERT_EQ(far->MarkPointsInsideHole(left.get(), &evaluator, 0.01), 0);
  for (int i = 0; i < far->OuterCount; ++i)
    EXPECT_EQ(far->OuterRecords[i].State, VyrQelF2DOuterFree) << i;
}

TEST(F2DOblongWasher, ASlotGetsItsRectangleRingAndSpokes)
{
  PointOnPlate plate(22.0, 20.0);
  ASSERT_EQ(plate.located, S_OK);
  VyrQel2DPointOnSupport& evaluator = plate.point;
  struct Case
  {
    int ring;
    int outer;  // points of the rectangle: 2A + 2L + 4, A = 2p + 2 and L = n / 2 - 2p
  };
  for (const Case& c : {Case{1, 16}, Case{0, 16}})
  {
    SCOPED_TRACE(c.ring);
    VyrQelF2DOblongHole washer;
    ASSERT_EQ(washer.Build(&evaluator, 8, nullptr, kSlot, 0, 4, c.ring, 1.0), S_OK);
    EXPECT_EQ(washer.OuterCount, c.outer);
    int count = 0;
    int* pairs = nullptr;
    EXPECT_EQ(washer.GetContourOuterPairs(8, count, pairs), 0);
    EXPECT_EQ(count, 12);
    // With two corners each end node has three spokes.
    if (c.ring == 0)
      for (int end : {0, 4})
      {
        int spokes = 0;
        for (int k = 0; k < count; ++k)
          spokes += pairs[2 * k] == end ? 1 : 0;
        EXPECT_EQ(spokes, 3) << end;
      }
    delete[] pairs;
    VyrQelF2DFrontNode** table = nullptr;
    EXPECT_EQ(washer.GetElementTable(count, table), 0);
    EXPECT_EQ(count, 12);
    delete[] table;
  }
  VyrQelF2DOblongHole odd;
  int count = 0;
  int* pairs = nullptr;
  EXPECT_EQ(odd.GetContourOuterPairs(7, count, pairs), 1);
  EXPECT_EQ(pairs, nullptr);
}

// Each side of the slot's rectangle: its outer points, which the next side takes on from its last
// one round to the first of side 0, and its table, the outer points just outside the side around
// the contour positions from the side's start corner to its end corner.
TEST(F2DOblongWasher, TheSidesOfTheRectangleRunBetweenTheCorners)
{
  PointOnPlate plate(22.0, 20.0);
  ASSERT_EQ(plate.located, S_OK);
  VyrQel2DPointOnSupport& evaluator = plate.point;
  struct Case
  {
    int ring;
    std::array<int, 4> corners;
    std::array<std::vector<int>, 4> contour;  // the contour positions of each side
    int firstOuter;                           // of side 0, m less when negative
  };
  const Case cases[] = {
      {-1, {0, 3, 4, 7}, {{{7, 0}, {0, 1, 2, 3}, {3, 4}, {4, 5, 6, 7}}}, -2},
      {0, {0, 4, 0, 0}, {{{0}, {0, 1, 2, 3, 4}, {4}, {4, 5, 6, 7, 0}}}, -1},
      {1, {1, 3, 5, 7}, {{{7, 0, 1}, {1, 2, 3}, {3, 4, 5}, {5, 6, 7}}}, -2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ring);
    VyrQelF2DOblongHole washer;
    ASSERT_EQ(washer.Build(&evaluator, 8, nullptr, kSlot, 0, 4, c.ring, 1.0), S_OK);
    for (int k = 0; k < washer.CornerCount; ++k)
      EXPECT_EQ(washer.Corners[k], c.corners[k]) << k;
    const int m = washer.OuterCount;
    ASSERT_GT(m, 0);
    int previousLast = -1;
    int firstOfAll = -1;
    int covered = 0;
    for (int side = 0; side < 4; ++side)
    {
      SCOPED_TRACE(side);
      int outer[VyrQelF2DHole::kMaxOuter];
      int count = 0;
      ASSERT_EQ(washer.GetSideOuterPoints(side, count, outer), 0);
      ASSERT_EQ(count, static_cast<int>(c.contour[side].size()) + 2);
      if (side == 0)
      {
        EXPECT_EQ(outer[0], (c.firstOuter + m) % m);
        firstOfAll = outer[0];
      }
      else
      {
        EXPECT_EQ(outer[0], previousLast);
      }
      for (int i = 1; i < count; ++i)
        EXPECT_EQ(outer[i], (outer[i - 1] + 1) % m) << i;
      previousLast = outer[count - 1];
      covered += count - 1;

      int table[VyrQelF2DHole::kMaxOuter];
      int length = 0;
      ASSERT_EQ(washer.GetSide(side, length, table), 0);
      ASSERT_EQ(length, count);
      EXPECT_EQ(table[0], (outer[0] + m - 1) % m);
      EXPECT_EQ(table[length - 1], (outer[count - 1] + 1) % m);
      EXPECT_EQ(std::vector<int>(table + 1, table + length - 1), c.contour[side]);
    }
    EXPECT_EQ(previousLast, firstOfAll);
    EXPECT_EQ(covered, m);
  }
  VyrQelF2DOblongHole empty;
  int outer[VyrQelF2DHole::kMaxOuter];
  int count = 0;
  EXPECT_EQ(empty.GetSideOuterPoints(0, count, outer), 1);
  EXPECT_EQ(empty.GetSide(0, count, outer), 1);
}

TEST(F2DOblongWasher, TheAnalysisAnchorsASlotAtItsEnds)
{
  // A slot from x = 0.5 to 3.5 about y = 2, of width 1, as a hole loop of the front.
  FrontFixtures::Boundary boundary;
  boundary.AddLoop({{0.5, 2.0}, {1.0, 2.5}, {2.0, 2.5}, {3.0, 2.5}, {3.5, 2.0}, {3.0, 1.5}, {2.0, 1.5}, {1.0, 1.5}}, 1);
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 4);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  VyrQelF2DFrontComp* slot = nullptr;
  for (VyrQelF2DFrontComp* loop = front.FirstComp; loop; loop = loop->Next)
    if (loop->Identifier == 0)
      slot = loop;
  ASSERT_NE(slot, nullptr);
  const double description[18] = {0.5, 2.0, 0.0, 3.5, 2.0, 0.0, 1.0, 2.5, 0.0,
                                   3.0, 2.5, 0.0, 1.0, 1.5, 0.0, 3.0, 1.5, 0.0};
  VyrQelF2DFrontEdge* anchors[2] = {nullptr, nullptr};
  int ring = 5;
  int drop = 5;
  EXPECT_EQ(front.AnalyseOblongHole(nullptr, 6, description, 1.0, 0.1, anchors, ring, drop), 1);
  EXPECT_EQ(front.AnalyseOblongHole(slot, 5, description, 1.0, 0.1, anchors, ring, drop), 1);
  EXPECT_EQ(ring, -1);
  ASSERT_EQ(front.AnalyseOblongHole(slot, 6, description, 1.0, 0.1, anchors, ring, drop), 0);
  ASSERT_NE(anchors[0], nullptr);
  ASSERT_NE(anchors[1], nullptr);
  // The ends are nodes of the loop: the anchors start there, and the ends are dropped into a ring
  // with two corners.
  EXPECT_EQ(anchors[0]->Start->Point->GetCoordinates()[0], 0.5);
  EXPECT_EQ(anchors[1]->Start->Point->GetCoordinates()[0], 3.5);
  EXPECT_EQ(drop, 1);
  EXPECT_EQ(ring, 0);

  // An odd loop is refused.
  FrontFixtures::Boundary odd;
  odd.AddLoop({{1.0, 1.0}, {1.0, 2.0}, {1.5, 2.5}, {2.0, 2.5}, {2.5, 2.0}, {2.5, 1.0}, {2.0, 0.8}}, 1);
  odd.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 4);
  VyrQelF2DFront oddFront;
  VyrQelF2DGrid oddGrid;
  ASSERT_EQ(odd.Build(oddFront, oddGrid), 0);
  for (VyrQelF2DFrontComp* loop = oddFront.FirstComp; loop; loop = loop->Next)
  {
    if (loop->Identifier == 0)
    {
      EXPECT_EQ(oddFront.AnalyseOblongHole(loop, 6, description, 1.0, 0.1, anchors, ring, drop), 2);
    }
  }
}

TEST(F2DWasher, SidesOneLayerFromAStraightBoundaryTakeItsNodes)
{
  // A hole of 24 points in the middle of a square 4 wide: every side of its washer (2 wide) lies one
  // size from a straight side of the loop around, so outer points of each side go onto nodes of
  // that loop; outer indices run past the contour table (32 outer points, 24 contour points).
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  FrontFixtures::Boundary boundary;
  std::vector<std::array<double, 2>> hole;
  for (int i = 0; i < 24; ++i)
    hole.push_back({2.0 + 0.4 * std::cos(-2.0 * kPi * i / 24.0), 2.0 + 0.4 * std::sin(-2.0 * kPi * i / 24.0)});
  boundary.AddLoop(hole, 1);
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 8);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  VyrQelF2DFrontComp* loop = nullptr;
  for (VyrQelF2DFrontComp* candidate = front.FirstComp; candidate; candidate = candidate->Next)
    if (candidate->Identifier == 0)
      loop = candidate;
  ASSERT_NE(loop, nullptr);
  VyrQelF2DFrontNode* nodes[24];
  double xyz[24][3];
  VyrQelF2DFrontEdge* edge = loop->FirstEdge;
  for (int i = 0; i < 24; ++i, edge = edge->Next)
  {
    nodes[i] = edge->Start;
    std::copy(edge->Start->Point->GetCoordinates(), edge->Start->Point->GetCoordinates() + 3, xyz[i]);
  }
  const double start[3] = {2.0, 2.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelF2DCircularHole washer;
  ASSERT_EQ(washer.Build(&evaluator, 24, nodes, xyz, 1.0), S_OK);
  ASSERT_EQ(washer.OuterCount, 32);
  washer.FlagContourNodes();
  for (int side = 0; side < 4; ++side)
    EXPECT_EQ(washer.MatchNodesBetweenSideAndBoundary(0, side, &grid, 1.0, 0.1, 2.0, 0.2) <= 1, true);
  washer.UnflagContourNodes();
  // What was matched stands on the outer loop, never on the hole's own contour.
  int matched = 0;
  for (int i = 0; i < washer.OuterCount; ++i)
  {
    if (const VyrQelF2DFrontNode* node = washer.OuterRecords[i].BoundaryNode)
    {
      EXPECT_FALSE(washer.IsContourNode(node)) << i;
      const double* at = node->Point->GetCoordinates();
      EXPECT_TRUE(at[0] == 0.0 || at[0] == 4.0 || at[1] == 0.0 || at[1] == 4.0) << i;
      ++matched;
    }
  }
  EXPECT_GE(matched, 4);
}


// Squares of half-side 1 around holes of radius 0.5, side by side: the facing rows of outer points
// stand dx - 2 apart, the contours' inner rows 0.65 further each way. At mesh size h a gap of about
// one h takes one layer of elements, of about two h two layers, and more is left alone; a side whose
// gaps are of both kinds takes two layers when every gap is wide enough for two, unless every gap is
// also narrow against the largest size, which makes it one.
TEST(F2DWasher, TwoWashersFacingEachOtherShareTheirOuterRowOrReachEachOthersContour)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {20.0, 20.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  enum Expected
  {
    Untouched,
    OneLayer,
    TwoLayers
  };
  const struct
  {
    const char* name;
    double dx;
    double size;
    double maxSize;
    Expected expected;
  } cases[] = {
      {"gaps of two sizes", 3.0, 1.0, 2.0, TwoLayers},
      {"gaps of three sizes", 3.5, 1.0, 2.0, Untouched},
      {"gaps of one size", 3.0, 2.0, 2.0, OneLayer},
      // At h = 1.54 the gaps between the rows' ends (2.333) take two sizes, those between the
      // contour points (2.293) one.
      {"mixed gaps, wide enough for two", 3.0, 1.54, 2.0, TwoLayers},
      {"mixed gaps, all narrow against the largest size", 3.0, 1.54, 3.0, OneLayer},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    FacingWashers washers;
    ASSERT_NO_FATAL_FAILURE(washers.Build(evaluator, 20.0 + c.dx, 20.0));
    auto& [nodes, contour, left, right, side, otherSide, outerA, innerA, outerB, innerB] = washers;
    // The inner point of a row: an outer point at its ends, a contour point between them.
    const auto inner = [](VyrQelF2DHole& washer, const std::vector<int>& row, std::size_t p) {
      const bool end = p == 0 || p + 1 == row.size();
      const double* at = end ? washer.OuterCoordinates[row[p]] : washer.ContourCoordinates[row[p]];
      return std::array<double, 2>{at[0], at[1]};
    };
    std::vector<std::array<double, 2>> before;
    for (int i = 0; i < left->OuterCount; ++i)
      before.push_back({left->OuterCoordinates[i][0], left->OuterCoordinates[i][1]});

    ASSERT_EQ(left->MatchNodesBetweenSides(side, right.get(), otherSide, c.size, 0.1, c.maxSize), 0);
    // Position i of the left row faces position 3 - i of the right one.
    for (std::size_t i = 0; i < 4; ++i)
    {
      SCOPED_TRACE(i);
      const std::size_t j = 3 - i;
      const VyrQelF2DOuterRecord& a5 = left->OuterRecords[outerA[i]];
      const VyrQelF2DOuterRecord& b5 = right->OuterRecords[outerB[j]];
      const bool end = i == 0 || i == 3;
      switch (c.expected)
      {
      case Untouched:
        EXPECT_EQ(a5.State, VyrQelF2DOuterFree);
        EXPECT_EQ(a5.LinkWasher, nullptr);
        EXPECT_EQ(left->OuterCoordinates[outerA[i]][0], before[static_cast<std::size_t>(outerA[i])][0]);
        break;
      case TwoLayers:
      {
        // One shared outer point midway between the two inner points.
        EXPECT_TRUE(left->IsChainedTo(outerA[i], right.get()));
        EXPECT_EQ(a5.LinkIndex, outerB[j]);
        const auto p = inner(*left, innerA, i);
        const auto q = inner(*right, innerB, j);
        for (int axis = 0; axis < 2; ++axis)
        {
          EXPECT_NEAR(left->OuterCoordinates[outerA[i]][axis], (p[axis] + q[axis]) / 2.0, 1e-12);
          EXPECT_NEAR(right->OuterCoordinates[outerB[j]][axis], (p[axis] + q[axis]) / 2.0, 1e-12);
        }
        break;
      }
      case OneLayer:
        // The left row's own outer points go; the right washer's outer point reaches the left
        // contour: at the ends through the left ring's corner point, between them onto its node.
        EXPECT_EQ(a5.State, VyrQelF2DOuterCrossing);
        if (end)
          EXPECT_EQ(left->OuterRecords[innerA[i]].LinkIndex, outerB[j]);
        else
          EXPECT_EQ(b5.BoundaryNode, contour[innerA[i]]);
        break;
      }
    }
  }
}

// When the two washers share a contour node, a gap of one layer drops the outer points of both
// rows and joins the rows' end points.
TEST(F2DWasher, WashersSharingAContourNodeDropBothRowsAcrossAGapOfOneLayer)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {20.0, 20.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  std::vector<std::unique_ptr<VyrQelF2DFrontNode>> nodes;
  VyrQelF2DFrontNode* contourA[4];
  VyrQelF2DFrontNode* contourB[4];
  for (int k = 0; k < 4; ++k)
  {
    contourA[k] = nodes.emplace_back(std::make_unique<VyrQelF2DFrontNode>(nullptr)).get();
    contourB[k] = nodes.emplace_back(std::make_unique<VyrQelF2DFrontNode>(nullptr)).get();
  }
  contourB[0] = contourA[2];
  std::unique_ptr<VyrQelF2DCircularHole> left = SquareWasher(evaluator, 20.0, 20.0, contourA);
  std::unique_ptr<VyrQelF2DCircularHole> right = SquareWasher(evaluator, 23.0, 20.0, contourB);
  int side = -1;
  int otherSide = -1;
  ASSERT_EQ(left->FindFacingSides(right.get(), 2.0, side, otherSide), 0);
  const std::vector<int> outerA = Row(*left, side, true);
  const std::vector<int> innerA = Row(*left, side, false);
  const std::vector<int> outerB = Row(*right, otherSide, true);
  const std::vector<int> innerB = Row(*right, otherSide, false);
  ASSERT_EQ(left->MatchNodesBetweenSides(side, right.get(), otherSide, 2.0, 0.1, 2.0), 0);
  for (std::size_t i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(left->OuterRecords[outerA[i]].State, VyrQelF2DOuterCrossing);
    EXPECT_EQ(right->OuterRecords[outerB[3 - i]].State, VyrQelF2DOuterCrossing);
    EXPECT_EQ(right->OuterRecords[outerB[3 - i]].BoundaryNode, nullptr);
  }
  EXPECT_TRUE(left->IsChainedTo(innerA[0], right.get()));
  EXPECT_EQ(left->OuterRecords[innerA[0]].LinkIndex, innerB[3]);
  EXPECT_EQ(left->OuterRecords[innerA[3]].LinkIndex, innerB[0]);
  // A side beyond the fourth, or no other washer.
  EXPECT_EQ(left->MatchNodesBetweenSides(4, right.get(), otherSide, 2.0, 0.1, 2.0), 1);
  EXPECT_EQ(left->MatchNodesBetweenSides(side, nullptr, otherSide, 2.0, 0.1, 2.0), 1);
}

// Two chains of outer points joined at a member of each become one ring: from the first point its
// new partner, round the partner's old chain, then round the first point's old chain. The first
// point takes the state of the member that led to it, and the member that led to the partner the
// first point's old state. Points already in one chain, or one with a boundary node, change nothing.
TEST(F2DWasher, LinkingPointsOfTwoChainsSplicesTheChainsIntoOne)
{
  VyrQelF2DHole a;
  VyrQelF2DHole b;
  VyrQelF2DHole c;
  VyrQelF2DHole d;
  for (VyrQelF2DHole* washer : {&a, &b, &c, &d})
    washer->OuterCount = 4;
  ASSERT_EQ(a.LinkOuterPoints(0, &b, 0), 0);
  ASSERT_EQ(c.LinkOuterPoints(0, &d, 0), 0);
  a.OuterRecords[0].State = VyrQelF2DOuterInsideHole;
  b.OuterRecords[0].State = VyrQelF2DOuterCrossing;
  ASSERT_EQ(a.LinkOuterPoints(0, &c, 0), 0);

  // a0, c0, d0, b0 and back to a0.
  const std::pair<VyrQelF2DHole*, VyrQelF2DHole*> ring[] = {{&a, &c}, {&c, &d}, {&d, &b}, {&b, &a}};
  for (const auto& [from, to] : ring)
  {
    EXPECT_EQ(from->OuterRecords[0].LinkWasher, to);
    EXPECT_EQ(from->OuterRecords[0].LinkIndex, 0);
  }
  for (VyrQelF2DHole* other : {&b, &c, &d})
    EXPECT_TRUE(a.IsChainedTo(0, other));
  EXPECT_EQ(a.OuterRecords[0].State, VyrQelF2DOuterCrossing);
  EXPECT_EQ(d.OuterRecords[0].State, VyrQelF2DOuterInsideHole);

  // Linking two members of the ring again leaves it as it is.
  ASSERT_EQ(d.LinkOuterPoints(0, &a, 0), 0);
  for (const auto& [from, to] : ring)
    EXPECT_EQ(from->OuterRecords[0].LinkWasher, to);

  // A point standing on a front node is linked to nothing.
  VyrQelF2DFrontNode node(nullptr);
  a.OuterRecords[1].BoundaryNode = &node;
  ASSERT_EQ(a.LinkOuterPoints(1, &b, 1), 0);
  EXPECT_EQ(a.OuterRecords[1].LinkWasher, nullptr);
  EXPECT_EQ(b.OuterRecords[1].LinkWasher, nullptr);
}

// Chained outer points meet at their mean, on the plate; a point standing on a front node takes the
// node's place.
TEST(F2DWasher, ChainedOuterPointsMeetAtTheirMeanAndAPointOnANodeTakesItsPlace)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {20.0, 20.0, 0.0};
  VyrQel2DPointOnSupport position(support.get(), start);
  ASSERT_EQ(position.LocateOnSupport(nullptr, 0), S_OK);
  VyrQelF2DHole a;
  VyrQelF2DHole b;
  VyrQelF2DHole c;
  const double at[3][2] = {{20.0, 20.0}, {23.0, 20.0}, {20.0, 26.0}};
  VyrQelF2DHole* washers[3] = {&a, &b, &c};
  for (int w = 0; w < 3; ++w)
  {
    washers[w]->OuterCount = 2;
    for (int i = 0; i < 2; ++i)
    {
      washers[w]->OuterCoordinates[i][0] = at[w][0] + 10.0 * i;
      washers[w]->OuterCoordinates[i][1] = at[w][1];
    }
  }
  ASSERT_EQ(a.LinkOuterPoints(0, &b, 0), 0);
  ASSERT_EQ(c.LinkOuterPoints(0, &a, 0), 0);
  VyrQelF2DPoint nodePoint;
  const double nodeAt[3] = {35.0, 24.0, 0.0};
  nodePoint.SetCoordinates(nodeAt);
  VyrQelF2DFrontNode node(&nodePoint);
  a.OuterRecords[1].BoundaryNode = &node;

  ASSERT_EQ(a.MergeLinkedOuterPoints(&position), 0);
  for (VyrQelF2DHole* washer : washers)
  {
    EXPECT_NEAR(washer->OuterCoordinates[0][0], 21.0, 1e-9);
    EXPECT_NEAR(washer->OuterCoordinates[0][1], 22.0, 1e-9);
    EXPECT_NEAR(washer->OuterCoordinates[0][2], 0.0, 1e-9);
  }
  EXPECT_NEAR(a.OuterCoordinates[1][0], 35.0, 1e-9);
  EXPECT_NEAR(a.OuterCoordinates[1][1], 24.0, 1e-9);
  EXPECT_NEAR(b.OuterCoordinates[1][0], 33.0, 1e-9);  // unlinked: left where it was
  EXPECT_EQ(a.MergeLinkedOuterPoints(nullptr), 1);
  node.Point = nullptr;
}

// The mean of a chain is taken over at most ten points, the point itself among them; members beyond
// the tenth keep their place.
TEST(F2DWasher, AMergeTakesTheMeanOfTenPointsOfALongerChain)
{
  PointOnPlate plate;
  ASSERT_NE(plate.support, nullptr);
  ASSERT_EQ(plate.located, S_OK);
  VyrQel2DPointOnSupport& position = plate.point;
  constexpr int kCount = 12;
  std::vector<VyrQelF2DHole> washers(kCount);
  for (int w = 0; w < kCount; ++w)
  {
    washers[w].OuterCount = 1;
    washers[w].OuterCoordinates[0][0] = 20.0 + w;
    washers[w].OuterCoordinates[0][1] = 20.0;
    washers[w].OuterRecords[0].LinkWasher = &washers[(w + 1) % kCount];
    washers[w].OuterRecords[0].LinkIndex = 0;
  }

  ASSERT_EQ(washers[0].MergeLinkedOuterPoints(&position), 0);
  for (int w = 0; w < kCount; ++w)
  {
    SCOPED_TRACE(w);
    EXPECT_NEAR(washers[w].OuterCoordinates[0][0], w < 10 ? 24.5 : 20.0 + w, 1e-9);
    EXPECT_NEAR(washers[w].OuterCoordinates[0][1], 20.0, 1e-9);
  }
}

// The outer rings of two washers that overlap cross: the ends of the crossing sides are dropped,
// the far sides kept. Rings already chained to each other, or far apart, are left alone.
TEST(F2DWasher, OuterRingsThatCrossDropTheEndsOfTheCrossingSides)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {20.0, 20.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  const auto states = [](const VyrQelF2DHole& washer, double x, bool below) {
    int crossing = 0;
    for (int i = 0; i < washer.OuterCount; ++i)
      if ((below ? washer.OuterCoordinates[i][0] < x : washer.OuterCoordinates[i][0] > x) &&
          washer.OuterRecords[i].State == VyrQelF2DOuterCrossing)
        ++crossing;
    return crossing;
  };
  {
    std::unique_ptr<VyrQelF2DCircularHole> left = SquareWasher(evaluator, 20.0, 20.0);
    std::unique_ptr<VyrQelF2DCircularHole> right = SquareWasher(evaluator, 21.5, 20.0);
    ASSERT_EQ(left->MarkCrossingHoles(right.get(), 0.01, 1.0), 0);
    // The left ring's right side (x = 21) crosses the right ring's top and bottom.
    EXPECT_GT(states(*left, 20.5, false), 0);
    EXPECT_EQ(states(*left, 19.5, true), 0);
    EXPECT_GT(states(*right, 20.5, false), 0);
    EXPECT_EQ(left->MarkCrossingHoles(nullptr, 0.01, 1.0), 1);
    EXPECT_EQ(left->MarkCrossingHoles(left.get(), 0.01, 1.0), 0);
  }
  {
    std::unique_ptr<VyrQelF2DCircularHole> left = SquareWasher(evaluator, 20.0, 20.0);
    std::unique_ptr<VyrQelF2DCircularHole> right = SquareWasher(evaluator, 21.5, 20.0);
    ASSERT_EQ(left->LinkOuterPoints(3, right.get(), 9), 0);
    ASSERT_EQ(left->MarkCrossingHoles(right.get(), 0.01, 1.0), 0);
    EXPECT_EQ(states(*left, 0.0, false), 0);
    std::unique_ptr<VyrQelF2DCircularHole> far = SquareWasher(evaluator, 40.0, 20.0);
    ASSERT_EQ(far->MarkCrossingHoles(left.get(), 0.01, 1.0), 0);
    EXPECT_EQ(states(*far, 0.0, false), 0);
  }
  {
    // Boxes 0.8 apart along x and along y meet within 2 x 0.5 on each axis, though their corners
    // lie 1.13 apart: the corners, closer than the tolerance of 1.2, are dropped.
    std::unique_ptr<VyrQelF2DCircularHole> left = SquareWasher(evaluator, 20.0, 20.0);
    std::unique_ptr<VyrQelF2DCircularHole> corner = SquareWasher(evaluator, 22.8, 22.8);
    ASSERT_EQ(left->MarkCrossingHoles(corner.get(), 1.2, 0.5), 0);
    EXPECT_GT(states(*left, 20.5, false), 0);
    EXPECT_GT(states(*corner, 22.0, true), 0);
  }
}

namespace
{
// A slot of width 1 with square ends, from x = 0.5 to 3.5 about y = 2, in a square loop: its ends
// fall in the middle of the end edges, not on nodes.
struct SquareEndedSlot
{
  FrontFixtures::Boundary boundary;
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  VyrQelF2DFrontComp* slot = nullptr;

  SquareEndedSlot()
  {
    boundary.AddLoop({{0.5, 1.5}, {0.5, 2.5}, {1.5, 2.5}, {2.5, 2.5}, {3.5, 2.5}, {3.5, 1.5}, {2.5, 1.5}, {1.5, 1.5}},
                     1);
    boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 4);
    EXPECT_EQ(boundary.Build(front, grid), 0);
    for (VyrQelF2DFrontComp* loop = front.FirstComp; loop; loop = loop->Next)
      if (loop->Identifier == 0)
        slot = loop;
  }

  // The description of the slot with its ends at `first` and `second`: its straight sides are
  // y = 2.5 and y = 1.5 from x = 1 to 3.
  int Analyse(std::array<double, 2> first, std::array<double, 2> second, VyrQelF2DFrontEdge* anchors[2], int& ring,
              int& drop)
  {
    const double description[18] = {first[0], first[1], 0.0, second[0], second[1], 0.0, 1.0, 2.5, 0.0,
                                     3.0,      2.5,      0.0, 1.0,       1.5,       0.0, 3.0, 1.5, 0.0};
    return front.AnalyseOblongHole(slot, 6, description, 1.0, 0.1, anchors, ring, drop);
  }
};

std::array<double, 2> StartOf(const VyrQelF2DFrontEdge* edge)
{
  return {edge->Start->Point->GetCoordinates()[0], edge->Start->Point->GetCoordinates()[1]};
}
}  // namespace

// Ends that fall inside edges anchor the slot at the edges after those, with no limit on how far
// the ends lie from them, and the ring is not dropped; ends that fall on no edge must lie on a
// node, and the two anchors must split the loop in halves.
TEST(F2DOblongWasher, TheAnalysisAnchorsEndsInsideEdgesAtTheEdgesAfter)
{
  SquareEndedSlot slot;
  ASSERT_NE(slot.slot, nullptr);
  VyrQelF2DFrontEdge* anchors[2] = {nullptr, nullptr};
  int ring = 5;
  int drop = 5;
  ASSERT_EQ(slot.Analyse({0.5, 2.0}, {3.5, 2.0}, anchors, ring, drop), 0);
  EXPECT_EQ(drop, 0);
  EXPECT_EQ(ring, -1);
  ASSERT_NE(anchors[0], nullptr);
  ASSERT_NE(anchors[1], nullptr);
  EXPECT_EQ(StartOf(anchors[0]), (std::array<double, 2>{0.5, 2.5}));
  EXPECT_EQ(StartOf(anchors[1]), (std::array<double, 2>{3.5, 1.5}));
  // Far from the end edge, the second end still projects inside it.
  ASSERT_EQ(slot.Analyse({0.5, 2.0}, {5.0, 2.0}, anchors, ring, drop), 0);
  EXPECT_EQ(StartOf(anchors[1]), (std::array<double, 2>{3.5, 1.5}));

  // An end beyond every edge and away from every node.
  EXPECT_EQ(slot.Analyse({0.5, 2.0}, {5.0, 3.5}, anchors, ring, drop), 3);
  EXPECT_EQ(anchors[0], nullptr);
  // An end over the top side: three edges one way and five the other.
  EXPECT_EQ(slot.Analyse({0.5, 2.0}, {3.0, 2.6}, anchors, ring, drop), 4);
  EXPECT_EQ(ring, -1);
}

namespace
{
// With the switch the ends always come from the nearest nodes: the square ends, half a size from
// any node, anchor nothing. Run in a process of its own that reads it.
int AnalyseWithoutProjections()
{
  SquareEndedSlot slot;
  VyrQelF2DFrontEdge* anchors[2] = {nullptr, nullptr};
  int ring = 0;
  int drop = 0;
  const int result = slot.slot ? slot.Analyse({0.5, 2.0}, {3.5, 2.0}, anchors, ring, drop) : -1;
  return result == 3 && drop == 1 ? 0 : 1;
}
}  // namespace

TEST(F2DOblongWasher, TheNoDropSwitchTakesTheAnchorsFromTheNearestNodes)
{
  if (std::getenv("VyrQelNoMeshFlowAroundHoleDrop4") == nullptr)
    setenv("VyrQelNoMeshFlowAroundHoleDrop4", "1", 1);  // read when the child analyses its first slot
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AnalyseWithoutProjections()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelNoMeshFlowAroundHoleDrop4");
}

namespace
{
// Whether the segments pq and rs of the plane z = 0 cross inside both.
bool Cross(const double p[3], const double q[3], const double r[3], const double s[3])
{
  auto side = [](const double a[3], const double b[3], const double c[3]) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  };
  return side(p, q, r) * side(p, q, s) < 0.0 && side(r, s, p) * side(r, s, q) < 0.0;
}
}  // namespace

// A spoke of the washer crossed by an edge of another front loop rejects its outer point, unless
// the spoke starts at a contour point without node; the other outer points stay free.
TEST(F2DWasher, ASpokeCrossedByTheFrontRejectsItsOuterPoint)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {2.0, 2.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  const double slot[8][3] = {{0.5, 2, 0}, {1, 2.5, 0}, {2, 2.5, 0}, {3, 2.5, 0},
                             {3.5, 2, 0}, {3, 1.5, 0}, {2, 1.5, 0}, {1, 1.5, 0}};
  // A thin loop across the spokes above the slot's top side.
  FrontFixtures::Boundary boundary;
  boundary.AddLoop({{0.8, 2.7}, {0.8, 2.8}, {3.2, 2.8}, {3.2, 2.7}}, 1);
  boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 4);
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  ASSERT_EQ(boundary.Build(front, grid), 0);
  VyrQelF2DFrontComp* across = nullptr;
  for (VyrQelF2DFrontComp* loop = front.FirstComp; loop; loop = loop->Next)
    if (loop->Identifier == 0)
      across = loop;
  ASSERT_NE(across, nullptr);

  std::vector<VyrQelF2DFrontNode> contourNodes(8, VyrQelF2DFrontNode(nullptr));
  std::vector<VyrQelF2DFrontNode*> nodes;
  for (VyrQelF2DFrontNode& node : contourNodes)
    nodes.push_back(&node);
  for (int withoutNode : {-1, 2})
  {
    SCOPED_TRACE(withoutNode);
    if (withoutNode >= 0)
      nodes[withoutNode] = nullptr;
    VyrQelF2DOblongHole washer;
    ASSERT_EQ(washer.Build(&evaluator, 8, nodes.data(), slot, 0, 4, 1, 0.5), S_OK);
    int count = 0;
    int* pairs = nullptr;
    ASSERT_EQ(washer.GetContourOuterPairs(8, count, pairs), 0);
    std::vector<int> expected(washer.OuterCount, VyrQelF2DOuterFree);
    for (int k = 0; k < count; ++k)
    {
      const int c = pairs[2 * k];
      const int o = pairs[2 * k + 1];
      VyrQelF2DFrontEdge* edge = across->FirstEdge;
      for (int e = 0; e < across->EdgeCount; ++e, edge = edge->Next)
        if (c != withoutNode && Cross(washer.ContourCoordinates[c], washer.OuterCoordinates[o],
                                      edge->Start->Point->GetCoordinates(), edge->End->Point->GetCoordinates()))
          expected[o] = VyrQelF2DOuterNearFront;
    }
    delete[] pairs;
    ASSERT_EQ(washer.MarkSpokesCrossingFront(across, 1e-3), 0);
    std::vector<int> states;
    for (int i = 0; i < washer.OuterCount; ++i)
      states.push_back(washer.OuterRecords[i].State);
    EXPECT_EQ(states, expected);
    EXPECT_NE(std::count(expected.begin(), expected.end(), VyrQelF2DOuterNearFront), 0);
  }
}

namespace
{
// The washer of a hole of 24 points of radius 0.4 in the middle of the square 4 wide, every side of
// it facing a straight side of the loop around, and the front with its grid.
struct RingInSquare
{
  RingInSquare()
  {
    std::vector<std::array<double, 2>> hole;
    for (int i = 0; i < 24; ++i)
      hole.push_back({2.0 + 0.4 * std::cos(-2.0 * kPi * i / 24.0), 2.0 + 0.4 * std::sin(-2.0 * kPi * i / 24.0)});
    boundary.AddLoop(hole, 1);
    boundary.AddLoop({{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}}, 8);
    EXPECT_EQ(boundary.Build(front, grid), 0);
    VyrQelF2DFrontComp* loop = nullptr;
    for (VyrQelF2DFrontComp* candidate = front.FirstComp; candidate; candidate = candidate->Next)
      if (candidate->Identifier == 0)
        loop = candidate;
    if (!loop || !support)
      return;
    VyrQelF2DFrontNode* nodes[24];
    double xyz[24][3];
    VyrQelF2DFrontEdge* edge = loop->FirstEdge;
    for (int i = 0; i < 24; ++i, edge = edge->Next)
    {
      nodes[i] = edge->Start;
      std::copy(edge->Start->Point->GetCoordinates(), edge->Start->Point->GetCoordinates() + 3, xyz[i]);
    }
    EXPECT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
    EXPECT_EQ(washer.Build(&evaluator, 24, nodes, xyz, 1.0), S_OK);
  }

  // The distance of outer point i from the square's sides.
  double FromTheSquare(int i) const
  {
    const double* at = washer.OuterCoordinates[i];
    return std::min({at[0], 4.0 - at[0], at[1], 4.0 - at[1]});
  }

  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  FrontFixtures::Boundary boundary;
  VyrQelF2DFront front;
  VyrQelF2DGrid grid;
  const double start[3] = {2.0, 2.0, 0.0};
  VyrQel2DPointOnSupport evaluator{support.get(), start};
  VyrQelF2DCircularHole washer;
};
}  // namespace

// The gap between a washer's side and a straight boundary takes one layer (the outer points go onto
// the boundary's nodes), two layers (outer points nearer the boundary than 1.1 t are pushed back to
// that distance, and take no node) or, at three segments or more, is left as it is.
TEST(F2DWasher, TheGapToAStraightBoundaryTakesOneLayerTwoOrNone)
{
  struct Case
  {
    const char* name;
    double size;
    double maxSize;
    double tolerance;
    bool nodes;   // outer points took boundary nodes
    bool pushed;  // outer points were pushed back from the boundary
  };
  const Case cases[] = {
      {"one layer", 1.0, 2.0, 0.2, true, false},
      {"two layers", 0.8, 1.5, 1.0, false, true},
      {"three segments or more", 0.3, 1.5, 1.0, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RingInSquare ring;
    ASSERT_EQ(ring.washer.OuterCount, 32);
    std::vector<double> before;
    for (int i = 0; i < ring.washer.OuterCount; ++i)
      before.push_back(ring.FromTheSquare(i));
    ring.washer.FlagContourNodes();
    for (int side = 0; side < 4; ++side)
      EXPECT_LE(ring.washer.MatchNodesBetweenSideAndBoundary(0, side, &ring.grid, c.size, 0.1, c.maxSize, c.tolerance),
                1);
    ring.washer.UnflagContourNodes();
    int withNode = 0;
    int pushed = 0;
    for (int i = 0; i < ring.washer.OuterCount; ++i)
    {
      withNode += ring.washer.OuterRecords[i].BoundaryNode ? 1 : 0;
      const double after = ring.FromTheSquare(i);
      if (std::fabs(after - before[i]) > 1e-9)
      {
        ++pushed;
        EXPECT_LT(before[i], 1.1 * c.tolerance) << i;
        EXPECT_NEAR(after, 1.1 * c.tolerance, 1e-6) << i;
      }
    }
    EXPECT_EQ(withNode > 0, c.nodes);
    EXPECT_EQ(pushed > 0, c.pushed);
  }
}

// A washer offset along a gap of one layer pairs only part of the rows. The pairs between the ends
// reach the left contour: the right washer's outer point takes the contour node; at the last pair,
// where the right row ends, the left outer point is kept and joined to the right row's end point
// instead of being dropped. An outer point that takes a contour node leaves its chain, whose other
// members go free.
TEST(F2DWasher, AnOffsetWasherReachesTheContourAndJoinsItsRowEndAtTheLastPair)
{
  std::unique_ptr<VyrQelTessSupport> support = FrontFixtures::PlateSupport();
  ASSERT_NE(support, nullptr);
  const double start[3] = {20.0, 20.0, 0.0};
  VyrQel2DPointOnSupport evaluator(support.get(), start);
  ASSERT_EQ(evaluator.LocateOnSupport(nullptr, 0), S_OK);
  FacingWashers washers;
  ASSERT_NO_FATAL_FAILURE(washers.Build(evaluator, 23.0, 20.5));
  auto& [nodes, contour, left, right, side, otherSide, outerA, innerA, outerB, innerB] = washers;
  // The right row's first outer point is in a chain with a point of a third washer.
  VyrQelF2DHole third;
  third.OuterCount = 4;
  ASSERT_EQ(right->LinkOuterPoints(outerB[0], &third, 1), 0);
  third.OuterRecords[1].State = VyrQelF2DOuterCrossing;

  ASSERT_EQ(left->MatchNodesBetweenSides(side, right.get(), otherSide, 2.0, 0.1, 2.0), 0);
  // Positions 0, 1 and 2 of the left row face positions 2, 1 and 0 of the right one.
  EXPECT_EQ(left->OuterRecords[outerA[0]].State, VyrQelF2DOuterCrossing);
  EXPECT_EQ(left->OuterRecords[innerA[0]].LinkWasher, right.get());
  EXPECT_EQ(left->OuterRecords[innerA[0]].LinkIndex, outerB[2]);
  EXPECT_EQ(left->OuterRecords[outerA[1]].State, VyrQelF2DOuterCrossing);
  EXPECT_EQ(right->OuterRecords[outerB[1]].BoundaryNode, contour[innerA[1]]);
  EXPECT_EQ(left->OuterRecords[outerA[2]].State, VyrQelF2DOuterFree);
  EXPECT_EQ(left->OuterRecords[outerA[2]].LinkWasher, right.get());
  EXPECT_EQ(left->OuterRecords[outerA[2]].LinkIndex, innerB[0]);
  EXPECT_EQ(right->OuterRecords[outerB[0]].BoundaryNode, contour[innerA[2]]);
  EXPECT_EQ(left->OuterRecords[outerA[3]].State, VyrQelF2DOuterFree);
  EXPECT_EQ(left->OuterRecords[outerA[3]].LinkWasher, nullptr);
  // The chain of the right row's first point: the third washer's point is free again, the point
  // itself keeps its link.
  EXPECT_EQ(third.OuterRecords[1].LinkWasher, nullptr);
  EXPECT_EQ(third.OuterRecords[1].LinkIndex, -1);
  EXPECT_EQ(third.OuterRecords[1].State, VyrQelF2DOuterFree);
  EXPECT_EQ(right->OuterRecords[outerB[0]].LinkWasher, &third);
}
