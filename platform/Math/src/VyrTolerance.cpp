/*
 * Derives tolerances from a scale category by multiplying the default resolution by a power of
 * ten, and provides one shared default tolerance.
 */
#include "VyrTolerance.h"

double VyrTolerance::ConvertScaleCategoryToScale(VyrWdnScaleCategory category)
{
  switch (category)
  {
  case VyrWdnExtraSmallScale:
    return 0.01;
  case VyrWdnSmallScale:
    return 0.1;
  case VyrWdnLargeScale:
    return 10.0;
  case VyrWdnExtraLargeScale:
    return 100.0;
  case VyrWdnNormalScale:
  case VyrWdnScaleNotSet:
  // Unset and unknown categories count as normal scale.
  default:
    return 1.0;
  }
}

VyrTolerance VyrTolerance::ForScaleCategory(VyrWdnScaleCategory category)
{
  return VyrTolerance(kDefaultResolution * ConvertScaleCategoryToScale(category));
}

const VyrTolerance& VyrGetDefaultTolerance()
{
  // Built on the first call, then shared by all callers.
  static const VyrTolerance tolerance;
  return tolerance;
}
