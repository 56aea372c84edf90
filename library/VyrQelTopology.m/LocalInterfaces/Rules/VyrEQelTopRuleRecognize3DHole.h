// Registers a geometric feature of shape 7 (a 3D hole) for every hole through or into a solid that
// a 3D-hole meshing rule takes: the hole's domains, the washer edges around it when the rule asks
// for rows, its smallest and largest diameters and one keep-default-corner flag per cylindrical
// domain. On a replayed topology the streamed holes give the same features. A hole met for the first
// time is recorded in the topology stream. Late types "VyrQelTopRuleRecognize3DHole" and
// "VyrQelTopRuleRecognize3DHole_Volatile"; phases 2 and 3; no parameter.
#pragma once

#include "VyrQelList.h"
#include "VyrQelTopRuleFrame.h"

class VyrIQelRule;
class VyrQelTopFeature;

class VyrEQelTopRuleRecognize3DHole : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognize3DHole)

public:
  VyrEQelTopRuleRecognize3DHole();
  ~VyrEQelTopRuleRecognize3DHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Creates and registers the features of all holes of the chain that starts at first (none on a
  // replayed topology: the streamed holes then); count receives their number. E_INVALIDARG for a
  // null rule set or algorithms, or a shape other than the 3D hole's; E_FAIL without topology
  // manager or when a revolute's faces have no list.
  HRESULT CreateGeometricFeatures(VyrQelRulesSet* rules, VyrQelList<VyrIQelRule>& meshRules,
                                  VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeature* first,
                                  VyrQelGeometricFeatureShape shape, int& count);
  // A new feature for one hole from its tags (face stream numbers, then washer candidate edges), or
  // null when it cannot or must not be made. The hole may be null (a streamed hole).
  VyrQelGeometricFeature* CreateGeometricFeature(VyrQelTopManagerAlgorithms* algorithms, VyrQelRulesSet* rules,
                                                 VyrQelTopFeature* hole, VyrQelGeometricFeatureShape shape,
                                                 VyrRawCollint tags);
};
