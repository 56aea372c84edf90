#include "VyrQelTopFeatureAlgorithms.h"

HRESULT VyrQelTopFeatureAlgorithms::Initialize(VyrQelTopFeatureManager* manager, std::uint32_t featureTypes)
{
  _Manager = manager;
  _FeatureTypes = featureTypes;
  return S_OK;
}

// Recognition is not built yet: no feature is found.
HRESULT VyrQelTopFeatureAlgorithms::Build()
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}
