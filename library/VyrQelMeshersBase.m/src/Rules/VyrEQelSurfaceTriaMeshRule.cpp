// The mesh rule of the triangle surface mesher: its parameters, their defaults and the check of its
// sizes, sags and gaps.
#include "VyrEQelSurfaceTriaMeshRule.h"

#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"
#include "VyrQelRuleChecks.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"

// Builds a table of eleven parameters, gives starting values and use states in Initialize, and
// validates them in CheckDefinition. Some parameters carry a use state beside their value, so a
// default can be stored while its use is 0. The check follows this: sag and gap values are
// examined when their flag is set, and the minimum size matters once a sag is on. The mesh size
// read at the start is then compared with that minimum and with the simplification of the rule
// set.
VYR_DEFINE_EXTENSION(VyrEQelSurfaceTriaMeshRule, VyrQelExtIRule, "VyrQelSurfaceTriaMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSurfaceTriaMeshRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSurfaceTriaMeshRule";
using Type = VyrQelRuleParameterType;
// The three lists hold the use values each parameter may take. Their lengths are repeated as
// numbers in the constructor and must stay in step with them.
constexpr int kSagUses[] = {0, 1, 2};
constexpr int kSwitchUses[] = {0, 1};
constexpr int kMinSizeUses[] = {1, 2};
}  // namespace

VyrEQelSurfaceTriaMeshRule::VyrEQelSurfaceTriaMeshRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(11);
  AddParameterInfos(ParameterInfos(0), "ElementOrder", Type::Choice, true, false, 0, nullptr, {"Linear", "Parabolic"});
  AddParameterInfos(ParameterInfos(1), "MeshSize", Type::Length, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), "AbsoluteSag", Type::Length, false, false, 3, kSagUses);
  AddParameterInfos(ParameterInfos(3), "ProportionalSag", Type::Real, false, false, 2, kSwitchUses);
  AddParameterInfos(ParameterInfos(4), "MinMeshSize", Type::Length, false, false, 2, kMinSizeUses);
  AddParameterInfos(ParameterInfos(5), "NbCellsPerGap", Type::Integer, false, false, 2, kSwitchUses);
  AddParameterInfos(ParameterInfos(6), "GrowthRatioSurface", Type::Real, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(7), "MaxMeshSize", Type::Length, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(8), "AutoMap", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(9), "MidSideNodeOnGeometry", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(10), "MeshingTechnique", Type::Choice, false, false, 0, nullptr,
                    {"Default", "Auto"});
}

VyrEQelSurfaceTriaMeshRule::~VyrEQelSurfaceTriaMeshRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelSurfaceTriaMeshRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

HRESULT VyrEQelSurfaceTriaMeshRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

HRESULT VyrEQelSurfaceTriaMeshRule::Initialize()
{
  const int first = 1;
  const double size = 10.0;
  const double absoluteSag = 1.0;
  const double proportionalSag = 0.2;
  const double minimum = 1.0;
  const int cells = 1;
  const double growth = 1.4;
  const unsigned char on = 1;
  SetParameter("ElementOrder", 1, &first);
  SetParameter("MeshSize", 1, &size);
  SetParameter("AbsoluteSag", 1, &absoluteSag);
  // The sag value is stored although its use is 0, so a usable number is there once the sag is
  // turned on.
  SetParameterUse("AbsoluteSag", 0);
  SetParameter("ProportionalSag", 1, &proportionalSag);
  SetParameterUse("ProportionalSag", 0);
  SetParameter("MinMeshSize", 1, &minimum);
  // The use is 1 because kMinSizeUses has no 0.
  SetParameterUse("MinMeshSize", 1);
  SetParameter("NbCellsPerGap", 1, &cells);
  SetParameterUse("NbCellsPerGap", 0);
  SetParameter("GrowthRatioSurface", 1, &growth);
  SetParameter("AutoMap", 1, &on);
  SetParameter("MidSideNodeOnGeometry", 1, &on);
  SetParameter("MeshingTechnique", 1, &first);
  return S_OK;
}

HRESULT VyrEQelSurfaceTriaMeshRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double size = 0.0;
  double value = 0.0;
  // The lambda captures error by reference, so each call sees what the latest check stored there.
  auto failed = [&](HRESULT checked) { return FAILED(checked) || error; };
  HRESULT checked = CheckPositiveParameter("MeshSize", size, error, 0);
  if (failed(checked))
    return checked;
  checked = CheckIntervalParameter("ElementOrder", value, error, 1.0, 2.0);
  if (failed(checked))
    return checked;

  // These bytes act as flags: a value of zero skips the check of that sag, and both at zero skip
  // the minimum size too.
  unsigned char absoluteSag = 0;
  unsigned char proportionalSag = 0;
  GetParameter("AbsoluteSag", 1, &absoluteSag);
  GetParameter("ProportionalSag", 1, &proportionalSag);
  // The assignment inside the condition keeps the result for the return below; with the flag at
  // zero, the short circuit leaves checked as it was.
  if (absoluteSag && failed(checked = CheckPositiveParameter("AbsoluteSag", value, error, 0)))
    return checked;
  if (proportionalSag && failed(checked = CheckPositiveParameter("ProportionalSag", value, error, 0)))
    return checked;

  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  if (absoluteSag || proportionalSag)
  {
    double minimum = 0.0;
    if (failed(checked = CheckPositiveParameter("MinMeshSize", minimum, error, 0)))
      return checked;
    // Equal sizes pass. A size of 10 with a minimum of 1 is accepted, while 0.5 with the same
    // minimum gives the error.
    if (size < minimum)
    {
      error = VyrQelRuleChecks::InconsistentSizes(VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MinimumSize"),
                                                  sizeName);
      // The call itself worked, so the result is S_OK and the caller has to look at error to learn
      // of the conflict.
      return S_OK;
    }
  }

  unsigned char cellsOn = 0;
  GetParameter("NbCellsPerGap", 1, &cellsOn);
  if (cellsOn && failed(checked = CheckIntervalParameter("NbCellsPerGap", value, error, 1.0)))
    return checked;
  if (failed(checked = CheckIntervalParameter("GrowthRatioSurface", value, error, 1.0)))
    return checked;

  return VyrQelRuleChecks::CheckSimplificationWithinSize(rules, size, sizeName, error);
}
