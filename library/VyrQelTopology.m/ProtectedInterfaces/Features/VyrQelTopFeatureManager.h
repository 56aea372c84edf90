// The recognised features of one topology, held by its algorithm layer.
#pragma once

class VyrQelTopManagerAlgorithms;

class VyrQelTopFeatureManager
{
public:
  explicit VyrQelTopFeatureManager(VyrQelTopManagerAlgorithms* algorithms);
  virtual ~VyrQelTopFeatureManager();
  VyrQelTopFeatureManager(const VyrQelTopFeatureManager&) = delete;
  VyrQelTopFeatureManager& operator=(const VyrQelTopFeatureManager&) = delete;

  VyrQelTopManagerAlgorithms* GetAlgorithms() const { return _Algorithms; }

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
};
