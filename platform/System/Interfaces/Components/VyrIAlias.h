// The name under which the host shows one of its objects to the user, in place of its type name.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrUnicodeString.h"

extern const IID IID_VyrIAlias;

class VyrIAlias : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIAlias)

public:
  // Gives the object a name of the user's choice; an implementation may refuse to change it.
  virtual void SetAlias(const VyrUnicodeString& alias) = 0;
  virtual VyrUnicodeString GetAlias() = 0;
};

using VyrIAlias_var = VyrHandle<VyrIAlias>;
