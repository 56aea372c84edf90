#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::SetAllHexFlag()
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh3D()
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh3D(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::BalanceSeeds(VyrQelArrayOfPtr&, const VyrQelPHMSweepVolManager*, double, unsigned char)
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh1D()
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh1D(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh1D(VyrQelExtIStPartition1D*)
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::MeshWithHexTech(VyrQelArrayOfPtr&, const VyrQelPHMSweepVolManager*, unsigned char, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::ClearNgbrFreeVolumeMeshes(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

HRESULT VyrQelPartitionHexMesherADP::ResetFreeRegionsArray()
{
  return VYR_NOT_YET("partition hex: volume meshing driver");
}

bool VyrQelPartitionHexMesherADP::MeshedWithFreeTech(const VyrQelTopRegion*)
{
  VYR_NOT_YET("partition hex: volume meshing driver");
  return false;
}
