// The parameter access of the beam rules mesher: the callers' names of sizes and sags translated into
// those of the beam rules, and the sag and minimal-mesh switches exchanged as 2 (on) and 1 (off).
#include "VyrEQelBeamRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

#include <cstring>

// Stands between callers and the beam rules, changing names or values before handing each request
// to the base class. Real parameters only have their name translated, while integer parameters
// keep their name and, for the three switches, go through the base class's unsigned char overload.
// A switch thus exists in two codings, 0 or 1 in the rules and 1 or 2 for callers, and the getter
// and setter must stay mirror images.
VYR_DEFINE_EXTENSION(VyrEQelBeamRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelBeamRulesMesher", "VyrQelBeamRulesMesher_Memory");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelBeamRulesMesherParameterAccess);

namespace
{
// The match is exact, so AbsoluteSag is a switch but AbsoluteSagValue is not; name must not be
// null, since strcmp reads it.
bool IsSwitch(const char* name)
{
  for (const char* known : {"AbsoluteSag", "ProportionalSag", "MinimalMesh"})
    if (std::strcmp(name, known) == 0)
      return true;
  return false;
}

const char* RuleName(const char* name)
{
  struct Row
  {
    const char* asked;
    const char* rule;
  };
  static constexpr Row kNames[] = {{"MeshSizeValue", "MeshSize"},
                                   {"AngleBetweenCurvesValue", "AngleBetweenCurves"},
                                   {"AbsoluteSagValue", "AbsoluteSag"},
                                   {"ProportionalSagValue", "ProportionalSag"},
                                   {"MinSizeForSagsValue", "MinMeshSize"}};
  // A name without a row passes through unchanged, so a caller may also use the rule's own name,
  // such as MeshSize.
  for (const Row& row : kNames)
    if (std::strcmp(name, row.asked) == 0)
      return row.rule;
  return name;
}

constexpr int kOn = 2;
constexpr int kOff = 1;
}  // namespace

VyrEQelBeamRulesMesherParameterAccess::VyrEQelBeamRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelBeamRulesMesherParameterAccess");
}

VyrEQelBeamRulesMesherParameterAccess::~VyrEQelBeamRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelBeamRulesMesherParameterAccess");
}

HRESULT VyrEQelBeamRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object,
                                                                      const char* name, int& value)
{
  // The output is set before the null test, so a refused call still leaves a defined value.
  value = 0;
  if (!object)
    return E_INVALIDARG;
  if (!IsSwitch(name))
    return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, value);
  // The unsigned char type selects the overload that reads booleans; an int here would read the
  // parameter as an integer.
  unsigned char on = 0;
  const HRESULT read = VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, on);
  // Anything but 1 becomes off. A failed read that leaves the 0 in place also gives 1, so the
  // result must be tested before the value is used.
  value = on == 1 ? kOn : kOff;
  return read;
}

HRESULT VyrEQelBeamRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object,
                                                                      const char* name, int value)
{
  if (!object)
    return E_INVALIDARG;
  if (!IsSwitch(name))
    return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, name, value);
  // Only 2 switches on; 0, 1 or 3 all store 0. A stored 1 is read back as 2.
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(
      object, name, static_cast<unsigned char>(value == kOn ? 1 : 0));
}

HRESULT VyrEQelBeamRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object,
                                                                      const char* name, double& value)
{
  value = 0.0;
  if (!object)
    return E_INVALIDARG;
  // Asking for MinSizeForSagsValue, for example, reads MinMeshSize.
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, RuleName(name), value);
}

HRESULT VyrEQelBeamRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object,
                                                                      const char* name, double value)
{
  if (!object)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, RuleName(name), value);
}

HRESULT VyrEQelBeamRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  type = "VyrQelBeamRule";
  return S_OK;
}
