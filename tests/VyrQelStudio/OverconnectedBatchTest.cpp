// The partition batch that treats over-connected nodes: trial splits of the edges at a node, each
// tidied, rated and taken back, the best one kept and reported to the studio's debugger; and the
// partitions it refuses to treat.
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSplitEdge.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// `quads` quadrangles around a node at (50, 25) of the plate, their outer nodes frozen.
struct Fan
{
  explicit Fan(int quads)
  {
    centre = flat.Node(50.0, 25.0);
    for (int k = 0; k < 2 * quads; ++k)
    {
      const double radius = k == 0 ? 11.0 : (k % 2 == 0 ? 10.0 : 14.0);
      const double angle = k * kPi / quads;
      ring.push_back(flat.Node(50.0 + radius * std::cos(angle), 25.0 + radius * std::sin(angle)));
    }
    for (int k = 0; k < quads; ++k)
      flat.Face({centre, ring[2 * k], ring[2 * k + 1], ring[(2 * k + 2) % (2 * quads)]});
    for (VyrQelStNode* node : ring)
      node->Freeze(0);
  }

  VyrTestFlatStudio flat;
  VyrQelStNode* centre = nullptr;
  std::vector<VyrQelStNode*> ring;
};

// Remembers the name and the partition tag of every event it is shown.
struct RecordingDebugger : VyrQelDebugger
{
  HRESULT Notify(const VyrQelDebugEvent& record) override
  {
    if (record.Kind == 5)
      events.emplace_back(record.Name, record.Tag);
    return VyrQelDebugger::Notify(record);
  }
  std::vector<std::pair<VyrUnicodeString, unsigned int>> events;
};

std::set<VyrQelStObject*> NodesOf(VyrQelExtIStPartition* partition)
{
  std::set<VyrQelStObject*> nodes;
  for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    nodes.insert(node);
  return nodes;
}
}  // namespace

TEST(OverconnectedBatch, AFanOfSevenQuadranglesKeepsOneSplitAtItsNode)
{
  Fan fan(7);
  ASSERT_TRUE(fan.flat.IsReady());
  ASSERT_EQ(fan.centre->GetNbOfSons(), 7);
  const std::set<VyrQelStObject*> before = NodesOf(fan.flat.face);
  RecordingDebugger debugger;
  fan.flat.test.studio->SetDebugger(&debugger);

  int attempted = -1;
  int count = -1;
  const HRESULT treated = VyrQelStSplitEdge::SplitEdgeAroundOverconnectedNode(fan.flat.face, attempted, count);
  fan.flat.test.studio->SetDebugger(nullptr);
  ASSERT_EQ(treated, S_OK);
  // No swap is possible between quadrangles only: the edges at the node are tried one by one.
  EXPECT_GE(attempted, 7);
  ASSERT_EQ(count, 1);
  std::vector<VyrQelStObject*> made;
  for (VyrQelStObject* node : NodesOf(fan.flat.face))
    if (!before.count(node))
      made.push_back(node);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(VyrTestJoining(fan.centre, static_cast<VyrQelStNode*>(made[0])), nullptr);
  EXPECT_LT(fan.centre->GetNbOfSons(), 7);
  EXPECT_GT(VyrTestSmallestArea(fan.flat.face, fan.flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*fan.flat.test.studio);
  // The kept split, and it alone, is reported under the batch's name.
  int reported = 0;
  for (const auto& [name, tag] : debugger.events)
    if (name == VyrUnicodeString("SplitEdge"))
    {
      ++reported;
      EXPECT_EQ(tag, fan.flat.face->GetTag());
    }
  EXPECT_EQ(reported, 1);
}

TEST(OverconnectedBatch, AnEdgePartitionOfThreeFacePartitionsIsNeverTreated)
{
  // A node of six edges on a line partition; the line bounds two, then three face partitions.
  VyrTestStudio test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(1);
  VyrQelStNode* hub = test.AddNode(line, 0.0, 0.0);
  std::vector<VyrQelStEdge*> spokes;
  for (int k = 0; k < 6; ++k)
    spokes.push_back(test.EdgeBetween(line, hub, test.AddNode(line, std::cos(k * kPi / 3), std::sin(k * kPi / 3))));
  ASSERT_EQ(hub->GetNbOfSons(), 6);
  test.AddFacePartition(2, line);
  test.AddFacePartition(3, line);

  VyrQelStListOfObjects edges(10);
  VyrQelStQualityEvaluator* unused = nullptr;
  VyrQelStNode* node = nullptr;
  VyrQelStSplitEdge::IsValidForOverconnectedTreatment(test.studio, spokes[0], unused, edges, node);
  EXPECT_EQ(node, hub);

  test.AddFacePartition(4, line);
  node = nullptr;
  edges.Add(spokes[1]);
  EXPECT_FALSE(VyrQelStSplitEdge::IsValidForOverconnectedTreatment(test.studio, spokes[0], unused, edges, node));
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(edges.GetNumberOf(), 0);
}

TEST(OverconnectedBatch, TheBadCountAroundANodeNeedsItsFacesTurnedAlike)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrIQelStudio* studio = flat.test.studio;
  VyrQelStQualityEvaluator evaluator(studio);
  VyrQelStNode* centre = flat.Node(50.0, 25.0);
  flat.Face({centre, flat.Node(60.0, 25.0), flat.Node(55.0, 33.0)});
  // A triangle with a corner of about 157 degrees: an error of the maximum angle.
  flat.Face({centre, flat.Node(40.0, 27.0), flat.Node(30.0, 25.0)});
  int nbBad = -2;
  double worst = -2.0;
  ASSERT_EQ(VyrQelStSplitEdge::CountBadElementsAroundNode(studio, centre, &evaluator, nbBad, worst), S_OK);
  EXPECT_EQ(nbBad, 1);
  EXPECT_GT(worst, 0.0);

  // A face turned the other way round the plate's normal.
  flat.Face({centre, flat.Node(62.0, 18.0), flat.Node(55.0, 15.0)});
  EXPECT_EQ(VyrQelStSplitEdge::CountBadElementsAroundNode(studio, centre, &evaluator, nbBad, worst), E_FAIL);
  EXPECT_EQ(nbBad, -1);
  EXPECT_EQ(worst, -1.0);
  EXPECT_EQ(VyrQelStSplitEdge::CountBadElementsAroundNode(studio, centre, nullptr, nbBad, worst), E_INVALIDARG);
}
