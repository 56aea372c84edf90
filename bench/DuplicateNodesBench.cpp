// The duplicate node check on the 200 x 100 flat plate meshed in quadrangles of side 2.5, 1.25,
// 0.625 and 0.3125 (64 times the nodes at the end), with a second copy of it 1e-9 away so that every
// node has a partner: the time per node should stay within 2x from the coarsest to the finest.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelDuplicateNodeChecker.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
constexpr double kLength = 200.0;
constexpr double kWidth = 100.0;
constexpr double kCopyGap = 1e-9;

// The plate in quadrangles of side `size`, moved by `shift` in x and y, as a part of the manager.
void AddPlate(VyrIQelMeshManager* manager, const char* name, double size, double shift)
{
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart(name, "2D", nullptr, part);
  VyrIQelMesh* mesh = manager->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  const int n = static_cast<int>(kLength / size + 0.5);
  const int m = static_cast<int>(kWidth / size + 0.5);
  std::vector<VyrQelNode*> nodes;
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i)
    {
      const double xyz[3] = {i * size + shift, j * size + shift, 0.0};
      VyrQelNode* node = nullptr;
      mesh->CreateNode(part, xyz, node);
      nodes.push_back(node);
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i)
    {
      VyrQelNode* corners[4] = {nodes[static_cast<std::size_t>(j * (n + 1) + i)],
                                nodes[static_cast<std::size_t>(j * (n + 1) + i + 1)],
                                nodes[static_cast<std::size_t>((j + 1) * (n + 1) + i + 1)],
                                nodes[static_cast<std::size_t>((j + 1) * (n + 1) + i)]};
      VyrQelElement* element = nullptr;
      mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners, element);
    }
  domain->Release();
  part->Release();
}

void CheckDuplicateNodes(benchmark::State& state)
{
  const double size = 2.5 / static_cast<double>(state.range(0));
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  AddPlate(manager, "plate", size, 0.0);
  AddPlate(manager, "copy", size, kCopyGap);
  const int nodes = manager->GetMesh()->GetNumberOfNodes();
  VyrIQelMeshManager* managers[1] = {manager};
  int groups = 0;
  for (auto _ : state)
  {
    VyrQelDuplicateNodeChecker checker(1, managers, nullptr);
    if (checker.Init() != S_OK || checker.Check() != S_OK)
    {
      state.SkipWithError("the check did not run");
      break;
    }
    groups = checker.GetNbDuplicateSubsetsGlobal();
  }
  if (groups != nodes / 2)
    state.SkipWithError("not every node found its copy");
  state.counters["nodes"] = nodes;
  state.counters["per node"] =
      benchmark::Counter(static_cast<double>(nodes),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  manager->Release();
}
}  // namespace

BENCHMARK(CheckDuplicateNodes)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
