// The logo suppression rule.

#include "VyrEQelTopRuleSuppressLogo.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelTraceServices.h"

// Registers streamed logo features with the topology's rule set in phase 3 and prints their
// number; other phases give S_FALSE. The constructor and destructor report the object to the trace
// services themselves, with codes 1 and 2.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleSuppressLogo, VyrIQelRule, "VyrQelTopRuleSuppressLogo");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleSuppressLogo);

namespace
{
constexpr const char* kClassName = "VyrEQelTopRuleSuppressLogo";
}  // namespace

VyrEQelTopRuleSuppressLogo::VyrEQelTopRuleSuppressLogo() { VyrQelTraceServices::RegisterObject(1, this, kClassName); }

VyrEQelTopRuleSuppressLogo::~VyrEQelTopRuleSuppressLogo() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelTopRuleSuppressLogo::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_UNEXPECTED;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents components = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  // All four components are required, although only the manager and the rule set are used below. A
  // missing rule set is therefore a failure here, not a quiet success.
  if (!components.algorithms || !components.modifier || !components.manager || !components.rules)
    return VYR_FAIL("the topology lacks its algorithms, modifier, manager or rules set");
  const int count =
      VyrQelTopRuleFrame::RegisterStreamedFeatures(components.manager, components.rules, VyrQelShapeLogo, 2);
  VyrQelTopRuleFrame::Print("Number of suppressed logo:%d\n", count);
  return S_OK;
}
