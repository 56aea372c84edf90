#include "VyrQelMsbMeshabilityMgr.h"

#include "VyrBody.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopSkin.h"

VyrQelMsbMeshabilityMgr::VyrQelMsbMeshabilityMgr(VyrQelTopManager* topManager, unsigned char fastCalculation,
                                                 double targetMeshSize)
  : _TopManager(topManager), _TargetMeshSize(targetMeshSize), _FastCalculation(fastCalculation)
{
}

VyrQelMsbMeshabilityMgr::VyrQelMsbMeshabilityMgr(const VyrBody* body, unsigned char fastCalculation)
  : _Body(body), _FastCalculation(fastCalculation)
{
}

// The topology and support that BuildTopology would hold are released with it; the engine and the
// cache go with their owners.
VyrQelMsbMeshabilityMgr::~VyrQelMsbMeshabilityMgr() = default;

HRESULT VyrQelMsbMeshabilityMgr::BuildTopology(VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::SetRespectTopology(unsigned char)
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ComputeMeshability(unsigned char, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ComputeMeshability(unsigned char, unsigned char)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ComputeMeshabilityFromAttributes(unsigned char&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetMeshabilityAttributes(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetMeshabilityTagsIfNeeded()
{
  return VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::SortRegionsByActiveTechFromTags(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetInterfaceTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityFromTags(const VyrRawCollint&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetInterfacesFromTags(const VyrRawCollint&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyUserTechniques()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyUserTech(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ApplySweepTech(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyFreeUserTech(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::BuildSweepTech(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::BuildSweepTech(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::BuildStructureTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::BuildFreeUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::RemoveUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetActiveTechAsUserTech(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis");
}

VyrQelMsbMeshableVol* VyrQelMsbMeshabilityMgr::GetUserMeshTech(VyrQelTopRegion*) const
{
  VYR_NOT_YET("meshability analysis");
  return nullptr;
}

unsigned char VyrQelMsbMeshabilityMgr::SameActiveSweepTech(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

HRESULT VyrQelMsbMeshabilityMgr::DeleteInactiveUserTech(VyrQelHashPTab&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshability(VyrQelListOfTopologicalObject&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateUnMeshedRegions(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityOfFreeVolumes()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityPartiallyMeshed()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateAfterGlobalMeshDeletion()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetConflictInterfacesFromMesh()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetTopEntFromVyrEnt(VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis");
}

VyrQelMsbMeshableVol* VyrQelMsbMeshabilityMgr::GetActiveMeshTech(VyrQelTopRegion*) const
{
  VYR_NOT_YET("meshability analysis");
  return nullptr;
}

int VyrQelMsbMeshabilityMgr::GetNumberOfVolumes() const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

int VyrQelMsbMeshabilityMgr::NumActiveHexMeshable() const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

unsigned char VyrQelMsbMeshabilityMgr::HasUnmeshableRegion() const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

void VyrQelMsbMeshabilityMgr::GetRegionByActiveTech(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetSweepableVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetMappedVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetMidpointVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetStructuredVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetUnMeshableVolumes(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetActiveSourceDomains(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetActiveSourceEdges(VyrQelListOfTopologicalObject&, unsigned char) const
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetActiveSourceDomainsAndDepndRgns(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrQelListOfTopologicalObject&, VyrListPtrVyrCell&, VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetSourceTargetDomains(VyrListPtrVyrCell&, VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetSwpSrcTgtDomains(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetSwpSrcTgtDomains(VyrQelTopRegion*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetIncompatibleInterfaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetIncompatibleInterfaces(VyrListPtrVyrCell&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

unsigned char VyrQelMsbMeshabilityMgr::BoundsIncompatibleInterface(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

HRESULT VyrQelMsbMeshabilityMgr::GetNonHexDomains(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetRegionsToKeep2DMesh(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetLateralCorners(VyrQelTopDomain*, VyrQelListOfTopologicalObject&, VyrQelMsbSweepVol*&) const
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetMeshPattern(VyrQelTopDomain*, unsigned char&, unsigned char&, unsigned char&, unsigned char&, int&) const
{
  return VYR_NOT_YET("meshability analysis");
}

unsigned char VyrQelMsbMeshabilityMgr::ConsistentSurfaceMesh(VyrQelTopDomain*, unsigned char, unsigned char&, unsigned char&, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

void VyrQelMsbMeshabilityMgr::GetCollapsableShortEdges(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::GetHexVolsShortMergableEdges(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis");
}

VyrQelListOfTopologicalObject* VyrQelMsbMeshabilityMgr::GetCycLateralSrcDomains() const
{
  VYR_NOT_YET("meshability analysis");
  return nullptr;
}

unsigned char VyrQelMsbMeshabilityMgr::Apply3DHoleFeature(VyrQelTopSkin&) const
{
  VYR_NOT_YET("meshability analysis: techniques of the volumes");
  return 1;
}

void VyrQelMsbMeshabilityMgr::PrintData() const
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetMeshableVolSortedByMeshing(VyrQelListOfTopologicalObject&, VyrQelArrayOfPtr&, VyrQelArrayOfPtr&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetMeshableVolSortedByMeshing(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&, unsigned char, int&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetStFaces(VyrQelListOfTopologicalObject&, VyrQelStListOfObjects&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetFEFaces(VyrQelListOfTopologicalObject&, VyrQelListOfFEEntities&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetActiveSourceStFacesAndDepndVols(VyrQelTopRegion*, VyrQelStListOfObjects&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::GetActiveSourceFEFacesAndDepndVols(VyrQelTopRegion*, VyrQelListOfFEEntities&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis");
}

unsigned char VyrQelMsbMeshabilityMgr::IsActiveSourceEdge(const VyrQelTopEdge*, unsigned char) const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

unsigned char VyrQelMsbMeshabilityMgr::IsActiveSourceEdge(VyrQelTopEdge*, VyrListPtrVyrCell&, unsigned char) const
{
  VYR_NOT_YET("meshability analysis");
  return 0;
}

HRESULT VyrQelMsbMeshabilityMgr::SetMeshabilityAttributes()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetActiveSourceEdges() const
{
  return VYR_NOT_YET("meshability analysis");
}

void VyrQelMsbMeshabilityMgr::ClearActiveSourceEdges() const
{
  VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs()
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs(VyrQelTopRegion*)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetModifiedBndr(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis");
}

HRESULT VyrQelMsbMeshabilityMgr::SetModifiedBndr(VyrQelTopDomain*)
{
  return VYR_NOT_YET("meshability analysis");
}
