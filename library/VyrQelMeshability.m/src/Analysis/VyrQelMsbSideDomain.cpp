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

HRESULT VyrQelMsbSideDomain::GetSideThickness(double&, double&, int&, int&, VyrQelTopWire*&, VyrQelTopWire*&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbSideDomain::GetSideThicknessTwoLoops(double&, double&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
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
