#include "VyrEQelPartitionHexRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrQelRulesSet.h"
#include "VyrQelSurfaceAdapterSteps.h"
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

HRESULT VyrEQelPartitionHexRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* rules)
{
  return VyrQelSurfaceAdapterSteps::CheckRuleTypes(
      rules, this,
      {"VyrQelPartitionHexMeshRule", "VyrQelPartitionHexTopologyRule", "VyrQelPartitionHexQualityRule"});
}

// Only the recognition rules: the blocks of a partition get no disc, dart or split rules.
HRESULT VyrEQelPartitionHexRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  VYR_TRY(VyrQelExtIRulesMesherAdapter::CompleteRulesSet(rules));
  return S_OK;
}

HRESULT VyrEQelPartitionHexRulesMesherAdapter::GetParameter(VyrBaseUnknown* object,
                                                            const VyrUnicodeString& name, int& value)
{
  const HRESULT read = VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter(object, name, value);
  // The shape mode is always answered: the quadrangle form writes it even when the rule read fails.
  if (name == "ElementShape")
    return S_OK;
  return read;
}
