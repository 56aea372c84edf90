// The scale category of a model: which range of sizes it lives in. Its tolerances scale with it
// (VyrTolerance::ConvertScaleCategoryToScale).
#pragma once

#include <cstdint>

enum VyrWdnScaleCategory : std::int32_t
{
  VyrWdnScaleNotSet = 0,
  VyrWdnExtraSmallScale = 1,
  VyrWdnSmallScale = 2,
  VyrWdnNormalScale = 3,
  VyrWdnLargeScale = 4,
  VyrWdnExtraLargeScale = 5,
};
