// The whole road of a request through the example host, for the road benchmarks: parts of the corpus
// that VYR_CORPUS names (the folder that holds index.tsv), and one run of the request an iteration
// with the elements, the failed runs and the time for one element as counters.
#pragma once

#include "VyrHostRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace VyrBench
{
// A part of the corpus in its `made` or `real` folder; empty without VYR_CORPUS or when it is not there.
inline std::string CorpusPart(const char* name, const char* folder = "made")
{
  const char* corpus = std::getenv("VYR_CORPUS");
  if (!corpus)
    return {};
  const std::filesystem::path path = std::filesystem::path(corpus) / folder / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

// The number after `label` in the host's summary, 0 when there is none.
inline long Count(const std::string& summary, const std::string& label)
{
  std::istringstream lines(summary);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(label, 0) == 0)
      return std::strtol(line.c_str() + label.size(), nullptr, 10);
  return 0;
}

// Runs the request once an iteration; "elements" adds up the summary's counts of `kinds`. Skipped
// when the request names no part or the library does not load.
inline void RunRoad(benchmark::State& state, const VyrHostOptions& options, const std::vector<std::string>& kinds)
{
  std::string message;
  if (options.Input.empty() || FAILED(VyrHostLoadLibrary(message)))
  {
    state.SkipWithError(options.Input.empty() ? "the part is missing (set VYR_CORPUS)" : message.c_str());
    return;
  }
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
    elements = 0;
    for (const std::string& kind : kinds)
      elements += Count(out.str(), kind);
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["failures"] = failures;
  if (elements > 0)
    state.counters["us_per_element"] =
        1e6 * seconds / static_cast<double>(state.iterations()) / static_cast<double>(elements);
}
}  // namespace VyrBench
