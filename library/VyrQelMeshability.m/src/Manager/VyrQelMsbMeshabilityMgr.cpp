#include "VyrQelMsbMeshabilityMgr.h"

unsigned char VyrQelMsbMeshabilityMgr::BoundsIncompatibleInterface(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: interfaces of incompatible techniques");
  return 0;
}

unsigned char VyrQelMsbMeshabilityMgr::IsActiveSourceEdge(const VyrQelTopEdge*, unsigned char) const
{
  VYR_NOT_YET("meshability analysis: sources of swept volumes");
  return 0;
}

unsigned char VyrQelMsbMeshabilityMgr::Apply3DHoleFeature(VyrQelTopSkin&) const
{
  VYR_NOT_YET("meshability analysis: techniques of the volumes");
  return 1;
}

void VyrQelMsbMeshabilityMgr::GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: interfaces of incompatible techniques");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshability(VyrQelListOfTopologicalObject&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: update around changed regions");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityFromTags(const VyrRawCollint&)
{
  return VYR_NOT_YET("meshability analysis: meshability from stored tags");
}

HRESULT VyrQelMsbMeshabilityMgr::SetInterfacesFromTags(const VyrRawCollint&)
{
  return VYR_NOT_YET("meshability analysis: interface states from stored tags");
}

void VyrQelMsbMeshabilityMgr::PrintData() const { VYR_NOT_YET("meshability analysis: dump"); }
