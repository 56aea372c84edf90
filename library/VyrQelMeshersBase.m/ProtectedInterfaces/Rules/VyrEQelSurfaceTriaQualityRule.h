// The quality rule of the triangle surface mesher: shape factor, aspect ratio and jacobian.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelSurfaceTriaQualityRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceTriaQualityRule)

public:
  VyrEQelSurfaceTriaQualityRule();
  ~VyrEQelSurfaceTriaQualityRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Quality"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
