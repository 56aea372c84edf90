// The quality rule base of the quadrangle meshers: defaults and checks of its angle and length bounds.
#include "VyrQelQuadQualityRuleADP.h"

#include "VyrFillDictionary.h"
#include "VyrMathConstants.h"
#include "VyrQelError.h"
#include "VyrQelRuleChecks.h"

// Fills a quality rule with default bounds and checks the bounds it holds. Angles are listed in
// degrees and multiplied by VyrDegreeToRadian both when stored and when checked, so the parameters
// hold radians. Initialize writes the defaults; CheckDefinition tests the angles and lengths one
// by one before it compares minimum with maximum, and stops at the first problem. A problem can
// come back as an error object together with a success code, so callers have to look at both.
VYR_DEFINE_CLASS(VyrQelQuadQualityRuleADP, VyrQelExtIRule);

namespace
{
struct AngleBound
{
  const char* name;
  double low;   // degrees
  double high;  // degrees
};
// The limits meet at 60 degrees for triangles and at 90 for quadrangles: three angles that sum to
// 180 cannot all exceed 60 or all stay below it, and the same holds for four angles, 360 and 90.
constexpr AngleBound kAngleBounds[] = {
    {"WarpAngle", 0.0, 180.0},    {"MinAngleTria", 0.0, 60.0},   {"MaxAngleTria", 60.0, 180.0},
    {"MinAngleQuad", 0.0, 90.0},  {"MaxAngleQuad", 90.0, 360.0},
};

struct Default
{
  const char* name;
  double value;  // degrees for the angles
  bool angle;
};
constexpr Default kDefaults[] = {
    {"WarpAngle", 15.0, true},     {"MinAngleTria", 19.0, true}, {"MinAngleQuad", 45.0, true},
    {"MaxAngleTria", 135.0, true}, {"MaxAngleQuad", 135.0, true},
};

// The pairs whose minimum may not exceed their maximum, in the order they are checked.
constexpr const char* kPairs[][2] = {
    {"MinAngleTria", "MaxAngleTria"},
    {"MinAngleQuad", "MaxAngleQuad"},
    {"MinLength", "MaxLength"},
};
}  // namespace

VyrQelQuadQualityRuleADP::VyrQelQuadQualityRuleADP() = default;

VyrQelQuadQualityRuleADP::~VyrQelQuadQualityRuleADP() = default;

HRESULT VyrQelQuadQualityRuleADP::GetComponent(VyrUnicodeString& name) const
{
  name = "Quality";
  return S_OK;
}

HRESULT VyrQelQuadQualityRuleADP::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrQelQuadQualityRuleADP::Initialize()
{
  for (const Default& entry : kDefaults)
  {
    // A WarpAngle of 15 degrees is stored as about 0.262.
    const double value = entry.angle ? entry.value * VyrDegreeToRadian : entry.value;
    SetParameter(entry.name, 1, &value);
  }
  const double minLength = 5.0;
  SetParameter("MinLength", 1, &minLength);
  SetParameterUse("MinLength", 1);
  const double maxLength = 20.0;
  SetParameter("MaxLength", 1, &maxLength);
  SetParameterUse("MaxLength", 1);
  const double jacobian = 0.0;
  SetParameter("Jacobian", 1, &jacobian);
  SetParameterUse("Jacobian", 0);
  return S_OK;
}

HRESULT VyrQelQuadQualityRuleADP::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double value = 0.0;
  for (const AngleBound& bound : kAngleBounds)
  {
    const HRESULT checked = CheckIntervalParameter(bound.name, value, error, bound.low * VyrDegreeToRadian,
                                                   bound.high * VyrDegreeToRadian);
    if (FAILED(checked) || error)
      return checked;
  }
  for (const char* length : {"MinLength", "MaxLength"})
  {
    const HRESULT checked = CheckPositiveParameter(length, value, error, 0);
    if (FAILED(checked) || error)
      return checked;
  }

  for (const auto& pair : kPairs)
  {
    double minimum = 0.0;
    double maximum = 0.0;
    GetParameter(pair[0], 1, &minimum);
    GetParameter(pair[1], 1, &maximum);
    // Equal bounds pass. A MinLength of 25 against a MaxLength of 20, each valid by itself, gives
    // the error here with S_OK as the return code.
    if (minimum <= maximum)
      continue;
    error = VyrQelRuleChecks::InconsistentSizes(DisplayName(pair[0]), DisplayName(pair[1]));
    return S_OK;
  }
  return S_OK;
}
