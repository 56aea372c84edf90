// The mesh rule of the sweep mesher ("VyrQelSweep3DMeshRule"): element order and shape, mesh size,
// the layers (number, distribution, ratio, symmetry, first height) and the lateral mapping.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelSweep3DMeshRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelSweep3DMeshRule)

public:
  VyrEQelSweep3DMeshRule();
  ~VyrEQelSweep3DMeshRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;  // S_OK, nothing
  HRESULT Initialize() override;
};
