// The inflation of shells alone, on shells built in memory (no geometry, no surface meshing): the
// 200 x 100 plate at sizes 5, 2.5, 1.25 and 0.625 (four times the elements at each step; the time
// for one shell element should grow at most 1.5 times from the coarsest to the finest), and tees of
// three sheets on one line at size 2.5: a base tee, one whose sheets are four times as wide (the
// same junction) and one four times as long (a junction four times as long). Both have four times
// the base's elements; with junction work that follows the junction's length and not the area,
// both take about four times the base's time. Thickness 1. A run that fails is counted in
// "failures".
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

#include <array>
#include <chrono>
#include <cmath>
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

template <class Build>
void Run(benchmark::State& state, Build build)
{
  int failures = 0;
  double seconds = 0.0;
  long elements = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    Shell shell;
    build(shell);
    elements = static_cast<long>(shell.hand.elements.size());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    failures += Inflate(shell) ? 0 : 1;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["failures"] = failures;
  if (elements > 0)
    state.counters["us_per_element"] =
        1e6 * seconds / static_cast<double>(state.iterations()) / static_cast<double>(elements);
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

BENCHMARK(PlateSize5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlateSize2_5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlateSize1_25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlateSize0_625)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TeeBase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TeeWide)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TeeLong)->Unit(benchmark::kMillisecond)->Iterations(3);
