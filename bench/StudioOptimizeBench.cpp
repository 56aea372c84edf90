// The optimisation of a shaken quadrangle grid on the flat plate: every inner node is moved by up
// to 0.35 of the grid step, the boundary is held, and the whole studio optimisation runs once.
// Reported per element: the time it takes, and the worst and mean largest corner angle before and
// after. The smoothing pass is also timed alone on the same grid.
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSmooth.h"
#include "VyrTestFlatStudio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double kShake = 0.35;

// A small deterministic generator, so that every run shakes the same grid.
class Shaker
{
public:
  double Next()
  {
    _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(_state >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
  }

private:
  std::uint64_t _state = 12345;
};

// The largest interior angle of a face, in degrees, from its nodes in order.
double LargestAngle(VyrQelStObject* face, VyrQelStListOfObjects& nodes)
{
  nodes.Reset();
  face->GetComposition(nodes);
  const int n = nodes.GetNumberOf();
  double largest = 0.0;
  for (int k = 0; k < n; ++k)
  {
    const double* a = static_cast<VyrQelStNode*>(nodes[(k + n - 1) % n])->GetCoordinates();
    const double* b = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
    const double* c = static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates();
    const double u[2] = {a[0] - b[0], a[1] - b[1]};
    const double v[2] = {c[0] - b[0], c[1] - b[1]};
    // Measured on the inner side of a counterclockwise face: a fold shows above 180 degrees.
    double angle = std::atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1]) * 180.0 / M_PI;
    if (angle < 0.0)
      angle += 360.0;
    largest = std::max(largest, 360.0 - angle);
  }
  return largest;
}

struct Quality
{
  double worst = 0.0;
  double mean = 0.0;
  int elements = 0;
};

Quality Measure(VyrIQelStPartition* partition, bool up)
{
  Quality quality;
  VyrQelStListOfObjects nodes(4);
  double sum = 0.0;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
  {
    double angle = LargestAngle(face, nodes);
    if (!up)
      angle = 360.0 - angle;
    quality.worst = std::max(quality.worst, angle);
    sum += angle;
    ++quality.elements;
  }
  quality.mean = quality.elements ? sum / quality.elements : 0.0;
  return quality;
}

// Fills the plate with a grid of nx by ny quadrangles of side `size` whose inner nodes are shaken;
// the boundary nodes are frozen.
void ShakeGrid(VyrTestFlatStudio& flat, int nx, int ny, double size)
{
  Shaker shaker;
  std::vector<VyrQelStNode*> nodes;
  nodes.reserve(static_cast<std::size_t>((nx + 1) * (ny + 1)));
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
    {
      const bool boundary = i == 0 || j == 0 || i == nx || j == ny;
      const double dx = boundary ? 0.0 : kShake * size * shaker.Next();
      const double dy = boundary ? 0.0 : kShake * size * shaker.Next();
      VyrQelStNode* node = flat.Node(i * size + dx, j * size + dy);
      if (node && boundary)
        node->Freeze(0);
      nodes.push_back(node);
    }
  auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (nx + 1) + i)]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      flat.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  flat.face->SetMeshState(VyrQelStMeshMeshed);
}

void OptimizeShakenGrid(benchmark::State& state)
{
  // A grid twice as long as wide fills the 100 x 50 plate.
  const int nx = static_cast<int>(std::lround(std::sqrt(2.0 * static_cast<double>(state.range(0)))));
  const int ny = nx / 2;
  const double size = VyrTestFlatStudio::kWidth / nx;
  double seconds = 0.0;
  Quality before;
  Quality after;
  for (auto _ : state)
  {
    state.PauseTiming();
    VyrTestFlatStudio flat;
    if (!flat.IsReady())
    {
      state.SkipWithError("the plate could not be tessellated");
      return;
    }
    ShakeGrid(flat, nx, ny, size);
    before = Measure(flat.face, flat.NormalIsUp());
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    const HRESULT optimized = flat.test.studio->Optimize(1, nullptr, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    state.PauseTiming();
    if (FAILED(optimized))
      state.SkipWithError("the optimisation failed");
    after = Measure(flat.face, flat.NormalIsUp());
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["elements"] = after.elements;
  state.counters["us_per_element"] = 1e6 * seconds / runs / std::max(1, before.elements);
  state.counters["worst_angle_before"] = before.worst;
  state.counters["worst_angle_after"] = after.worst;
  state.counters["mean_angle_before"] = before.mean;
  state.counters["mean_angle_after"] = after.mean;
}

// The quality-driven Laplacian smoothing pass alone on the same shaken grid: every move puts the
// node and its neighbours back on the stack, up to the pass's budget of three tries per node.
// Reported: the time per node and the number of moves.
void SmoothShakenGrid(benchmark::State& state)
{
  const int nx = static_cast<int>(std::lround(std::sqrt(2.0 * static_cast<double>(state.range(0)))));
  const int ny = nx / 2;
  const double size = VyrTestFlatStudio::kWidth / nx;
  double seconds = 0.0;
  int moves = 0;
  int nodes = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    VyrTestFlatStudio flat;
    if (!flat.IsReady())
    {
      state.SkipWithError("the plate could not be tessellated");
      return;
    }
    ShakeGrid(flat, nx, ny, size);
    nodes = static_cast<int>(flat.test.studio->GetNumberOf(VyrQelStTypeNode));
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    moves = VyrQelStSmooth::Smooth(flat.test.studio, 1, VyrQelStQualityEvaluator::SmartLaplacian, 1, nullptr,
                                   0.0, 0, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["nodes"] = nodes;
  state.counters["moves"] = moves;
  state.counters["us_per_node"] = 1e6 * seconds / runs / std::max(1, nodes);
}
}  // namespace

BENCHMARK(OptimizeShakenGrid)->Arg(10000)->Arg(250000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothShakenGrid)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
