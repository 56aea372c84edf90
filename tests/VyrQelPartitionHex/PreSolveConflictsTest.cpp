// PreSolve against user seeds it may not move, on blocks 10 deep glued side by side at size 3, where
// a block beside two stacked ones has a side that is a chain of two edges. When it cannot settle two
// opposite sides it leaves the imbalance to the integer program, which raises a user's seeds where it
// must and says they are violated. All this is said only with the balancer's debug switch, which is
// read when the library loads, so each case runs in a child started with it set.
#include "BalancerPrint.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kNear = 1e-6;
// Printed by the integer program when it runs.
constexpr const char* kProgram = "Intpro: Total number of constraint equations";

using Corners = std::array<std::array<double, 3>, 2>;

// A block 10 deep along y, from x0 to x1 and z0 to z1.
Corners Block(double x0, double x1, double z0, double z1) { return Corners{{{x0, 0.0, z0}, {x1, 10.0, z1}}}; }

// The edges of the body along z from z0 to z1 at x, on y = 0 and y = 10.
std::vector<VyrCell*> EdgesAlongZ(VyrBody* body, double x, double z0, double z1)
{
  std::vector<VyrCell*> edges;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    const VyrMathPoint& low = box.GetLow();
    const VyrMathPoint& high = box.GetHigh();
    if (std::fabs(low[0] - x) < kNear && std::fabs(high[0] - x) < kNear &&
        (std::fabs(low[1]) < kNear || std::fabs(low[1] - 10.0) < kNear) &&
        std::fabs(high[1] - low[1]) < kNear && std::fabs(low[2] - z0) < kNear &&
        std::fabs(high[2] - z1) < kNear)
      edges.push_back(cell);
  }
  return edges;
}

// Elements asked on the two edges along z from z0 to z1 at x.
struct Seed
{
  double x;
  double z0;
  double z1;
  int elements;
};

// Meshes the blocks at size 3 with those seeds and returns what the balancer printed.
std::string PrintedWhileMeshing(const std::vector<Corners>& blocks, const std::vector<Seed>& seeds)
{
  VyrTestHostPart host(VyrBodyBuilder::Boxes(blocks), "blocks", VyrHostCommand::Hex, 3.0,
                       VyrHostShape::HexDominant);
  for (const Seed& seed : seeds)
  {
    const std::vector<VyrCell*> edges = EdgesAlongZ(host.Body(), seed.x, seed.z0, seed.z1);
    if (edges.size() != 2)
      return "no seed on the edges";
    for (VyrCell* edge : edges)
      if (!host.Distribute(edge, seed.elements))
        return "no seed on the edges";
  }
  return PrintedWhileMeshing(host);
}

// 0 when every text was printed, else the position of the first one missing, plus one.
int Missing(const std::vector<Corners>& blocks, const std::vector<Seed>& seeds,
            const std::vector<std::string>& texts)
{
  const std::string printed = PrintedWhileMeshing(blocks, seeds);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (printed.find(texts[i]) == std::string::npos)
      return static_cast<int>(i) + 1;
  return 0;
}
}  // namespace

TEST(PreSolveConflictsDeathTest, SeedsTheUserFixedAreLeftToTheIntegerProgram)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelIntproDebug", "1", 1);
  // A tall block beside a block of 3 and one of 9 above it: on its faces y = 0 and 10 the chain at
  // x = 10 faces the single edge at x = 0, which asks for 4 elements.
  const std::vector<Corners> blocks = {Block(0, 10, 0, 12), Block(10, 20, 0, 3), Block(10, 20, 3, 12)};
  const Seed single = {0.0, 0.0, 12.0, 4};
  // The chain fixed at 3 and 3 against 4: both sides fixed, 2 apart; the program raises the 4.
  EXPECT_EXIT(std::_Exit(Missing(
                  blocks, {single, {10.0, 0.0, 3.0, 3}, {10.0, 3.0, 12.0, 3}},
                  {"PreSolve Warning: Unresolved imbalance of 2, because both opposites sides are "
                   "(highly) fixed by user seeds and/or (fully) fixed by existing meshes.\n",
                   "Intpro variable 0: changed from 4 to 6\nIntpro Warning: User seeds are violated.\n"})),
              testing::ExitedWithCode(0), "");
  // The lower edge fixed at 5: the upper one, free at 3, can give 2 of the 4 too many; the program
  // raises the single edge to 8.
  EXPECT_EXIT(std::_Exit(Missing(
                  blocks, {single, {10.0, 0.0, 3.0, 5}},
                  {"PreSolve Warning: Unresolved imbalance of 4, because the 2 opposites sides are "
                   "both fully fixed or unrelaxably constrained.\n",
                   "Intpro variable 0: changed from 4 to 8\nIntpro Warning: User seeds are violated.\n"})),
              testing::ExitedWithCode(0), "");
  unsetenv("VyrQelIntproDebug");
}

// Two chains pull one free edge two ways: the tall block's left chain is fixed at 3 + 3 and its
// right chain, of 1 + 3 elements, settles at 6; but the upper edge of that chain also faces a chain
// fixed at 1 + 1 on the far side of its block. Each side in turn relaxes the edge the other locked,
// the same number of adjustments every round: the eleventh round that does no better than the one
// before ends PreSolve, and the program takes over.
TEST(PreSolveConflictsDeathTest, AnEdgeTwoFixedSidesFightOverStallsPreSolve)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelIntproDebug", "1", 1);
  const std::vector<Corners> blocks = {Block(0, 10, 0, 12), Block(-10, 0, 0, 6),  Block(-10, 0, 6, 12),
                                       Block(10, 20, 0, 3), Block(10, 20, 3, 12), Block(20, 30, 0, 3),
                                       Block(20, 30, 3, 6), Block(20, 30, 6, 12)};
  EXPECT_EXIT(
      std::_Exit(Missing(
          blocks, {{-10.0, 0.0, 6.0, 3}, {-10.0, 6.0, 12.0, 3}, {30.0, 3.0, 6.0, 1}, {30.0, 6.0, 12.0, 1}},
          {"PreSolve Warning: Resort to relaxing a fully constrained side.\n",
           "End of PreSolve Iter 11; num adjustments = 2\n\n"
           "\nPreSolve Warning: Unable to balance seeds via PreSolve.\n\n",
           kProgram})),
      testing::ExitedWithCode(0), "");
  unsetenv("VyrQelIntproDebug");
}
