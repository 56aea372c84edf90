// The topology rule base of the surface meshers: defaults and checks of its angles, simplification
// size and logo sizes.
#include "VyrQelTopologyRuleADP.h"

#include "VyrFillDictionary.h"
#include "VyrMathConstants.h"
#include "VyrQelError.h"

// Gives a topology rule its default angles and sizes and checks them on request. Angles are kept
// in radians, though the table and the default are written in degrees. The angle intervals are
// checked every time, while the simplification and logo sizes are checked only when their option
// reads as on. As soon as one check fails or fills `error`, the rest are skipped, so `error` has
// to be read even after a success code.
VYR_DEFINE_CLASS(VyrQelTopologyRuleADP, VyrQelExtIRule);

namespace
{
struct AngleBound
{
  const char* name;
  double low;   // degrees
  double high;  // degrees
};
constexpr AngleBound kAngleBounds[] = {
    {"AngleBetweenCurves", 0.0, 180.0},
    {"AngleBetweenFaces", 0.0, 180.0},
    {"CurvatureAngle", 0.0, 360.0},
};
constexpr double kDefaultAngle = 20.0;  // degrees

// The logo height is stored under the right spelling when the rule knows it, else under the old one.
const char* LogoHeightName(const VyrQelExtIRule& rule)
{
  // A parameter number of 0 or more means that the rule knows the name. Initialize and
  // CheckDefinition both go through this function and so reach the same parameter.
  return rule.GetParameterNumber("LogosMaxHeight") >= 0 ? "LogosMaxHeight" : "LogosMaxHeigth";
}
}  // namespace

VyrQelTopologyRuleADP::VyrQelTopologyRuleADP() = default;

VyrQelTopologyRuleADP::~VyrQelTopologyRuleADP() = default;

HRESULT VyrQelTopologyRuleADP::GetComponent(VyrUnicodeString& name) const
{
  name = "Topology";
  return S_OK;
}

HRESULT VyrQelTopologyRuleADP::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrQelTopologyRuleADP::Initialize()
{
  // One default serves the three angles: 20 degrees is about 0.349 radians, inside each of the
  // intervals above.
  const double angle = kDefaultAngle * VyrDegreeToRadian;
  for (const AngleBound& bound : kAngleBounds)
    SetParameter(bound.name, 1, &angle);
  const double simplification = 1.0;
  SetParameter("GeometrySimplification", 1, &simplification);
  SetParameterUse("GeometrySimplification", 1);
  // Off by default, so the logo height and size of a fresh rule are not checked until the option
  // is turned on.
  const unsigned char logos = 0;
  SetParameter("LogosSuppression", 1, &logos);
  const char* heightName = LogoHeightName(*this);
  const double height = 1.0;
  SetParameter(heightName, 1, &height);
  SetParameterUse(heightName, 1);
  const double size = 10.0;
  SetParameter("LogosMaxSize", 1, &size);
  SetParameterUse("LogosMaxSize", 1);
  return S_OK;
}

HRESULT VyrQelTopologyRuleADP::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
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

  unsigned char simplification = 0;
  VYR_TRY(GetParameter("GeometrySimplification", 1, &simplification));
  if (simplification)
  {
    const HRESULT checked = CheckPositiveParameter("GeometrySimplification", value, error, 1);
    if (FAILED(checked) || error)
      return checked;
  }

  unsigned char logos = 0;
  VYR_TRY(GetParameter("LogosSuppression", 1, &logos));
  if (logos)
  {
    for (const char* name : {LogoHeightName(*this), "LogosMaxSize"})
    {
      const HRESULT checked = CheckPositiveParameter(name, value, error, 1);
      if (FAILED(checked) || error)
        return checked;
    }
  }
  return S_OK;
}
