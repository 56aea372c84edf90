#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::VerifySurfMeshConsistency(VyrQelStListOfPartitions&, int, unsigned char&, VyrUnicodeString&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMesh()
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMesh(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshValidity()
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshValidity(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

void VyrQelPartitionHexMesherADP::Check2DMeshValidity(VyrQelTopDomain*, unsigned char&)
{
  VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshConsistency()
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::Check2DMeshConsistency(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

void VyrQelPartitionHexMesherADP::Check2DMeshConsistency(VyrQelTopDomain*)
{
  VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::PostInvalid2DMeshError()
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::PostInconsistent2DMeshStructuredPatternError()
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::RemoveInconsistentSurfaceMesh(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::GetUnmeshedBoundary2DPartitions(VyrQelArrayOfPtr&, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::GetUnmeshedBoundary2DPartitions(VyrQelTopRegion*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

VyrQelStObject** VyrQelPartitionHexMesherADP::GetStudioFaces(VyrQelListOfTopologicalObject&, int&)
{
  VYR_NOT_YET("partition hex: surface mesh checks");
  return nullptr;
}

void VyrQelPartitionHexMesherADP::GetPartition2D(VyrQelArrayOfPtr&, VyrQelHashPTab&)
{
  VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::ResetIdlePartitions()
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}

HRESULT VyrQelPartitionHexMesherADP::ResetIdlePartitions(VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: surface mesh checks");
}
