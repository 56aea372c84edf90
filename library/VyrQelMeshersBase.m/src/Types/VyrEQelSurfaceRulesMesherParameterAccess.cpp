// The mesher parameter access of the generic surface rules mesher: its switches exchanged as
// integers, and the parameter of group "Mesh" that holds its rules.
#include "VyrEQelSurfaceRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelSwitchConvention.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

// Both late types share this access, so they exchange the same parameters in the same form.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelSurfaceRulesMesher", "VyrQelSurfaceRulesMesher_Memory");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelSurfaceRulesMesherParameterAccess);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceRulesMesherParameterAccess";
using namespace VyrQelSwitchConvention;

// Decides the path for reading and writing alike. A name added here changes both directions
// together, which keeps a value written as a switch readable as one.
bool IsGenericSwitch(const char* name)
{
  return IsSwitch({"GeometrySimplification", "SewAllButtonHoles", "SuppressHoles", "LogosSuppression", "AbsoluteSag",
                   "ProportionalSag", "SizeProgression"},
                  name);
}
}  // namespace

VyrEQelSurfaceRulesMesherParameterAccess::VyrEQelSurfaceRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfaceRulesMesherParameterAccess::~VyrEQelSurfaceRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                        int& value)
{
  // Cleared before the object is tested, so a caller that ignores the error for a null object
  // still finds 0.
  value = 0;
  if (!object)
    return E_INVALIDARG;
  // SuppressHoles, for example, goes through the switch conversion, while a name outside the list
  // goes unchanged to the base class.
  if (IsGenericSwitch(name))
    return ReadSwitch(*this, object, name, value);
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelSurfaceRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                        int value)
{
  if (!object)
    return E_INVALIDARG;
  // Must use the same test as the getter, or a switch would be stored in one form and read in
  // another.
  if (IsGenericSwitch(name))
    return WriteSwitch(*this, object, name, value);
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelSurfaceRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  // A fixed answer that depends on no object, like the attribute name below.
  type = "VyrQelRules";
  return S_OK;
}

HRESULT VyrEQelSurfaceRulesMesherParameterAccess::GetMeshRuleAttribute(VyrUnicodeString& name)
{
  name = "SurfaceMeshRule";
  return S_OK;
}
