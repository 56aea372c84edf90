// The whole road of a hexahedral request, by one run of the example host: with VYR_CORPUS set to the
// folder that holds index.tsv, the block grid of the corpus (3 x 2 blocks of a box, glued where they
// touch) at sizes 2.5, 1.25 and 0.625, eight times the hexahedra at each step. The time for one cell
// should grow at most 1.5 times from the coarsest to the finest; the memory a cell takes is the peak
// resident size of the run above the size it started from. A run that fails is counted in "failures".
#include "BenchHostRoad.h"
#include "BenchScratch.h"
#include "VyrHostRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::filesystem::path Folder()
{
  static const VyrBench::Scratch scratch("VyrHexRoadBench");
  return scratch.folder;
}

std::string BlockGrid() { return VyrBench::CorpusPart("block-grid.step"); }

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long StatusKilobytes(const std::string& name)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0)
      return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
  return 0;
}

// Brings the peak resident size back to the present one, so that the next peak is the run's own.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Hex(benchmark::State& state, const std::string& part, double size)
{
  std::string message;
  if (part.empty() || FAILED(VyrHostLoadLibrary(message)))
  {
    state.SkipWithError(part.empty() ? "the block grid is missing: set VYR_CORPUS" : message.c_str());
    return;
  }
  VyrHostOptions options;
  options.Command = VyrHostCommand::Hex;
  options.Shape = VyrHostShape::Hexahedra;
  options.Input = part;
  options.Size = size;
  options.Output = (Folder() / "mesh.vtu").string();
  long cells = 0;
  int failures = 0;
  double seconds = 0.0;
  long peak = 0;
  for (auto _ : state)
  {
    std::ostringstream out;
    std::ostringstream err;
    ResetPeak();
    const long before = StatusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    failures += VyrHostRun(options, out, err) != kExitMeshed ? 1 : 0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, StatusKilobytes("VmHWM") - before);
    cells = 0;
    for (const char* kind : {"hexahedra", "wedges", "pyramids", "tetrahedra"})
      cells += VyrBench::Count(out.str(), kind);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["failures"] = failures;
  if (cells > 0)
  {
    state.counters["us_per_cell"] = 1e6 * seconds / static_cast<double>(state.iterations()) / static_cast<double>(cells);
    state.counters["bytes_per_cell"] = 1024.0 * static_cast<double>(peak) / static_cast<double>(cells);
  }
}

void BlockGridCoarse(benchmark::State& state) { Hex(state, BlockGrid(), 2.5); }
void BlockGridMiddle(benchmark::State& state) { Hex(state, BlockGrid(), 1.25); }
void BlockGridFine(benchmark::State& state) { Hex(state, BlockGrid(), 0.625); }
}  // namespace

BENCHMARK(BlockGridCoarse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BlockGridMiddle)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BlockGridFine)->Unit(benchmark::kSecond)->Iterations(1);
