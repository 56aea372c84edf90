// The hole suppression rule.

#include "VyrEQelTopRuleSuppressHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelTimer.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"

// Inactivates holes whose diameter falls under the rule's range. Execute lets
// PrepareHoleSuppression check the call and fill the components, then completes the range and
// hands both its values to the modifier, timing the work. The base class gets its names and texts
// through kKind.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleSuppressHole, VyrIQelRule, "VyrQelTopRuleSuppressHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleSuppressHole);

namespace
{
const VyrQelTopSuppressionRule::Kind kKind{"VyrEQelTopRuleSuppressHole",
                                           "VyrQelTopRuleSuppressHole",
                                           {"Diameter", nullptr},
                                           VyrQelTopSuppressionRule::CheckForm::Strict,
                                           VyrQelTopSuppressionRule::TextForm::OneRange,
                                           "RemoveHole",
                                           "Remove hole: Diameter="};
}  // namespace

VyrEQelTopRuleSuppressHole::VyrEQelTopRuleSuppressHole() : VyrQelTopSuppressionRule(kKind) {}

VyrEQelTopRuleSuppressHole::~VyrEQelTopRuleSuppressHole() = default;

HRESULT VyrEQelTopRuleSuppressHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  VyrQelTopRuleComponents components;
  const HRESULT prepared = PrepareHoleSuppression(argument, phase, components);
  // The test is against S_OK and not FAILED, because S_FALSE is a success code yet must also end
  // the call here. The components are used below without further checks, so they rely on this
  // test.
  if (prepared != S_OK)
    return prepared;

  VyrQelTopRuleFrame::Print("\nHoles suppression rule:\n----------------------\n");
  const double start = VyrQelTimer(0);
  double diameters[2] = {0.0, 0.0};
  // Index 0 is the first parameter slot of kKind, the diameter.
  VYR_TRY(GetCompletedRange(0, diameters));
  const HRESULT inactivated = components.modifier->InactivateHole(diameters[0], diameters[1], 1);
  VyrQelTopRuleFrame::Print("\nEnd Holes suppression rule CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  // Failures pass through unchanged, while any other success code, such as S_FALSE, becomes S_OK.
  return FAILED(inactivated) ? inactivated : S_OK;
}
