// The grouping's search for the best edge of every domain of a plate of 4 x 4 and 8 x 8 square
// faces, as one iteration of the optimiser runs it between two edits: each domain's candidate edges
// are simulated in turn. The second argument says whether the simulations share their boundary
// samples (1, as Compute runs them) or sample every boundary anew (0). Nothing is edited.
#include "../tests/VyrQelTopology/GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopGrouping.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSide = 10.0;     // of a face
constexpr double kMeshSize = 1.0;  // so that each side takes about ten samples

void SearchBestEdges(benchmark::State& state)
{
  const int faces = static_cast<int>(state.range(0));
  const bool shared = state.range(1) != 0;
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(kSide * faces, kSide * faces, faces, faces), kMeshSize);
  if (sheet.built)
  {
    sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
  }
  VyrQelTopGrouping grouping(&sheet.algorithms);
  if (!sheet.built || FAILED(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr)))
  {
    state.SkipWithError("the plate's topology could not be set up");
    return;
  }
  const std::vector<VyrQelTopDomain*> domains = sheet.ActiveDomains();
  VyrQelListOfTopologicalObject candidates;
  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  int improvable = 0;
  for (auto _ : state)
  {
    grouping.GetSampleCache().Enable(shared);
    improvable = 0;
    for (VyrQelTopDomain* domain : domains)
    {
      grouping.SearchAllInactivableEdgesOfDomain(domain, candidates);
      VyrQelTopEdge* best = nullptr;
      double gain = 0.0;
      if (FAILED(grouping.SimulateBestQuality(candidates, 0, best, gain, edges, sharing, impacted, contours)))
      {
        state.SkipWithError("a simulation failed");
        return;
      }
      improvable += best ? 1 : 0;
    }
  }
  grouping.GetSampleCache().Enable(false);
  state.counters["domains"] = static_cast<double>(domains.size());
  state.counters["improvable"] = improvable;
}
}  // namespace

BENCHMARK(SearchBestEdges)->ArgsProduct({{4, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
