// The mesher parameter access of the sweep rules mesher ("VyrQelSweep3DRulesMesher", also an
// extension of "VyrQelSweepRulesMesher"): parameters asked under the callers' names are read from and
// written to its rules under theirs.
#pragma once

#include "VyrQelExtIMesherParameterAccess.h"

class VyrEQelSweep3DRulesMesherParameterAccess : public VyrQelExtIMesherParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelSweep3DRulesMesherParameterAccess)

public:
  VyrEQelSweep3DRulesMesherParameterAccess();
  ~VyrEQelSweep3DRulesMesherParameterAccess() override;

  using VyrQelExtIMesherParameterAccess::GetGlobalSpecification;
  using VyrQelExtIMesherParameterAccess::SetGlobalSpecification;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value) override;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, double value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, double& value) override;
  HRESULT GetRulesSetType(VyrUnicodeString& type) override;  // "VyrQelSweepRule"
};
