// The flange-hole suppression rule.

#include "VyrEQelTopRuleSuppressFlangeHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"

// Registers the streamed flange-hole features with the topology's rule set in phase 3 and prints
// their number. Other phases give S_FALSE, and no geometry is modified directly in this code. The
// base class is configured through kKind, which names two parameters.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleSuppressFlangeHole, VyrIQelRule, "VyrQelTopRuleSuppressFlangeHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleSuppressFlangeHole);

namespace
{
const VyrQelTopSuppressionRule::Kind kKind{"VyrEQelTopRuleSuppressFlangeHole",
                                           "VyrQelTopRuleSuppressFlangeHole",
                                           {"Diameter", "Height"},
                                           VyrQelTopSuppressionRule::CheckForm::Strict,
                                           VyrQelTopSuppressionRule::TextForm::FlangeHole,
                                           "RemoveFlangeHole",
                                           "Remove flange hole: "};
}  // namespace

VyrEQelTopRuleSuppressFlangeHole::VyrEQelTopRuleSuppressFlangeHole() : VyrQelTopSuppressionRule(kKind) {}

VyrEQelTopRuleSuppressFlangeHole::~VyrEQelTopRuleSuppressFlangeHole() = default;

HRESULT VyrEQelTopRuleSuppressFlangeHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  // Tested before the phase, so a null argument fails even in a phase the rule would otherwise
  // ignore.
  if (!argument)
    return E_INVALIDARG;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents components = VyrQelTopRuleFrame::Components(topology);
  // The components have been read by now, so the interface is given back before the checks that
  // may return early.
  topology->Release();
  if (!components.manager)
    return VYR_FAIL("the topology has no manager");
  // Nothing can be registered without a rule set, and this counts as success; the number is then
  // not printed.
  if (!components.rules)
    return S_OK;
  const int count =
      VyrQelTopRuleFrame::RegisterStreamedFeatures(components.manager, components.rules, VyrQelShapeFlangeHole, 2);
  VyrQelTopRuleFrame::Print("Number of suppressed Flange holes: %d\n", count);
  return S_OK;
}
