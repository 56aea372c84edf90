// The mesh rule of the sweep mesher: its parameters, their defaults and the check of its sizes and
// layers against the quality and topology rules of the set.
#include "VyrEQelSweep3DMeshRule.h"

#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"

#include <new>

VYR_DEFINE_EXTENSION(VyrEQelSweep3DMeshRule, VyrQelExtIRule, "VyrQelSweep3DMeshRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelSweep3DMeshRule);

namespace
{
constexpr const char* kClassName = "VyrEQelSweep3DMeshRule";
using Type = VyrQelRuleParameterType;

// Two sizes that do not fit together: the first should not exceed the second. The error is
// registered without object and handed back in `error`.
HRESULT InconsistentSizes(const VyrUnicodeString& first, const VyrUnicodeString& second, VyrQelError*& error)
{
  error = new (std::nothrow) VyrQelError("RuleERR_0023", "VyrQelRulesError");
  if (!error)
    return E_OUTOFMEMORY;
  error->SetNLSRequestParams(2, first, second);
  error->SetNLSDiagnosticParams(2, first, second);
  error->SetInformationOnErrorType(2);
  error->Register(nullptr);
  return S_OK;
}
}  // namespace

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

VyrEQelSweep3DMeshRule::~VyrEQelSweep3DMeshRule() { VyrQelTraceServices::RegisterObject(2, this, kClassName); }

HRESULT VyrEQelSweep3DMeshRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

HRESULT VyrEQelSweep3DMeshRule::InitializeFromSetting(VyrSysPreferenceRepository*) { return S_OK; }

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
  SetParameter("LayersUseNumber", 1, &on);
  SetParameter("LayersHeight1", 1, &height);
  SetParameter("AutoMap", 1, &on);
  SetParameter("GrowthRatioSurface", 1, &growth);
  return S_OK;
}

HRESULT VyrEQelSweep3DMeshRule::CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rules)
    return E_INVALIDARG;
  double size = 0.0;
  double value = 0.0;
  HRESULT checked = CheckPositiveParameter("MeshSize", size, error, 0);
  if (FAILED(checked) || error)
    return checked;
  struct Interval
  {
    const char* name;
    double low;
    double high;
  };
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
  unsigned char useNumber = 0;
  VYR_TRY(GetParameter("LayersUseNumber", 1, &useNumber));
  if (!useNumber)
  {
    checked = CheckPositiveParameter("LayersHeight1", value, error, 0);
    if (FAILED(checked) || error)
      return checked;
  }

  const VyrUnicodeString minLengthName = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MinLength.Name");
  const VyrUnicodeString maxLengthName = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MaxLength.Name");
  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  const VyrUnicodeString simplificationName =
      VyrMsgCatalog::BuildMessage("VyrQelServantModel", "GeometrySimplification");

  VyrIQelRule* holder = rules->LocateParameter("MinLength");
  if (!holder)
    return VYR_FAIL("no rule holds the minimum length");
  double minLength = 0.0;
  VYR_TRY(holder->GetParameter("MinLength", 1, &minLength));
  if (minLength > size)
    return InconsistentSizes(minLengthName, sizeName, error);

  holder = rules->LocateParameter("MaxLength");
  if (!holder)
    return VYR_FAIL("no rule holds the maximum length");
  double maxLength = 0.0;
  VYR_TRY(holder->GetParameter("MaxLength", 1, &maxLength));
  if (size > maxLength)
    return InconsistentSizes(sizeName, maxLengthName, error);

  checked = CheckIntervalParameter("GrowthRatioSurface", value, error, 1.0);
  if (FAILED(checked) || error)
    return checked;
  holder = rules->LocateParameter("GeometrySimplification");
  if (!holder)
    return VYR_FAIL("no rule holds the geometry simplification");
  unsigned char simplify = 0;
  double simplification = 0.0;
  holder->GetParameter("GeometrySimplification", 1, &simplify);
  holder->GetParameter("GeometrySimplification", 1, &simplification);
  if (simplify && simplification > size)
    return InconsistentSizes(simplificationName, sizeName, error);
  return S_OK;
}
