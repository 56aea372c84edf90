// The features that a rule acts on: a feature shape and, for each parameter of that shape, an
// optional range. Ranges are closed at their lower and open at their upper bound, so that
// consecutive ranges meet without overlap; a bound that is not set does not limit.
//
// Reference counted: a rule holds one reference on its selection.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

#include <vector>

class VyrQelFeatureSelection : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelFeatureSelection)

public:
  VyrQelFeatureSelection() = default;

  void SetType(int shape) { _shape = shape; }
  int GetType() const { return _shape; }

  // flags[0] set when the lower bound is used, flags[1] when the upper is; range[0] and range[1]
  // the bounds. E_INVALIDARG for a negative index or null arrays. An index that was never set reads
  // as unused bounds (flags 0, range 0) with S_OK.
  HRESULT SetParameterRange(int index, const unsigned char flags[2], const double range[2]);
  HRESULT GetParameterRange(int index, unsigned char flags[2], double range[2]) const;
  int GetNumberOfRanges() const { return static_cast<int>(_ranges.size()); }

  // Whether `value` lies in the range of parameter `index` (always, when no bound is used).
  bool Contains(int index, double value) const;

  bool IsEqual(const VyrQelFeatureSelection& other) const;
  // A new selection with the same shape and ranges.
  VyrQelFeatureSelection* Clone() const;

private:
  struct Range
  {
    unsigned char flags[2] = {0, 0};
    double bounds[2] = {0.0, 0.0};
  };

  int _shape = 0;
  std::vector<Range> _ranges;
};

using VyrQelFeatureSelection_var = VyrHandle<VyrQelFeatureSelection>;
