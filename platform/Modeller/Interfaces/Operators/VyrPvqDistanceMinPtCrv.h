// The minimum distance between a point and a curve, between optional curve limits.
#pragma once

#include "VyrPvqDistanceMin.h"
#include "VyrCrvLimits.h"

class VyrCurve;
class VyrGeoFactory;
class VyrMathPoint;
class VyrSoftwareConfiguration;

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

// The operator on geometries of `factory`; null when a geometry is null or of another factory.
// The configuration may be null.
// The operators, on geometries of `factory` (null when a geometry is null or of another factory).
// The configuration may be null.
VyrPvqDistanceMinPtCrv* VyrPvqCreateDistanceMin(VyrGeoFactory* factory,
                                                VyrSoftwareConfiguration* configuration,
                                                const VyrMathPoint& point, const VyrCurve* curve);
