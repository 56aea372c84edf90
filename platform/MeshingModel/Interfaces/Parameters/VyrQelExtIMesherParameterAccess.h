// The mesher parameter access of the rules meshers: each parameter is the first value of the
// parameter of that name in the first rule of the rule set that declares it.
//
// The object is a rule set, or a mesh part: then its rules text (the string parameter
// `GetMeshRuleAttribute` of group "Mesh", "MeshRule" by default) is read into a rule set, and writes
// are written back into it. Reads and writes of a name that no rule declares fail with E_FAIL;
// a null object gives E_INVALIDARG.
#pragma once

#include "VyrIQelMesherParameterAccess.h"

class VyrIQelRule;

class VyrQelExtIMesherParameterAccess : public VyrIQelMesherParameterAccess
{
  VYR_DECLARE_CLASS(VyrQelExtIMesherParameterAccess)

public:
  VyrQelExtIMesherParameterAccess() = default;

  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, const VyrUnicodeString& value) override;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, unsigned char value) override;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value) override;
  HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, double value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, VyrUnicodeString& value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, unsigned char& value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value) override;
  HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, double& value) override;
  HRESULT GetRulesSetType(VyrUnicodeString& type) override;            // "VyrQelRules"
  HRESULT GetMeshRuleAttribute(VyrUnicodeString& name) override;       // "MeshRule"
  HRESULT WriteParameters(VyrIQelMeshPart* part, const char* name, const VyrUnicodeString& text) override;
  HRESULT WriteParametersOld(VyrIQelMeshPart* part, const char* name, const VyrUnicodeString& text) override;

protected:
  // The rule set of the object (one reference for the caller): the object itself when it is a rule
  // set, else the one read from the rules text of a mesh part. `fromPart` tells which.
  virtual HRESULT GetRules(VyrBaseUnknown* object, VyrQelRulesSet*& rules, unsigned char& fromPart);

private:
  template <class T>
  HRESULT Read(VyrBaseUnknown* object, const char* name, T& value);
  template <class T>
  HRESULT Write(VyrBaseUnknown* object, const char* name, const T& value);
};
