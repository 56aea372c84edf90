// The mesher parameter access of the triangle surface mesher: switches exchanged as integers, the
// cells per gap under their callers' names and real parameters asked under the callers' names.
#include "VyrEQelSurfTriaRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelSwitchConvention.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

#include <string_view>

// Answers get and set calls for the global mesh parameters of the triangle mesher. Integer calls
// are sorted in three steps: the cell count goes straight to the base class, the remaining names
// are put into the rule's spelling, and those in the switch list then go to the shared switch
// helpers. Real calls translate the name and go to the base class. Getter and setter follow the
// same steps, so a value is read back by the route it was written.
VYR_DEFINE_EXTENSION(VyrEQelSurfTriaRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelSurfTriaMesher", "VyrQelSurfTriaMesher_Memory");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelSurfTriaRulesMesherParameterAccess);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfTriaRulesMesherParameterAccess";
using namespace VyrQelSwitchConvention;

// NbCellsPerGap is in this list, so by that name an integer call reaches the on/off state and not
// the number of cells.
bool IsTriaSwitch(const char* name)
{
  return IsSwitch({"Jacobian", "GeometrySimplification", "NbCellsPerGap", "AbsoluteSag", "ProportionalSag",
                   "LogosSuppression", "MaxDeviationFromSurface", "MaxDeviationFromConstraint",
                   "MaxDeviationFromBoundary", "2DHolesSuppression", "AutoMap", "MidSideNodeOnGeometry"},
                  name);
}

// The integer names of the callers, in the rule's names.
const char* IntegerName(const char* name)
{
  // The null test comes first because a string_view must not be built from a null pointer. A null
  // name is handed back as null.
  if (name && std::string_view(name) == "MinCellsPerGap")
    return "NbCellsPerGap";
  return name;
}

// Two caller names lead to one rule name: MinCellsPerGap becomes NbCellsPerGap and is treated as a
// switch, while MinCellsPerGapValue asks the base class for the NbCellsPerGap integer itself.
bool IsCellCount(const char* name) { return name && std::string_view(name) == "MinCellsPerGapValue"; }

// One table serves reading and writing, so an entry added here takes effect in both directions.
constexpr Translation kRealNames[] = {
    {"MeshSizeValue", "MeshSize"},
    {"GeometrySimplificationValue", "GeometrySimplification"},
    {"JacobianValue", "Jacobian"},
    {"LogosMaxHeight", "LogosMaxHeigth"},
    {"AbsoluteSagValue", "AbsoluteSag"},
    {"ProportionalSagValue", "ProportionalSag"},
};
}  // namespace

VyrEQelSurfTriaRulesMesherParameterAccess::VyrEQelSurfTriaRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
}

VyrEQelSurfTriaRulesMesherParameterAccess::~VyrEQelSurfTriaRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfTriaRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         int& value)
{
  value = 0;
  if (!object)
    return E_INVALIDARG;
  // Has to return before the switch test: once renamed to NbCellsPerGap, the count would be taken
  // for the switch of that name.
  if (IsCellCount(name))
    return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, "NbCellsPerGap", value);
  // The renaming must precede the switch test, since the list holds the rule's spelling and would
  // not match MinCellsPerGap.
  name = IntegerName(name);
  if (IsTriaSwitch(name))
    return ReadSwitch(*this, object, name, value);
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelSurfTriaRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         int value)
{
  if (!object)
    return E_INVALIDARG;
  // Same order as in the getter. A count of 3 is passed on as 3, without going through the switch
  // conversion.
  if (IsCellCount(name))
    return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, "NbCellsPerGap", value);
  name = IntegerName(name);
  if (IsTriaSwitch(name))
    return WriteSwitch(*this, object, name, value);
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, name, value);
}

HRESULT VyrEQelSurfTriaRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         double& value)
{
  // Set before the object check, so a refused call still leaves a defined value.
  value = 0.0;
  if (!object)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, Translate(kRealNames, name), value);
}

HRESULT VyrEQelSurfTriaRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object, const char* name,
                                                                         double value)
{
  if (!object)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, Translate(kRealNames, name), value);
}

HRESULT VyrEQelSurfTriaRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  type = "VyrQelSurfTriaRule";
  return S_OK;
}
