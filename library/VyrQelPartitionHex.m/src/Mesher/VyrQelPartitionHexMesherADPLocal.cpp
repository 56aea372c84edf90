#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::LocalMesh(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: local meshing");
}

HRESULT VyrQelPartitionHexMesherADP::LocalUnMesh(VyrQelListOfTopologicalObject&, int)
{
  return VYR_NOT_YET("partition hex: local meshing");
}

bool VyrQelPartitionHexMesherADP::LocalMeshingDeactivateUndo(VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("partition hex: local meshing");
  return false;
}

HRESULT VyrQelPartitionHexMesherADP::Remove3DElemKeepActiveSource(VyrQelTopRegion*)
{
  return VYR_NOT_YET("partition hex: local meshing");
}

bool VyrQelPartitionHexMesherADP::ValidLocalMeshingSupport(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("partition hex: local meshing");
  return false;
}

HRESULT VyrQelPartitionHexMesherADP::DeleteMesh(VyrQelListOfTopologicalObject&, unsigned char)
{
  return VYR_NOT_YET("partition hex: local meshing");
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitions2DToEmpty(VyrQelListOfTopologicalObject&, VyrQelStListOfPartitions&, VyrQelStListOfPartitions&, VyrQelStListOfPartitions&) const
{
  return VYR_NOT_YET("partition hex: local meshing");
}

HRESULT VyrQelPartitionHexMesherADP::GetUnMeshedRegions(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, unsigned char&) const
{
  return VYR_NOT_YET("partition hex: local meshing");
}
