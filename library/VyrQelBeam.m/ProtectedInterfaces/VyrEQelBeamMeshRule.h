// The mesh rule of the beam mesher: element order, mesh size, sags, minimum size and minimal mesh.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelBeamMeshRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelBeamMeshRule)

public:
  VyrEQelBeamMeshRule();
  ~VyrEQelBeamMeshRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"
  // Refuses a mesh size that is not above 0 and a minimum size above the mesh size.
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
