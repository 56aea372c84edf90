// A revolute that also lists the revolutes merged into it: a piece of a hole whose wall changes
// kind along its axis (a short cylinder with the cone after it ...). The listed revolutes are not
// owned; their faces are added to the hybrid's base skin.
#pragma once

#include "VyrQelTopFeatureRevolute.h"

class VyrQelTopFeatureHybridRevolute : public VyrQelTopFeatureRevolute
{
public:
  VyrQelTopFeatureHybridRevolute(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureHybridRevolute() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeHybridRevolute; }

  // Appends the revolute unless it is there, and adds its faces to the base skin.
  HRESULT AddRevolute(VyrQelTopFeatureRevolute* revolute);
  const VyrQelList<VyrQelTopFeatureRevolute>& GetRevolutes() const { return _Revolutes; }

private:
  VyrQelList<VyrQelTopFeatureRevolute> _Revolutes;
};
