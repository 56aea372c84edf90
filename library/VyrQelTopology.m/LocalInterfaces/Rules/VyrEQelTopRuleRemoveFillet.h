// The fillet removal rule, with which a user asks that small fillets be taken out of the meshing
// topology. The feature recognition keeps the fillets in the scope of these rules as fillets to
// remove; in phases 2 and 3 the rule registers in the rule set one geometric feature for each,
// on the fillet's faces, with the middles of the rule's two ranges, and records its creation in
// the topology stream so that a replayed topology knows them. Late type "VyrQelTopSuppressFilletRule".
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrQelTopFeature;

class VyrEQelTopRuleRemoveFillet : public VyrQelTopRuleBase
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleRemoveFillet)

public:
  VyrEQelTopRuleRemoveFillet();
  ~VyrEQelTopRuleRemoveFillet() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;

private:
  // A new feature of the shape on the faces of the tags (stream numbers), which the caller
  // releases; null when it cannot be made or the area is already another rule's.
  VyrQelGeometricFeature* CreateFilletToRemoveFeature(const VyrQelTopRuleComponents& topology,
                                                      VyrQelGeometricFeatureShape shape, const VyrRawCollint& tags);
};
