#include "VyrQelTopFeatureManager.h"

#include "VyrResult.h"

VyrQelTopFeatureManager::VyrQelTopFeatureManager(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{}

VyrQelTopFeatureManager::~VyrQelTopFeatureManager() = default;

// Feature recognition is not built yet: no feature is found.
VyrQelTopFeature* VyrQelTopFeatureManager::GetFirstFeature(std::uint32_t) const
{
  VYR_NOT_YET("feature recognition");
  return nullptr;
}
