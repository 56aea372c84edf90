// The whole road of a sweep request, by one run of the example host: a 100 mm cube at size 2.5 swept in 10 and
// in 100 layers (the time should grow ten times, within 30 %), and, with VYR_CORPUS set to the
// folder that holds index.tsv, the slotted extrusion at sizes 2.5, 1.25 and 0.625 (about eight times
// the elements at each step; the time for one element should grow at most 1.5 times from the
// coarsest to the finest). A run that fails is counted in "failures".
#include "BenchHostRoad.h"
#include "BenchScratch.h"
#include "VyrBodyBuilder.h"
#include "VyrStepWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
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

std::string SlottedExtrusion() { return VyrBench::CorpusPart("slotted-extrusion.step", "real"); }

void Sweep(benchmark::State& state, const std::string& part, double size, int layers,
           std::vector<int> sources = {}, std::vector<int> targets = {})
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Sweep;
  options.Shape = VyrHostShape::HexDominant;
  options.Input = part;
  options.Size = size;
  options.Layers = layers;
  options.SourceFaces = std::move(sources);
  options.TargetFaces = std::move(targets);
  options.Output = (Folder() / "mesh.vtu").string();
  VyrBench::RunRoad(state, options, {"hexahedra", "wedges"});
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
