// PreSolve's rounding leftovers: when the shares of a side round to a total off its target, one
// element at a time moves on the partition whose rounding went furthest the residual's way, the
// first of equals in the walking direction.
#include "VyrQelPHMSeedBalancer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PreSolveRoundoff, TheRoundingThatWentFurthestMovesFirstOfEqualsInTheWalk)
{
  constexpr double no = VyrQelPHMSeedBalancer::kNotAdjustable;
  const struct
  {
    const char* name;
    std::vector<double> errors;
    int residual;
    int forward;   // position picked walking first to last
    int backward;  // walking last to first
  } cases[] = {
      {"equal errors, one too many", {0.5, 0.5}, 1, 0, 1},
      {"equal errors, one too few", {-0.3, -0.3, 0.2}, -1, 0, 1},
      {"the largest wins whatever the walk", {0.1, 0.4, 0.2}, 1, 1, 1},
      {"the smallest wins whatever the walk", {-0.1, -0.4, -0.2}, -1, 1, 1},
      {"positions that are not adjustable are passed over", {no, 0.4, no}, 1, 1, 1},
      {"too many, but every rounding went down", {-0.2, -0.4}, 1, -1, -1},
      {"too few, but every rounding went up", {0.2, no}, -1, -1, -1},
      {"nothing adjustable", {no, no}, 1, -1, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VyrQelPHMSeedBalancer::PickRoundoffPosition(c.errors, c.residual, true), c.forward);
    EXPECT_EQ(VyrQelPHMSeedBalancer::PickRoundoffPosition(c.errors, c.residual, false), c.backward);
  }
}
