#include "VyrQelTopSweepRegion3D.h"

#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTopSideSweep3D.h"

namespace
{
constexpr double kMinFlatAngle = 135.0 / VyrRadianToDegree;
constexpr double kConcavityLimit = 210.0 / VyrRadianToDegree;
constexpr double kStrictFlatAngle = 150.0 / VyrRadianToDegree;
constexpr double kRelaxedFlatAngle = 120.0 / VyrRadianToDegree;
}  // namespace

VyrQelTopSweepRegion3D::VyrQelTopSweepRegion3D(VyrQelTopManager* manager, VyrQelTopVolume* volume)
    : _Manager(manager),
      _Volume(volume),
      _MinFlatAngle(kMinFlatAngle),
      _ConcavityLimit(kConcavityLimit),
      _StrictFlatAngle(kStrictFlatAngle),
      _RelaxedFlatAngle(kRelaxedFlatAngle)
{
  (void)VYR_NOT_YET("sweep region: the sizing of its side array and maps");
}

VyrQelTopSweepRegion3D::~VyrQelTopSweepRegion3D() = default;

HRESULT VyrQelTopSweepRegion3D::SetMeshedFaces(const VyrQelListOfTopologicalObject& /*faces*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::BuildSweepTopology() { return VYR_NOT_YET("sweep region"); }

const VyrQelListOfTopologicalObject* VyrQelTopSweepRegion3D::GetSourceSide() const
{
  (void)VYR_NOT_YET("sweep region");
  return nullptr;
}

const VyrQelListOfTopologicalObject* VyrQelTopSweepRegion3D::GetTargetSide() const
{
  (void)VYR_NOT_YET("sweep region");
  return nullptr;
}

int VyrQelTopSweepRegion3D::GetNumSides() const
{
  (void)VYR_NOT_YET("sweep region");
  return -1;
}

VyrQelTopSideSweep3D* VyrQelTopSweepRegion3D::GetSide(int /*index*/) const
{
  (void)VYR_NOT_YET("sweep region");
  return nullptr;
}

HRESULT VyrQelTopSweepRegion3D::ApplyGenSTAR(bool& /*classified*/) { return VYR_NOT_YET("sweep region"); }

void VyrQelTopSweepRegion3D::ClearSides() { (void)VYR_NOT_YET("sweep region"); }

HRESULT VyrQelTopSweepRegion3D::MapFacePtrsToSides() { return VYR_NOT_YET("sweep region"); }

HRESULT VyrQelTopSweepRegion3D::InitSideConnectivityTable() { return VYR_NOT_YET("sweep region"); }

HRESULT VyrQelTopSweepRegion3D::ResetSideConnectivityTable() { return VYR_NOT_YET("sweep region"); }

HRESULT VyrQelTopSweepRegion3D::BuildSideConnectivityTable() { return VYR_NOT_YET("sweep region"); }

double VyrQelTopSweepRegion3D::GetFractionOfMeshedFaces(VyrQelTopSideSweep3D* /*side*/) const
{
  (void)VYR_NOT_YET("sweep region");
  return 0;
}

void VyrQelTopSweepRegion3D::PrintData() const { (void)VYR_NOT_YET("sweep region"); }

bool VyrQelTopSweepRegion3D::GetRegionEdgeUses(VyrQelTopEdge* /*edge*/, VyrQelTopEdgeUse*& /*first*/,
                                               VyrQelTopEdgeUse*& /*second*/) const
{
  (void)VYR_NOT_YET("sweep region");
  return false;
}

int VyrQelTopSweepRegion3D::GetRegionFaceCount() const
{
  (void)VYR_NOT_YET("sweep region");
  return -1;
}

HRESULT VyrQelTopSweepRegion3D::IdentifySides(bool& /*classified*/) { return VYR_NOT_YET("sweep region"); }

HRESULT VyrQelTopSweepRegion3D::FaceHasHole(VyrQelTopFace* /*face*/, double /*angle*/, bool& /*hasHole*/,
                                            bool& /*nearAngle*/, bool& /*concave*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetWithHolesVol(VyrQelListOfTopologicalObject& /*passFaces*/,
                                                                 VyrQelHashPTab& /*passTable*/,
                                                                 double /*flatAngle*/,
                                                                 double /*concavityLimit*/, bool /*noStop*/,
                                                                 bool& /*fatal*/, bool& /*retry*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::IdentifySourceTargetWithHolesBody(
    VyrQelListOfTopologicalObject& /*passFaces*/, VyrQelHashPTab& /*passTable*/, double /*flatAngle*/,
    double /*concavityLimit*/, bool /*noStop*/, bool& /*fatal*/, bool& /*retry*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::BuildSideFromFaceWithHole(VyrQelTopFace* /*face*/, double /*flatAngle*/,
                                                          double /*concavityLimit*/, bool /*noStop*/,
                                                          VyrQelListOfTopologicalObject& /*passFaces*/,
                                                          VyrQelHashPTab& /*passTable*/, bool& /*fatal*/,
                                                          bool& /*retry*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::BuildSideAndClassify(VyrQelTopFace* /*face*/, double /*flatAngle*/,
                                                     double /*concavityLimit*/, bool /*noStop*/,
                                                     VyrQelListOfTopologicalObject& /*passFaces*/,
                                                     VyrQelHashPTab& /*passTable*/)
{
  return VYR_NOT_YET("sweep region");
}

bool VyrQelTopSweepRegion3D::AcceptableLateralSide(VyrQelTopSideSweep3D* /*side*/)
{
  (void)VYR_NOT_YET("sweep region");
  return false;
}

HRESULT VyrQelTopSweepRegion3D::GetNextFrontEdges(VyrQelTopSideSweep3D* /*wall*/,
                                                  VyrQelTopSideSweep3D* /*end*/,
                                                  VyrQelListOfTopologicalObject& /*front*/,
                                                  VyrQelListOfTopologicalObject& /*next*/,
                                                  bool& /*reachedEnd*/) const
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::ApplyThinVolumeSTAR(bool& /*thin*/, int /*genericSource*/,
                                                    int /*genericTarget*/)
{
  return VYR_NOT_YET("sweep region");
}

bool VyrQelTopSweepRegion3D::IsThinSolidFromHoles(VyrQelListOfTopologicalObject& /*faces*/, double& /*min*/,
                                                  double& /*max*/, double /*holeLimit*/, double /*ratio*/,
                                                  double& /*longestLoop*/)
{
  (void)VYR_NOT_YET("sweep region");
  return false;
}

bool VyrQelTopSweepRegion3D::IsUnAcceptableHole(VyrQelTopSideSweep3D* /*side*/,
                                                VyrQelListOfTopologicalObject& /*faces*/, double& /*min*/,
                                                double& /*max*/, double /*holeLimit*/, double /*ratio*/,
                                                double& /*longestLoop*/)
{
  (void)VYR_NOT_YET("sweep region");
  return false;
}

HRESULT VyrQelTopSweepRegion3D::BuildRemainingSidesVerifyThickness(VyrQelListOfTopologicalObject& /*faces*/,
                                                                   double& /*min*/, double& /*max*/,
                                                                   double /*holeLimit*/, double /*ratio*/,
                                                                   double& /*longestLoop*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::BuildSideVerifyThickness(VyrQelTopFace* /*face*/,
                                                         VyrQelListOfTopologicalObject& /*faces*/,
                                                         double& /*min*/, double& /*max*/,
                                                         double /*holeLimit*/, double /*ratio*/,
                                                         double& /*longestLoop*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::BuildSide(VyrQelTopFace* /*face*/, VyrQelListOfTopologicalObject& /*faces*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::GetNeigboringSides(VyrQelTopSideSweep3D* /*side*/,
                                                   std::vector<VyrQelTopSideSweep3D*>& /*sides*/,
                                                   VyrQelListOfTopologicalObject& /*faces*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::InitializeSideClassifications(SideClassification* /*classes*/,
                                                              double /*ratio*/, double& /*min*/,
                                                              double& /*max*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::IdentifyClosedLateralShells(SideClassification* /*classes*/, int& /*source*/,
                                                            int& /*target*/, double /*ratio*/,
                                                            double& /*min*/, double& /*max*/)
{
  return VYR_NOT_YET("sweep region");
}

VyrQelTopSideSweep3D* VyrQelTopSweepRegion3D::GetNextLateralSide(VyrQelTopSideSweep3D* /*side*/,
                                                                 int /*index*/, int /*side1D*/,
                                                                 int& /*nextIndex*/, int& /*nextSide1D*/)
{
  (void)VYR_NOT_YET("sweep region");
  return nullptr;
}

VyrQelTopSideSweep3D* VyrQelTopSweepRegion3D::GetOtherSide(int /*index*/, VyrQelTopEdge* /*edge*/,
                                                           int& /*otherIndex*/) const
{
  (void)VYR_NOT_YET("sweep region");
  return nullptr;
}

HRESULT VyrQelTopSweepRegion3D::MergeConnectedSourceTargetSides(SideClassification* /*classes*/,
                                                                int& /*first*/, int& /*second*/)
{
  return VYR_NOT_YET("sweep region");
}

HRESULT VyrQelTopSweepRegion3D::ApplyThinBendedPlateAlg() { return VYR_NOT_YET("sweep region"); }
