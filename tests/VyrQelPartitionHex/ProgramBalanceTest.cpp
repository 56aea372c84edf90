// Seeds balanced by the integer program alone on a step: a tall block with a low one beside it, so
// one side of the tall block is split where the low block's top meets it. The faces of the tall
// block that run across the split are mapped, and their split side must carry as many elements as
// the whole side facing it.
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestHostPart.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Corners = std::array<std::array<double, 3>, 2>;

// The switch is read when the library loads, so the request runs in a child started with it set, which
// says what went wrong on standard error and exits 0 when nothing did.
int MeshStepByTheProgramAlone()
{
  // At 3 the low block's 7 asks 2 elements and the 13 above it 4, the whole 20 beside them 7: the
  // sizes alone do not balance the split side.
  const std::vector<Corners> blocks = {Corners{{{0.0, 0.0, 0.0}, {10.0, 10.0, 20.0}}},
                                       Corners{{{10.0, 0.0, 0.0}, {20.0, 10.0, 7.0}}}};
  VyrTestHostPart host(VyrBodyBuilder::Boxes(blocks), "step", VyrHostCommand::Hex, 3.0, VyrHostShape::Hexahedra);
  const HRESULT result = host.Mesh();
  if (result != S_OK)
  {
    std::fprintf(stderr, "result %x %s\n", static_cast<unsigned>(result), host.ReportedKeys().c_str());
    return 2;
  }
  int hexahedra = 0;
  int others = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    (std::string(element->GetConnectivity()->GetName()) == "HE8" ? hexahedra : others) += 1;
  if (others != 0 || hexahedra == 0)
  {
    std::fprintf(stderr, "%d hexahedra, %d other cells\n", hexahedra, others);
    return 3;
  }
  // On both faces across the split: the whole side and the split one hold as many nodes.
  for (const double y : {0.0, 10.0})
  {
    const size_t whole = host.NodesAlong({0.0, y, 0.0}, {0.0, y, 20.0}).size();
    const size_t split = host.NodesAlong({10.0, y, 0.0}, {10.0, y, 20.0}).size();
    if (whole < 3 || whole != split)
    {
      std::fprintf(stderr, "at y %g: %zu nodes on the whole side, %zu on the split one\n", y, whole, split);
      return 4;
    }
  }
  return 0;
}
}  // namespace

TEST(PartitionHexProgramDeathTest, TheSplitSideOfAStepIsBalancedByTheProgramAlone)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelSkipPreSolve", "1", 1);
  EXPECT_EXIT(std::exit(MeshStepByTheProgramAlone()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelSkipPreSolve");
}
