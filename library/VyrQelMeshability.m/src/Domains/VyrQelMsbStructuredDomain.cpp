#include "VyrQelMsbStructuredDomain.h"

#include "VyrQelHashPTab.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

VyrQelMsbStructuredDomain::VyrQelMsbStructuredDomain(const VyrQelListOfTopologicalObject& faces,
                                                     VyrQelTopRegion* region, int maxSideCount)
  : _Faces(faces), _Region(region), _MaxSideCount(maxSideCount)
{
  BuildFaceTable();
}

VyrQelMsbStructuredDomain::VyrQelMsbStructuredDomain(VyrQelTopRegion* region, int maxSideCount)
  : _Region(region), _MaxSideCount(maxSideCount)
{
}

VyrQelMsbStructuredDomain::VyrQelMsbStructuredDomain(VyrQelTopDomain* face, VyrQelTopRegion* region,
                                                     int maxSideCount)
  : _Region(region), _MaxSideCount(maxSideCount)
{
  if (face)
    _Faces.Append(face);
  BuildFaceTable();
}

VyrQelMsbStructuredDomain::~VyrQelMsbStructuredDomain()
{
  for (void* wire : _SideWires)
    delete static_cast<VyrQelTopWire*>(wire);
  _Region = nullptr;
}

bool VyrQelMsbStructuredDomain::IsMapped() const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

HRESULT VyrQelMsbStructuredDomain::AppendTags(VyrRawCollint&) const
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::InitFromTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredDomain::Reset()
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::BuildSideWires()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::RebuildWires()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::ComputeSides(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, int, unsigned char, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::ComputeCorners(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, int, unsigned char, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::BuildBoundaryWires()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

VyrQelTopWire* VyrQelMsbStructuredDomain::BuildLoopWire(VyrQelTopEdge*)
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

bool VyrQelMsbStructuredDomain::IsBoundaryEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

VyrQelTopEdge* VyrQelMsbStructuredDomain::NextBoundaryEdge(VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

HRESULT VyrQelMsbStructuredDomain::SetCorners(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::AddCornersAndSideWires(const VyrQelListOfTopologicalObject&, const VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredDomain::SetFaces(const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredDomain::BuildFaceTable()
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredDomain::ClearLoops()
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

void VyrQelMsbStructuredDomain::ClearSideWires()
{
  VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::GetCornerAngle(VyrQelTopVertex*, VyrQelTopRegion*, double&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

double VyrQelMsbStructuredDomain::GetMaxCornerAngle()
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return 0;
}

bool VyrQelMsbStructuredDomain::ContainsFace(const VyrQelTopDomain*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

bool VyrQelMsbStructuredDomain::ContainsEdge(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

bool VyrQelMsbStructuredDomain::IsConsistentlyShared() const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

VyrQelTopDomain* VyrQelMsbStructuredDomain::GetFirstFace() const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

VyrQelTopWire* VyrQelMsbStructuredDomain::GetSideWire(int) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

int VyrQelMsbStructuredDomain::GetSideIndex(const VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return 0;
}

int VyrQelMsbStructuredDomain::GetSideAtVertex(int, const VyrQelTopVertex*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return 0;
}

bool VyrQelMsbStructuredDomain::GetCornerOfEdge(VyrQelTopEdge*, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return false;
}

int VyrQelMsbStructuredDomain::GetSideOfMarkedEdges(long long, unsigned char&) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return 0;
}

VyrQelTopDomain* VyrQelMsbStructuredDomain::GetNeighbourFace(VyrQelTopEdge*) const
{
  VYR_NOT_YET("meshability analysis: structured domains");
  return nullptr;
}

HRESULT VyrQelMsbStructuredDomain::BuildSkin(VyrQelTopManager*, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&) const
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::SkipTags(const VyrRawCollint&, int&)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::GetCells()
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}

HRESULT VyrQelMsbStructuredDomain::SetTopEntFromVyrEnt(VyrQelTopManager*, VyrQelPath*)
{
  return VYR_NOT_YET("meshability analysis: structured domains");
}
