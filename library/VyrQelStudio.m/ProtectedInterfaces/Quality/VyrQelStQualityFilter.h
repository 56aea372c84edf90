// A quality filter: which element ratings a caller counts as bad. A filter "selects" an element or a
// whole loaded set when it is bad by the filter's mode; the evaluator's `IsSelected` applies it.
//
//   mode 0  the worst (or the element's) quality value is at least the threshold
//   mode 1  an element in error (bad flag)
//   mode 2  an element in warning
//   mode 3  an element in error or in warning
//   mode 4  everything (callers use it as "no filtering")
//   mode 5  an element with the third flag of the criteria record
//   mode 6  an element with the fourth flag of the criteria record
//
// Every filter built inside the studio has the threshold 1.0.
#pragma once

#include <cstdint>

struct VyrQelStQualityFilter
{
  enum Mode : std::int32_t
  {
    WorstAboveThreshold = 0,
    Bad = 1,
    Warning = 2,
    BadOrWarning = 3,
    All = 4,
    ThirdFlag = 5,
    FourthFlag = 6,
  };

  std::int32_t _Mode = Bad;
  double _Threshold = 1.0;
};
