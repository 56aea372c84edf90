// The penetration check of two flat 200 x 100 plates 1.5 apart, shells 2 thick (every element
// penetrates), at element sizes 2.5, 1.25 and 0.625: the cost per element as the plates refine.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrListPtrVyrMathTransformation.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelPenetrationChecker.h"
#include "VyrQelPenetrationZone.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// A 200 x 100 plate of square quadrangles of side `size` at height z, a part of the manager.
VyrIQelMeshPart* Plate(VyrIQelMeshManager* manager, double size, double z)
{
  // The caller owns the returned part and must release it before the manager.
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("plate", "2D", nullptr, part);
  // Both plates are created through the mesh of the same manager; the part and the domain passed
  // along tell them apart.
  VyrIQelMesh* mesh = manager->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  // Adding 0.5 rounds to the nearest count, so a quotient just under a whole number does not lose
  // a row: size 2.5 gives n = 80 and m = 40.
  const int n = static_cast<int>(200.0 / size + 0.5);
  const int m = static_cast<int>(100.0 / size + 0.5);
  std::vector<VyrQelNode*> nodes;
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i)
    {
      const double xyz[3] = {i * size, j * size, z};
      VyrQelNode* node = nullptr;
      mesh->CreateNode(part, xyz, node);
      nodes.push_back(node);
    }
  // Matches the row by row order above: with n = 80, node (1, 1) is at index 81 + 1 = 82.
  const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i)
    {
      VyrQelNode* corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      VyrQelElement* element = nullptr;
      mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners, element);
    }
  domain->Release();
  return part;
}

void PenetratingPlates(benchmark::State& state)
{
  const double size = 2.5 / static_cast<double>(state.range(0));
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* lower = Plate(manager, size, 0.0);
  // With half the thickness of 2 on each side, shells 1.5 apart overlap by 0.5 everywhere.
  VyrIQelMeshPart* upper = Plate(manager, size, 1.5);
  VyrQelListOfMeshPart parts;
  parts.Append(lower);
  parts.Append(upper);
  VyrListPtrVyrMathTransformation placements;
  // One entry per part, in the order of `parts`; the plates already stand at their heights, so
  // neither needs a transformation.
  placements.Append(nullptr);
  placements.Append(nullptr);
  int penetrations = 0;
  for (auto _ : state)
  {
    int interferences = 0, intersections = 0, nbZones = 0;
    VyrQelPenetrationZone* zones = nullptr;
    VyrQelPenetrationChecker::Compute(parts, placements, 0.0, 2.0, 0.5, 0, interferences, penetrations,
                                      intersections, nbZones, zones, nullptr, nullptr, 0, nullptr);
    // Each call hands back its own array of zones, freed here so that iterations do not pile up;
    // deleting a null pointer does nothing.
    delete[] zones;
  }
  // Both plates count: 2 * 80 * 40 = 6,400 elements at size 2.5, and 102,400 at 0.625.
  const double elements = 2.0 * (200.0 / size) * (100.0 / size);
  state.counters["elements"] = elements;
  state.counters["penetrations"] = penetrations;
  // Inverted rate, that is seconds divided by elements: a run of 0.64 s on 6,400 elements reads
  // 100 microseconds.
  state.counters["time_per_element"] = benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
  lower->Release();
  upper->Release();
  manager->Release();
}
}  // namespace

BENCHMARK(PenetratingPlates)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
