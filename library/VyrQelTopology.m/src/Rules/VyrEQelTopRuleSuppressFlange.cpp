// The flange suppression rule: a rule that does nothing.

#include "VyrEQelTopRuleSuppressFlange.h"

#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"

// Answers every method with S_OK, whatever the phase or argument, and leaves the text arguments as
// the caller passed them.
VYR_DEFINE_EXTENSION(VyrEQelTopRuleSuppressFlange, VyrIQelRule, "VyrQelTopRuleSuppressFlanges");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopRuleSuppressFlange);

HRESULT VyrEQelTopRuleSuppressFlange::GetComponent(VyrUnicodeString&) const { return S_OK; }

HRESULT VyrEQelTopRuleSuppressFlange::Execute(VyrBaseUnknown*, VyrQelRuleProcessPhase) { return S_OK; }

HRESULT VyrEQelTopRuleSuppressFlange::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*)
{
  // The caller's pointer is cleared, so a value left from an earlier check cannot be taken for an
  // error of this one.
  error = nullptr;
  return S_OK;
}

HRESULT VyrEQelTopRuleSuppressFlange::DisplayText(VyrUnicodeString&, VyrBaseUnknown*) const { return S_OK; }

HRESULT VyrEQelTopRuleSuppressFlange::BuildShortHelp(VyrUnicodeString&, VyrBaseUnknown*) const { return S_OK; }

HRESULT VyrEQelTopRuleSuppressFlange::InitializeFromSetting(VyrSysPreferenceRepository*) { return S_OK; }
