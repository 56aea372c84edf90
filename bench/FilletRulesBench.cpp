// The fillet work of a sheet part as its size grows:
// - the recognition of the bends of a corrugated sheet (16, 64 and 256 bends) with the propagation
//   that chains them, whose time should grow no faster than the bends (at most 5x for 4x the bends);
// - the fillet rules data of the hat-rail's four bends (their shape, sides and samples) at mesh
//   sizes 4, 2 and 1, which should cost at most 2.5x per halving;
// - the grouping of a bend cut into chains of 20, 80 and 320 strip faces, which should grow no
//   faster than the square of the faces.
//
// The rules data measured on one pinned core (taskset -c 6), fastest of 5, load 20-21, on a shared
// virtual machine: sizes 4 / 2 / 1 take 1.60 / 5.98 / 20.3 ms (3.7x, 3.4x a halving) for 408 / 808 /
// 1,608 samples, while the instructions (callgrind, shape, configuration and samples only) grow
// 21.6 / 50.8 / 123.2 M (2.35x, 2.42x): the rest is memory, mostly the paths across the finer
// tessellation of the support.
//
// Where the rules data grows: a halving doubles the samples, and the support's sag (a hundredth of
// the size) makes each path from one main side to the other cross about 1.5 times the triangles
// (19.9 a path at size 4, 44.7 at size 1), so the paths' share grows about 3x a halving and the
// whole work approaches it as the paths take over (53 % of the instructions at size 1, 37 % at size
// 4). That is the work of one path a sample, not a walk that could keep what it found. On top, the
// tessellation of the finer sizes no longer stays in the core's own cache between runs: the step to
// the next triangle took 73 times the time of size 4 at size 1 for 5.6 times its instructions
// (perf, load 10). Since the triangles start on a cache line (each is one line; before, every
// triangle of an array that the heap started off a line, as it starts its large blocks, straddled
// two), the simulated misses of size 1 fell (callgrind, 32 kB / 1 MB caches, the same
// instructions): first level 1.55 M -> 1.21 M, second 0.92 M -> 0.73 M; the recognition at 256
// bends 4.04 M -> 3.62 M and 2.13 M -> 1.93 M. The times did not move beyond the swings: on one
// core, fastest of 3 in each of 4 processes in turn, load 6-13, sizes 4 / 2 / 1 took 1.89 / 4.89 /
// 25.6 ms before and 1.86 / 5.18 / 14.2 ms after, and single processes swung 4.9-10.8 ms at size 2
// and 14-35 ms at size 1 with or without huge pages for the whole heap.
//
// The recognition grows linearly in instructions (65 / 218 / 826 M for 16 / 64 / 256 bends, about
// 12 M of them fixed work); its time at 256 bends is the walks across the tessellation, whose
// triangles no longer stay in the core's cache (3.03 / 11.8 / 55.4 ms, 3.9x and 4.7x, load 9). The
// only part that grows faster is the pairwise pass over the propagations that drops overlapping
// chains (15x for 4x the bends), 0.15 % of the work at 256 bends. The grouping, same machine, load
// 8-12: 3.82 / 13.5 / 91.3 ms for 20 / 80 / 320 faces (3.5x, 6.8x), well under the square.
#include "../tests/VyrQelTopology/BuiltTopology.h"
#include "../tests/VyrQelTopology/MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMementoServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopFilletPropagation.h"
#include "VyrQelTopFilletPropagationManager.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopWire.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <vector>

namespace
{
// The corrugated sheet: the runs, the sheet's width along the bends and the bends' radius.
constexpr double kFlat = 30.0;
constexpr double kSheetWidth = 100.0;
constexpr double kBendRadius = 6.0;
constexpr double kSheetSize = 4.0;

void RecogniseFillets(benchmark::State& state)
{
  const int bends = static_cast<int>(state.range(0));
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::CorrugatedSheet(bends, kFlat, kSheetWidth, kBendRadius),
                                       kSheetSize);
  VyrQelTopFilletManager* fillets = part.Fillets();
  VyrQelTopFilletPropagationManager* propagations =
      part.Algorithms() ? part.Algorithms()->GetFilletPropagationManager() : nullptr;
  if (FAILED(part.built) || !fillets || !propagations)
  {
    state.SkipWithError("the corrugated sheet could not be built");
    return;
  }
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(kSheetSize);
  int found = 0;
  int chains = 0;
  for (auto _ : state)
  {
    // The previous run's chains hold its fillets: they go first.
    state.PauseTiming();
    for (VyrQelTopFilletPropagation* first = propagations->GetFirstFilletPropagation(); first;
         first = propagations->GetFirstFilletPropagation())
      if (FAILED(propagations->DeleteFilletPropagation(first)))
        break;
    state.ResumeTiming();
    if (FAILED(fillets->Initialize()) || FAILED(fillets->Compute(1)) || FAILED(propagations->Compute(part.Algorithms())))
    {
      state.SkipWithError("the recognition failed");
      return;
    }
    found = static_cast<int>(part.AllFillets().size());
    chains = propagations->GetNumberOfFilletPropagation();
  }
  state.counters["fillets"] = found;
  state.counters["propagations"] = chains;
  state.counters["per bend"] =
      benchmark::Counter(bends, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The active domains whose faces are fillet faces.
std::vector<VyrQelTopDomain*> FilletDomains(const BuiltPart& part)
{
  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive())
      continue;
    const VyrQelListOfTopologicalObject& faces = domain->GetFaces();
    for (int i = 1; i <= faces.Size(); ++i)
      if (part.Fillets()->GetFilletFromFace(static_cast<const VyrQelTopFace*>(faces[i])))
      {
        domains.push_back(domain);
        break;
      }
  }
  return domains;
}

// Each bend of the hat-rail measured as the fillet rule does: its shape and sides identified, the
// manager bound to it and the samples taken between its main sides.
void HatRailRulesData(benchmark::State& state)
{
  const double size = 4.0 / static_cast<double>(state.range(0));
  BuiltPart part("hat-rail.step", size);
  if (FAILED(part.built) || !part.Fillets())
  {
    state.SkipWithError("the hat-rail could not be read and built (VYR_SOURCE_DIR)");
    return;
  }
  part.Manager()->GetMeshSpecs()->SetMeshSizes(size, 0.1 * size, 1.5 * size);
  const std::vector<VyrQelTopDomain*> domains = FilletDomains(part);
  using Manager = VyrQelTopFilletRulesDataManager;
  int samples = 0;
  for (auto _ : state)
  {
    Manager manager(part.topology);
    if (FAILED(manager.Init(30.0, 60.0, Manager::RuleType::FilletRules, false)))
    {
      state.SkipWithError("the rules data manager could not be set up");
      return;
    }
    samples = 0;
    for (VyrQelTopDomain* domain : domains)
    {
      manager.Reset();
      Manager::Sides sides{};
      Manager::Corners corners{};
      int firstEnd = -1, secondEnd = -1, firstMain = -1, secondMain = -1, count = 0;
      const Manager::Shape shape = manager.IdentifyShapeSides(domain, manager.GetMeshSize(), sides, firstEnd,
                                                              secondEnd, firstMain, secondMain, count, corners);
      if (shape != Manager::Shape::Unknown && SUCCEEDED(manager.InitializeConfiguration(domain, sides, firstMain, secondMain)))
      {
        int records = 0, evaluations = 3, plane = 0, withoutBoundary = 0, internal = 0;
        manager.EvalRadiusAnglesWidthBetweenSidesForFilletRule(nullptr, records, evaluations, plane, withoutBoundary,
                                                               internal);
        samples += manager.GetNbFilleRulesData();
      }
      for (VyrQelTopWire* side : sides)
        delete side;
    }
  }
  state.counters["bends"] = static_cast<double>(domains.size());
  state.counters["samples"] = samples;
}

// A bend cut along its axis into strips whose arcs stay 1.57 mm long (so that, as in the grouping's
// own tests, each is shorter than the grouping's small length and two together are not): the radius
// grows with the strips. Each iteration groups a freshly built sheet.
constexpr double kStripLeg = 30.0;
constexpr double kStripWidth = 40.0;
constexpr double kStripSize = 20.0;

void GroupFilletChain(benchmark::State& state)
{
  const int strips = static_cast<int>(state.range(0));
  const double radius = static_cast<double>(strips);
  int before = 0;
  int after = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto part = std::make_unique<VyrTestBuiltTopology>(
        VyrBodyBuilder::BentSheetInStrips(kStripLeg, kStripLeg, kStripWidth, radius, strips), kStripSize);
    if (part->built != S_OK)
    {
      state.ResumeTiming();
      state.SkipWithError("the bend in strips could not be built");
      return;
    }
    part->base.topology.SetAlgorithms(&part->algorithms);
    VyrQelTopManager& manager = part->Manager();
    VyrQelListOfTopologicalObject faces, boundary, internal, none;
    for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
      faces.Append(face);
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive())
        (edge->GetNumberOfEdgeUse() == 1 ? boundary : internal).Append(edge);
    before = part->Active(VyrQelTopologicalDimension::Domain);
    VyrQelMementoServices::OpenStep();
    state.ResumeTiming();
    VyrQelTopFilletGrouping grouping;
    if (FAILED(grouping.Initialize(&part->algorithms)) || FAILED(grouping.SetObjects(faces, boundary, internal, none)) ||
        FAILED(grouping.Execute()))
    {
      VyrQelMementoServices::CloseStep();
      state.SkipWithError("the grouping failed");
      return;
    }
    state.PauseTiming();
    VyrQelMementoServices::CloseStep();
    VyrQelMementoServices::ClearHistory();
    after = part->Active(VyrQelTopologicalDimension::Domain);
    part.reset();
    state.ResumeTiming();
  }
  state.counters["domains before"] = before;
  state.counters["domains after"] = after;
}
}  // namespace

BENCHMARK(RecogniseFillets)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(HatRailRulesData)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupFilletChain)->Arg(20)->Arg(80)->Arg(320)->Unit(benchmark::kMillisecond);
