// The hex road by one run of the example host each:
// - seed balancing on n × n × n glued blocks of uneven widths (10 and 13 mm in turn on each axis, size
//   3), n = 2, 4, 8, 16: the time of the request, the program's columns and rows, and the time's
//   ratio to the previous n (eight times the blocks at each doubling). The columns and rows are read
//   from the balancer's statistics, which it prints with VyrQelIntproDebug set in the environment (the
//   printing then adds to the time); without it they read 0. With VyrQelSkipPreSolve set, every seed
//   is balanced by the program.
// - mapped meshing of a 100 mm cube at sizes 10, 5, 2.5 and 1.25 (1,000 to 512,000 hexahedra): the
//   time for one hexahedron should stay flat.
// A run that fails is counted in "failures".
#include "BenchHostRoad.h"
#include "BenchScratch.h"
#include "VyrBodyBuilder.h"
#include "VyrHostRun.h"
#include "VyrQelTraceServices.h"
#include "VyrStepWriter.h"
#include "VyrTrace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::filesystem::path Folder()
{
  static const VyrBench::Scratch scratch("VyrPartitionHexRoadBench");
  return scratch.folder;
}

// The body written to STEP once under `name`; an empty path when it cannot be.
std::string Written(const std::string& name, const VyrBody_var& body)
{
  const std::string path = (Folder() / (name + ".step")).string();
  if (!std::filesystem::exists(path) && (!body || FAILED(VyrStepWriter::Write(path.c_str(), body.Get()))))
    return {};
  return path;
}

std::string Blocks(int n)
{
  std::vector<double> widths;
  for (int i = 0; i < n; ++i)
    widths.push_back(i % 2 == 0 ? 10.0 : 13.0);
  return Written("blocks-" + std::to_string(n), VyrBodyBuilder::BlockGrid(widths, widths, widths));
}

std::string Cube() { return Written("cube", VyrBodyBuilder::Box(100.0, 100.0, 100.0)); }

struct Request
{
  double seconds = 0.0;
  long hexahedra = 0;
  long columns = 0;
  long rows = 0;
  int failures = 0;
};

// One hex request of the part at that size, with the library's print channel captured.
Request Hex(const std::string& part, double size)
{
  Request request;
  VyrHostOptions options;
  options.Command = VyrHostCommand::Hex;
  options.Shape = VyrHostShape::Hexahedra;
  options.Input = part;
  options.Size = size;
  options.Output = (Folder() / "mesh.vtu").string();
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  std::ostringstream out;
  std::ostringstream err;
  const auto start = std::chrono::steady_clock::now();
  request.failures = VyrHostRun(options, out, err) != kExitMeshed ? 1 : 0;
  request.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string printed = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  request.hexahedra = VyrBench::Count(out.str(), "hexahedra");
  request.columns = VyrBench::Count(printed, "Num active variables = ");
  request.rows = VyrBench::Count(printed, "Num constraint equations = ");
  return request;
}

bool Loaded(benchmark::State& state, const std::string& part)
{
  std::string message;
  if (!part.empty() && SUCCEEDED(VyrHostLoadLibrary(message)))
    return true;
  state.SkipWithError(part.empty() ? "the part cannot be written" : message.c_str());
  return false;
}

void Balance(benchmark::State& state)
{
  static std::map<int, double> secondsOf;  // by n, for the ratio per doubling
  const int n = static_cast<int>(state.range(0));
  const std::string part = Blocks(n);
  if (!Loaded(state, part))
    return;
  Request last;
  double seconds = 0.0;
  int failures = 0;
  for (auto _ : state)
  {
    last = Hex(part, 3.0);
    seconds += last.seconds;
    failures += last.failures;
  }
  seconds /= static_cast<double>(state.iterations());
  secondsOf[n] = seconds;
  state.counters["blocks"] = static_cast<double>(n) * n * n;
  state.counters["seconds"] = seconds;
  state.counters["columns"] = static_cast<double>(last.columns);
  state.counters["rows"] = static_cast<double>(last.rows);
  state.counters["hexahedra"] = static_cast<double>(last.hexahedra);
  state.counters["failures"] = failures;
  if (const auto previous = secondsOf.find(n / 2); previous != secondsOf.end() && previous->second > 0.0)
    state.counters["ratio_per_doubling"] = seconds / previous->second;
}

void MappedCube(benchmark::State& state)
{
  const double size = 10.0 / static_cast<double>(state.range(0));
  const std::string part = Cube();
  if (!Loaded(state, part))
    return;
  Request last;
  double seconds = 0.0;
  int failures = 0;
  for (auto _ : state)
  {
    last = Hex(part, size);
    seconds += last.seconds;
    failures += last.failures;
  }
  seconds /= static_cast<double>(state.iterations());
  state.counters["size"] = size;
  state.counters["hexahedra"] = static_cast<double>(last.hexahedra);
  state.counters["failures"] = failures;
  if (last.hexahedra > 0)
    state.counters["us_per_hexahedron"] = 1e6 * seconds / static_cast<double>(last.hexahedra);
}
}  // namespace

BENCHMARK(Balance)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kSecond)->Iterations(1);
// The argument divides the size 10: 10, 5, 2.5, 1.25.
BENCHMARK(MappedCube)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);
