#include "VyrQelSweep3DStarTriangle.h"

#include "VyrResult.h"

HRESULT VyrQelSweep3DStarTriangle::ComputeCoordinates(const double* /*positions*/, const double* /*p*/)
{
  return VYR_NOT_YET("star triangle");
}

void VyrQelSweep3DStarTriangle::UpdateValidity() { (void)VYR_NOT_YET("star triangle"); }
