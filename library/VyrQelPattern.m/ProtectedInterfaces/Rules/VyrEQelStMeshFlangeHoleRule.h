// The flange-hole rule: every flange hole of its scope (a diameter and a height range) gets an
// isometric distribution with a given number of elements on its circular edge and a mapped
// specification with a given number of layers on each collar face. Parameters "NbLayers",
// "NbMinElements" and "NbElements".
#pragma once

#include "VyrEQelStRule.h"
#include "VyrQelGeometricFeatureShape.h"

class VyrQelRulesSet;
class VyrQelStListOfPartitions;

class VyrEQelStMeshFlangeHoleRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStMeshFlangeHoleRule)

public:
  static constexpr const char kLateType[] = "VyrQelStMeshFlangeHoleRule";
  static constexpr const char kDistributionSpecType[] = "VyrQelStudioDistributionSpec";
  static constexpr const char kMappedSpecType[] = "VyrQelStudioMappedSpec";
  static constexpr VyrQelGeometricFeatureShape kFeatureShape = VyrQelShapeFlangeHole;
  static constexpr int kDiameterRange = 0;
  static constexpr int kHeightRange = 1;

  VyrEQelStMeshFlangeHoleRule();
  ~VyrEQelStMeshFlangeHoleRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;  // nothing, S_OK

private:
  // A distribution on each hole edge; counter counts the specs registered.
  HRESULT ComputeDistributionSpecs(VyrQelStListOfPartitions& edges, int minNbEdges, int nbElements,
                                   double size, int& counter);
  // A mapped spec on each collar face.
  HRESULT ComputeMappedSpecs(VyrQelStListOfPartitions& faces, int splitMode, int nbLayers,
                             int keepDefaultCorners, int& counter);
};
