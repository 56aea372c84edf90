// The whole simplification of the topology of a real part, the perforated cover of the corpus (a
// sheet-metal solid with about 380 holes and narrow ligaments), at element sizes 2, 1 and 0.5: the
// pre-treatments, the steps and the post steps of the topology's Simplify, as a mesh request runs
// them after the build. The time per thin area should grow at most 2x from size 2 to 0.5. The part is
// read from the folder that VYR_CORPUS names (the one that holds index.tsv); without it the benchmark
// is skipped. Each iteration simplifies a topology freshly built for a mesh part of that size.
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrStepReader.h"
#include "VyrTestHostPart.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

namespace
{
constexpr double kMinimumRatio = 0.2;  // of the size: the minimum size, and what is simplified
constexpr double kMaximumRatio = 2.0;

// The cover read once; null without the corpus or when it cannot be read.
VyrBody_var Cover()
{
  static VyrBody_var body = [] {
    VyrBody_var read;
    const char* corpus = std::getenv("VYR_CORPUS");
    if (!corpus)
      return read;
    const std::string file = (std::filesystem::path(corpus) / "real" / "perforated-cover.step").string();
    std::string message;
    if (VyrStepReader::Read(file.c_str(), read, &message) != S_OK)
      read = nullptr;
    return read;
  }();
  return body;
}

// The topology of a mesh part of the given size, built as a request builds it before simplifying:
// the tessellated support, the topology component on the part with the sizes of its rules, its load
// and build.
class BuiltCover
{
public:
  BuiltCover(VyrBody_var body, double size) : _part(body, "cover", size)
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    _support = std::make_unique<VyrQelTessSupport>();
    _support->SetSupport(definition);
    definition->Release();
    if (FAILED(_support->SetParameters(0.0, 0.01 * size, 0.1 * size, 0, size, std::numbers::pi / 4.0)))
      return;
    _host = new VyrObject("VyrQelTopologyObj", "VyrQelTopology");
    if (FAILED(_host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&_topology))) || !_topology ||
        FAILED(_topology->Initialize(_part.Part(), _support.get())))
      return;
    // The sizes that the host's rules of size S give: topology and mesh size S, minimum 0.2 S,
    // maximum 2 S, and the details under 0.2 S simplified. The build reads the specifications
    // again, so they are set once more after it.
    VyrQelTopManager* manager = _topology->GetTopologyManager();
    VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
    if (!specifications)
      return;
    const auto setSizes = [specifications, size] {
      specifications->SetDebugTopologySize(size);
      specifications->SetMeshSizes(size, kMinimumRatio * size, kMaximumRatio * size);
      specifications->SetDebugSimplificationSize(kMinimumRatio * size);
    };
    setSizes();
    built = SUCCEEDED(_topology->Load()) && SUCCEEDED(_topology->Build());
    setSizes();
  }
  ~BuiltCover()
  {
    if (_topology)
    {
      _topology->Remove();
      _topology->Release();
    }
    if (_host)
      _host->Release();
  }
  BuiltCover(const BuiltCover&) = delete;
  BuiltCover& operator=(const BuiltCover&) = delete;

  // The thin areas that the simplification starts from, computed alone.
  int ThinAreas() const
  {
    VyrQelTopManagerAlgorithms* algorithms = _topology->GetTopologyManagerAlgorithms();
    if (!algorithms)
      return 0;
    VyrQelTopAreaManagerSimplification areas(algorithms);
    VyrQelListOfTopologicalObject excluded(1);
    int active = 0;
    if (FAILED(areas.Initialize()) || FAILED(areas.ComputeThinAreas(&excluded, active)))
      return 0;
    return active;
  }
  VyrIQelTopology& Topology() const { return *_topology; }

  bool built = false;

private:
  VyrTestHostPart _part;
  std::unique_ptr<VyrQelTessSupport> _support;
  VyrObject* _host = nullptr;
  VyrIQelTopology* _topology = nullptr;
};

void SimplifyPerforatedCover(benchmark::State& state)
{
  const double size = 0.5 * static_cast<double>(state.range(0));
  VyrBody_var body = Cover();
  if (!body)
  {
    state.SkipWithError("no corpus: set VYR_CORPUS to the folder that holds index.tsv");
    return;
  }
  int areas = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto cover = std::make_unique<BuiltCover>(body, size);
    if (!cover->built)
    {
      state.ResumeTiming();
      state.SkipWithError("the topology could not be built");
      return;
    }
    areas = cover->ThinAreas();
    state.ResumeTiming();
    const HRESULT simplified = cover->Topology().Simplify();
    state.PauseTiming();
    if (FAILED(simplified))
    {
      state.ResumeTiming();
      state.SkipWithError("the simplification failed");
      return;
    }
    cover.reset();
    state.ResumeTiming();
  }
  state.counters["size"] = size;
  state.counters["thin areas"] = areas;
  state.counters["per thin area"] = benchmark::Counter(
      areas > 0 ? areas : 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
}  // namespace

// The argument is twice the element size: 4, 2 and 1 give sizes 2, 1 and 0.5.
BENCHMARK(SimplifyPerforatedCover)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
