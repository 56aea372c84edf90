// Pattern contours: rings of vertex records that are walked, rotated, cut along a path of nodes and
// joined along a seam, with the corners of the pieces where the cuts end.
#include "VyrQelPatContour.h"
#include "VyrQelPatContourList.h"
#include "VyrQelPatContourSegment.h"
#include "VyrQelPatContourVertex.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Ring
{
  // Nodes 0 ... n - 1 on a circle of the test studio, and `extra` free nodes for paths.
  Ring(int n, int extra)
  {
    partition = test.AddFacePartition(1);
    for (int i = 0; i < n + extra; ++i)
      nodes.push_back(test.AddNode(partition, i, 0.0));
  }

  // The nodes and kinds of a contour in ring order from its first segment.
  static std::vector<VyrQelStNode*> NodesOf(const VyrQelPatContour* contour)
  {
    std::vector<VyrQelStNode*> out;
    for (const VyrQelPatContourSegment* s = contour->First; s; s = s->NextSegment)
      out.push_back(s->Start->Node);
    return out;
  }
  static std::vector<int> KindsOf(const VyrQelPatContour* contour)
  {
    std::vector<int> out;
    for (const VyrQelPatContourSegment* s = contour->First; s; s = s->NextSegment)
      out.push_back(s->Start->Kind);
    return out;
  }
  std::vector<VyrQelStNode*> Pick(const std::vector<int>& indices) const
  {
    std::vector<VyrQelStNode*> out;
    for (int i : indices)
      out.push_back(nodes[static_cast<std::size_t>(i)]);
    return out;
  }

  VyrTestStudio test;
  VyrQelExtIStPartition2D* partition = nullptr;
  std::vector<VyrQelStNode*> nodes;
};
}  // namespace

TEST(PatternContours, ARingIsWalkedRoundAndRotatedWithoutChangingItsVertices)
{
  Ring ring(4, 0);
  VyrQelPatContourList list(10);
  const int kinds[4] = {1, 0, 0, 0};
  VyrQelPatContour* contour = list.CreateContour(ring.nodes.data(), kinds, 4);
  ASSERT_NE(contour, nullptr);
  list.Add(contour);
  EXPECT_EQ(contour->Count, 4);
  EXPECT_EQ(contour->Last->Next(), contour->First);
  EXPECT_EQ(contour->First->Previous(), contour->Last);
  // Each segment ends where the next starts, the last one at the first node.
  for (VyrQelPatContourSegment* s = contour->First; s; s = s->NextSegment)
    EXPECT_EQ(s->End, s->Next()->Start);
  EXPECT_DOUBLE_EQ(contour->First->Length(), 1.0);

  contour->StartAt(contour->First);
  EXPECT_EQ(Ring::NodesOf(contour), ring.nodes);
  VyrQelPatContourSegment* last = contour->Last;
  VyrQelPatContourSegment* beforeLast = last->PreviousSegment;
  contour->StartAt(last);
  EXPECT_EQ(contour->First, last);
  EXPECT_EQ(contour->Last, beforeLast);
  EXPECT_EQ(Ring::NodesOf(contour), ring.Pick({3, 0, 1, 2}));
  EXPECT_EQ(contour->Count, 4);
  EXPECT_EQ(contour->First->PreviousSegment, nullptr);
  EXPECT_EQ(contour->Last->NextSegment, nullptr);
}

TEST(PatternContours, ACutGivesTheBoundaryOnEachSideOfThePathWithCornersAtItsEnds)
{
  Ring ring(8, 1);  // node 8 is the path's inner node
  VyrQelPatContourList list(10);
  const int kinds[8] = {1, 0, 0, 1, 0, 0, 1, 0};
  VyrQelPatContour* contour = list.CreateContour(ring.nodes.data(), kinds, 8);
  list.Add(contour);
  const std::vector<VyrQelStNode*> path = ring.Pick({1, 8, 5});
  VyrQelPatContour* first = nullptr;
  VyrQelPatContour* second = nullptr;
  list.SplitContour(contour, path.data(), 3, first, second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Ring::NodesOf(first), ring.Pick({1, 2, 3, 4, 5, 8}));
  EXPECT_EQ(Ring::KindsOf(first), (std::vector<int>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(Ring::NodesOf(second), ring.Pick({1, 8, 5, 6, 7, 0}));
  EXPECT_EQ(Ring::KindsOf(second), (std::vector<int>{1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(list.Count, 1);  // the cut contour stays, as it was
  EXPECT_EQ(Ring::NodesOf(contour), ring.Pick({0, 1, 2, 3, 4, 5, 6, 7}));
  delete first;
  delete second;
}

TEST(PatternContours, APathOrSeamThatEndsOffTheContourGivesNothingAtOnce)
{
  Ring ring(6, 2);
  VyrQelPatContourList list(10);
  VyrQelPatContour* contour = list.CreateContour(ring.nodes.data(), nullptr, 6);
  list.Add(contour);
  VyrQelPatContour* first = contour;
  VyrQelPatContour* second = contour;
  for (const std::vector<int>& ends : {std::vector<int>{1, 7, 6}, std::vector<int>{6, 7, 2}})
  {
    const std::vector<VyrQelStNode*> path = ring.Pick(ends);
    list.SplitContour(contour, path.data(), 3, first, second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
  }
  VyrQelPatContour* inner = list.CreateContour(ring.nodes.data() + 6, nullptr, 2);
  list.Add(inner);
  const std::vector<VyrQelStNode*> seam = ring.Pick({0, 1});  // its end is not on the inner loop
  EXPECT_EQ(list.MergeContours(contour, inner, seam.data(), seam.data(), 2), nullptr);
  EXPECT_EQ(list.Count, 2);
}

TEST(PatternContours, TwoLoopsJoinedAlongASeamAndItsCopyMakeOneFourSidedContour)
{
  // Outer loop 0 ... 5, inner loop 6 ... 9, seam 0 - 10 - 6 and its copy 11 - 12 - 13.
  Ring ring(10, 4);
  VyrQelPatContourList list(10);
  const int outerKinds[6] = {0, 1, 0, 1, 0, 0};
  VyrQelPatContour* outer = list.CreateContour(ring.nodes.data(), outerKinds, 6);
  VyrQelPatContour* inner = list.CreateContour(ring.nodes.data() + 6, nullptr, 4);
  list.Add(outer);
  list.Add(inner);
  const std::vector<VyrQelStNode*> seam = ring.Pick({0, 10, 6});
  const std::vector<VyrQelStNode*> copy = ring.Pick({11, 12, 13});
  VyrQelPatContour* merged = list.MergeContours(outer, inner, seam.data(), copy.data(), 3);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->Count, 6 + 4 + 2 * 3 - 2);
  EXPECT_EQ(Ring::NodesOf(merged), ring.Pick({0, 1, 2, 3, 4, 5, 11, 12, 13, 7, 8, 9, 6, 10}));
  EXPECT_EQ(Ring::KindsOf(merged), (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(list.Count, 0);  // both loops went
  list.Add(merged);
}

TEST(PatternContours, TheListKeepsAFreeEntryAndRemovesOnlyItsOwnContours)
{
  Ring ring(3, 0);
  VyrQelPatContourList list(10);
  for (int k = 1; k <= 10; ++k)
  {
    list.Add(list.CreateContour(ring.nodes.data(), nullptr, 3));
    EXPECT_EQ(list.Capacity, k < 10 ? 10 : 21) << k;  // the tenth would leave no entry free
  }
  EXPECT_EQ(list.Count, 10);
  VyrQelPatContour* stranger = list.CreateContour(ring.nodes.data(), nullptr, 3);
  list.Remove(stranger);
  EXPECT_EQ(list.Count, 10);
  EXPECT_EQ(stranger->Count, 3);  // not destroyed: still ours to delete
  delete stranger;
  VyrQelPatContour* third = list.Contours[2];
  VyrQelPatContour* fourth = list.Contours[3];
  list.Remove(third);
  EXPECT_EQ(list.Count, 9);
  EXPECT_EQ(list.Contours[2], fourth);

  // A single record makes a one-segment ring on itself.
  VyrQelPatContour* point = list.CreateContour(ring.nodes.data(), nullptr, 1);
  EXPECT_EQ(point->Count, 1);
  EXPECT_EQ(point->First->Start, point->First->End);
  EXPECT_EQ(point->First->Next(), point->First);
  delete point;
}
