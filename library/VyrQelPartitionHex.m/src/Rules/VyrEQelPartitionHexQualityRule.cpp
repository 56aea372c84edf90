#include "VyrEQelPartitionHexQualityRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declared an extension of its late type, and registered, once its parameter table is built: until
// then the late type keeps the objects that answer for it now.
VYR_DEFINE_CLASS(VyrEQelPartitionHexQualityRule, VyrQelQuadQualityRuleADP);

VyrEQelPartitionHexQualityRule::VyrEQelPartitionHexQualityRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPartitionHexQualityRule");
}

VyrEQelPartitionHexQualityRule::~VyrEQelPartitionHexQualityRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPartitionHexQualityRule");
}

HRESULT VyrEQelPartitionHexQualityRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*&, VyrBaseUnknown*)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexQualityRule::InitializeFromSetting(VyrSysPreferenceRepository*)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexQualityRule::Initialize()
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}
