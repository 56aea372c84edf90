#include "VyrQelMsbMidpointVol.h"

VyrQelMsbMidpointVol::VyrQelMsbMidpointVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                                           unsigned char userRequest, unsigned char fastCalculation, double meshSize)
  : VyrQelMsbStructuredVol(topManager, region, respectTopology, userRequest, fastCalculation, meshSize)
{
  _Kind = VyrQelMsbTechKind::Midpoint;
}

VyrQelMsbMidpointVol::~VyrQelMsbMidpointVol() = default;


HRESULT VyrQelMsbMidpointVol::Compute(VyrQelHashPTab*)
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

HRESULT VyrQelMsbMidpointVol::Compute()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

VyrQelMsbStructuredSide* VyrQelMsbMidpointVol::BuildSideFromSideDomain(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return nullptr;
}

HRESULT VyrQelMsbMidpointVol::CollectEdgeWires()
{
  return VYR_NOT_YET("meshability analysis: volume techniques");
}

bool VyrQelMsbMidpointVol::HasEdgeWire(const VyrQelTopWire*) const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

bool VyrQelMsbMidpointVol::HasMatchingMeshedFaces() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}

int VyrQelMsbMidpointVol::UpdateStatus()
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return 0;
}

bool VyrQelMsbMidpointVol::HasBadPrismCaps() const
{
  VYR_NOT_YET("meshability analysis: volume techniques");
  return false;
}
