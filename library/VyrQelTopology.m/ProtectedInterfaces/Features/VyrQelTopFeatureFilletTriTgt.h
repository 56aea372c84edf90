// A tri-tangent rib fillet: the faces of a fillet ribbon where a rib meets its walls, as the modeller's
// rib finder gives them, cleaned of small faces and slivers. Its faces are in the base skin; the
// fillet-rib meshing rule gives them their own domains.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelTopFeatureFilletTriTgt : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureFilletTriTgt(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureFilletTriTgt() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeFilletTriTgt; }
  void Dump() const override;
  // The fillet-rib rules of the mesh part's rule set.
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  // 1 when there is a rule.
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;
};
