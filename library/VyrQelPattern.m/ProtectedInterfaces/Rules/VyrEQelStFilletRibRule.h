// The rib-fillet rule: every rib fillet of its scope whose support is one studio face without a spec
// (nor has its support partition one) gets a frontal specification when recognition marked it not
// mappable (variant -1), else a mapped-free one with the mesh method "FilletRib" and a layer count
// from the fillet's width, the minimum size and the maximum aspect ratio. The features are taken in
// the auto-map order. Parameters "NbLayers", "MaxAspectRatio", "CondenseForQuality".
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"

class VyrQelGeometricFeature;
class VyrQelRulesSet;

class VyrEQelStFilletRibRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStFilletRibRule)

public:
  static constexpr const char kLateType[] = "VyrQelStFilletRibRule";
  static constexpr const char kVolatileLateType[] = "VyrQelStFilletRibRule_Volatile";
  static constexpr const char kMeshMethod[] = "FilletRib";
  static constexpr const char kStatisticsTable[] = "RECOGNIZE_FILLET_RIB";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeFilletRib;
  static constexpr int kFrontalVariant = -1;
  static constexpr int kDefaultNbLayers = 3;
  static constexpr double kDefaultMaxAspectRatio = 2.0;

  VyrEQelStFilletRibRule();
  ~VyrEQelStFilletRibRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  // "automatic rib detection".
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  // "NbLayers" 3, "MaxAspectRatio" 2.0, "CondenseForQuality" true.
  HRESULT Initialize() override;

private:
  HRESULT CreateFeatureSpecs(VyrQelRulesSet* rules, int globalStudio, int traceSwitch, int& nbFeatures,
                             int& nbInScope, int& nbSpecs);
  // Orders the kept features in place.
  HRESULT OrderFeatures(VyrQelList<VyrQelGeometricFeature>& features, int globalStudio);
};
