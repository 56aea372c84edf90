// The solver facade and the solver's self-test are made as the seed balancing and the host make them.
#include "VyrQelIntproCbcSolver.h"
#include "VyrQelIntproCbcTestbed.h"

#include <gtest/gtest.h>

TEST(IntproSolverObjects, AProgramKeepsItsDimensions)
{
  const VyrQelIntproCbcSolver solver(3, 2);
  EXPECT_EQ(solver.GetNumberOfColumns(), 3);
  EXPECT_EQ(solver.GetNumberOfRows(), 2);
  VyrQelIntproCbcTestbed testbed;
  (void)testbed;
}
