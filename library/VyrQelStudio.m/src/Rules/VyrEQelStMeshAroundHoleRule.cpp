// The washer rule of round holes: its parameters, defaults, checks and texts; the execution is
// shared with the rule of oblong holes.
#include "VyrEQelStMeshAroundHoleRule.h"

#include "VyrFillDictionary.h"
#include "VyrIQelStudio.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStHoleRuleSteps.h"
#include "VyrQelStRangeSettings.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"


// Gives round holes rows of elements, where a row can carry a height, a diameter or both. The
// constructor declares the parameters, Initialize or InitializeFromSetting fills them, and
// CheckDefinition tests them together with the hole range held by the feature selection. Execute
// only passes the rule and kKind to the shared steps. Parameters are reached by name, and
// DiameterRows gives the definition check and the help text one common reading of which rows use a
// diameter. Problems in a definition come back through the error output with S_OK, so a caller has
// to look at both.
VYR_DEFINE_EXTENSION(VyrEQelStMeshAroundHoleRule, VyrEQelStRule, "VyrQelStMeshAroundHoleRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStMeshAroundHoleRule);

namespace
{
using Steps = VyrQelStHoleRuleSteps;
using Type = VyrQelRuleParameterType;

constexpr Steps::Kind kKind{false, "VyrEQelStMeshAroundHoleRule"};
constexpr VyrQelStRangeSettings::Keys kDiameterRange{
    "VyrQelStMeshAroundHoleRuleMinDiameter", "VyrQelStMeshAroundHoleRuleMaxDiameter",
    "VyrQelStMeshAroundHoleRuleMinDiameterValue", "VyrQelStMeshAroundHoleRuleMaxDiameterValue"};
constexpr Steps::RowKeys kRowKeys{
    "VyrQelStMeshAroundHoleRuleNbRows",
    {"VyrQelStMeshAroundHoleRuleHeigth1", "VyrQelStMeshAroundHoleRuleHeigth2", "VyrQelStMeshAroundHoleRuleHeigth3"},
    {"VyrQelStMeshAroundHoleRuleHeigth1Switch", "VyrQelStMeshAroundHoleRuleHeigth2Switch",
     "VyrQelStMeshAroundHoleRuleHeigth3Switch"}};
// Entry i here, in the switch keys below and in kDiameters belongs to the same row.
// InitializeFromSetting walks the three tables with one index, so reordering one of them would
// load a row's diameter or switch into another row.
constexpr const char* kDiameterKeys[3] = {"VyrQelStMeshAroundHoleRuleDiameter1", "VyrQelStMeshAroundHoleRuleDiameter2",
                                          "VyrQelStMeshAroundHoleRuleDiameter3"};
constexpr const char* kDiameterSwitchKeys[3] = {"VyrQelStMeshAroundHoleRuleDiameter1Switch",
                                                "VyrQelStMeshAroundHoleRuleDiameter2Switch",
                                                "VyrQelStMeshAroundHoleRuleDiameter3Switch"};
// The spelling is part of the parameter name. Declaration and lookup meet only through this
// string, so it cannot be changed in one place alone.
constexpr const char* kHeights[Steps::kMaxRows] = {"Heigth1", "Heigth2", "Heigth3"};
constexpr const char* kDiameters[Steps::kMaxRows] = {"Diameter1", "Diameter2", "Diameter3"};
constexpr int kLengthUses[] = {0, 1};
constexpr double kDefaultRow = 3.9;
constexpr double kDefaultMaxDiameter = 10.0;

// The rows defined by a diameter (switched on, boolean value 1) and their diameters.
void DiameterRows(const VyrQelExtIRule& rule, bool rows[Steps::kMaxRows], double diameters[Steps::kMaxRows])
{
  for (int i = 0; i < Steps::kMaxRows; ++i)
  {
    unsigned char flag = 0;
    // One name holds both a switch and a length, and the type of the pointer passed to
    // GetParameter selects which is read. The row counts only when the flag is exactly 1; a
    // missing value or a failed read leaves it out.
    rows[i] = Steps::HasValue(rule, kDiameters[i]) && SUCCEEDED(rule.GetParameter(kDiameters[i], 1, &flag)) &&
              flag == 1;
    // The diameter is read even for a row that is switched off, and is 0.0 when there is no value.
    // Callers therefore have to test rows[i] before they use diameters[i].
    diameters[i] = 0.0;
    if (Steps::HasValue(rule, kDiameters[i]))
      rule.GetParameter(kDiameters[i], 1, &diameters[i]);
  }
}
}  // namespace

VyrEQelStMeshAroundHoleRule::VyrEQelStMeshAroundHoleRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMeshAroundHoleRule");
  // The count has to match the slots filled below, 0 to 8. The diameters take the last three,
  // after "NbElements".
  SetParameterCount(9);
  AddParameterInfos(ParameterInfos(0), "NbMinElements", Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "NbRows", Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), kHeights[0], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(3), kHeights[1], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(4), kHeights[2], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(5), "NbElements", Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(6), kDiameters[0], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(7), kDiameters[1], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(8), kDiameters[2], Type::Length, false, true, 2, kLengthUses);
}

VyrEQelStMeshAroundHoleRule::~VyrEQelStMeshAroundHoleRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMeshAroundHoleRule");
}

HRESULT VyrEQelStMeshAroundHoleRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  return Steps::Execute(*this, kKind, context, phase);
}

// The units object must also be a studio: otherwise the result is E_FAIL and the error output is
// left as the caller passed it. After that the first problem found ends the check, in the order
// edge count, row count, diameters, heights, selection, range, and growth of the row diameters.
HRESULT VyrEQelStMeshAroundHoleRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown* units)
{
  VyrIQelStudio_var studio;
  if (units)
    studio.CastTo(units, IID_VyrIQelStudio);
  if (!studio)
    return E_FAIL;
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();

  VYR_TRY(Steps::CheckEdgeCount(*this, name, error));
  if (error)
    return S_OK;

  double value = 0.0;
  VYR_TRY(CheckPositiveParameter("NbRows", value, error, 0));
  if (error)
    return S_OK;
  bool rows[Steps::kMaxRows] = {};
  double diameters[Steps::kMaxRows] = {};
  // Rows that are off are skipped, so an unused diameter or height may hold any value, such as the
  // zero set by Initialize.
  for (int i = 0; i < Steps::kMaxRows; ++i)
    if (Steps::IsOn(*this, kDiameters[i]))
    {
      VYR_TRY(CheckPositiveParameter(kDiameters[i], value, error, 0));
      if (error)
        return S_OK;
    }
  for (int i = 0; i < Steps::kMaxRows; ++i)
    if (Steps::IsOn(*this, kHeights[i]))
    {
      VYR_TRY(CheckPositiveParameter(kHeights[i], value, error, 0));
      if (error)
        return S_OK;
    }
  DiameterRows(*this, rows, diameters);

  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  // The pointer decides here, not the result of GetSelection: without a selection there is no
  // range to compare the rows with, and the definition is reported as an error.
  if (!selection)
  {
    error = Steps::MakeError("RuleERR_0007", 2, {name});
    return S_OK;
  }
  VYR_TRY(Steps::CheckRange(name, *selection, 0, units, true, error));
  if (error)
    return S_OK;

  // Row diameters grow outwards, beyond the smallest hole of the range.
  unsigned char flags[2] = {};
  double range[2] = {};
  selection->GetParameterRange(0, flags, range);
  double previous = 0.0;
  // Rows that are off do not interrupt the comparison, because previous keeps the last diameter
  // that is on. With a smallest hole of 5, diameters 8, off, 12 pass, since 12 is compared with 8.
  // A first diameter of 5 gives RuleERR_0045, as equality is refused too, and 8 followed by 8
  // gives RuleERR_0046.
  for (int i = 0; i < Steps::kMaxRows; ++i)
  {
    if (!rows[i])
      continue;
    const double d = diameters[i];
    if (d > 0.0 && d <= range[0])
    {
      error = Steps::MakeError("RuleERR_0045", 3, {Steps::Length(d, units), Steps::Length(range[0], units)});
      return S_OK;
    }
    if (previous > 0.0 && d <= previous)
    {
      error = Steps::MakeError("RuleERR_0046", 3, {Steps::Length(d, units), Steps::Length(previous, units)});
      return S_OK;
    }
    previous = d;
  }
  return S_OK;
}

HRESULT VyrEQelStMeshAroundHoleRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* units)
{
  VYR_TRY(VyrQelRulesSetServicesPrivate::CheckHolePerimeterWarnings(this, rules, error, units));
  // The rows' check starts from no warning: the perimeter's stays the output unless the rows give
  // one of their own.
  VyrQelError* perimeter = error;
  const HRESULT rows = VyrQelRulesSetServicesPrivate::CheckHoleLayersWarnings(this, rules, error, units);
  if (!error)
    error = perimeter;
  else if (perimeter)
    perimeter->Release();
  return rows;
}

HRESULT VyrEQelStMeshAroundHoleRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  return Steps::RangeText(selection, 0, units, text);
}

// Appends to the caller's text. If DisplayText fails, the heading has already been added.
HRESULT VyrEQelStMeshAroundHoleRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "MeshHole", {}, VyrUnicodeString("Mesh around hole: Diameter="));
  VYR_TRY(DisplayText(text, units));
  bool rows[Steps::kMaxRows] = {};
  double diameters[Steps::kMaxRows] = {};
  DiameterRows(*this, rows, diameters);
  Steps::AppendCountsAndHeights(*this, units, rows, diameters, text);
  return S_OK;
}

HRESULT VyrEQelStMeshAroundHoleRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  VyrQelStRangeSettings::Read(selection, 0, *repository, kDiameterRange, kDefaultMaxDiameter);
  Steps::ReadRowSettings(*this, *repository, kRowKeys);
  // Each read starts from a default, 3.9 for the diameter and 0 for the switch. The value is
  // stored whatever the switch says, so a row that is off still has a diameter ready. Any positive
  // preference becomes position 1, and zero or a negative one becomes 0.
  for (int i = 0; i < Steps::kMaxRows; ++i)
  {
    double diameter = kDefaultRow;
    repository->ReadPreference(kDiameterKeys[i], diameter);
    SetParameter(kDiameters[i], 1, &diameter);
    int on = 0;
    repository->ReadPreference(kDiameterSwitchKeys[i], on);
    SetSwitchPosition(kDiameters[i], on > 0 ? 1 : 0);
  }
  return S_OK;
}

// Sets just the diameters, to zero and use 0, so that no row is defined by a diameter until a
// setting or an edit turns it on.
HRESULT VyrEQelStMeshAroundHoleRule::Initialize()
{
  for (const char* diameter : kDiameters)
  {
    const double zero = 0.0;
    SetParameter(diameter, 1, &zero);
    SetParameterUse(diameter, 0);
  }
  return S_OK;
}
