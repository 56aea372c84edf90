// The mesher parameter access of the beam rules mesher: integer and real parameters asked under the
// callers' names are read from and written to its rules under theirs.
#pragma once

#include "VyrQelExtIMesherParameterAccess.h"

class VyrEQelBeamRulesMesherParameterAccess : public VyrQelExtIMesherParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelBeamRulesMesherParameterAccess)

public:
  VyrEQelBeamRulesMesherParameterAccess();
  ~VyrEQelBeamRulesMesherParameterAccess() override;

  using VyrQelExtIMesherParameterAccess::GetGlobalSpecification;
  using VyrQelExtIMesherParameterAccess::SetGlobalSpecification;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value) override;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, double value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, double& value) override;
  HRESULT GetRulesSetType(VyrUnicodeString& type) override;  // "VyrQelBeamRule"
};
