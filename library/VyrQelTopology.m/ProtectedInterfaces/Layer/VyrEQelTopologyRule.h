// The surface topology rule (late type "VyrQelSurfaceTopologyRule"): the topology parameters of a
// mesher (angles, sizes, simplification, holes, logos, curvature ratio) with their preference
// defaults, checked for consistency. It belongs to the "Topology" component.
#pragma once

#include "VyrQelExtIRule.h"

class VyrSysPreferenceRepository;

class VyrEQelTopologyRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTopologyRule)

public:
  static constexpr int kNumberOfParameters = 13;

  VyrEQelTopologyRule();
  ~VyrEQelTopologyRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Topology"
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
