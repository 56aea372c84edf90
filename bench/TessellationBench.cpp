// The tessellation of a sphere of radius 10 and of the tube, to a sag of 0.01 and steps of 1 and
// 0.25: the kernel's mesh, then the splitting of every face to the step with its flips toward
// Delaunay. A quarter of the step gives about sixteen times the triangles, so the time should grow
// about as much, not faster.
#include "VyrPvqTessBody.h"
#include "VyrTessellateBodyBuilderStatic.h"
#include "VyrTessellateParam.h"
#include "VyrTestBodies.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSag = 0.01;
constexpr double kAngle = 0.5;

void Tessellate(benchmark::State& state, VyrBody_var (*build)())
{
  VyrBody_var body = build();
  VyrTessellateParam parameters(nullptr, kSag);
  parameters.SetStep(1.0 / static_cast<double>(state.range(0)));
  parameters.SetAngle(kAngle);
  for (auto _ : state)
  {
    VyrPvqTessBody* made = nullptr;
    if (VyrTessellateBodyBuilderStatic(body.Get(), parameters).Run(made, 1, 1) != S_OK)
    {
      state.SkipWithError("the tessellation failed");
      return;
    }
    VyrPvqTessBody_var held;
    held.Attach(made);
    benchmark::DoNotOptimize(held.Get());
  }
}

void TessellateSphere(benchmark::State& state) { Tessellate(state, VyrTestBodies::Sphere); }
void TessellateTube(benchmark::State& state) { Tessellate(state, VyrTestBodies::Tube); }
}  // namespace

// The argument is the inverse of the step.
BENCHMARK(TessellateSphere)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(TessellateTube)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
