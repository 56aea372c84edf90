// What differs between the rules mesher types: the check and completion of the rule set, the studio
// set-up, and the reading of the mesher's parameters under the names its rules use.
//
// The rules mesher finds it on its own object. `object` of `GetParameter` is the object whose rules
// are read (the rule set, or a mesh part); a null object gives E_INVALIDARG with an empty value.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrUnicodeString.h"

class VyrQelRulesSet;

extern const IID IID_VyrIQelRulesMesherAdapter;

class VyrIQelRulesMesherAdapter : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelRulesMesherAdapter)

public:
  // S_OK when the rule set holds the mesher's own rules and each is consistent.
  virtual HRESULT CheckRulesSet(VyrQelRulesSet* rules) = 0;
  // Adds the rules that the mesher needs on top of the stored ones.
  virtual HRESULT CompleteRulesSet(VyrQelRulesSet* rules) = 0;
  // Sets up the studio (a `VyrIQelStudio`) for the rule set.
  virtual HRESULT InitializeStudioParameters(VyrQelRulesSet* rules, VyrBaseUnknown* studio) = 0;
  virtual HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                               VyrUnicodeString& value) = 0;
  virtual HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                               unsigned char& value) = 0;
  virtual HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value) = 0;
  virtual HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, double& value) = 0;
};

using VyrIQelRulesMesherAdapter_var = VyrHandle<VyrIQelRulesMesherAdapter>;
