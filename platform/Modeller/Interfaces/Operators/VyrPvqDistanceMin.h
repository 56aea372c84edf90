// The base of the minimum-distance operators between a point and a curve (VyrPvqDistanceMinPtCrv.h),
// a point and a surface (VyrPvqDistanceMinPtSur.h) or two curves (VyrPvqDistanceMinCrvCrv.h), each
// made by its VyrPvqCreateDistanceMin. Set the optional limits and starting parameter, Run, then ask
// whether a minimum was found, its distance and parameters. Release deletes the operator.
#pragma once

#include <array>

class VyrPvqDistanceMin
{
public:
  virtual ~VyrPvqDistanceMin() = default;

  // Search only below this distance (the default: no bound).
  void SetMaximumDistance(double distance) { _maximum = distance; }
  // The option of the caller: a distance below which any point found is taken (0: none).
  void SetOption(double value) { _option = value; }

  // 0 when the run went through (whether or not a minimum was found), non-zero on a failure.
  virtual int Run() = 0;
  bool IsFound() const { return _found; }
  double GetDistance() const { return _distance; }
  // The closest points found: on the first geometry (the curve, the surface, or the first curve)
  // and on the second (the point, or the second curve).
  void GetPoints(double first[3], double second[3]) const
  {
    for (int i = 0; i < 3; ++i)
    {
      first[i] = _first[i];
      second[i] = _second[i];
    }
  }

  void Release() { delete this; }

protected:
  double _maximum = 1.7976931348623157e308;
  double _option = 0.0;
  bool _found = false;
  double _distance = 1.7976931348623157e308;
  std::array<double, 3> _first{0, 0, 0};
  std::array<double, 3> _second{0, 0, 0};
};
