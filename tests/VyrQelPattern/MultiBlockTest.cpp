// The multi-block machinery on a flat sheet: a 40 x 10 rectangle on the plate's support, its bottom
// in two edges meeting where the boundary runs straight on, its top running against the loop, and
// perhaps a square hole. Work partitions stand for source partitions, as in a work studio. The
// expected values come from the rectangle's geometry: lengths along the loop, corner angles, feet
// of perpendiculars.
#include "MultiBlockSheet.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStPartitioningServices.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveShape.h"
#include "VyrQelTessSupport.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTolerance.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A computation whose split lines are given, to drive the steps after them.
class GivenLines : public VyrQelStMultiBlockComputation
{
public:
  HRESULT ComputeSplitLinePoints(VyrIQelStPartition*, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B) override
  {
    for (const auto& [a, b] : Lines)
    {
      A.Append(a);
      B.Append(b);
    }
    Lines.clear();
    return S_OK;
  }
  std::vector<std::pair<VyrQelStSplitPoint*, VyrQelStSplitPoint*>> Lines;
};
}  // namespace

TEST(LoopMeasures, WalksCrossElementsAgainstTheirCurvesAndWrapRoundTheLoop)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);
  ASSERT_EQ(loop.GetNumberOf(), 5);

  struct Case
  {
    const char* name;
    int index;
    double abscissa;
    double distance;
    Xy behind;
    Xy ahead;
  };
  const Case cases[] = {
    {"within one edge", 0, 10.0, 4.0, {6, 0}, {14, 0}},
    {"over a vertex", 1, 18.0, 5.0, {33, 0}, {40, 3}},
    {"onto the edge that runs against the loop", 2, 8.0, 5.0, {40, 3}, {37, 10}},
    {"from the edge against the loop", 3, 30.0, 12.0, {40, 8}, {18, 10}},
    {"no distance", 0, 5.0, 0.0, {5, 0}, {5, 0}},
    {"a whole turn", 0, 5.0, 100.0, {5, 0}, {5, 0}},
    {"more than a turn", 0, 5.0, 107.0, {0, 2}, {12, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double at = c.abscissa;
    VyrQelStNode* node = nullptr;
    int back = -1, ahead = -1;
    double backAt = -1.0, aheadAt = -1.0;
    VyrQelStNode* backNode = nullptr;
    VyrQelStNode* aheadNode = nullptr;
    ASSERT_EQ(VyrQelStMultiBlockComputation::WalkAlongLoop(loop, orientations, c.index, at, c.distance, 1, node, back,
                                                           backAt, backNode, ahead, aheadAt, aheadNode),
              S_OK);
    ExpectAt(loop, back, backAt, c.behind);
    ExpectAt(loop, ahead, aheadAt, c.ahead);
    EXPECT_EQ(node, nullptr);  // nothing is meshed
  }

  // A loop whose curves have no length cannot be walked: the walk fails instead of turning for ever.
  Layout flat(false, false);
  VyrQelStListOfPartitions dots;
  VyrRawCollint ways;
  for (int k = 0; k < 3; ++k)
  {
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(100 + k);
    edge->Initialize(flat.test.studio, 0, nullptr, nullptr);
    edge->Release();
    const double xyz[6] = {1.0, 1.0, 0.0, 1.0, 1.0, 0.0};
    auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
    edge->SetGeometry(curve);
    curve->Release();
    dots.Add(edge);
    ways.Append(1);
  }
  double at = 0.0;
  VyrQelStNode* node = nullptr;
  int back = 7, ahead = 7;
  double backAt = 7.0, aheadAt = 7.0;
  VyrQelStNode* backNode = nullptr;
  VyrQelStNode* aheadNode = nullptr;
  EXPECT_EQ(VyrQelStMultiBlockComputation::WalkAlongLoop(dots, ways, 0, at, 1.0, 0, node, back, backAt, backNode,
                                                         ahead, aheadAt, aheadNode),
            E_FAIL);
  EXPECT_EQ(back, -1);
  EXPECT_EQ(ahead, -1);
}

TEST(LoopMeasures, OnAMeshedEdgePositionsSnapToItsNodes)
{
  // The bottom's first edge meshed with nodes every 5 from (0, 0) to (20, 0).
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  const std::vector<VyrQelStNode*> nodes = sheet.Mesh(0, {Xy{5, 0}, Xy{10, 0}, Xy{15, 0}});
  ASSERT_EQ(nodes.size(), 5u);
  ASSERT_NE(nodes.front(), nullptr);
  ASSERT_NE(nodes.back(), nullptr);

  double at = 6.9;
  VyrQelStNode* node = nullptr;
  ASSERT_EQ(VyrQelStMultiBlockComputation::SnapToNearestNode(sheet.edge(0), at, node), S_OK);
  EXPECT_EQ(node, nodes[1]);
  EXPECT_NEAR(at, 5.0, 1e-6);
  at = 20.5;
  EXPECT_EQ(VyrQelStMultiBlockComputation::SnapToNearestNode(sheet.edge(0), at, node), E_FAIL);
  EXPECT_EQ(node, nullptr);

  // From 6.9 by 4: the start snaps to 5, the ends reached (1 and 9) to the nodes at 0 and 10.
  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);
  at = 6.9;
  int back = -1, ahead = -1;
  double backAt = -1.0, aheadAt = -1.0;
  VyrQelStNode* backNode = nullptr;
  VyrQelStNode* aheadNode = nullptr;
  ASSERT_EQ(VyrQelStMultiBlockComputation::WalkAlongLoop(loop, orientations, 0, at, 4.0, 1, node, back, backAt,
                                                         backNode, ahead, aheadAt, aheadNode),
            S_OK);
  EXPECT_EQ(node, nodes[1]);
  EXPECT_NEAR(at, 5.0, 1e-6);
  EXPECT_EQ(backNode, nodes[0]);
  EXPECT_NEAR(backAt, 0.0, 1e-6);
  EXPECT_EQ(aheadNode, nodes[2]);
  EXPECT_NEAR(aheadAt, 10.0, 1e-6);

  // The nearest curve to (11, 1) is the meshed edge: its answer is the node at 10, at the
  // projection's distance.
  VyrQelStListOfPartitions bottom;
  bottom.Add(sheet.edge(0));
  const double point[3] = {11.0, 1.0, 0.0};
  int index = -1;
  double abscissa = -1.0;
  double distance = -1.0;
  VyrIQelStPartition* partition = nullptr;
  ASSERT_EQ(VyrQelStMultiBlockComputation::FindClosestCurve(point, bottom, index, abscissa, distance, node, partition),
            S_OK);
  EXPECT_EQ(node, nodes[2]);
  EXPECT_NEAR(abscissa, 10.0, 1e-6);
  EXPECT_NEAR(distance, 1.0, 1e-6);
}

TEST(LoopMeasures, LengthsAlongAChainAndPositionsAtALength)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);

  double total = 0.0;
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeChainLength(loop, total), S_OK);
  EXPECT_NEAR(total, 100.0, 1e-4);

  // From (30, 0) to (10, 10), given backwards: swapped in place, sense -1.
  int indices[2] = {3, 1};
  double abscissas[2] = {10.0, 10.0};
  double length = 0.0;
  int sense = 0;
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeLengthAlongChain(loop, orientations, indices, abscissas, length,
                                                                   sense),
            S_OK);
  EXPECT_NEAR(length, 10.0 + 10.0 + 30.0, 1e-4);
  EXPECT_EQ(sense, -1);
  EXPECT_EQ(indices[0], 1);
  EXPECT_EQ(indices[1], 3);

  // On the top, run against the loop, the point at x = 10 is 80 from the loop's start and 20 from
  // its end.
  double fromStart = 0.0;
  double toEnd = 0.0;
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeLengthFromChainEnd(loop, orientations, 3, 10.0, 1, fromStart), S_OK);
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeLengthFromChainEnd(loop, orientations, 3, 10.0, -1, toEnd), S_OK);
  EXPECT_NEAR(fromStart, 80.0, 1e-4);
  EXPECT_NEAR(toEnd, 20.0, 1e-4);

  struct Case
  {
    double length;
    int side;
    Xy expected;
  };
  for (const Case& c : {Case{80.0, 1, {10, 10}}, Case{total, 1, {0, 0}}, Case{5.0, -1, {0, 5}},
                        Case{25.0, -1, {15, 10}}, Case{45.0, 1, {40, 5}}})
  {
    SCOPED_TRACE(c.length * c.side);
    int index = -1;
    double abscissa = -1.0;
    ASSERT_EQ(VyrQelStMultiBlockComputation::LocateOnChain(c.length, c.side, loop, orientations, index, abscissa),
              S_OK);
    ExpectAt(loop, index, abscissa, c.expected);
  }
  int index = 0;
  double abscissa = 0.0;
  EXPECT_EQ(VyrQelStMultiBlockComputation::LocateOnChain(100.5, 1, loop, orientations, index, abscissa),
            E_INVALIDARG);
  EXPECT_EQ(index, -1);
}

TEST(LoopMeasures, PositionsOffTheLoopOrItsEdgesAreRefused)
{
  // The sheet's outer loop has five elements: 0 and 1 along the bottom, each 20 long.
  using Computation = VyrQelStMultiBlockComputation;
  Sheet sheet;
  Sheet other;
  ASSERT_TRUE(sheet.support);
  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);
  ASSERT_EQ(loop.GetNumberOf(), 5);

  int indices[2] = {0, 5};
  double abscissas[2] = {1.0, 1.0};
  double length = 0.0;
  int sense = 0;
  EXPECT_EQ(Computation::ComputeLengthAlongChain(loop, orientations, indices, abscissas, length, sense), E_FAIL);
  EXPECT_EQ(length, -1.0);
  EXPECT_EQ(Computation::ComputeLengthAlongChain(loop, orientations, nullptr, abscissas, length, sense),
            E_INVALIDARG);

  const struct
  {
    int index;
    double abscissa;
    int side;
  } fromEnd[] = {{5, 1.0, 1}, {-1, 1.0, -1}, {0, 25.0, 1}, {0, -0.5, -1}, {0, 1.0, 0}};
  for (const auto& c : fromEnd)
  {
    SCOPED_TRACE(::testing::Message() << c.index << " " << c.abscissa << " " << c.side);
    EXPECT_EQ(Computation::ComputeLengthFromChainEnd(loop, orientations, c.index, c.abscissa, c.side, length),
              E_INVALIDARG);
    EXPECT_EQ(length, -1.0);
  }

  for (const int start : {-1, 5})
  {
    SCOPED_TRACE(start);
    double at = 1.0;
    VyrQelStNode* node = nullptr;
    int back = 0;
    int ahead = 0;
    double backAt = 0.0;
    double aheadAt = 0.0;
    VyrQelStNode* backNode = nullptr;
    VyrQelStNode* aheadNode = nullptr;
    EXPECT_EQ(Computation::WalkAlongLoop(loop, orientations, start, at, 2.0, 0, node, back, backAt, backNode, ahead,
                                         aheadAt, aheadNode),
              E_FAIL);
    EXPECT_EQ(back, -1);
    EXPECT_EQ(ahead, -1);
    EXPECT_EQ(backAt, -1.0);
  }

  // An edge of another face is on none of this face's loops; a face is no edge.
  int position = 0;
  int loopIndex = 0;
  EXPECT_EQ(Computation::GetLoopOfCurve(other.edge(0), sheet.face(), position, loopIndex, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(Computation::GetLoopOfCurve(sheet.face(), sheet.face(), position, loopIndex, nullptr, nullptr),
            E_INVALIDARG);
}

TEST(LoopMeasures, AnglesOfTheLoopAndOfSplitLinesAboutTheSupportNormal)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);
  VyrQelTessSupport* support = sheet.support.get();

  // The loop runs counterclockwise seen from the normal when its convex corners measure 90.
  double corner = 0.0;
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeLoopAngle(loop, orientations, support, 0, 0.0, 1.0, corner), S_OK);
  ASSERT_NEAR(corner, 90.0, 1e-6);
  const double convex = 90.0;
  for (const auto& [index, abscissa, expected] :
       {std::tuple{1, 0.0, 180.0}, std::tuple{2, 10.0, convex}, std::tuple{3, 15.0, 180.0}, std::tuple{3, 0.0, convex}})
  {
    double angle = 0.0;
    ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeLoopAngle(loop, orientations, support, index, abscissa, 1.0, angle),
              S_OK);
    EXPECT_NEAR(angle, expected, 1e-6) << index << " at " << abscissa;
  }

  // The line from (10, 0) to (15, 10) leaves the bottom at atan(2) ahead and 180 - atan(2) behind.
  double angle1 = 0.0;
  double angle2 = 0.0;
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeSplitAngles(loop, orientations, support, 0, 10.0, 3, 15.0, 1.0,
                                                              angle1, angle2),
            S_OK);
  const double rising = std::atan(2.0) * 180.0 / std::acos(-1.0);
  EXPECT_NEAR(angle1 + angle2, 180.0, 1e-6);
  EXPECT_NEAR(angle2, rising, 1e-6);

  // The corners around the middle of the bottom: the vertex (20, 0) is no corner.
  int back = -1, front = -1;
  VyrIQelStPartition* backVertex = nullptr;
  VyrIQelStPartition* frontVertex = nullptr;
  double behind = 0.0, ahead = 0.0, backAngle = 0.0, frontAngle = 0.0;
  ASSERT_EQ(VyrQelStMultiBlockComputation::FindStraightSide(loop, orientations, support, 1, 5.0, 55.0, 1.5, back,
                                                            backVertex, behind, backAngle, front, frontVertex, ahead,
                                                            frontAngle),
            S_OK);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(backVertex, sheet.work.vertices[0]);
  EXPECT_NEAR(behind, 25.0, 1e-4);
  EXPECT_EQ(front, 1);
  EXPECT_EQ(frontVertex, sheet.work.vertices[2]);
  EXPECT_NEAR(ahead, 15.0, 1e-4);
  EXPECT_NEAR(backAngle, convex, 1e-6);

  // Tangents: two edges running the same way give 180, opposite ways 0.
  for (const auto& [j, expected] : {std::pair{1, 180.0}, std::pair{3, 0.0}})
  {
    const int indices[2] = {0, j};
    const double abscissas[2] = {5.0, 5.0};
    double angle = -1.0;
    VyrRawCollint plain(orientations);
    plain.Set(4, 1);  // the top as stored, from (0, 10) to (40, 10)
    ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeTangentAngle(indices, abscissas, loop, loop, orientations,
                                                                 j == 3 ? orientations : plain, angle),
              S_OK);
    EXPECT_NEAR(angle, expected, 1e-6);
  }
}

TEST(LoopMeasures, RaysAndNearestCurves)
{
  Sheet sheet(/*withHole=*/true);
  ASSERT_TRUE(sheet.support);
  const double normal[3] = {0.0, 0.0, 1.0};
  const double east[3] = {1.0, 0.0, 0.0};
  const double origin[3] = {5.0, 5.0, 0.0};
  // The right side of the sheet first, then the hole's sides.
  VyrQelStListOfPartitions list;
  list.Add(sheet.edge(2));
  for (int k = 5; k < 9; ++k)
    list.Add(sheet.edge(k));
  int index = -1;
  double abscissa = -1.0;
  double distance = -1.0;
  EXPECT_EQ(VyrQelStMultiBlockComputation::CastRay(list, origin, normal, east, 0.001, index, abscissa, distance, 0),
            S_OK);
  EXPECT_EQ(index, 0);  // the first met in list order
  EXPECT_NEAR(distance, 35.0, 1e-4);
  EXPECT_NEAR(abscissa, 5.0, 1e-4);
  EXPECT_EQ(VyrQelStMultiBlockComputation::CastRay(list, origin, normal, east, 0.001, index, abscissa, distance, 1),
            S_FALSE);
  EXPECT_EQ(list[index], sheet.edge(5));  // the hole's side at x = 15
  EXPECT_NEAR(distance, 10.0, 1e-4);
  const double west[3] = {-1.0, 0.0, 0.0};
  VyrQelStListOfPartitions right;
  right.Add(sheet.edge(2));
  EXPECT_EQ(VyrQelStMultiBlockComputation::CastRay(right, origin, normal, west, 0.001, index, abscissa, distance, 0),
            S_FALSE);
  EXPECT_EQ(index, -1);
  VyrQelStListOfPartitions empty;
  EXPECT_EQ(VyrQelStMultiBlockComputation::CastRay(empty, origin, normal, west, 0.001, index, abscissa, distance, 0),
            E_INVALIDARG);

  VyrQelStNode* node = nullptr;
  VyrIQelStPartition* partition = nullptr;
  const double point[3] = {14.0, 5.5, 0.0};
  VyrQelStListOfPartitions all;
  for (VyrIQelStPartition* edge : sheet.work.edges)
    all.Add(edge);
  ASSERT_EQ(VyrQelStMultiBlockComputation::FindClosestCurve(point, all, index, abscissa, distance, node, partition),
            S_OK);
  EXPECT_EQ(partition, sheet.edge(5));
  EXPECT_NEAR(distance, 1.0, 1e-4);
  EXPECT_NEAR(abscissa, 2.5, 1e-4);
}

TEST(LoopMeasures, TheAngleOfACurveBetweenTwoChordsOnACircle)
{
  // At the bottom of the disc of radius 10, chords of 2 either way meet at 180 - 2 asin(0.1) on the
  // inside; the other sense measures the outside.
  Sheet sheet(Layout::DiscShape{});
  ASSERT_TRUE(sheet.support);
  const double inside = 180.0 - 2.0 * std::asin(0.1) * 180.0 / std::acos(-1.0);
  for (const auto& [sense, expected] : {std::pair{1, inside}, std::pair{-1, 360.0 - inside}})
  {
    double at = 5.0 * std::acos(-1.0);
    double angle = -1.0;
    VyrQelStNode* node = nullptr;
    ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeCurveAngle(sheet.edge(0), sense, sheet.support.get(), at, kSize,
                                                               angle, node),
              S_OK);
    EXPECT_NEAR(angle, expected, 0.05) << sense;
    EXPECT_EQ(node, nullptr);
  }
  double off = 40.0;
  double angle = 0.0;
  VyrQelStNode* node = nullptr;
  EXPECT_EQ(VyrQelStMultiBlockComputation::ComputeCurveAngle(sheet.edge(0), 1, sheet.support.get(), off, kSize, angle,
                                                             node),
            E_FAIL);
  EXPECT_EQ(angle, -1.0);
  EXPECT_EQ(VyrQelStMultiBlockComputation::ComputeCurveAngle(nullptr, 1, sheet.support.get(), off, kSize, angle, node),
            E_INVALIDARG);
}

TEST(LoopMeasures, OnAMeshedCurveTheAngleIsMeasuredBetweenNodes)
{
  // The disc's lower half meshed with a node every 0.3 radian (3 along the curve): the bottom
  // snaps to the node at 15 and the chords of 2 either way to the nodes at 12 and 18, so the
  // angle is that of chords 0.3 radian long, 180 - 0.3 radian.
  Sheet sheet(Layout::DiscShape{});
  ASSERT_TRUE(sheet.support);
  std::vector<Xy> inner;
  for (int k = 1; k <= 20; ++k)
  {
    const double angle = std::acos(-1.0) + 0.3 * k;
    inner.push_back(Xy{30.0 + 10.0 * std::cos(angle), 25.0 + 10.0 * std::sin(angle)});
  }
  const std::vector<VyrQelStNode*> nodes = sheet.Mesh(0, inner);
  double at = 5.0 * std::acos(-1.0);
  double angle = -1.0;
  VyrQelStNode* node = nullptr;
  ASSERT_EQ(VyrQelStMultiBlockComputation::ComputeCurveAngle(sheet.edge(0), 1, sheet.support.get(), at, kSize,
                                                             angle, node),
            S_OK);
  EXPECT_EQ(node, nodes[5]);
  EXPECT_NEAR(at, 15.0, 0.01);
  EXPECT_NEAR(angle, 180.0 - 0.3 * 180.0 / std::acos(-1.0), 0.1);
}

TEST(LoopMeasures, SnapsToTheOneDimensionalDistribution)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrIQelStPartition* edge = sheet.edge(0);  // 20 long
  double length = 0.0;
  int n = 0;
  int minimum = 0;
  ASSERT_EQ(VyrQelStMesher1D::GetNbEdges(edge, kSize, length, n, minimum, 0.0, 0), S_OK);
  ASSERT_GT(n, 2);
  const double step = length / n;
  struct Case
  {
    double abscissa;
    int nearEnds;
    double expected;
  };
  for (const Case& c : {Case{0.3, 1, step}, Case{19.9, 1, length - step}, Case{0.3, 0, 0.0},
                        Case{1.5 * step, 0, 2.0 * step}, Case{length / 2.0 + 0.1 * step, 1, length - step}})
  {
    double a = c.abscissa;
    ASSERT_EQ(VyrQelStMultiBlockComputation::SnapToDistribution(edge, kSize, a, c.nearEnds), S_OK);
    EXPECT_NEAR(a, c.expected, 1e-9) << c.abscissa << " near ends " << c.nearEnds;
  }
}

TEST(MultiBlockComputation, EveryBoundingEdgeOfAFaceGetsItsShapeAndOnlyEdges)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  for (VyrIQelStPartition* edge : sheet.work.edges)
    EXPECT_NE(computation.GetCurveShape(edge), nullptr);
  EXPECT_EQ(computation.GetCurveShape(nullptr), nullptr);

  // A face outside any studio leaves the shapes as they are; no face, or an edge, empties them.
  auto* alone = new VyrQelExtIStPartition2D();
  EXPECT_EQ(computation.ComputeCurveShapes(alone, kSize), E_UNEXPECTED);
  alone->Release();
  EXPECT_NE(computation.GetCurveShape(sheet.edge(0)), nullptr);
  EXPECT_EQ(computation.ComputeCurveShapes(sheet.edge(0), kSize), S_OK);
  EXPECT_EQ(computation.GetCurveShape(sheet.edge(0)), nullptr);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  EXPECT_EQ(computation.ComputeCurveShapes(nullptr, kSize), S_OK);
  EXPECT_EQ(computation.GetCurveShape(sheet.edge(0)), nullptr);

  // A vertex among the fathers is passed over; a face without fathers, or over an edge without a
  // curve, has no shapes to give.
  Layout& work = sheet.work;
  work.Face({work.edges[0], work.vertices[0], work.edges[1]}, {1, 1, 1});
  ASSERT_EQ(computation.ComputeCurveShapes(work.face, kSize), S_OK);
  EXPECT_NE(computation.GetCurveShape(sheet.edge(0)), nullptr);
  EXPECT_NE(computation.GetCurveShape(sheet.edge(1)), nullptr);
  EXPECT_EQ(computation.GetCurveShape(sheet.edge(2)), nullptr);
  work.Face({}, {});
  EXPECT_EQ(computation.ComputeCurveShapes(work.face, kSize), E_FAIL);
  auto* bare = new VyrQelExtIStPartition1D();
  bare->SetTag(++work.tag);
  VyrIQelStPartition* ends[2] = {work.vertices[0], work.vertices[1]};
  int senses[2] = {1, 1};
  bare->Initialize(work.test.studio, 2, ends, senses);
  work.Face({work.edges[0], bare}, {1, 1});
  bare->Release();
  EXPECT_EQ(computation.ComputeCurveShapes(work.face, kSize), E_FAIL);
}

TEST(MultiBlockComputation, NeighboursOfANewLineAreRecordedEndsOfItsLoopAndCornersAlongIt)
{
  Sheet sheet(/*withHole=*/true);
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  A.Append(Record(sheet.edge(5), 1.0));  // on the hole, near (15, 4)
  A.Append(Record(sheet.edge(0), 10.0));
  B.Append(Record(sheet.edge(3), 10.0));
  B.Append(Record(sheet.edge(3), 30.5));  // (30.5, 10)

  int neighbour[2] = {};
  VyrIQelStPartition* corner[2] = {};
  double distance[2] = {};
  // From (10.5, 0) to (30, 10): near the second record of A and the second of B.
  ASSERT_EQ(computation.FindSplitLineNeighbours(sheet.edge(0), sheet.edge(3), 10.5, 30.0, sheet.face(),
                                                sheet.support.get(), A, B, neighbour, corner, distance),
            S_OK);
  EXPECT_EQ(neighbour[0], 2);
  EXPECT_EQ(neighbour[1], -2);
  EXPECT_NEAR(distance[0], 0.5, 1e-4);
  EXPECT_NEAR(distance[1], 0.5, 1e-4);
  EXPECT_EQ(corner[0], nullptr);
  EXPECT_EQ(corner[1], nullptr);

  // From (1, 0), 1 from the corner (0, 0), to (14.5, 4) beside the hole record, which lies on
  // another loop than the line's first end but on the same as its second.
  ASSERT_EQ(computation.FindSplitLineNeighbours(sheet.edge(0), sheet.edge(5), 1.0, 1.0, sheet.face(),
                                                sheet.support.get(), A, B, neighbour, corner, distance),
            S_OK);
  EXPECT_EQ(neighbour[0], 0);
  EXPECT_EQ(neighbour[1], 1);
  EXPECT_EQ(corner[0], sheet.work.vertices[0]);
  EXPECT_EQ(corner[1], sheet.work.vertices[5]);
  EXPECT_EQ(computation.FindSplitLineNeighbours(nullptr, sheet.edge(5), 1.0, 1.0, sheet.face(), sheet.support.get(),
                                                A, B, neighbour, corner, distance),
            E_INVALIDARG);
  EXPECT_EQ(neighbour[0], -1);

  // A discarded line leaves null entries: they are passed over and the later records keep their
  // indices. An end beyond its curve is refused, which rejects the line.
  VyrQelArrayOfPtr C;
  VyrQelArrayOfPtr D;
  C.Append(nullptr);
  C.Append(A[2]);
  D.Append(nullptr);
  D.Append(B[2]);
  ASSERT_EQ(computation.FindSplitLineNeighbours(sheet.edge(0), sheet.edge(3), 10.5, 30.0, sheet.face(),
                                                sheet.support.get(), C, D, neighbour, corner, distance),
            S_OK);
  EXPECT_EQ(neighbour[0], 2);
  EXPECT_EQ(neighbour[1], -2);
  EXPECT_EQ(computation.FindSplitLineNeighbours(sheet.edge(0), sheet.edge(3), 10.5, 40.5, sheet.face(),
                                                sheet.support.get(), C, D, neighbour, corner, distance),
            E_INVALIDARG);
  EXPECT_EQ(neighbour[0], -1);
  EXPECT_EQ(neighbour[1], -1);
  C.RemoveAll();
  D.RemoveAll();
  DeleteAll(A);
  DeleteAll(B);
}

TEST(MultiBlockSplitting, SplitPointsBecomeVerticesAndConnectedVerticesCutTheFace)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  GivenLines computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  // Two lines across: from (10, 0) to (10, 10) and from (30, 0) to (30, 10); a record on the end
  // of an edge within the tolerance; a line whose two ends are one vertex.
  VyrQelStSplitPoint* onEnd = Record(sheet.edge(1), 0.00005);
  VyrQelStSplitPoint* corner = Record(sheet.edge(0), 0.0);
  corner->Partition = sheet.work.vertices[0];
  computation.Lines = {{Record(sheet.edge(0), 10.0, 2), Record(sheet.edge(3), 10.0, 9)},
                       {Record(sheet.edge(1), 10.0, 2), Record(sheet.edge(3), 30.0, 9)},
                       {onEnd, nullptr},
                       {corner, Record(sheet.edge(3), 5.0)}};
  VyrRawCollint types;
  VyrQelMapPtrToPtr connections;
  ASSERT_EQ(computation.CreateSplitLines(sheet.face(), types, connections), S_OK);
  EXPECT_EQ(connections.Count(), 3);
  EXPECT_EQ(types.Size(), 3);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  // A new vertex at (10, 0), (30, 0), (10, 10), (30, 10) and (5, 10), each splitting an edge; the
  // record beside (20, 0) took that vertex, the corner its own.
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), 5u + 5u);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(1), 5u + 5u);

  // The specifications read counts where the computation recorded one and keep their own elsewhere.
  computation.NbElements.Add(sheet.edge(2), 5);
  int count = 0;
  EXPECT_EQ(computation.GetNbElements(sheet.edge(2), count), S_OK);
  EXPECT_EQ(count, 5);
  count = 0;
  EXPECT_EQ(computation.GetNbElements(sheet.edge(4), count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(computation.GetNbElements(nullptr, count), E_INVALIDARG);

  VyrQelStListOfPartitions created;
  ASSERT_EQ(computation.Split2D(connections, types, created), S_OK);
  // Three cuts across the sheet: four blocks.
  EXPECT_EQ(created.GetNumberOf(), 3);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(2), 4u);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  for (const auto& entry : connections)
    delete static_cast<VyrQelStListOfPartitions*>(entry.value);
}

TEST(MultiBlockSplitting, ALineWhoseEndsAreOneVertexIsSkipped)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelStListOfPartitions ends(10);
  ends.Add(sheet.work.vertices[1]);
  VyrQelMapPtrToPtr connections;
  connections.Add(sheet.work.vertices[1], &ends);
  VyrRawCollint types;
  types.Append(2);
  VyrQelStListOfPartitions created;
  EXPECT_EQ(computation.Split2D(connections, types, created), S_OK);
  EXPECT_EQ(created.GetNumberOf(), 0);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(2), 1u);

  // The generic split-line computation finds no line on a straight sheet, and nothing changes.
  VyrQelMapPtrToPtr none;
  EXPECT_EQ(computation.CreateSplitLines(sheet.face(), types, none), S_OK);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));

  // Once a diagonal from (0, 0) to (40, 10) has cut the sheet, the corner bounds both halves; a
  // line from it to itself is still only skipped.
  VyrQelStListOfPartitions diagonal(10);
  diagonal.Add(sheet.work.vertices[3]);
  VyrQelMapPtrToPtr cut;
  cut.Add(sheet.work.vertices[0], &diagonal);
  ASSERT_EQ(computation.Split2D(cut, types, created), S_OK);
  EXPECT_EQ(created.GetNumberOf(), 1);
  ASSERT_EQ(sheet.studio()->GetNumberOfPartitions(2), 2u);
  VyrQelStListOfPartitions itself(10);
  itself.Add(sheet.work.vertices[0]);
  VyrQelMapPtrToPtr loop;
  loop.Add(sheet.work.vertices[0], &itself);
  EXPECT_EQ(computation.Split2D(loop, types, created), S_OK);
  EXPECT_EQ(created.GetNumberOf(), 0);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(2), 2u);
  // The two ends of the diagonal now bound both halves: which one to cut is not known.
  EXPECT_EQ(computation.Split2D(cut, types, created), E_FAIL);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(2), 2u);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  // (20, 0) and (0, 10) lie on no common half: that pair is passed over, and the next one, to
  // (40, 10), cuts the lower half.
  VyrQelStListOfPartitions fromBottom(10);
  fromBottom.Add(sheet.work.vertices[4]);
  fromBottom.Add(sheet.work.vertices[3]);
  VyrQelMapPtrToPtr pairs;
  pairs.Add(sheet.work.vertices[1], &fromBottom);
  VyrRawCollint two;
  two.Append(2);
  EXPECT_EQ(computation.Split2D(pairs, two, created), S_OK);
  EXPECT_EQ(created.GetNumberOf(), 1);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(2), 3u);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
}

TEST(SplitLineFilters, CrossingLinesOfOneLoopLoseTheLongerAndLooseEndsGoOnlyWhereNoLineIsLeft)
{
  Sheet sheet(/*withHole=*/true);
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  // Bottom x to top x (the top runs against the loop: its abscissa is x).
  auto line = [&](double bottom, double top) {
    return std::pair{Record(sheet.edge(0), bottom), Record(sheet.edge(3), top)};
  };
  struct Case
  {
    const char* name;
    std::vector<std::pair<double, double>> lines;
    std::vector<bool> kept;
  };
  const Case cases[] = {
    {"crossing: the longer goes", {{10, 10}, {15, 5}}, {true, false}},
    {"crossing, the longer first", {{15, 5}, {10, 10}}, {false, true}},
    {"equal lengths: the earlier goes", {{10, 12}, {12, 10}}, {false, true}},
    {"nested", {{10, 10}, {12, 12}}, {true, true}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    for (const auto& [bottom, top] : c.lines)
    {
      const auto [a, b] = line(bottom, top);
      A.Append(a);
      B.Append(b);
    }
    ASSERT_EQ(computation.RemoveCrossingSplitLines(sheet.face(), A, B), S_OK);
    ASSERT_EQ(computation.RemoveUnreachableSplitLines(sheet.face(), A, B), S_OK);
    ASSERT_EQ(A.Size(), static_cast<int>(c.kept.size()));
    for (std::size_t i = 0; i < c.kept.size(); ++i)
    {
      EXPECT_EQ(A[static_cast<int>(i) + 1] != nullptr, c.kept[i]) << i;
      EXPECT_EQ(B[static_cast<int>(i) + 1] != nullptr, c.kept[i]) << i;
    }
    DeleteAll(A);
    DeleteAll(B);
  }

  // A line with a loose end is passed over, and the lines after it are still compared.
  {
    VyrQelArrayOfPtr A;
    VyrQelArrayOfPtr B;
    A.Append(Record(sheet.edge(0), 20.0));
    B.Append(nullptr);
    for (const auto& [bottom, top] : {std::pair{10.0, 10.0}, std::pair{15.0, 5.0}})
    {
      const auto [a, b] = line(bottom, top);
      A.Append(a);
      B.Append(b);
    }
    ASSERT_EQ(computation.RemoveCrossingSplitLines(sheet.face(), A, B), S_OK);
    EXPECT_NE(A[1], nullptr);
    EXPECT_NE(A[2], nullptr);
    EXPECT_EQ(A[3], nullptr);
    EXPECT_EQ(B[3], nullptr);
    DeleteAll(A);
    DeleteAll(B);
  }

  // A line from the outer loop to the hole is never compared with one of the outer loop.
  VyrQelArrayOfPtr A;
  VyrQelArrayOfPtr B;
  A.Append(Record(sheet.edge(0), 10.0));
  B.Append(Record(sheet.edge(3), 10.0));
  A.Append(Record(sheet.edge(0), 15.0));
  B.Append(Record(sheet.edge(5), 2.0));
  ASSERT_EQ(computation.RemoveCrossingSplitLines(sheet.face(), A, B), S_OK);
  EXPECT_NE(A[1], nullptr);
  EXPECT_NE(A[2], nullptr);
  DeleteAll(A);
  DeleteAll(B);

  // A loose end: kept while a line is left or on a face of one contour, else dropped.
  for (const bool withHole : {true, false})
  {
    Sheet other(withHole);
    VyrQelArrayOfPtr loose;
    VyrQelArrayOfPtr partners;
    loose.Append(Record(other.edge(0), 10.0));
    partners.Append(nullptr);
    ASSERT_EQ(computation.RemoveUnpairedSplitPoints(other.face(), loose, partners), S_OK);
    EXPECT_EQ(loose[1] != nullptr, !withHole);
    DeleteAll(loose);
  }
  EXPECT_EQ(computation.RemoveUnpairedSplitPoints(nullptr, A, B), E_INVALIDARG);
}

TEST(SplitPointAdjustment, TheEndRuleBesideCornersAndStraightRuns)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  VyrQelTessSupport* support = sheet.support.get();
  const double up[3] = {1.0, 10.0, 0.0};
  const double flat[3] = {20.0, 1.0, 0.0};
  struct Case
  {
    const char* name;
    int edge;
    double abscissa;
    const double* target;
    double expected;
  };
  const Case cases[] = {
    {"beside a square corner", 0, 0.6, nullptr, 0.5 * kSize},
    {"beside a square corner, the line square", 0, 0.6, up, 0.5 * kSize},
    {"beside a square corner, the line flat", 0, 0.6, flat, 0.75 * kSize},
    {"where the boundary runs straight on", 1, 0.6, nullptr, 0.0},
    {"at the far end of a straight run", 0, 19.4, nullptr, 20.0},
    {"within the tolerance of an end", 0, 0.0005, up, 0.0},
    {"away from the ends", 0, 7.3, flat, 7.3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double a = c.abscissa;
    ASSERT_EQ(computation.AdjustSplitAbscissa(sheet.edge(c.edge), a, sheet.face(), support, nullptr, c.target, 0),
              S_OK);
    EXPECT_NEAR(a, c.expected, 1e-9);
  }
  // On an edge shorter than h there is no corner or line test: beside an end, the point is the end.
  {
    VyrQelStMultiBlockComputation coarse;
    ASSERT_EQ(coarse.Init(sheet.studio(), sheet.face(), 12.0), S_OK);
    double a = 0.6;
    ASSERT_EQ(coarse.AdjustSplitAbscissa(sheet.edge(2), a, sheet.face(), support, nullptr, flat, 0), S_OK);
    EXPECT_EQ(a, 0.0);
  }
  // With the distribution, a point kept inside the edge lies on an inner node of the 1D mesh.
  double length = 0.0;
  int n = 0;
  int minimum = 0;
  ASSERT_EQ(VyrQelStMesher1D::GetNbEdges(sheet.edge(0), kSize, length, n, minimum, 0.0, 0), S_OK);
  for (const double start : {7.3, 1.2})
  {
    double a = start;
    ASSERT_EQ(computation.AdjustSplitAbscissa(sheet.edge(0), a, sheet.face(), support, nullptr, up, 1), S_OK);
    const double steps = a / (length / n);
    EXPECT_NEAR(steps, std::round(steps), 1e-9) << start;
    EXPECT_GE(std::lround(steps), 1);
    EXPECT_LE(std::lround(steps), n - 1);
  }
  // Snapped onto an end, it stays there.
  double a = 0.6;
  ASSERT_EQ(computation.AdjustSplitAbscissa(sheet.edge(0), a, sheet.face(), support, nullptr, up, 1), S_OK);
  EXPECT_EQ(a, 0.0);
}

TEST(SplitPointAdjustment, SquaringMovesTheFreeEndToTheFootOfThePerpendicular)
{
  Sheet sheet;
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  for (int k = 0; k < 5; ++k)
  {
    EXPECT_NE(computation.GetCurveShape(sheet.edge(k)), nullptr);
    EXPECT_TRUE(computation.IsStraightCurve(sheet.edge(k)));
  }
  // From (10, 10) on the top to (14, 0) on the bottom: the end on the bottom moves to (10, 0).
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(3), 10.0));
  std::unique_ptr<VyrQelStSplitPoint> B(Record(sheet.edge(0), 14.0));
  EXPECT_TRUE(computation.IsOnStraightSegment(B.get()));
  ASSERT_EQ(computation.SquareSplitLine(A.get(), B.get(), sheet.face(), sheet.support.get()), S_OK);
  EXPECT_EQ(B->Partition, sheet.edge(0));
  EXPECT_NEAR(B->Point[0], 10.0, 1e-3);
  EXPECT_NEAR(B->Point[1], 0.0, 1e-9);
  EXPECT_NEAR(A->Point[0], 10.0, 1e-9);  // the fixed end stays

  // A line from (10, 0) to (10.4, 10) slides its bottom end under the top one, where it stands square.
  {
    std::unique_ptr<VyrQelStSplitPoint> low(Record(sheet.edge(0), 10.0));
    std::unique_ptr<VyrQelStSplitPoint> high(Record(sheet.edge(3), 10.4));
    ASSERT_EQ(computation.SlideSplitPoint(low.get(), high.get(), sheet.face(), sheet.support.get()), S_OK);
    EXPECT_EQ(low->Partition, sheet.edge(0));
    EXPECT_NEAR(low->Point[0], 10.4, 1e-6);
    EXPECT_NEAR(low->Abscissa, 10.4, 1e-6);
    EXPECT_NEAR(high->Point[0], 10.4, 1e-6);  // the fixed end stays
  }

  // On a meshed bottom the end first goes onto its nearest node, and every place it may slide to is
  // a node: under a top end at 10.3 it stands on the node at 10, the squarest of them.
  {
    Sheet meshed;
    VyrQelStMultiBlockComputation onNodes;
    ASSERT_EQ(onNodes.Init(meshed.studio(), meshed.face(), kSize), S_OK);
    ASSERT_EQ(onNodes.ComputeCurveShapes(meshed.face(), kSize), S_OK);
    std::vector<Xy> inner;
    for (int x = 1; x < 20; ++x)
      inner.push_back({static_cast<double>(x), 0.0});
    const std::vector<VyrQelStNode*> nodes = meshed.Mesh(0, inner);
    std::unique_ptr<VyrQelStSplitPoint> low(Record(meshed.edge(0), 10.3));
    std::unique_ptr<VyrQelStSplitPoint> high(Record(meshed.edge(3), 10.3));
    ASSERT_EQ(onNodes.SlideSplitPoint(low.get(), high.get(), meshed.face(), meshed.support.get()), S_OK);
    EXPECT_EQ(low->Node, nodes[10]);
    EXPECT_NEAR(low->Abscissa, 10.0, 1e-6);
    EXPECT_NEAR(low->Point[0], 10.0, 1e-6);
  }

  // The sheet's edges bound one face each: free, so a squared end is not snapped to a distribution.
  unsigned char shared = 7;
  EXPECT_EQ(VyrQelStMultiBlockComputation::IsSharedCurve(sheet.edge(0), shared), S_OK);
  EXPECT_EQ(shared, 0);
  Layout alone(false, false);
  EXPECT_EQ(VyrQelStMultiBlockComputation::IsSharedCurve(alone.edges[0], shared), E_FAIL);
  EXPECT_EQ(shared, 1);

  // A square line stays as it is under every adjustment.
  VyrQelStSplitPoint before = *B;
  ASSERT_EQ(computation.SlideSplitPoint(B.get(), A.get(), sheet.face(), sheet.support.get()), S_OK);
  EXPECT_NEAR(B->Point[0], before.Point[0], 1e-3);
  VyrQelArrayOfPtr loops;
  double direction[3] = {0.0, 1.0, 0.0};
  ASSERT_EQ(computation.ImproveSplitLine(B.get(), A.get(), loops, sheet.face(), sheet.support.get(), direction, 0, 0, 1),
            S_OK);
  EXPECT_NEAR(B->Point[0], 10.0, 1e-3);
  EXPECT_NEAR(A->Point[0], 10.0, 1e-3);
  EXPECT_EQ(direction[1], 1.0);  // both ends on straight parts: nothing is cast
}

TEST(SplitPointAdjustment, EachEndIsMeasuredOnItsOwnLoop)
{
  // From (15, 5) on the hole to (13, 0) on the bottom: the bottom end goes to (15, 0).
  Sheet sheet(/*withHole=*/true);
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(5), 2.0));
  std::unique_ptr<VyrQelStSplitPoint> B(Record(sheet.edge(0), 13.0));
  ASSERT_EQ(computation.SquareSplitLine(A.get(), B.get(), sheet.face(), sheet.support.get()), S_OK);
  EXPECT_EQ(B->Partition, sheet.edge(0));
  EXPECT_NEAR(B->Point[0], 15.0, 1e-3);
  EXPECT_NEAR(B->Point[1], 0.0, 1e-9);
}

// On a curve flagged as curved, a straight kind decides for a segment among several; a curve of one
// segment is sampled whatever its kind, and the lower half of the disc, of radius 10, is no straight
// part at h = 2.
TEST(SplitPointAdjustment, ALoneSegmentIsMeasuredWhateverItsKind)
{
  const struct
  {
    int segments;
    bool straight;
  } cases[] = {{1, false}, {2, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.segments);
    Sheet sheet(Layout::DiscShape{});
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
    VyrQelTessCurveShape* shape = computation.GetCurveShape(sheet.edge(0));
    ASSERT_NE(shape, nullptr);
    // The shape is rewritten over the same span: every segment is said straight.
    VyrRawColldouble breaks;
    VyrRawCollint kinds;
    shape->GetAbscissas(breaks);
    shape->GetShapeType(kinds);
    ASSERT_GE(breaks.Size(), 2);
    const double length = breaks[breaks.Size()];
    for (int i = breaks.Size(); i >= 1; --i)
      ASSERT_EQ(shape->RemoveAbscissas(i), S_OK);
    for (int i = kinds.Size(); i >= 1; --i)
      ASSERT_EQ(shape->RemoveType(i), S_OK);
    shape->InitializeAbscissas(0.0);
    for (int k = 1; k <= c.segments; ++k)
    {
      ASSERT_EQ(shape->AddAbscissas(k, length * k / c.segments), S_OK);
      shape->AddShapeType(0);
    }
    shape->SetType(1);
    std::unique_ptr<VyrQelStSplitPoint> P(Record(sheet.edge(0), 0.3 * length));
    EXPECT_EQ(computation.IsOnStraightSegment(P.get()), c.straight);
  }
}

TEST(SplitPointAdjustment, BetweenTwoCurvedEndsTheLineIsCastAlongTheDirection)
{
  Sheet sheet(Layout::DiscShape{});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);
  EXPECT_FALSE(computation.IsStraightCurve(sheet.edge(0)));

  // A round loop has no corner: the search fails with empty answers.
  {
    VyrQelStListOfPartitions round;
    VyrRawCollint ways;
    sheet.Loop(0, round, ways);
    int back = 0, front = 0;
    VyrIQelStPartition* backVertex = nullptr;
    VyrIQelStPartition* frontVertex = nullptr;
    double behind = 0.0, ahead = 0.0, backAngle = 0.0, frontAngle = 0.0;
    EXPECT_EQ(VyrQelStMultiBlockComputation::FindStraightSide(round, ways, sheet.support.get(), 0, 3.0, 55.0, 1.5, back,
                                                              backVertex, behind, backAngle, front, frontVertex,
                                                              ahead, frontAngle),
              E_FAIL);
    EXPECT_EQ(back, -1);
    EXPECT_EQ(front, -1);
    EXPECT_EQ(behind, -1.0);
  }

  // From the bottom of the disc to a point of its top at x = 32: squaring changes neither curved end.
  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(0), 5.0 * std::acos(-1.0)));
  double foot[3];
  double at = 0.0;
  double gap = 0.0;
  const double top[3] = {32.0, 35.0, 0.0};
  dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(1)->GetImpl())->GetCurve()->ClosestPoint(top, foot, at, gap);
  std::unique_ptr<VyrQelStSplitPoint> B(Record(sheet.edge(1), at));
  EXPECT_FALSE(computation.IsOnStraightSegment(A.get()));
  const VyrQelStSplitPoint before = *B;
  ASSERT_EQ(computation.SquareSplitLine(A.get(), B.get(), sheet.face(), sheet.support.get()), S_OK);
  EXPECT_EQ(B->Abscissa, before.Abscissa);

  // Cast down from B, the direction given up: it comes back reversed, and A is where the vertical
  // through B meets the bottom half.
  VyrQelArrayOfPtr loops;
  loops.Append(&loop);
  double direction[3] = {0.0, 1.0, 0.0};
  ASSERT_EQ(computation.ImproveSplitLine(A.get(), B.get(), loops, sheet.face(), sheet.support.get(), direction, 0, 0,
                                         1),
            S_OK);
  EXPECT_EQ(direction[1], -1.0);
  EXPECT_EQ(A->Partition, sheet.edge(0));
  EXPECT_EQ(A->SplitType, VyrQelStSplitPoint::SkeletonStart);
  EXPECT_NEAR(A->Point[0], B->Point[0], 1e-3);
  EXPECT_NEAR(A->Point[1], 25.0 - std::sqrt(100.0 - (B->Point[0] - 30.0) * (B->Point[0] - 30.0)), 0.02);
  EXPECT_EQ(A->LoopIndex, 0);
  EXPECT_EQ(A->LoopPosition, 0);
}

TEST(SplitPointAdjustment, AnEndCastOntoAMeshedCurveKeepsTheCrossingAndTakesTheNearestNode)
{
  // The bottom half of the disc meshed every 9 degrees; the vertical through x = 32 meets it
  // between the nodes at 279 and 288 degrees, nearer the first.
  Sheet sheet(Layout::DiscShape{});
  ASSERT_TRUE(sheet.support);
  const double degree = std::acos(-1.0) / 180.0;
  std::vector<Xy> inner;
  for (int k = 1; k < 20; ++k)
  {
    const double angle = (180.0 + 9.0 * k) * degree;
    inner.push_back({30.0 + 10.0 * std::cos(angle), 25.0 + 10.0 * std::sin(angle)});
  }
  const std::vector<VyrQelStNode*> nodes = sheet.Mesh(0, inner);
  ASSERT_EQ(nodes.size(), 21u);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.ComputeCurveShapes(sheet.face(), kSize), S_OK);

  VyrQelStListOfPartitions loop;
  VyrRawCollint orientations;
  sheet.Loop(0, loop, orientations);
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(0), 5.0 * std::acos(-1.0)));
  double foot[3];
  double at = 0.0;
  double gap = 0.0;
  const double top[3] = {32.0, 35.0, 0.0};
  dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(1)->GetImpl())->GetCurve()->ClosestPoint(top, foot, at, gap);
  std::unique_ptr<VyrQelStSplitPoint> B(Record(sheet.edge(1), at));
  VyrQelArrayOfPtr loops;
  loops.Append(&loop);
  double direction[3] = {0.0, 1.0, 0.0};
  ASSERT_EQ(computation.ImproveSplitLine(A.get(), B.get(), loops, sheet.face(), sheet.support.get(), direction, 0, 0,
                                         1),
            S_OK);
  EXPECT_EQ(A->Partition, sheet.edge(0));
  EXPECT_NEAR(A->Point[0], B->Point[0], 1e-3);
  EXPECT_NEAR(A->Point[1], 25.0 - std::sqrt(100.0 - (B->Point[0] - 30.0) * (B->Point[0] - 30.0)), 0.02);
  ASSERT_EQ(A->Node, nodes[11]);
  const double* nodeAt = A->Node->GetCoordinates();
  const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(0)->GetImpl())->GetCurve();
  double onCurve[3];
  int segment = 0;
  curve->GetCoorOnTess(A->Abscissa, segment, onCurve);
  EXPECT_NEAR(onCurve[0], nodeAt[0], 1e-4);
  EXPECT_NEAR(onCurve[1], nodeAt[1], 1e-4);
}

TEST(SplitPointAdjustment, ACornerLineLeavesTheCornerStraightOnAndMeetsTheFarSideSquare)
{
  Sheet sheet(Layout::LShape{});
  ASSERT_TRUE(sheet.support);
  // Quadrangle angles between 30 and 150 degrees.
  VyrIQelCriterion* criteria[2] = {VyrQelCriterionServices::GetCriterion("MinAngle"),
                                   VyrQelCriterionServices::GetCriterion("MaxAngle")};
  VyrIQelConnectivity* connectivities[2] = {VyrQelConnectivityServices::GetConnectivity("QD4"),
                                            VyrQelConnectivityServices::GetConnectivity("TR3")};
  const double limits[4] = {30.0, 20.0, 150.0, 120.0};
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, criteria, 2, connectivities, limits, limits, set),
            S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(set);
  sheet.studio()->SetCriteriaSet(set);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  ASSERT_EQ(computation.MinAngleQD4Value, 30.0);
  ASSERT_EQ(computation.MaxAngleQD4Value, 150.0);

  // From (20.1, 10), beside the concave corner, to (21, 0): the best line continues the side x = 20
  // down to (20, 0). The end rule moves its corner end off the corner, half a size up that side,
  // and as the line would leave the side there at no angle, to three quarters of a size.
  std::unique_ptr<VyrQelStSplitPoint> A(Record(sheet.edge(2), 19.9));
  std::unique_ptr<VyrQelStSplitPoint> B(Record(sheet.edge(0), 21.0));
  ASSERT_EQ(computation.OptimizeCornerSplitLine(A.get(), B.get(), sheet.face(), sheet.support.get()), S_OK);
  EXPECT_EQ(B->Partition, sheet.edge(0));
  EXPECT_NEAR(B->Point[0], 20.0, 1e-3);
  EXPECT_EQ(A->Partition, sheet.edge(3));
  EXPECT_NEAR(A->Point[0], 20.0, 1e-6);
  EXPECT_NEAR(A->Point[1], 10.0 + 0.75 * kSize, 1e-3);
}

TEST(MultiBlockSplitting, APointOnAnEndNodeTakesThatVertexAndRepeatedRunsAgree)
{
  // Split points at (20, 0) through its node, at (10, 0) and at (10, 10); the same twice.
  auto run = [](std::vector<unsigned int>& tags) {
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    auto* endNode = static_cast<VyrQelStNode*>(sheet.work.vertices[1]->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(endNode, nullptr);
    ASSERT_NE(endNode->GetExported(), nullptr);
    VyrQelStSplitPoint* onNode = Record(sheet.edge(0), 19.0);
    onNode->Node = endNode;
    VyrQelArrayOfPtr points;
    points.Append(onNode);
    points.Append(Record(sheet.edge(0), 10.0));
    VyrQelStSplitPoint* top = Record(sheet.edge(3), 10.0);
    points.Append(top);
    points.Append(top);  // met again at once: the vertex it has, no second split
    VyrQelMapPtrToPtr vertices;
    ASSERT_EQ(computation.CreatePartitionsFromSplitPoints(sheet.studio(), points, vertices), S_OK);
    void* vertex = nullptr;
    ASSERT_GE(vertices.Lookup(onNode, vertex), 0);
    EXPECT_EQ(vertex, sheet.work.vertices[1]);
    EXPECT_EQ(onNode->Node, endNode);
    EXPECT_EQ(vertices.Count(), 3);
    EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), 5u + 2u);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
    for (const auto& entry : vertices)
      tags.push_back(static_cast<VyrIQelStPartition*>(entry.value)->GetTag());
    for (VyrIQelStPartition* p = sheet.studio()->GetFirstPartition(); p; p = p->GetNext())
      tags.push_back(p->GetTag());
    points.RemovePosition(points.Size());
    DeleteAll(points);
  };
  std::vector<unsigned int> first;
  std::vector<unsigned int> second;
  run(first);
  run(second);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST(MultiBlockSplitting, APointAtAnEndOfAnEdgeClosedOnOneVertexTakesThatVertex)
{
  for (const double at : {0.0, 1.0})  // of the edge's length
  {
    SCOPED_TRACE(at);
    Sheet sheet(Layout::RingShape{true});
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    const double length =
        dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(0)->GetImpl())->GetCurve()->GetLength(-1);
    VyrQelStSplitPoint* end = Record(sheet.edge(0), at * length);
    VyrQelArrayOfPtr points;
    points.Append(end);
    VyrQelMapPtrToPtr vertices;
    ASSERT_EQ(computation.CreatePartitionsFromSplitPoints(sheet.studio(), points, vertices), S_OK);
    void* vertex = nullptr;
    ASSERT_GE(vertices.Lookup(end, vertex), 0);
    EXPECT_EQ(vertex, sheet.work.vertices[0]);
    EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), 1u);
    EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(1), 1u);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
    DeleteAll(points);
  }
}

// Inside an edge closed on one vertex there is no split to make: the edge is neither open between
// two vertices nor closed without one, and the split refuses it before it makes anything. The
// record is left without vertex, so no line reaches it, and the studio is as it was.
TEST(MultiBlockSplitting, APointInsideAnEdgeClosedOnOneVertexGetsNoVertex)
{
  Sheet sheet(Layout::RingShape{true});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  const double length =
      dynamic_cast<VyrQelExtIStPartition1D*>(sheet.edge(0)->GetImpl())->GetCurve()->GetLength(-1);
  VyrQelStSplitPoint* middle = Record(sheet.edge(0), 0.5 * length);
  VyrQelArrayOfPtr points;
  points.Append(middle);
  VyrQelMapPtrToPtr vertices;
  const unsigned int tag = computation.ObjectNumber;
  ASSERT_EQ(computation.CreatePartitionsFromSplitPoints(sheet.studio(), points, vertices), S_OK);
  void* vertex = nullptr;
  EXPECT_LT(vertices.Lookup(middle, vertex), 0);
  EXPECT_EQ(vertices.Count(), 0);
  EXPECT_EQ(middle->Partition, sheet.edge(0));
  EXPECT_EQ(computation.ObjectNumber, tag);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), 1u);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(1), 1u);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(2), 1u);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));

  unsigned int counter = tag;
  VyrQelStListOfPartitions parts(10);
  parts.Add(sheet.edge(0));
  VyrQelMapPtrToPtr sons(16, 100);
  EXPECT_EQ(
      VyrQelStPartitioningServices::Split1D(sheet.edge(0), 0.5 * length, nullptr, counter, parts, sons, 3),
      E_FAIL);
  EXPECT_EQ(parts.GetNumberOf(), 0);
  EXPECT_EQ(counter, tag);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), 1u);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(1), 1u);
  DeleteAll(points);
}

TEST(MultiBlockSplitting, APointOnTheSeamOfAClosedEdgeIsSplitJustOffIt)
{
  Sheet sheet(Layout::RingShape{});
  ASSERT_TRUE(sheet.support);
  VyrQelStMultiBlockComputation computation;
  ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
  const double tolerance =
      VyrTolerance::ConvertScaleCategoryToScale(sheet.support->GetScale()) * 0.0001;  // of the scale
  VyrQelStSplitPoint* seam = Record(sheet.edge(0), 0.0);
  VyrQelArrayOfPtr points;
  points.Append(seam);
  VyrQelMapPtrToPtr vertices;
  ASSERT_EQ(computation.CreatePartitionsFromSplitPoints(sheet.studio(), points, vertices), S_OK);
  EXPECT_DOUBLE_EQ(seam->Abscissa, tolerance);
  void* vertex = nullptr;
  ASSERT_GE(vertices.Lookup(seam, vertex), 0);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(static_cast<VyrIQelStPartition*>(vertex)->GetDimension(), 0);
  double at[3];
  static_cast<VyrIQelStPartition*>(vertex)->EstimateCenter(at);
  EXPECT_NEAR(at[0], 40.0, 1e-3);
  EXPECT_NEAR(at[1], 25.0, 1e-3);
  EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), 1u);
  EXPECT_TRUE(StudioIsSound(*sheet.studio()));
  DeleteAll(points);
}

TEST(MultiBlockSplitting, ARecordOnANodeThatCannotBeFoundAgainFailsTheCreation)
{
  // A node that stands for nothing fails the creation before a single vertex is made; a node that
  // stands for a node unknown to this studio fails it when its record comes, after the vertices of
  // the records before it, which stay.
  for (const bool counterpart : {false, true})
  {
    SCOPED_TRACE(counterpart);
    Sheet sheet;
    ASSERT_TRUE(sheet.support);
    VyrQelStMultiBlockComputation computation;
    ASSERT_EQ(computation.Init(sheet.studio(), sheet.face(), kSize), S_OK);
    Sheet other;
    VyrIQelStPartition* holder =
        counterpart ? static_cast<VyrIQelStPartition*>(other.work.vertices[1]) : other.source.vertices[1];
    auto* stray = static_cast<VyrQelStNode*>(holder->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(stray, nullptr);
    ASSERT_EQ(stray->GetExported() != nullptr, counterpart);
    VyrQelArrayOfPtr points;
    VyrQelStSplitPoint* first = Record(sheet.edge(0), 10.0);
    points.Append(first);
    VyrQelStSplitPoint* onNode = Record(sheet.edge(1), 5.0);
    onNode->Node = stray;
    points.Append(onNode);
    VyrQelMapPtrToPtr vertices;
    EXPECT_EQ(computation.CreatePartitionsFromSplitPoints(sheet.studio(), points, vertices), E_FAIL);
    EXPECT_EQ(vertices.Count(), counterpart ? 1 : 0);
    EXPECT_EQ(sheet.studio()->GetNumberOfPartitions(0), counterpart ? 6u : 5u);
    void* vertex = nullptr;
    EXPECT_EQ(vertices.Lookup(onNode, vertex) >= 0, false);
    EXPECT_TRUE(StudioIsSound(*sheet.studio()));
    DeleteAll(points);
  }
}
