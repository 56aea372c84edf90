// The minimum distance between two curves, each between optional limits.
#pragma once

#include "VyrPvqDistanceMin.h"
#include "VyrCrvLimits.h"

class VyrCurve;
class VyrGeoFactory;
class VyrSoftwareConfiguration;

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

// The operator on geometries of `factory`; null when a geometry is null or of another factory.
// The configuration may be null.
VyrPvqDistanceMinCrvCrv* VyrPvqCreateDistanceMin(VyrGeoFactory* factory,
                                                 VyrSoftwareConfiguration* configuration,
                                                 const VyrCurve* first, const VyrCurve* second);
