// The nodal deviation rule (late type "VyrQelStNodalDeviationRule"): after the mesh update, the
// free nodes may move as far as three switchable limits allow: from their constraint (smoothing),
// from the surface and from the boundary (distortion limits). "VyrQelSkipNodalDeviationRule"
// switches it off.
#pragma once

#include "VyrEQelStRule.h"

class VyrEQelStNodalDeviationRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStNodalDeviationRule)

public:
  VyrEQelStNodalDeviationRule();
  ~VyrEQelStNodalDeviationRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
