// The quality rule of the sweep mesher ("VyrQelSweep3DQualityRule"): the quadrangle quality rule
// with the sweep's own parameters.
#pragma once

#include "VyrQelQuadQualityRuleADP.h"

class VyrEQelSweep3DQualityRule : public VyrQelQuadQualityRuleADP
{
  VYR_DECLARE_CLASS(VyrEQelSweep3DQualityRule)

public:
  VyrEQelSweep3DQualityRule();
  ~VyrEQelSweep3DQualityRule() override;
};
