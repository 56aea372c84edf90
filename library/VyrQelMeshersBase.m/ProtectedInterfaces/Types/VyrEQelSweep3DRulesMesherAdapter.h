// The rules-mesher adapter of the sweep 3D meshers: the surface adapter with its rules
// "VyrQelSweep3DMeshRule", "VyrQelSweep3DTopologyRule" and "VyrQelSweep3DQualityRule"; the completion
// turns every 3D-hole rule into a mesh-around-hole rule first; "AutoMap" is always on and
// "ElementShape" follows the full-hex switches.
#pragma once

#include "VyrEQelSurfaceQuadRulesMesherAdapter.h"

class VyrEQelSweep3DRulesMesherAdapter : public VyrEQelSurfaceQuadRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrEQelSweep3DRulesMesherAdapter)

public:
  VyrEQelSweep3DRulesMesherAdapter();
  ~VyrEQelSweep3DRulesMesherAdapter() override;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  using VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, unsigned char& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value) override;
};
