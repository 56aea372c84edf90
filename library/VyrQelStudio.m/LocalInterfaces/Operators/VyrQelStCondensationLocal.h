// Helpers shared by the batch sources of the condensation operator: an end of an edge, and the
// regularity weighting of a studio.
#pragma once

#include "VyrIQelStudio.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"

namespace VyrQelStCondensationLocal
{
inline VyrQelStNode* EndOf(const VyrQelStObject* edge, int i)
{
  short n = 0;
  VyrQelStObject** ends = edge->GetFathers(n);
  return n == 2 ? static_cast<VyrQelStNode*>(ends[i]) : nullptr;
}

inline int Weighted(VyrIQelStudio* studio) { return studio && studio->GetOptimizeRegularity() >= 1 ? 1 : 0; }
}  // namespace VyrQelStCondensationLocal
