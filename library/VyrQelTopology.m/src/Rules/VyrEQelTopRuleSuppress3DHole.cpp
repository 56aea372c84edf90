// The 3D-hole suppression rule.

#include "VyrEQelTopRuleSuppress3DHole.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"

// Handles 3D holes in two separate phases. In phase 1 it passes the topology to
// InactivateMarkedFaceHoles and returns the outcome of that walk; in phase 3 it registers the
// streamed features of the 3D-hole shape with the rule set and prints how many there were. Other
// phases give S_FALSE. The base class receives its names, parameter and texts through kKind.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleSuppress3DHole, VyrIQelRule, "VyrQelTopRuleSuppress3DHole");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleSuppress3DHole);

namespace
{
// A single parameter is named; the second slot stays null.
const VyrQelTopSuppressionRule::Kind kKind{"VyrEQelTopRuleSuppress3DHole",
                                           "VyrQelTopRuleSuppress3DHole",
                                           {"Diameter", nullptr},
                                           VyrQelTopSuppressionRule::CheckForm::Strict,
                                           VyrQelTopSuppressionRule::TextForm::OneRange,
                                           "RemoveHole",
                                           "Remove hole: Diameter="};
}  // namespace

VyrEQelTopRuleSuppress3DHole::VyrEQelTopRuleSuppress3DHole() : VyrQelTopSuppressionRule(kKind) {}

VyrEQelTopRuleSuppress3DHole::~VyrEQelTopRuleSuppress3DHole() = default;

HRESULT VyrEQelTopRuleSuppress3DHole::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_INVALIDARG;
  if (VyrQelTopRuleFrame::ActsOn(phase, {1}))
  {
    // Two results are kept apart: the call's own status goes through VYR_TRY, while walked carries
    // the outcome to return.
    HRESULT walked = S_OK;
    VYR_TRY(InactivateMarkedFaceHoles(argument, walked));
    return walked;
  }
  if (!VyrQelTopRuleFrame::ActsOn(phase, {3}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents components = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  if (!components.manager)
    return VYR_FAIL("the topology has no manager");
  // Having no rule set is a success with nothing to register, whereas a missing manager is a
  // failure.
  if (!components.rules)
    return S_OK;
  const int count =
      VyrQelTopRuleFrame::RegisterStreamedFeatures(components.manager, components.rules, VyrQelShape3DHole, 1);
  VyrQelTopRuleFrame::Print("Number of suppressed 3D holes:%d\n", count);
  return S_OK;
}
