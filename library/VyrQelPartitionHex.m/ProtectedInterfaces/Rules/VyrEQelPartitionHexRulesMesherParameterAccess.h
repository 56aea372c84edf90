// The mesher parameter access of the partition hex mesher ("VyrQelPartitionHexMesher"): the global
// specifications asked by name ("MeshSize", "ElementShape" ...) are read from and written to its
// rules; its rule-template type is "VyrQelPartitionHexRule".
#pragma once

#include "VyrQelExtIMesherParameterAccess.h"

class VyrEQelPartitionHexRulesMesherParameterAccess : public VyrQelExtIMesherParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelPartitionHexRulesMesherParameterAccess)

public:
  VyrEQelPartitionHexRulesMesherParameterAccess();
  ~VyrEQelPartitionHexRulesMesherParameterAccess() override;

  using VyrQelExtIMesherParameterAccess::GetGlobalSpecification;
  using VyrQelExtIMesherParameterAccess::SetGlobalSpecification;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value) override;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, double value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, double& value) override;
  HRESULT GetRulesSetType(VyrUnicodeString& type) override;  // "VyrQelPartitionHexRule"
};
