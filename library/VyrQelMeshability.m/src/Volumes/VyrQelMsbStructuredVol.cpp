#include "VyrQelMsbStructuredVol.h"

#include "VyrIQelStPartition.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"

#include <numbers>
#include "VyrQelTopWire.h"

VyrQelMsbStructuredVol::VyrQelMsbStructuredVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                               unsigned char respectTopology, unsigned char userRequest,
                                               unsigned char fastCalculation, double meshSize)
  : VyrQelMsbMeshableVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize),
    _Analysis(std::make_unique<VyrQelMsbStructuredVolAnalysis>(topManager, region, respectTopology)),
    _LowerAngle(std::numbers::pi * 135.0 / 180.0), _UpperAngle(std::numbers::pi * 210.0 / 180.0)
{
  _Analysis->SetAngleLimits(_LowerAngle, _UpperAngle);
}

VyrQelMsbStructuredVol::~VyrQelMsbStructuredVol()
{
  for (void* side : _Sides)
    delete static_cast<VyrQelMsbStructuredSide*>(side);
  for (void* wire : _EdgeWires)
    delete static_cast<VyrQelTopWire*>(wire);
  for (void* wire : _GuideWires)
    delete static_cast<VyrQelTopWire*>(wire);
}

HRESULT VyrQelMsbStructuredVol::InitFromTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::Compute(VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

int VyrQelMsbStructuredVol::GetNumberOfLateralDomains() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

void VyrQelMsbStructuredVol::GetLateralDomainFaces(int, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::SetTopEntFromVyrEnt(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::AppendTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbStructuredVol::RegisterWireEnds(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbStructuredVol::GetShortEdges(double, VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbStructuredVol::CanCollapseEdge(VyrQelTopDomain*, VyrQelTopEdge*, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

void VyrQelMsbStructuredVol::SetPreferred(unsigned char)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::SetVyrEntFromTopEnt()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

int VyrQelMsbStructuredVol::GetNumberOfSides() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

int VyrQelMsbStructuredVol::GetNumberOfEdgeWires() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

int VyrQelMsbStructuredVol::GetNumberOfCornerVertices() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

void VyrQelMsbStructuredVol::AddCachedValues(const VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbStructuredVol::CopyCachedValues(VyrQelMapPtrToDouble&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::GetSide(int) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbStructuredVol::GetEdgeWire(int) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelTopVertex* VyrQelMsbStructuredVol::GetCornerVertex(int) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

HRESULT VyrQelMsbStructuredVol::GetEdgeWirePartitions(VyrQelArrayOfPtr&, int*) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::GetSidePartitions(VyrQelArrayOfPtr&, int*, VyrQelArrayOfPtr&, int*) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

int VyrQelMsbStructuredVol::GetNumberOfSideDomains() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

void VyrQelMsbStructuredVol::GetFaceDomainCorners(const VyrQelTopDomain*, VyrQelListOfTopologicalObject*) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbStructuredVol::GetCornersOfSidesWithFace(const VyrQelTopDomain*, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbStructuredVol::MatchNeighbourSides(const VyrQelTopDomain*, VyrQelMsbStructuredSide*) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::CheckSidesOfDomain(const VyrQelTopWire*, VyrQelArrayOfPtr&) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbStructuredVol::SetAnalysis(VyrQelMsbStructuredVolAnalysis*)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::GetFacePattern(const VyrQelTopDomain*, unsigned char&, unsigned char&, int&) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::SkipTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::BuildSides(VyrQelHashPTab*, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildStructuredSide(VyrQelMsbSideDomain*, int, VyrQelHashPTab*, unsigned char)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideWithGuides(VyrQelMsbSideDomain*, VyrQelHashPTab*)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromFaces(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromAnalysis(VyrQelMsbSideDomain*, int)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideByFaces(VyrQelMsbSideDomain*, int)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromNeighbourDomains(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildMidpointSideFromAnalysis(VyrQelMsbSideDomain*, int)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

VyrQelMsbStructuredSide* VyrQelMsbStructuredVol::BuildSideFromFaceGroups(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

HRESULT VyrQelMsbStructuredVol::BuildFaceGroupDomains(VyrQelMsbSideDomain*, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

VyrQelMsbMappedDomain* VyrQelMsbStructuredVol::BuildMappedDomainOnFaces(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

void VyrQelMsbStructuredVol::AddAdjacentSideFaces(VyrQelMsbSideDomain*, VyrQelTopDomain*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbStructuredVol::CheckSideDomains(VyrQelMsbSideDomain*, const VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

HRESULT VyrQelMsbStructuredVol::SetSideWires(VyrQelMsbStructuredSide*, VyrQelMsbSideDomain*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::GetSideWiresAndCorners(VyrQelMsbSideDomain*, VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::CollectWireCorners(const VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::OrderSideWires(VyrQelArrayOfPtr&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::CheckWireOrientation(VyrQelMsbStructuredSide*, const VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::CheckWireOrientation(const VyrQelArrayOfPtr&, const VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::CheckCornerOrientation(const VyrQelTopWire*, const VyrQelTopWire*, const VyrQelTopVertex*, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::FindSideGuides(VyrQelMsbSideDomain*, VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::FindGuidesBetween(VyrQelMsbSideDomain*, VyrQelTopWire*, VyrQelTopWire*, VyrQelTopWire*, VyrQelTopWire*, VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::ResolveGuideConflicts()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::ResolveNeighbourGuides()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbStructuredVol::ResolveEndGuide()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}
