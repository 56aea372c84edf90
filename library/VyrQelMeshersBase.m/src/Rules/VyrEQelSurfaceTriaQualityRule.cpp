// The quality rule of the triangle surface mesher: shape factor, aspect ratio and jacobian.
#include "VyrEQelSurfaceTriaQualityRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declares three real parameters, gives them defaults in Initialize and validates the shape factor
// and aspect ratio in CheckDefinition. The jacobian alone has a use state, and it starts at 0. The
// rule set handed to the check is tested for null, but the bounds are fixed numbers that do not
// depend on it.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceTriaQualityRule, VyrQelExtIRule, "VyrQelSurfaceTriaQualityRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSurfaceTriaQualityRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceTriaQualityRule";
using Type = VyrQelRuleParameterType;
constexpr int kJacobianUses[] = {0, 1};
}  // namespace

VyrEQelSurfaceTriaQualityRule::VyrEQelSurfaceTriaQualityRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // The count must cover the indices 0 to 2 used below.
  SetParameterCount(3);
  AddParameterInfos(ParameterInfos(0), "ShapeFactor", Type::Real, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "AspectRatio", Type::Real, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "Jacobian", Type::Real, false, false, 2, kJacobianUses);
}

VyrEQelSurfaceTriaQualityRule::~VyrEQelSurfaceTriaQualityRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceTriaQualityRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Quality";
  return S_OK;
}

HRESULT VyrEQelSurfaceTriaQualityRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelSurfaceTriaQualityRule::Initialize()
{
  const double shapeFactor = 0.001;
  const double aspectRatio = 10.0;
  const double jacobian = 0.0;
  SetParameter("ShapeFactor", 1, &shapeFactor);
  SetParameter("AspectRatio", 1, &aspectRatio);
  SetParameter("Jacobian", 1, &jacobian);
  // The value and the use are set separately: the jacobian holds 0.0 and its use is 0, the first
  // entry of kJacobianUses.
  SetParameterUse("Jacobian", 0);
  return S_OK;
}

HRESULT VyrEQelSurfaceTriaQualityRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  // The caller's pointer is cleared first, since the test after the first check reads it and a
  // stale value would look like a finding.
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double value = 0.0;
  const HRESULT checked = CheckIntervalParameter("ShapeFactor", value, error, 0.0, 1.0);
  if (FAILED(checked) || error)
    return checked;
  // The last result goes straight back, with any finding in error. The default of 10 lies above
  // the lower bound of 1.
  return CheckIntervalParameter("AspectRatio", value, error, 1.0);
}
