// The parameter access of the sweep rules mesher: the callers' names of the layers, sizes and ratios
// translated into those of the sweep rules, and the switches exchanged as 2 (on) and 1 (off).
#include "VyrEQelSweep3DRulesMesherParameterAccess.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

#include <cstring>

// Stands between callers and the base class's parameter access, changing names and switch values
// on the way through. A call first has its arguments checked, then its name looked up in the
// integer or real table, and then goes to the base overload for its value type. Integer calls take
// one more step: a name that proves to be a switch goes through the base's unsigned char overload.
// The class keeps no state of its own, so reads and writes agree because they share the same
// tables.
VYR_DEFINE_EXTENSION(VyrEQelSweep3DRulesMesherParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelSweep3DRulesMesher", "VyrQelSweepRulesMesher");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelSweep3DRulesMesherParameterAccess);

namespace
{
struct Translation
{
  const char* asked;
  const char* rule;
};

// Integer reads and writes.
constexpr Translation kIntegerNames[] = {{"Symmetry", "LayersSymmetry"},
                                         {"Type", "LayersDistribution"},
                                         {"NbElementsValue", "LayersNumber"},
                                         {"UseNbElements", "LayersUseNumber"}};
// Real reads and writes. The surface growth ratio is asked as "SizeProgressionValue" both ways, so
// that what is written under that name reads back.
constexpr Translation kRealNames[] = {{"MeshSizeValue", "MeshSize"},
                                      {"RatioValue", "LayersRatio"},
                                      {"GeometrySimplificationValue", "GeometrySimplification"},
                                      {"Size1Value", "LayersHeight1"},
                                      {"SizeProgressionValue", "GrowthRatioSurface"}};

// The match is exact and case-sensitive. A name without a row comes back as the caller's own
// pointer, so rule names such as "LayersNumber" can be asked directly; the result is then valid
// only as long as `name` is.
template <std::size_t N>
const char* Translate(const Translation (&table)[N], const char* name)
{
  for (const Translation& row : table)
    if (std::strcmp(name, row.asked) == 0)
      return row.rule;
  return name;
}

// The rule parameters that are switches, exchanged as integers.
bool IsSwitch(const char* name)
{
  // These are rule names, so the test must follow the translation: "Symmetry" is not found here,
  // but "LayersSymmetry" is.
  for (const char* known : {"LogosSuppression", "GeometrySimplification", "LayersSymmetry", "LayersUseNumber"})
    if (std::strcmp(name, known) == 0)
      return true;
  return false;
}

constexpr int kOn = 2;
constexpr int kOff = 1;
}  // namespace

VyrEQelSweep3DRulesMesherParameterAccess::VyrEQelSweep3DRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DRulesMesherParameterAccess");
}

VyrEQelSweep3DRulesMesherParameterAccess::~VyrEQelSweep3DRulesMesherParameterAccess()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DRulesMesherParameterAccess");
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object,
                                                                         const char* name, int value)
{
  if (!object || !name)
    return E_INVALIDARG;
  const char* ruleName = Translate(kIntegerNames, name);
  if (!IsSwitch(ruleName))
    return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, ruleName, value);
  // The cast picks the base's unsigned char overload; without it the conditional is an int. Only 2
  // switches on: "Symmetry" with 2 writes 1 to "LayersSymmetry", while 1, 0 or 3 writes 0.
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(
      object, ruleName, static_cast<unsigned char>(value == kOn ? 1 : 0));
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::SetGlobalSpecification(VyrBaseUnknown* object,
                                                                         const char* name, double value)
{
  if (!object || !name)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, Translate(kRealNames, name), value);
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object,
                                                                         const char* name, int& value)
{
  // The output is set before the argument check, so a rejected call leaves 0, which is neither kOn
  // nor kOff.
  value = 0;
  if (!object || !name)
    return E_INVALIDARG;
  const char* ruleName = Translate(kIntegerNames, name);
  if (!IsSwitch(ruleName))
    return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, ruleName, value);
  unsigned char on = 0;
  const HRESULT read = VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, ruleName, on);
  // A failed read gives 1 (off) together with the failing result, so callers must test the result
  // to tell it from a switch that is really off.
  value = SUCCEEDED(read) && on ? kOn : kOff;
  return read;
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::GetGlobalSpecification(VyrBaseUnknown* object,
                                                                         const char* name, double& value)
{
  value = 0.0;
  if (!object || !name)
    return E_INVALIDARG;
  return VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, Translate(kRealNames, name), value);
}

HRESULT VyrEQelSweep3DRulesMesherParameterAccess::GetRulesSetType(VyrUnicodeString& type)
{
  type = "VyrQelSweepRule";
  return S_OK;
}
