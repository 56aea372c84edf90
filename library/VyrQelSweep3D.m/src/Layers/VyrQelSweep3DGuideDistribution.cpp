#include "VyrQelSweep3DGuideDistribution.h"

VyrQelSweep3DGuideDistribution::VyrQelSweep3DGuideDistribution(int nodesPerGuide)
    : _NodesPerGuide(nodesPerGuide)
{}

VyrQelSweep3DGuideDistribution::~VyrQelSweep3DGuideDistribution() = default;

HRESULT VyrQelSweep3DGuideDistribution::CollectTargetVertices(VyrQelStListOfPartitions& /*targetFaces*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::CollectTargetVertices(VyrIQelStPartition* /*target*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::Compute(VyrQelStListOfPartitions& /*guides*/,
                                                VyrQelStListOfPartitions& /*allGuides*/,
                                                double /*sourceArea*/, double /*targetArea*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::GetGuideOrientation(VyrIQelStPartition* /*guide*/,
                                                            int& /*orientation*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::GetGuideNodes(VyrIQelStPartition* /*guide*/,
                                                      VyrQelStListOfPartitions& /*nodes*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::LoadGuides(VyrQelStListOfPartitions& /*guides*/,
                                                   VyrQelStListOfPartitions& /*allGuides*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::ComputeGuideSkew(int /*row*/, double& /*skew*/)
{
  return VYR_NOT_YET("guide distribution");
}

double VyrQelSweep3DGuideDistribution::ComputeSkew(const double* /*a*/, const double* /*b*/,
                                                   const double* /*c*/, const double* /*d*/) const
{
  (void)VYR_NOT_YET("guide distribution");
  return 0;
}

bool VyrQelSweep3DGuideDistribution::IsParallelPair(int /*row1*/, int /*row2*/)
{
  (void)VYR_NOT_YET("guide distribution");
  return false;
}

bool VyrQelSweep3DGuideDistribution::CheckParallelSpacing(int /*row1*/, int /*row2*/)
{
  (void)VYR_NOT_YET("guide distribution");
  return false;
}

bool VyrQelSweep3DGuideDistribution::CheckStepRatios(const double* /*abscissas*/, int /*count*/)
{
  (void)VYR_NOT_YET("guide distribution");
  return false;
}

bool VyrQelSweep3DGuideDistribution::CheckGuideStepRatios(int /*row*/)
{
  (void)VYR_NOT_YET("guide distribution");
  return false;
}

bool VyrQelSweep3DGuideDistribution::AreCoaxialArcs(int /*row1*/, int /*row2*/)
{
  (void)VYR_NOT_YET("guide distribution");
  return false;
}

HRESULT VyrQelSweep3DGuideDistribution::ProjectGuide(int /*row*/, int /*fromRow*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::MatchChain(bool /*withSmoothing*/)
{
  return VYR_NOT_YET("guide distribution");
}

HRESULT VyrQelSweep3DGuideDistribution::MatchReference() { return VYR_NOT_YET("guide distribution"); }

HRESULT VyrQelSweep3DGuideDistribution::SmoothGuide(int /*row*/) { return VYR_NOT_YET("guide distribution"); }

HRESULT VyrQelSweep3DGuideDistribution::Apply(VyrQelStListOfPartitions& /*allGuides*/)
{
  return VYR_NOT_YET("guide distribution");
}

void VyrQelSweep3DGuideDistribution::Clear()
{
  _Positions.reset();
  _Abscissas.reset();
  _GuideRows.reset();
  _NeighbourRows.reset();
}
