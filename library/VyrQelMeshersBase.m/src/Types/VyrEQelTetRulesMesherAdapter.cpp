/*
 * Fits a rules set to the tetrahedral mesher, on top of what the triangle surface adapter does.
 * CompleteRulesSet runs the triangle completion and then makes sure a quality rule is present,
 * while CheckRulesSet hands the mesh and topology rule types to the shared adapter steps.
 * GetParameter answers two flags itself and passes other names on to the shared flag lookup. The
 * methods here keep no state of their own between calls.
 */
#include "VyrEQelTetRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSurfaceAdapterSteps.h"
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

namespace
{
// The layer control under which the tetrahedral mesher fills each gap with a least number of cells.
constexpr int kLayersPerGap = 3;
}  // namespace

HRESULT VyrEQelTetRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* rules)
{
  return VyrQelSurfaceAdapterSteps::CheckRuleTypes(rules, this,
                                                   {"VyrQelTetMeshRule", "VyrQelTetTopologyRule"});
}

// The triangle completion, then a quality rule, switched on, when the set has none of its own.
HRESULT VyrEQelTetRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  // Runs before the search below, so a quality rule that this step brings in is found and not
  // doubled.
  VYR_TRY(VyrEQelSurfaceTriaRulesMesherAdapter::CompleteRulesSet(rules));
  VyrQelList<VyrIQelRule> qualities;
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelTetQualityRule";
  rules->GetRules(qualities, filter);
  // An existing rule stays as it is, even when switched off. A null first entry counts as no rule.
  if (qualities.Size() > 0 && qualities[0])
    return S_OK;
  VyrIQelRule* quality = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTetQualityRule", quality)) || !quality)
    return VYR_FAIL("no rule implements the tetrahedral quality rule");
  quality->SetActivity(1);
  rules->AddRule(quality);
  quality->Release();
  return S_OK;
}

HRESULT VyrEQelTetRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                   unsigned char& value)
{
  // Set before the null test, so a refused call still leaves a defined 0.
  value = 0;
  if (!object)
    return E_INVALIDARG;
  if (name == "SizeProgression")
  {
    value = 1;
    return S_OK;
  }
  if (name == "MinCellsPerGap")
  {
    int layerControl = 0;
    VyrQelExtIRulesMesherAdapter::GetParameter(object, "LayerControl", layerControl);
    // A control of 3 gives 1, while 2 or 4 gives 0. So does a control that could not be read,
    // since layerControl starts at 0.
    value = layerControl == kLayersPerGap ? 1 : 0;
    return S_OK;
  }
  return VyrQelSurfaceAdapterSteps::FlagParameter(this, object, name, value);
}
