// Seeds balanced by the integer program alone on a step: a tall block with a low one beside it, so
// one side of the tall block is split where the low block's top meets it. The faces of the tall
// block that run across the split are mapped, and their split side must carry as many elements as
// the whole side facing it. When the sizes alone balance every equation, the program is not run.
#include "VyrBodyBuilder.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelTraceServices.h"
#include "VyrTestHostPart.h"
#include "VyrTrace.h"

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

// A tall block of 12 beside a block of 3 and one of 9 above it, at 3: the split side asks 1 + 3, the
// whole side 4. Every equation holds as the sizes give it, so the program says so and solves
// nothing; the debug switch that makes it say so is read when the library loads too.
TEST(PartitionHexProgramDeathTest, EquationsTheSizesAlreadyBalanceAreNotSolved)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelSkipPreSolve", "1", 1);
  setenv("VyrQelIntproDebug", "1", 1);
  const auto run = [] {
    const std::vector<Corners> blocks = {Corners{{{0.0, 0.0, 0.0}, {10.0, 10.0, 12.0}}},
                                         Corners{{{10.0, 0.0, 0.0}, {20.0, 10.0, 3.0}}},
                                         Corners{{{10.0, 0.0, 3.0}, {20.0, 10.0, 12.0}}}};
    VyrTestHostPart host(VyrBodyBuilder::Boxes(blocks), "step", VyrHostCommand::Hex, 3.0,
                         VyrHostShape::Hexahedra);
    VyrTrace* print = VyrQelTraceServices::_Print;
    print->SetActive(true);
    print->StartCapture();
    print->ClearCapture();
    const HRESULT result = host.Mesh();
    const std::string printed = print->GetCapture();
    print->ClearCapture();
    print->SetActive(false);
    if (result != S_OK)
      return 2;
    if (printed.find("Intpro: Total number of constraint equations") == std::string::npos ||
        printed.find(
            "Intpro Warning: All constraints are already balanced by PreSolve; intpro is not invoked.\n") ==
            std::string::npos)
    {
      std::fprintf(stderr, "%s", printed.c_str());
      return 3;
    }
    return host.NodesAlong({0.0, 0.0, 0.0}, {0.0, 0.0, 12.0}) == std::vector<double>{3.0, 6.0, 9.0} ? 0 : 4;
  };
  EXPECT_EXIT(std::_Exit(run()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelIntproDebug");
  unsetenv("VyrQelSkipPreSolve");
}
