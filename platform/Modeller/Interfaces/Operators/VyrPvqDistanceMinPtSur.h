// The minimum distance between a point and a surface, between optional surface limits.
#pragma once

#include "VyrPvqDistanceMin.h"
#include "VyrSurLimits.h"

class VyrGeoFactory;
class VyrMathPoint;
class VyrSoftwareConfiguration;
class VyrSurface;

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

// The operator on geometries of `factory`; null when a geometry is null or of another factory.
// The configuration may be null.
VyrPvqDistanceMinPtSur* VyrPvqCreateDistanceMin(VyrGeoFactory* factory,
                                                VyrSoftwareConfiguration* configuration,
                                                const VyrMathPoint& point, const VyrSurface* surface);
