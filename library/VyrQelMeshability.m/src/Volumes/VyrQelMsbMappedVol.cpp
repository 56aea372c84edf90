#include "VyrQelMsbMappedVol.h"

VyrQelMsbMappedVol::VyrQelMsbMappedVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                                       unsigned char userRequest, unsigned char fastCalculation, double meshSize)
  : VyrQelMsbStructuredVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize)
{
  _Kind = VyrQelMsbTechKind::Mapped;
}

VyrQelMsbMappedVol::~VyrQelMsbMappedVol() = default;


HRESULT VyrQelMsbMappedVol::Compute(VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::Compute()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

int VyrQelMsbMappedVol::GetNumberOfSides() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

int VyrQelMsbMappedVol::GetNumberOfEdgeWires() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

int VyrQelMsbMappedVol::GetNumberOfCornerVertices() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

bool VyrQelMsbMappedVol::IsMappableRegion()
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

HRESULT VyrQelMsbMappedVol::ComputeBlock(VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::OrderSides()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::OrderBottomSide()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::OrderLateralSide(int)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::OrderTopSide()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::AddOrderedSide(VyrQelMsbStructuredSide*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::BuildSideWiresFrom(VyrQelMsbStructuredSide*, VyrQelTopVertex*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::BuildEdgeWires()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::AddFarVertex(int)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMappedVol::OrientSides()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbMappedVol::HasMappedMeshedFaces() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

int VyrQelMsbMappedVol::UpdateStatus()
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}
