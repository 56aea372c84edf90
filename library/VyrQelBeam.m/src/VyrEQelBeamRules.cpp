// The rules of the beam mesher: its mesh rule (order, size, sags, minimum size, minimal mesh) and its
// topology rule (the angle between curves).
#include "VyrEQelBeamMeshRule.h"
#include "VyrEQelBeamTopologyRule.h"
#include "VyrFillDictionary.h"
#include "VyrMathConstants.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"

// Two rules are bound to their late types here, and both follow the same path. A constructor sizes
// the parameter table and describes each slot, Initialize then gives starting values by parameter
// name, and CheckDefinition judges the values held at that moment. The names are plain strings
// shared by those steps, so a renamed parameter must change in the constructor, in Initialize and
// in the checks together. Constructor and destructor count the object in with 1 and out with 2
// under one class name, which keeps the census balanced.
VYR_DEFINE_EXTENSION(VyrEQelBeamMeshRule, VyrQelExtIRule, "VyrQelBeamMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelBeamMeshRule);
VYR_DEFINE_EXTENSION(VyrEQelBeamTopologyRule, VyrQelExtIRule, "VyrQelBeamTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelBeamTopologyRule);

namespace
{
constexpr const char* kMeshRule = "VyrEQelBeamMeshRule";
constexpr const char* kTopologyRule = "VyrEQelBeamTopologyRule";
// The angle is held in radians: 10 degrees is about 0.1745.
constexpr double kDefaultAngle = 10.0 / VyrRadianToDegree;

// The uses a sag may have (off, on) and those of the minimum size.
constexpr int kSagUses[] = {0, 1};
// Zero is not among these uses, so Initialize gives MinMeshSize use 1 where the sags start at 0.
constexpr int kMinSizeUses[] = {1, 2};
}  // namespace

VyrEQelBeamMeshRule::VyrEQelBeamMeshRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kMeshRule);
  // The count comes before the slots are filled; a seventh parameter needs 7 here and slot 6
  // below.
  SetParameterCount(6);
  // The two choices are numbered from 1, matching the interval 1 to 2 that CheckDefinition
  // accepts.
  AddParameterInfos(ParameterInfos(0), "ElementOrder", VyrQelRuleParameterType::Choice, true, false, 0,
                    nullptr, {"Linear", "Parabolic"});
  AddParameterInfos(ParameterInfos(1), "MeshSize", VyrQelRuleParameterType::Length, true, false, 0, nullptr);
  // The 2 is the length of kSagUses and must follow that array if it grows.
  AddParameterInfos(ParameterInfos(2), "AbsoluteSag", VyrQelRuleParameterType::Length, false, false, 2,
                    kSagUses);
  AddParameterInfos(ParameterInfos(3), "ProportionalSag", VyrQelRuleParameterType::Real, false, false, 2,
                    kSagUses);
  AddParameterInfos(ParameterInfos(4), "MinMeshSize", VyrQelRuleParameterType::Length, false, false, 2,
                    kMinSizeUses);
  AddParameterInfos(ParameterInfos(5), "MinimalMesh", VyrQelRuleParameterType::Boolean, false, false, 0,
                    nullptr);
}

VyrEQelBeamMeshRule::~VyrEQelBeamMeshRule() { VyrQelTraceServices::RegisterObject(2, this, kMeshRule); }

HRESULT VyrEQelBeamMeshRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

// The repository is ignored, so user settings do not alter the values given by Initialize.
HRESULT VyrEQelBeamMeshRule::InitializeFromSetting(VyrSysPreferenceRepository*) { return S_OK; }

HRESULT VyrEQelBeamMeshRule::Initialize()
{
  // Values are passed by address, so each local has the C++ type of its parameter's kind: int for
  // a choice, double for a length or real, unsigned char for a boolean.
  const int order = 1;
  const double size = 10.0;
  const double absoluteSag = 1.0;
  const double proportionalSag = 0.2;
  const double minimumSize = 1.0;
  const unsigned char minimal = 0;
  SetParameter("ElementOrder", 1, &order);
  SetParameter("MeshSize", 1, &size);
  SetParameter("AbsoluteSag", 1, &absoluteSag);
  // The sag keeps its value of 1.0 while its use is off, ready for when it is switched on.
  SetParameterUse("AbsoluteSag", 0);
  SetParameter("ProportionalSag", 1, &proportionalSag);
  SetParameterUse("ProportionalSag", 0);
  SetParameter("MinMeshSize", 1, &minimumSize);
  SetParameterUse("MinMeshSize", 1);
  SetParameter("MinimalMesh", 1, &minimal);
  SetParameterUse("MinimalMesh", 0);
  return S_OK;
}

// A broken rule is told through error while the result can still be S_OK, so a caller has to test
// both.
HRESULT VyrEQelBeamMeshRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double size = 0.0;
  const HRESULT positive = CheckPositiveParameter("MeshSize", size, error, 0);
  if (FAILED(positive) || error)
    return positive;
  double order = 0.0;
  const HRESULT ordered = CheckIntervalParameter("ElementOrder", order, error, 1.0, 2.0);
  if (FAILED(ordered) || error)
    return ordered;

  const VyrUnicodeString minimumName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MinimumSize");
  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSize");
  // The minimum is looked up through the whole set, so it may be held by another rule than this
  // one.
  VyrIQelRule* holder = rules->LocateParameter("MinMeshSize");
  if (!holder)
    return VYR_FAIL("no rule holds the minimum mesh size");
  double minimum = 0.0;
  // Equality passes: with a size of 10, a minimum of 10 is accepted and 12 is refused. A failed
  // read skips the comparison.
  if (SUCCEEDED(holder->GetParameter("MinMeshSize", 1, &minimum)) && minimum > size)
  {
    error = new VyrQelError("RuleERR_0023", "VyrQelRulesError");
    error->SetNLSRequestParams(2, minimumName, sizeName);
    error->SetNLSDiagnosticParams(2, minimumName, sizeName);
    error->SetInformationOnErrorType(2);
    error->Register(nullptr);
  }
  return S_OK;
}

VyrEQelBeamTopologyRule::VyrEQelBeamTopologyRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kTopologyRule);
  SetParameterCount(1);
  AddParameterInfos(ParameterInfos(0), "AngleBetweenCurves", VyrQelRuleParameterType::Angle, false, false, 0,
                    nullptr);
}

VyrEQelBeamTopologyRule::~VyrEQelBeamTopologyRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kTopologyRule);
}

HRESULT VyrEQelBeamTopologyRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Topology";
  return S_OK;
}

HRESULT VyrEQelBeamTopologyRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*)
{
  // Clearing the pointer keeps a caller from reading a stale error, as nothing is checked here.
  error = nullptr;
  return S_OK;
}

HRESULT VyrEQelBeamTopologyRule::InitializeFromSetting(VyrSysPreferenceRepository*) { return S_OK; }

HRESULT VyrEQelBeamTopologyRule::Initialize()
{
  SetParameter("AngleBetweenCurves", 1, &kDefaultAngle);
  return S_OK;
}
