// The auto-map rule: every recognised rectangle of its scope that covers one free face partition
// gets an auto-map specification, or, for an annulus, a mapped-free one, with its layers, size,
// corners, splitting, propagation and parity. Parameters "NbLayers" and "NbMinLayers" (integers).
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;

class VyrEQelStAutoMapRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStAutoMapRule)

public:
  static constexpr const char kLateType[] = "VyrQelStAutoMapRule";
  static constexpr const char kSpecType[] = "VyrQelStAutoMapSpec";
  static constexpr const char kAnnulusSpecType[] = "VyrQelStudioMappedFreeSpec";
  static constexpr int kAnnulusVariant = 1;  // the rectangle recognition marks an annulus so
  static constexpr const char kStatisticsTable[] = "RECOGNIZE_RECTANGLE";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeRectangle;

  VyrEQelStAutoMapRule();
  ~VyrEQelStAutoMapRule() override;

  // Phase 1 only: the features of the rule's shape in its scope get their specs.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  // No error, S_OK.
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  // S_OK, the text unchanged.
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  // Reads nothing: E_INVALIDARG without a repository.
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  // "NbMinLayers" 2, then "NbLayers" 0; the mapped rule shares it.
  HRESULT Initialize() override;

private:
  HRESULT CreateFeatureSpecs(VyrQelRulesSet* rules, int traceSwitch, int& nbFeatures, int& nbInScope,
                             int& nbSpecs);
};
