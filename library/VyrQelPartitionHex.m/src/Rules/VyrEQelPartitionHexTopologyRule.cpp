#include "VyrEQelPartitionHexTopologyRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declared an extension of its late type, and registered, once its parameter table is built: until
// then the late type keeps the objects that answer for it now.
VYR_DEFINE_CLASS(VyrEQelPartitionHexTopologyRule, VyrQelTopologyRuleADP);

VyrEQelPartitionHexTopologyRule::VyrEQelPartitionHexTopologyRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPartitionHexTopologyRule");
}

VyrEQelPartitionHexTopologyRule::~VyrEQelPartitionHexTopologyRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPartitionHexTopologyRule");
}

HRESULT VyrEQelPartitionHexTopologyRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*&, VyrBaseUnknown*)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexTopologyRule::InitializeFromSetting(VyrSysPreferenceRepository*)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexTopologyRule::Initialize()
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}
