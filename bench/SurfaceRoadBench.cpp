// The whole road of a surface mesh request, as the host makes it: the body read from STEP, its
// topology, the front, the optimisation and the export, by one run of the example host. Two parts
// built in code: a plate with a hole, at sizes that give about 3,000 and 70,000 elements, and a
// T-junction of three sheets on one edge. With VYR_CORPUS set to the folder that holds index.tsv,
// the corpus parts t-junction and plate-with-holes at their own sizes and at a quarter of them too,
// and two real parts of curved faces at their own sizes: the chair caster (spherical caps, tori,
// many triangles to pair) and the glass bottle (cones, tori, spheres and revolved splines). The
// time for one element should not grow with the number of elements.
#include "BenchScratch.h"
#include "VyrBodyBuilder.h"
#include "VyrHostRun.h"
#include "VyrStepWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::filesystem::path Folder()
{
  static const VyrBench::Scratch scratch("VyrSurfaceRoadBench");
  return scratch.folder;
}

// The part written to STEP once; an empty path when it cannot be.
std::string Written(const char* name, const VyrBody_var& body)
{
  const std::string path = (Folder() / name).string();
  if (!std::filesystem::exists(path) && (!body || FAILED(VyrStepWriter::Write(path.c_str(), body.Get()))))
    return {};
  return path;
}

std::string PlateWithHole() { return Written("plate.step", VyrBodyBuilder::RectangleWithHole(100.0, 50.0, 8.0)); }

std::string TJunction()
{
  return Written("t-junction.step",
                 VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {50, 0, 0}, {50, 40, 0}, {0, 40, 0}},
                                                {{50, 0, 0}, {100, 0, 0}, {100, 40, 0}, {50, 40, 0}},
                                                {{50, 0, 0}, {50, 40, 0}, {50, 40, 30}, {50, 0, 30}}}));
}

std::string CorpusPart(const char* name, const char* folder = "made")
{
  const char* corpus = std::getenv("VYR_CORPUS");
  if (!corpus)
    return {};
  const std::filesystem::path path = std::filesystem::path(corpus) / folder / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

// The number after `label` in the host's summary, 0 when there is none.
long Count(const std::string& summary, const std::string& label)
{
  std::istringstream lines(summary);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(label, 0) == 0)
      return std::strtol(line.c_str() + label.size(), nullptr, 10);
  return 0;
}

void Mesh(benchmark::State& state, const std::string& part, double size)
{
  std::string message;
  if (part.empty() || FAILED(VyrHostLoadLibrary(message)))
  {
    state.SkipWithError(part.empty() ? "the part is missing" : message.c_str());
    return;
  }
  VyrHostOptions options;
  options.Command = VyrHostCommand::Surface;
  options.Shape = VyrHostShape::QuadDominant;
  options.Input = part;
  options.Size = size;
  options.Output = (Folder() / "mesh.vtu").string();
  long elements = 0;
  int failures = 0;
  double seconds = 0.0;
  for (auto _ : state)
  {
    std::ostringstream out;
    std::ostringstream err;
    const auto start = std::chrono::steady_clock::now();
    failures += VyrHostRun(options, out, err) != kExitMeshed ? 1 : 0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    elements = Count(out.str(), "quadrangles") + Count(out.str(), "triangles");
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["failures"] = failures;
  if (elements > 0)
    state.counters["us_per_element"] = 1e6 * seconds / static_cast<double>(state.iterations()) / static_cast<double>(elements);
}

void PlateWithHoleCoarse(benchmark::State& state) { Mesh(state, PlateWithHole(), 1.3); }
void PlateWithHoleFine(benchmark::State& state) { Mesh(state, PlateWithHole(), 0.27); }
void TJunctionSheets(benchmark::State& state) { Mesh(state, TJunction(), 1.0); }
void CorpusTJunction(benchmark::State& state) { Mesh(state, CorpusPart("t-junction.step"), 3.0); }
void CorpusPlateWithHoles(benchmark::State& state) { Mesh(state, CorpusPart("plate-with-holes.step"), 2.5); }
void CorpusPlateWithHolesQuarter(benchmark::State& state)
{
  Mesh(state, CorpusPart("plate-with-holes.step"), 2.5 * 0.25);
}
void CorpusChairCaster(benchmark::State& state) { Mesh(state, CorpusPart("chair-caster.step", "real"), 2.0); }
void CorpusGlassBottle(benchmark::State& state) { Mesh(state, CorpusPart("glass-bottle.step", "real"), 3.0); }
}  // namespace

BENCHMARK(PlateWithHoleCoarse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PlateWithHoleFine)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(TJunctionSheets)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(CorpusTJunction)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(CorpusPlateWithHoles)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(CorpusPlateWithHolesQuarter)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(CorpusChairCaster)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(CorpusGlassBottle)->Unit(benchmark::kSecond)->Iterations(1);
