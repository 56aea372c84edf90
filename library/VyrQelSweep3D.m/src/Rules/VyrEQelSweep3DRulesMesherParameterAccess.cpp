#include "VyrEQelSweep3DRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSweep3DRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelSweep3DRulesMesher", "VyrQelSweepRulesMesher");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelSweep3DRulesMesherParameterAccess);

VyrEQelSweep3DRulesMesherParameterAccess::VyrEQelSweep3DRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DRulesMesherParameterAccess");
}

VyrEQelSweep3DRulesMesherParameterAccess::~VyrEQelSweep3DRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DRulesMesherParameterAccess");
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* /*object*/,
                                                                         const char* /*name*/, int /*value*/)
{
  return VYR_NOT_YET("sweep parameter access");
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* /*object*/,
                                                                         const char* /*name*/,
                                                                         double /*value*/)
{
  return VYR_NOT_YET("sweep parameter access");
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* /*object*/,
                                                                         const char* /*name*/, int& /*value*/)
{
  return VYR_NOT_YET("sweep parameter access");
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* /*object*/,
                                                                         const char* /*name*/,
                                                                         double& /*value*/)
{
  return VYR_NOT_YET("sweep parameter access");
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& /*type*/)
{
  return VYR_NOT_YET("sweep parameter access");
}
