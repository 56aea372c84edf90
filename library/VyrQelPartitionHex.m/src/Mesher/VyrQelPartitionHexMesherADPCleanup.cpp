#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::CleanElement2D(VyrQelArrayOfPtr&, unsigned char, int)
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}

HRESULT VyrQelPartitionHexMesherADP::CleanElement2D(unsigned char, int)
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}

HRESULT VyrQelPartitionHexMesherADP::CleanMesh3D(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}

HRESULT VyrQelPartitionHexMesherADP::CleanMesh3D(const VyrQelTopRegion*)
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}

void VyrQelPartitionHexMesherADP::CleanPartition1D(VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("partition hex: mesh clean-up");
}

HRESULT VyrQelPartitionHexMesherADP::FlagIsolatedNodes()
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}

HRESULT VyrQelPartitionHexMesherADP::FreezeStEdges(VyrIQelStPartition*)
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}

HRESULT VyrQelPartitionHexMesherADP::CleanMesh(VyrIQelMeshPart*, short)
{
  return VYR_NOT_YET("partition hex: mesh clean-up");
}
