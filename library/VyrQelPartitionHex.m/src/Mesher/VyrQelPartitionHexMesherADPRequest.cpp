#include "VyrQelPartitionHexMesherADP.h"

#include "VyrIQelTopology.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelTopManager.h"

HRESULT VyrQelPartitionHexMesherADP::Remove()
{
  if (_MeshabilityMgr)
  {
    VyrIQelTopology* topology = GetTopology();
    if (VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr)
      manager->SetMeshabilityMgr(nullptr);
    delete _MeshabilityMgr;
    _MeshabilityMgr = nullptr;
  }
  return VyrQelExtIRulesMesher::Remove();
}

HRESULT VyrQelPartitionHexMesherADP::Check(VyrIQelMeshPart*)
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh(VyrIQelMeshPart*)
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::LoadInitTopology()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::LoadStreamedTopology()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::BuildSupport(unsigned char, unsigned char)
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::GlobalMesh()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::GlobalUnMesh()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::Initialize()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::RewireMeshSpecsStudio()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::InitializeStudio()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::ReplayMeshSpecs()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshabilityFromVyr(VyrIQelMeshPart*)
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::SetMeshabilityMgr()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

bool VyrQelPartitionHexMesherADP::HasQuadraticTet()
{
  VYR_NOT_YET("partition hex: mesher request");
  return false;
}

HRESULT VyrQelPartitionHexMesherADP::GetUnMeshedRegions(VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::GetNgbrMeshedFreeRegions(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::IdentifyPartitionsWithDistribution()
{
  return VYR_NOT_YET("partition hex: mesher request");
}

void VyrQelPartitionHexMesherADP::ActivateAllDiscreteReps() const
{
  VYR_NOT_YET("partition hex: mesher request");
}

HRESULT VyrQelPartitionHexMesherADP::SetUndoRedoMeshability(VyrRawCollint&, VyrRawCollint&, VyrRawCollint&, VyrRawCollint&) const
{
  return VYR_NOT_YET("partition hex: mesher request");
}
