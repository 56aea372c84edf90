#include "VyrQelTopFeatureManager.h"

VyrQelTopFeatureManager::VyrQelTopFeatureManager(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{}

VyrQelTopFeatureManager::~VyrQelTopFeatureManager() = default;
