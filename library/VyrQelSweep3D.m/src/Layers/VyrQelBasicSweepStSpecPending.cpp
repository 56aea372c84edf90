// The parts of the layer machinery that are not written yet: the weighted-distance smoothing, the
// source faces, target layer and sweep elements, and the revolution sweep.
#include "VyrMathLine.h"
#include "VyrQelBasicSweepStSpec.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelPointOnSupport.h"

bool VyrQelBasicSweepStSpec::IsRevolution()
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

HRESULT VyrQelBasicSweepStSpec::SweepByRevolution() { return VYR_NOT_YET("layer machinery"); }

HRESULT VyrQelBasicSweepStSpec::RotateLayers(const VyrMathLine& /*axis*/)
{
  return VYR_NOT_YET("layer machinery");
}

bool VyrQelBasicSweepStSpec::CheckRotatedLayers(const VyrMathLine& /*axis*/,
                                                const double* /*minimumDistances*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::IsRotationAcceptable(VyrQelStNode* /*node*/, const double* /*rotated*/,
                                                  int /*layer*/, int /*index*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::CheckLayerEdgeAngles()
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::CheckCornerAngles(VyrQelMapPtrToInt& /*sourceIndex*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

HRESULT VyrQelBasicSweepStSpec::ComputeAngle(const double* /*apex*/, const double* /*p1*/,
                                             const double* /*p2*/, double& /*angle*/)
{
  return VYR_NOT_YET("layer machinery");
}

void VyrQelBasicSweepStSpec::RestorePartitionNodes(VyrQelHashPTab& /*partitions*/, const double* /*saved*/)
{
  (void)VYR_NOT_YET("layer machinery");
}

void VyrQelBasicSweepStSpec::RestoreBoundaryNodes(const double* /*saved*/)
{
  (void)VYR_NOT_YET("layer machinery");
}
