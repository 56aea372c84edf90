// Sharing a side's total among its edges: m edges of mixed lengths receive t segments one at a
// time, each going to the edge with the longest segment. The cost is m × t by construction; the
// counter reports the time per edge and segment, which should stay flat from (10, 100) to
// (1000, 100000). And the fold test of a face's tessellation on a half turn of a tube and on the
// L-bracket, coarse and fine: two linear tests settle both, without comparing every pair.
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStPatternSpec.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestStudio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
void DistributeOneSide(benchmark::State& state)
{
  const int edges = static_cast<int>(state.range(0));
  const int segments = static_cast<int>(state.range(1));
  std::vector<double> lengths;
  for (int e = 0; e < edges; ++e)
    lengths.push_back(1.0 + 0.37 * (e % 11));  // repeats, so that ties happen
  const std::vector<int> sideStart = {0, edges};
  const std::vector<int> target = {edges + segments};
  const std::vector<int> reserveA = {0};
  const std::vector<int> reserveB = {edges};
  const std::vector<int> fixed(static_cast<std::size_t>(edges), 0);
  long total = 0;
  for (auto _ : state)
  {
    int* counts = nullptr;
    VyrQelStPatternSpec::DistributeEdgeCounts(lengths.data(), sideStart.data(), 1, target.data(), reserveA.data(),
                                              reserveB.data(), fixed.data(), counts);
    total += counts ? counts[0] : 0;
    std::free(counts);
  }
  benchmark::DoNotOptimize(total);
  state.counters["ns_per_edge_segment"] = benchmark::Counter(
      static_cast<double>(edges) * segments, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// A pattern specification that meshes nothing, for its checks.
class IdleSpec : public VyrQelStPatternSpec
{
public:
  IdleSpec() : VyrQelStPatternSpec(4, 1, 0, 0) {}
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

// range(0): 0 for one half wall of the tube (a half turn: folded), 1 for the whole L-bracket (legs
// and bend turn by a quarter: not folded); range(1): the tessellation step in tenths, 0 for the
// default.
void FoldTest(benchmark::State& state)
{
  const bool tube = state.range(0) == 0;
  const double step = 0.1 * static_cast<double>(state.range(1));
  const std::unique_ptr<VyrQelTessSupport> support =
      VyrTestSupportOf(tube ? VyrTestBodies::Tube() : VyrTestBodies::LBracket(), step);
  int count = 0;
  VyrQelTessFace** faces = support ? support->GetAllFaces(count) : nullptr;
  if (!faces || count < 1)
  {
    state.SkipWithError("the body has no face");
    return;
  }
  const int used = tube ? 1 : count;
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  auto* surface = new VyrQelTessSurface(support.get());
  surface->SetTessFaces(used, faces);
  face->SetGeometry(surface);
  surface->Release();
  auto* spec = new IdleSpec();
  bool folded = false;
  for (auto _ : state)
    folded = spec->HasFoldedTessellation(face, VyrQelStPatternSpec::kFoldedNormalThreshold);
  int triangles = 0;
  for (int f = 0; f < used; ++f)
    triangles += faces[f]->GetNumberOfTriangles();
  state.counters["triangles"] = triangles;
  state.counters["folded"] = folded ? 1 : 0;
  spec->Release();
}
}  // namespace

BENCHMARK(FoldTest)->ArgsProduct({{0, 1}, {0, 5}})->Unit(benchmark::kMillisecond);

BENCHMARK(DistributeOneSide)
    ->Args({10, 100})
    ->Args({100, 1000})
    ->Args({100, 10000})
    ->Args({1000, 10000})
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond);
