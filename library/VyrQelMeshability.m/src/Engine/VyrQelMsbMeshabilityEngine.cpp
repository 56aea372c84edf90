#include "VyrQelMsbMeshabilityEngine.h"

#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"

VyrQelMsbMeshabilityEngine::VyrQelMsbMeshabilityEngine(unsigned char fastCalculation, double targetMeshSize)
  : _FastCalculation(fastCalculation), _TargetMeshSize(targetMeshSize)
{
}

VyrQelMsbMeshabilityEngine::~VyrQelMsbMeshabilityEngine()
{
  _TopManager = nullptr;
  for (void* record : _Records)
    delete static_cast<VyrQelMsbRegionMeshability*>(record);
  for (void* interface : _Interfaces)
    delete static_cast<VyrQelMsbInterface*>(interface);
}

HRESULT VyrQelMsbMeshabilityEngine::GetMeshabilityAttributes(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ReadTags(const VyrRawCollint&, int)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::SortRegionsByActiveTechFromTags(const VyrRawCollint&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::UpdateMeshabilityFromTags(const VyrRawCollint&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetInterfaceTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::SetInterfacesFromTags(const VyrRawCollint&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::UpdateMeshability(VyrQelListOfTopologicalObject&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::UpdateUnMeshedRegions(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ApplyUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ApplyUserTechniques()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::ApplyFreeUserTech(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::BuildSweepTech(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::BuildSweepTech(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::BuildStructureTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::BuildFreeUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::RemoveUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::SetActiveTechAsUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbMeshabilityEngine::SameActiveSweepTech(VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbMeshabilityEngine::DeleteInactiveUserTech(VyrQelHashPTab&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::SetTopEntFromVyrEnt(VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbMeshabilityEngine::MarkConflictFromMesh(VyrQelTopDomain*)
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbMeshabilityEngine::UpdateAfterGlobalMeshDeletion()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbMeshabilityEngine::ConsistentSurfaceMesh(VyrQelTopDomain*, unsigned char, unsigned char&, unsigned char&, unsigned char&)
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbMeshabilityEngine::BuildIncompatibleEdgeSet()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbMeshabilityEngine::BoundsIncompatibleInterface(const VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbMeshabilityEngine::RemoveRecords(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::UnregisterInterface(VyrQelMsbRegionMeshability*, VyrQelMsbInterface*)
{
  VYR_NOT_YET("meshability analysis: computation");
}

VyrQelMsbMeshableVol* VyrQelMsbMeshabilityEngine::GetActiveMeshTech(VyrQelTopRegion*) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbMeshabilityEngine::GetUserMeshTech(VyrQelTopRegion*) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

int VyrQelMsbMeshabilityEngine::NumActiveHexMeshable() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return 0;
}

bool VyrQelMsbMeshabilityEngine::HasUnmeshableRegion() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

void VyrQelMsbMeshabilityEngine::GetRegionByActiveTech(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetSweepableVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetMappedVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetMidpointVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetStructuredVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetUnMeshableVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetMeshableVolSortedByMeshing(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetMeshableVolSortedByMeshing(VyrQelListOfTopologicalObject&, VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetActiveSourceDomains(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetActiveSourceEdges(VyrQelListOfTopologicalObject&, unsigned char) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbMeshabilityEngine::IsActiveSourceEdge(VyrQelTopEdge*, VyrListPtrVyrCell&, unsigned char) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbMeshabilityEngine::GetActiveSourceDomainsAndDepndRgns(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetRegionsToKeep2DMesh(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetSwpSrcTgtDomains(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetSwpSrcTgtDomains(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrListPtrVyrCell&, VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrQelListOfTopologicalObject&, VyrListPtrVyrCell&, VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetMeshPattern(VyrQelTopDomain*, unsigned char&, unsigned char&, unsigned char&, unsigned char&, int&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetLateralCorners(VyrQelTopDomain*, VyrQelListOfTopologicalObject&, VyrQelMsbSweepVol*&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetIncompatibleInterfaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetIncompatibleInterfaces(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetCollapsableShortEdges(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::GetHexVolsShortMergableEdges(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetNonHexDomains(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbMeshabilityEngine::GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::PrintData() const
{
  VYR_NOT_YET("meshability analysis: computation");
}

VyrQelMsbRegionMeshability* VyrQelMsbMeshabilityEngine::GetOrCreateRecord(VyrQelTopRegion*)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbRegionMeshability* VyrQelMsbMeshabilityEngine::GetRecord(VyrQelTopRegion*) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

void VyrQelMsbMeshabilityEngine::GetUncomputedRegions(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbMeshabilityEngine::CollectComputedVolumes(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: computation");
}
