// The disc rule: puts a disc specification on every recognised disc of its scope. Its one
// parameter, "MinimizeNbElements" (boolean), asks the disc pattern for its variant with fewer
// elements. Checks, texts and defaults are the host base's.
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;

class VyrEQelStDiscRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStDiscRule)

public:
  static constexpr const char kLateType[] = "VyrQelStDiscRule";
  static constexpr const char kVolatileLateType[] = "VyrQelStDiscRule_Volatile";
  static constexpr const char kSpecType[] = "VyrQelStudioDiscSpec";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeDisc;

  VyrEQelStDiscRule();
  ~VyrEQelStDiscRule() override;

  // Phase 1 only: the features of the rule's shape in its scope get their specs.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;

private:
  HRESULT CreateFeatureSpecs(VyrQelRulesSet* rules, int traceSwitch, int& nbFeatures, int& nbInScope,
                             int& nbSpecs);
};
