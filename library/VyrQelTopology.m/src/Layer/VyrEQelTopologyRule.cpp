/*
 * Declares the parameters of a surface topology rule, gives them default values and checks that
 * the sizes in use are positive. The constructor registers the rows of the parameter table;
 * Initialize and InitializeFromSetting then write values by name, and CheckDefinition looks them
 * up by the same names. These strings are the only link between the two tables and the methods, so
 * a spelling, including LogosMaxHeigthValue, has to change everywhere at once.
 */
#include "VyrEQelTopologyRule.h"

#include "VyrFillDictionary.h"
#include "VyrMathConstants.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologyRule, VyrQelExtIRule, "VyrQelSurfaceTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTopologyRule);

namespace
{
constexpr const char* kClassName = "VyrEQelTopologyRule";
constexpr double kTenDegrees = 10.0 / VyrRadianToDegree;

// The parameters, in the order of the table: name, type code of the host, marked.
struct ParameterRow
{
  const char* name;
  int type;
  int marked;
};

// The position of a row is also its slot: row i fills ParameterInfos(i), so moving a row moves the
// parameter to another slot.
constexpr ParameterRow kParameters[VyrEQelTopologyRule::kNumberOfParameters] = {
    {"AngleBetweenCurvesValue", 6, 1}, {"AngleBetweenFacesValue", 6, 1}, {"CurvatureAngleValue", 6, 0},
    {"GeometrySizeValue", 5, 0},       {"GeometrySimplification", 4, 1}, {"MinimumSizeValue", 5, 0},
    {"SewAllButtonHoles", 4, 0},       {"SuppressHoles", 4, 0},          {"SuppressHolesValue", 5, 0},
    {"LogosSuppression", 4, 1},        {"LogosMaxHeigthValue", 5, 0},    {"LogosMaxSizeValue", 5, 0},
    {"CurvatureRatioValue", 2, 0},
};

// The defaults read from the preferences: a real, or a switch read as an integer.
struct PreferenceRow
{
  const char* parameter;
  const char* preference;
  bool isSwitch;
  // Start value of the variable handed to ReadPreference; for a switch it is cast to int first.
  double value;
};

// CurvatureRatioValue has no row here because Initialize sets it. The two logo sizes start at 0.0,
// which goes with their switch starting at 0: turning LogosSuppression on makes CheckDefinition
// look at both sizes.
constexpr PreferenceRow kPreferences[] = {
    {"GeometrySizeValue", "VyrQelSurfaceMesherRuleMeshSizeValue", false, 7.0},
    {"AngleBetweenFacesValue", "VyrQelSurfaceTopologyRuleAngleBetweenFacesValue", false, kTenDegrees},
    {"AngleBetweenCurvesValue", "VyrQelSurfaceTopologyRuleAngleBetweenCurvesValue", false, kTenDegrees},
    {"CurvatureAngleValue", "VyrQelSurfaceTopologyRuleCurvatureAngleValue", false, kTenDegrees},
    {"SewAllButtonHoles", "VyrQelSurfaceTopologyRuleSewAllButtonHoles", true, 1},
    {"GeometrySimplification", "VyrQelSurfaceTopologyRuleGeometrySimplification", true, 1},
    {"MinimumSizeValue", "VyrQelSurfaceTopologyRuleMinimumSizeValue", false, 3.9},
    {"SuppressHoles", "VyrQelSurfaceTopologyRuleSuppressHoles", true, 1},
    {"SuppressHolesValue", "VyrQelSurfaceTopologyRuleSuppressHolesValue", false, 8.0},
    {"LogosSuppression", "VyrQelSurfaceTopologyRuleLogosSuppression", true, 0},
    {"LogosMaxHeigthValue", "VyrQelSurfaceTopologyRuleLogosMaxHeigthValue", false, 0.0},
    {"LogosMaxSizeValue", "VyrQelSurfaceTopologyRuleLogosMaxSizeValue", false, 0.0},
};
}  // namespace

VyrEQelTopologyRule::VyrEQelTopologyRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(kNumberOfParameters);
  for (int i = 0; i < kNumberOfParameters; ++i)
    AddParameterInfos(ParameterInfos(i), kParameters[i].name, kParameters[i].type, kParameters[i].marked, 0,
                      0, nullptr);
}

VyrEQelTopologyRule::~VyrEQelTopologyRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelTopologyRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Topology";
  return S_OK;
}

HRESULT VyrEQelTopologyRule::Initialize()
{
  const double ratio = 0.1;
  SetParameter("CurvatureRatioValue", 1, &ratio);
  return S_OK;
}

HRESULT VyrEQelTopologyRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  for (const PreferenceRow& row : kPreferences)
  {
    if (row.isSwitch)
    {
      int value = static_cast<int>(row.value);
      repository->ReadPreference(row.preference, value);
      // Any non-zero integer becomes 1. The switch is stored through an unsigned char, the type
      // CheckDefinition reads it back with; handing over the address of the int would pass an
      // object of another width.
      const unsigned char on = value != 0 ? 1 : 0;
      SetParameter(row.parameter, 1, &on);
    }
    else
    {
      double value = row.value;
      repository->ReadPreference(row.preference, value);
      SetParameter(row.parameter, 1, &value);
    }
  }
  return S_OK;
}

HRESULT VyrEQelTopologyRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error,
                                             VyrBaseUnknown* /*context*/)
{
  // The outcome has two channels: a check may succeed as a call and still set error, so both are
  // tested after each check and a caller has to look at both.
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double value = 0.0;
  // The geometry size depends on no switch and is checked first.
  HRESULT result = CheckPositiveParameter("GeometrySizeValue", 1, value, error);
  if (FAILED(result) || error)
    return result;

  // A size needed by a switch is checked only when the switch is on.
  struct Requirement
  {
    const char* flag;
    const char* sizes[2];
  };
  static constexpr Requirement kRequirements[] = {
      {"GeometrySimplification", {"MinimumSizeValue", nullptr}},
      {"SuppressHoles", {"SuppressHolesValue", nullptr}},
      {"LogosSuppression", {"LogosMaxHeigthValue", "LogosMaxSizeValue"}},
  };
  for (const Requirement& requirement : kRequirements)
  {
    int count = 0;
    result = GetNumberOfValues(requirement.flag, count);
    if (FAILED(result))
      return result;
    unsigned char on = 0;
    // A switch without exactly one value, or one that cannot be read, counts as off: with no value
    // for SuppressHoles, SuppressHolesValue is not checked.
    if (count != 1 || FAILED(GetParameter(requirement.flag, 1, &on)) || !on)
      continue;
    for (const char* size : requirement.sizes)
    {
      if (!size)
        continue;
      result = CheckPositiveParameter(size, 1, value, error);
      // The first problem ends the check, so later sizes are not reported in the same call.
      if (FAILED(result) || error)
        return result;
    }
  }
  return S_OK;
}
