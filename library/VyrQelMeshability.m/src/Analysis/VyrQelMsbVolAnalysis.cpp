#include "VyrQelMsbVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"

#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
}

VyrQelMsbVolAnalysis::VyrQelMsbVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                           unsigned char respectTopology)
  : _TopManager(topManager), _Region(region), _LowerAngle(kPi * 135.0 / 180.0), _UpperAngle(kPi * 210.0 / 180.0),
    _MidAngle(kPi * 0.8333333333333334), _SharpAngle(kPi * 0.6666666666666666), _RespectTopology(respectTopology)
{
}

VyrQelMsbVolAnalysis::~VyrQelMsbVolAnalysis()
{
  for (void* side : _Sides)
    delete static_cast<VyrQelMsbSideDomain*>(side);
  _Sides.RemoveAll();
}

HRESULT VyrQelMsbVolAnalysis::BuildSideCells()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::SetTopEntFromVyrEnt(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

int VyrQelMsbVolAnalysis::GetQualityLevel()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

HRESULT VyrQelMsbVolAnalysis::SetMeshedDomains(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideDomain(int) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

int VyrQelMsbVolAnalysis::GetNumberOfDomains() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

bool VyrQelMsbVolAnalysis::HasAtLeastSides(int) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideOfDomain(VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideOfDomains(const VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::GetSideIndexOfEdge(int, VyrQelTopEdge*, int&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

void VyrQelMsbVolAnalysis::GetEdgeUses(VyrQelTopEdge*, VyrQelTopEdgeUse*&, VyrQelTopEdgeUse*&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::GetMaterialAngle(VyrQelTopEdge*, double&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbVolAnalysis::AddMaterialAngles(const VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbVolAnalysis::IsCornerVertex(const VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::IsFirstExteriorEdgeOfSide(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbVolAnalysis::GetCommonExteriorEdges(VyrQelMsbSideDomain*, VyrQelMsbSideDomain*, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbVolAnalysis::MarkSideEdges(VyrQelMsbSideDomain*, VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbVolAnalysis::GetMinMaxMaterialAngle(double&, double&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbVolAnalysis::HasSideWithExteriorEdgeAbove(double)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::HasDistortedSide(double) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::HasSideWithInternalEdgeOutside(double, double)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::HasExteriorEdgeAbove(double)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::HasUnboundedEdge() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbVolAnalysis::CheckDomainHoleAngles(VyrQelTopDomain*, double, unsigned char&, unsigned char&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbVolAnalysis::CheckEdgeAtVertex(VyrQelTopEdge*, VyrQelTopVertex*, VyrQelHashPTab&, VyrQelHashPTab&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbVolAnalysis::CreateSideDomain(VyrQelTopDomain*, const VyrQelListOfTopologicalObject*, int)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::MakeSideDomain(VyrQelTopDomain*, double, double, unsigned char, const VyrQelListOfTopologicalObject*, VyrQelMsbSideDomain*&, int)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelMsbSideDomain* VyrQelMsbVolAnalysis::NewSideDomain(VyrQelTopDomain*, const VyrQelListOfTopologicalObject*, double, double, unsigned char, int)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

HRESULT VyrQelMsbVolAnalysis::RegisterSideDomains(VyrQelMsbSideDomain*, int)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::RebuildDomainSideMap()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::KeepOnlySide(VyrQelMsbSideDomain*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbVolAnalysis::ClearSideDomains()
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::CopySideState(SideState&) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbVolAnalysis::DiscardSideState(SideState&)
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::CollectNeighbourSides(VyrQelMsbSideDomain*, VyrQelArrayOfPtr&, const VyrQelArrayOfPtr*) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::ComputeSideAdjacency()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::AllocateSideAdjacency()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbVolAnalysis::ResetSideAdjacency()
{
  VYR_NOT_YET("meshability analysis: side domains");
}

int VyrQelMsbVolAnalysis::GetSideNeighbourCount(int) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

int VyrQelMsbVolAnalysis::GetOppositeSide(int, int) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

HRESULT VyrQelMsbVolAnalysis::ComputeCornerVertices()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::ComputeSideVertices(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::AttachDomainToSide(VyrQelTopDomain*, double, VyrQelHashPTab&, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::FindSideToAttach(VyrQelTopDomain*, double, int&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::MergeRingSides(unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::SplitSide(int, double, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::SplitSides(double, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::MergeCoplanarSides(unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbVolAnalysis::AbsorbSideIntoNeighbour(VyrQelMsbSideDomain*, double, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbVolAnalysis::IsQuadSide(VyrQelMsbSideDomain*, unsigned char, int&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::IsQuadSideAt(VyrQelMsbSideDomain*, int)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::CheckOppositeSideDistances(VyrQelMsbSideDomain*, const double /*angles*/[4], unsigned char)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::CheckInternalEdgeChains(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::IsMappableSide(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::CanMapSideBetween(VyrQelMsbSideDomain*, VyrQelMsbSideDomain*, VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::MapSideByDomains(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::IsMappableSideDomain(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::OrientSideMappedDomains(VyrQelMsbSideDomain*, VyrQelArrayOfPtr&, VyrQelMapPtrToPtr&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbVolAnalysis::PropagateCurrentSideInSide(VyrQelMsbSideDomain*, VyrQelMsbMappedDomain*, VyrQelMapPtrToPtr&, VyrQelHashPTab&, VyrQelArrayOfPtr&, int&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}
