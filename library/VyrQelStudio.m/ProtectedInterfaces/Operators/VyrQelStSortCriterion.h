// The value by which `VyrQelStMerge::SortCandidates` orders its candidates.
#pragma once

#include <cstdint>

enum VyrQelStSortCriterion : std::int32_t
{
  VyrQelStSortNone = 0,
  VyrQelStSortOrientation = 1,
  VyrQelStSortRegularity = 2,
  VyrQelStSortQuality = 3,
};
