// PreSolve against user seeds it may not move: a block 10 by 10 by 12 beside a block of 3 and one of 9
// above it, at size 3, so that on the faces y = 0 and y = 10 of the tall block its vertical side at
// x = 10 is a chain of two edges, opposite the single edge at x = 0. The single edges ask for 4
// elements. When the chain is fixed too, or fixed on its lower edge to more than its free edge can
// give back, PreSolve leaves the imbalance to the integer program. The balancer says so only with
// its debug switch, which is read when the library loads, so each case runs in a child started with
// it set.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrMathBox.h"
#include "VyrQelTraceServices.h"
#include "VyrTestHostPart.h"
#include "VyrTrace.h"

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

// The edges of the body along z from z0 to z1 at x = 10 (the chain) or x = 0, on y = 0 or 10.
std::vector<VyrCell*> EdgesAlongZ(VyrBody* body, double z0, double z1, bool chain)
{
  std::vector<VyrCell*> edges;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    const VyrMathPoint& low = box.GetLow();
    const VyrMathPoint& high = box.GetHigh();
    const bool corner = std::fabs(low[0] - (chain ? 10.0 : 0.0)) < kNear &&
                        (std::fabs(low[1]) < kNear || std::fabs(low[1] - 10.0) < kNear);
    if (corner && std::fabs(high[0] - low[0]) < kNear && std::fabs(high[1] - low[1]) < kNear &&
        std::fabs(low[2] - z0) < kNear && std::fabs(high[2] - z1) < kNear)
      edges.push_back(cell);
  }
  return edges;
}

// Elements asked on the lower and upper edges of the chain; none where 0.
struct Seeds
{
  int lower;
  int upper;
};

// Meshes the blocks with those seeds and returns what the balancer printed.
std::string PrintedWhileMeshing(const Seeds& seeds)
{
  using Corners = std::array<std::array<double, 3>, 2>;
  const std::vector<Corners> blocks = {Corners{{{0.0, 0.0, 0.0}, {10.0, 10.0, 12.0}}},
                                       Corners{{{10.0, 0.0, 0.0}, {20.0, 10.0, 3.0}}},
                                       Corners{{{10.0, 0.0, 3.0}, {20.0, 10.0, 12.0}}}};
  VyrTestHostPart host(VyrBodyBuilder::Boxes(blocks), "blocks", VyrHostCommand::Hex, 3.0, VyrHostShape::HexDominant);
  const auto distribute = [&host](double z0, double z1, bool chain, int elements)
  {
    const std::vector<VyrCell*> edges = EdgesAlongZ(host.Body(), z0, z1, chain);
    bool done = edges.size() == 2;
    for (VyrCell* edge : edges)
      done = host.Distribute(edge, elements) && done;
    return done;
  };
  if (!distribute(0.0, 12.0, false, 4) || (seeds.lower > 0 && !distribute(0.0, 3.0, true, seeds.lower)) ||
      (seeds.upper > 0 && !distribute(3.0, 12.0, true, seeds.upper)))
    return "no seed on the edges";
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  const HRESULT result = host.Mesh();
  std::string printed = print->GetCapture();
  print->ClearCapture();
  print->SetActive(false);
  std::fprintf(stderr, "result %x\n%s", static_cast<unsigned>(result), printed.c_str());
  return printed;
}

// 0 when every text was printed, else the position of the first one missing, plus one.
int Missing(const Seeds& seeds, const std::vector<std::string>& texts)
{
  const std::string printed = PrintedWhileMeshing(seeds);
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
  // The chain fixed at 3 and 3 against 4: both sides fixed, 2 apart.
  EXPECT_EXIT(std::_Exit(Missing({3, 3}, {"PreSolve Warning: Unresolved imbalance of 2, because both opposites "
                                          "sides are (highly) fixed by user seeds and/or (fully) fixed by existing "
                                          "meshes.\n",
                                          kProgram})),
              testing::ExitedWithCode(0), "");
  // The lower edge fixed at 5: the upper one, free at 3, can give 2 of the 4 too many.
  EXPECT_EXIT(std::_Exit(Missing({5, 0}, {"PreSolve Warning: Unresolved imbalance of 4, because the 2 opposites "
                                          "sides are both fully fixed or unrelaxably constrained.\n",
                                          kProgram})),
              testing::ExitedWithCode(0), "");
  unsetenv("VyrQelIntproDebug");
}
