#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::MeshWithStructuredTech(VyrQelMsbStructuredVol*, int, VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: meshing one volume by its technique");
}

HRESULT VyrQelPartitionHexMesherADP::MeshWithSweepTech(VyrQelMsbSweepVol*, const VyrQelPHMIntproSweepVol*, int, VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: meshing one volume by its technique");
}

HRESULT VyrQelPartitionHexMesherADP::MeshWithFreeTech(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: meshing one volume by its technique");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh2D(VyrQelStListOfPartitions&, const VyrQelPHMIntproSweepVol*, VyrQelArrayOfPtr&, unsigned char, unsigned char, unsigned char, unsigned char, unsigned char, VyrQelHashPTab&)
{
  return VYR_NOT_YET("partition hex: meshing one volume by its technique");
}

HRESULT VyrQelPartitionHexMesherADP::ReleaseMeshAtIncompatibilities(const VyrQelTopRegion*)
{
  return VYR_NOT_YET("partition hex: meshing one volume by its technique");
}

HRESULT VyrQelPartitionHexMesherADP::IdentityPartition1DBndrFreeRegions(VyrQelArrayOfPtr&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("partition hex: meshing one volume by its technique");
}
