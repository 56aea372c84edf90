// What a criteria set says of one element (`VyrIQelCriteriaSet::Evaluate`).
//
// The quality is the worst rating among the active criteria that apply to the element: 0 at the
// ideal value, 1 at the warning limit, 2 at the error limit, growing linearly in between and beyond
// (larger is worse). The mean quality is the mean of those ratings.
#pragma once

#include <cstddef>
#include <cstdint>

struct VyrQelCriteriaEvaluation
{
  std::int32_t NumberOfCriteria = 0;   // active criteria that applied to the element
  std::int32_t NumberInWarning = 0;    // past their second limit but not their first
  std::int32_t NumberInError = 0;      // past their first limit
  std::int32_t NumberUndefined = 0;    // could not be computed (a degenerate element)
  std::int32_t NumberAtIdeal = 0;      // at or better than their ideal value
  std::int32_t Reserved = 0;
  double WorstValue = 0.0;             // the value of the criterion that gave the quality
  double WorstLimit = 0.0;             // the limit it was rated against
  double Quality = 0.0;                // larger is worse
  double Reserved2 = 0.0;
  double MeanQuality = 0.0;

  // A quadrangle flat, concave or folded at a corner rates at least this, worse than any element
  // that still has a shape, whatever its criteria say of it.
  static constexpr double kFoldedQuality = 1.0e6;

  void Reset() { *this = VyrQelCriteriaEvaluation(); }
};

// The record's layout, which the evaluators read field by field.
static_assert(offsetof(VyrQelCriteriaEvaluation, NumberAtIdeal) == 16);
static_assert(offsetof(VyrQelCriteriaEvaluation, Quality) == 40);
static_assert(offsetof(VyrQelCriteriaEvaluation, MeanQuality) == 56);
