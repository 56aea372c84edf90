#include "VyrQelMsbStructuredSide.h"

#include "VyrQelHashPTab.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

VyrQelMsbStructuredSide::VyrQelMsbStructuredSide() = default;

VyrQelMsbStructuredSide::~VyrQelMsbStructuredSide()
{
  for (void* domain : _Domains)
    delete static_cast<VyrQelMsbStructuredDomain*>(domain);
  for (void* wire : _Wires)
    delete static_cast<VyrQelTopWire*>(wire);
}

HRESULT VyrQelMsbStructuredSide::AddStructuredDomain(VyrQelMsbStructuredDomain*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredSide::SetWires(const VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredSide::SetCorners(const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredSide::ClearWires()
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::ReverseFromCorner(VyrQelTopVertex*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::ReverseWires()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

VyrQelTopWire* VyrQelMsbStructuredSide::GetWireBetween(const VyrQelTopVertex*, const VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbStructuredSide::GetWireFrom(const VyrQelTopVertex*, const VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

bool VyrQelMsbStructuredSide::GetCornerOfEdge(VyrQelTopEdge*, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

bool VyrQelMsbStructuredSide::HasDomainWithFace(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

HRESULT VyrQelMsbStructuredSide::GetFacePattern(const VyrQelTopDomain*, unsigned char&, unsigned char&, int&) const
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

VyrQelTopDomain* VyrQelMsbStructuredSide::GetDomainFace(int) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

void VyrQelMsbStructuredSide::GetFaces(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

bool VyrQelMsbStructuredSide::HasWire(const VyrQelTopWire*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

void VyrQelMsbStructuredSide::GetShortEdges(double, VyrQelHashPTab&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::BuildSkins(VyrQelTopManager*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::AppendTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::BuildDomainsFromTags(VyrQelTopManager*, VyrQelTopRegion*, const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::SkipTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::GetCells()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredSide::SetTopEntFromVyrEnt(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}
