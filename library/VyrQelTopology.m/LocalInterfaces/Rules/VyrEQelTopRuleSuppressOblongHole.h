// The rule that inactivates, in phase 1, the oblong holes whose length and width lie in its two
// ranges. Late type "VyrQelTopRuleSuppressOblongHole"; selection parameters 0: Length, 1: Width.
#pragma once

#include "VyrQelTopSuppressionRule.h"

class VyrEQelTopRuleSuppressOblongHole : public VyrQelTopSuppressionRule
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleSuppressOblongHole)

public:
  VyrEQelTopRuleSuppressOblongHole();
  ~VyrEQelTopRuleSuppressOblongHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
