// The mapped pattern on a flat square of N x N nodes, from the boundary loop read into the pattern
// partition to the quadrangles: its own steps grow as about N^3 (each inner node locates its side
// points along the boundary), so a doubling of N should cost about eight times as much.
#include "VyrQelPatMapped.h"
#include "VyrTestPatternFace.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
void BM_MappedSquare(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    state.PauseTiming();
    auto face = std::make_unique<VyrTestPatternFace>(VyrTestPatternFace::Even(n - 1, n - 1, 30.0, 30.0));
    const int count = face->CountBoundaryNodes();
    std::vector<VyrQelStNode*> nodes(static_cast<std::size_t>(count));
    std::vector<int> tags(static_cast<std::size_t>(count));
    if (FAILED(face->pattern->OrderLoop(face->cornerList, nodes.data(), tags.data(), count)))
    {
      state.SkipWithError("the loop could not be read");
      return;
    }
    state.ResumeTiming();
    VyrQelPatMapped mapped(face->pattern);
    mapped.SetBoundary(count, nodes.data(), tags.data(), 1, &count);
    benchmark::DoNotOptimize(mapped.Mesh(0));
    state.PauseTiming();
    face.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MappedSquare)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
}  // namespace
