// The driver of the feature recognition: recognises the features of the given types into the
// feature manager.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrQelTopFeatureManager;

class VyrQelTopFeatureAlgorithms
{
public:
  VyrQelTopFeatureAlgorithms() = default;
  virtual ~VyrQelTopFeatureAlgorithms() = default;
  VyrQelTopFeatureAlgorithms(const VyrQelTopFeatureAlgorithms&) = delete;
  VyrQelTopFeatureAlgorithms& operator=(const VyrQelTopFeatureAlgorithms&) = delete;

  HRESULT Initialize(VyrQelTopFeatureManager* manager, std::uint32_t featureTypes);
  HRESULT Build();

private:
  VyrQelTopFeatureManager* _Manager = nullptr;
  std::uint32_t _FeatureTypes = 0;
};
