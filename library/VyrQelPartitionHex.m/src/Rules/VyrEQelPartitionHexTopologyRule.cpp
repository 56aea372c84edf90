// The topology rule of the partition hex mesher: the feature angles and the geometry simplification
// size, with their defaults and bounds.
#include "VyrEQelPartitionHexTopologyRule.h"

#include "VyrFillDictionary.h"
#include "VyrMathConstants.h"
#include "VyrQelError.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPartitionHexTopologyRule, VyrQelTopologyRuleADP, "VyrQelPartitionHexTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelPartitionHexTopologyRule);

namespace
{
constexpr const char* kClassName = "VyrEQelPartitionHexTopologyRule";
using Type = VyrQelRuleParameterType;
// The use codes accepted for the simplification size; the constructor passes their number, 3, next
// to the array. Initialize selects code 1 from this list.
constexpr int kSimplificationUses[] = {0, 1, 2};

// One row per angle parameter, so that the check and the defaults walk the same table. The name
// has to match the one declared in the constructor.
struct AngleBound
{
  const char* name;
  double high;  // degrees; every angle starts at 0
};
// A new angle needs a row here and a slot in the constructor: the row gives it both its bound and
// its default, the slot makes the name known.
constexpr AngleBound kAngleBounds[] = {
    {"AngleBetweenCurves", 180.0},
    {"AngleBetweenFaces", 180.0},
    {"CurvatureAngle", 360.0},
};
constexpr double kDefaultAngle = 20.0;  // degrees
}  // namespace

VyrEQelPartitionHexTopologyRule::VyrEQelPartitionHexTopologyRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(4);
  AddParameterInfos(ParameterInfos(0), "AngleBetweenCurves", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "AngleBetweenFaces", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "CurvatureAngle", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "GeometrySimplification", Type::Length, false, false, 3, kSimplificationUses);
}

VyrEQelPartitionHexTopologyRule::~VyrEQelPartitionHexTopologyRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Checks the angles in table order and then the simplification size, stopping at the first failure
// code or error object, whichever shows up.
HRESULT VyrEQelPartitionHexTopologyRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error,
                                                         VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double value = 0.0;
  for (const AngleBound& bound : kAngleBounds)
  {
    // The table holds degrees but the parameters hold radians, so the bound is converted here: 180
    // becomes about 3.1416 and 360 about 6.2832. Comparing against the raw degrees would let
    // nearly every value through.
    const HRESULT checked = CheckIntervalParameter(bound.name, value, error, 0.0, bound.high * VyrDegreeToRadian);
    if (FAILED(checked) || error)
      return checked;
  }
  unsigned char simplification = 0;
  // The size is checked just when this byte reads nonzero, so a rule without simplification is not
  // refused for its size.
  VYR_TRY(GetParameter("GeometrySimplification", 1, &simplification));
  if (simplification)
  {
    const HRESULT checked = CheckPositiveParameter("GeometrySimplification", value, error, 1);
    if (FAILED(checked) || error)
      return checked;
  }
  return S_OK;
}

// Just the pointer is tested; the defaults do not depend on the preferences.
HRESULT VyrEQelPartitionHexTopologyRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelPartitionHexTopologyRule::Initialize()
{
  // Parameters are stored in radians: 20 degrees is about 0.349, well inside every bound of the
  // table.
  const double angle = kDefaultAngle * VyrDegreeToRadian;
  for (const AngleBound& bound : kAngleBounds)
    SetParameter(bound.name, 1, &angle);
  const double simplification = 1.0;
  SetParameter("GeometrySimplification", 1, &simplification);
  // The value alone does not select a use. Code 1 set here is the same one that CheckDefinition
  // passes when it tests that the size is positive.
  SetParameterUse("GeometrySimplification", 1);
  return S_OK;
}
