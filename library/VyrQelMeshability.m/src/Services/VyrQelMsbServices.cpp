#include "VyrQelMsbServices.h"

#include "VyrCell.h"
#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologicalObject.h"

VyrQelTopWire* VyrQelMsbServices::BuildWire(const VyrQelTopWire*, const VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbServices::BuildWire(const VyrQelTopVertex*, VyrQelTopEdge*, const VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbServices::BuildClosedWire(const VyrQelTopWire*, const VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbServices::GetOrientedWire(VyrQelTopWire*, const VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbServices::GetExternalWire(const VyrQelTopWire*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbServices::GetTopWireFromVyrEdges(VyrQelTopManager*, VyrQelPath*, const VyrListPtrVyrCell&)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbServices::BuildWireFromTags(VyrQelTopManager*, const VyrRawCollint&, int&)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

HRESULT VyrQelMsbServices::IncrementWireMeshabilityTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

bool VyrQelMsbServices::SameWire(const VyrQelTopWire*, const VyrQelTopWire*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

double VyrQelMsbServices::GetWireLength(const VyrQelTopWire*, const VyrQelTopVertex*, const VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: services");
  return 0;
}

void VyrQelMsbServices::GetClosestVertices(const VyrQelTopWire*, const VyrQelTopWire*, VyrQelTopVertex*&, VyrQelTopVertex*&)
{
  VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetClosestPointOnEdge(const VyrQelTopWire*, const double /*point*/[3], VyrQelTopEdge*&, double&, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetClosestPointOnEdge(const VyrQelTopWire*, const VyrQelTopVertex*, VyrQelTopEdge*&, double&, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

VyrQelTopEdge* VyrQelMsbServices::GetStartEdgeFromWire(VyrQelTopDomain*, const VyrQelTopWire*, VyrQelTopVertex*&)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

void VyrQelMsbServices::GetComponents(VyrQelTopEdge*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetConnectedEdges(VyrQelTopVertex*, VyrQelTopRegion*, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

VyrQelTopEdgeUse* VyrQelMsbServices::GetEdgeUse(VyrQelTopVertex*, VyrQelTopFace*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

void VyrQelMsbServices::GetEdgeUse(VyrQelTopEdge*, VyrQelTopRegion*, VyrQelTopEdgeUse*&, VyrQelTopEdgeUse*&)
{
  VYR_NOT_YET("meshability analysis: services");
}

void VyrQelMsbServices::GetRegions(VyrQelTopEdge*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

VyrQelTopRegion* VyrQelMsbServices::GetOtherRegion(VyrQelTopDomain*, const VyrQelTopRegion*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

int VyrQelMsbServices::GetNumSharedDomains(VyrQelTopRegion*)
{
  VYR_NOT_YET("meshability analysis: services");
  return 0;
}

HRESULT VyrQelMsbServices::GetSharedEdgesByDomains(VyrQelTopEdge*, VyrQelTopRegion*, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetManifoldBndrEdges(VyrQelTopRegion*, const VyrQelHashPTab*, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

bool VyrQelMsbServices::BoundExteriorDomainsOnly(VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

void VyrQelMsbServices::GetSmallEdges(VyrQelTopDomain*, double, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetNgbrDomConsistentVol(VyrQelTopDomain*, VyrQelTopRegion*, VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetDomainsWithFaceCaptureSpecs(VyrQelTopRegion*, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetTopDomainsFromVyrFaces(VyrQelTopManager*, VyrQelPath*, const VyrListPtrVyrCell&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetAllTopologicalObjectsFromVolume(VyrQelTopManager*, VyrQelPath*, VyrCell*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetAllVolumesFromTopologicalObject(VyrQelTopologicalObject*, VyrListPtrVyrCell&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

VyrQelListOfTopologicalObject* VyrQelMsbServices::GetSweepSourceSide(VyrQelMsbMeshableVol*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelListOfTopologicalObject* VyrQelMsbServices::GetSweepTargetSide(VyrQelMsbMeshableVol*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

void VyrQelMsbServices::GetSweepLateralSidesDomains(VyrQelMsbMeshableVol*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

void VyrQelMsbServices::GetSweepLateralSideEnts(VyrQelMsbMeshableVol*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

void VyrQelMsbServices::GetSingleEdgeGuides(VyrQelMsbMeshableVol*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetCornerAngle(VyrQelTopVertex*, VyrQelTopEdgeUse*, VyrQelTopEdgeUse*, VyrQelTopRegion*, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetDomainCornerAngle(VyrQelTopVertex*, VyrQelTopDomain*, VyrQelTopRegion*, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetFaceCornerAngle(VyrQelTopVertex*, VyrQelTopFace*, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetMaterialAngle(VyrQelTopEdge*, VyrQelTopRegion*, double&, VyrQelMapPtrToDouble&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetMatDir(VyrQelTopEdgeUse*, VyrQelTopRegion*, double, double /*direction*/[3])
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetMatDir(VyrQelTopVertex*, VyrQelTopEdgeUse*, VyrQelTopRegion*, double /*direction*/[3])
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetTangent(VyrQelTopVertex*, VyrQelTopEdge*, double /*tangent*/[3])
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::ComputeCosAngles(VyrQelTopVertex*, VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopEdge*, double&, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetFaceNormal(VyrQelTopVertex*, VyrQelTopEdgeUse*, VyrQelTopVolume*, double /*normal*/[3])
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetAverageDomainNormal(VyrQelTopVertex*, VyrQelTopRegion*, double /*normal*/[3])
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetTurningAngle(const VyrQelTopWire*, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetSurfCurvatureNormalToEdge(VyrQelTopEdgeUse*, VyrQelTopRegion*, double, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetSurfPrincipalCurvatures(VyrQelTopFace*, VyrQelTopEdge*, double, double&, double&, VyrMathVector&, VyrMathVector&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

bool VyrQelMsbServices::SimilarRevolutionData(const double /*firstAxis*/[3], const double /*firstPoint*/[3], const double /*secondAxis*/[3], const double /*secondPoint*/[3], double, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

bool VyrQelMsbServices::IsMeshed(VyrQelTopRegion*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

bool VyrQelMsbServices::IsTetPyrMeshed(VyrQelTopRegion*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

bool VyrQelMsbServices::IsMeshed2D(VyrQelTopDomain*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

bool VyrQelMsbServices::IsMapMeshPattern2D(VyrIQelStPartition*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

bool VyrQelMsbServices::IsMapMeshPattern2D(VyrQelTopDomain*)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

bool VyrQelMsbServices::IsMidpointMeshPattern2D(VyrQelTopDomain*, int)
{
  VYR_NOT_YET("meshability analysis: services");
  return false;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomain(const VyrQelListOfTopologicalObject&, VyrQelTopRegion*, VyrQelTopWire*, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomain(VyrQelTopDomain*, VyrQelTopRegion*, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopDomain*, VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelArrayOfPtr&, double, int, unsigned char)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, int)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbStructuredDomain* VyrQelMsbServices::BuildStructuredDomain(VyrQelTopRegion*, const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, double, double, int)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

void VyrQelMsbServices::SortEdges(const VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetCornerAnglePrivate(VyrQelTopVertex*, VyrQelTopEdgeUse*, VyrQelTopEdgeUse*, VyrQelTopRegion*, double&)
{
  return VYR_NOT_YET("meshability analysis: services");
}

HRESULT VyrQelMsbServices::GetMaterialAngleAlongEdge(VyrQelTopEdge*, VyrQelTopRegion*, double&, VyrQelMapPtrToDouble&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: services");
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomainOneLoop(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&, VyrQelTopRegion*, double)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}

VyrQelMsbMappedDomain* VyrQelMsbServices::BuildMappableDomainTwoLoops(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&, VyrQelTopRegion*, VyrQelTopWire*)
{
  VYR_NOT_YET("meshability analysis: services");
  return nullptr;
}
