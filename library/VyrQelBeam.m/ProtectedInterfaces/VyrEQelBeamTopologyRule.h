// The topology rule of the beam mesher: the angle between curves above which a vertex is kept.
#pragma once

#include "VyrQelExtIRule.h"

class VyrEQelBeamTopologyRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelBeamTopologyRule)

public:
  VyrEQelBeamTopologyRule();
  ~VyrEQelBeamTopologyRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Topology"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
