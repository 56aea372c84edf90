// The advancing front alone on one face: the plate meshed in quadrangles at sizes that give about
// 10,000 and 1,000,000 elements. The time for one element should not grow with the face.
#include "VyrQelF2DMesher.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// The plate is 100 x 50; a square grid of n elements has sides of sqrt(5000 / n).
void FrontOnThePlate(benchmark::State& state)
{
  const double elements = static_cast<double>(state.range(0));
  const double step = std::sqrt(5000.0 / elements);
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  int failures = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    VyrTestStudio studio;
    studio.studio->SetGeomSupport(support.get());
    VyrTestBoundaryMesh boundary;
    boundary.partition = studio.AddFacePartition(1);
    boundary.AddContour(support.get(), VyrTestRectangle(100.0, 50.0, step));
    state.ResumeTiming();
    VyrQelF2DMesher mesher;
    failures += mesher.Mesh(&boundary, step, 4, nullptr, 0) != 0 ? 1 : 0;
    state.PauseTiming();
    studio.studio->SetGeomSupport(nullptr);
    state.ResumeTiming();
  }
  state.counters["failures"] = failures;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * elements));
}
}  // namespace

BENCHMARK(FrontOnThePlate)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
