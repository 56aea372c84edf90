// The bead computation on flat stadiums 2 h wide and 10 h to 80 h long, from `Init` to the blocks
// cut and typed. The cuts run across the bead's width, so the work should grow with the length: a
// doubling should cost at most about twice as much.
#include "VyrQelStBeadComputation.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrTestStadium.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr double kSize = 1.0;  // h
constexpr double kPlateMiddle = 50.0;

// A stadium `lengths` h long in all, caps included, centred on the plate.
VyrTestStadium::Shape StadiumOf(int lengths)
{
  VyrTestStadium::Shape shape;
  shape.size = kSize;
  shape.radius = kSize;
  const double straight = lengths * kSize - 2.0 * shape.radius;
  shape.left = kPlateMiddle - straight / 2.0;
  shape.right = kPlateMiddle + straight / 2.0;
  return shape;
}

void BM_BeadOnStadium(benchmark::State& state)
{
  const VyrTestStadium::Shape shape = StadiumOf(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    state.PauseTiming();
    auto stadium = std::make_unique<VyrTestStadium>(false, false, shape);
    VyrQelStListOfPartitions none(10);
    state.ResumeTiming();
    {
      VyrQelStBeadComputation bead;
      if (bead.Init(stadium->studio(), stadium->face(), kSize, VyrString("Bead"), none, 0, 0) != S_OK ||
          bead.Compute() != S_OK)
      {
        state.SkipWithError("the bead computation failed");
        return;
      }
    }
    state.PauseTiming();
    stadium.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BeadOnStadium)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);
}  // namespace
