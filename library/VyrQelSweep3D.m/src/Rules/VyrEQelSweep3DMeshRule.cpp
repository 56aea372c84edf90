// The mesh rule of the sweep mesher: its parameters, their defaults and the check of its sizes and
// layers against the quality and topology rules of the set.
#include "VyrEQelSweep3DMeshRule.h"

#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelRuleChecks.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSweep3DMeshRule, VyrQelExtIRule, "VyrQelSweep3DMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DMeshRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSweep3DMeshRule";
using Type = VyrQelRuleParameterType;
}  // namespace

// Only declares the parameters; Initialize gives them their values. The count comes first because
// the slots 0 to 10 are then filled by index, so a new parameter needs both a higher count and its
// own slot. The names are the keys used by Initialize and CheckDefinition and must be spelled the
// same there.
VyrEQelSweep3DMeshRule::VyrEQelSweep3DMeshRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kClassName);
  SetParameterCount(11);
  AddParameterInfos(ParameterInfos(0), "ElementOrder", Type::Choice, true, false, 0, nullptr, {"Linear", "Parabolic"});
  AddParameterInfos(ParameterInfos(1), "ElementShape", Type::Choice, true, false, 0, nullptr,
                    {"HexaDominant", "HexaOnly"});
  AddParameterInfos(ParameterInfos(2), "MeshSize", Type::Length, true, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(3), "LayersNumber", Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(4), "LayersDistribution", Type::Choice, false, false, 0, nullptr,
                    {"Uniform", "Arithmetic", "Geometric"});
  AddParameterInfos(ParameterInfos(5), "LayersRatio", Type::Real, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(6), "LayersSymmetry", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(7), "LayersUseNumber", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(8), "LayersHeight1", Type::Length, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(9), "AutoMap", Type::Boolean, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(10), "GrowthRatioSurface", Type::Real, false, false, 0, nullptr);
}

// Pairs with the registration in the constructor: same object and class name, with 2 in place of
// 1.
VyrEQelSweep3DMeshRule::~VyrEQelSweep3DMeshRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelSweep3DMeshRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

// The preference repository is not read, so the settings have no influence here and the defaults
// are those of Initialize.
HRESULT VyrEQelSweep3DMeshRule::InitializeFromSetting(VyrSysPreferenceRepository*) { return S_OK; }

// Choices count from 1, so `first` selects Linear, HexaDominant and Uniform. Values are passed by
// address, so each constant must have the type its parameter is stored as: int for choices and
// integers, double for lengths and reals, unsigned char for booleans.
HRESULT VyrEQelSweep3DMeshRule::Initialize()
{
  const int first = 1;
  const int layers = 4;
  const double size = 10.0;
  const double ratio = 1.0;
  const double height = 10.0;
  const double growth = 1.4;
  const unsigned char off = 0;
  const unsigned char on = 1;
  SetParameter("ElementOrder", 1, &first);
  SetParameter("ElementShape", 1, &first);
  SetParameter("MeshSize", 1, &size);
  SetParameter("LayersNumber", 1, &layers);
  SetParameter("LayersDistribution", 1, &first);
  SetParameter("LayersRatio", 1, &ratio);
  SetParameter("LayersSymmetry", 1, &off);
  // With this on, the 4 layers set above apply, and LayersHeight1 is not checked by
  // CheckDefinition until it is turned off.
  SetParameter("LayersUseNumber", 1, &on);
  SetParameter("LayersHeight1", 1, &height);
  SetParameter("AutoMap", 1, &on);
  SetParameter("GrowthRatioSurface", 1, &growth);
  return S_OK;
}

// A problem can come back in two ways, as a failing result or as a filled `error` with a result
// that need not fail. Each step tests both and stops at the first, so the caller gets at most one
// error and must look at both as well.
HRESULT VyrEQelSweep3DMeshRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double size = 0.0;
  double value = 0.0;
  // The mesh size comes first because the value read here is the reference for the two rule checks
  // at the end, which should not run on a size that is zero or negative.
  HRESULT checked = CheckPositiveParameter("MeshSize", size, error, 0);
  if (FAILED(checked) || error)
    return checked;
  struct Interval
  {
    const char* name;
    double low;
    double high;
  };
  // The upper bounds of the choices equal the number of entries declared in the constructor: 2 for
  // the order and the shape, 3 for the distribution. A choice added there needs its bound raised
  // here. The number of layers has no upper limit.
  static constexpr Interval kIntervals[] = {{"ElementOrder", 1.0, 2.0},
                                            {"ElementShape", 1.0, 2.0},
                                            {"LayersNumber", 1.0, std::numeric_limits<double>::infinity()},
                                            {"LayersDistribution", 1.0, 3.0}};
  for (const Interval& interval : kIntervals)
  {
    checked = CheckIntervalParameter(interval.name, value, error, interval.low, interval.high);
    if (FAILED(checked) || error)
      return checked;
  }
  checked = CheckPositiveParameter("LayersRatio", value, error, 0);
  if (FAILED(checked) || error)
    return checked;
  // The height of the first layer matters only when the layers are not given by number. Checking
  // it in the other case would reject a rule for a value that is not in use.
  unsigned char useNumber = 0;
  VYR_TRY(GetParameter("LayersUseNumber", 1, &useNumber));
  if (!useNumber)
  {
    checked = CheckPositiveParameter("LayersHeight1", value, error, 0);
    if (FAILED(checked) || error)
      return checked;
  }

  // The name of the size is built once and goes to both of the checks against the rules set.
  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  checked = VyrQelRuleChecks::CheckLengthsAroundSize(rules, size, sizeName, error);
  if (FAILED(checked) || error)
    return checked;
  // Only a lower bound is passed, so a ratio below 1.0 is refused, while the default of 1.4
  // passes.
  checked = CheckIntervalParameter("GrowthRatioSurface", value, error, 1.0);
  if (FAILED(checked) || error)
    return checked;
  // As the last check, its result and its error go straight to the caller, with no further test
  // needed here.
  return VyrQelRuleChecks::CheckSimplificationWithinSize(rules, size, sizeName, error);
}
