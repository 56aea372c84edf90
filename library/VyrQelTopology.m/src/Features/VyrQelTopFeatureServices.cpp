#include "VyrQelTopFeatureServices.h"

// Recognition is not built yet: the load asks for no feature, so that a plain request passes
// through unchanged.
HRESULT VyrQelTopFeatureServices::GetFeatureTypeToRecognize(VyrQelTopManagerAlgorithms*, int, std::uint32_t& mask)
{
  mask = 0;
  VYR_NOT_YET("feature recognition");
  return S_OK;
}

HRESULT VyrQelTopFeatureServices::ProcessFilletsToRemove(VyrQelTopManagerAlgorithms*)
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}
