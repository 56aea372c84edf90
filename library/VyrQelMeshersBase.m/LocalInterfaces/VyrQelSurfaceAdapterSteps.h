// Steps that the surface rules-mesher adapters share: the check of their own rule types, the flags
// they answer themselves, the translation of real parameter names, the studio behind a studio
// argument, the deviation sizes, the default and dedicated specs, and the first and last steps of the
// studio set-up with the fillet spec manager of the subset manager's work studio. The table of the
// quadrangle and triangle adapters closes it.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIRulesMesherAdapter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelSurfaceShapeRulesMesherAdapter.h"
#include "VyrSwitch.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace VyrQelSurfaceAdapterSteps
{
// Each type must have exactly one rule whose definition holds.
inline HRESULT CheckRuleTypes(VyrQelRulesSet* rules, VyrBaseUnknown* context, std::initializer_list<const char*> types)
{
  if (!rules)
    return E_INVALIDARG;
  for (const char* type : types)
  {
    VyrQelExtIRule* rule = nullptr;
    VYR_TRY(VyrQelExtIRulesMesherAdapter::FindRule(rules, type, rule));
    if (!rule)
      return E_FAIL;
    VyrQelError* error = nullptr;
    const HRESULT checked = rule->CheckDefinition(rules, error, context);
    if (error)
      error->Release();
    // A check that fails answers its own result; one that finds the definition wrong, E_FAIL.
    VYR_TRY(checked);
    if (error)
      return E_FAIL;
  }
  return S_OK;
}

// The flags that the surface meshers answer themselves: every button hole is sewn and the size
// progresses; the others are read from the rules.
inline HRESULT FlagParameter(VyrQelExtIRulesMesherAdapter* adapter, VyrBaseUnknown* object,
                             const VyrUnicodeString& name, unsigned char& value)
{
  value = 0;
  if (!object)
    return E_INVALIDARG;
  if (name == "SewAllButtonHoles" || name == "SizeProgression")
  {
    value = 1;
    return S_OK;
  }
  return adapter->VyrQelExtIRulesMesherAdapter::GetParameter(object, name, value);
}

// A real parameter asked by a caller's name, read under the name that the mesher's rules give it.
struct NameTranslation
{
  std::string_view asked;
  const char* read;
};
inline HRESULT RealParameter(VyrQelExtIRulesMesherAdapter* adapter, VyrBaseUnknown* object,
                             const VyrUnicodeString& name, double& value, std::span<const NameTranslation> names)
{
  for (const NameTranslation& translation : names)
    if (translation.asked == name.c_str())
      return adapter->VyrQelExtIRulesMesherAdapter::GetParameter(object, translation.read, value);
  return adapter->VyrQelExtIRulesMesherAdapter::GetParameter(object, name, value);
}

// The studio interface of a studio argument (one reference for the caller), or null.
inline VyrIQelStudio* StudioOf(VyrBaseUnknown* studio)
{
  VyrIQelStudio* found = nullptr;
  if (!studio || FAILED(studio->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&found))))
    return nullptr;
  return found;
}

// The first steps of a studio set-up: the studio behind the argument, with the element order of the
// rules. E_INVALIDARG for a null argument, E_FAIL when the object is not a studio.
inline HRESULT BeginStudioSetUp(VyrQelExtIRulesMesherAdapter* adapter, VyrQelRulesSet* rules,
                                VyrBaseUnknown* studioObject, VyrIQelStudio_var& studio)
{
  if (!rules || !studioObject)
    return E_INVALIDARG;
  studio.Attach(StudioOf(studioObject));
  if (!studio)
    return VYR_FAIL("the studio object is not a studio");
  int order = 1;
  adapter->GetParameter(rules, "ElementOrder", order);
  studio->SetElementOrder(order);
  return S_OK;
}

// The deviations from the constraints, the boundaries and the surface that the rules set, zero
// where they are not set, as the adapter reads them.
struct Deviations
{
  double constraint = 0.0;
  double boundary = 0.0;
  double surface = 0.0;
};
inline Deviations ReadDeviations(VyrQelExtIRulesMesherAdapter* adapter, VyrQelRulesSet* rules)
{
  double deviations[3] = {0.0, 0.0, 0.0};
  const char* deviationNames[3] = {"MaxDeviationFromConstraint", "MaxDeviationFromBoundary",
                                   "MaxDeviationFromSurface"};
  for (int i = 0; i < 3; ++i)
  {
    unsigned char set = 0;
    adapter->GetParameter(rules, deviationNames[i], set);
    if (set)
      adapter->GetParameter(rules, deviationNames[i], deviations[i]);
  }
  return {deviations[0], deviations[1], deviations[2]};
}

// A spec of that type with its real local specifications, made the default spec or the dedicated
// spec of the manager. E_FAIL when no spec is made.
struct SpecValue
{
  const char* name;
  double value;
};
enum class SpecRole
{
  Default,
  Dedicated,
};
inline HRESULT InstallSpec(VyrQelStSpecsManager* specs, const char* type, SpecRole role,
                           std::initializer_list<SpecValue> values)
{
  VyrIQelStSpec* spec = nullptr;
  specs->CreateSpec(type, spec);
  if (!spec)
    return E_FAIL;
  for (const SpecValue& entry : values)
    spec->SetLocalSpecification(entry.name, 1, &entry.value);
  if (role == SpecRole::Default)
    specs->SetDefaultSpec(spec);
  else
    specs->SetDedicatedSpec(spec);
  spec->Release();
  return S_OK;
}

// The work studio of the studio's subset manager gets a fillet spec manager, unless switched off
// or already there.
inline HRESULT SetUpFilletSpecManager(VyrIQelStudio* studio, bool switchedOff)
{
  auto* subsets = dynamic_cast<VyrQelStudioSubsetManager*>(studio->GetSubsetManager());
  if (!subsets)
    return S_OK;
  VyrIQelStudio* work = subsets->GetWorkStudio();
  VyrQelStSpecsManager* specs = work ? work->GetSpecManager() : nullptr;
  if (switchedOff || !specs || specs->GetFilletSpecManager())
    return S_OK;
  auto* fillets = new VyrQelStFilletSpecManager();
  fillets->Initialize(work);
  specs->SetFilletSpecManager(fillets);
  fillets->Release();
  return S_OK;
}
// The last steps of a studio set-up once the optimisation criteria are set (criteria is their
// result): the common parameters of the rules, then the fillet spec manager. A failure of the
// criteria stops it; otherwise it answers the criteria's result.
inline HRESULT FinishStudioSetUp(VyrQelExtIRulesMesherAdapter* adapter, VyrQelRulesSet* rules,
                                 VyrIQelStudio* studio, HRESULT criteria)
{
  VYR_TRY(criteria);
  adapter->VyrQelExtIRulesMesherAdapter::InitializeStudioParameters(rules, studio);
  static const VyrSwitch filletConflictsOff("VyrQelFilletRulesConflictOFF");
  VYR_TRY(SetUpFilletSpecManager(studio, filletConflictsOff.IsOn()));
  return criteria;
}
}  // namespace VyrQelSurfaceAdapterSteps

struct VyrQelSurfaceShapeRulesMesherAdapter::Table
{
  const char* ruleTypes[3];  // the mesh, topology and quality rules, checked in this order
  std::span<const VyrQelSurfaceAdapterSteps::NameTranslation> realNames;
  int stripOptimization;
  // Whether a constraint deviation below the minimum size leaves the difference as the studio's
  // minimum geometric size.
  bool minGeomSizeBelowConstraint;
};
