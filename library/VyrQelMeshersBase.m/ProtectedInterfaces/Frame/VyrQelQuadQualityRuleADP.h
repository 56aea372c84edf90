// The base of the quality rules of the surface meshers: the family "Quality", the check of the angle,
// length and jacobian bounds, and their defaults. Angles are held in radians.
#pragma once

#include "VyrQelExtIRule.h"

class VyrQelQuadQualityRuleADP : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrQelQuadQualityRuleADP)

public:
  VyrQelQuadQualityRuleADP();
  ~VyrQelQuadQualityRuleADP() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Quality"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
