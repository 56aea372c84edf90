#include "VyrQelMsbSweepVol.h"

#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopWire.h"
#include "VyrQelMsbMappedDomain.h"

VyrQelMsbSweepVol::VyrQelMsbSweepVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                     unsigned char respectTopology, unsigned char userRequest,
                                     unsigned char fastCalculation, double meshSize)
  : VyrQelMsbMeshableVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize),
    _Analysis(std::make_unique<VyrQelMsbSweepVolAnalysis>(topManager, region, respectTopology))
{
  _Kind = VyrQelMsbTechKind::Sweep;
}

VyrQelMsbSweepVol::~VyrQelMsbSweepVol()
{
  for (void* domain : _LateralDomains)
    delete static_cast<VyrQelMsbMappedDomain*>(domain);
  for (void* wire : _Guides)
    delete static_cast<VyrQelTopWire*>(wire);
}

HRESULT VyrQelMsbSweepVol::InitFromTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::Compute(VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::Compute()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

int VyrQelMsbSweepVol::GetNumberOfLateralDomains() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

void VyrQelMsbSweepVol::GetLateralDomainFaces(int, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::SetTopEntFromVyrEnt(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::AppendTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVol::RegisterWireEnds(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVol::CanCollapseEdge(VyrQelTopDomain*, VyrQelTopEdge*, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

int VyrQelMsbSweepVol::GetStatus()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

HRESULT VyrQelMsbSweepVol::SetVyrEntFromTopEnt()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVol::AddCachedValues(const VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVol::CopyCachedValues(VyrQelMapPtrToDouble&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::ComputeWithSourceTarget(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, VyrQelHashPTab*, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::ComputeWithSource(const VyrQelListOfTopologicalObject&, VyrQelHashPTab*, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::ComputeFromSweepVol(VyrQelMsbSweepVol*, VyrQelMsbSideDomain*, VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::FinishCompute(VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::ComputeRevolutionData()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::MarkSideWork()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::SkipTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

VyrQelMsbSideDomain* VyrQelMsbSweepVol::GetSourceSide() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

VyrQelMsbSideDomain* VyrQelMsbSweepVol::GetTargetSide() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

int VyrQelMsbSweepVol::GetSourceSideIndex() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

int VyrQelMsbSweepVol::GetTargetSideIndex() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVol::GetSourceSideFaces() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVol::GetTargetSideFaces() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

bool VyrQelMsbSweepVol::IsSourceFace(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVol::IsTargetFace(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVol::IsSourceVertex(const VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVol::IsLateralDomain(VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

VyrQelMsbMappedDomain* VyrQelMsbSweepVol::GetLateralDomainOfFace(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

void VyrQelMsbSweepVol::GetLateralSideFaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVol::GetLateralSideEnts(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVol::GetLateralCorners(const VyrQelTopDomain*, VyrQelListOfTopologicalObject&, unsigned char) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVol::GetLateralSideOfEdge(VyrQelTopDomain*, VyrQelTopEdge*, int&) const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

HRESULT VyrQelMsbSweepVol::GetDependentSides(VyrQelArrayOfPtr&) const
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVol::GetMinMaxThickness(double&, double&) const
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}
