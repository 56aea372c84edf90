#include "VyrQelTopFeatureServices.h"

// Feature recognition is not built yet: the load asks for no feature and suppresses none, so that
// a plain request passes through unchanged.
HRESULT VyrQelTopFeatureServices::GetFeatureTypeToRecognize(VyrQelTopManagerAlgorithms*, int,
                                                            std::uint32_t& mask)
{
  mask = 0;
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessBeadsRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::Process3DHolesRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessLogosRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFlangeHolesRemoval(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::GetFeatureRibDomains(VyrQelTopDomain*, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessBeads(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::Process3DHoles(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFlangeHoles(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessDarts(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFilletsForRibs(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFilletsToRemove(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}
