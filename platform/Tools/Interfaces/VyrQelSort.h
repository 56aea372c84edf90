// Index sorting: the order of a table of values, leaving the values in place.
#pragma once

#include "VyrResult.h"

class VyrQelSort
{
public:
  enum SortOrder : int
  {
    Ascending = 0,
    Descending = 1,
  };

  // Fills `order` with the 0-based indices of the n values taken by increasing value (order 0) or by
  // decreasing value (order 1). The sort is stable: equal values keep their index order. E_INVALIDARG
  // for a negative count, null arrays with a positive count, or an unknown order.
  static HRESULT SortTab(int n, const double* values, int* order, int sortOrder = Ascending);
  static HRESULT SortTab(int n, const int* values, int* order, int sortOrder = Ascending);
  static HRESULT SortTab(int n, const unsigned int* values, int* order, int sortOrder = Ascending);
};
