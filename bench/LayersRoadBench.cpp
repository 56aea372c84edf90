// The whole road of a layers request, by one run of the example host, with VYR_CORPUS set to the
// folder that holds index.tsv: the flat plate 2 mm thick at sizes 2.5, 1.25 and 0.625 in four equal
// layers (about four times the elements at each step; the time for one element should grow at most
// 1.5 times from the coarsest to the finest), and the same plate at size 1.25 as a laminate of 2, 4
// and 8 plies over the whole shell (the time should grow with the plies, within 30 % of linear). A
// run that fails is counted in "failures".
//
// Measured on a release build, on a 15-core machine shared with other work (load 14 to 17), two runs:
// four layers 50.5, 53.0 and 49.8 us an element (12,800, 51,200 and 204,800 hexahedra), then 45.8,
// 33.5 and 35.1: the finest at 0.99 and 0.77 times the coarsest. Plies 1.82, 2.57 and 3.58 s, then
// 1.38, 2.00 and 3.89 s, for 25,600, 51,200 and 102,400 hexahedra. Each run includes the surface
// mesh of the shell (0.57 s of CPU alone); with it taken off, the best of three command runs gives
// 0.37, 0.33 and 0.33 s of CPU a ply, within 10 % of linear.
#include "BenchHostRoad.h"
#include "BenchScratch.h"

#include <benchmark/benchmark.h>

#include <filesystem>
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

// `layers` equal layers when `plies` is 0, else that many plies over every face.
void Layers(benchmark::State& state, double size, int layers, int plies)
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Layers;
  options.Input = VyrBench::CorpusPart("flat-plate.step");
  options.Size = size;
  options.Thickness = kThickness;
  options.Layers = layers;
  for (int ply = 0; ply < plies; ++ply)
    options.Plies.push_back({kPlyThickness, {}});
  options.Output = (Folder() / "mesh.vtu").string();
  VyrBench::RunRoad(state, options, {"hexahedra", "wedges"});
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
