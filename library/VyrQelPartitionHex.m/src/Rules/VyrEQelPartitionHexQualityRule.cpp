// The quality rule of the partition hex mesher: the quadrangle quality bounds of its base, with a
// shape factor and an aspect ratio of its own.
#include "VyrEQelPartitionHexQualityRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelError.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPartitionHexQualityRule, VyrQelQuadQualityRuleADP, "VyrQelPartitionHexQualityRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelPartitionHexQualityRule);

namespace
{
constexpr const char* kClassName = "VyrEQelPartitionHexQualityRule";
using Type = VyrQelRuleParameterType;
// The use codes that a parameter accepts. AddParameterInfos receives the array together with its
// length, so the 2 passed in the constructor must change with the number of entries here.
constexpr int kSizeUses[] = {1, 2};
constexpr int kJacobianUses[] = {0, 1};
}  // namespace

// Declares ten slots, 0 to 9. The five angles take no use codes, hence the 0 and nullptr, while
// the lengths and ratios take two each. The bounds that the base class checks and the two checked
// here share this one list.
VyrEQelPartitionHexQualityRule::VyrEQelPartitionHexQualityRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(10);
  AddParameterInfos(ParameterInfos(0), "WarpAngle", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "MinAngleTria", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "MinAngleQuad", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "MaxAngleTria", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(4), "MaxAngleQuad", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(5), "MinLength", Type::Length, false, false, 2, kSizeUses);
  AddParameterInfos(ParameterInfos(6), "MaxLength", Type::Length, false, false, 2, kSizeUses);
  AddParameterInfos(ParameterInfos(7), "Jacobian", Type::Real, false, false, 2, kJacobianUses);
  AddParameterInfos(ParameterInfos(8), "ShapeFactor", Type::Real, false, false, 2, kSizeUses);
  AddParameterInfos(ParameterInfos(9), "AspectRatio", Type::Real, false, false, 2, kSizeUses);
}

VyrEQelPartitionHexQualityRule::~VyrEQelPartitionHexQualityRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

// Runs the base check first and adds the two ratios that this rule bounds itself. The error
// pointer is not cleared here, so the tests after each check rely on the base call having set it
// to null when it finds nothing wrong.
HRESULT VyrEQelPartitionHexQualityRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error,
                                                        VyrBaseUnknown* context)
{
  HRESULT checked = VyrQelQuadQualityRuleADP::CheckDefinition(rules, error, context);
  if (FAILED(checked) || error)
    return checked;
  double value = 0.0;
  // A shape factor is accepted between 0 and 1, so the default of 0.001 lies near the loose end of
  // the range.
  checked = CheckIntervalParameter("ShapeFactor", value, error, 0.0, 1.0);
  if (FAILED(checked) || error)
    return checked;
  // With no upper bound given, just the lower end is limited: 10.0 passes and 0.5 is refused.
  checked = CheckIntervalParameter("AspectRatio", value, error, 1.0);
  if (FAILED(checked) || error)
    return checked;
  return S_OK;
}

// No preference is read into the rule; the result depends on the pointer alone.
HRESULT VyrEQelPartitionHexQualityRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelPartitionHexQualityRule::Initialize()
{
  // The base defaults come first so that the two values set below have the last word, and a
  // failure there returns before either of them is written.
  VYR_TRY(VyrQelQuadQualityRuleADP::Initialize());
  const double shapeFactor = 0.001;
  const double aspectRatio = 10.0;
  SetParameter("ShapeFactor", 1, &shapeFactor);
  SetParameter("AspectRatio", 1, &aspectRatio);
  return S_OK;
}
