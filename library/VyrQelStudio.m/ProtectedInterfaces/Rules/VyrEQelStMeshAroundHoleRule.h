// The mesh-around-hole rule (late type "VyrQelStMeshAroundHoleRule"): puts a washer of rows around
// every recognised round hole whose diameter lies in the rule's range. In the first rule phase it
// creates, on each hole that can carry one, a hole spec ("VyrQelStudioHoleSpec") or, where that
// cannot serve (a hole of two edges, or whose vertex has other edges), a boundary-layer spec in
// washer mode. Rows are given by their heights ("Heigth1" to "Heigth3") or by their outer
// diameters ("Diameter1" to "Diameter3", when switched on).
#pragma once

#include "VyrEQelStRule.h"

class VyrSysPreferenceRepository;

class VyrEQelStMeshAroundHoleRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStMeshAroundHoleRule)

public:
  VyrEQelStMeshAroundHoleRule();
  ~VyrEQelStMeshAroundHoleRule() override;

  // S_FALSE outside phase 1.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
