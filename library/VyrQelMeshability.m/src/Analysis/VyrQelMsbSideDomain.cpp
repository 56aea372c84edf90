// The thickness of a side domain: the distance between two opposite 1D sides, the sides along two
// neighbouring sides for one loop, the two loops for a ring.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"

HRESULT VyrQelMsbSideDomain::GetSideThickness(double& minimum, double& maximum, const VyrQelMsbSideDomain* sideA,
                                              const VyrQelMsbSideDomain* sideB, double boundA, double boundB)
{
  if (_NumberOfLoops > 2)
    return VYR_FAIL("a side of more than two loops has no thickness");
  if (_NumberOfLoops == 2)
    return GetSideThicknessTwoLoops(minimum, maximum);
  VYR_TRY(Build1DSidesOneLoop(sideA, sideB));
  if (_MaxThickness < 0.0)
    VYR_TRY(VyrQelTopologyServices::GetDistance(Get1DSide(1), Get1DSide(3), boundA, boundB, _MinThickness,
                                                _MaxThickness));
  minimum = _MinThickness;
  maximum = _MaxThickness;
  return S_OK;
}
