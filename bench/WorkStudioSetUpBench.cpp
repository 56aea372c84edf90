// What every small work studio pays before its few faces are meshed: the criteria sets loaded by
// name for it, and the census entries of the stacks, evaluators and operators made and dropped
// around it by the thousand.
#include "VyrIQelCriteriaSet.h"
#include "VyrQelStServices.h"
#include "VyrQelTraceServices.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The three sets that a work studio of quadrangles loads.
void BM_CriteriaSetsOfAWorkStudio(benchmark::State& state)
{
  for (auto _ : state)
    for (const char* name : {"VyrQelStMeshQuadFree", "VyrQelStOperSplitQuadFree", "VyrQelStMeshTriaFree"})
    {
      VyrIQelCriteriaSet* set = nullptr;
      VyrQelStServices::BuildCriteriaSet(name, set, 0);
      benchmark::DoNotOptimize(set);
      if (set)
        set->Release();
    }
}
BENCHMARK(BM_CriteriaSetsOfAWorkStudio);

// A thousand objects of three classes counted in and out, as a pass of local operators makes them.
void BM_CensusOfShortLivedObjects(benchmark::State& state)
{
  std::vector<char> objects(1000);
  const char* const classes[] = {"VyrQelStStack", "VyrQelStQualityEvaluator", "VyrQelStCondensation"};
  for (auto _ : state)
  {
    for (std::size_t i = 0; i < objects.size(); ++i)
      VyrQelTraceServices::RegisterObject(1, &objects[i], classes[i % 3]);
    for (std::size_t i = 0; i < objects.size(); ++i)
      VyrQelTraceServices::RegisterObject(2, &objects[i], classes[i % 3]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size()));
}
BENCHMARK(BM_CensusOfShortLivedObjects);
}  // namespace
