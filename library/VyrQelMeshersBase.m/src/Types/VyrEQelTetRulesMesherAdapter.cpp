#include "VyrEQelTetRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTetRulesMesherAdapter, VyrEQelSurfaceTriaRulesMesherAdapter,
                     "VyrQel3DRulesMesher", "VyrQel3DRulesMesher_Memory", "VyrQelTetRulesMesher",
                     "VyrQelTetRulesMesher_Memory");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelTetRulesMesherAdapter);

VyrEQelTetRulesMesherAdapter::VyrEQelTetRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTetRulesMesherAdapter");
}

VyrEQelTetRulesMesherAdapter::~VyrEQelTetRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTetRulesMesherAdapter");
}

HRESULT VyrEQelTetRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* /*rules*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Tet mesher");
}

HRESULT VyrEQelTetRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* /*rules*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Tet mesher");
}

HRESULT VyrEQelTetRulesMesherAdapter::GetParameter(VyrBaseUnknown* /*object*/,
                                                   const VyrUnicodeString& /*name*/, unsigned char& /*value*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Tet mesher");
}
