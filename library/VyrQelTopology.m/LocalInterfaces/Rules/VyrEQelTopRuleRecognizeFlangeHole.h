// Registers a geometric feature of shape 9 (a flange hole) for every flange hole that a flange-hole
// meshing rule takes, or, on a replayed topology, for every streamed flange hole; each creation is
// recorded in the topology stream. Late type "VyrQelTopRuleRecognizeFlangeHole"; phases 2 and 3;
// no parameter.
#pragma once

#include "VyrQelList.h"
#include "VyrQelTopRuleFrame.h"

class VyrIQelRule;
class VyrQelTopFeature;

class VyrEQelTopRuleRecognizeFlangeHole : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeFlangeHole)

public:
  VyrEQelTopRuleRecognizeFlangeHole();
  ~VyrEQelTopRuleRecognizeFlangeHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Creates and registers the features; count receives their number.
  HRESULT RecognizeFlangeHoles(VyrQelRulesSet* rules, VyrQelList<VyrIQelRule>& meshRules,
                               VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* first,
                               VyrQelGeometricFeatureShape shape, int& count);
  // A new feature on the domain made of the faces of the tags (faces first, then the first edge of
  // each boundary), or null when it cannot or must not be made.
  VyrQelGeometricFeature* CreateFlangeHoleGeometricFeature(VyrQelTopManagerAlgorithms* algorithms,
                                                           VyrQelRulesSet* rules, VyrQelTopFeature* feature,
                                                           VyrQelGeometricFeatureShape shape, VyrRawCollint tags);
};
