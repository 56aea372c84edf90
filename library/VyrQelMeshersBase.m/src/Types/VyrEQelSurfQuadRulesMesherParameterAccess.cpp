// The mesher parameter access of the quadrangle surface mesher: switches exchanged as integers and
// real parameters asked under the callers' names.
#include "VyrEQelSurfQuadRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelSwitchConvention.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

// Answers get and set calls for the global mesh parameters of the quadrangle mesher. An integer
// call goes to the shared switch helpers when its name is in the switch list, and otherwise to the
// base class under the name it came with. A real call goes to the base class after its name has
// passed through a translation table. The calls keep no state in this class.
VYR_DEFINE_EXTENSION(VyrEQelSurfQuadRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelSurfQuadMesher", "VyrQelSurfQuadMesher_Memory");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelSurfQuadRulesMesherParameterAccess);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfQuadRulesMesherParameterAccess";
using namespace VyrQelSwitchConvention;

// The overload decides, not the name alone: Jacobian asked as an integer is matched here, while
// Jacobian asked as a double never meets this list.
bool IsQuadSwitch(const char* name)
{
  return IsSwitch({"Jacobian", "GeometrySimplification", "LogosSuppression", "2DHolesSuppression",
                   "MaxDeviationFromConstraint", "MaxDeviationFromSurface", "MaxDeviationFromBoundary", "AutoMap",
                   "OptimizeRegularity", "DefaultFlangesDisabled", "DefaultBeadsDisabled", "DefaultFilletsDisabled",
                   "Default3DHolesDisabled"},
                  name);
}

constexpr Translation kReadNames[] = {
    {"MeshSizeValue", "MeshSize"},
    {"GeometrySimplificationValue", "GeometrySimplification"},
    {"JacobianValue", "Jacobian"},
};
// Writing has a table of its own, so a name added for reading has to be added here as well if it
// is to be written. LogosMaxHeigth is a lookup key, spelled as in the table of the quadrangle
// adapter.
constexpr Translation kWriteNames[] = {
    {"MeshSizeValue", "MeshSize"},
    {"GeometrySimplificationValue", "GeometrySimplification"},
    {"JacobianValue", "Jacobian"},
    {"LogosMaxHeight", "LogosMaxHeigth"},
};
}  // namespace

VyrEQelSurfQuadRulesMesherParameterAccess::VyrEQelSurfQuadRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfQuadRulesMesherParameterAccess::~VyrEQelSurfQuadRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfQuadRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         int& value)
{
  // Cleared ahead of the object check, so a caller refused with E_INVALIDARG holds 0 and not an
  // old value.
  value = 0;
  if (!object)
    return E_INVALIDARG;
  if (IsQuadSwitch(name))
    return ReadSwitch(*this, object, name, value);
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelSurfQuadRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         int value)
{
  if (!object)
    return E_INVALIDARG;
  // Uses the same test as the integer getter, so a switch is written and read back by the same
  // route.
  if (IsQuadSwitch(name))
    return WriteSwitch(*this, object, name, value);
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelSurfQuadRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         double& value)
{
  value = 0.0;
  if (!object)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, Translate(kReadNames, name), value);
}

HRESULT VyrEQelSurfQuadRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         double value)
{
  if (!object)
    return E_INVALIDARG;
  // Just the name changes: a MeshSizeValue of 5.0 is stored as a MeshSize of 5.0, without scaling.
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, Translate(kWriteNames, name), value);
}

HRESULT VyrEQelSurfQuadRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  type = "VyrQelSurfQuadRule";
  return S_OK;
}
