// The global parameters of a mesher, kept in the rules of its rule set: read and written by name on
// an object that carries the rules (a rule set, or a mesh part whose "Mesh" group holds the rules
// text).
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"

class VyrIQelMeshPart;
class VyrQelRulesSet;
class VyrUnicodeString;

extern const IID IID_VyrIQelMesherParameterAccess;

class VyrIQelMesherParameterAccess : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelMesherParameterAccess)

public:
  virtual HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, const VyrUnicodeString& value) = 0;
  virtual HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, unsigned char value) = 0;
  virtual HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, int value) = 0;
  virtual HRESULT SetGlobalSpecification(VyrBaseUnknown* object, const char* name, double value) = 0;
  virtual HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, VyrUnicodeString& value) = 0;
  virtual HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, unsigned char& value) = 0;
  virtual HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, int& value) = 0;
  virtual HRESULT GetGlobalSpecification(VyrBaseUnknown* object, const char* name, double& value) = 0;
  // The kind of rule set the mesher uses, and the name of the mesh-part parameter of group "Mesh"
  // that holds its rules text.
  virtual HRESULT GetRulesSetType(VyrUnicodeString& type) = 0;
  virtual HRESULT GetMeshRuleAttribute(VyrUnicodeString& name) = 0;
  // Writes the rules text `text` into the parameter `name` of group "Mesh" of the part.
  virtual HRESULT WriteParameters(VyrIQelMeshPart* part, const char* name, const VyrUnicodeString& text) = 0;
  virtual HRESULT WriteParametersOld(VyrIQelMeshPart* part, const char* name, const VyrUnicodeString& text) = 0;
};

using VyrIQelMesherParameterAccess_var = VyrHandle<VyrIQelMesherParameterAccess>;
