/*
 * Gives a group of VyrQelTopSweep3D operations bodies that do no work: a call goes straight to its
 * return and hands back the VYR_NOT_YET status with the same message. No argument is read, and no
 * output reference, list or skin is written, so a caller must test the HRESULT before using what
 * it passed in. Nothing is stored between calls, so their order does not matter.
 */
#include "VyrQelTopSweep3D.h"

// Parameter names stay in comments here and below so that the signatures remain readable without
// unused-parameter warnings.
HRESULT VyrQelTopSweep3D::BuildSourceTargetSides(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                                 VyrQelListOfPath& /*source*/, VyrQelListOfPath& /*target*/)
{
  return VYR_NOT_YET("sweep topology services");
}

// Differs from the overload above only in its list type, so the type of the lists passed decides
// which one is called.
HRESULT VyrQelTopSweep3D::BuildSourceTargetSides(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                                 VyrQelListOfTopologicalObject& /*source*/,
                                                 VyrQelListOfTopologicalObject& /*target*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::ReadSourceAndTargetFaces(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                                   VyrQelTopSkin& /*source*/, VyrQelTopSkin& /*target*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::ReadGuideSpecifications(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                                  VyrQelListOfTopologicalObject& /*imposed*/,
                                                  VyrQelListOfTopologicalObject& /*other*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::ComputeGuides(VyrQelTopManagerAlgorithms* /*algorithms*/, VyrQelTopSkin& /*source*/,
                                        VyrQelTopSkin& /*target*/, VyrQelListOfTopologicalObject& /*imposed*/,
                                        VyrQelListOfTopologicalObject& /*other*/,
                                        VyrQelList<VyrQelTopWire>& /*guides*/)
{
  return VYR_NOT_YET("sweep topology services");
}

// The area keeps whatever value the caller gave it, so it must not be read as a result.
HRESULT VyrQelTopSweep3D::ComputeArea(VyrQelTopManagerAlgorithms* /*algorithms*/, VyrQelTopSkin& /*skin*/,
                                      double& /*area*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::ComputeThickness(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                           VyrQelTopSkin& /*source*/, VyrQelTopSkin& /*target*/,
                                           double& /*min*/, double& /*max*/)
{
  return VYR_NOT_YET("sweep topology services");
}

// Takes a single face and a mark where the other overload takes two skins; min and max stay
// untouched in both.
HRESULT VyrQelTopSweep3D::ComputeThickness(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                           VyrQelTopFace* /*face*/, int /*mark*/, double& /*min*/,
                                           double& /*max*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::ComputeValidityExtremityCriteria(VyrQelTopEdge* /*guide*/,
                                                           VyrQelTopVertex* /*vertex*/, VyrQelTopEdge* /*e1*/,
                                                           VyrQelTopEdge* /*e2*/, double& /*c1*/,
                                                           double& /*c2*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::GetMeshedFaces(VyrQelTopManager* /*manager*/,
                                         VyrQelListOfTopologicalObject& /*faces*/)
{
  return VYR_NOT_YET("sweep topology services");
}

HRESULT VyrQelTopSweep3D::SetSide(VyrQelTopManagerAlgorithms* /*algorithms*/,
                                  VyrQelListOfTopologicalObject& /*faces*/, VyrQelListOfPath& /*paths*/)
{
  return VYR_NOT_YET("sweep topology services");
}

// ComputeGuideWires calls this for each edge of the manager and records tangency and radius only
// on success. An edge without a record leaves a guide's running values alone, so a guide with no
// recorded edge keeps 0 for both and is checked against cos 60° = 0.5 on arrival.
HRESULT VyrQelTopSweep3D::ComputeGeometricCriteria(VyrQelTopEdge* /*edge*/, double& /*tangency*/,
                                                   double& /*radius*/)
{
  return VYR_NOT_YET("sweep topology services");
}
