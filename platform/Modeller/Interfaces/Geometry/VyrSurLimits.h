// The parameter box of a surface or of a face on its surface.
#pragma once

#include "VyrSurParam.h"

// Keeps the box as plain numbers without a surface. Ends are stored as given, and a high below its
// low in either direction makes the box empty, as the default 0 to -1 does.
class VyrSurLimits
{
public:
  VyrSurLimits() = default;
  VyrSurLimits(double uLow, double vLow, double uHigh, double vHigh)
  {
    SetExtremities(uLow, vLow, uHigh, vHigh);
  }

  void SetExtremities(double uLow, double vLow, double uHigh, double vHigh)
  {
    _uLow = uLow;
    _vLow = vLow;
    _uHigh = uHigh;
    _vHigh = vHigh;
  }
  void GetExtremities(double& uLow, double& vLow, double& uHigh, double& vHigh) const
  {
    uLow = _uLow;
    vLow = _vLow;
    uHigh = _uHigh;
    vHigh = _vHigh;
  }
  // No surface is passed, so `low` keeps the one it already had.
  void GetLow(VyrSurParam& low) const { low.SetParam(_uLow, _vLow); }
  void GetHigh(VyrSurParam& high) const { high.SetParam(_uHigh, _vHigh); }
  void GetMiddle(VyrSurParam& middle) const
  {
    middle.SetParam(0.5 * (_uLow + _uHigh), 0.5 * (_vLow + _vHigh));
  }
  bool IsEmpty() const { return _uHigh < _uLow || _vHigh < _vLow; }
  // Bounds are inclusive, so corners count as inside; an empty box contains no point.
  bool Contains(double u, double v) const { return u >= _uLow && u <= _uHigh && v >= _vLow && v <= _vHigh; }

private:
  double _uLow = 0.0, _vLow = 0.0;
  double _uHigh = -1.0, _vHigh = -1.0;  // empty until set
};
