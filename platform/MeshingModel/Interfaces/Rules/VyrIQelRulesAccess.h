// What a "Rules" link of a mesh part points to: a rule-set file.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrUnicodeString;

extern const IID IID_VyrIQelRulesAccess;

class VyrIQelRulesAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelRulesAccess)

public:
  // The path of the rule-set file; E_FAIL when there is none.
  virtual HRESULT GetFileName(VyrUnicodeString& path) const = 0;
};

using VyrIQelRulesAccess_var = VyrHandle<VyrIQelRulesAccess>;
