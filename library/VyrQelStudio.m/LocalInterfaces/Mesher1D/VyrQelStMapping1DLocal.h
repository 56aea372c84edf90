// Helpers shared by the sources of the 1D mapping: the two end vertices of an edge partition.
#pragma once

#include "VyrIQelStPartition.h"

namespace VyrQelStMapping1DLocal
{
// The two end vertices of an edge partition, as its fathers give them.
inline void Ends(VyrIQelStPartition* edge, VyrIQelStPartition*& first, VyrIQelStPartition*& second)
{
  unsigned int n = 0;
  VyrIQelStPartition** fathers = edge->GetFathers(n);
  first = n > 0 && fathers ? fathers[0] : nullptr;
  second = n > 1 && fathers ? fathers[1] : first;
}
}  // namespace VyrQelStMapping1DLocal
