// The bead suppression rule. The feature engine removes the beads and half-beads in its width and
// height ranges at load; in phase 1 the rule inactivates the hole contours of the faces marked then,
// in phase 3 it registers again the features that record them; any other phase answers S_OK.
// Late type "VyrQelTopSuppressBeadRule".
#pragma once

#include "VyrQelTopSuppressionRule.h"

class VyrEQelTopSuppressBeadRule : public VyrQelTopSuppressionRule
{
  VYR_DECLARE_CLASS(VyrEQelTopSuppressBeadRule)

public:
  VyrEQelTopSuppressBeadRule();
  ~VyrEQelTopSuppressBeadRule() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
