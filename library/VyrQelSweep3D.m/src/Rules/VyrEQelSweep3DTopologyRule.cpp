// The topology rule of the sweep mesher: the table of its angles, simplification and logos; its
// defaults and check are its base's.
#include "VyrEQelSweep3DTopologyRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

// Declares the parameters of a rule reached through VyrIQelRule, on top of VyrQelTopologyRuleADP.
// The constructor traces the object, sizes the inherited table and then fills it row by row; the
// destructor only traces the object's end.
VYR_DEFINE_EXTENSION(VyrEQelSweep3DTopologyRule, VyrQelTopologyRuleADP, "VyrQelSweep3DTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DTopologyRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSweep3DTopologyRule";
using Type = VyrQelRuleParameterType;
// This array and the next are passed by pointer with a separate count, 3 here and 2 for kLogoUses,
// which must follow any change to their elements.
constexpr int kSimplificationUses[] = {0, 1, 2};
constexpr int kLogoUses[] = {1, 2};
}  // namespace

VyrEQelSweep3DTopologyRule::VyrEQelSweep3DTopologyRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // Rows 0 to 6 are filled below; a new row needs both the next index and a higher count.
  SetParameterCount(7);
  AddParameterInfos(ParameterInfos(0), "AngleBetweenCurves", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "AngleBetweenFaces", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "CurvatureAngle", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "GeometrySimplification", Type::Length, false, false, 3, kSimplificationUses);
  AddParameterInfos(ParameterInfos(4), "LogosSuppression", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(5), "LogosMaxHeight", Type::Length, false, false, 2, kLogoUses);
  AddParameterInfos(ParameterInfos(6), "LogosMaxSize", Type::Length, false, false, 2, kLogoUses);
}

VyrEQelSweep3DTopologyRule::~VyrEQelSweep3DTopologyRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }
