#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::ApplyMapSourceDomain(VyrIQelStPartition*, const VyrQelStListOfPartitions*)
{
  return VYR_NOT_YET("partition hex: mapped sources and laterals");
}

HRESULT VyrQelPartitionHexMesherADP::MapMeshSourceDomains(const VyrQelPHMIntproSweepVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: mapped sources and laterals");
}

HRESULT VyrQelPartitionHexMesherADP::ApplyMapFromNgbrLateral(VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: mapped sources and laterals");
}

HRESULT VyrQelPartitionHexMesherADP::ApplyMapLateral(VyrIQelStPartition*, VyrQelTopDomain*, VyrQelMsbSweepVol*, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: mapped sources and laterals");
}

HRESULT VyrQelPartitionHexMesherADP::AdjustMeshSizeOnSource(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: mapped sources and laterals");
}

HRESULT VyrQelPartitionHexMesherADP::DisallowSmoothingMapSourceDomains(VyrQelArrayOfPtr&, const VyrQelPHMSweepVolManager*)
{
  return VYR_NOT_YET("partition hex: mapped sources and laterals");
}

bool VyrQelPartitionHexMesherADP::BoundaryFullyMeshed(VyrQelTopRegion*) const
{
  VYR_NOT_YET("partition hex: mapped sources and laterals");
  return false;
}
