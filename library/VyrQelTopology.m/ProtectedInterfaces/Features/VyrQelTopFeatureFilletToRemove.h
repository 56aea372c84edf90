// The part of a fillet strip that a suppress-fillet rule covers: its faces, in the base skin, go
// when the fillet removal runs.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopFeatureFilletToRemove : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureFilletToRemove(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureFilletToRemove() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeFilletToRemove; }
  void Dump() const override;
  // The suppress-fillet rules of the mesh part's rule set.
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  // 1 when there is a rule.
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;
};
