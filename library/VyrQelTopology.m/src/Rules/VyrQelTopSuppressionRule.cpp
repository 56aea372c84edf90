// Settings, checks and texts of the suppression rules.

#include "VyrQelTopSuppressionRule.h"

#include "VyrIQelTopology.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTraceServices.h"
#include "VyrQelUnitsServices.h"
#include "VyrSysPreferenceRepository.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTextCatalog = "VyrIQelRule";
constexpr const char* kNameCatalog = "VyrQelServantModel";
constexpr const char* kErrorCatalog = "VyrQelRulesError";
// Stands for a missing maximum, so that callers can compare against a plain number without testing
// a flag.
constexpr double kNoUpperBound = std::numeric_limits<double>::max();
constexpr double kDefaultMinimum = 0.0;
constexpr double kDefaultMaximum = 10.0;
constexpr int kFeatureMarkedFace = 0x20000;  // bit 17: a face of a feature the engine removed

// The default text is handed to the catalog along with the key, so each caller supplies wording
// that reads correctly on its own.
VyrUnicodeString Text(const char* key, const char* defaultText)
{
  return VyrMsgCatalog::BuildMessage(kTextCatalog, key, {}, defaultText);
}

VyrUnicodeString Name(const char* key) { return VyrMsgCatalog::BuildMessage(kNameCatalog, key, {}, ""); }

// An unset bound is shown as a dash. If the value cannot be written with its unit, the bare number
// is shown instead, so a units failure does not fail the whole text.
VyrUnicodeString Bound(unsigned char set, double value, VyrBaseUnknown* units)
{
  if (!set)
    return "-";
  VyrUnicodeString text;
  if (FAILED(VyrQelUnitsServices::ShowValueWithMagnitude("Length", value, 1, text, units, -1)))
    return VyrUnicodeString::FromNum(value, "%g");
  return text;
}

// Index 0 is the lower bound and index 1 the upper. A value counts only if its flag is non-zero.
struct Range
{
  unsigned char flags[2] = {0, 0};
  double values[2] = {0.0, 0.0};
};

// Returns S_OK because the check itself did run; the finding is carried by error, which is handed
// to the caller.
HRESULT Report(const char* key, const std::vector<VyrUnicodeString>& parameters, VyrQelError*& error)
{
  error = new VyrQelError(key, kErrorCatalog);
  error->SetNLSDiagnosticParams(static_cast<int>(parameters.size()), parameters.data());
  error->SetInformationOnErrorType(2);
  error->Register(nullptr);
  return S_OK;
}
}  // namespace

// Registers the object under code 1, and the destructor registers the same pointer and class name
// under code 2; the two calls belong together.
VyrQelTopSuppressionRule::VyrQelTopSuppressionRule(const Kind& kind) : _kind(kind)
{
  VyrQelTraceServices::RegisterObject(1, this, _kind.className);
}

VyrQelTopSuppressionRule::~VyrQelTopSuppressionRule()
{
  VyrQelTraceServices::RegisterObject(2, this, _kind.className);
}

// Reads four preferences for each range and stores them in the selection. A rule without a
// selection still reads them, stores nothing and returns S_OK.
HRESULT VyrQelTopSuppressionRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  for (int index = 0; index < NumberOfRanges(); ++index)
  {
    const std::string prefix = _kind.keyPrefix;
    const std::string parameter = _kind.parameters[index];
    // These values stand when a read leaves its variable unchanged: both bounds on, from 0 to 10.
    int hasMinimum = 1;
    int hasMaximum = 1;
    double minimum = kDefaultMinimum;
    double maximum = kDefaultMaximum;
    // For the parameter Width the keys are the prefix followed by MinWidth, MaxWidth,
    // MinWidthValue and MaxWidthValue. Renaming a parameter in a Kind therefore changes which
    // stored settings are found.
    repository->ReadPreference((prefix + "Min" + parameter).c_str(), hasMinimum);
    repository->ReadPreference((prefix + "Max" + parameter).c_str(), hasMaximum);
    repository->ReadPreference((prefix + "Min" + parameter + "Value").c_str(), minimum);
    repository->ReadPreference((prefix + "Max" + parameter + "Value").c_str(), maximum);
    if (!selection)
      continue;
    // Any positive integer turns a bound on; zero and negative values turn it off.
    const unsigned char flags[2] = {static_cast<unsigned char>(hasMinimum > 0 ? 1 : 0),
                                    static_cast<unsigned char>(hasMaximum > 0 ? 1 : 0)};
    const double values[2] = {minimum, maximum};
    selection->SetParameterRange(index, flags, values);
  }
  return S_OK;
}

// A bad definition is reported through error while the result stays S_OK, so a caller must look at
// both. Checking stops at the first finding, and a failing result means that the check could not
// be carried out.
HRESULT VyrQelTopSuppressionRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown* context)
{
  error = nullptr;
  const VyrUnicodeString ruleName = Name(GetLateType().c_str());
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
    return Report("RuleERR_0007", {ruleName}, error);

  const int shape = selection->GetType();
  const auto nameOf = [shape](int index) -> const char* {
    const VyrQelGeometricFeature::ParameterInfos* infos = VyrQelGeometricFeature::GetParameterInfos(shape, index);
    return infos ? infos->Name : nullptr;
  };
  // The strict form needs a name for the first parameter only. A later one without a name is still
  // checked, under an empty name, whereas the lenient form skips it.
  if (_kind.check == CheckForm::Strict && !nameOf(0))
    return E_FAIL;
  for (int index = 0; index < NumberOfRanges(); ++index)
  {
    const char* parameter = nameOf(index);
    if (!parameter && _kind.check == CheckForm::Lenient)
      continue;
    const VyrUnicodeString parameterName = parameter ? Name(parameter) : VyrUnicodeString("");
    Range range;
    VYR_TRY(selection->GetParameterRange(index, range.flags, range.values));
    // Both bounds are written out with the flag forced to 1, so a message shows the number; the
    // tests below look at the real flags.
    const VyrUnicodeString lower = Bound(1, range.values[0], context);
    const VyrUnicodeString upper = Bound(1, range.values[1], context);
    if (range.flags[0] && range.values[0] < 0.0)
      return Report("RuleERR_0014", {ruleName, parameterName, lower}, error);
    if (range.flags[1] && range.values[1] < 0.0)
      return Report("RuleERR_0014", {ruleName, parameterName, upper}, error);
    // Equal bounds pass: 5 to 5 is accepted and 5 to 3 is reported. Negative bounds were caught
    // above, so -1 to -2 is reported for its negative minimum and never gets here.
    if (range.flags[0] && range.flags[1] && range.values[0] > range.values[1])
      return Report("RuleERR_0015", {ruleName, parameterName, lower, upper}, error);
  }
  return S_OK;
}

// Appends to text rather than replacing it, which lets BuildShortHelp put a title in front.
HRESULT VyrQelTopSuppressionRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return E_FAIL;  // no range to show
  // Room for two ranges, so NumberOfRanges must not exceed 2. All are read before text is touched,
  // and a failed read leaves it unchanged.
  Range ranges[2];
  for (int index = 0; index < NumberOfRanges(); ++index)
    VYR_TRY(selection->GetParameterRange(index, ranges[index].flags, ranges[index].values));
  const auto shown = [units](const Range& range) {
    return Bound(range.flags[0], range.values[0], units) + ", " + Bound(range.flags[1], range.values[1], units);
  };
  const VyrUnicodeString rightOpen = Text("RightOpenInterval", ")");
  switch (_kind.text)
  {
  case TextForm::OneRange: text += "[" + shown(ranges[0]) + rightOpen; break;
  case TextForm::FlangeHole:
    text += Text("Diameter", ", diameter=[") + shown(ranges[0]) + rightOpen;
    text += Text("Height", ", height=[") + shown(ranges[1]) + "]";
    break;
  case TextForm::OblongHole:
    text += Text("Diameter", "diameter=[") + shown(ranges[0]) + rightOpen;
    text += ", " + Text("Width", "width") + "=[" + shown(ranges[1]) + rightOpen;
    break;
  case TextForm::Bead:
    // With the default wording and plain numbers, a width from 2 to 8 and a height with no bounds
    // give "width=[2, 8), height=[-, -]". The opening bracket of the height is part of its catalog
    // text, that of the width is not.
    text += Text("Width", "width") + "=[" + shown(ranges[0]) + rightOpen;
    text += Text("Height", ", height=[") + shown(ranges[1]) + "]";
    break;
  }
  return S_OK;
}

HRESULT VyrQelTopSuppressionRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  // For a bead, a failing selection returns before the title is added and leaves text as it was.
  // The other forms append the title first, so it stays in text when DisplayText fails.
  if (_kind.text == TextForm::Bead)
  {
    VyrQelFeatureSelection* selection = nullptr;
    VYR_TRY(GetSelection(selection));
  }
  text += Text(_kind.titleKey, _kind.titleDefault);
  return DisplayText(text, units);
}

// Fills open ends so the caller gets two usable numbers: a range with only a maximum of 5 becomes
// 0 to 5, and one with only a minimum of 2 runs from 2 to the largest double. On failure range is
// not written.
HRESULT VyrQelTopSuppressionRule::GetCompletedRange(int index, double range[2]) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return E_FAIL;  // a rule without selection names no range
  Range read;
  VYR_TRY(selection->GetParameterRange(index, read.flags, read.values));
  range[0] = read.flags[0] ? read.values[0] : 0.0;
  range[1] = read.flags[1] ? read.values[1] : kNoUpperBound;
  return S_OK;
}

// S_OK means go on with the components, S_FALSE means that this phase has nothing to do. S_FALSE
// passes a SUCCEEDED test, so callers have to compare with S_OK; in that case components has not
// been filled.
HRESULT VyrQelTopSuppressionRule::PrepareHoleSuppression(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase,
                                                         VyrQelTopRuleComponents& components) const
{
  if (!argument)
    return E_INVALIDARG;
  if (!VyrQelTopRuleFrame::ActsOn(phase, {1}))
    return S_FALSE;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  components = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  if (!components.manager || !components.algorithms || !components.modifier || !components.manager->GetMeshSpecs())
    return VYR_FAIL("the topology lacks its manager, algorithms, modifier or mesh specifications");
  VyrQelFeatureSelection* selection = nullptr;
  // The selection is not used here; the call only makes the preparation fail when the selection
  // cannot be obtained.
  VYR_TRY(GetSelection(selection));
  return S_OK;
}

// Two results are kept apart: the return value tells whether the walk could start, and walked
// holds what the last InactivateHole returned.
HRESULT VyrQelTopSuppressionRule::InactivateMarkedFaceHoles(VyrBaseUnknown* argument, HRESULT& walked)
{
  walked = S_OK;
  VyrIQelTopology* topology = nullptr;
  VYR_TRY(VyrQelTopRuleFrame::QueryTopology(argument, topology));
  const VyrQelTopRuleComponents components = VyrQelTopRuleFrame::Components(topology);
  topology->Release();
  if (!components.manager || !components.modifier)
    return E_FAIL;
  // The first hole that cannot be cleaned ends the walk.
  for (auto* face = components.manager->GetFirstFace(); face && SUCCEEDED(walked);
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
  {
    VyrQelTopFaceContour* contour = face->GetFirstContour();
    // The status is a set of bits, so only bit 17 is tested and the others may have any value. A
    // marked face without a contour is passed over.
    if ((face->GetStatus() & kFeatureMarkedFace) && contour)
      walked = components.modifier->InactivateHole(contour);
  }
  return S_OK;
}
