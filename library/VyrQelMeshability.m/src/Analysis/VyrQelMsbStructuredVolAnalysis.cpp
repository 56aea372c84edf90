#include "VyrQelMsbStructuredVolAnalysis.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopWire.h"

VyrQelMsbStructuredVolAnalysis::VyrQelMsbStructuredVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                                               unsigned char respectTopology)
  : VyrQelMsbVolAnalysis(topManager, region, respectTopology)
{
}

VyrQelMsbStructuredVolAnalysis::~VyrQelMsbStructuredVolAnalysis() = default;

void VyrQelMsbStructuredVolAnalysis::Dump() const
{
  VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::Compute()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbStructuredVolAnalysis::CheckSides(double, double, double)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbStructuredVolAnalysis::FindSideWithWire(const VyrQelMsbSideDomain*, const VyrQelTopWire*, int&) const
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::BuildSides()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::GroupIntoSixSides(double, double)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::GroupIntoSides(double, double)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::CreateSideFromSeed(VyrQelTopDomain*, double, double, VyrQelHashPTab&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::CheckBoundaryMaterialAngles(unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::BuildAll1DSides()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::BuildSide1DSidesFromCorners(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::ClassifySides()
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::CollectCornerVertices(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbStructuredVolAnalysis::IsStructuredSide(VyrQelMsbSideDomain*, int)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}

HRESULT VyrQelMsbStructuredVolAnalysis::BuildSideStructuredDomains(VyrQelMsbSideDomain*, int, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

HRESULT VyrQelMsbStructuredVolAnalysis::BuildSideDomainsByGroups(VyrQelMsbSideDomain*, int, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: side domains");
}

bool VyrQelMsbStructuredVolAnalysis::CheckSideDomainLayout(const VyrQelArrayOfPtr&, VyrQelMsbSideDomain*, VyrQelMapPtrToPtr&, const VyrQelListOfTopologicalObject&, int)
{
  VYR_NOT_YET("meshability analysis: side domains");
  return false;
}
