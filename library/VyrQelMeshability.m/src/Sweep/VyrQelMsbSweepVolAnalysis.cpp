#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopWire.h"

VyrQelMsbSweepVolAnalysis::VyrQelMsbSweepVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                                     unsigned char respectTopology)
  : VyrQelMsbVolAnalysis(topManager, region, respectTopology)
{
}

VyrQelMsbSweepVolAnalysis::~VyrQelMsbSweepVolAnalysis() = default;

HRESULT VyrQelMsbSweepVolAnalysis::SetMeshedDomains(const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::Dump() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyFourSides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::PreferSecondPair(int, int, int, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::LateralBreaksBetween(int, int, int, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralHeights(int, int, int, double&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::GetStraightWireLength(const VyrQelTopWire*, double&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyBoxSides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::SelectBoxPairByMixedNeighbours(std::span<unsigned char>, std::span<unsigned char>, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::SelectBoxPairByQuadSides(std::span<unsigned char>, std::span<unsigned char>, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::SelectBoxPairByThickness(std::span<unsigned char>, std::span<unsigned char>)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::SelectBoxPairByEqualArea(std::span<unsigned char>, std::span<unsigned char>, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::SelectBoxPairByAreaRatio(std::span<unsigned char>, std::span<unsigned char>, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::CanBeLateralSide(int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

HRESULT VyrQelMsbSweepVolAnalysis::CollectFlatDomainSides(const VyrQelListOfTopologicalObject&, VyrQelHashPTab&, double, double, unsigned char, unsigned char&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::ClassifyEndSides(std::vector<int>&, double, double, double)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::ReclassifyFromCorners(int, std::vector<int>&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::AreRingSidesThin(const VyrQelListOfTopologicalObject&, double&, double&, double, double, double&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::CheckSideAgainstLength(VyrQelMsbSideDomain*, const VyrQelListOfTopologicalObject&, double&, double&, double, double, double&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::CheckEndAreas(std::vector<int>&, std::vector<double>, std::vector<double>)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

HRESULT VyrQelMsbSweepVolAnalysis::RegroupEndSides(std::vector<int>&, VyrQelMsbSideDomain*&, VyrQelMsbSideDomain*&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::CheckSideNormalsOnEdges(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

HRESULT VyrQelMsbSweepVolAnalysis::MergeSidesAcrossGuide(VyrQelTopWire*, VyrQelArrayOfPtr&, VyrQelMsbSideDomain*, VyrQelMsbSideDomain*)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::IsIrregularRingLateral(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::AreWiresEquidistant(const VyrQelTopWire*, const VyrQelTopWire*, double)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::CheckRevolvedGuides(int, int, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}
