// The developer switches that stop a partition hex request part way: each leaves on the part the mesh
// of the steps before it, which for two blocks of 2 × 2 × 2 hexahedra is a known part of their lattice.
// A switch is read when the library loads, so each runs in a child started with it set; set after the
// library loaded, none changes anything.
#include "VyrBodyBuilder.h"
#include "VyrQelElement.h"
#include "VyrIQelConnectivity.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrTestHostPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
constexpr double kStep = 5.0;  // the lattice of the blocks 20 × 10 × 10 at size 5

// How many of the node's coordinates lie on a plane of the blocks' faces (x = 0, 10, 20; y and z = 0,
// 10): three at a corner, two on an edge, one on a face, none inside.
int PlanesThrough(const VyrTestHostPart::Point& node)
{
  auto on = [](double value) { return std::fabs(std::remainder(value, 10.0)) < 1e-9; };
  return (on(node[0]) ? 1 : 0) + (on(node[1]) ? 1 : 0) + (on(node[2]) ? 1 : 0);
}

// The nodes of the blocks' lattice (5 × 3 × 3) that lie on at least `planes` face planes; none lies
// on four.
int LatticeNodesOn(int planes)
{
  int count = 0;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 2; ++j)
      for (int k = 0; k <= 2; ++k)
        count += PlanesThrough({i * kStep, j * kStep, k * kStep}) >= planes ? 1 : 0;
  return count;
}

struct Outcome
{
  HRESULT result = E_FAIL;
  int nodes = 0;
  int offLattice = 0;
  int fewestPlanes = 3;
  std::map<std::string, int> elements;
};

Outcome MeshBlocks()
{
  Outcome outcome;
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, kStep,
                       VyrHostShape::Hexahedra);
  outcome.result = host.Mesh();
  for (const VyrTestHostPart::Point& node : host.Nodes())
  {
    ++outcome.nodes;
    for (double value : node)
      outcome.offLattice += std::fabs(std::remainder(value, kStep)) < 1e-9 ? 0 : 1;
    outcome.fewestPlanes = std::min(outcome.fewestPlanes, PlanesThrough(node));
  }
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    ++outcome.elements[std::string(element->GetConnectivity()->GetName())];
  return outcome;
}

// Whether a request succeeds with those elements and, as its nodes, exactly the lattice nodes on at
// least `planes` face planes. The exit code names the first fault.
int MeshAs(const char* name, int planes, const std::map<std::string, int>& elements)
{
  const Outcome outcome = MeshBlocks();
  std::string kinds;
  for (const auto& [kind, count] : outcome.elements)
    kinds += kind + " " + std::to_string(count) + ", ";
  std::fprintf(stderr, "%s: result %x, %d nodes (%d off the lattice, fewest planes %d), %s\n", name,
               static_cast<unsigned>(outcome.result), outcome.nodes, outcome.offLattice, outcome.fewestPlanes,
               kinds.c_str());
  if (outcome.result != S_OK)
    return 2;
  if (outcome.offLattice != 0 || outcome.nodes != LatticeNodesOn(planes) ||
      (outcome.nodes > 0 && outcome.fewestPlanes < planes))
    return 3;
  return outcome.elements == elements ? 0 : 4;
}

// The same, in a child started with the switch set.
void ExpectUnder(const char* name, int planes, const std::map<std::string, int>& elements)
{
  setenv(name, "1", 1);
  EXPECT_EXIT(std::exit(MeshAs(name, planes, elements)), testing::ExitedWithCode(0), "") << name;
  unsetenv(name);
}
}  // namespace

TEST(PartitionHexSwitchesDeathTest, EachStopLeavesTheMeshOfTheStepsBeforeIt)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Meshed by specifications only: the part has none, so nothing is meshed and the request succeeds.
  ExpectUnder("VyrQelMesh1DSpecs", 4, {});
  // Balanced and meshed in 1D, and the whole studio exported: the nodes of the block edges alone.
  ExpectUnder("VyrQelBalanced1DMesh", 2, {});
  // The surfaces of both blocks, the shared face once, and no hexahedron: 11 faces of 4 quadrangles.
  ExpectUnder("VyrQelSkip3DMesh", 1, {{"QD4", 44}});
  // The clean-up switch and the optimiser switch change nothing on blocks that mesh whole.
  for (const char* name : {"VyrQelDebugPHM", "VyrQelSkip2DMeshOptimizer"})
    ExpectUnder(name, 0, {{"HE8", 16}});
}

TEST(PartitionHexSwitchesDeathTest, SwitchesSetAfterTheLibraryLoadedChangeNothing)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = []
  {
    for (const char* name : {"VyrQelMesh1DSpecs", "VyrQelBalanced1DMesh", "VyrQelSkip3DMesh", "VyrQelDebugPHM",
                             "VyrQelSkip2DMeshOptimizer", "VyrQelSkipPreSolve", "VyrQelSweepSourceSkipMapped",
                             "VyrQelPHMMidpointWithoutIntpro", "VyrQelIntproDebug"})
      setenv(name, "1", 1);
    return MeshAs("every switch set after loading", 0, {{"HE8", 16}});
  };
  EXPECT_EXIT(std::exit(run()), testing::ExitedWithCode(0), "");
}
