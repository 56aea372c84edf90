// The parameter access of the partition hex mesher: the global specifications go to its rules
// under their own names, except the mesh size, asked as "MeshSizeValue".
#include "VyrEQelPartitionHexRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

#include <cstring>

VYR_DEFINE_EXTENSION(VyrEQelPartitionHexRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelPartitionHexMesher");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelPartitionHexRulesMesherParameterAccess);

namespace
{
// Returns either the literal or the very pointer it was given, so the result lives no longer than
// the caller's name. The name must not be null because strcmp reads it, which is why the callers
// test it first. For example "MeshSizeValue" becomes "MeshSize", while "ElementOrder" comes back
// unchanged.
const char* RealName(const char* name) { return std::strcmp(name, "MeshSizeValue") == 0 ? "MeshSize" : name; }
}  // namespace

VyrEQelPartitionHexRulesMesherParameterAccess::VyrEQelPartitionHexRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPartitionHexRulesMesherParameterAccess");
}

VyrEQelPartitionHexRulesMesherParameterAccess::~VyrEQelPartitionHexRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPartitionHexRulesMesherParameterAccess");
}

// The integer form passes the name on as it is, because the renamed mesh size is a real number and
// goes through the double overload. Which overload runs depends on the type of the caller's value.
HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object,
                                                                              const char* name, int value)
{
  if (!object || !name)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object,
                                                                              const char* name, double value)
{
  if (!object || !name)
    return E_INVALIDARG;
  // Setting and getting a double must both go through RealName, or a size written as
  // "MeshSizeValue" would be read back under another name.
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, RealName(name), value);
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object,
                                                                              const char* name, int& value)
{
  // The output is cleared before the arguments are tested, so a caller that ignores E_INVALIDARG
  // still reads 0 and not an uninitialized value.
  value = 0;
  if (!object || !name)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object,
                                                                              const char* name, double& value)
{
  // As in the integer form, the value is defined even when the arguments are refused. The name is
  // translated after the null test because RealName cannot take a null pointer.
  value = 0.0;
  if (!object || !name)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, RealName(name), value);
}

// Names the kind of rules set that goes with this mesher. The string is an identifier matched by
// name, not a text for display.
HRESULT VyrEQelPartitionHexRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  type = "VyrQelPartitionHexRule";
  return S_OK;
}
