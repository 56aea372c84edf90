// The single-edge treatment of an over-connected node rates every trial split on the same nodes:
// the node and those that shared a face with it before the split, with the new node.
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelStTools.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudioMeasures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

TEST(OverconnectedTrials, EachSplitIsRatedOnTheNodesAroundTheNodeBeforeIt)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // Seven quadrangles around a node at (50, 25); the spoke along +x is longer than the others.
  constexpr double kPi = 3.14159265358979323846;
  constexpr int kQuads = 7;
  VyrQelStNode* centre = flat.Node(50.0, 25.0);
  std::vector<VyrQelStNode*> ring;
  for (int k = 0; k < 2 * kQuads; ++k)
  {
    const double radius = k == 0 ? 11.0 : (k % 2 == 0 ? 10.0 : 14.0);
    const double angle = k * kPi / kQuads;
    ring.push_back(flat.Node(50.0 + radius * std::cos(angle), 25.0 + radius * std::sin(angle)));
  }
  for (int k = 0; k < kQuads; ++k)
    flat.Face({centre, ring[2 * k], ring[2 * k + 1], ring[(2 * k + 2) % (2 * kQuads)]});
  for (VyrQelStNode* node : ring)
    node->Freeze(0);
  std::set<VyrQelStObject*> before;
  for (VyrQelStObject* node = flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    before.insert(node);

  int attempted = -1;
  int executed = -1;
  ASSERT_EQ(SplitEdgeAroundOverconnectedNode(flat.face, attempted, executed, VyrTestJoining(centre, ring[2])), S_OK);
  EXPECT_EQ(attempted, kQuads + 1);
  ASSERT_EQ(executed, 1);
  // Rated on the same nodes, the split of the long spoke is the best trial and is kept. Rated on
  // the nodes around the node after each split, the far ends of the split quadrangles drop out
  // and another, shorter spoke was split instead.
  std::vector<VyrQelStNode*> made;
  for (VyrQelStObject* node = flat.face->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    if (!before.count(node))
      made.push_back(static_cast<VyrQelStNode*>(node));
  ASSERT_EQ(made.size(), 1u);
  const double* at = made[0]->GetCoordinates();
  EXPECT_NEAR(at[1], 25.0, 1e-9);
  EXPECT_GT(at[0], 50.0);
  EXPECT_LT(at[0], 61.0);
  EXPECT_TRUE(VyrTestJoining(centre, made[0]) != nullptr);
  EXPECT_GT(VyrTestSmallestArea(flat.face, flat.NormalIsUp()), 0.0);
  ExpectStudioSound(*flat.test.studio);
}
