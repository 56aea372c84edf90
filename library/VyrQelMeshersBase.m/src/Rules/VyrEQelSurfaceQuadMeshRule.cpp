// The mesh rule of the quadrangle surface mesher: its parameters, their defaults and the check of
// its sizes against the quality and topology rules.
#include "VyrEQelSurfaceQuadMeshRule.h"

#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"
#include "VyrQelRuleChecks.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"

// Fills an indexed parameter table at construction, writes starting values into it by name in
// Initialize, and reads the values back by name in CheckDefinition. The three steps share the name
// strings, so a parameter renamed in one must be renamed in the others. The check first validates
// single values, then hands the mesh size to helpers that compare it with the other rules of the
// set. It stops at the first problem, reported through a failed result or through the error
// object.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceQuadMeshRule, VyrQelExtIRule, "VyrQelSurfaceQuadMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSurfaceQuadMeshRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceQuadMeshRule";
using Type = VyrQelRuleParameterType;

// The switches of the rule, all off by default.
constexpr const char* kSwitches[] = {"AutoMap", "OptimizeRegularity", "DefaultFlangesDisabled",
                                     "DefaultBeadsDisabled", "DefaultFilletsDisabled", "Default3DHolesDisabled"};
}  // namespace

VyrEQelSurfaceQuadMeshRule::VyrEQelSurfaceQuadMeshRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  // The count goes with the indices 0 to 10 filled below; a new parameter needs a higher count and
  // its own index.
  SetParameterCount(11);
  AddParameterInfos(ParameterInfos(0), "ElementOrder", Type::Choice, true, false, 0, nullptr, {"Linear", "Parabolic"});
  AddParameterInfos(ParameterInfos(1), "ElementShape", Type::Choice, true, false, 0, nullptr,
                    {"QuadsDominant", "QuadsOnly", "QuadsMinimal"});
  AddParameterInfos(ParameterInfos(2), "MeshSize", Type::Length, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "AutoMap", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(4), "GrowthRatioSurface", Type::Real, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(5), "OptimizeRegularity", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(6), "MeshingTechnique", Type::Choice, false, false, 0, nullptr, {"Default", "Auto"});
  AddParameterInfos(ParameterInfos(7), "DefaultFlangesDisabled", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(8), "DefaultBeadsDisabled", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(9), "DefaultFilletsDisabled", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(10), "Default3DHolesDisabled", Type::Boolean, false, false, 0, nullptr);
}

VyrEQelSurfaceQuadMeshRule::~VyrEQelSurfaceQuadMeshRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelSurfaceQuadMeshRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

HRESULT VyrEQelSurfaceQuadMeshRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  // Nothing is read from the repository; a null one is refused.
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelSurfaceQuadMeshRule::Initialize()
{
  // Choices count from one: ElementOrder has two and is checked against 1 to 2, so 1 stands for
  // Linear. Each local has the type its parameters are declared with: int for a choice, double for
  // a length or real, unsigned char for a boolean.
  const int first = 1;
  const double size = 10.0;
  const double growth = 1.4;
  const unsigned char off = 0;
  SetParameter("ElementOrder", 1, &first);
  SetParameter("ElementShape", 1, &first);
  SetParameter("MeshSize", 1, &size);
  SetParameter("GrowthRatioSurface", 1, &growth);
  SetParameter("MeshingTechnique", 1, &first);
  for (const char* name : kSwitches)
    SetParameter(name, 1, &off);
  return S_OK;
}

HRESULT VyrEQelSurfaceQuadMeshRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double size = 0.0;
  double value = 0.0;
  // The size is kept in its own variable because both rule set checks below need it, while value
  // is overwritten by each interval check.
  HRESULT checked = CheckPositiveParameter("MeshSize", size, error, 0);
  // Both tests are needed: a check can succeed as a call and still hand back an error object that
  // describes a bad value.
  if (FAILED(checked) || error)
    return checked;
  checked = CheckIntervalParameter("ElementOrder", value, error, 1.0, 2.0);
  if (FAILED(checked) || error)
    return checked;
  checked = CheckIntervalParameter("ElementShape", value, error, 1.0, 4.0);
  if (FAILED(checked) || error)
    return checked;

  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  checked = VyrQelRuleChecks::CheckLengthsAroundSize(rules, size, sizeName, error);
  if (FAILED(checked) || error)
    return checked;
  // Only a lower bound of 1 is passed here; the default of 1.4 lies above it.
  checked = CheckIntervalParameter("GrowthRatioSurface", value, error, 1.0);
  if (FAILED(checked) || error)
    return checked;
  return VyrQelRuleChecks::CheckSimplificationWithinSize(rules, size, sizeName, error);
}
