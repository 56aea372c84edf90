#include "VyrEQelSweep3DRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSweep3DRulesMesherAdapter, VyrEQelSurfaceQuadRulesMesherAdapter,
                     "VyrQelSweep3DRulesMesher", "VyrQelSweepRulesMesher");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelSweep3DRulesMesherAdapter);

VyrEQelSweep3DRulesMesherAdapter::VyrEQelSweep3DRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DRulesMesherAdapter");
}

VyrEQelSweep3DRulesMesherAdapter::~VyrEQelSweep3DRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DRulesMesherAdapter");
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* /*rules*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Sweep3D mesher");
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* /*rules*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Sweep3D mesher");
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::GetParameter(VyrBaseUnknown* /*object*/,
                                                       const VyrUnicodeString& /*name*/,
                                                       unsigned char& /*value*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Sweep3D mesher");
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::GetParameter(VyrBaseUnknown* /*object*/,
                                                       const VyrUnicodeString& /*name*/, int& /*value*/)
{
  return VYR_NOT_YET("rules-mesher adapter of the Sweep3D mesher");
}
