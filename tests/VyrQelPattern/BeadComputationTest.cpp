// The bead computation on flat stadiums of the plate's support: a bead 40 long and 4 wide (20 h by
// 2 h with h = 2), its boundary in two edges that meet at the middle of its long sides, and a half
// bead, the same stadium cut square at x = 68 with its open side as one edge. Work partitions stand
// for source partitions, as in a work studio. The expected values come from the stadium's geometry:
// where its ends lie, the blocks a cap must fall into, and cuts that agree across the bead.
#include "VyrIQelCriteriaSet.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStBeadComputation.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTestStadium.h"
#include "VyrTestStudioMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr double kSize = 2.0;  // h; with the stadium below, the default shape of VyrTestStadium
constexpr double kLeft = 32.0;   // the straight part of the stadium runs from kLeft to kRight
constexpr double kRight = 68.0;
constexpr double kMiddleY = 25.0;
constexpr double kRadius = 2.0;  // the caps' radius: the bead is 2 h wide

VyrQelStListOfPartitions* Typed(const VyrQelStBeadComputation& bead, unsigned int type)
{
  void* list = nullptr;
  bead.CurvePartitions.Lookup(type, list);
  return static_cast<VyrQelStListOfPartitions*>(list);
}

// The elements recorded on the edges of the curve types.
int ElementsOn(VyrQelStBeadComputation& bead, std::initializer_list<unsigned int> types)
{
  int total = 0;
  for (const unsigned int type : types)
    if (VyrQelStListOfPartitions* list = Typed(bead, type))
      for (VyrIQelStPartition* edge : *list)
      {
        int count = 0;
        bead.GetNbElements(edge, count);
        total += count;
      }
  return total;
}

// Block type -> number of blocks, and every block's corners counted against its type.
std::map<int, int> Blocks(VyrQelStBeadComputation& bead)
{
  std::map<int, int> blocks;
  for (const auto& entry : bead.PartitionTypes)
  {
    if (entry.value == 0)
      continue;  // the face before it was cut
    ++blocks[entry.value];
    auto* face = static_cast<VyrIQelStPartition*>(entry.key);
    VyrQelStListOfPartitions corners(10);
    bead.GetSubPartitions(face, corners);
    EXPECT_EQ(corners.GetNumberOf(), entry.value == VyrQelStBeadComputation::FourSided ? 4 : 3);
  }
  return blocks;
}

// Every edge of the curve types bounds two blocks.
void ExpectBetweenTwoBlocks(const VyrQelStBeadComputation& bead, std::initializer_list<unsigned int> types)
{
  for (const unsigned int type : types)
  {
    SCOPED_TRACE(type);
    VyrQelStListOfPartitions* list = Typed(bead, type);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetNumberOf(), 0);
    for (VyrIQelStPartition* edge : *list)
      EXPECT_EQ(edge->GetNumberOfSons(), 2u);
  }
}

VyrMathPoint NodeAt(VyrQelStNode* node)
{
  double xyz[3] = {};
  node->GetCoordinates(xyz);
  return VyrMathPoint(xyz);
}
}  // namespace

// The cap arc between the hooks is the half circle and the short runs to hooks a little inside the
// straight sides: between 3 h and 3.5 h, so 3 layers, the odd pattern, unless a meshed boundary lets
// both caps take the smallest even number they accept, 2.
TEST(BeadComputation, AStadiumFallsIntoAMiddleBlockAndTheBlocksOfItsCaps)
{
  for (const bool meshed : {false, true})
  {
    SCOPED_TRACE(meshed);
    VyrTestStadium stadium(false, meshed);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    EXPECT_EQ(bead.NbEnds, 2);
    ASSERT_EQ(bead.Compute(), S_OK);
    EXPECT_TRUE(StudioIsSound(*stadium.studio()));
    for (const unsigned int arc : {VyrQelStBeadComputation::CapArc0, VyrQelStBeadComputation::CapArc1})
    {
      void* curve = nullptr;
      bead.Curves.Lookup(arc, curve);
      ASSERT_NE(curve, nullptr);
      const double length = static_cast<VyrQelTessCurve*>(curve)->GetLength(-1);
      EXPECT_GT(length, std::numbers::pi * kRadius);
      EXPECT_LT(length, 3.5 * kSize);
    }

    const std::map<int, int> blocks = Blocks(bead);
    const int threeSided = blocks.count(VyrQelStBeadComputation::ThreeSided) ? blocks.at(VyrQelStBeadComputation::ThreeSided) : 0;
    const int fourSided = blocks.count(VyrQelStBeadComputation::FourSided) ? blocks.at(VyrQelStBeadComputation::FourSided) : 0;
    EXPECT_EQ(threeSided, 4);
    EXPECT_EQ(fourSided, meshed ? 1 : 3);
    EXPECT_EQ(stadium.studio()->GetNumberOfPartitions(2), static_cast<unsigned int>(threeSided + fourSided));
    EXPECT_EQ(bead.Steps[2], meshed ? VyrQelStBeadComputation::LeftEven : VyrQelStBeadComputation::LeftOdd);
    EXPECT_EQ(bead.Steps[3], meshed ? VyrQelStBeadComputation::RightEven : VyrQelStBeadComputation::RightOdd);

    // The cuts across the bead carry as many elements at both ends, and every piece of a cut and every
    // line inside a cap bounds two blocks.
    const int left = ElementsOn(bead, {VyrQelStBeadComputation::TopCutPart0, VyrQelStBeadComputation::BottomCutPart0,
                                       VyrQelStBeadComputation::CutMiddle0});
    const int right = ElementsOn(bead, {VyrQelStBeadComputation::TopCutPart1, VyrQelStBeadComputation::BottomCutPart1,
                                        VyrQelStBeadComputation::CutMiddle1});
    EXPECT_EQ(left, meshed ? 2 : 3);
    EXPECT_EQ(left, right);
    ExpectBetweenTwoBlocks(bead, {VyrQelStBeadComputation::TopCutPart0, VyrQelStBeadComputation::BottomCutPart0,
                                  VyrQelStBeadComputation::TopCutPart1, VyrQelStBeadComputation::BottomCutPart1});
    if (!meshed)
      ExpectBetweenTwoBlocks(bead, {VyrQelStBeadComputation::CutMiddle0, VyrQelStBeadComputation::CutMiddle1,
                                    VyrQelStBeadComputation::TopInner0, VyrQelStBeadComputation::BottomInner0,
                                    VyrQelStBeadComputation::TopInner1, VyrQelStBeadComputation::BottomInner1});

    // The peaks are the stadium's ends, (30, 25) and (70, 25); an odd cap has no peak vertex.
    VyrQelStNode* peaks[2] = {nullptr, nullptr};
    ASSERT_EQ(bead.GetPeakNodes(peaks[0], peaks[1]), S_OK);
    if (!meshed)
    {
      EXPECT_EQ(peaks[0], nullptr);
      EXPECT_EQ(peaks[1], nullptr);
      continue;
    }
    ExpectBetweenTwoBlocks(bead, {VyrQelStBeadComputation::MidToPeak0, VyrQelStBeadComputation::MidToPeak1});
    ASSERT_NE(peaks[0], nullptr);
    ASSERT_NE(peaks[1], nullptr);
    const VyrMathPoint ends[2] = {VyrMathPoint(kLeft - kRadius, kMiddleY, 0.0),
                                  VyrMathPoint(kRight + kRadius, kMiddleY, 0.0)};
    const VyrMathPoint P = NodeAt(peaks[0]);
    const VyrMathPoint Q = NodeAt(peaks[1]);
    EXPECT_LT(std::min(P.DistanceTo(ends[0]) + Q.DistanceTo(ends[1]), P.DistanceTo(ends[1]) + Q.DistanceTo(ends[0])),
              kSize);
    EXPECT_NEAR(P.DistanceTo(Q), (kRight - kLeft) + 2.0 * kRadius, kSize);
  }
}

TEST(BeadComputation, AHalfBeadsOpenSideCarriesAsManyEdgesAsItsCut)
{
  VyrTestStadium stadium(true);
  ASSERT_TRUE(stadium.support);
  VyrQelStBeadComputation bead;
  VyrQelStListOfPartitions corners = stadium.Corners();
  ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("HalfBead"), corners, 0, 0), S_OK);
  EXPECT_EQ(bead.NbEnds, 1);
  ASSERT_EQ(bead.Compute(), S_OK);
  EXPECT_TRUE(StudioIsSound(*stadium.studio()));
  EXPECT_EQ(bead.Steps[3], VyrQelStBeadComputation::NoStep);

  // One cap, odd as the bead's: the middle block, the cap's four-sided block and two triangles.
  std::map<int, int> blocks = Blocks(bead);
  EXPECT_EQ(bead.Steps[2], VyrQelStBeadComputation::LeftOdd);
  EXPECT_EQ(blocks[VyrQelStBeadComputation::FourSided], 2);
  EXPECT_EQ(blocks[VyrQelStBeadComputation::ThreeSided], 2);
  const int cut = bead.NbEdges[VyrQelStBeadComputation::TopCutPart0] + bead.NbEdges[VyrQelStBeadComputation::BottomCutPart0] +
                  (bead.Steps[2] == VyrQelStBeadComputation::LeftOdd ? bead.NbEdges[VyrQelStBeadComputation::CutMiddle0] : 0);
  EXPECT_EQ(bead.NbEdges[VyrQelStBeadComputation::Cut1], cut);
  EXPECT_EQ(ElementsOn(bead, {VyrQelStBeadComputation::Cut1}), cut);
  ExpectBetweenTwoBlocks(bead, {VyrQelStBeadComputation::TopCutPart0, VyrQelStBeadComputation::BottomCutPart0,
                                VyrQelStBeadComputation::CutMiddle0});
  // The one peak is the cap's end; the other end has none.
  VyrQelStNode* peaks[2] = {nullptr, nullptr};
  ASSERT_EQ(bead.GetPeakNodes(peaks[0], peaks[1]), S_OK);
  EXPECT_EQ(peaks[1], nullptr);
  if (bead.Steps[2] == VyrQelStBeadComputation::LeftEven)
  {
    ASSERT_NE(peaks[0], nullptr);
    EXPECT_LT(NodeAt(peaks[0]).DistanceTo(VyrMathPoint(kLeft - kRadius, kMiddleY, 0.0)), kSize);
  }
}

TEST(BeadComputation, TwoLayersGiveTheEvenPatternWithOneEdgePerCurvePiece)
{
  VyrTestStadium stadium(false);
  ASSERT_TRUE(stadium.support);
  VyrQelStBeadComputation bead;
  VyrQelStListOfPartitions none(10);
  ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 2, 0), S_OK);
  ASSERT_EQ(bead.Compute(), S_OK);
  EXPECT_EQ(bead.Steps[2], VyrQelStBeadComputation::LeftEven);
  EXPECT_EQ(bead.Steps[3], VyrQelStBeadComputation::RightEven);
  for (const unsigned int type : {7u, 8u, 10u, 11u, 13u, 14u, 16u, 17u})
    EXPECT_EQ(bead.NbEdges[type], 1) << type;
  EXPECT_EQ(bead.NbEdges[VyrQelStBeadComputation::PeakMid0], -1);
  EXPECT_TRUE(StudioIsSound(*stadium.studio()));
}

TEST(BeadComputation, TwoRunsOnIdenticalStadiumsGiveTheSameBlocksAndCounts)
{
  std::vector<std::vector<int>> runs;
  for (int run = 0; run < 2; ++run)
  {
    VyrTestStadium stadium(false);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    ASSERT_EQ(bead.Compute(), S_OK);
    std::vector<int> seen;
    // A type of 0 stands for the uncut face, which the cut has removed: its key is not to be read.
    for (const auto& entry : bead.PartitionTypes)
      if (entry.value != 0)
        seen.insert(seen.end(), {static_cast<int>(static_cast<VyrIQelStPartition*>(entry.key)->GetTag()), entry.value});
    for (const auto& entry : bead.NbElements)
      seen.insert(seen.end(), {static_cast<int>(static_cast<VyrIQelStPartition*>(entry.key)->GetTag()), entry.value});
    runs.push_back(seen);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(BeadComputation, BadInputsFailCleanly)
{
  VyrTestStadium stadium(true);
  ASSERT_TRUE(stadium.support);
  VyrQelStListOfPartitions none(10);
  {
    VyrQelStBeadComputation bead;
    EXPECT_EQ(bead.Init(nullptr, stadium.face(), kSize, VyrString("Bead"), none, 0, 0), E_FAIL);
    EXPECT_EQ(bead.Init(stadium.studio(), nullptr, kSize, VyrString("Bead"), none, 0, 0), E_FAIL);
    EXPECT_EQ(bead.Compute(), E_UNEXPECTED);
    VyrQelStNode* peaks[2] = {nullptr, nullptr};
    EXPECT_EQ(bead.GetPeakNodes(peaks[0], peaks[1]), S_OK);
    EXPECT_EQ(peaks[0], nullptr);
    EXPECT_EQ(bead.AddTypedPartition(1, nullptr), E_INVALIDARG);
  }
  {
    // A name other than "Bead" is a half bead; one corner is no open side, so the peak cannot be found.
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions one(10);
    one.Add(stadium.work.vertices[0]);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Other"), one, 0, 0), S_OK);
    EXPECT_EQ(bead.NbEnds, 1);
    EXPECT_EQ(bead.Corners.GetNumberOf(), 0);
    EXPECT_EQ(bead.Compute(), E_FAIL);
    EXPECT_EQ(stadium.studio()->GetNumberOfPartitions(2), 1u);
    EXPECT_TRUE(StudioIsSound(*stadium.studio()));
  }
  {
    // Edge counts against the size range [0.5, 8]: a mean edge inside it, a single short edge, a
    // curve cut into edges too long.
    VyrQelStBeadComputation bead;
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    std::vector<double> xyz;
    VyrTestStadium::Segment({0.0, 0.0}, {20.0, 0.0}, xyz);
    VyrTestStadium::Close({20.0, 0.0}, xyz);
    auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
    VyrQelTessCurve* curves[1] = {curve};
    const double length = 20.0;
    const double shortLength = 0.3;
    for (const auto& [number, at, expected] : {std::tuple{5, length, S_OK}, std::tuple{2, length, E_FAIL},
                                               std::tuple{1, shortLength, S_OK}, std::tuple{0, length, E_FAIL}})
    {
      SCOPED_TRACE(number);
      EXPECT_EQ(bead.CheckNbEdges(1, curves, &number, &at), expected);
    }
    EXPECT_EQ(bead.CheckNbEdges(0, curves, nullptr, nullptr), E_INVALIDARG);
    curve->Release();
  }
  {
    // A split point of a missing construction point, or with no edge to lie on, fails: a record made
    // for it is freed, a record given keeps its place and is reset.
    VyrQelStBeadComputation bead;
    VyrQelStSplitPoint* record = nullptr;
    EXPECT_EQ(bead.CreateSplitPoint(VyrQelStBeadComputation::Peak0, none, 0.1, 0, record), E_FAIL);
    EXPECT_EQ(record, nullptr);
    const double at[3] = {30.0, 25.0, 0.0};
    auto* peak = new VyrQel2DPointOnSupport();
    peak->SetCoordinates(at);
    bead.Points.Add(VyrQelStBeadComputation::Peak0, peak);
    EXPECT_EQ(bead.CreateSplitPoint(VyrQelStBeadComputation::Peak0, none, 0.1, 0, record), E_FAIL);
    EXPECT_EQ(record, nullptr);
    VyrQelStSplitPoint given;
    given.Abscissa = 5.0;
    given.LoopPosition = 3;
    VyrQelStSplitPoint* kept = &given;
    EXPECT_EQ(bead.CreateSplitPoint(VyrQelStBeadComputation::Peak0, none, 0.1, 0, kept), E_FAIL);
    EXPECT_EQ(kept, &given);
    EXPECT_EQ(given.Abscissa, -1.0);
    EXPECT_EQ(given.LoopPosition, -1);
    EXPECT_EQ(given.SplitType, VyrQelStBeadComputation::Peak0);
    EXPECT_EQ(given.Partition, nullptr);
    EXPECT_EQ(given.Point[0], 30.0);
  }
}

// The numbers of layers of the two caps from the lengths of their arcs, on cuts 4 long, h = 2 and the
// size range [0.5, 8]: each cap prefers the nearer of floor and ceil of arc / h, the ends are then
// matched (5 and 5 become 4 and 4; one apart take the even one, else the odd one, where both ends
// accept it; two apart the number between them), and on a meshed boundary both caps first take the
// smallest even number they both accept. An odd number n gives the odd pattern, n - 2 edges in the
// middle of the cut; an even one n / 2 edges on each half; no valid number gives 2 layers.
TEST(BeadComputation, TheCapsTakeTheirLayersFromTheirArcsAndAreMatched)
{
  using Bead = VyrQelStBeadComputation;
  struct Row
  {
    double arcs[2];
    bool meshed;
    int layers[2];  // 0: no valid number
  };
  const std::vector<Row> rows = {
      {{9.2, 9.2}, false, {4, 4}},    // 4.6 and 4.6: both prefer 5
      {{8.6, 8.6}, false, {4, 4}},    // both prefer 4
      {{11.2, 11.2}, false, {6, 6}},  // 5.6: 6 and 6 stay
      {{9.2, 11.2}, false, {5, 5}},   // 5 and 6: the even one is not for the first, both take 5
      {{8.6, 11.6}, false, {5, 5}},   // 4 and 6: the odd number between them
      {{9.2, 13.4}, false, {5, 7}},   // 5 and 7: 6 is not for the first, nothing
      {{9.2, 15.6}, false, {5, 8}},   // more than two apart: nothing
      {{2.6, 2.6}, false, {2, 2}},    // 1.3: 1 layer is never valid, 2 is
      {{1.6, 1.6}, false, {0, 0}},    // 0.8: neither 0 nor 1
      {{9.2, 11.2}, true, {4, 4}},    // meshed: 4 and 6 against 6 and 4, the smallest common even
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(::testing::Message() << row.arcs[0] << ", " << row.arcs[1] << (row.meshed ? " meshed" : ""));
    VyrTestStadium stadium(false, row.meshed);
    ASSERT_TRUE(stadium.support);
    Bead bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    const auto straight = [](double length) {
      const double xyz[6] = {0.0, 0.0, 0.0, length, 0.0, 0.0};
      return new VyrQelTessCurve(2, xyz, 1, nullptr);
    };
    bead.Curves.Add(Bead::Cut0, straight(4.0));
    bead.Curves.Add(Bead::Cut1, straight(4.0));
    bead.Curves.Add(Bead::CapArc0, straight(row.arcs[0]));
    bead.Curves.Add(Bead::CapArc1, straight(row.arcs[1]));
    ASSERT_EQ(bead.ComputeEdgeDistribution(), S_OK);
    EXPECT_EQ(bead.Steps[0], Bead::HookVertices);
    EXPECT_EQ(bead.Steps[1], Bead::CapCuts);
    for (int end = 0; end < 2; ++end)
    {
      SCOPED_TRACE(end);
      const int n = row.layers[end];
      const bool odd = n % 2 != 0;
      const int offset = end == 0 ? 0 : Bead::TopPeak1 - Bead::TopPeak0;
      EXPECT_EQ(bead.Steps[2 + end],
                end == 0 ? (odd ? Bead::LeftOdd : Bead::LeftEven) : (odd ? Bead::RightOdd : Bead::RightEven));
      const int side = n == 0 ? 1 : (odd ? 1 : n / 2);
      for (const int type : {Bead::TopPeak0, Bead::BottomPeak0, Bead::TopCutPart0, Bead::BottomCutPart0})
        EXPECT_EQ(bead.NbEdges[type + offset], side) << type;
      EXPECT_EQ(bead.NbEdges[Bead::PeakMid0 + offset], odd ? n - 2 : -1);
      EXPECT_EQ(bead.NbEdges[Bead::CutMiddle0 + offset], odd ? n - 2 : -1);
    }
  }
}

// A peak within the hook tolerance of the vertex its hook stands on is put back where it was found:
// it gets a vertex of its own there, not the hook's, so that the line from the cut's middle to the
// peak is a line across the cap.
TEST(BeadComputation, APeakKeptOffItsHooksVertexGetsAVertexOfItsOwn)
{
  VyrTestStadium stadium(false);
  ASSERT_TRUE(stadium.support);
  VyrQelStBeadComputation bead;
  VyrQelStListOfPartitions none(10);
  ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
  const double middle = (kLeft + kRight) / 2.0;
  const double hook[3] = {middle, kMiddleY - kRadius, 0.0};
  const double peak[3] = {middle + 0.4 * kSize, kMiddleY - kRadius, 0.0};
  for (const auto& [type, at] : {std::pair{VyrQelStBeadComputation::TopHook0, hook},
                                 std::pair{VyrQelStBeadComputation::Peak0, peak}})
  {
    auto* point = new VyrQel2DPointOnSupport(stadium.support.get(), at);
    point->LocateOnSupport(nullptr, 0);
    bead.Points.Add(type, point);
  }
  VyrQelStListOfPartitions edges(10);
  for (VyrIQelStPartition* edge : stadium.work.edges)
    edges.Add(edge);
  VyrQelStSplitPoint* record = nullptr;
  ASSERT_EQ(bead.CreateSplitPoint(VyrQelStBeadComputation::Peak0, edges, 0.5 * kSize, 0, record), S_OK);
  std::unique_ptr<VyrQelStSplitPoint> held(record);
  EXPECT_NEAR(VyrMathPoint(record->Point).DistanceTo(VyrMathPoint(peak)), 0.0, 1e-9);

  VyrQelArrayOfPtr points;
  points.Append(record);
  VyrQelMapPtrToPtr vertices(8, 10);
  ASSERT_EQ(bead.CreatePartitionsFromSplitPoints(stadium.studio(), points, vertices), S_OK);
  void* vertex = nullptr;
  ASSERT_GE(vertices.Lookup(record, vertex), 0);
  ASSERT_NE(vertex, nullptr);
  double center[3] = {};
  static_cast<VyrIQelStPartition*>(vertex)->EstimateCenter(center);
  EXPECT_NEAR(VyrMathPoint(center).DistanceTo(VyrMathPoint(peak)), 0.0, 1e-6);
}

TEST(BeadComputation, WithTwoLayersPeakCurvesLongerThanTheMaximumSizeGetTwoEdgesAndTheirMidToPeakLineToo)
{
  // A maximum size of 2.5: the hooks lie farther than that from their peaks, so each peak curve is
  // raised from 1 edge to 2, and the line from the cut's middle to the peak follows with 2.
  VyrTestStadium stadium(false);
  ASSERT_TRUE(stadium.support);
  stadium.studio()->SetMeshSizes(kSize, 0.25 * kSize, 2.5);
  VyrQelStBeadComputation bead;
  VyrQelStListOfPartitions none(10);
  ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 2, 0), S_OK);
  ASSERT_EQ(bead.Compute(), S_OK);
  ASSERT_EQ(bead.Steps[2], VyrQelStBeadComputation::LeftEven);
  ASSERT_EQ(bead.Steps[3], VyrQelStBeadComputation::RightEven);
  EXPECT_TRUE(StudioIsSound(*stadium.studio()));
  for (const unsigned int type : {VyrQelStBeadComputation::TopPeak0, VyrQelStBeadComputation::BottomPeak0,
                                  VyrQelStBeadComputation::MidToPeak0, VyrQelStBeadComputation::TopPeak1,
                                  VyrQelStBeadComputation::BottomPeak1, VyrQelStBeadComputation::MidToPeak1})
  {
    SCOPED_TRACE(type);
    VyrQelStListOfPartitions* list = Typed(bead, type);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNumberOf(), 1);
    EXPECT_EQ(ElementsOn(bead, {type}), 2);
  }
}

TEST(BeadComputation, AShortBeadTakesItsPeaksAtTheEndsOfItsDiameter)
{
  // A stadium 6 long and 2 wide: its boundary, about 14.3, is no longer than 8 h, so its peaks are
  // the two boundary points farthest apart, the tips of its caps at (45, 25) and (51, 25), where
  // no re-centring moves them.
  VyrTestStadiumShape shape;
  shape.left = 46.0;
  shape.right = 50.0;
  shape.radius = 1.0;
  VyrTestStadium stadium(false, false, shape);
  ASSERT_TRUE(stadium.support);
  VyrQelStBeadComputation bead;
  VyrQelStListOfPartitions none(10);
  ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
  ASSERT_EQ(bead.ComputePointsAndTessCurves(), S_OK);
  std::vector<double> tips;
  for (const unsigned int type : {VyrQelStBeadComputation::Peak0, VyrQelStBeadComputation::Peak1})
  {
    void* point = nullptr;
    ASSERT_GE(bead.Points.Lookup(type, point), 0);
    ASSERT_NE(point, nullptr);
    double xyz[3] = {};
    static_cast<VyrQel2DPointOnSupport*>(point)->GetCoordinates(xyz);
    EXPECT_NEAR(xyz[1], kMiddleY, 1e-9);
    tips.push_back(xyz[0]);
  }
  std::sort(tips.begin(), tips.end());
  EXPECT_NEAR(tips[0], 45.0, 1e-9);
  EXPECT_NEAR(tips[1], 51.0, 1e-9);

  // The whole computation cuts it: the middle block and two triangles at each even cap.
  VyrQelStBeadComputation whole;
  ASSERT_EQ(whole.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
  ASSERT_EQ(whole.Compute(), S_OK);
  EXPECT_TRUE(StudioIsSound(*stadium.studio()));
  EXPECT_EQ(whole.Steps[2], VyrQelStBeadComputation::LeftEven);
  EXPECT_EQ(whole.Steps[3], VyrQelStBeadComputation::RightEven);
  std::map<int, int> blocks = Blocks(whole);
  EXPECT_EQ(blocks[VyrQelStBeadComputation::FourSided], 1);
  EXPECT_EQ(blocks[VyrQelStBeadComputation::ThreeSided], 4);
}

TEST(BeadComputation, TwoHooksOfOneSideOnOneVertexNodeFailTheStep)
{
  // The hooks of one long side both within half a size of the vertex at the middle of that side:
  // both snap onto it and its node, and the hook vertices cannot be made. Hooks apart give the
  // two pairs across the bead.
  const double middle = (kLeft + kRight) / 2.0;
  const double top = kMiddleY + kRadius;
  const double bottom = kMiddleY - kRadius;
  struct Row
  {
    const char* name;
    std::array<double, 4> x;  // of hooks 36, 37, 38, 39
    HRESULT expected;
  };
  const Row rows[] = {
      {"top hooks on one vertex", {middle - 0.5, 40.0, middle + 0.6, 60.0}, E_FAIL},
      {"bottom hooks on one vertex", {40.0, middle - 0.6, 60.0, middle + 0.5}, E_FAIL},
      {"hooks apart", {40.0, 40.0, 60.0, 60.0}, S_OK},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    VyrTestStadium stadium(false);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    const unsigned int types[4] = {VyrQelStBeadComputation::TopHook0, VyrQelStBeadComputation::BottomHook0,
                                   VyrQelStBeadComputation::TopHook1, VyrQelStBeadComputation::BottomHook1};
    for (int k = 0; k < 4; ++k)
    {
      const double at[3] = {row.x[static_cast<std::size_t>(k)], k % 2 == 0 ? top : bottom, 0.0};
      auto* point = new VyrQel2DPointOnSupport(stadium.support.get(), at);
      point->LocateOnSupport(nullptr, 0);
      bead.Points.Add(types[k], point);
    }
    VyrQelArrayOfPtr starts;
    VyrQelArrayOfPtr ends;
    EXPECT_EQ(bead.ComputeSplitPoints(starts, ends, VyrQelStBeadComputation::HookVertices), row.expected);
    EXPECT_EQ(starts.Size(), row.expected == S_OK ? 2 : 0);
    EXPECT_EQ(ends.Size(), starts.Size());
    for (int i = 1; i <= starts.Size(); ++i)
    {
      auto* start = static_cast<VyrQelStSplitPoint*>(starts[i]);
      auto* end = static_cast<VyrQelStSplitPoint*>(ends[i]);
      EXPECT_NEAR(start->Point[1], top, 1e-6);
      EXPECT_NEAR(end->Point[1], bottom, 1e-6);
      delete start;
      delete end;
    }
  }
}

TEST(BeadComputation, TheFaceOfTwoCurveTypesMustBeTheirOnlyCommonFace)
{
  // The stadium's two edges typed 5 and 6: they bound its face; once a second face runs over both,
  // which of the two is meant is not known. An edge of another stadium bounds no common face, and a
  // type without edges names none.
  struct Row
  {
    const char* name;
    bool secondFace;
    bool foreign;
    HRESULT expected;
  };
  const Row rows[] = {
      {"one common face", false, false, S_OK},
      {"two common faces", true, false, E_UNEXPECTED},
      {"no common face", false, true, E_FAIL},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    VyrTestStadium stadium(false);
    VyrTestStadium other(false);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    if (row.secondFace)
      stadium.work.Face({stadium.work.edges[0], stadium.work.edges[1]}, {1, 1});
    ASSERT_EQ(bead.AddTypedPartition(VyrQelStBeadComputation::TopSide, stadium.work.edges[0]), S_OK);
    ASSERT_EQ(bead.AddTypedPartition(VyrQelStBeadComputation::BottomSide,
                                     row.foreign ? other.work.edges[1] : stadium.work.edges[1]),
              S_OK);
    VyrIQelStPartition* face = nullptr;
    EXPECT_EQ(
        bead.GetCommonPart2D(VyrQelStBeadComputation::TopSide, VyrQelStBeadComputation::BottomSide, face),
        row.expected);
    EXPECT_EQ(face, row.expected == S_OK ? stadium.face() : nullptr);
    EXPECT_EQ(bead.GetCommonPart2D(VyrQelStBeadComputation::TopSide, VyrQelStBeadComputation::Cut0, face),
              E_FAIL);
  }
}

TEST(BeadComputation, AJoinTakesTheEdgeNearestTheMiddleOfItsCurveAndTracesWhatItLacks)
{
  // Both halves of the stadium run between its two vertices: the join takes the one that passes
  // nearest the middle of its construction curve, here the left cap's. Each missing piece is traced.
  using Bead = VyrQelStBeadComputation;
  VyrTestStadium stadium(false);
  VyrTestStadium other(false);
  ASSERT_TRUE(stadium.support);
  Bead bead;
  VyrQelStListOfPartitions none(10);
  ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
  const auto join = [&](const char* expected, VyrIQelStPartition* edge) {
    SCOPED_TRACE(expected);
    VyrIQelStPartition* found = nullptr;
    HRESULT result = S_OK;
    const std::string traced =
        VyrTestPrinted([&] { result = bead.GetCommonPart1D(Bead::TopHook0, Bead::BottomHook0, Bead::Cut0, found); });
    EXPECT_EQ(result, edge ? S_OK : E_FAIL);
    EXPECT_EQ(found, edge);
    EXPECT_EQ(traced, std::string(expected));
  };
  join("VyrQelStBeadComputation::GetCommonPart1D: Start point 36 not found\n", nullptr);
  bead.PointPartitions.Add(Bead::TopHook0, stadium.work.vertices[0]);
  join("VyrQelStBeadComputation::GetCommonPart1D: End point 37 not found\n", nullptr);
  bead.PointPartitions.Add(Bead::BottomHook0, other.work.vertices[1]);
  join("VyrQelStBeadComputation::GetCommonPart1D: CurveType 1 not found\n", nullptr);
  const double left[] = {50.0, 23.0, 0.0, 30.0, 25.0, 0.0, 50.0, 27.0, 0.0};
  bead.Curves.Add(Bead::Cut0, new VyrQelTessCurve(3, left, 1, nullptr));
  join("VyrQelStBeadComputation::GetCommonPart1D: 0 common 1d partition\n", nullptr);
  ASSERT_EQ(bead.PointPartitions.ModifyValue(Bead::BottomHook0, stadium.work.vertices[1]), S_OK);
  join("", stadium.work.edges[1]);

  // The face of two curve types needs an edge of each.
  const auto face = [&](const char* expected) {
    SCOPED_TRACE(expected);
    VyrIQelStPartition* found = nullptr;
    HRESULT result = S_OK;
    const std::string traced =
        VyrTestPrinted([&] { result = bead.GetCommonPart2D(Bead::TopSide, Bead::BottomSide, found); });
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(traced, std::string(expected));
  };
  face("VyrQelStBeadComputation::GetCommonPart2D: CurveType1 5 not found\n");
  bead.CurvePartitions.Add(Bead::TopSide, new VyrQelStListOfPartitions(10));
  face("VyrQelStBeadComputation::GetCommonPart2D: CurveType2 6 not found\n");
  bead.CurvePartitions.Add(Bead::BottomSide, new VyrQelStListOfPartitions(10));
  face("VyrQelStBeadComputation::GetCommonPart2D: part1Dc1 not found\n");
  ASSERT_EQ(bead.AddTypedPartition(Bead::TopSide, stadium.work.edges[0]), S_OK);
  face("VyrQelStBeadComputation::GetCommonPart2D: part1Dc2 not found\n");
}

TEST(BeadComputation, ANumberOfEdgesThatLeavesTheSizeRangeIsMovedByOneWhereThatFits)
{
  // The stadium's right half, 42.3 long between its vertices, which stand for mesh vertices, with
  // sizes 0.5 to 8: 5 edges would be longer than 8 and 85 shorter than 0.5, so they become 6 and
  // 84; 3 edges are too long, and so are 2 and 4: the number stays.
  const struct
  {
    int given;
    int expected;
    const char* traced;
  } cases[] = {
      {5, 6, "Modification de la distribution initiale 5 edges to 6 edges\n"},
      {85, 84, "Modification de la distribution initiale 85 edges to 84 edges\n"},
      {3, 3, "Echec de la modification de la distribution initiale 3 edges\n"},
      {20, 20, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.given);
    VyrTestStadium stadium(false);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    ASSERT_EQ(bead.MinMeshSize, 0.5);
    ASSERT_EQ(bead.MaxMeshSize, 8.0);
    VyrIQelStPartition* half = stadium.work.edges[0];
    ASSERT_EQ(bead.AddTypedPartition(VyrQelStBeadComputation::TopSide, half), S_OK);
    bead.NbEdges[VyrQelStBeadComputation::TopSide] = c.given;
    const std::string traced = VyrTestPrinted([&] { EXPECT_EQ(bead.SetEdgeDistribution(), S_OK); });
    int count = 0;
    ASSERT_EQ(bead.GetNbElements(half, count), S_OK);
    EXPECT_EQ(count, c.expected);
    if (c.traced)
      EXPECT_NE(traced.find(std::string("VyrQelStBeadComputation::SetEdgeDistribution: ") + c.traced),
                std::string::npos)
          << traced;
    else
      EXPECT_EQ(traced.find("SetEdgeDistribution"), std::string::npos) << traced;
  }
}

TEST(BeadComputation, CapCutsThatCrossFailTheStepAndAreTraced)
{
  // The cuts across the bead from top hook to bottom hook, in the face the two long sides bound:
  // from 40 to 60 and from 60 to 40 they cross, and the step makes nothing; side by side they stand.
  const double top = kMiddleY + kRadius;
  const double bottom = kMiddleY - kRadius;
  struct Row
  {
    const char* name;
    std::array<double, 4> x;  // of hooks 36, 37, 38, 39
    HRESULT expected;
  };
  const Row rows[] = {
      {"crossing", {40.0, 60.0, 60.0, 40.0}, E_FAIL},
      {"side by side", {40.0, 40.0, 60.0, 60.0}, S_OK},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    VyrTestStadium stadium(false);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    ASSERT_EQ(bead.NbEnds, 2);
    ASSERT_EQ(bead.AddTypedPartition(VyrQelStBeadComputation::TopSide, stadium.work.edges[0]), S_OK);
    ASSERT_EQ(bead.AddTypedPartition(VyrQelStBeadComputation::BottomSide, stadium.work.edges[1]), S_OK);
    const unsigned int types[4] = {VyrQelStBeadComputation::TopHook0, VyrQelStBeadComputation::BottomHook0,
                                   VyrQelStBeadComputation::TopHook1, VyrQelStBeadComputation::BottomHook1};
    for (int k = 0; k < 4; ++k)
    {
      const double at[3] = {row.x[static_cast<std::size_t>(k)], k % 2 == 0 ? top : bottom, 0.0};
      auto* point = new VyrQel2DPointOnSupport(stadium.support.get(), at);
      point->LocateOnSupport(nullptr, 0);
      bead.Points.Add(types[k], point);
    }
    VyrQelArrayOfPtr starts;
    VyrQelArrayOfPtr ends;
    HRESULT result = S_OK;
    const std::string traced = VyrTestPrinted(
        [&] { result = bead.ComputeSplitPoints(starts, ends, VyrQelStBeadComputation::CapCuts); });
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(traced.find("VyrQelStBeadComputation::ComputeSplitPoints: Intersecting Curves \n") !=
                  std::string::npos,
              row.expected == E_FAIL)
        << traced;
    EXPECT_EQ(starts.Size(), row.expected == S_OK ? 2 : 0);
    EXPECT_EQ(ends.Size(), starts.Size());
    for (int i = 1; i <= starts.Size(); ++i)
    {
      delete static_cast<VyrQelStSplitPoint*>(starts[i]);
      delete static_cast<VyrQelStSplitPoint*>(ends[i]);
    }
  }
}

TEST(BeadComputation, TwoHooksSnappedOntoOneVertexAreSeparatedByRelocatingTheOneThatMovedFarther)
{
  // Both top hooks within half a size of the vertex at the middle of the top side snap onto it;
  // the one that moved farther is located again without snapping, at its own construction point
  // and without node, and the other stays on the vertex.
  const double middle = (kLeft + kRight) / 2.0;
  const double top = kMiddleY + kRadius;
  for (const auto& [left, right] :
       {std::pair{middle - 0.5, middle + 0.6}, std::pair{middle - 0.7, middle + 0.6}})
  {
    SCOPED_TRACE(left);
    VyrTestStadium stadium(false);
    ASSERT_TRUE(stadium.support);
    VyrQelStBeadComputation bead;
    VyrQelStListOfPartitions none(10);
    ASSERT_EQ(bead.Init(stadium.studio(), stadium.face(), kSize, VyrString("Bead"), none, 0, 0), S_OK);
    const std::pair<unsigned int, double> hooks[2] = {{VyrQelStBeadComputation::TopHook0, left},
                                                      {VyrQelStBeadComputation::TopHook1, right}};
    for (const auto& [type, x] : hooks)
    {
      const double at[3] = {x, top, 0.0};
      auto* point = new VyrQel2DPointOnSupport(stadium.support.get(), at);
      point->LocateOnSupport(nullptr, 0);
      bead.Points.Add(type, point);
    }
    VyrQelStListOfPartitions edges(10);
    for (VyrIQelStPartition* edge : stadium.work.edges)
      edges.Add(edge);
    VyrQelStSplitPoint* records[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(bead.CreateSplitPoint(static_cast<int>(hooks[k].first), edges, 0.5 * kSize, 0, records[k]),
                S_OK);
    std::unique_ptr<VyrQelStSplitPoint> held0(records[0]);
    std::unique_ptr<VyrQelStSplitPoint> held1(records[1]);
    auto* vertexNode = static_cast<VyrQelStNode*>(stadium.work.vertices[1]->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(vertexNode, nullptr);
    for (VyrQelStSplitPoint* record : records)
    {
      ASSERT_EQ(record->Node, vertexNode);
      EXPECT_NEAR(VyrMathPoint(record->Point).DistanceTo(VyrMathPoint(middle, top, 0.0)), 0.0, 1e-9);
    }

    ASSERT_EQ(bead.SeparateSplitPoints(records[0], records[1], edges, 0.0), S_OK);
    const int moved = right - middle > middle - left ? 1 : 0;
    EXPECT_EQ(records[moved]->Node, nullptr);
    EXPECT_NEAR(VyrMathPoint(records[moved]->Point).DistanceTo(VyrMathPoint(hooks[moved].second, top, 0.0)),
                0.0, 1e-6);
    EXPECT_EQ(records[1 - moved]->Node, vertexNode);
    EXPECT_EQ(bead.SeparateSplitPoints(nullptr, records[1], edges, 0.0), E_INVALIDARG);
  }
}
