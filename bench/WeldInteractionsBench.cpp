// The feature interaction solver on a sheet welded along its middle line and crossed by 8, 32 and
// 128 edges (a grid of columns 10 wide and ten rows, the weld on the middle row line): the time per edge
// across should grow at most 2x from 8 to 128. Each iteration solves on a freshly built sheet, since
// the solver cuts it.
#include "../tests/VyrQelTopology/BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureInteractions.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestMeshPart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr double kColumn = 10.0;
constexpr double kHeight = 60.0;
constexpr double kWeldY = 30.0;
constexpr double kRowHeight = 5.0;
constexpr double kReachRatio = 0.9;
constexpr int kRows = 10;  // 6 mm high: the lines at 24 and 36 run inside the weld's band

bool OnWeld(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  double pa[3], pb[3];
  a->GetCurrentCoor(pa);
  b->GetCurrentCoor(pb);
  return std::fabs(pa[1] - kWeldY) < 1e-6 && std::fabs(pb[1] - kWeldY) < 1e-6;
}

void SolveWeld(benchmark::State& state)
{
  const int crossing = static_cast<int>(state.range(0));
  const int columns = crossing + 1;  // the inner column borders cross the weld
  int interactions = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    VyrTestMeshPart part("welded sheet");
    auto built = std::make_unique<VyrTestBuiltTopology>(
        VyrBodyBuilder::RectangleGrid(kColumn * columns, kHeight, columns, kRows), kMeshSize, part.part);
    if (built->built != S_OK)
    {
      state.ResumeTiming();
      state.SkipWithError("the welded sheet could not be built");
      return;
    }
    built->base.topology.SetAlgorithms(&built->algorithms);
    // The weld's edges in the order of the grid's chain, constrained as a weld leaves them.
    VyrQelListOfTopologicalObject edges;
    for (VyrQelTopEdge* edge = built->Manager().GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && OnWeld(edge))
      {
        built->modifier->StreamConstraintState(edge, 1);
        edges.Append(edge);
      }
    std::unique_ptr<VyrQelTopWire> weld(VyrQelTopWire::CreateWire(edges));
    if (!weld)
    {
      state.ResumeTiming();
      state.SkipWithError("the weld line is no wire");
      return;
    }
    state.ResumeTiming();
    {
      VyrQelArrayOfPtr wires;
      wires.Append(weld.get());
      const double heights[] = {kRowHeight};
      VyrQelTopFeatureInteractions solver(&built->algorithms);
      if (FAILED(solver.Initialize(wires, 1, heights, nullptr, nullptr, kReachRatio * kMeshSize)) ||
          FAILED(solver.Run()))
      {
        state.SkipWithError("the solver failed");
        return;
      }
      interactions = solver.GetNumberOfInteractions();
      state.PauseTiming();
    }
    weld.reset();
    built.reset();
    state.ResumeTiming();
  }
  state.counters["interactions"] = interactions;
  state.counters["per edge"] =
      benchmark::Counter(crossing, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(SolveWeld)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
