#include "VyrQelPartitionHexMesherADP.h"

void VyrQelPartitionHexMesherADP::SetPartitionsWithSurfMesh(VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("partition hex: export");
}

void VyrQelPartitionHexMesherADP::SetPartitionsWithSurfMesh()
{
  VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::GetMeshedSurfaces(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::Export()
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::Export(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::CopyExportableSurfaceMesh(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::CopyExportableSurfaceMesh(const VyrQelTopDomain*)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::CopyExportableSurfaceMesh(const VyrQelTopRegion*)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::CopyStFaces(VyrIQelStPartition*, VyrQelStObject**, int, int)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::DuplicateStudioFaces(VyrQelListOfTopologicalObject&, int)
{
  return VYR_NOT_YET("partition hex: export");
}

HRESULT VyrQelPartitionHexMesherADP::SkipExport2DMesh(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: export");
}

void VyrQelPartitionHexMesherADP::SetExportedFlagOn2DElements()
{
  VYR_NOT_YET("partition hex: export");
}
