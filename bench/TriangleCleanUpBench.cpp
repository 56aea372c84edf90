// The triangle clean-up of a quadrangle grid on the flat plate in which a scattered tenth of the
// squares are cut into two triangles: the pairing alone (every triangle tried against those of its
// ten rings, without changing the mesh) and the whole clean-up, which recombines the pairs.
// Reported: the time per triangle and, for the whole clean-up, the recombinations tried and made.
#include "VyrQelStNode.h"
#include "VyrQelStRecombineTrias.h"
#include "VyrTestFlatStudio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// One square in this many is cut.
constexpr int kCutEvery = 10;

// A small deterministic generator, so that every run cuts the same squares.
class Picker
{
public:
  bool Next()
  {
    _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (_state >> 33) % kCutEvery == 0;
  }

private:
  std::uint64_t _state = 2718281828;
};

// Fills the plate with a grid of about `squares` squares; returns the number of triangles made.
int BuildGrid(VyrTestFlatStudio& flat, int squares)
{
  const int nx = static_cast<int>(std::lround(std::sqrt(2.0 * static_cast<double>(squares))));
  const int ny = nx / 2;
  const double size = VyrTestFlatStudio::kWidth / nx;
  std::vector<VyrQelStNode*> nodes;
  nodes.reserve(static_cast<std::size_t>((nx + 1) * (ny + 1)));
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
    {
      VyrQelStNode* node = flat.Node(i * size, j * size);
      if (node && (i == 0 || j == 0 || i == nx || j == ny))
        node->Freeze(0);
      nodes.push_back(node);
    }
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  Picker picker;
  int triangles = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (picker.Next())
      {
        flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        flat.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        triangles += 2;
      }
      else
        flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  flat.face->SetMeshState(VyrQelStMeshMeshed);
  return triangles;
}

void CleanUp(benchmark::State& state, bool execute)
{
  double seconds = 0.0;
  int triangles = 0;
  int attempted = 0;
  int executed = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    VyrTestFlatStudio flat;
    if (!flat.IsReady())
    {
      state.SkipWithError("the plate could not be tessellated");
      return;
    }
    triangles = BuildGrid(flat, static_cast<int>(state.range(0)));
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    const HRESULT cleaned =
        VyrQelStRecombineTrias::CleanTriangles(flat.test.studio, execute, false, attempted, executed);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (FAILED(cleaned))
      state.SkipWithError("the clean-up failed");
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = triangles;
  state.counters["us_per_triangle"] = 1e6 * seconds / runs / (triangles > 0 ? triangles : 1);
  if (execute)
  {
    state.counters["attempted"] = attempted;
    state.counters["executed"] = executed;
  }
}

void PairTrianglesOfAGrid(benchmark::State& state) { CleanUp(state, false); }
void CleanTrianglesOfAGrid(benchmark::State& state) { CleanUp(state, true); }
}  // namespace

BENCHMARK(PairTrianglesOfAGrid)->Arg(2000)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CleanTrianglesOfAGrid)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
