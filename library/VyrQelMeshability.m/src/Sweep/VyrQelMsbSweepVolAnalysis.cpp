#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopWire.h"

VyrQelMsbSweepVolAnalysis::VyrQelMsbSweepVolAnalysis(VyrQelTopManager* topManager, VyrQelTopRegion* region,
                                                     unsigned char respectTopology)
  : VyrQelMsbVolAnalysis(topManager, region, respectTopology)
{
}

VyrQelMsbSweepVolAnalysis::~VyrQelMsbSweepVolAnalysis() = default;

int VyrQelMsbSweepVolAnalysis::GetEndAngleFlag()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVolAnalysis::GetSourceFaces() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

VyrQelListOfTopologicalObject* VyrQelMsbSweepVolAnalysis::GetTargetFaces() const
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralSides()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralsSimple()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

int VyrQelMsbSweepVolAnalysis::CheckLateralSideLengths(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

bool VyrQelMsbSweepVolAnalysis::CheckLateralCornerAngles(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::CheckRingLateralSide(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::IsMappableBlockSide(int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

void VyrQelMsbSweepVolAnalysis::FilterBlockLaterals(std::span<unsigned char>)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::MeasureBlockSide(int, double&, double&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::SplitLateralSides(double)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::ComputeEndAngleFlag()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

void VyrQelMsbSweepVolAnalysis::OrientSourceTarget()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyThreeSides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

double VyrQelMsbSweepVolAnalysis::GetGuideFaceRatio(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return 0;
}

HRESULT VyrQelMsbSweepVolAnalysis::GetEndFaceNormal(VyrQelTopEdge*, double, double /*normal*/[3])
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::GetLateralLengthRange(int, int, double&, double&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::IsEdgeOnMarkedSide(VyrQelTopEdge*, int, std::span<const int>)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::AreSimilarRevolutionWires(const VyrQelArrayOfPtr&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

void VyrQelMsbSweepVolAnalysis::ChooseEndPairByArea(std::span<unsigned char>, std::span<unsigned char>, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::Compute()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::ComputeWithAngleRetries(unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::GroupFacesIntoSides(unsigned char&, double)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::AddSideFromDomain(VyrQelTopDomain*, double, double, int, VyrQelListOfTopologicalObject&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::AddSideFromSeed(VyrQelTopDomain*, double, double, int, VyrQelListOfTopologicalObject&, VyrQelHashPTab&, unsigned char&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyByTopology()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyByEndClassification(unsigned char, int, int)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::CreateUnplacedSideDomains(const VyrQelListOfTopologicalObject&, VyrQelHashPTab&, double&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyBySideCount()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::ComputeWithSourceTarget(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::BuildSidesFromSourceTarget(const VyrQelListOfTopologicalObject&, const VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::ComputeWithSource(const VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::GrowSidesFromSource(VyrQelMsbSideDomain*, double, double, unsigned char&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::ComputeFromSweepVol(VyrQelMsbSweepVol*, VyrQelMsbSideDomain*, const VyrQelArrayOfPtr&, unsigned char)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::CopySides(VyrQelMsbSideDomain*, const VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

VyrQelMsbSideDomain* VyrQelMsbSweepVolAnalysis::FindSideAcross1DSide(VyrQelMsbSideDomain*, int, int, int&, int&)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return nullptr;
}

HRESULT VyrQelMsbSweepVolAnalysis::ComputeSideThickness(VyrQelMsbSideDomain*, int, std::vector<int>&, double, std::vector<int>&, int&, double&, double&, double&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::MarkLateralsByThickness(std::vector<int>&, int, int, double, std::vector<double>&, std::vector<double>&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::WalkLateralFaces(const VyrQelListOfTopologicalObject&, VyrQelMsbSideDomain*, VyrQelMsbSideDomain*, VyrQelListOfTopologicalObject&, unsigned char&)
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyFromSides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::RecomputeAndIdentify()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyWithGivenSource()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyFiveSides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifySixSides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

HRESULT VyrQelMsbSweepVolAnalysis::IdentifyManySides()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::OrderSourceTarget()
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

HRESULT VyrQelMsbSweepVolAnalysis::CheckSourceTarget()
{
  return VYR_NOT_YET("meshability analysis: sweep technique");
}

bool VyrQelMsbSweepVolAnalysis::ValidateSides(bool)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::AreLateralsMarked(std::span<const unsigned char>, int)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}

bool VyrQelMsbSweepVolAnalysis::TouchesSourceAndTarget(VyrQelMsbSideDomain*)
{
  VYR_NOT_YET("meshability analysis: sweep technique");
  return false;
}
