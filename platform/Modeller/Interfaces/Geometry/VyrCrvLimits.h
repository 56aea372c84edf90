// The parameter interval of a curve or of an edge on its curve.
#pragma once

#include "VyrCrvParam.h"

// Holds the two ends as parameters that each carry their own curve. Nothing orders them: a high
// end below the low one is how an empty interval is expressed, and the default 0 to -1 relies on
// it.
class VyrCrvLimits
{
public:
  VyrCrvLimits() = default;
  VyrCrvLimits(double low, double high, const VyrCurve* curve = nullptr)
      : _low(low, curve),
        _high(high, curve)
  {}

  void SetExtremities(double low, double high, const VyrCurve* curve = nullptr)
  {
    _low = VyrCrvParam(low, curve);
    _high = VyrCrvParam(high, curve);
  }
  // Takes each end's curve along with its value, so the two may differ.
  void SetExtremities(const VyrCrvParam& low, const VyrCrvParam& high)
  {
    _low = low;
    _high = high;
  }

  void GetExtremities(VyrCrvParam& low, VyrCrvParam& high) const
  {
    low = _low;
    high = _high;
  }
  const VyrCrvParam& GetLow() const { return _low; }
  const VyrCrvParam& GetHigh() const { return _high; }
  double GetLowParam() const { return _low.GetParam(); }
  double GetHighParam() const { return _high.GetParam(); }
  // Equal ends are not empty: 2 to 2 is an interval of one parameter.
  bool IsEmpty() const { return _high.GetParam() < _low.GetParam(); }

private:
  VyrCrvParam _low{0.0, nullptr};
  VyrCrvParam _high{-1.0, nullptr};  // empty until set
};
