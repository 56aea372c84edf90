// What the optimisation passes of the studio's operators (combining, merging) share: the checks
// before a pass over a partition, and the pass at a level of quality.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStQualityFilter.h"
#include "VyrResult.h"

namespace VyrQelStOperatorPasses
{
// The studio of a partition that a pass works on. It stays null where the pass has nothing to do,
// and the result then says why: E_INVALIDARG without a partition, S_FALSE for a partition of
// simplices only, S_OK below dimension 2, E_FAIL for a partition outside a studio.
inline HRESULT StudioToOptimize(VyrIQelStPartition* partition, VyrIQelStudio*& studio)
{
  studio = nullptr;
  if (!partition)
    return E_INVALIDARG;
  if (partition->IsSimplexOnly())
    return S_FALSE;
  if (partition->GetDimension() < 2)
    return S_OK;
  studio = partition->GetStudio();
  return studio ? S_OK : VYR_FAIL("the partition belongs to no studio");
}

// Runs pass(filter, attempted, executed) at a level: level 0 first on the elements that are bad or
// warn, then on the bad ones; any other level on the bad ones only. The counts add up over the runs.
template <class Pass>
HRESULT ByLevel(int level, int& attempted, int& executed, Pass pass)
{
  const VyrQelStQualityFilter strict{VyrQelStQualityFilter::BadOrWarning, 1.0};
  const VyrQelStQualityFilter lenient{VyrQelStQualityFilter::Bad, 1.0};
  int tried = 0;
  int done = 0;
  if (level == 0)
  {
    VYR_TRY(pass(&strict, tried, done));
    attempted += tried;
    executed += done;
  }
  VYR_TRY(pass(&lenient, tried, done));
  attempted += tried;
  executed += done;
  return S_OK;
}
}  // namespace VyrQelStOperatorPasses
