// The quality rule of the partition hex mesher ("VyrQelPartitionHexQualityRule", component "Quality"):
// the quadrangle quality rule with a shape factor and an aspect ratio of its own.
#pragma once

#include "VyrQelQuadQualityRuleADP.h"

class VyrEQelPartitionHexQualityRule : public VyrQelQuadQualityRuleADP
{
  VYR_DECLARE_CLASS(VyrEQelPartitionHexQualityRule)

public:
  VyrEQelPartitionHexQualityRule();
  ~VyrEQelPartitionHexQualityRule() override;

  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;  // reads no preference
  HRESULT Initialize() override;
};
