// The oblong-hole suppression rule.

#include "VyrEQelTopRuleSuppressOblongHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelTimer.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"

// Inactivates oblong holes selected by two ranges, length and width. Execute first has
// PrepareHoleSuppression check the call and fill the components, then completes both ranges and
// passes them together to the modifier, printing the time spent. The names and texts for the base
// class come from kKind.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleSuppressOblongHole, VyrIQelRule, "VyrQelTopRuleSuppressOblongHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleSuppressOblongHole);

namespace
{
// The order of the two names matters: Execute reads lengths from index 0 and widths from index 1.
const VyrQelTopSuppressionRule::Kind kKind{"VyrEQelTopRuleSuppressOblongHole",
                                           "VyrQelTopRuleSuppressOblongHole",
                                           {"Length", "Width"},
                                           VyrQelTopSuppressionRule::CheckForm::Strict,
                                           VyrQelTopSuppressionRule::TextForm::OblongHole,
                                           "RemoveOblongHole",
                                           "Remove Oblong hole: "};
}  // namespace

VyrEQelTopRuleSuppressOblongHole::VyrEQelTopRuleSuppressOblongHole() : VyrQelTopSuppressionRule(kKind) {}

VyrEQelTopRuleSuppressOblongHole::~VyrEQelTopRuleSuppressOblongHole() = default;

HRESULT VyrEQelTopRuleSuppressOblongHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  VyrQelTopRuleComponents components;
  const HRESULT prepared = PrepareHoleSuppression(argument, phase, components);
  // Any result but S_OK ends the call, S_FALSE included, before the modifier is dereferenced.
  if (prepared != S_OK)
    return prepared;

  VyrQelTopRuleFrame::Print("\nOblong holes suppression rule:\n-----------------------------\n");
  const double start = VyrQelTimer(0);
  double lengths[2] = {0.0, 0.0};
  double widths[2] = {0.0, 0.0};
  VYR_TRY(GetCompletedRange(0, lengths));
  // Both ranges must be completed before the modifier is called, since it takes them in one call.
  VYR_TRY(GetCompletedRange(1, widths));
  const HRESULT inactivated = components.modifier->InactivateOblongHole(lengths, widths, 1);
  VyrQelTopRuleFrame::Print("\nEnd oblong holes suppression rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return FAILED(inactivated) ? inactivated : S_OK;
}
