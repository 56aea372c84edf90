// The topology of a plate cut into 100, 1,000 and 10,000 square faces of 5 mm, built as a mesh
// request builds it: the topology component initialised on the plate's support, then loaded,
// built and its domains grouped. The support is made outside the timing. Every face is the same,
// so the time should grow about as the faces do.
#include "VyrBodyBuilder.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kFace = 5.0;  // the side of a face, and the mesh size

// Columns and rows of a plate of about `faces` faces, as near square as the count allows.
std::pair<int, int> GridFor(std::int64_t faces)
{
  int columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(faces))));
  while (columns > 1 && faces % columns != 0)
    --columns;
  return {columns, static_cast<int>(faces / columns)};
}

// The plate of that many faces, made once per size.
VyrBody_var PlateOf(std::int64_t faces)
{
  static std::map<std::int64_t, VyrBody_var> plates;
  VyrBody_var& plate = plates[faces];
  if (!plate)
  {
    const auto [columns, rows] = GridFor(faces);
    plate = VyrBodyBuilder::RectangleGrid(kFace * columns, kFace * rows, columns, rows);
  }
  return plate;
}

// The support of the plate, built and left open for the load, as a request leaves it.
std::unique_ptr<VyrQelTessSupport> SupportOf(VyrBody* body)
{
  auto support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body, path)))
    return nullptr;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  support->SetSupport(definition);
  definition->Release();
  const double sag = 0.01 * kFace;
  if (FAILED(support->SetParameters(0.0, sag, 10.0 * sag, 0, kFace, kPi / 4.0)))
    return nullptr;
  return support;
}

// The topology component of a request on a support: initialised, then built (load, build,
// grouping); released with its manager at the end.
struct Topology
{
  explicit Topology(VyrQelTessSupport* support)
  {
    host = new VyrObject("VyrBenchTopologyObj", "VyrQelTopology");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology)
      topology = nullptr;
    else
      initialized = topology->Initialize(nullptr, support);
  }
  ~Topology()
  {
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    host->Release();
  }
  Topology(const Topology&) = delete;
  Topology& operator=(const Topology&) = delete;

  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  HRESULT initialized = E_FAIL;
};

void BuildPlateTopology(benchmark::State& state)
{
  VyrBody_var plate = PlateOf(state.range(0));
  if (!plate)
  {
    state.SkipWithError("no plate");
    return;
  }
  int faces = 0;
  int domains = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    std::unique_ptr<VyrQelTessSupport> support = SupportOf(plate.operator->());
    if (!support)
    {
      state.SkipWithError("no support");
      return;
    }
    state.ResumeTiming();
    {
      Topology built(support.get());
      if (FAILED(built.initialized) || FAILED(built.topology->Build()))
      {
        state.SkipWithError("the topology is not built");
        return;
      }
      state.PauseTiming();
      VyrQelTopManager* manager = built.topology->GetTopologyManager();
      faces = manager->GetNumberOfFace();
      domains = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
    }
    support.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = faces;
  state.counters["domains"] = domains;
  state.SetComplexityN(state.range(0));
}
}  // namespace

BENCHMARK(BuildPlateTopology)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
