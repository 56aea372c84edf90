// The meshability of a box cut into k × k × k blocks, k = 2, 4 and 8 (8, 64 and 512 regions, every
// block mapped and every interface independent): the computation from scratch, and the reading of
// the tags it wrote by a fresh engine. The topology is built outside the timing. The computation
// should grow about as the regions do, and reading the tags should be well below computing them.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityEngine.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <memory>

namespace
{
constexpr double kBlock = 10.0;  // the side of a block
constexpr double kMeshSize = 2.5;

// The topology of the grid, built once per size. The grids are never freed: a topology freed after
// the library's own statics at the end of the process would register with a census that is gone.
VyrTestRegionTopology& GridOf(std::int64_t perSide)
{
  static auto& grids = *new std::map<std::int64_t, std::unique_ptr<VyrTestRegionTopology>>;
  std::unique_ptr<VyrTestRegionTopology>& grid = grids[perSide];
  if (!grid)
  {
    const double side = kBlock * static_cast<double>(perSide);
    const int count = static_cast<int>(perSide);
    grid = std::make_unique<VyrTestRegionTopology>(
        VyrBodyBuilder::BlockGrid(side, side, side, count, count, count));
  }
  return *grid;
}

HRESULT Compute(VyrQelMsbMeshabilityEngine& engine, VyrTestRegionTopology& grid)
{
  engine.Reset();
  engine.SetTopManager(&grid.Manager());
  VyrQelListOfTopologicalObject sweeps, blocks;
  return engine.ComputeMeshability(1, sweeps, blocks);
}

void ComputeMeshability(benchmark::State& state)
{
  VyrTestRegionTopology& grid = GridOf(state.range(0));
  if (FAILED(grid.built))
  {
    state.SkipWithError("the grid of blocks has no regions");
    return;
  }
  VyrQelMsbMeshabilityEngine engine(0, kMeshSize);
  for (auto _ : state)
    if (FAILED(Compute(engine, grid)))
    {
      state.SkipWithError("the meshability computation failed");
      return;
    }
  const auto regions = state.range(0) * state.range(0) * state.range(0);
  state.counters["regions"] = static_cast<double>(regions);
  state.counters["per region"] =
      benchmark::Counter(static_cast<double>(regions),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReadTags(benchmark::State& state)
{
  VyrTestRegionTopology& grid = GridOf(state.range(0));
  VyrQelMsbMeshabilityEngine writer(0, kMeshSize);
  VyrRawCollint tags;
  if (FAILED(grid.built) || FAILED(Compute(writer, grid)) || FAILED(writer.GetMeshabilityAttributes(tags)))
  {
    state.SkipWithError("no tags to read");
    return;
  }
  VyrQelMsbMeshabilityEngine reader(0, kMeshSize);
  reader.SetTopManager(&grid.Manager());
  for (auto _ : state)
    if (FAILED(reader.ReadTags(tags, VyrQelMsbMeshabilityEngine::kTagsVersion)))
    {
      state.SkipWithError("the tags were refused");
      return;
    }
  state.counters["regions"] = static_cast<double>(state.range(0) * state.range(0) * state.range(0));
}
}  // namespace

BENCHMARK(ComputeMeshability)
    ->Name("ComputeMeshability")
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTags)->Name("ReadTags")->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
