#include "VyrQelMsbMeshableVol.h"

#include "VyrCell.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbVolAnalysis.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

VyrQelMsbMeshableVol::VyrQelMsbMeshableVol(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                           unsigned char respectTopology, unsigned char userRequest,
                                           unsigned char fastCalculation, double meshSize)
  : _TopManager(topManager), _Region(region), _RespectTopology(respectTopology), _FastCalculation(fastCalculation),
    _UserRequest(userRequest), _MeshSize(meshSize)
{
}

VyrQelMsbMeshableVol::~VyrQelMsbMeshableVol()
{
  _TopManager = nullptr;
  _Region = nullptr;
  delete _IncompatibleDomains;
  _IncompatibleDomains = nullptr;
  _VolumeCell = nullptr;
}

HRESULT VyrQelMsbMeshableVol::InitFromTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

int VyrQelMsbMeshableVol::GetNumberOfLateralDomains() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

void VyrQelMsbMeshableVol::GetLateralDomainFaces(int, VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMeshableVol::SetTopEntFromVyrEnt(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMeshableVol::GetTopEntToControl(VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMeshableVol::AppendTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::RegisterWireEnds(VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::SetValueCache(VyrQelMapPtrToDouble&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::GetValueCache(VyrQelMapPtrToDouble&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::GetShortEdges(double, VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbMeshableVol::CanCollapseEdge(VyrQelTopDomain*, VyrQelTopEdge*, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

void VyrQelMsbMeshableVol::SetPreferred(unsigned char)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

int VyrQelMsbMeshableVol::GetStatus()
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

HRESULT VyrQelMsbMeshableVol::SetVyrEntFromTopEnt()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbMeshableVol::OrientLateralDomains(VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

bool VyrQelMsbMeshableVol::IsIncompatibleDomain(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

HRESULT VyrQelMsbMeshableVol::GetMeshedDomains(VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMeshableVol::ResetWorkMarks()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::MarkSide(VyrQelMsbSideDomain*, VyrQelMsbWorkMark)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::MarkLateralDomain(VyrQelMsbMappedDomain*, unsigned char)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::MarkWire(const VyrQelTopWire*, VyrQelMsbWorkMark)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::MarkWireEnds(const VyrQelTopWire*, VyrQelMsbWorkMark)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

void VyrQelMsbMeshableVol::MarkDomainsOf(const VyrQelArrayOfPtr&, VyrQelMsbWorkMark)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbMeshableVol::PropagateCurrentSide(VyrQelMsbMappedDomain*, VyrQelMapPtrToPtr&, VyrQelHashPTab&, VyrQelArrayOfPtr&, int&)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}
