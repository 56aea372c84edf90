// The fillet rule: every fillet of its scope whose support is one studio face gets a mapped-free
// specification with the mesh method "Fillet": a layer count, a size from the mesh size and the
// maximum aspect ratio, the fillet's corners and a few switches. The specs are registered, or handed
// to the fillet spec manager, which registers those of every fillet rule together. The rule works
// in the global studio of the subset manager when there is one.
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;

class VyrEQelStFilletRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStFilletRule)

public:
  static constexpr const char kLateType[] = "VyrQelStFilletRule";
  static constexpr const char kVolatileLateType[] = "VyrQelStFilletRule_Volatile";
  static constexpr const char kDefaultLateType[] = "VyrQelStFilletRule_Default";
  static constexpr const char kSpecType[] = "VyrQelStudioMappedFreeSpec";
  static constexpr const char kMeshMethod[] = "Fillet";
  static constexpr const char kStatisticsTable[] = "RECOGNIZE_FILLET";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeFillet;
  static constexpr int kMappedVariant = 1;  // forces mapped meshing
  // The fillet's geometric parameters, each a pair of values.
  static constexpr int kWidthParameter = 0;
  static constexpr int kAngleParameter = 1;
  static constexpr int kRadiusParameter = 2;

  VyrEQelStFilletRule();
  ~VyrEQelStFilletRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  // Reads nothing: E_INVALIDARG without a repository.
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;

private:
  // globalStudio is handed to every support and point query of the features.
  HRESULT CreateFeatureSpecs(VyrQelRulesSet* rules, int globalStudio, int traceSwitch, int& nbFeatures,
                             int& nbInScope, int& nbSpecs);
};
