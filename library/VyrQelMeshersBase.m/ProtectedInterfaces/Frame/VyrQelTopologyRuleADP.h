// The base of the topology rules of the surface meshers: the family "Topology", the check of the
// simplification angles and sizes, and their defaults. Angles are held in radians.
#pragma once

#include "VyrQelExtIRule.h"

class VyrQelTopologyRuleADP : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrQelTopologyRuleADP)

public:
  VyrQelTopologyRuleADP();
  ~VyrQelTopologyRuleADP() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Topology"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
