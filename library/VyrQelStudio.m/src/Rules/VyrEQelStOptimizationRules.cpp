// The rules that improve a finished studio mesh after its update: free optimisation, nodal
// deviation, and the follow-up split of faces that leave the geometry.
#include "VyrEQelStFreeOptimizationRule.h"
#include "VyrEQelStNodalDeviationRule.h"
#include "VyrEQelStOpimizeFollowUpBySplitRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStRuleDebug.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStTools.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelUnitsServices.h"
#include "VyrSwitch.h"
#include "VyrSysPreferenceRepository.h"

#include <iterator>
#include <new>

// Moves nodes or splits faces once the studio's mesh has been updated, within limits held as rule
// parameters. Free optimisation and nodal deviation share the same course: StartAfterMeshUpdate
// opens the context, smoothing runs before distorting, node positions are checked, and
// ResetContext closes the run. Their tables drive declaration and defaults, so slot order and
// parameter names have one source. The follow-up split derives from another base, and therefore
// tests the phase and manages its studio reference itself. In both rules with limits,
// CheckDefinition refuses a limit larger than the minimum mesh size.
VYR_DEFINE_EXTENSION(VyrEQelStFreeOptimizationRule, VyrEQelStRule, "VyrQelStFreeOptimizationRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStFreeOptimizationRule);
VYR_DEFINE_EXTENSION(VyrEQelStNodalDeviationRule, VyrEQelStRule, "VyrQelStNodalDeviationRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStNodalDeviationRule);
VYR_DEFINE_EXTENSION(VyrEQelStOpimizeFollowUpBySplitRule, VyrQelExtIRule, "VyrQelStOpimizeFollowUpBySplitRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStOpimizeFollowUpBySplitRule);

namespace
{
using Type = VyrQelRuleParameterType;
using VyrQelStRuleDebug::EndLines;

constexpr const char* kRulesCatalog = "VyrQelRulesError";
constexpr const char* kLabelsCatalog = "VyrQelServantModel";

// "OptimMode" bits.
enum OptimMode : int
{
  FreeSmoothing = 0x1,
  OffsetLimit = 0x2,
  PerimeterLimit = 0x4,
};

constexpr const char* kNbSmooth = "NbSmooth";
constexpr const char* kSmoothMode = "SmoothMode";
constexpr const char* kFixBoundary = "FixBoundary";
constexpr const char* kMaxDisplacement = "MaxDisplacementValue";
constexpr const char* kOptimMode = "OptimMode";
constexpr const char* kMaxOffset = "MaxOffsetValue";
constexpr const char* kMaxPerimeter = "MaxPerimeterValue";

// The free optimisation's parameters with their defaults and preferences.
struct Default
{
  const char* parameter;
  Type type;
  double value;
  const char* preference;
};
// The position of a row is its parameter slot, and the constructor takes the slot count from the
// table, so a new parameter needs just a new row. Values are kept as double whatever the type;
// WriteDefault converts them on the way out.
constexpr Default kFreeDefaults[] = {
  {kNbSmooth, Type::Integer, 1, "VyrQelFreeOptimizationRuleNbSmooth"},
  {kSmoothMode, Type::Choice, 2, "VyrQelFreeOptimizationRuleSmoothMode"},
  {kFixBoundary, Type::Boolean, 1, "VyrQelFreeOptimizationRuleFixBoundary"},
  {kMaxDisplacement, Type::Length, 0.1, "VyrQelFreeOptimizationRuleMaxDisplacementValue"},
  {kOptimMode, Type::Integer, 0, "VyrQelFreeOptimizationRuleMode"},
  {kMaxOffset, Type::Length, 0.01, "VyrQelFreeOptimizationRuleMaxOffsetValue"},
  {kMaxPerimeter, Type::Length, 0.1, "VyrQelFreeOptimizationRuleMaxPerimeterValue"},
};

// The nodal deviation's switchable limits, each with the label that names it in an error.
struct Limit
{
  const char* parameter;
  double value;
  const char* label;
};
// CheckDefinition and Execute address these rows by position: 0 limits smoothing, 1 and 2 limit
// distorting. Changing the order would apply a limit to the wrong operation.
constexpr Limit kLimits[] = {
  {"MaxDeviationFromConstraint", 0.1, kMaxDisplacement},
  {"MaxDeviationFromSurface", 0.01, kMaxOffset},
  {"MaxDeviationFromBoundary", 0.1, kMaxPerimeter},
};
constexpr int kLimitUses[] = {0, 1, 2};

constexpr EndLines kFreeLines{"VyrEQelStFreeOptimizationRule::Execute HR:%d\n",
                              "VyrEQelStFreeOptimizationRule::Execute HRESULT:%d Cpu: %f\n"};
constexpr EndLines kDeviationLines{"VyrEQelStNodalDeviationRule::Execute HR:%d\n",
                                   "VyrEQelStNodalDeviationRule::Execute HRESULT:%d Cpu: %f\n"};
constexpr EndLines kFollowUpLines{"VyrEQelStOpimizeFollowUpBySplitRule::Execute HR:%d\n",
                                  "VyrEQelStOpimizeFollowUpBySplitRule::Execute HRESULT:%d Cpu: %f\n"};

// SetParameter picks its overload from the pointer type, so the value must first be put in a
// variable of the matching type. A boolean row holding 1.0 is written as the byte 1, an integer or
// choice row is truncated to int, and a length is written as it is.
void WriteDefault(VyrQelExtIRule& rule, const Default& row, double value)
{
  if (row.type == Type::Boolean)
  {
    const unsigned char on = value != 0.0 ? 1 : 0;
    rule.SetParameter(row.parameter, 1, &on);
  }
  else if (row.type == Type::Integer || row.type == Type::Choice)
  {
    const int whole = static_cast<int>(value);
    rule.SetParameter(row.parameter, 1, &whole);
  }
  else
    rule.SetParameter(row.parameter, 1, &value);
}

// The parameter's value when it has exactly one, else `fallback`.
template <class T>
T SingleValue(const VyrQelExtIRule& rule, const char* name, T fallback)
{
  // T has to fit the parameter's type, because the address of value selects the GetParameter
  // overload: unsigned char for a boolean, int for an integer, double for a length. No value, or
  // more than one, gives the fallback.
  int count = 0;
  T value = fallback;
  if (SUCCEEDED(rule.GetNumberOfValues(name, count)) && count == 1)
    rule.GetParameter(name, 1, &value);
  return value;
}

// The result of GetMeshSizes is not tested. If it writes nothing the minimum stays 0.0, and every
// positive limit then counts as too large.
double MinimumSize(VyrQelRulesSet* rules)
{
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  VyrQelRulesSetServicesPrivate::GetMeshSizes(rules, size, minimum, maximum);
  return minimum;
}

// "RuleERR_0011" with two diagnostic labels, registered.
VyrQelError* SizeError(const VyrUnicodeString& first, const VyrUnicodeString& second)
{
  auto* error = new (std::nothrow) VyrQelError("RuleERR_0011", kRulesCatalog);
  // A failed allocation gives null, which both CheckDefinition methods turn into E_OUTOFMEMORY, so
  // that a refused limit is never mistaken for a valid definition.
  if (!error)
    return nullptr;
  error->SetNLSDiagnosticParams(2, first, second);
  error->SetInformationOnErrorType(2);
  error->Register(nullptr);
  return error;
}

// The studio's debugger is told that the free optimisation is done; true when it asks to stop.
bool ReportOptimisationStep(VyrIQelStudio* studio)
{
  VyrQelDebugger* debugger = studio->GetDebugger();
  // Without a debugger nobody can ask for a stop, so the run goes on.
  if (!debugger)
    return false;
  constexpr int kAfterOptimisation = 5;
  VyrQelDebugOptions options;
  debugger->GetState(options);
  options.Mode = kAfterOptimisation;
  options.StepName = "Optim_Free_Smooth";
  debugger->SetState(options);
  // The options are cleared and read again so that StopRequested comes from the debugger's state
  // after this step, not from the first read. The answer is stored in the studio and then asked
  // back from it, which makes the studio's own exit state the one that counts.
  options.Clear();
  debugger->GetState(options);
  studio->ExitRequested(options.StopRequested);
  return studio->IsExitRequested() != 0;
}
}  // namespace

// Free optimisation ---------------------------------------------------------------------------

VyrEQelStFreeOptimizationRule::VyrEQelStFreeOptimizationRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStFreeOptimizationRule");
  SetParameterCount(static_cast<int>(std::size(kFreeDefaults)));
  for (int i = 0; i < static_cast<int>(std::size(kFreeDefaults)); ++i)
  {
    const Default& row = kFreeDefaults[i];
    // Only the choice row carries a list of names; the other rows use the same call without it.
    if (row.type == Type::Choice)
      AddParameterInfos(ParameterInfos(i), row.parameter, row.type, false, false, 0, nullptr,
                        {"Laplacian", "SmartLaplacian", "Gradient", "Gradient3D"});
    else
      AddParameterInfos(ParameterInfos(i), row.parameter, row.type, false, false, 0, nullptr);
  }
}

VyrEQelStFreeOptimizationRule::~VyrEQelStFreeOptimizationRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStFreeOptimizationRule");
}

HRESULT VyrEQelStFreeOptimizationRule::Initialize()
{
  for (const Default& row : kFreeDefaults)
    WriteDefault(*this, row, row.value);
  return S_OK;
}

HRESULT VyrEQelStFreeOptimizationRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  // Each preference read starts from the row's default. Lengths are read as double and everything
  // else as int, booleans included: a "FixBoundary" preference of 1 is read as int 1, held as 1.0
  // and written as the byte 1.
  for (const Default& row : kFreeDefaults)
  {
    double value = row.value;
    if (row.type == Type::Length)
      repository->ReadPreference(row.preference, value);
    else
    {
      int whole = static_cast<int>(row.value);
      repository->ReadPreference(row.preference, whole);
      value = whole;
    }
    WriteDefault(*this, row, value);
  }
  return S_OK;
}

// Works in two passes: first all three limits must be positive, then none may exceed the minimum
// mesh size. A non-positive perimeter is thus reported before an oversized displacement. Equality
// is allowed: with a minimum of 0.1 the default displacement of 0.1 passes, with 0.05 it is
// refused. The limits are checked whatever "OptimMode" says, even those its bits leave unused.
HRESULT VyrEQelStFreeOptimizationRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  if (!rules)
    return E_INVALIDARG;
  error = nullptr;
  const char* limits[] = {kMaxDisplacement, kMaxOffset, kMaxPerimeter};
  double values[3] = {};
  for (int i = 0; i < 3; ++i)
  {
    const HRESULT checked = CheckPositiveParameter(limits[i], 1, values[i], error);
    if (FAILED(checked) || error)
      return checked;
  }
  const double minimum = MinimumSize(rules);
  for (int i = 0; i < 3; ++i)
    if (values[i] > minimum)
    {
      error = SizeError(VyrMsgCatalog::BuildMessage(kLabelsCatalog, limits[i]),
                        VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MinLength.Name"));
      return error ? S_OK : E_OUTOFMEMORY;
    }
  return S_OK;
}

HRESULT VyrEQelStFreeOptimizationRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  const double start = VyrQelStRuleDebug::Start();
  // Anything but S_OK means that the rule does not run, S_FALSE included, and is returned
  // unchanged. The studio is fetched after this call, once the context has been accepted.
  if (const HRESULT started = StartAfterMeshUpdate(context, phase); started != S_OK)
    return started;
  VyrIQelStudio* studio = GetStudio();
  const bool trace = VyrQelStRuleDebug::Read(studio).trace;

  HRESULT result = S_OK;
  // A studio without nodes is not an error: the work is skipped, and the context is still reset
  // and the end traced.
  if (studio->GetNumberOf(VyrQelStTypeNode) > 0)
  {
    int mode = SingleValue<int>(*this, kOptimMode, 0);
    if (GetActivity() && mode == 0)
      mode = FreeSmoothing;
    // Starts true so that distorting can run when smoothing was not asked for. With no bit set and
    // the rule inactive, it also lets the node check below run alone.
    bool moved = true;
    if (mode & FreeSmoothing)
    {
      const unsigned char fixBoundary = SingleValue<unsigned char>(*this, kFixBoundary, 1);
      const double displacement = SingleValue<double>(*this, kMaxDisplacement, 0.0);
      result = VyrQelStFreeSmooth::FreeSmoothing(studio, fixBoundary, displacement, nullptr);
      moved = SUCCEEDED(result);
    }
    // Distorting runs only if smoothing did not fail, and its result replaces the earlier one. A
    // limit whose bit is not set is passed as 0.0: mode 2 with a "MaxOffsetValue" of 0.01 passes
    // an offset of 0.01 and a perimeter of 0.0.
    if (moved && (mode & (OffsetLimit | PerimeterLimit)))
    {
      const double offset = (mode & OffsetLimit) ? SingleValue<double>(*this, kMaxOffset, 0.0) : 0.0;
      const double perimeter = (mode & PerimeterLimit) ? SingleValue<double>(*this, kMaxPerimeter, 0.0) : 0.0;
      result = VyrQelStFreeSmooth::FreeDistorting(studio, offset, perimeter, nullptr);
      moved = SUCCEEDED(result);
    }
    // After a failed step the positions are not checked, and the failure is what the caller
    // receives.
    if (moved)
      VyrQelStCheckNodesPosition(studio);
  }
  ResetContext();
  VyrQelStRuleDebug::TraceEnd(trace, kFreeLines, result, start);
  return result;
}

// Nodal deviation -----------------------------------------------------------------------------

VyrEQelStNodalDeviationRule::VyrEQelStNodalDeviationRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStNodalDeviationRule");
  SetParameterCount(static_cast<int>(std::size(kLimits)));
  // The slots follow kLimits, and each limit can take any of the three uses in kLimitUses.
  for (int i = 0; i < static_cast<int>(std::size(kLimits)); ++i)
    AddParameterInfos(ParameterInfos(i), kLimits[i].parameter, Type::Length, false, true,
                      static_cast<int>(std::size(kLimitUses)), kLimitUses);
}

VyrEQelStNodalDeviationRule::~VyrEQelStNodalDeviationRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStNodalDeviationRule");
}

// Every limit gets its default but starts with use 0, so switching one on later finds a usable
// value already in place.
HRESULT VyrEQelStNodalDeviationRule::Initialize()
{
  for (const Limit& limit : kLimits)
  {
    SetParameter(limit.parameter, 1, &limit.value);
    SetParameterUse(limit.parameter, 0);
  }
  return S_OK;
}

// No preference is read for this rule; only a null repository is refused.
HRESULT VyrEQelStNodalDeviationRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  return repository ? S_OK : E_INVALIDARG;
}

namespace
{
// A limit's switch and value; a failed switch read is returned.
HRESULT ReadLimit(const VyrQelExtIRule& rule, const char* name, bool& on, double& value)
{
  // The parameter is read twice under one name, as a byte for the switch and as a double for the
  // limit. Any nonzero switch counts as on. A limit that is off gives 0.0, which the callers rely
  // on; after a failed read the flag is not written, so the caller has to stop.
  unsigned char switched = 0;
  value = 0.0;
  const HRESULT read = rule.GetParameter(name, 1, &switched);
  if (FAILED(read))
    return read;
  on = switched != 0;
  if (on)
    rule.GetParameter(name, 1, &value);
  return S_OK;
}
}  // namespace

// Limits that are off are not tested and stay 0.0, so they cannot exceed a minimum size of zero or
// more in the second pass. For those that are on, positivity is checked for all before size is
// checked for any. The error shows the minimum size as a formatted length, where the free
// optimisation names it instead.
HRESULT VyrEQelStNodalDeviationRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context)
{
  if (!rules)
    return E_INVALIDARG;
  error = nullptr;
  double values[3] = {};
  for (int i = 0; i < 3; ++i)
  {
    bool on = false;
    VYR_TRY(ReadLimit(*this, kLimits[i].parameter, on, values[i]));
    if (!on)
      continue;
    const HRESULT checked = CheckPositiveParameter(kLimits[i].parameter, 1, values[i], error);
    if (FAILED(checked) || error)
      return checked;
  }
  const double minimum = MinimumSize(rules);
  for (int i = 0; i < 3; ++i)
    if (values[i] > minimum)
    {
      VyrUnicodeString size;
      VyrQelUnitsServices::ShowValueWithMagnitude("Length", minimum, 1, size, context, 0);
      error = SizeError(VyrMsgCatalog::BuildMessage(kLabelsCatalog, kLimits[i].label), size);
      return error ? S_OK : E_OUTOFMEMORY;
    }
  return S_OK;
}

HRESULT VyrEQelStNodalDeviationRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  // Being static, the switch object is built at the first call and kept for later ones; its state
  // is asked at every call and handed to StartAfterMeshUpdate.
  static const VyrSwitch skip("VyrQelSkipNodalDeviationRule");
  const double start = VyrQelStRuleDebug::Start();
  if (const HRESULT started = StartAfterMeshUpdate(context, phase, skip.IsOn()); started != S_OK)
    return started;
  VyrIQelStudio* studio = GetStudio();
  const VyrQelStRuleDebug::Request debug = VyrQelStRuleDebug::Read(studio);
  // The context is already open here, so this early exit has to reset it as well.
  if (debug.stop)
  {
    ResetContext();
    return S_FALSE;
  }

  // A lambda lets VYR_TRY and the early returns leave the work alone: whatever the outcome,
  // control comes back to ResetContext and the trace below. Returning directly from Execute would
  // skip both.
  auto optimise = [&]() -> HRESULT {
    if (studio->GetNumberOf(VyrQelStTypeNode) == 0)
      return S_FALSE;
    VyrIQelCriteriaSet* criteria = studio->GetCriteriaSetForUser();
    bool on[3] = {};
    double limits[3] = {};
    for (int i = 0; i < 3; ++i)
      VYR_TRY(ReadLimit(*this, kLimits[i].parameter, on[i], limits[i]));
    // Smoothing comes first, always with the boundary argument at 1, and a failure prevents
    // distorting. Distorting needs a positive surface or boundary limit: 0.01 and off give the
    // pair 0.01 and 0.0, while two limits that are off skip the call.
    if (on[0])
      VYR_TRY(VyrQelStFreeSmooth::FreeSmoothing(studio, 1, limits[0], criteria));
    const double surface = on[1] ? limits[1] : 0.0;
    const double boundary = on[2] ? limits[2] : 0.0;
    if (surface > 0.0 || boundary > 0.0)
      VYR_TRY(VyrQelStFreeSmooth::FreeDistorting(studio, surface, boundary, criteria));
    VyrQelStCheckNodesPosition(studio);
    // A stop asked for by the debugger turns a successful run into S_FALSE; the nodes moved so far
    // stay as they are.
    return ReportOptimisationStep(studio) ? S_FALSE : S_OK;
  };
  const HRESULT result = optimise();
  ResetContext();
  VyrQelStRuleDebug::TraceEnd(debug.trace, kDeviationLines, result, start);
  return result;
}

// Follow-up split -----------------------------------------------------------------------------

VyrEQelStOpimizeFollowUpBySplitRule::VyrEQelStOpimizeFollowUpBySplitRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStOpimizeFollowUpBySplitRule");
}

VyrEQelStOpimizeFollowUpBySplitRule::~VyrEQelStOpimizeFollowUpBySplitRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStOpimizeFollowUpBySplitRule");
}

// A null context is refused before the phase is looked at; any phase other than after the mesh
// update gives S_FALSE with nothing touched.
HRESULT VyrEQelStOpimizeFollowUpBySplitRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != VyrQelRulePhaseAfterMeshUpdate)
    return S_FALSE;
  const double start = VyrQelStRuleDebug::Start();
  VyrIQelStudio* studio = nullptr;
  // A successful QueryInterface hands over a reference, so from here on each way out has to
  // release the studio, the debug stop included.
  if (FAILED(context->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio))) || !studio)
    return VYR_FAIL("the rule's context is not a studio");
  const VyrQelStRuleDebug::Request debug = VyrQelStRuleDebug::Read(studio);
  if (debug.stop)
  {
    studio->Release();
    return S_FALSE;
  }
  // The studio is marked as not optimized for the time of the split and marked back afterwards.
  // The result is tested by neither this method nor the trace before that, so a failed split
  // cannot leave the studio in the first state.
  studio->UnOptimized();
  int examined = 0;
  int split = 0;
  const HRESULT result = VyrQelStSplitEdge::SplitForGeometry(studio, examined, split);
  studio->Optimized();
  // Both counters start at 0 and are printed even when the split fails, so the line tells how far
  // it got as far as they were filled.
  VyrQelTraceServices::_Print->TraPrint("Split faces for follow-up  Attempted: %8d  Executed: %8d \n", examined, split);
  VyrQelStRuleDebug::TraceEnd(debug.trace, kFollowUpLines, result, start);
  studio->Release();
  return result;
}
