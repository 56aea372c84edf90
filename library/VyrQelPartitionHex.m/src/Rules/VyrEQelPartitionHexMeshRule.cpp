#include "VyrEQelPartitionHexMeshRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declared an extension of its late type, and registered, once its parameter table is built: until
// then the late type keeps the objects that answer for it now.
VYR_DEFINE_CLASS(VyrEQelPartitionHexMeshRule, VyrQelExtIRule);

VyrEQelPartitionHexMeshRule::VyrEQelPartitionHexMeshRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPartitionHexMeshRule");
}

VyrEQelPartitionHexMeshRule::~VyrEQelPartitionHexMeshRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPartitionHexMeshRule");
}

HRESULT VyrEQelPartitionHexMeshRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*&, VyrBaseUnknown*)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexMeshRule::InitializeFromSetting(VyrSysPreferenceRepository*)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexMeshRule::Initialize()
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}
