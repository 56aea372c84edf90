// The bad-quadrangle split rule (late type "VyrQelStSplitRule", and its variant
// "VyrQelStSplitInvalidRule" that splits only invalid quadrangles without smoothing): after the
// mesh update, the bad quadrangles of the whole studio are split into triangles. Nodes that an
// interactive move put off their computed position stay where they are.
#pragma once

#include "VyrEQelStRule.h"

class VyrSysPreferenceRepository;

class VyrEQelStSplitRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStSplitRule)

public:
  VyrEQelStSplitRule();
  ~VyrEQelStSplitRule() override;

  // S_FALSE outside the phase after the mesh update, or when the studio's debugger stops it.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
};
