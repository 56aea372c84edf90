// The quality rule of the quadrangle surface mesher: warp, angle, length and jacobian bounds.
#pragma once

#include "VyrQelQuadQualityRuleADP.h"

class VyrEQelSurfaceQuadQualityRule : public VyrQelQuadQualityRuleADP
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceQuadQualityRule)

public:
  VyrEQelSurfaceQuadQualityRule();
  ~VyrEQelSurfaceQuadQualityRule() override;

  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
};
