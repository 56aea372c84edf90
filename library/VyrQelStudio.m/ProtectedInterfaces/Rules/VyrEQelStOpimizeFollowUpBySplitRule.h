// The follow-up split rule (late type "VyrQelStOpimizeFollowUpBySplitRule"): after the mesh
// update, the edges of faces that leave the geometry are split once more.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelStOpimizeFollowUpBySplitRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelStOpimizeFollowUpBySplitRule)

public:
  VyrEQelStOpimizeFollowUpBySplitRule();
  ~VyrEQelStOpimizeFollowUpBySplitRule() override;

  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
};
