// The logo suppression rule, which the global specifications make from their logo parameters. The
// feature engine removes the logos at load; in phase 3 the rule registers again the features that
// record them. Late type "VyrQelTopRuleSuppressLogo".
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrEQelTopRuleSuppressLogo : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleSuppressLogo)

public:
  VyrEQelTopRuleSuppressLogo();
  ~VyrEQelTopRuleSuppressLogo() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
