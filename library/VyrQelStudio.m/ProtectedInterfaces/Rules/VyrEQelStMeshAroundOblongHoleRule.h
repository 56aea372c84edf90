// The mesh-around-oblong-hole rule (late type "VyrQelStMeshAroundOblongHoleRule"): the washer
// rule of recognised oblong holes whose length and width lie in the rule's two ranges. It makes
// the same hole or boundary-layer specs as the rule of round holes, with rows given by heights
// only and no washer mode.
#pragma once

#include "VyrEQelStRule.h"

class VyrSysPreferenceRepository;

class VyrEQelStMeshAroundOblongHoleRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStMeshAroundOblongHoleRule)

public:
  VyrEQelStMeshAroundOblongHoleRule();
  ~VyrEQelStMeshAroundOblongHoleRule() override;

  // S_FALSE outside phase 1.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
