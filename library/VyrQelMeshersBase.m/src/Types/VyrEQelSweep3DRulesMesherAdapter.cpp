/*
 * Fits the quadrangle surface adapter to the sweep meshers by changing what it sees of the rules
 * and what it answers about them. Completing a rule set first gives each 3D-hole rule an active
 * mesh-around-hole counterpart, then hands the enlarged set to the quadrangle adapter's own
 * completion. Parameter reads pass through here too: AutoMap is fixed, ElementShape is remapped
 * and can be forced by a switch, and other names go on to the base. The order in completion
 * matters, because the base has to find the converted rules in place.
 */
#include "VyrEQelSweep3DRulesMesherAdapter.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSurfaceAdapterSteps.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"


VYR_DEFINE_EXTENSION(VyrEQelSweep3DRulesMesherAdapter, VyrEQelSurfaceQuadRulesMesherAdapter,
                     "VyrQelSweep3DRulesMesher", "VyrQelSweepRulesMesher");
VYR_REGISTER_BOA(VyrIQelRulesMesherAdapter, VyrEQelSweep3DRulesMesherAdapter);

namespace
{
// Shape modes of the quadrangle mesher, as the sweep's source meshing reads them.
enum ShapeMode : int
{
  kQuadDominant = 2,
  kQuadsOnlyFront = 3,
  kQuadsOnlySplit = 6,
};

// The range of a selection read before it is known: both bounds used, from 0 to beyond any size.
constexpr double kOpenRangeTop = 1.0e20;

// A 3D-hole rule becomes a mesh-around-hole rule with the same selection range and parameters.
HRESULT ConvertHoleRule(VyrQelRulesSet* rules, VyrIQelRule* old)
{
  // The old rule stays in the set but is switched off, and the new one is added beside it. Two
  // hole rules thus become four rules, two of them active.
  VyrIQelRule* made = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundHoleRule", made)) || !made)
    return E_OUTOFMEMORY;
  // The holder owns the new rule from here on, so each early return releases it.
  VyrIQelRule_var rule;
  rule.Attach(made);
  rule->SetActivity(1);
  old->SetActivity(0);

  VyrQelFeatureSelection* oldSelection = nullptr;
  old->GetSelection(oldSelection);
  if (!oldSelection)
    return VYR_FAIL("a 3D-hole rule to convert has no feature selection");
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(1);
  unsigned char flags[2] = {1, 1};
  // The starting range accepts any size, so it stays open wherever the old selection does not
  // overwrite it.
  double range[2] = {0.0, kOpenRangeTop};
  oldSelection->GetParameterRange(0, flags, range);
  selection->SetParameterRange(0, flags, range);
  rule->SetSelection(selection);
  // Drops the reference held since the selection was created; it is not used again here.
  selection->Release();

  for (const char* name : {"NbMinElements", "NbElements", "NbRows"})
  {
    int count = 0;
    int value = 0;
    // A count is copied only if the old rule holds at least one value for it and the read
    // succeeds. Otherwise the new rule keeps what it was created with.
    if (SUCCEEDED(old->GetNumberOfValues(name, count)) && count != 0 && SUCCEEDED(old->GetParameter(name, 1, &value)))
      rule->SetParameter(name, 1, &value);
  }
  for (const char* name : {"Diameter1", "Diameter2", "Diameter3"})
  {
    double value = 0.0;
    int use = 0;
    if (SUCCEEDED(old->GetParameter(name, 1, &value)))
      rule->SetParameter(name, 1, &value);
    // Value and use are copied independently, so a diameter that cannot be read does not stop its
    // use from being carried over.
    if (SUCCEEDED(old->GetParameterUse(name, use)))
      rule->SetParameterUse(name, use);
  }
  for (const char* name : {"Heigth1", "Heigth2", "Heigth3"})
  {
    double value = 0.0;
    unsigned char on = 0;
    if (SUCCEEDED(old->GetParameter(name, 1, &value)))
      rule->SetParameter(name, 1, &value);
    // Heights carry an on/off switch where diameters carry a use, hence the separate loop.
    if (SUCCEEDED(old->IsSwitchOn(name, on)))
      rule->SetSwitchPosition(name, on);
  }
  return rules->AddRule(rule.Get());
}
}  // namespace

VyrEQelSweep3DRulesMesherAdapter::VyrEQelSweep3DRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DRulesMesherAdapter");
}

VyrEQelSweep3DRulesMesherAdapter::~VyrEQelSweep3DRulesMesherAdapter()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DRulesMesherAdapter");
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::CheckRulesSet(VyrQelRulesSet* rules)
{
  return VyrQelSurfaceAdapterSteps::CheckRuleTypes(
      rules, this, {"VyrQelSweep3DMeshRule", "VyrQelSweep3DTopologyRule", "VyrQelSweep3DQualityRule"});
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::CompleteRulesSet(VyrQelRulesSet* rules)
{
  if (!rules)
    return E_INVALIDARG;
  // Every 3D-hole rule, switched on or not, in the set's order.
  VyrQelList<VyrIQelRule> holes;
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStMesh3DHoleRule";
  // The list is gathered before any conversion, and the rules added have another type, so none is
  // converted twice.
  rules->GetRules(holes, filter);
  for (int i = 0; i < holes.Size() && holes[i]; ++i)
    VYR_TRY(ConvertHoleRule(rules, holes[i]));
  VYR_TRY(VyrEQelSurfaceQuadRulesMesherAdapter::CompleteRulesSet(rules));
  return S_OK;
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                       unsigned char& value)
{
  value = 0;
  if (!object)
    return E_INVALIDARG;
  if (name == "AutoMap")
  {
    // Fixed at 1 for any object, whatever the rules say; only a null object is refused.
    value = 1;
    return S_OK;
  }
  return VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter(object, name, value);
}

HRESULT VyrEQelSweep3DRulesMesherAdapter::GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                                                       int& value)
{
  value = 0;
  if (!object)
    return E_INVALIDARG;
  if (name != "ElementShape")
    return VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter(object, name, value);
  int mode = 0;
  VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter(object, name, mode);
  static const VyrSwitch oldFullHex("VyrQelOldFullHex");
  // Mode 3 becomes 6 unless the old behaviour is switched on; other modes pass unchanged.
  if (!oldFullHex.IsOn() && mode == kQuadsOnlyFront)
    mode = kQuadsOnlySplit;
  static const VyrSwitch fullHex("VyrQelFullHex");
  if (fullHex.IsOn())
  {
    constexpr int kModes[] = {kQuadDominant, kQuadsOnlyFront, kQuadsOnlySplit};
    const int forced = fullHex.IntValue();
    // The switch value is an index, not a mode: 0 gives 2, 1 gives 3 and 2 gives 6. A value such
    // as 5 is ignored. Coming after the remapping, a forced 3 stays 3.
    if (forced >= 0 && forced <= 2)
      mode = kModes[forced];
  }
  value = mode;
  return S_OK;
}
