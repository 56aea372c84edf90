// Helpers shared by the sources of the quality evaluator's node moves: a finite point, and what a
// node stands to gain from a move.
#pragma once

#include "VyrQelStQualityEvaluator.h"

#include <cmath>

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
}  // namespace VyrQelStQualityEvaluatorLocal
