// The edge counts of a pattern's sides: each side's total handed out to its longest-segment edge
// (first on ties), opposite sides balanced within the mesh sizes, the sides to propagate marked, and
// the boundary points of a four-cornered face.
#include "PatternSpecFace.h"

#include "VyrQelStPatternSpec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using Counts = std::unique_ptr<int, decltype(&std::free)>;

Counts Take(int* counts)
{
  return Counts(counts, &std::free);
}

std::vector<int> Values(const int* counts, int n)
{
  return counts ? std::vector<int>(counts, counts + n) : std::vector<int>();
}
}  // namespace

TEST(PatternEdgeCounts, EachSideReachesItsTargetOnItsLongestSegmentsFirstOnTies)
{
  // Side 0 is one frozen edge of 7; side 2 has two free edges of lengths 3 and 1 and must reach 7:
  // with one segment each to start, 5 more go 3 → 1.5 → 1, then the tie at 1 to the first edge, then
  // the second, then the first again: 5 and 2.
  const double lengths[] = {7.0, 2.0, 3.0, 1.0, 2.0};
  const int sideStart[] = {0, 1, 2, 4, 5};
  const int target[] = {7, 3, 7, 3};
  const int reserveA[] = {7, 0, 0, 0};  // the fixed counts of each side
  const int reserveB[] = {0, 1, 2, 1};  // its free edges
  const int fixed[] = {7, 0, 0, 0, 0};
  int* raw = nullptr;
  ASSERT_EQ(VyrQelStPatternSpec::DistributeEdgeCounts(lengths, sideStart, 4, target, reserveA, reserveB, fixed, raw),
            S_OK);
  const Counts counts = Take(raw);
  EXPECT_EQ(Values(raw, 5), (std::vector<int>{7, 3, 5, 2, 3}));

  // Two equal edges and one segment to hand out: the first takes it.
  const double equal[] = {4.0, 4.0};
  const int oneSide[] = {0, 2};
  const int three[] = {3};
  const int none[] = {0};
  const int two[] = {2};
  const int free2[] = {0, 0};
  int* tie = nullptr;
  ASSERT_EQ(VyrQelStPatternSpec::DistributeEdgeCounts(equal, oneSide, 1, three, none, two, free2, tie), S_OK);
  const Counts tieCounts = Take(tie);
  EXPECT_EQ(Values(tie, 2), (std::vector<int>{2, 1}));

  // Three equal edges and two segments: the first takes one (its segment halves), then the second
  // and the third tie and the second wins.
  const double three4[] = {4.0, 4.0, 4.0};
  const int side3[] = {0, 3};
  const int five[] = {5};
  const int reserve3[] = {3};
  const int free3[] = {0, 0, 0};
  int* ties = nullptr;
  ASSERT_EQ(VyrQelStPatternSpec::DistributeEdgeCounts(three4, side3, 1, five, none, reserve3, free3, ties), S_OK);
  const Counts tiesCounts = Take(ties);
  EXPECT_EQ(Values(ties, 3), (std::vector<int>{2, 2, 1}));
}

TEST(PatternEdgeCounts, ReservesAboveTheTargetFailAndAFrozenSideNeedsNothing)
{
  const double lengths[] = {5.0, 5.0};
  const int sideStart[] = {0, 1, 2};
  const int fixed[] = {4, 0};
  const int reserveA[] = {4, 0};
  const int reserveB[] = {0, 1};
  struct Case
  {
    const char* name;
    int target0;
    int target1;
    HRESULT result;
  };
  for (const Case& c : {Case{"frozen side asks more than it holds", 6, 2, S_OK},
                        Case{"target under the reserves", 4, 0, E_FAIL}})
  {
    SCOPED_TRACE(c.name);
    const int target[] = {c.target0, c.target1};
    int* raw = nullptr;
    EXPECT_EQ(VyrQelStPatternSpec::DistributeEdgeCounts(lengths, sideStart, 2, target, reserveA, reserveB, fixed, raw),
              c.result);
    const Counts counts = Take(raw);
    if (c.result == S_OK)
    {
      EXPECT_EQ(Values(raw, 2), (std::vector<int>{4, 2}));
    }
    else
    {
      // A failed distribution hands no counts back, with or without the sizes.
      EXPECT_EQ(raw, nullptr);
      const int ones[] = {1, 1};
      int* sized = nullptr;
      EXPECT_EQ(VyrQelStPatternSpec::DistributeEdgeCountsWithSizes(lengths, sideStart, 2, target, reserveA, reserveB,
                                                                   fixed, ones, sized, nullptr, 1.0, 0.0, 0.0, 0.0),
                c.result);
      const Counts sizedCounts = Take(sized);
      EXPECT_EQ(sized, nullptr);
    }
  }
  const int target[] = {4, 2};
  int* raw = nullptr;
  EXPECT_EQ(VyrQelStPatternSpec::DistributeEdgeCounts(nullptr, sideStart, 2, target, reserveA, reserveB, fixed, raw),
            E_INVALIDARG);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(VyrQelStPatternSpec::DistributeEdgeCounts(lengths, sideStart, 0, target, reserveA, reserveB, fixed, raw),
            E_UNEXPECTED);
}

TEST(PatternEdgeCounts, OppositeSidesAreBalancedWithinTheSizes)
{
  // Side 0 must take 10 and side 1, its opposite, 9: one more segment on side 1 (9 / 10 = 0.9 is
  // within a ratio of 2 of the size 1) makes them equal.
  const int sideStart[] = {0, 1, 2};
  const int reserveA[] = {0, 0};
  const int reserveB[] = {1, 1};
  const int fixed[] = {0, 0};
  const int initial[] = {1, 1};
  const int opposite[] = {1, 0};
  const int target[] = {10, 9};
  struct Case
  {
    const char* name;
    double length0;
    double minSize;
    double maxSize;
    std::vector<int> expected;
  };
  for (const Case& c : {
           Case{"refined opposite side", 10.0, 0.1, 0.0, {10, 10}},
           // The refinement would go below 1.01 × the minimum; side 0's segments of 2 are coarsened
           // instead: 20 / 9 stays within the ratio and under 0.99 × the maximum.
           Case{"coarsened longer side", 20.0, 0.95, 3.0, {9, 9}},
           // Without a maximum size nothing is coarsened.
           Case{"no maximum, no coarsening", 20.0, 0.95, 0.0, {10, 9}},
       })
  {
    SCOPED_TRACE(c.name);
    const double lengths[] = {c.length0, 9.0};
    int* raw = nullptr;
    ASSERT_EQ(VyrQelStPatternSpec::DistributeEdgeCountsWithSizes(lengths, sideStart, 2, target, reserveA, reserveB,
                                                                 fixed, initial, raw, opposite, 1.5, c.minSize,
                                                                 c.maxSize, 0.0),
              S_OK);
    const Counts counts = Take(raw);
    EXPECT_EQ(Values(raw, 2), c.expected);
  }
}

TEST(PatternEdgeCounts, StartingCountsAboveOneCountAgainstTheTarget)
{
  // Side of two edges starting at 3 and 1 that must reach 6: 2 already stand above one segment
  // each, 6 - 2 - 2 = 2 are handed out to the longest segments (10 / 3 against 8 / 1).
  const double lengths[] = {10.0, 8.0};
  const int sideStart[] = {0, 2};
  const int target[] = {6};
  const int reserveA[] = {0};
  const int reserveB[] = {2};
  const int fixed[] = {0, 0};
  const int initial[] = {3, 1};
  int* raw = nullptr;
  ASSERT_EQ(VyrQelStPatternSpec::DistributeEdgeCountsWithSizes(lengths, sideStart, 1, target, reserveA, reserveB,
                                                               fixed, initial, raw, nullptr, 1.0, 0.0, 0.0, 0.0),
            S_OK);
  const Counts counts = Take(raw);
  EXPECT_EQ(Values(raw, 2), (std::vector<int>{3, 3}));
}

TEST(PatternEdgeCounts, SidesOfEqualTotalsAreMarkedForPropagation)
{
  // Four sides of one edge each, except side 2 of two; side 1 holds a fixed edge.
  const int sideStart[] = {0, 1, 2, 4, 5};
  const double lengths[] = {10.0, 5.0, 6.0, 4.0, 5.0};
  const int reserveB[] = {1, 0, 2, 1};
  struct Case
  {
    const char* name;
    std::vector<int> target;
    std::vector<int> flags;
  };
  for (const Case& c : {
           // Sides 0 and 2 both free: side 0 has fewer edges. Side 3 is the free one of 1 and 3.
           Case{"equal totals", {8, 3, 8, 3}, {1, 0, 0, 0, 1}},
           Case{"different totals", {8, 3, 7, 4}, {0, 0, 0, 0, 0}},
       })
  {
    SCOPED_TRACE(c.name);
    std::vector<int> flags(5, 7);
    ASSERT_EQ(VyrQelStPatternSpec::MarkFixedSides(4, sideStart, lengths, c.target.data(), reserveB, flags.data()),
              S_OK);
    EXPECT_EQ(flags, c.flags);
  }
  // Three sides have no opposite pairs: all flags cleared.
  const int threeStart[] = {0, 1, 2, 3};
  const int target[] = {2, 2, 2};
  std::vector<int> flags(3, 1);
  ASSERT_EQ(VyrQelStPatternSpec::MarkFixedSides(3, threeStart, lengths, target, reserveB, flags.data()), S_OK);
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 0}));

  // Two sides of equal length and count, both free: side 0 is marked (at least as long).
  const int twoStart[] = {0, 1, 2};
  const double twoLengths[] = {5.0, 5.0};
  const int twoTarget[] = {4, 4};
  const int twoFree[] = {1, 1};
  std::vector<int> two(2, 0);
  ASSERT_EQ(VyrQelStPatternSpec::MarkFixedSides(2, twoStart, twoLengths, twoTarget, twoFree, two.data()), S_OK);
  EXPECT_EQ(two, (std::vector<int>{1, 0}));
}

TEST(PatternEdgeCounts, TheBoundaryPointsOfAFourCorneredFaceShareTheLongestSideCount)
{
  // A 40 × 20 rectangle at size 6.5: the longest edge gives round(40 / 6.5) - 1 = 5, so every
  // side, one edge each, takes 6 segments: 24 points, evenly spaced on each side.
  PatternSpecFace plate;
  int nbPoints = 0;
  double* raw = nullptr;
  int first[4] = {-1, -1, -1, -1};
  ASSERT_EQ(VyrQelStPatternSpec::ComputeBoundaryPoints(plate.face, plate.cornerList, 6.5, nbPoints, raw, first), S_OK);
  const std::unique_ptr<double, decltype(&std::free)> points(raw, &std::free);
  ASSERT_EQ(nbPoints, 24);
  EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{0, 6, 12, 18}));
  const double corners[4][2] = {{0.0, 0.0}, {40.0, 0.0}, {40.0, 20.0}, {0.0, 20.0}};
  for (int k = 0; k < 4; ++k)
    for (int p = 0; p < 6; ++p)
    {
      const double t = p / 6.0;
      const double* at = raw + 3 * (6 * k + p);
      EXPECT_NEAR(at[0], corners[k][0] + t * (corners[(k + 1) % 4][0] - corners[k][0]), 1e-6);
      EXPECT_NEAR(at[1], corners[k][1] + t * (corners[(k + 1) % 4][1] - corners[k][1]), 1e-6);
    }

  VyrQelStListOfPartitions three(plate.cornerList);
  three.Remove(plate.corners[3], 1);
  EXPECT_EQ(VyrQelStPatternSpec::ComputeBoundaryPoints(plate.face, three, 6.5, nbPoints, raw, first), E_UNEXPECTED);
  EXPECT_EQ(raw, nullptr);
}

TEST(PatternEdgeCounts, TheSpecificationsCountsFollowItsLoopAndCorners)
{
  PatternSpecFace plate;
  const double lengths[] = {40.0, 20.0, 40.0, 20.0};
  int target[] = {8, 4, 8, 4};
  const int reserveA[] = {0, 0, 0, 0};
  const int reserveB[] = {1, 1, 1, 1};
  const int fixed[] = {0, 0, 0, 0};
  const int initial[] = {1, 1, 1, 1};

  auto* spec = new TestPatternSpec();
  spec->SetStudio(plate.test.studio);
  ASSERT_EQ(spec->OrderBoundaryLoop(plate.face, plate.cornerList, 4), S_OK);
  ASSERT_EQ(spec->ComputeEdgeCounts(target, 5.0, lengths, reserveA, reserveB, fixed, initial), S_OK);
  for (int e = 0; e < 4; ++e)
    EXPECT_EQ(spec->Count(e), e % 2 == 0 ? 8 : 4);
  EXPECT_EQ(std::vector<int>(target, target + 4), (std::vector<int>{8, 4, 8, 4}));
  spec->Release();

  // A three-cornered pattern on a loop of four sides would read past its side starts: refused.
  auto* three = new TestPatternSpec(3);
  three->SetStudio(plate.test.studio);
  ASSERT_EQ(three->OrderBoundaryLoop(plate.face, plate.cornerList, 0), S_OK);
  EXPECT_EQ(three->ComputeEdgeCounts(target, 5.0, lengths, reserveA, reserveB, fixed, initial), E_FAIL);
  three->Release();

  auto* alone = new TestPatternSpec();
  EXPECT_EQ(alone->ComputeEdgeCounts(target, 5.0, lengths, reserveA, reserveB, fixed, initial), E_UNEXPECTED);
  alone->Release();
}
