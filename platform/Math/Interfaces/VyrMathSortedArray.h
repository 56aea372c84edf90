// Sorting of records of doubles by their first values.
#pragma once

#include "VyrResult.h"

class VyrMathSortedArray
{
public:
  // Sorts `count` records of `recordSize` doubles each, stored one after the other, by their first
  // `keyCount` values (the first, then the second on ties, ...). Ascending for order 0, descending
  // otherwise. The sort is stable. E_INVALIDARG for a null array, a negative count or a key count
  // outside 1..recordSize.
  static HRESULT VyrMathDoubleSort(double* records, int count, int recordSize = 2, int keyCount = 1,
                                   int order = 0);
};
