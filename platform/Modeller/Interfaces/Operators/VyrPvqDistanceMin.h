// Minimum-distance operators between a point and a curve, a point and a surface, or two curves
// (VyrPvqCreateDistanceMin). Set the optional limits and starting parameter, Run, then ask whether
// a minimum was found, its distance and parameters. Release deletes the operator.
#pragma once

#include "VyrCrvLimits.h"
#include "VyrSurLimits.h"

#include <array>

class VyrCurve;
class VyrGeoFactory;
class VyrMathPoint;
class VyrSoftwareConfiguration;
class VyrSurface;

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

class VyrPvqDistanceMinPtCrv : public VyrPvqDistanceMin
{
public:
  VyrPvqDistanceMinPtCrv(const VyrCurve& curve, const double point[3]);
  void SetLimits(const VyrCrvLimits& limits) { _limits = limits; }
  void SetInitialParam(const VyrCrvParam& parameter)
  {
    _start = parameter;
    _hasStart = true;
  }
  int Run() override;
  void GetParam(VyrCrvParam& parameter) const { parameter = _result; }

private:
  const VyrCurve& _curve;
  double _point[3];
  VyrCrvLimits _limits;
  VyrCrvParam _start, _result;
  bool _hasStart = false;
};

class VyrPvqDistanceMinPtSur : public VyrPvqDistanceMin
{
public:
  VyrPvqDistanceMinPtSur(const VyrSurface& surface, const double point[3]);
  void SetLimits(const VyrSurLimits& limits) { _limits = limits; }
  void SetInitialParam(const VyrSurParam& parameter)
  {
    _start = parameter;
    _hasStart = true;
  }
  int Run() override;
  void GetParam(VyrSurParam& parameter) const { parameter = _result; }

private:
  const VyrSurface& _surface;
  double _point[3];
  VyrSurLimits _limits;
  VyrSurParam _start, _result;
  bool _hasStart = false;
};

class VyrPvqDistanceMinCrvCrv : public VyrPvqDistanceMin
{
public:
  VyrPvqDistanceMinCrvCrv(const VyrCurve& first, const VyrCurve& second);
  void SetLimits(const VyrCrvLimits& first, const VyrCrvLimits& second)
  {
    _limits1 = first;
    _limits2 = second;
  }
  int Run() override;
  void GetParams(VyrCrvParam& first, VyrCrvParam& second) const
  {
    first = _result1;
    second = _result2;
  }

private:
  const VyrCurve& _curve1;
  const VyrCurve& _curve2;
  VyrCrvLimits _limits1, _limits2;
  VyrCrvParam _result1, _result2;
};

// The operators, on geometries of `factory` (null when a geometry is null or of another factory).
// The configuration may be null.
VyrPvqDistanceMinPtCrv* VyrPvqCreateDistanceMin(VyrGeoFactory* factory,
                                                VyrSoftwareConfiguration* configuration,
                                                const VyrMathPoint& point, const VyrCurve* curve);
VyrPvqDistanceMinPtSur* VyrPvqCreateDistanceMin(VyrGeoFactory* factory,
                                                VyrSoftwareConfiguration* configuration,
                                                const VyrMathPoint& point, const VyrSurface* surface);
VyrPvqDistanceMinCrvCrv* VyrPvqCreateDistanceMin(VyrGeoFactory* factory,
                                                 VyrSoftwareConfiguration* configuration,
                                                 const VyrCurve* first, const VyrCurve* second);
