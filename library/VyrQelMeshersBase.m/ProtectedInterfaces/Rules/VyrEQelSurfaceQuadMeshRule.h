// The mesh rule of the quadrangle surface mesher: element order and shape, mesh size, mapping, growth,
// regularity, technique and the switches of the default feature rules.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelSurfaceQuadMeshRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceQuadMeshRule)

public:
  VyrEQelSurfaceQuadMeshRule();
  ~VyrEQelSurfaceQuadMeshRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"
  // Refuses a mesh size that is not above 0.
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
