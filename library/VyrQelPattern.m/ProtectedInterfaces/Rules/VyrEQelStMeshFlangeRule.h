// The flange rule: every face partition of the recognised flanges gets a flange specification. The
// rule carries the row settings that the flange specification reads back (through the flange
// computation) for the specs it made: a minimum ("NbMinRows") or an imposed ("NbRows") number of
// rows across the width, for flanges whose width lies in the rule's range; exactly one of the two
// is at least 1. The rule does not test features against the range.
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;

class VyrEQelStMeshFlangeRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStMeshFlangeRule)

public:
  static constexpr const char kLateType[] = "VyrQelStMeshFlangesRule";
  static constexpr const char kDefaultLateType[] = "VyrQelStMeshFlangesRule_Default";
  static constexpr const char kSpecType[] = "VyrQelFlangeLocalSpec";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeFlange;
  static constexpr int kWidthRange = 0;

  VyrEQelStMeshFlangeRule();
  ~VyrEQelStMeshFlangeRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;  // nothing, S_OK
};
