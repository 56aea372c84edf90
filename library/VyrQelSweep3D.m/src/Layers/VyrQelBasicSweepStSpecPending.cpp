// The parts of the layer machinery that are not written yet: the weighted-distance smoothing, the
// source faces, target layer and sweep elements, the revolution sweep and the thin-sweep target.
#include "VyrMathLine.h"
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelPointOnSupport.h"

HRESULT VyrQelBasicSweepStSpec::PlaceThinTarget() { return VYR_NOT_YET("layer machinery"); }

HRESULT VyrQelBasicSweepStSpec::ComputePropagationOrder(int* /*order*/, int* /*parent*/)
{
  return VYR_NOT_YET("layer machinery");
}

double VyrQelBasicSweepStSpec::ComputeBoundaryDeviation(const double* /*sourceLayer*/,
                                                        const double* /*targetLayer*/, int /*index*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return 0;
}

HRESULT VyrQelBasicSweepStSpec::ComputeSourceNormal(int /*index*/, double /*normal*/[3])
{
  return VYR_NOT_YET("layer machinery");
}
