// The thin-area simplification of a plate with an n x n grid of round holes whose ligaments are 0.6
// of the width limit (n = 5, 10 and 20): the thin areas computed, then the steps run on them. The
// time per strip removed should grow at most 2x from n = 5 to 20. Each iteration works on a freshly
// built plate, since the steps edit it.
//
// Each hole is filled by a disc face, so that the circles are edges the steps may take out: the
// ligaments of a plate with bare holes lie between free edges, which no step can change, and the
// computation drops them as unusable.
#include "../tests/VyrQelTopology/BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopGlobalSpecifications.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double kMeshSize = 5.0;
constexpr double kSimplificationSize = 2.0;
constexpr double kPitch = 12.0;

std::unique_ptr<VyrTestBuiltTopology> Built(VyrBody_var body)
{
  auto built = std::make_unique<VyrTestBuiltTopology>(body, kMeshSize);
  if (built->built != S_OK || !built->Manager().GetMeshSpecs())
    return nullptr;
  // The cuts and inactivations of the steps reach the modifier through the manager's topology.
  built->base.topology.SetAlgorithms(&built->algorithms);
  built->Manager().GetMeshSpecs()->SetSimplificationSize(kSimplificationSize);
  return built;
}

// The width limit the simplification takes at its size, read from a plain plate.
double WidthLimit()
{
  std::unique_ptr<VyrTestBuiltTopology> plate = Built(VyrBodyBuilder::Rectangle(50.0, 50.0));
  if (!plate)
    return 0.0;
  VyrQelTopAreaManagerSimplification areas(&plate->algorithms);
  return SUCCEEDED(areas.Initialize()) ? areas.GetWidthLimit() : 0.0;
}

int LiveAreas(const VyrQelTopAreaManagerSimplification& areas)
{
  int live = 0;
  for (VyrQelTopArea* area = areas.GetFirstArea(); area; area = area->GetNextArea())
    live += area->IsDeleted() ? 0 : 1;
  return live;
}

void SimplifyPerforatedPlate(benchmark::State& state)
{
  const int perRow = static_cast<int>(state.range(0));
  const double limit = WidthLimit();
  const double diameter = kPitch - 0.6 * limit;
  if (!(limit > 0.0 && diameter > 0.0))
  {
    state.SkipWithError("no width limit to set the ligaments by");
    return;
  }
  int found = 0;
  int removed = 0;
  int live = 0;
  int joined = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    std::unique_ptr<VyrTestBuiltTopology> plate = Built(VyrBodyBuilder::RectangleWithDiscGrid(perRow, kPitch, diameter));
    if (!plate)
    {
      state.ResumeTiming();
      state.SkipWithError("the plate could not be built");
      return;
    }
    const int domains = plate->Active(VyrQelTopologicalDimension::Domain);
    state.ResumeTiming();
    {
      VyrQelTopAreaManagerSimplification areas(&plate->algorithms);
      VyrQelListOfTopologicalObject excluded(1);
      if (FAILED(areas.Initialize()) || FAILED(areas.ComputeThinAreas(&excluded, found)))
      {
        state.SkipWithError("the thin areas could not be computed");
        return;
      }
      live = LiveAreas(areas);
      if (FAILED(areas.RunSteps(areas.IsClosedSurface() ? &VyrQelTopAreaManagerSimplification::BuildClosedSurfaceSteps
                                                        : &VyrQelTopAreaManagerSimplification::BuildSteps)))
      {
        state.SkipWithError("the simplification failed");
        return;
      }
      removed = found - LiveAreas(areas);
      state.PauseTiming();
      joined = domains - plate->Active(VyrQelTopologicalDimension::Domain);
    }
    plate.reset();
    state.ResumeTiming();
  }
  state.counters["width limit"] = limit;
  state.counters["thin areas"] = found;
  state.counters["removed"] = removed;
  state.counters["live"] = live;
  // Each disc whose circle a step takes out joins the plate's domain.
  state.counters["domains joined"] = joined;
  state.counters["per strip removed"] = benchmark::Counter(
      removed > 0 ? removed : 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(SimplifyPerforatedPlate)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
