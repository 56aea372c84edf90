// The whole road of a layers request, by one run of the example host, with VYR_CORPUS set to the
// folder that holds index.tsv: the flat plate 2 mm thick at sizes 2.5, 1.25 and 0.625 in four equal
// layers (about four times the elements at each step; the time for one element should grow at most
// 1.5 times from the coarsest to the finest), and the same plate at size 1.25 as a laminate of 2, 4
// and 8 plies over the whole shell (the time should grow with the plies, within 30 % of linear). A
// run that fails is counted in "failures".
#include "BenchScratch.h"
#include "VyrHostRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace
{
constexpr double kThickness = 2.0;
constexpr double kPlyThickness = 0.25;

std::filesystem::path Folder()
{
  static const VyrBench::Scratch scratch("VyrLayersRoadBench");
  return scratch.folder;
}

std::string FlatPlate()
{
  const char* corpus = std::getenv("VYR_CORPUS");
  if (!corpus)
    return {};
  const std::filesystem::path path = std::filesystem::path(corpus) / "made" / "flat-plate.step";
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

// `layers` equal layers when `plies` is 0, else that many plies over every face.
void Layers(benchmark::State& state, double size, int layers, int plies)
{
  const std::string part = FlatPlate();
  std::string message;
  if (part.empty() || FAILED(VyrHostLoadLibrary(message)))
  {
    state.SkipWithError(part.empty() ? "the part is missing (set VYR_CORPUS)" : message.c_str());
    return;
  }
  VyrHostOptions options;
  options.Command = VyrHostCommand::Layers;
  options.Input = part;
  options.Size = size;
  options.Thickness = kThickness;
  options.Layers = layers;
  for (int ply = 0; ply < plies; ++ply)
    options.Plies.push_back({kPlyThickness, {}});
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
    state.counters["us_per_element"] =
        1e6 * seconds / static_cast<double>(state.iterations()) / static_cast<double>(elements);
}

void FourLayersCoarse(benchmark::State& state) { Layers(state, 2.5, 4, 0); }
void FourLayersMiddle(benchmark::State& state) { Layers(state, 1.25, 4, 0); }
void FourLayersFine(benchmark::State& state) { Layers(state, 0.625, 4, 0); }
void TwoPlies(benchmark::State& state) { Layers(state, 1.25, 0, 2); }
void FourPlies(benchmark::State& state) { Layers(state, 1.25, 0, 4); }
void EightPlies(benchmark::State& state) { Layers(state, 1.25, 0, 8); }
}  // namespace

BENCHMARK(FourLayersCoarse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(FourLayersMiddle)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(FourLayersFine)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(TwoPlies)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(FourPlies)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(EightPlies)->Unit(benchmark::kSecond)->Iterations(1);
