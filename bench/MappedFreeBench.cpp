// The mapped-free specification meshing the face of a 200 by 100 plate anew at sizes from 10 to
// 1.25 (200 to 12,800 elements of the size): the counter gives the time per element of the face,
// which should stay flat. And the search for the start nodes of the two loops of a flat ring, which
// pairs every node of one loop with the other loop: quadratic in the nodes of a loop, so its
// counter divides by their square.
#include "VyrBodyBuilder.h"
#include "VyrEQelStMappedFreeSpec.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrTestOpenStudio.h"

#include <benchmark/benchmark.h>

#include <numbers>

namespace
{
VyrHostOptions Quads(double size)
{
  VyrHostOptions options;
  options.Size = size;
  options.Shape = VyrHostShape::QuadDominant;
  return options;
}

// A mapped-free specification on the face, as a rule makes it (falling back on failure).
VyrIQelStSpec* MappedFree(VyrTestOpenStudio& meshed, double size)
{
  VyrIQelStSpec* spec = meshed.MakeSpec(meshed.faces[0], size, VyrEQelStMappedFreeSpec::kObjLateType);
  if (!spec)
    return nullptr;
  spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  spec->SetKeepOnFailure(0);
  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  spec->ComputeState(state);
  return spec;
}

void MappedFreeOnThePlate(benchmark::State& state)
{
  const double size = 10.0 / static_cast<double>(state.range(0));
  const VyrBody_var plate = VyrBodyBuilder::Rectangle(200.0, 100.0);
  VyrTestOpenStudio meshed(plate.Get(), Quads(size));
  if (meshed.faces.size() != 1)
  {
    state.SkipWithError("the plate was not meshed");
    return;
  }
  VyrIQelStPartition* face = meshed.faces[0];
  VyrIQelStSpec* spec = MappedFree(meshed, size);
  if (!spec)
  {
    state.SkipWithError("no mapped-free specification");
    return;
  }
  // Its corners: the plate's four vertices.
  VyrQelStListOfPartitions corners(10);
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  for (VyrIQelStPartition* edge : fathers)
  {
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    for (unsigned int k = 0; k < nbEnds; ++k)
      if (!corners.IsIn(ends[k]))
        corners.Add(ends[k]);
  }
  spec->SetLocalSpecification(VyrUnicodeString("Corners"), corners);
  long elements = 0;
  for (auto _ : state)
  {
    face->Empty(1);
    spec->UpdateMesh(nullptr);
    elements = face->GetNumberOf(2);
  }
  spec->Release();
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["us_per_element"] =
      benchmark::Counter(static_cast<double>(elements) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void LoopStartsOfARing(benchmark::State& state)
{
  // Both circles of the ring get `nodes` nodes: with as many on each loop, every node of the first
  // is tried as a start.
  const int nodes = static_cast<int>(state.range(0));
  const double size = 20.0 * std::numbers::pi / nodes;
  const VyrBody_var ring = VyrBodyBuilder::Annulus(20.0, 10.0);
  VyrTestOpenStudio meshed(ring.Get(), Quads(size));
  if (meshed.faces.size() != 1)
  {
    state.SkipWithError("the ring was not meshed");
    return;
  }
  VyrIQelStPartition* face = meshed.faces[0];
  face->Empty(0);
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  const int perEdge = 2 * nodes / fathers.GetNumberOf();  // as many edges on each circle
  for (VyrIQelStPartition* edge : fathers)
  {
    edge->Empty(0);
    VyrQelStIsoDistribution distribution;
    distribution.NbEdges = perEdge;
    VyrQelStMesher1D::Mesh(edge, distribution, 0);
  }
  VyrIQelStSpec* handle = MappedFree(meshed, size);
  auto* spec = handle ? dynamic_cast<VyrEQelStMappedFreeSpec*>(handle->GetImpl()) : nullptr;
  if (!spec)
  {
    state.SkipWithError("no mapped-free specification");
    return;
  }
  int starts[2] = {0, 0};
  for (auto _ : state)
  {
    spec->FindLoopStarts(face, starts);
    benchmark::DoNotOptimize(starts);
  }
  handle->Release();
  state.counters["ns_per_node_squared"] =
      benchmark::Counter(static_cast<double>(nodes) * nodes * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                        benchmark::Counter::kInvert);
}
}  // namespace

BENCHMARK(MappedFreeOnThePlate)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopStartsOfARing)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
