#include "VyrQelBasicSweepStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_CLASS(VyrQelBasicSweepStSpec, VyrQelExtIStSpec);

VyrQelBasicSweepStSpec::VyrQelBasicSweepStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelBasicSweepStSpec");
}

VyrQelBasicSweepStSpec::~VyrQelBasicSweepStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelBasicSweepStSpec");
}

HRESULT VyrQelBasicSweepStSpec::ResetComputation() { return VYR_NOT_YET("layer machinery"); }

int VyrQelBasicSweepStSpec::GetSweepRole(VyrIQelStPartition* /*partition*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return -1;
}

HRESULT VyrQelBasicSweepStSpec::ComputeLayerAbscissas(double*& /*abscissas*/)
{
  return VYR_NOT_YET("layer machinery");
}

bool VyrQelBasicSweepStSpec::IsThinSweep()
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

HRESULT VyrQelBasicSweepStSpec::SweepLayers(VyrQelSweep3DLeastSqr& /*leastSquares*/,
                                            VyrQelSweep3DLayerQuality& /*quality*/, bool& /*relaxed*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::SweepLayersFromSource(VyrQelSweep3DLeastSqr& /*leastSquares*/,
                                                      VyrQelSweep3DLayerQuality& /*quality*/,
                                                      bool /*stopAtFailure*/, bool& /*allAccepted*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::ComputeLayer(const double* /*from*/, double* /*to*/,
                                             VyrQelSweep3DLeastSqr& /*leastSquares*/,
                                             VyrQelSweep3DLayerQuality& /*quality*/, bool& /*accepted*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::ComputeLayerLeastSquares(const double* /*from*/, double* /*to*/,
                                                         VyrQelSweep3DLeastSqr& /*leastSquares*/,
                                                         VyrQelSweep3DLayerQuality& /*quality*/,
                                                         bool& /*accepted*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::BlendWithTarget(VyrQelSweep3DLeastSqr& /*leastSquares*/,
                                                VyrQelSweep3DLayerQuality& /*quality*/)
{
  return VYR_NOT_YET("layer machinery");
}

bool VyrQelBasicSweepStSpec::CheckLayerProgression(const double* /*positions*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::HasIrregularInteriorSteps(const double* /*positions*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::CheckBoundaryDirections()
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::IsBetterQuality(double /*maxAngle1*/, double /*maxAngle2*/, double /*warp1*/,
                                             double /*warp2*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

bool VyrQelBasicSweepStSpec::IsClearlyBetterQuality(double /*maxAngle1*/, double /*maxAngle2*/,
                                                    double /*warp1*/, double /*warp2*/, bool /*strict*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

HRESULT VyrQelBasicSweepStSpec::ComputeWeights() { return VYR_NOT_YET("layer machinery"); }

HRESULT VyrQelBasicSweepStSpec::SweepLayer(const double* /*from*/, double* /*to*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::SmoothLayerWeightedDistance(const double* /*from*/, double* /*to*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::SmoothTargetWeightedDistance(VyrQelSweep3DLayerQuality& /*quality*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::BuildSourceFaces() { return VYR_NOT_YET("layer machinery"); }

HRESULT VyrQelBasicSweepStSpec::LoadBoundaryLayers() { return VYR_NOT_YET("layer machinery"); }

HRESULT VyrQelBasicSweepStSpec::LoadTargetBoundary() { return VYR_NOT_YET("layer machinery"); }

HRESULT VyrQelBasicSweepStSpec::InitializeTargetLayer(VyrQelStListOfPartitions& /*targetPartitions*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::ProjectTargetLayer(bool& /*failed*/)
{
  return VYR_NOT_YET("layer machinery");
}

bool VyrQelBasicSweepStSpec::IsProjectionAcceptable(int /*i*/, const double* /*previous*/,
                                                    const double* /*computed*/, const double* /*projected*/)
{
  (void)VYR_NOT_YET("layer machinery");
  return false;
}

HRESULT VyrQelBasicSweepStSpec::CreateTargetMesh(VyrIQelStPartition* /*target*/,
                                                 VyrQelPointOnSupport** /*points*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::CreateVolumeMesh(VyrIQelStPartition* /*volume*/)
{
  return VYR_NOT_YET("layer machinery");
}

HRESULT VyrQelBasicSweepStSpec::ComputeSourceArea(double& /*area*/) { return VYR_NOT_YET("layer machinery"); }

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

HRESULT VyrQelBasicSweepStSpec::AllocateLayers() { return VYR_NOT_YET("layer machinery"); }
