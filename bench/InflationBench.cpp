// The inflation of shells alone, on shells built in memory (no geometry, no surface meshing): the
// 200 x 100 plate at sizes 5, 2.5, 1.25 and 0.625 (four times the elements at each step; the time
// for one shell element should grow at most 1.5 times from the coarsest to the finest), and tees of
// three sheets on one line at size 2.5: a base tee, one whose sheets are four times as wide (the
// same junction) and one four times as long (a junction four times as long). Both have four times
// the base's elements; with junction work that follows the junction's length and not the area,
// both take about four times the base's time. Thickness 1. A run that fails is counted in
// "failures".
//
// Measured on a shared machine (load 12 to 24), so the instructions the inflation alone executes
// (callgrind, a run of the benchmark's Inflate) are the figure to compare, times a guide only. The
// times are the processor time of the thread ("cpu_us_per_element"; the wall clock also counts the
// waits of a loaded machine), the median of five repetitions, each size running about as many shell
// elements in all:
//
//   per shell element                  size 5    2.5     1.25    0.625
//   instructions                       84.3k     83.9k   83.9k   83.8k
//   microseconds, three sets           14.1      18.7    16.4    20.7   (1.47x)
//                                      17.4      16.9    18.3    16.8   (0.97x)
//                                      14.3      14.8    13.1    15.7   (1.10x)
//   first-level data misses            499       531     573     575
//   last-level misses                  28        26      71      162
//
// The count stays flat; what the time adds follows memory. The finest plate peaks at 277 MB of
// memory (43 MB at size 5), beyond the machine's 105 MB last-level cache. Its last-level read misses
// come from walks over every studio object, the studio's teardown (54 %) and the export of the
// solids (37 %); its write misses from new objects, a third of them the solids. Misses simulated by
// callgrind with a 48 KiB first level and a 104 MiB last level.
//
//   tees, million instructions a run   base (480)   wide (1,920)   long (1,920)
//   whole inflation, before            62.6         221.8 (3.5x)   320.1 (5.1x)
//   the shrinker's displacements       10.9          25.9 (2.4x)   115.8 (10.6x)
//   whole inflation, after             57.2         204.4 (3.6x)   227.1 (4.0x)
//   the shrinker's displacements        5.6           8.5 (1.5x)    22.8 (4.1x)
//
// Before, each probe of the thickness beside a junction searched every triangle of the sheet and
// toured the whole contour it stopped on; the displacements are now measured on a frozen support,
// whose grids and tours leave out what cannot come near, with the same meshes to the byte.
#include "VyrHandle.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelShellThicknessTable.h"
#include "VyrTestHandPart.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

namespace
{
// A shell whose nodes are shared by position.
struct Shell
{
  VyrTestHandPart hand{"2D"};
  std::map<std::array<long long, 3>, int> numbers;

  int Node(double x, double y, double z)
  {
    const std::array<long long, 3> key{std::llround(x * 1e6), std::llround(y * 1e6), std::llround(z * 1e6)};
    const auto [found, added] = numbers.emplace(key, static_cast<int>(hand.nodes.size()));
    if (added)
      hand.Nodes({{x, y, z}});
    return found->second;
  }
  // Quadrangles of the size over a rectangle from the origin along the unit steps a and b.
  void Grid(const std::array<double, 3>& origin, const std::array<double, 3>& a,
            const std::array<double, 3>& b, double lengthA, double lengthB, double size)
  {
    const int na = static_cast<int>(std::lround(lengthA / size));
    const int nb = static_cast<int>(std::lround(lengthB / size));
    auto at = [&](int i, int j) {
      return Node(origin[0] + size * (i * a[0] + j * b[0]), origin[1] + size * (i * a[1] + j * b[1]),
                  origin[2] + size * (i * a[2] + j * b[2]));
    };
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j)
        hand.Element("QD4", {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  }
};

// One inflation of the shell at thickness 1; false when it fails.
bool Inflate(Shell& shell)
{
  auto* table = new VyrQelShellThicknessTable();
  shell.hand.part->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  table->Release();
  VyrMetaClass::LateType("VyrQelInflationMesher_Memory", "VyrQelMesher_Memory");
  auto* feature = new VyrObject("VyrQelInflationMesher_Memory");
  VyrIQelMeshPart* solid = nullptr;
  shell.hand.manager->CreateMeshPart("solid", "3D", feature, solid);
  solid->SetParameter("Mesh", "ElementOrder", 1);
  solid->SetParameter("Mesh", "ThicknessValue", 1.0);
  solid->SetParameter("Mesh", "ThicknessRatioValue", 1.0);
  solid->AddFatherMeshPart(shell.hand.part);
  HRESULT result = E_FAIL;
  {
    const VyrHandle<VyrIQelMesher> mesher(feature);
    result = mesher ? mesher->Mesh(solid) : E_NOINTERFACE;
  }
  solid->Release();
  feature->Release();
  VyrQelErrorServices::ClearReportedErrors();
  return result == S_OK;
}

// The seconds this thread has run on a processor; a loaded machine makes the wall clock wait.
double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The pages this process has touched for the first time so far (minor faults).
long PageFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

template <class Build>
void Run(benchmark::State& state, Build build)
{
  int failures = 0;
  double seconds = 0.0;
  double processor = 0.0;
  long faults = 0;
  long elements = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    Shell shell;
    build(shell);
    elements = static_cast<long>(shell.hand.elements.size());
    state.ResumeTiming();
    const long faultsBefore = PageFaults();
    const double processorBefore = ThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    failures += Inflate(shell) ? 0 : 1;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    processor += ThreadSeconds() - processorBefore;
    faults += PageFaults() - faultsBefore;
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["failures"] = failures;
  if (elements > 0)
  {
    const double runs = static_cast<double>(state.iterations()) * static_cast<double>(elements);
    state.counters["us_per_element"] = 1e6 * seconds / runs;
    state.counters["cpu_us_per_element"] = 1e6 * processor / runs;
    state.counters["faults_per_element"] = static_cast<double>(faults) / runs;
  }
}

void Plate(benchmark::State& state, double size)
{
  Run(state, [size](Shell& shell) { shell.Grid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 200.0, 100.0, size); });
}

// Three sheets of the width on the line x = z = 0 of the length, at size 2.5: two flat, one stem.
void Tee(benchmark::State& state, double length, double width)
{
  Run(state, [length, width](Shell& shell) {
    shell.Grid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, width, length, 2.5);
    shell.Grid({0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, length, width, 2.5);
    shell.Grid({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, width, length, 2.5);
  });
}

void PlateSize5(benchmark::State& state) { Plate(state, 5.0); }
void PlateSize2_5(benchmark::State& state) { Plate(state, 2.5); }
void PlateSize1_25(benchmark::State& state) { Plate(state, 1.25); }
void PlateSize0_625(benchmark::State& state) { Plate(state, 0.625); }
void TeeBase(benchmark::State& state) { Tee(state, 50.0, 20.0); }
void TeeWide(benchmark::State& state) { Tee(state, 50.0, 80.0); }
void TeeLong(benchmark::State& state) { Tee(state, 200.0, 20.0); }
}  // namespace

// The coarser plates run as many shell elements in all as the finest, so that one slow moment of a
// shared machine weighs on each size alike.
BENCHMARK(PlateSize5)->Unit(benchmark::kMillisecond)->Iterations(64);
BENCHMARK(PlateSize2_5)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(PlateSize1_25)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(PlateSize0_625)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TeeBase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TeeWide)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TeeLong)->Unit(benchmark::kMillisecond)->Iterations(3);
