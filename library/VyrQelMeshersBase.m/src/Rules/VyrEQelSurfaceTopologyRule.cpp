// The topology rule of the quadrangle and triangle surface meshers: the parameter table of its
// angles, simplification, logos and curvature ratio. Its checks are its base's.
#include "VyrEQelSurfaceTopologyRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSurfaceTopologyRule, VyrQelTopologyRuleADP, "VyrQelSurfaceTriaTopologyRule",
                     "VyrQelSurfaceQuadTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSurfaceTopologyRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceTopologyRule";
using Type = VyrQelRuleParameterType;
constexpr int kSimplificationUses[] = {0, 1, 2};
constexpr int kLogoUses[] = {1, 2};
constexpr double kCurvatureRatio = 0.1;
}  // namespace

VyrEQelSurfaceTopologyRule::VyrEQelSurfaceTopologyRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(8);
  AddParameterInfos(ParameterInfos(0), "AngleBetweenCurves", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "AngleBetweenFaces", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "CurvatureAngle", Type::Angle, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "GeometrySimplification", Type::Length, false, false, 3, kSimplificationUses);
  AddParameterInfos(ParameterInfos(4), "LogosSuppression", Type::Boolean, false, false, 0, nullptr);
  // The name is spelled so in stored rules.
  AddParameterInfos(ParameterInfos(5), "LogosMaxHeigth", Type::Length, false, false, 2, kLogoUses);
  AddParameterInfos(ParameterInfos(6), "LogosMaxSize", Type::Length, false, false, 2, kLogoUses);
  AddParameterInfos(ParameterInfos(7), "CurvatureRatio", Type::Real, false, false, 0, nullptr);
}

VyrEQelSurfaceTopologyRule::~VyrEQelSurfaceTopologyRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelSurfaceTopologyRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelSurfaceTopologyRule::Initialize()
{
  // A new rule starts from the defaults of every topology rule, so that it passes its own check.
  VYR_TRY(VyrQelTopologyRuleADP::Initialize());
  SetParameter("CurvatureRatio", 1, &kCurvatureRatio);
  return S_OK;
}
