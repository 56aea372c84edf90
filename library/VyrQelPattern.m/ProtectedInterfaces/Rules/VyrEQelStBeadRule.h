// The bead rule: every bead of its scope (a width and a height range) gets one of four specs, plain
// or advanced, bead or half-bead, chosen from the feature's variant and its number of corner
// points, with the studio's mesh size, the layers, the corners, the split and propagation modes.
// Its one parameter, "NbLayers", is the number of element layers across the bead.
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;

class VyrEQelStBeadRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStBeadRule)

public:
  static constexpr const char kLateType[] = "VyrQelStBeadRule";
  static constexpr const char kDefaultLateType[] = "VyrQelStBeadRule_Default";
  static constexpr const char kStatisticsTable[] = "RECOGNIZE_BEAD";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeBead;
  static constexpr int kWidthRange = 0;  // of the selection, lengths
  static constexpr int kHeightRange = 1;
  // The spec types by variant (above 0: advanced) and corner points.
  static constexpr const char kAdvancedBeadSpecType[] = "VyrQelStudioBeadAdvSpec";          // 0 points
  static constexpr const char kAdvancedHalfBeadSpecType[] = "VyrQelStudioHalfBeadAdvSpec";  // 2 points
  static constexpr const char kBeadSpecType[] = "VyrQelStudioBeadSpec";                     // 2 points
  static constexpr const char kHalfBeadSpecType[] = "VyrQelStudioHalfBeadSpec";             // 3 points

  VyrEQelStBeadRule();
  ~VyrEQelStBeadRule() override;

  // A feature of another variant or point count gets no spec; the others go on.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  // The width and height ranges and "NbLayers" from the preferences; E_INVALIDARG without a repository.
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  // Nothing: the parameter keeps the host's value.
  HRESULT Initialize() override;
};
