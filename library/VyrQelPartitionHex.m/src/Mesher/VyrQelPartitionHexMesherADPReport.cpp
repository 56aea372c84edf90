#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::GetMeshReport(VyrUnicodeString&, int&, int&)
{
  return VYR_NOT_YET("partition hex: errors and report");
}

HRESULT VyrQelPartitionHexMesherADP::PostErrors()
{
  return VYR_NOT_YET("partition hex: errors and report");
}

HRESULT VyrQelPartitionHexMesherADP::DumpStatistics(int)
{
  return VYR_NOT_YET("partition hex: errors and report");
}

void VyrQelPartitionHexMesherADP::PrintFreeMeshingResults(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("partition hex: errors and report");
}

void VyrQelPartitionHexMesherADP::PrintHexMeshingResults(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("partition hex: errors and report");
}
