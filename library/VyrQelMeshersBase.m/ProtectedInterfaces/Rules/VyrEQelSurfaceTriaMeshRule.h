// The mesh rule of the triangle surface mesher: element order, mesh size, sags, minimum and maximum
// sizes, cells per gap, growth, mapping, mid-side nodes and technique.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelSurfaceTriaMeshRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceTriaMeshRule)

public:
  VyrEQelSurfaceTriaMeshRule();
  ~VyrEQelSurfaceTriaMeshRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
