// The order in which plies are inflated: a ply waits for every ply below it, and plies that become
// ready together and touch on the shell go as one virtual ply.
#include "CompositeHexTestLaminate.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMVirtualPlyData.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The laminate prepared as for a generation, with the layer of its bottom side.
struct Order
{
  TestLaminate laminate;
  VyrQelCHMLayer layer;

  void Prepare()
  {
    laminate.MarkExterior();
    laminate.stacking.SetActivePlies();
    laminate.stacking.BuildPlyDependencies();
    ASSERT_EQ(laminate.stacking.IdentifyTopBottomPlies(), S_OK);
    ASSERT_EQ(layer.Initialize(laminate.Studio(), laminate.exterior, static_cast<int>(laminate.faces.size())),
              S_OK);
  }
  // The names of the plies of each virtual ply handed out, each marked inflated in turn, and how many
  // layer faces each covered.
  std::vector<std::string> VirtualPlies(std::vector<int>* covered = nullptr)
  {
    std::vector<std::string> handed;
    for (;;)
    {
      VyrQelCHMVirtualPlyData virtualPly(&laminate.stacking, &layer);
      laminate.stacking.GetVirtualPlyToInflate(virtualPly, &layer, /*top=*/false);
      if (virtualPly.IsEmpty())
        return handed;
      std::string names;
      for (const VyrQelCHMPlyData* ply : virtualPly.GetPlies())
        names += ply->GetName().Str();
      handed.push_back(names);
      if (covered)
        covered->push_back(static_cast<int>(virtualPly.GetLayerFaces().size()));
      virtualPly.SetInflated(true);
      if (handed.size() > 10)
        return handed;
    }
  }
};
}  // namespace

// A laminate whose stacks all list the same plies gives one virtual ply a ply, from the shell
// outward, each over every face; the last one completes every stack.
TEST(InflationOrder, UniformStacksGiveOneVirtualPlyAPly)
{
  Order order;
  order.laminate.Grid(3, 1);
  for (const char* name : {"a", "b", "c"})
    order.laminate.Ply(name, 1.0);
  for (int face = 0; face < 3; ++face)
    order.laminate.Stack(face, {0, 1, 2});
  order.Prepare();
  std::vector<int> covered;
  EXPECT_EQ(order.VirtualPlies(&covered), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(covered, (std::vector<int>{3, 3, 3}));
  for (const auto& stack : order.laminate.stacking.GetStacks())
    EXPECT_TRUE(stack->IsCompleted());
}

// Plies ready together go as one when their regions touch, even through one corner node, and one
// after the other in queue order when they lie apart.
TEST(InflationOrder, PliesThatTouchGoTogether)
{
  struct Case
  {
    const char* name;
    int nx;
    int ny;
    int faceOfA;
    int faceOfB;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"apart", 3, 1, 0, 2, {"a", "b"}},
      {"along an edge", 2, 1, 0, 1, {"ab"}},
      {"through a corner", 2, 2, 0, 3, {"ab"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Order order;
    order.laminate.Grid(c.nx, c.ny);
    order.laminate.Ply("a", 1.0);
    order.laminate.Ply("b", 1.0);
    order.laminate.Stack(c.faceOfA, {0});
    order.laminate.Stack(c.faceOfB, {1});
    order.Prepare();
    EXPECT_EQ(order.VirtualPlies(), c.expected);
  }
}

// A ply resting on two plies that lie apart waits for both; a ply no stack names never comes.
TEST(InflationOrder, APlyWaitsForEveryPlyBelowIt)
{
  Order order;
  order.laminate.Grid(3, 1);
  for (const char* name : {"a", "b", "c", "unused"})
    order.laminate.Ply(name, 1.0);
  order.laminate.Stack(0, {0, 2});
  order.laminate.Stack(1, {2});
  order.laminate.Stack(2, {1, 2});
  order.Prepare();
  EXPECT_EQ(order.VirtualPlies(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(order.laminate.stacking.GetPly(3)->IsActive());
  EXPECT_FALSE(order.laminate.stacking.GetPly(3)->IsInflated());
}

// Single plies leave a refill of the queue from its end.
TEST(InflationOrder, SinglePliesComeFromTheQueuesEnd)
{
  Order order;
  order.laminate.Grid(3, 1);
  for (const char* name : {"a", "b", "c"})
    order.laminate.Ply(name, 1.0);
  for (int face = 0; face < 3; ++face)
    order.laminate.Stack(face, {face});
  order.Prepare();
  std::string handed;
  while (VyrQelCHMPlyData* ply = order.laminate.stacking.GetPlyToInflate(/*top=*/false, &order.layer))
  {
    handed += ply->GetName().Str();
    ply->SetInflated(true);
  }
  EXPECT_EQ(handed, "cba");
}

// A ply index outside the ply array is skipped where plies are activated and queued, and ends the
// stack where plies are made to wait for the ply below them: a ply above it then waits for nothing.
TEST(InflationOrder, AnIndexOutsideThePliesIsSkipped)
{
  struct Case
  {
    const char* name;
    std::vector<std::vector<int>> stacks;
    std::vector<std::string> expected;
    std::vector<int> covered;
  };
  const Case cases[] = {
      {"between two plies", {{0, 7, 1}, {1}}, {"ab"}, {2}},
      {"first in its stack", {{7, 0, 1}, {1}}, {"ab"}, {2}},
      {"last in its stack", {{0, 1, 7}, {1}}, {"a", "b"}, {1, 2}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Order order;
    order.laminate.Grid(2, 1);
    order.laminate.Ply("a", 1.0);
    order.laminate.Ply("b", 1.0);
    for (std::size_t face = 0; face < c.stacks.size(); ++face)
      order.laminate.Stack(static_cast<int>(face), c.stacks[face]);
    order.Prepare();
    EXPECT_TRUE(order.laminate.stacking.GetPly(0)->IsActive());
    EXPECT_TRUE(order.laminate.stacking.GetPly(1)->IsActive());
    std::vector<int> covered;
    EXPECT_EQ(order.VirtualPlies(&covered), c.expected);
    EXPECT_EQ(covered, c.covered);
  }
}
