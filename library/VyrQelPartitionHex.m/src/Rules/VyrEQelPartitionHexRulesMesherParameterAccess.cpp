#include "VyrEQelPartitionHexRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declared an extension of its late type, and registered, once its parameter table is built: until
// then the late type keeps the objects that answer for it now.
VYR_DEFINE_CLASS(VyrEQelPartitionHexRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess);

VyrEQelPartitionHexRulesMesherParameterAccess::VyrEQelPartitionHexRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPartitionHexRulesMesherParameterAccess");
}

VyrEQelPartitionHexRulesMesherParameterAccess::~VyrEQelPartitionHexRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPartitionHexRulesMesherParameterAccess");
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown*, const char*, int)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown*, const char*, double)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown*, const char*, int&)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown*, const char*, double&)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString&)
{
  return VYR_NOT_YET("partition hex: rules and parameter access");
}
