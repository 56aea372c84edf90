// Hands the darts that recognition found to the studio's dart rules: a geometric feature of shape
// 12 for every dart, on its domain, with its four corner vertex tags. On a replayed topology the
// features come back from the streamed records. Late type "VyrQelTopRuleRecognizeDart"; phase 2;
// parameter "MaxWidth", which the rule itself does not read.
#pragma once

#include "VyrQelTopRuleFrame.h"
#include "VyrRawCollint.h"

#include <cstdint>

class VyrQelTopFeature;
enum VyrQelGeometricFeatureShape : int;

class VyrEQelTopRuleRecognizeDart : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeDart)

public:
  VyrEQelTopRuleRecognizeDart();
  ~VyrEQelTopRuleRecognizeDart() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // The features of the darts of the chain from first (or of the streamed records without one);
  // count receives how many were added to the rule set.
  static HRESULT CreateGeometricFeatures(VyrQelRulesSet* rules, VyrQelTopManagerAlgorithms* algorithms,
                                         VyrQelTopFeature* first, VyrQelGeometricFeatureShape shape, int& count);
  static VyrQelGeometricFeature* CreateGeometricFeature(VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules,
                                                        VyrQelTopFeature* feature, VyrQelGeometricFeatureShape shape,
                                                        const VyrRawCollint& faceTags, int vertexCount,
                                                        const std::uint32_t* vertexTags);
};
