#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::SetMeshSizesSpec(double, double, double)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetBasicSpecs(bool)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::AssignSpecificAttributesToSpecs(bool)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetAdvFrontTriLocalSpecs(VyrIQelStSpec*, VyrIQelStSpec*)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetIdlePartitions()
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetIdlePartitions(VyrQelArrayOfPtr&, VyrQelStListOfPartitions&) const
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetIdlePartitions(VyrIQelStPartition*, VyrQelStListOfPartitions&) const
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetLocalMeshingSpecs(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetLocalMeshingSpecs(VyrIQelStPartition*)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetMeshedQuadraticParitions()
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::SetQuadraticPartitionsLinearOrder()
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::GetRegionsByMeshOrder(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::GetRegionsWithUserTech(VyrQelHashPTab&) const
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::GetFaceCapturePartitions(VyrQelStListOfPartitions&, int) const
{
  return VYR_NOT_YET("partition hex: studio settings");
}

HRESULT VyrQelPartitionHexMesherADP::GetDistributionSizeData(VyrQelStListOfPartitions&, double&, double&, double&)
{
  return VYR_NOT_YET("partition hex: studio settings");
}
