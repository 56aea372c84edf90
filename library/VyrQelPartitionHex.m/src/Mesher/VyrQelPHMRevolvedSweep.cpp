#include "VyrQelPHMRevolvedSweep.h"

HRESULT ComputeGuideNodeAngles(VyrQelTopWire*, VyrQelMsbSweepVol*, int, double*)
{
  return VYR_NOT_YET("partition hex: revolved sweep angles");
}

double* ComputeRevolvedLayerAngles(VyrQelMsbSweepVol*, int& count)
{
  count = 0;
  VYR_NOT_YET("partition hex: revolved sweep angles");
  return nullptr;
}
