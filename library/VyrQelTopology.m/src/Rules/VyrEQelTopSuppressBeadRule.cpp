// The bead suppression rule.

#include "VyrEQelTopSuppressBeadRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"

// The base class VyrQelTopSuppressionRule handles settings, checks and texts; this class adds only
// the run itself.
VYR_DEFINE_EXTENSION(VyrEQelTopSuppressBeadRule, VyrIQelRule, "VyrQelTopSuppressBeadRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopSuppressBeadRule);

namespace
{
// The parameter order fixes the range indexes: 0 is Width and 1 is Height. Lenient lets
// CheckDefinition pass over a parameter without a name, and the Bead text form makes
// BuildShortHelp fetch the selection before it writes the title.
const VyrQelTopSuppressionRule::Kind kKind{"VyrEQelTopSuppressBeadRule",
                                           "VyrQelTopSuppressBeadRule",
                                           {"Width", "Height"},
                                           VyrQelTopSuppressionRule::CheckForm::Lenient,
                                           VyrQelTopSuppressionRule::TextForm::Bead,
                                           "RemoveBead",
                                           "Remove bead: "};
constexpr int kBeadPairs = 3;
}  // namespace

VyrEQelTopSuppressBeadRule::VyrEQelTopSuppressBeadRule() : VyrQelTopSuppressionRule(kKind) {}

VyrEQelTopSuppressBeadRule::~VyrEQelTopSuppressBeadRule() = default;

// Phase 1 cleans the holes of marked faces and phase 3 adds the streamed beads to the rules set;
// in any other phase the call returns S_OK and changes nothing.
HRESULT VyrEQelTopSuppressBeadRule::Execute(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase)
{
  if (!argument)
    return E_INVALIDARG;
  if (VyrQelTopRuleFrame::ActsOn(phase, {1}))
  {
    // A face that cannot be cleaned keeps its hole; the beads themselves are gone already.
    HRESULT walked = S_OK;
    // Only a failure to reach the topology, its manager or its modifier leaves here; the outcome
    // of the cleaning lands in walked, which does not affect the result.
    VYR_TRY(InactivateMarkedFaceHoles(argument, walked));
    return S_OK;
  }
  if (!VyrQelTopRuleFrame::ActsOn(phase, {3}))
    return S_OK;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents components = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  if (!components.manager)
    return VYR_FAIL("the topology has no manager");
  // Without a rules set there is nowhere to register beads, which counts as success, whereas a
  // lacking manager is an error.
  if (!components.rules)
    return S_OK;
  const int beads =
      VyrQelTopRuleFrame::RegisterStreamedFeatures(components.manager, components.rules, VyrQelShapeBead, kBeadPairs);
  const int halfBeads = VyrQelTopRuleFrame::RegisterStreamedFeatures(components.manager, components.rules,
                                                                     VyrQelShapeHalfBead, kBeadPairs);
  VyrQelTopRuleFrame::Print("Number of suppressed Beads = %d, HalfBeads = %d\n", beads, halfBeads);
  return S_OK;
}
