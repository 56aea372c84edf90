// The surface-layer split rule (late type "VyrQelStSplitSurfaceLayersRule"): after the mesh
// update, the thin strips of the studio's surface mesh are cut lengthwise into "NbLayersSplit"
// layers (2 to 4; 2 when the parameter has no value).
#pragma once

#include "VyrEQelStRule.h"

class VyrEQelStSplitSurfaceLayersRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStSplitSurfaceLayersRule)

public:
  VyrEQelStSplitSurfaceLayersRule();
  ~VyrEQelStSplitSurfaceLayersRule() override;

  // S_FALSE outside the phase after the mesh update, or when the studio's debugger stops it.
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  // A number of layers outside [2, 4] is a rule error given in `error`.
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
};
