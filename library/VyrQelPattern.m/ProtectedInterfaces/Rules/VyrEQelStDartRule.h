// The dart rule: puts a dart specification on the face partition of every recognised dart in its
// scope. No parameters of its own; checks, texts and defaults are the host base's.
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;

class VyrEQelStDartRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStDartRule)

public:
  static constexpr const char kLateType[] = "VyrQelStDartRule";
  static constexpr const char kVolatileLateType[] = "VyrQelStDartRule_Volatile";
  static constexpr const char kSpecType[] = "VyrQelStudioDartSpec";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeDart;

  VyrEQelStDartRule();
  ~VyrEQelStDartRule() override;

  // Phase 1 only: the features of the rule's shape in its scope get their specs.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;

private:
  // The worker: a dart specification on the face of every dart in scope; the three counters are
  // set to 0 first.
  HRESULT CreateFeatureSpecs(VyrQelRulesSet* rules, int traceSwitch, int& nbFeatures, int& nbInScope,
                             int& nbSpecs);
};
