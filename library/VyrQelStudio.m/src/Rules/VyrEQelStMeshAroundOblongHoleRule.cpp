// The washer rule of oblong holes: its parameters, defaults, checks and texts; the execution is
// shared with the rule of round holes.
#include "VyrEQelStMeshAroundOblongHoleRule.h"

#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStHoleRuleSteps.h"
#include "VyrQelStRangeSettings.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"

// Gives oblong holes rows of elements described by heights alone, for holes selected by a length
// range and a width range. The constructor declares the parameters, InitializeFromSetting loads
// both ranges and the rows from the preferences, and CheckDefinition validates the counts, the
// active heights and then the ranges. Execute passes the rule and kKind to the shared steps. The
// two range indexes link the methods: the same index must be used for loading, checking and
// displaying a range, or the texts and checks would describe the wrong dimension.
VYR_DEFINE_EXTENSION(VyrEQelStMeshAroundOblongHoleRule, VyrEQelStRule, "VyrQelStMeshAroundOblongHoleRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStMeshAroundOblongHoleRule);

namespace
{
using Steps = VyrQelStHoleRuleSteps;
using Type = VyrQelRuleParameterType;

// The flag is true here and false in the rule of round holes; it goes with the name into the
// common Steps::Execute.
constexpr Steps::Kind kKind{true, "VyrEQelStMeshAroundOblongHoleRule"};
constexpr VyrQelStRangeSettings::Keys kLengthRange{
    "VyrQelStMeshAroundOblongHoleRuleMinLength", "VyrQelStMeshAroundOblongHoleRuleMaxLength",
    "VyrQelStMeshAroundOblongHoleRuleMinLengthValue", "VyrQelStMeshAroundOblongHoleRuleMaxLengthValue"};
constexpr VyrQelStRangeSettings::Keys kWidthRange{
    "VyrQelStMeshAroundOblongHoleRuleMinWidth", "VyrQelStMeshAroundOblongHoleRuleMaxWidth",
    "VyrQelStMeshAroundOblongHoleRuleMinWidthValue", "VyrQelStMeshAroundOblongHoleRuleMaxWidthValue"};
// The row count key comes first, then the height keys and their switch keys, both in row order.
// Position i of the two lists describes one row.
constexpr Steps::RowKeys kRowKeys{"VyrQelStMeshAroundOblongHoleRuleNbRows",
                                  {"VyrQelStMeshAroundOblongHoleRuleHeigth1", "VyrQelStMeshAroundOblongHoleRuleHeigth2",
                                   "VyrQelStMeshAroundOblongHoleRuleHeigth3"},
                                  {"VyrQelStMeshAroundOblongHoleRuleHeigth1Switch",
                                   "VyrQelStMeshAroundOblongHoleRuleHeigth2Switch",
                                   "VyrQelStMeshAroundOblongHoleRuleHeigth3Switch"}};
constexpr const char* kHeights[Steps::kMaxRows] = {"Heigth1", "Heigth2", "Heigth3"};
constexpr int kLengthUses[] = {0, 1};
// Despite its name this is the default maximum of the width range as well: InitializeFromSetting
// passes it for both.
constexpr double kDefaultMaxLength = 10.0;
// Positions of the two ranges inside the feature selection. They are not parameter slots of the
// rule, whose slot 0 is "NbMinElements" and slot 1 "NbRows".
constexpr int kLengthParameter = 0;
constexpr int kWidthParameter = 1;

}  // namespace

VyrEQelStMeshAroundOblongHoleRule::VyrEQelStMeshAroundOblongHoleRule()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMeshAroundOblongHoleRule");
  // Must match the slots filled below, 0 to 5. There are no diameter parameters, so a row of this
  // rule cannot be defined by a diameter.
  SetParameterCount(6);
  AddParameterInfos(ParameterInfos(0), "NbMinElements", Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(1), "NbRows", Type::Integer, false, false, 0, nullptr);
  AddParameterInfos(ParameterInfos(2), kHeights[0], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(3), kHeights[1], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(4), kHeights[2], Type::Length, false, true, 2, kLengthUses);
  AddParameterInfos(ParameterInfos(5), "NbElements", Type::Integer, false, false, 0, nullptr);
}

VyrEQelStMeshAroundOblongHoleRule::~VyrEQelStMeshAroundOblongHoleRule()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMeshAroundOblongHoleRule");
}

HRESULT VyrEQelStMeshAroundOblongHoleRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  return Steps::Execute(*this, kKind, context, phase);
}

// Clears the error output first and stops at the first problem, which is returned through error
// with S_OK; a failing result means that a check itself could not be carried out. Units are just
// passed on to the range check, so unlike the rule of round holes this one does not require them
// to be a studio.
HRESULT VyrEQelStMeshAroundOblongHoleRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error,
                                                           VyrBaseUnknown* units)
{
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();
  VYR_TRY(Steps::CheckEdgeCount(*this, name, error));
  if (error)
    return S_OK;
  double value = 0.0;
  VYR_TRY(CheckPositiveParameter("NbRows", value, error, 0));
  if (error)
    return S_OK;
  // Only heights that are switched on have to be positive. With the first and third on and the
  // second off, a zero in the second is accepted.
  for (const char* height : kHeights)
    if (Steps::IsOn(*this, height))
    {
      VYR_TRY(CheckPositiveParameter(height, value, error, 0));
      if (error)
        return S_OK;
    }
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  // Both range checks dereference the selection, so its absence has to end the check here.
  if (!selection)
  {
    error = Steps::MakeError("RuleERR_0007", 2, {name});
    return S_OK;
  }
  // Length is checked before width, so when both ranges are wrong the user sees the length error
  // first and the width error after correcting it.
  for (int index : {kLengthParameter, kWidthParameter})
  {
    VYR_TRY(Steps::CheckRange(name, *selection, index, units, false, error));
    if (error)
      return S_OK;
  }
  return S_OK;
}

HRESULT VyrEQelStMeshAroundOblongHoleRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error,
                                                         VyrBaseUnknown* units)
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

// Appends both ranges to the caller's text, length first although its label comes from the
// "Diameter" message. On a failure the text keeps what was added up to that point.
HRESULT VyrEQelStMeshAroundOblongHoleRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "Diameter", {}, VyrUnicodeString("diameter=["));
  // The opening bracket is in the message: the range text starts after it.
  VyrUnicodeString range;
  VYR_TRY(Steps::RangeText(selection, kLengthParameter, units, range));
  text += range.SubString(1);
  text += ", ";
  text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "Width", {}, VyrUnicodeString("width"));
  text += "=";
  // The width label ends with "=" and no bracket, so this range text is appended whole, with its
  // own opening bracket.
  return Steps::RangeText(selection, kWidthParameter, units, text);
}

HRESULT VyrEQelStMeshAroundOblongHoleRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "MeshOblongHole", {},
                                      VyrUnicodeString("Mesh around oblong hole: "));
  VYR_TRY(DisplayText(text, units));
  // The null arrays stand for rows without diameters; the rule of round holes passes the arrays
  // filled by DiameterRows.
  Steps::AppendCountsAndHeights(*this, units, nullptr, nullptr, text);
  return S_OK;
}

// A null repository is refused before anything is changed. Otherwise both ranges and the rows are
// loaded, and the result is S_OK even when GetSelection fails, since its result is not tested.
HRESULT VyrEQelStMeshAroundOblongHoleRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  VyrQelStRangeSettings::Read(selection, kLengthParameter, *repository, kLengthRange, kDefaultMaxLength);
  VyrQelStRangeSettings::Read(selection, kWidthParameter, *repository, kWidthRange, kDefaultMaxLength);
  Steps::ReadRowSettings(*this, *repository, kRowKeys);
  return S_OK;
}

// Nothing to reset: the rule of round holes uses this call to clear its diameters, and this rule
// has none.
HRESULT VyrEQelStMeshAroundOblongHoleRule::Initialize()
{
  return S_OK;
}
