#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshability(unsigned char)
{
  return VYR_NOT_YET("partition hex: meshability upkeep");
}

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshability(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&) const
{
  return VYR_NOT_YET("partition hex: meshability upkeep");
}

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshabilityOfFreeVolumes() const
{
  return VYR_NOT_YET("partition hex: meshability upkeep");
}

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshabilityPartiallyMeshed()
{
  return VYR_NOT_YET("partition hex: meshability upkeep");
}

HRESULT VyrQelPartitionHexMesherADP::GetIncompatibleInterfaces(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("partition hex: meshability upkeep");
}
