// The free optimisation rule (late type "VyrQelStFreeOptimizationRule"): after the mesh update,
// the free nodes of the studio are smoothed within "MaxDisplacementValue" and the distortion of
// the elements is limited by "MaxOffsetValue" and "MaxPerimeterValue", as the bits of "OptimMode"
// ask (1 smoothing, 2 offset, 4 perimeter; an active rule with mode 0 smooths).
#pragma once

#include "VyrEQelStRule.h"

class VyrEQelStFreeOptimizationRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStFreeOptimizationRule)

public:
  VyrEQelStFreeOptimizationRule();
  ~VyrEQelStFreeOptimizationRule() override;

  // S_FALSE outside the phase after the mesh update, or when the studio's debugger stops it.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  // Limits that are not positive, or above the rule set's minimum size, are rule errors.
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
