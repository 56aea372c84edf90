// The rule that inactivates, in phase 1, the hole contours whose diameter lies in its range
// [lower, upper). Late type "VyrQelTopRuleSuppressHole"; selection parameter 0: Diameter.
#pragma once

#include "VyrQelTopSuppressionRule.h"

class VyrEQelTopRuleSuppressHole : public VyrQelTopSuppressionRule
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleSuppressHole)

public:
  VyrEQelTopRuleSuppressHole();
  ~VyrEQelTopRuleSuppressHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
