#include "VyrEQelPartitionHexRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPartitionHexRulesMesherAdapter, VyrEQelSurfaceQuadRulesMesherAdapter,
                     "VyrQelPartitionHexMesher");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelPartitionHexRulesMesherAdapter);

VyrEQelPartitionHexRulesMesherAdapter::VyrEQelPartitionHexRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPartitionHexRulesMesherAdapter");
}

VyrEQelPartitionHexRulesMesherAdapter::~VyrEQelPartitionHexRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPartitionHexRulesMesherAdapter");
}

HRESULT VyrEQelPartitionHexRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* /*rules*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the PartitionHex mesher");
}

HRESULT VyrEQelPartitionHexRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* /*rules*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the PartitionHex mesher");
}

HRESULT VyrEQelPartitionHexRulesMesherAdapter::GetParameter(VyrBaseUnknown* /*object*/,
                                                            const VyrUnicodeString& /*name*/, int& /*value*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the PartitionHex mesher");
}
