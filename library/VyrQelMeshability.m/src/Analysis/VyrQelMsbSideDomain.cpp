#include "VyrQelMsbSideDomain.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <numbers>

VyrQelMsbSideDomain::VyrQelMsbSideDomain(double minimumAngle, double maximumAngle, VyrQelTopRegion* region)
  : _Region(region), _MinimumAngle(minimumAngle), _MaximumAngle(maximumAngle)
{
}

VyrQelMsbSideDomain::VyrQelMsbSideDomain(VyrQelTopRegion* region)
  : VyrQelMsbSideDomain(std::numbers::pi * 135.0 / 180.0, std::numbers::pi * 210.0 / 180.0, region)
{
}

VyrQelMsbSideDomain::VyrQelMsbSideDomain(const VyrQelMsbSideDomain& other)
  : _Region(other._Region), _MinimumAngle(other._MinimumAngle), _MaximumAngle(other._MaximumAngle),
    _ExamineOnce(other._ExamineOnce), _AreaRule(other._AreaRule), _AreaRatio(other._AreaRatio)
{
  VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelMsbSideDomain::~VyrQelMsbSideDomain()
{
  for (void* wire : _Sides1D)
    delete static_cast<VyrQelTopWire*>(wire);
  for (void* wire : _CandidateSides)
    delete static_cast<VyrQelTopWire*>(wire);
}

HRESULT VyrQelMsbSideDomain::AllocateData(int)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Init(VyrQelTopDomain*, const VyrQelListOfTopologicalObject*, VyrQelMapPtrToDouble&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::InitWithExclusion(VyrQelTopDomain*, const VyrQelListOfTopologicalObject*, VyrQelMapPtrToDouble&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::SetFaceAndExtend(VyrQelTopDomain*, VyrQelMapPtrToDouble&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::SetFaceAndExtendAll(VyrQelTopDomain*, const VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::SetFaces(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::SetFacesFromVyrFaces(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::AddFace(VyrQelTopDomain*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::AddFace(VyrQelTopDomain*, VyrQelMapPtrToDouble&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::BuildEdgeTables()
{
  VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::BuildVertexTable()
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::BuildCells()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::CheckForConcaveEdge(VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbSideDomain::BoundedByConcaveEdge(double, VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasExteriorEdgeAbove(double, VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

double VyrQelMsbSideDomain::GetMaxExteriorMatAngle(VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

HRESULT VyrQelMsbSideDomain::GetInternalMatAngleRange(double&, double&, VyrQelMapPtrToDouble&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbSideDomain::HasInternalEdgeBelow(double, VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasInternalEdgeOutside(double, double, VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbSideDomain::GetWorstMatAngle(const VyrQelListOfTopologicalObject&, double&, VyrQelMapPtrToDouble&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

int VyrQelMsbSideDomain::GetNumberOfDomains() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

VyrQelListOfTopologicalObject* VyrQelMsbSideDomain::GetEdgeList()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelHashPTab* VyrQelMsbSideDomain::GetEdgeTable()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

int VyrQelMsbSideDomain::GetNumberOfFaces() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

int VyrQelMsbSideDomain::GetNumberEdges() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

int VyrQelMsbSideDomain::NumExteriorEdges() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

bool VyrQelMsbSideDomain::IsIn(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::SameFaces(const VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::IsInSide(VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::ExteriorEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::IsEdgeOfSide(VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::IsFirstExteriorEdge(const VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::TouchesEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasVertex(const VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

void VyrQelMsbSideDomain::CollectExteriorVertices(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelTopDomain* VyrQelMsbSideDomain::GetDomainInSide(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelTopDomain* VyrQelMsbSideDomain::GetDomainNotInSide(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

unsigned char VyrQelMsbSideDomain::GetDomainOrientation(const VyrQelTopDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

VyrQelTopEdgeUse* VyrQelMsbSideDomain::GetOtherEdgeUse(VyrQelTopEdgeUse*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

bool VyrQelMsbSideDomain::CommonEdge(const VyrQelMsbSideDomain*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbSideDomain::GetInternalEdges(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbSideDomain::HasInternalEdges()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasSharedDomain() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::AllDomainsShared() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::IsMixedInterface() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasIsolatedVertex() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasFreeEdgeEnd()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

void VyrQelMsbSideDomain::GetCommonEdges(VyrQelTopDomain*, VyrQelTopDomain*, VyrQelTopDomainContour*, VyrQelTopEdgeUse*, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::GetEdgesWithNgbr(VyrQelTopDomainContour*, VyrQelTopDomain*, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::GetSideNormal(VyrQelTopEdge*, double, double, double /*normal*/[3]) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbSideDomain::CheckLoopNormals()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::IsFlatRing()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::IsFlatRingCached()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbSideDomain::GetSideThickness(double&, double&, int&, int&, VyrQelTopWire*&, VyrQelTopWire*&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::GetSideThicknessTwoLoops(double&, double&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::BuildLoops()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::SetHasNonManifoldVertex()
{
  VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelTopEdge* VyrQelMsbSideDomain::GetNextExteriorEdge(VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelTopEdge* VyrQelMsbSideDomain::GetNextExteriorEdge(VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbSideDomain::CreateExteriorClosedWire(VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbSideDomain::CreateWire(const VyrQelListOfTopologicalObject&, int, int)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

std::vector<unsigned char>* VyrQelMsbSideDomain::GetConvexCornersOneLoop(double, int&, std::vector<double>&, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

HRESULT VyrQelMsbSideDomain::GetCornerAngle(VyrQelTopVertex*, double&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelTopEdgeUse* VyrQelMsbSideDomain::GetNextEdgeUseOnDomain(VyrQelTopVertex*, VyrQelTopEdgeUse*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelTopEdgeUse* VyrQelMsbSideDomain::GetNextEdgeUse(VyrQelTopVertex*, VyrQelTopEdgeUse*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

std::vector<double>* VyrQelMsbSideDomain::GetExteriorEdgeLength(double&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

void VyrQelMsbSideDomain::GetExteriorEdgesOnSide(const VyrQelMsbSideDomain*, int&, int&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSides(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSides(unsigned char, unsigned char, const VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesOneLoop(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesOneLoop(unsigned char, double, const VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesOneLoop(int&, int&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromCorners(const std::vector<unsigned char>&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesTwoLoops()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFiveEdges()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromShortestSide()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Build1DSidesFromLongestSide()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::ClearSides1D()
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::BuildFiveCornerCandidates()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::AddCandidateSides(const std::vector<unsigned char>&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::SelectNextCandidate()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::RestoreSides()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::ReorderSide0As1()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

VyrQelTopWire* VyrQelMsbSideDomain::CreateWireBetweenSidesTwoLoops()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbSideDomain::BuildMappedDomain(VyrQelTopDomain*)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

bool VyrQelMsbSideDomain::IsStructured()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

VyrQelTopWire* VyrQelMsbSideDomain::Get1DSide(int) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return nullptr;
}

int VyrQelMsbSideDomain::Get1DSideIndex(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

void VyrQelMsbSideDomain::Get1DSideIndices(const VyrQelTopWire*, unsigned char, std::vector<int>&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::Get1DSideLength(int, double&) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

double VyrQelMsbSideDomain::GetSide1DLength(const VyrQelTopWire*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

HRESULT VyrQelMsbSideDomain::GetTurningAngle(int, double&) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

int VyrQelMsbSideDomain::GetOppSideIndex(int) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

void VyrQelMsbSideDomain::GetNgbrSidesIndex(int, int&, int&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

void VyrQelMsbSideDomain::GetCornerVertices(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbSideDomain::IsCornerVertex(const VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasWire(const VyrQelTopWire*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

bool VyrQelMsbSideDomain::HasWireEdges(const VyrQelTopWire*) const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

double VyrQelMsbSideDomain::GetLengthExteriorEdges() const
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}

double VyrQelMsbSideDomain::GetLongestExteriorLoop()
{
  VYR_NOT_YET("meshability analysis: side domains");
  return 0;
}
