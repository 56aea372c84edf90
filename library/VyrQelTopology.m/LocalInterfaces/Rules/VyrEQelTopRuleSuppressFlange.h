// The flange suppression rule: a rule of late type "VyrQelTopRuleSuppressFlanges" that accepts
// every call and changes nothing; its component is left as given.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelTopRuleSuppressFlange : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleSuppressFlange)

public:
  HRESULT GetComponent(VyrUnicodeString& name) const override;
  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
};
