// A flange of a sheet: a region of faces, cut off from the rest of the part by sharp, constrained
// or non-manifold edges and by sharply curved fillets, that reaches a free boundary, is not mostly
// fillets and carries no hole that must stay. Its faces are in the base skin.
//
// The recogniser is VyrQelTopFeatureAlgorithms::ComputeFlanges.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopFeatureFlange : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureFlange(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureFlange() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeFlange; }
  void Dump() const override;

  // Every region that passed the recogniser's tests is a flange: valid for any skin.
  static HRESULT CheckFlangeValidity(VyrQelTopSkin* skin, bool& valid);
};
