// The topology rule of the partition hex mesher ("VyrQelPartitionHexTopologyRule", component
// "Topology"): the feature angles and the geometry simplification size.
#pragma once

#include "VyrQelTopologyRuleADP.h"

class VyrEQelPartitionHexTopologyRule : public VyrQelTopologyRuleADP
{
  VYR_DECLARE_CLASS(VyrEQelPartitionHexTopologyRule)

public:
  VyrEQelPartitionHexTopologyRule();
  ~VyrEQelPartitionHexTopologyRule() override;

  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;  // reads no preference
  HRESULT Initialize() override;
};
