/*
 * Sorts indices instead of values: order receives a permutation of 0 to n - 1 that visits the
 * values in the requested direction, and the values stay where they are. The overloads share one
 * template.
 */
#include "VyrQelSort.h"

#include <algorithm>
#include <numeric>

namespace
{
template <class T>
HRESULT SortIndices(int n, const T* values, int* order, int sortOrder)
{
  if (n < 0 || (n > 0 && (!values || !order)) ||
      (sortOrder != VyrQelSort::Ascending && sortOrder != VyrQelSort::Descending))
    return E_INVALIDARG;
  std::iota(order, order + n, 0);
  // A stable sort keeps equal values in index order both ways: {3, 1, 3} gives 1, 0, 2 ascending
  // and 0, 2, 1 descending.
  if (sortOrder == VyrQelSort::Ascending)
    std::stable_sort(order, order + n, [values](int a, int b) { return values[a] < values[b]; });
  else
    std::stable_sort(order, order + n, [values](int a, int b) { return values[a] > values[b]; });
  return S_OK;
}
}  // namespace

HRESULT VyrQelSort::SortTab(int n, const double* values, int* order, int sortOrder)
{
  return SortIndices(n, values, order, sortOrder);
}

HRESULT VyrQelSort::SortTab(int n, const int* values, int* order, int sortOrder)
{
  return SortIndices(n, values, order, sortOrder);
}

HRESULT VyrQelSort::SortTab(int n, const unsigned int* values, int* order, int sortOrder)
{
  return SortIndices(n, values, order, sortOrder);
}
