// Recognition of the 3D holes of a block drilled with n x n Ø4 through holes (16, 64 and 256): the
// time per hole should stay level as the count grows; the grouping of the revolutes into holes is
// where a cost quadratic in the holes would show.
#include "../tests/VyrQelTopology/MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kPitch = 10.0;  // between hole axes
constexpr double kDiameter = 4.0;
constexpr double kThickness = 10.0;
constexpr double kMeshSize = 2.0;

VyrBody_var Perforated(int perRow)
{
  std::vector<VyrBodyBuilder::Hole> holes;
  for (int i = 0; i < perRow; ++i)
    for (int j = 0; j < perRow; ++j)
    {
      VyrBodyBuilder::Hole hole;
      hole.x = kPitch * (i + 0.5);
      hole.y = kPitch * (j + 0.5);
      hole.diameter = kDiameter;
      holes.push_back(hole);
    }
  return VyrBodyBuilder::DrilledBlock(kPitch * perRow, kPitch * perRow, kThickness, holes);
}

void Compute3DHoles(benchmark::State& state)
{
  const int perRow = static_cast<int>(state.range(0));
  BuiltPart part = BuiltPart::FromBody(Perforated(perRow), kMeshSize);
  VyrQelTopFeatureManager* features = part.Algorithms() ? part.Algorithms()->GetFeatureManager() : nullptr;
  if (FAILED(part.built) || !features)
  {
    state.SkipWithError("the drilled block could not be built");
    return;
  }
  int holes = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    features->DeleteAllFeatures();
    state.ResumeTiming();
    VyrQelTopFeatureAlgorithms driver;
    driver.Initialize(features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Hole3D));
    driver.Compute3DHoles();
    holes = features->GetNumberOfFeature(VyrQelTopFeatureType3DHole);
  }
  state.counters["holes"] = holes;
  state.counters["per hole"] =
      benchmark::Counter(holes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(Compute3DHoles)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
