// The quality rule of the quadrangle surface mesher: the parameter table of its angle, length and
// jacobian bounds; defaults and checks are its base's.
#include "VyrEQelSurfaceQuadQualityRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declares eight optional parameters in the constructor and leaves their values and validation to
// the base class. The table is what this class adds: it ties each name to an index, a type and,
// for the lengths and the jacobian, a list of permitted use values.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceQuadQualityRule, VyrQelQuadQualityRuleADP, "VyrQelSurfaceQuadQualityRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSurfaceQuadQualityRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceQuadQualityRule";
using Type = VyrQelRuleParameterType;
// The length of this list is passed beside it as a separate number in the constructor, so the two
// must change together.
constexpr int kLengthUses[] = {1, 2};
constexpr int kJacobianUses[] = {0, 1};
}  // namespace

VyrEQelSurfaceQuadQualityRule::VyrEQelSurfaceQuadQualityRule()
{
  // The destructor passes 2 with the same object and class name, which pairs the two trace calls.
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(8);
  AddParameterInfos(ParameterInfos(0), "WarpAngle", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "MinAngleTria", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "MinAngleQuad", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "MaxAngleTria", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(4), "MaxAngleQuad", Type::Angle, false, false, 0, nullptr);
  // Both length bounds share one list, so their use can be 1 or 2, whereas the jacobian below
  // takes 0 or 1.
  AddParameterInfos(ParameterInfos(5), "MinLength", Type::Length, false, false, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(6), "MaxLength", Type::Length, false, false, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(7), "Jacobian", Type::Real, false, false, 2, kJacobianUses);
}

VyrEQelSurfaceQuadQualityRule::~VyrEQelSurfaceQuadQualityRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kClassName);
}

HRESULT VyrEQelSurfaceQuadQualityRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  // The repository is tested for null and not read.
  return repository ? S_OK : E_INVALIDARG;
}
