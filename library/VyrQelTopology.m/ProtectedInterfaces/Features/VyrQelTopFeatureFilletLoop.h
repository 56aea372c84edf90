// A fillet loop: a work feature whose whole outline runs along one closed fillet and that no bead
// or dart took. A copy of the work feature's skins and points.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopFeatureFilletLoop : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureFilletLoop(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureFilletLoop() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeFilletLoop; }
  void Dump() const override;

  // Valid when the work feature was built on a closed fillet and neither the bead nor the dart
  // recogniser took it; false for null.
  static HRESULT CheckFilletLoopValidity(VyrQelTopFeature* feature, bool& valid);
};
