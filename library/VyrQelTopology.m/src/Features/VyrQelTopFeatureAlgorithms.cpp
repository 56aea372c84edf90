#include "VyrQelTopFeatureAlgorithms.h"

#include "VyrQelTopFeatureManager.h"

VyrQelTopFeatureAlgorithms::VyrQelTopFeatureAlgorithms() = default;

VyrQelTopFeatureAlgorithms::~VyrQelTopFeatureAlgorithms()
{
  _Manager = nullptr;
  _Request = 0;
}

HRESULT VyrQelTopFeatureAlgorithms::Initialize(VyrQelTopFeatureManager* manager, std::uint32_t request)
{
  if (!manager)
    return E_FAIL;
  _Manager = manager;
  _Request = request;
  return S_OK;
}

VyrQelTopManagerAlgorithms* VyrQelTopFeatureAlgorithms::GetTopManagerAlgorithms() const
{
  return _Manager ? _Manager->GetTopManagerAlgorithms() : nullptr;
}

// Recognition is not built yet: no feature is found.
HRESULT VyrQelTopFeatureAlgorithms::Build()
{
  VYR_NOT_YET("feature recognition");
  return S_OK;
}
