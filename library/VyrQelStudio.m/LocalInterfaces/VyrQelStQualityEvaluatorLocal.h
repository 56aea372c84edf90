// Helpers shared by the sources of the quality evaluator: a finite point, what a node stands to gain
// from a move, and the hash of a pointer in the evaluator's tables.
#pragma once

#include "VyrQelStQualityEvaluator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace VyrQelStQualityEvaluatorLocal
{
inline bool AllFinite(const double a[3])
{
  return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}

inline double Gain(const VyrQelStQualityEvaluator::QENode* node)
{
  return node->_NbElements == 1 ? 0.5 * node->_Worst : node->_Worst - node->_Average;
}

inline std::size_t PointerHash(const void* pointer)
{
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(pointer) >> 3) * 0x9E3779B97F4A7C15ull);
}
}  // namespace VyrQelStQualityEvaluatorLocal
