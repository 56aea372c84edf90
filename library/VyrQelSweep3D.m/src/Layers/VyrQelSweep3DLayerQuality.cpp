#include "VyrQelSweep3DLayerQuality.h"

VyrQelSweep3DLayerQuality::VyrQelSweep3DLayerQuality(VyrQelHashPTab* sourceNodes,
                                                     VyrQelHashPTab* lateralNodes, int nodeCount,
                                                     int boundaryCount)
    : _SourceNodes(sourceNodes),
      _LateralNodes(lateralNodes),
      _NodeCount(nodeCount),
      _BoundaryCount(boundaryCount),
      _FanStars(nodeCount),
      _SpreadStars(nodeCount),
      _CurrentStars(&_FanStars)
{}

VyrQelSweep3DLayerQuality::~VyrQelSweep3DLayerQuality() = default;

HRESULT VyrQelSweep3DLayerQuality::Initialize(const double* /*sourcePositions*/)
{
  return VYR_NOT_YET("layer quality");
}

bool VyrQelSweep3DLayerQuality::CheckLayer(const double* /*positions*/)
{
  (void)VYR_NOT_YET("layer quality");
  return false;
}

HRESULT VyrQelSweep3DLayerQuality::ComputeLayerQuality(const double* /*positions*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::OptimizeLayer(double* /*positions*/, double /*tolerance*/,
                                                 VyrIQelStPartition* /*partition*/, bool& /*converged*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::RelaxLayer(std::vector<VyrQelSweep3DNodeStar>& /*stars*/,
                                              double* /*positions*/, double /*tolerance*/,
                                              VyrIQelStPartition* /*partition*/, bool& /*converged*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::BuildStars(std::vector<VyrQelSweep3DNodeStar>& /*stars*/,
                                              const double* /*positions*/, bool /*spread*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::BuildCorners(VyrQelSweep3DNodeStar& /*star*/, VyrQelStNode* /*node*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::BuildTriangles(VyrQelSweep3DNodeStar& /*star*/,
                                                  const double* /*positions*/, VyrQelStNode* /*node*/,
                                                  bool /*spread*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::ComputeCornerAngles(const VyrQelSweep3DNodeStar& /*star*/,
                                                       const double* /*positions*/, const double* /*p*/,
                                                       double& /*smallest*/, double& /*largest*/,
                                                       bool& /*inverted*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::ComputeWarp(const VyrQelSweep3DNodeStar& /*star*/,
                                               const double* /*positions*/, const double* /*p*/,
                                               double& /*warp*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::ComputeCornerWarp(const double* /*P*/, const double* /*A*/,
                                                     const double* /*O*/, const double* /*B*/,
                                                     double& /*warp*/)
{
  return VYR_NOT_YET("layer quality");
}

HRESULT VyrQelSweep3DLayerQuality::ComputeAngle(const double* /*positions*/, const double* /*p*/, int /*i*/,
                                                int /*j*/, double& /*angle*/)
{
  return VYR_NOT_YET("layer quality");
}

int VyrQelSweep3DLayerQuality::SourceIndex(VyrQelStNode* /*node*/) const
{
  (void)VYR_NOT_YET("layer quality");
  return -1;
}
