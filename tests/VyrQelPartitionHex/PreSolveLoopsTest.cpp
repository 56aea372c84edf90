// The loops of a sweep settled by PreSolve: a square tube whose inner wall is split across its
// height by the two blocks that fill the bore, so the inner loop is a chain of two edges where the
// outer loop is one edge. Every loop of a sweep takes the same number of layers, by PreSolve or, when
// that is switched off, by the integer program.
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A tube 20 by 20 by 12 round a bore of 10 by 10 filled by a block of 3 and one of 9 above it.
std::vector<std::array<std::array<double, 3>, 2>> Tube()
{
  using Corners = std::array<std::array<double, 3>, 2>;
  return {Corners{{{0.0, 0.0, 0.0}, {20.0, 20.0, 12.0}}}, Corners{{{5.0, 5.0, 0.0}, {15.0, 15.0, 3.0}}},
          Corners{{{5.0, 5.0, 3.0}, {15.0, 15.0, 12.0}}}};
}

bool Near(const std::vector<double>& got, const std::vector<double>& expected)
{
  if (got.size() != expected.size())
    return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i] - expected[i]) > 1e-6)
      return false;
  return true;
}

// The edge of the body from (x, y, z0) to (x, y, z1); null when there is none.
VyrCell* EdgeAlongZ(VyrBody* body, double x, double y, double z0, double z1)
{
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    const VyrMathPoint& low = box.GetLow();
    const VyrMathPoint& high = box.GetHigh();
    if (std::fabs(low[0] - x) < 1e-6 && std::fabs(high[0] - x) < 1e-6 && std::fabs(low[1] - y) < 1e-6 &&
        std::fabs(high[1] - y) < 1e-6 && std::fabs(low[2] - z0) < 1e-6 && std::fabs(high[2] - z1) < 1e-6)
      return cell;
  }
  return nullptr;
}
}  // namespace

TEST(PreSolveSweepLoops, TheSplitInnerWallOfATubeTakesTheLayersOfItsOuterWall)
{
  // A tube 20 by 20 by 12 round a bore of 10 by 10 filled by a block of 3 and one of 9 above it.
  // At size 3 the outer wall asks for 4 layers and the inner chain for 2 + 4. Of two sides one
  // apart, the one changed no more often so far moves: the chain comes down to 4, shared by real
  // length as 1 and 3 and rounded to 2 and 4, one too many, taken from the edge met first walking
  // the chain backwards, the high block's: 2 and 2. Without PreSolve the program settles on 6.
  VyrTestHostPart host(VyrBodyBuilder::Boxes(Tube()), "tube", VyrHostCommand::Hex, 3.0,
                       VyrHostShape::Hexahedra);
  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  int hexahedra = 0;
  int others = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    (std::string(element->GetConnectivity()->GetName()) == "HE8" ? hexahedra : others) += 1;
  EXPECT_EQ(others, 0);
  EXPECT_GT(hexahedra, 0);
  EXPECT_EQ(host.NodesAlong({0.0, 0.0, 0.0}, {0.0, 0.0, 12.0}), (std::vector<double>{3.0, 6.0, 9.0}));
  const std::vector<double> inner = host.NodesAlong({5.0, 5.0, 0.0}, {5.0, 5.0, 12.0});
  const std::vector<double> expected = {1.5, 3.0, 7.5};
  ASSERT_EQ(inner.size(), expected.size());
  for (size_t i = 0; i < inner.size(); ++i)
    EXPECT_NEAR(inner[i], expected[i], 1e-6) << i;
}

// With PreSolve switched off (in a child started with the switch set, as it is read when the library
// loads) the program alone balances the loops: its equation ties the outer wall's edge to the sum of
// the chain's, and both come out at 6, the outer wall's 4 raised and the chain's 2 + 4 kept.
TEST(PreSolveSweepLoopsDeathTest, WithoutPreSolveTheProgramGivesEveryLoopTheSameLayers)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelSkipPreSolve", "1", 1);
  const auto run = [] {
    VyrTestHostPart host(VyrBodyBuilder::Boxes(Tube()), "tube", VyrHostCommand::Hex, 3.0,
                         VyrHostShape::Hexahedra);
    if (host.Mesh() != S_OK)
      return 1;
    if (!Near(host.NodesAlong({0.0, 0.0, 0.0}, {0.0, 0.0, 12.0}), {2.0, 4.0, 6.0, 8.0, 10.0}))
      return 2;
    return Near(host.NodesAlong({5.0, 5.0, 0.0}, {5.0, 5.0, 12.0}), {1.5, 3.0, 5.25, 7.5, 9.75}) ? 0 : 3;
  };
  EXPECT_EXIT(std::_Exit(run()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelSkipPreSolve");
}

// The user fixes the outer wall at 4 layers and the inner chain at 3 + 3: PreSolve may move neither
// loop and leaves them to the program, whose equation ties the outer wall's edge to the sum of the
// chain's. Raising the user's seeds as little as it can, it takes the outer wall to 6 and keeps the
// chain. In all-hexahedra the counts are balanced at twice the size: the user's 4 and 3 count as 2
// and 2 (1.5 rounded), the outer wall goes to 4, and doubled back every loop is even, 8 against
// 4 + 4.
TEST(PreSolveSweepLoops, LoopsTheUserFixedApartAreTiedByTheProgram)
{
  const struct
  {
    const char* name;
    VyrHostShape shape;
    std::vector<double> outer;
    std::vector<double> inner;
  } cases[] = {
      {"hex-dominant", VyrHostShape::HexDominant, {2.0, 4.0, 6.0, 8.0, 10.0}, {1.0, 2.0, 3.0, 6.0, 9.0}},
      {"all hexahedra",
       VyrHostShape::Hexahedra,
       {1.5, 3.0, 4.5, 6.0, 7.5, 9.0, 10.5},
       {0.75, 1.5, 2.25, 3.0, 5.25, 7.5, 9.75}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestHostPart host(VyrBodyBuilder::Boxes(Tube()), "tube", VyrHostCommand::Hex, 3.0, c.shape);
    ASSERT_NE(host.Body(), nullptr);
    VyrCell* outer = EdgeAlongZ(host.Body(), 0.0, 0.0, 0.0, 12.0);
    VyrCell* lower = EdgeAlongZ(host.Body(), 5.0, 5.0, 0.0, 3.0);
    VyrCell* upper = EdgeAlongZ(host.Body(), 5.0, 5.0, 3.0, 12.0);
    ASSERT_TRUE(outer && lower && upper);
    ASSERT_TRUE(host.Distribute(outer, 4));
    ASSERT_TRUE(host.Distribute(lower, 3));
    ASSERT_TRUE(host.Distribute(upper, 3));
    ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
    EXPECT_TRUE(Near(host.NodesAlong({0.0, 0.0, 0.0}, {0.0, 0.0, 12.0}), c.outer));
    EXPECT_TRUE(Near(host.NodesAlong({5.0, 5.0, 0.0}, {5.0, 5.0, 12.0}), c.inner));
  }
}
