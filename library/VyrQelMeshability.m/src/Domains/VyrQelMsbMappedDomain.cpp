#include "VyrQelMsbMappedDomain.h"

#include "VyrQelArrayOfPtr.h"

VyrQelMsbMappedDomain::VyrQelMsbMappedDomain(const VyrQelListOfTopologicalObject& faces, VyrQelTopRegion* region)
  : VyrQelMsbStructuredDomain(faces, region, kMaxSides)
{
}

VyrQelMsbMappedDomain::VyrQelMsbMappedDomain(VyrQelTopRegion* region) : VyrQelMsbStructuredDomain(region, kMaxSides) {}

VyrQelMsbMappedDomain::VyrQelMsbMappedDomain(VyrQelTopDomain* face, VyrQelTopRegion* region)
  : VyrQelMsbStructuredDomain(face, region, kMaxSides)
{
}

VyrQelMsbMappedDomain::~VyrQelMsbMappedDomain() = default;

bool VyrQelMsbMappedDomain::IsMapped() const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

HRESULT VyrQelMsbMappedDomain::InitFromTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbMappedDomain::Reset()
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::RebuildWires()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::ComputeMappedSides(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::SetSidesFromWire(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::SetSidesFromSeamWire(const VyrQelTopWire*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::MergeDomains(const VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::MergeDomains(VyrQelMsbStructuredDomain*, VyrQelMsbStructuredDomain*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildFourSides(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildSidesFromCorners(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildClosedSidesAtClosestVertices()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildClosedSides(VyrQelTopVertex*, VyrQelTopVertex*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::RebuildClosedSides()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildSeamedSides()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildSeamedSidesAt(VyrQelTopVertex*, VyrQelTopVertex*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildSeamedSidesAlong(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopEdge*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::BuildSeamedSidesFromWire(const VyrQelTopWire*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::RebuildSeamedSides()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

VyrQelTopWire* VyrQelMsbMappedDomain::BuildSeamWire(VyrQelTopVertex*)
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

HRESULT VyrQelMsbMappedDomain::ReplaceWorstCorner()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

VyrQelMsbStructuredDomain* VyrQelMsbMappedDomain::FindNeighbourDomain(int, const VyrQelArrayOfPtr&, int&, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

bool VyrQelMsbMappedDomain::GetAdjacentSides(int, int&, int&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

int VyrQelMsbMappedDomain::GetOppositeSide(int) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return 0;
}

void VyrQelMsbMappedDomain::SetCurrentSide(int)
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbMappedDomain::SkipTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}
