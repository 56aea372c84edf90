// The flange-hole suppression rule. The feature engine removes the flange holes in its diameter and
// height ranges at load; in phase 3 the rule registers again the features that record them. Late
// type "VyrQelTopRuleSuppressFlangeHole".
#pragma once

#include "VyrQelTopSuppressionRule.h"

class VyrEQelTopRuleSuppressFlangeHole : public VyrQelTopSuppressionRule
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleSuppressFlangeHole)

public:
  VyrEQelTopRuleSuppressFlangeHole();
  ~VyrEQelTopRuleSuppressFlangeHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
