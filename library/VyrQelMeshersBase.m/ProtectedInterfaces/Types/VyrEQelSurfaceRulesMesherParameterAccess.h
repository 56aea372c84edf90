// The mesher parameter access of the generic surface rules mesher: integer parameters asked under
// the callers' names are read from its rules under theirs; its rules text is "SurfaceMeshRule".
#pragma once

#include "VyrQelExtIMesherParameterAccess.h"

class VyrEQelSurfaceRulesMesherParameterAccess : public VyrQelExtIMesherParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceRulesMesherParameterAccess)

public:
  VyrEQelSurfaceRulesMesherParameterAccess();
  ~VyrEQelSurfaceRulesMesherParameterAccess() override;

  using VyrQelExtIMesherParameterAccess::GetGlobalSpecification;
  using VyrQelExtIMesherParameterAccess::SetGlobalSpecification;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value) override;
  HRESULT GetRulesSetType(VyrUnicodeString& type) override;       // "VyrQelRules"
  HRESULT GetMeshRuleAttribute(VyrUnicodeString& name) override;  // "SurfaceMeshRule"
};
