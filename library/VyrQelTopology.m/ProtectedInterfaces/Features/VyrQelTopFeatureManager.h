// The recognised features of one topology, held by its algorithm layer.
#pragma once

#include <cstdint>

class VyrQelTopFeature;
class VyrQelTopManagerAlgorithms;

class VyrQelTopFeatureManager
{
public:
  explicit VyrQelTopFeatureManager(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopFeatureManager();
  VyrQelTopFeatureManager(const VyrQelTopFeatureManager&) = delete;
  VyrQelTopFeatureManager& operator=(const VyrQelTopFeatureManager&) = delete;

  VyrQelTopManagerAlgorithms* GetAlgorithms() const { return _Algorithms; }
  // The first recognised feature of a type (a bit of the feature types), the others following it
  // through GetNext; null when there is none.
  VyrQelTopFeature* GetFirstFeature(std::uint32_t type) const;

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
};
