/*
 * Sorts fixed-size records of doubles in place, comparing the first keyCount values in turn,
 * ascending for order 0 and descending otherwise. Indices are sorted first, then whole records are
 * moved once.
 */
#include "VyrMathSortedArray.h"

#include <algorithm>
#include <numeric>
#include <vector>

HRESULT VyrMathSortedArray::VyrMathDoubleSort(double* records, int count, int recordSize, int keyCount, int order)
{
  if (count < 0 || recordSize < 1 || keyCount < 1 || keyCount > recordSize || (count > 0 && !records))
    return E_INVALIDARG;
  std::vector<int> permutation(static_cast<std::size_t>(count));
  std::iota(permutation.begin(), permutation.end(), 0);
  const auto less = [&](int a, int b) {
    const double* ra = records + static_cast<std::ptrdiff_t>(a) * recordSize;
    const double* rb = records + static_cast<std::ptrdiff_t>(b) * recordSize;
    for (int k = 0; k < keyCount; ++k)
    {
      if (ra[k] != rb[k])
        return order == 0 ? ra[k] < rb[k] : ra[k] > rb[k];
    }
    // Equal keys must compare as not less; the stable sort then keeps their input order in both
    // directions.
    return false;
  };
  std::stable_sort(permutation.begin(), permutation.end(), less);
  // A separate buffer is needed because writing in place would overwrite records still to be read.
  std::vector<double> sorted(static_cast<std::size_t>(count) * recordSize);
  for (int i = 0; i < count; ++i)
    std::copy_n(records + static_cast<std::ptrdiff_t>(permutation[i]) * recordSize, recordSize,
                sorted.begin() + static_cast<std::ptrdiff_t>(i) * recordSize);
  std::copy(sorted.begin(), sorted.end(), records);
  return S_OK;
}
