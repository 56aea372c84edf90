#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::GetGlobalMeshSize(double&) const
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::SetSweepStSpecs(VyrIQelStSpec*, VyrQelMsbSweepVol*, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::SetStructuredStSpecs(VyrIQelStSpec*, VyrQelMsbStructuredVol*)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::SetFreeMesherStSpecs(VyrIQelStSpec*, VyrQelTopRegion*)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitions(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetTargetPartitions(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetLateralPartitions(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitionsForMeshing(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetSwpSrcPartitionForMesh2D(VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitions(const VyrQelListOfTopologicalObject*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitionsFromDomains(const VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetGuidePartitionsForSmoothing(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetMinMaxThickness(VyrQelMsbMeshableVol*, double&, double&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::ComputeSourceArea(VyrQelMsbMeshableVol*, double&) const
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::ComputeTargetArea(VyrQelMsbMeshableVol*, double&) const
{
  return VYR_NOT_YET("partition hex: technique specifications");
}
