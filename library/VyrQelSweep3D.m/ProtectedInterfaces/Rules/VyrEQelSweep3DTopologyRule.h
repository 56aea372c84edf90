// The topology rule of the sweep mesher ("VyrQelSweep3DTopologyRule"): the topology rule with the
// sweep's own parameters.
#pragma once

#include "VyrQelTopologyRuleADP.h"

class VyrEQelSweep3DTopologyRule : public VyrQelTopologyRuleADP
{
  VYR_DECLARE_CLASS(VyrEQelSweep3DTopologyRule)

public:
  VyrEQelSweep3DTopologyRule();
  ~VyrEQelSweep3DTopologyRule() override;
};
