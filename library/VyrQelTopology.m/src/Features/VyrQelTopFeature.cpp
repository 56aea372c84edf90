#include "VyrQelTopFeature.h"

VyrQelTopFeature::~VyrQelTopFeature() = default;

VyrQelTopFeature* VyrQelTopFeature::GetNext() const
{
  VYR_NOT_YET("feature recognition");
  return nullptr;
}

HRESULT VyrQelTopFeature::GetAllFaces(VyrQelTopSkin* skin) const
{
  if (!skin)
    return E_INVALIDARG;
  return VYR_NOT_YET("feature recognition");
}
