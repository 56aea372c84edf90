#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::BuildTieConstraints()
{
  return VYR_NOT_YET("partition hex: tie constraints");
}

HRESULT VyrQelPartitionHexMesherADP::RecomputeAllTies()
{
  return VYR_NOT_YET("partition hex: tie constraints");
}
