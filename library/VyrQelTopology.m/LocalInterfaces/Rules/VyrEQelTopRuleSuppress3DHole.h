// The 3D-hole suppression rule. The feature engine removes the 3D holes in its range at load; in
// phase 1 the rule inactivates the hole contours of the faces marked then, and in phase 3 it
// registers again the features that record them. Late type "VyrQelTopRuleSuppress3DHole".
#pragma once

#include "VyrQelTopSuppressionRule.h"

class VyrEQelTopRuleSuppress3DHole : public VyrQelTopSuppressionRule
{
  VYR_DECLARE_CLASS(VyrEQelTopRuleSuppress3DHole)

public:
  VyrEQelTopRuleSuppress3DHole();
  ~VyrEQelTopRuleSuppress3DHole() override;

  HRESULT Execute(VyrBaseUnknown* topology, VyrQelRuleProcessPhase phase) override;
};
