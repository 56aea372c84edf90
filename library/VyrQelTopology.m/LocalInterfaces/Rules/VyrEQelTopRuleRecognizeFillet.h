// Registers a geometric feature of shape 6 (a fillet) for every zone of a curved strip domain that
// one of the mesh fillet rules of the rule set covers: the fillet rules data manager identifies the
// domain's shape, measures its width, radius and opening angle, and cuts it into zones, one per
// rule. Late type "VyrQelTopRuleRecognizeFillet"; phases 2 and 3; parameters "MaxDistortion",
// "MaxWidth" and "MaxDeviation", which the rule itself does not read.
//
// Domains rejected while default fillet rules exist are remembered in the topology manager's
// filtered set, which later runs honour. When features were made, the partition manager is told to
// rebuild its subsets, since the studio's fillet subsets come from them.
#pragma once

#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopRuleFrame.h"

class VyrEQelTopRuleRecognizeFillet : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRecognizeFillet)

public:
  VyrEQelTopRuleRecognizeFillet();
  ~VyrEQelTopRuleRecognizeFillet() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

  // Builds the zones of the manager's current domain and registers one feature for every zone in
  // the radius range of its rule; `created` receives how many. With partitioning off a domain of
  // more than one zone in scope fails before any feature is made. E_FAIL without rule set, rules,
  // records or domain, or when the zones cannot be built.
  HRESULT CreateZonesGeometricFeatures(VyrQelTopFilletRulesDataManager* manager, int cornerCount,
                                       const VyrQelTopFilletRulesDataManager::Corners& corners, int option, unsigned char switched,
                                       int& created);

  // The element-size test of a rectangular fillet under default fillet rules: sides i and j are
  // the lateral sides, their neighbours the width sides. True when the rectangle can be kept.
  bool IsRectangleMeshable(const VyrQelTopFilletRulesDataManager::Sides& sides, int i, int j, double meshSize, double minSize);
};
