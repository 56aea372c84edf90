#include "VyrQelPartitionHexMesherADP.h"

HRESULT VyrQelPartitionHexMesherADP::AddDefaultRulesForMappedMeshing()
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::ExecuteTopRecognitionRulesForFreeTech(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::ExecuteTopRecognitionRulesForSweepTech(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::SetMeshingRulesForFreeTech(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::SetMeshingRulesForSweepTech(VyrQelStListOfPartitions&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::RemoveLocalMeshingRules(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::RemoveRulesForTopoConstruction()
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::RemoveRulesAndSpecsBeforeMeshing()
{
  return VYR_NOT_YET("partition hex: mesher rules");
}

HRESULT VyrQelPartitionHexMesherADP::UpdateFaceCaptureSpecs(VyrQelArrayOfPtr&) const
{
  return VYR_NOT_YET("partition hex: mesher rules");
}
