// Steps that the surface rules-mesher adapters share: the check of their own rule types, the
// studio behind a studio argument, the default and dedicated specs, and the fillet spec manager of
// the subset manager's work studio.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelError.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIRulesMesherAdapter.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"

#include <initializer_list>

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

// The studio interface of a studio argument (one reference for the caller), or null.
inline VyrIQelStudio* StudioOf(VyrBaseUnknown* studio)
{
  VyrIQelStudio* found = nullptr;
  if (!studio || FAILED(studio->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&found))))
    return nullptr;
  return found;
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
}  // namespace VyrQelSurfaceAdapterSteps
