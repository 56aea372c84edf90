// The number of element rows that a flange rule (or the flange's local specification) gives for a
// range of flange widths. Allocated one by one.
#pragma once

#include <cstdint>
#include <limits>

struct VyrQelStFlangeRowSetting
{
  double MinWidth = 0.0;                                 // inclusive; 0 when the rule gives none
  double MaxWidth = std::numeric_limits<double>::max();  // exclusive; the largest double when none
  std::int32_t NbRows = 0;
  bool IsMinimum = false;  // NbRows is a minimum, not the imposed number
};
