// The whole road of a sweep request, by one run of the example host: a 100 mm cube at size 2.5 swept in 10 and
// in 100 layers (the time should grow ten times, within 30 %), and, with VYR_CORPUS set to the
// folder that holds index.tsv, the slotted extrusion at sizes 2.5, 1.25 and 0.625 (about eight times
// the elements at each step; the time for one element should grow at most 1.5 times from the
// coarsest to the finest). A run that fails is counted in "failures".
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
  static const VyrBench::Scratch scratch("VyrSweepRoadBench");
  return scratch.folder;
}

// The cube written to STEP once; an empty path when it cannot be.
std::string Cube()
{
  const std::string path = (Folder() / "cube.step").string();
  const VyrBody_var body = VyrBodyBuilder::Box(100.0, 100.0, 100.0);
  if (!std::filesystem::exists(path) && (!body || FAILED(VyrStepWriter::Write(path.c_str(), body.Get()))))
    return {};
  return path;
}

std::string SlottedExtrusion()
{
  const char* corpus = std::getenv("VYR_CORPUS");
  if (!corpus)
    return {};
  const std::filesystem::path path = std::filesystem::path(corpus) / "real" / "slotted-extrusion.step";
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

void Sweep(benchmark::State& state, const std::string& part, double size, int layers,
           std::vector<int> sources = {}, std::vector<int> targets = {})
{
  std::string message;
  if (part.empty() || FAILED(VyrHostLoadLibrary(message)))
  {
    state.SkipWithError(part.empty() ? "the part is missing" : message.c_str());
    return;
  }
  VyrHostOptions options;
  options.Command = VyrHostCommand::Sweep;
  options.Shape = VyrHostShape::HexDominant;
  options.Input = part;
  options.Size = size;
  options.Layers = layers;
  options.SourceFaces = std::move(sources);
  options.TargetFaces = std::move(targets);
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
    elements = Count(out.str(), "hexahedra") + Count(out.str(), "wedges");
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["failures"] = failures;
  if (elements > 0)
    state.counters["us_per_element"] = 1e6 * seconds / static_cast<double>(state.iterations()) / static_cast<double>(elements);
}

// The cube's faces z = 0 and z = 100, and the extrusion's ends x = 0 and x = 200, in the modeller's order.
void CubeTenLayers(benchmark::State& state) { Sweep(state, Cube(), 2.5, 10, {5}, {6}); }
void CubeHundredLayers(benchmark::State& state) { Sweep(state, Cube(), 2.5, 100, {5}, {6}); }
void SlottedExtrusionCoarse(benchmark::State& state) { Sweep(state, SlottedExtrusion(), 2.5, 0, {59}, {60}); }
void SlottedExtrusionMiddle(benchmark::State& state) { Sweep(state, SlottedExtrusion(), 1.25, 0, {59}, {60}); }
void SlottedExtrusionFine(benchmark::State& state) { Sweep(state, SlottedExtrusion(), 0.625, 0, {59}, {60}); }
}  // namespace

BENCHMARK(CubeTenLayers)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(CubeHundredLayers)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SlottedExtrusionCoarse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SlottedExtrusionMiddle)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SlottedExtrusionFine)->Unit(benchmark::kSecond)->Iterations(1);
