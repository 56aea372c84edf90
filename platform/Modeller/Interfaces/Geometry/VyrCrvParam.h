// A parameter on a curve: its value and the curve it belongs to (borrowed, may be null).
#pragma once

class VyrCurve;

class VyrCrvParam
{
public:
  VyrCrvParam() = default;
  VyrCrvParam(double value, const VyrCurve* curve) : _value(value), _curve(curve) {}

  double GetParam() const { return _value; }
  void SetParam(double value) { _value = value; }
  // The parameter at ratio `t` from `low` (t = 0) to `high` (t = 1), on their curve.
  void SetParam(double t, const VyrCrvParam& low, const VyrCrvParam& high)
  {
    _curve = low._curve ? low._curve : high._curve;
    _value = low._value + t * (high._value - low._value);
  }

  const VyrCurve* GetCurve() const { return _curve; }
  void SetCurve(const VyrCurve* curve) { _curve = curve; }

private:
  double _value = 0.0;
  const VyrCurve* _curve = nullptr;
};
