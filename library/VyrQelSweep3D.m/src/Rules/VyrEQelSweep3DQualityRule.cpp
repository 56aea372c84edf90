// The quality rule of the sweep mesher: the table of its angle, length and jacobian bounds; its
// defaults and check are its base's.
#include "VyrEQelSweep3DQualityRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declares the parameters of a rule reached through VyrIQelRule. The constructor reports the
// object to the trace services, sets the size of the table inherited from VyrQelQuadQualityRuleADP
// and fills its rows by index. The destructor reports the object again under the same class name,
// with code 2 instead of 1.
VYR_DEFINE_EXTENSION(VyrEQelSweep3DQualityRule, VyrQelQuadQualityRuleADP, "VyrQelSweep3DQualityRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DQualityRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSweep3DQualityRule";
using Type = VyrQelRuleParameterType;
// AddParameterInfos receives the element count separately from the array, so a change here must
// also change the 2 in the rows that use it.
constexpr int kLengthUses[] = {1, 2};
constexpr int kJacobianUses[] = {0, 1};
}  // namespace

VyrEQelSweep3DQualityRule::VyrEQelSweep3DQualityRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // The rows below use indices 0 to 7, so one more row needs a count of 9.
  SetParameterCount(8);
  AddParameterInfos(ParameterInfos(0), "WarpAngle", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "MinAngleTria", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "MinAngleQuad", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "MaxAngleTria", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(4), "MaxAngleQuad", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(5), "MinLength", Type::Length, false, false, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(6), "MaxLength", Type::Length, false, false, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(7), "Jacobian", Type::Real, false, false, 2, kJacobianUses);
}

VyrEQelSweep3DQualityRule::~VyrEQelSweep3DQualityRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }
