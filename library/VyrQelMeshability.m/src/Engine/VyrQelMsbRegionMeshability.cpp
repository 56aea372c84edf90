#include "VyrQelMsbRegionMeshability.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"

VyrQelMsbRegionMeshability::VyrQelMsbRegionMeshability(VyrQelTopRegion* region, unsigned char fastComputation,
                                                       double meshSize, unsigned char respectTopology)
  : _Region(region), _FastComputation(fastComputation), _MeshSize(meshSize), _Interfaces(8),
    _RespectTopology(respectTopology)
{
}

VyrQelMsbRegionMeshability::~VyrQelMsbRegionMeshability()
{
  _Region = nullptr;
  for (void* technique : _Candidates)
    delete static_cast<VyrQelMsbMeshableVol*>(technique);
  if (_OwnsUserTechnique)
    delete _UserTechnique;
}

void VyrQelMsbRegionMeshability::ResetBuildCounter()
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbRegionMeshability::Reset()
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbRegionMeshability::SetFree(unsigned char)
{
  VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbRegionMeshability::MarkFailed()
{
  VYR_NOT_YET("meshability analysis: computation");
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetActiveTechnique() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetSavedTechnique() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

HRESULT VyrQelMsbRegionMeshability::SetSavedTechnique(VyrQelMsbMeshableVol*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::SetActiveTechnique(VyrQelMsbMeshableVol*, VyrQelHashPTab&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::SetActiveIndex(int, VyrQelHashPTab&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbRegionMeshability::KeepOnlyActive()
{
  VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbRegionMeshability::IsFree() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

bool VyrQelMsbRegionMeshability::IsSweep() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

bool VyrQelMsbRegionMeshability::IsMapped() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

bool VyrQelMsbRegionMeshability::IsMidpoint() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

void VyrQelMsbRegionMeshability::RegisterWireEnds(VyrQelHashPTab&, unsigned char) const
{
  VYR_NOT_YET("meshability analysis: computation");
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::TryTechnique(VyrQelMsbTechKind, VyrQelHashPTab&, VyrQelMapPtrToDouble&, unsigned char, unsigned char)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::ComputeActiveTechnique(VyrQelHashPTab&, unsigned char, unsigned char)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::GetNextTechnique(VyrQelMsbMeshableVol*, VyrQelHashPTab&)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::BuildSweepFromSource(VyrQelMsbMeshableVol*, VyrQelMsbSideDomain*, VyrQelHashPTab&)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::BuildTechniqueFromTags(const VyrRawCollint&, int&, VyrQelMsbTechKind, VyrQelHashPTab&)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

HRESULT VyrQelMsbRegionMeshability::RestoreFromTags(VyrQelMsbTechKind, const VyrRawCollint&, int&, VyrQelHashPTab&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::AppendTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::BuildStructuredUserTechnique(VyrQelMapPtrToPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::BuildSweepUserTechnique(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, unsigned char&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::BuildSweepUserTechnique(const VyrQelListOfTopologicalObject&, unsigned char&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::ApplyUserTechnique(VyrQelHashPTab&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbRegionMeshability::RemoveUserTechnique()
{
  VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::ClearUserTechnique()
{
  return VYR_NOT_YET("meshability analysis: computation");
}

void VyrQelMsbRegionMeshability::SetActiveAsUserTechnique()
{
  VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbRegionMeshability::HasUserTechnique() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

bool VyrQelMsbRegionMeshability::IsSameActiveSweep(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbRegionMeshability::AddInterface(VyrQelMsbInterface*)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

VyrQelMsbInterface* VyrQelMsbRegionMeshability::FindInterface(const VyrQelMsbRegionMeshability*, const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}

void VyrQelMsbRegionMeshability::RestoreInterfaceStates()
{
  VYR_NOT_YET("meshability analysis: computation");
}

int VyrQelMsbRegionMeshability::CountConflictInterfaces() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return 0;
}

int VyrQelMsbRegionMeshability::CountPreviousConflictInterfaces() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return 0;
}

bool VyrQelMsbRegionMeshability::HasNoBlockingDependency() const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

HRESULT VyrQelMsbRegionMeshability::AppendDependents(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

HRESULT VyrQelMsbRegionMeshability::AppendIndependentNeighbours(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: computation");
}

bool VyrQelMsbRegionMeshability::FindSourceCycle(unsigned char&) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

bool VyrQelMsbRegionMeshability::CheckSurfaceMeshSide(VyrQelTopDomain*, unsigned char, unsigned char&, unsigned char&, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis: computation");
  return false;
}

VyrQelMsbMeshableVol* VyrQelMsbRegionMeshability::FindCompatibleCandidate(VyrQelMsbPendingEntry&, int&)
{
  VYR_NOT_YET("meshability analysis: computation");
  return nullptr;
}
