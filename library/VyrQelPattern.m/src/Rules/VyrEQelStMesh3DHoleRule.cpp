// The mesh-around-3D-hole rule: its parameters, their defaults from the preferences, its definition
// and warning checks and its texts. The execution lies in the two sources beside this one.
#include "VyrEQelStMesh3DHoleRule.h"

#include "VyrFillDictionary.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFeatureRuleTexts.h"
#include "VyrQelStRangeSettings.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"

#include <algorithm>
#include <string>

// Sets up the parameters of the rule, fills them with defaults or preference values, checks them
// and puts them into words. The parameter table drives the constructor; the later methods reach
// the values by name through the rule base, so table, defaults, checks and texts share the same
// name constants. CheckDefinition may write as well as read: a positive minimum count clears the
// exact one. Problems in the definition come back through the error argument with S_OK, while a
// failing HRESULT means that a value could not be read.
VYR_DEFINE_EXTENSION(VyrEQelStMesh3DHoleRule, VyrEQelStRule, VyrEQelStMesh3DHoleRule::kLateType,
                     VyrEQelStMesh3DHoleRule::kVolatileLateType);
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelStMesh3DHoleRule);

using namespace VyrQelStFeatureRuleTexts;

namespace
{
constexpr const char* kCensusName = "VyrEQelStMesh3DHoleRule";
constexpr const char* kNbMinElements = "NbMinElements";
constexpr const char* kNbElements = "NbElements";
constexpr const char* kNbRows = "NbRows";
constexpr const char* kThicknessMinLayer = "ThicknessMinLayer";
constexpr const char* kThicknessMaxAspectRatio = "ThicknessMaxAspectRatio";
// The spelling "Heigth" is the key under which the value is stored, and ExecuteWasher looks it up
// with its own copy of these strings. Changing the spelling in one place would leave the heights
// unfound in the other.
constexpr const char* kHeights[3] = {"Heigth1", "Heigth2", "Heigth3"};
constexpr const char* kDiameters[3] = {"Diameter1", "Diameter2", "Diameter3"};
// The length of this array is passed as the literal 2 in the constructor, so a new use needs both
// places changed.
constexpr int kRowUses[] = {0, 1};
constexpr int kIntegerType = 1;
constexpr int kLengthType = 5;
// A closed ring of edges needs at least three of them to enclose an area.
constexpr int kMinEdgesAround = 3;
constexpr double kDefaultRow = 3.9;
constexpr double kDefaultMaxDiameter = 10.0;
constexpr VyrQelStRangeSettings::Keys kDiameterKeys{"VyrQelStMesh3DHoleRuleMinDiameter", "VyrQelStMesh3DHoleRuleMaxDiameter",
                                           "VyrQelStMesh3DHoleRuleMinDiameterValue", "VyrQelStMesh3DHoleRuleMaxDiameterValue"};
constexpr double kDefaultMaxAspectRatio = 5.0;
// Index of the diameter among the geometric parameters of the feature shape. The preferences, the
// check against the smallest hole and the displayed interval all use it.
constexpr int kDiameterRange = 0;

// One row of the parameter table. The constructor turns switchable into the 1 or 0 it hands to
// AddParameterInfos, and rowUses into the pair of a count of 2 and the kRowUses array, or 0 and
// null.
struct ParameterRow
{
  const char* name;
  int type;
  bool switchable;
  bool rowUses;
};

// The table of the parameters, in the order the rule base lists them.
constexpr ParameterRow kParameters[VyrEQelStMesh3DHoleRule::kNbParameters] = {
    {kNbMinElements, kIntegerType, false, false},
    {kNbRows, kIntegerType, true, false},
    {kHeights[0], kLengthType, true, true},
    {kHeights[1], kLengthType, true, true},
    {kHeights[2], kLengthType, true, true},
    {kNbElements, kIntegerType, false, false},
    {kDiameters[0], kLengthType, true, true},
    {kDiameters[1], kLengthType, true, true},
    {kDiameters[2], kLengthType, true, true},
    {kThicknessMinLayer, kIntegerType, false, false},
    {kThicknessMaxAspectRatio, kLengthType, false, false}};

// A failed query counts as switched off, so the checks that depend on it skip the parameter and
// report nothing.
bool IsOn(const VyrQelExtIRule& rule, const char* name)
{
  unsigned char on = 0;
  return SUCCEEDED(rule.IsSwitchOn(name, on)) && on;
}

// A failed count is reported as 0, which callers cannot tell from a parameter without values.
int CountOf(const VyrQelExtIRule& rule, const char* name)
{
  int count = 0;
  return SUCCEEDED(rule.GetNumberOfValues(name, count)) ? count : 0;
}

// The last integer value of the parameter, 0 when it has none.
int LastInteger(const VyrQelExtIRule& rule, const char* name)
{
  // Parameter values are numbered from 1, so the count itself is the index of the last one: with
  // three values, index 3 is read.
  const int count = CountOf(rule, name);
  int value = 0;
  if (count > 0)
    rule.GetParameter(name, count, &value);
  return value;
}
}  // namespace

VyrEQelStMesh3DHoleRule::VyrEQelStMesh3DHoleRule()
{
  VyrQelTraceServices::RegisterObject(1, this, kCensusName);
  SetParameterCount(kNbParameters);
  for (int i = 0; i < kNbParameters; ++i)
  {
    const ParameterRow& row = kParameters[i];
    // The table index is also the slot in ParameterInfos, so the row order of kParameters decides
    // the position of the parameter in the rule.
    AddParameterInfos(ParameterInfos(i), row.name, row.type, 0, row.switchable ? 1 : 0, row.rowUses ? 2 : 0,
                      row.rowUses ? kRowUses : nullptr);
  }
}

VyrEQelStMesh3DHoleRule::~VyrEQelStMesh3DHoleRule()
{
  VyrQelTraceServices::RegisterObject(2, this, kCensusName);
}

// Gives the three diameters a value of 0 and use 0, and sets one layer through the thickness with
// a maximum aspect ratio of 5. Row count and heights get their values in InitializeFromSetting.
HRESULT VyrEQelStMesh3DHoleRule::Initialize()
{
  const double none = 0.0;
  for (const char* diameter : kDiameters)
  {
    SetParameter(diameter, 1, &none);
    SetParameterUse(diameter, 0);
  }
  const int oneLayer = 1;
  SetParameter(kThicknessMinLayer, 1, &oneLayer);
  SetParameter(kThicknessMaxAspectRatio, 1, &kDefaultMaxAspectRatio);
  return S_OK;
}

// Loads the preferences over the parameters. Each local variable holds its default before
// ReadPreference is called, and the result of that call is not tested. Preference names end in the
// row number counted from 1, while the arrays count from 0: index 0 belongs to "Diameter1".
HRESULT VyrEQelStMesh3DHoleRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  VyrQelStRangeSettings::Read(selection, kDiameterRange, *repository, kDiameterKeys, kDefaultMaxDiameter);

  int nbRows = 1;
  repository->ReadPreference("VyrQelStMesh3DHoleRuleNbRows", nbRows);
  SetParameter(kNbRows, 1, &nbRows);
  for (int i = 0; i < kMaxRows; ++i)
  {
    const std::string row = std::to_string(i + 1);
    double diameter = kDefaultRow;
    repository->ReadPreference(("VyrQelStMesh3DHoleRuleDiameter" + row).c_str(), diameter);
    SetParameter(kDiameters[i], 1, &diameter);
  }
  for (int i = 0; i < kMaxRows; ++i)
  {
    const std::string row = std::to_string(i + 1);
    double height = kDefaultRow;
    repository->ReadPreference(("VyrQelStMesh3DHoleRuleHeigth" + row).c_str(), height);
    SetParameter(kHeights[i], 1, &height);
  }
  // ExecuteWasher creates nothing while this switch is off, so it is turned on here without asking
  // a preference.
  SetSwitchPosition(kNbRows, 1);
  for (int i = 0; i < kMaxRows; ++i)
  {
    const std::string row = std::to_string(i + 1);
    // Diameters start switched off and heights, further down, switched on, so by default a row is
    // described by its height. Any positive preference means on; 0 or a negative number means off.
    int on = 0;
    repository->ReadPreference(("VyrQelStMesh3DHoleRuleDiameter" + row + "Switch").c_str(), on);
    SetSwitchPosition(kDiameters[i], on > 0 ? 1 : 0);
  }
  for (int i = 0; i < kMaxRows; ++i)
  {
    const std::string row = std::to_string(i + 1);
    int on = 1;
    repository->ReadPreference(("VyrQelStMesh3DHoleRuleHeigth" + row + "Switch").c_str(), on);
    SetSwitchPosition(kHeights[i], on > 0 ? 1 : 0);
  }
  int minLayers = 1;
  repository->ReadPreference("VyrQelStMesh3DHoleRuleNbMinThicknessLayer", minLayers);
  SetParameter(kThicknessMinLayer, 1, &minLayers);
  return S_OK;
}

// Stops at the first problem found, in this order: element count, number of rows, row values,
// selection, ranges of the selection, then the order of the diameters. The later steps rely on
// values read by the earlier ones.
HRESULT VyrEQelStMesh3DHoleRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown* units)
{
  error = nullptr;
  const VyrUnicodeString name = RuleDisplayName();

  // The element count around the hole: a minimum takes precedence over an exact count.
  int count = 0;
  VYR_TRY(GetNumberOfValues(kNbMinElements, count));
  int nbMinElements = 0;
  if (count > 0)
    VYR_TRY(GetParameter(kNbMinElements, 1, &nbMinElements));
  if (nbMinElements > 0)
  {
    // Clearing the exact count before it is read below means nbElements comes out as 0 whenever a
    // minimum is given, so at most one of the two counts remains positive.
    const int none = 0;
    SetParameter(kNbElements, 1, &none);
  }
  VYR_TRY(GetNumberOfValues(kNbElements, count));
  int nbElements = 0;
  if (count > 0)
    VYR_TRY(GetParameter(kNbElements, 1, &nbElements));
  // Names the count in force, or null when neither is positive. In that case value stays 0.0 and
  // the test against kMinEdgesAround below reports the missing count too, with an empty parameter
  // name in the message.
  const char* counted = nbMinElements > 0 ? kNbMinElements : nbElements > 0 ? kNbElements : nullptr;
  double value = 0.0;
  if (counted)
  {
    VYR_TRY(CheckPositiveParameter(counted, 1, value, error));
    if (error)
      return S_OK;
  }
  // A minimum of 2 is positive and passes the check above, but fails here; 3 is the lowest count
  // accepted.
  if (value < kMinEdgesAround)
  {
    error = MakeError("RuleERR_0017", kDefinitionError, {name, VyrUnicodeString(counted ? counted : "")});
    return S_OK;
  }

  if (IsOn(*this, kNbRows))
  {
    VYR_TRY(CheckPositiveParameter(kNbRows, 1, value, error));
    if (error)
      return S_OK;
  }
  // A row whose diameter is switched off keeps flag 0 and is passed over by the ordering check at
  // the end.
  unsigned char diameterFlags[kMaxRows] = {};
  double diameters[kMaxRows] = {};
  for (int i = 0; i < kMaxRows; ++i)
  {
    if (!IsOn(*this, kDiameters[i]))
      continue;
    VYR_TRY(CheckPositiveParameter(kDiameters[i], 1, diameters[i], error));
    if (error)
      return S_OK;
    VYR_TRY(GetParameter(kDiameters[i], 1, &diameterFlags[i]));
  }
  for (const char* height : kHeights)
  {
    if (!IsOn(*this, height))
      continue;
    VYR_TRY(CheckPositiveParameter(height, 1, value, error));
    if (error)
      return S_OK;
  }

  VyrQelFeatureSelection* selection = nullptr;
  GetSelection(selection);
  if (!selection)
  {
    error = MakeError("RuleERR_0007", kDefinitionError, {name});
    return S_OK;
  }
  double smallestHole = 0.0;
  for (int i = 0; i < VyrQelGeometricFeature::GetNumberOfParameters(kFeatureShape); ++i)
  {
    const VyrQelGeometricFeature::ParameterInfos* infos =
        VyrQelGeometricFeature::GetParameterInfos(kFeatureShape, i);
    if (!infos)
      continue;
    const VyrUnicodeString parameter =
        VyrMsgCatalog::BuildMessage("VyrQelServantModel", infos->Name, {}, VyrUnicodeString());
    unsigned char flags[2] = {};
    double bounds[2] = {};
    selection->GetParameterRange(i, flags, bounds);
    // A bound whose flag is not set is taken as 0 and takes no part in the tests. With both flags
    // set, a lower bound of 8 and an upper bound of 5 give RuleERR_0015; equal bounds are
    // accepted.
    const double lower = flags[0] ? bounds[0] : 0.0;
    const double upper = flags[1] ? bounds[1] : 0.0;
    if (flags[0] && lower < 0.0)
      error = MakeError("RuleERR_0014", kDefinitionError,
                        {name, parameter, Value(infos->Magnitude, lower, units)});
    else if (flags[1] && upper < 0.0)
      error = MakeError("RuleERR_0014", kDefinitionError,
                        {name, parameter, Value(infos->Magnitude, upper, units)});
    else if (flags[0] && flags[1] && lower > upper)
      error = MakeError(
          "RuleERR_0015", kDefinitionError,
          {name, parameter, Value(infos->Magnitude, lower, units), Value(infos->Magnitude, upper, units)});
    if (error)
      return S_OK;
    // Without a lower bound this is 0, and the comparison of the rows with the smallest hole can
    // then not fire, since it needs a diameter above 0.
    if (i == kDiameterRange)
      smallestHole = lower;
  }

  // Rows given by their diameter lie outside the smallest hole and grow outwards.
  double previous = -1.0;
  // For a smallest hole of 10, row diameters 12, 16, 20 pass. A first row of 10 gives RuleERR_0045
  // because it must be strictly larger than the hole, and 12 followed by 12 gives RuleERR_0046.
  // Both are made as warnings and end the check. The starting value of -1 marks that no row has
  // come before.
  for (int i = 0; i < kMaxRows; ++i)
  {
    if (diameterFlags[i] != 1)
      continue;
    const double diameter = diameters[i];
    if (diameter > 0.0 && diameter <= smallestHole)
      error = MakeError("RuleERR_0045", kWarning,
                        {Value("Length", diameter, units), Value("Length", smallestHole, units)});
    else if (previous > 0.0 && previous >= diameter)
      error = MakeError("RuleERR_0046", kWarning,
                        {Value("Length", diameter, units), Value("Length", previous, units)});
    if (error)
      return S_OK;
    previous = diameter;
  }
  return S_OK;
}

// Runs two checks that share one error output and hands back at most one error object. If the
// perimeter check fails, the layers are not looked at.
HRESULT VyrEQelStMesh3DHoleRule::CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error,
                                               VyrBaseUnknown* units)
{
  VYR_TRY(VyrQelRulesSetServicesPrivate::CheckHolePerimeterWarnings(this, rules, error, units));
  // The layers' check starts from no warning: the perimeter's stays the output unless the layers
  // give one of their own (both are registered as they are made).
  VyrQelError* perimeter = error;
  const HRESULT layers = VyrQelRulesSetServicesPrivate::CheckHoleLayersWarnings(this, rules, error, units);
  // The layers' warning wins over the perimeter's. The pointer that loses must be released here,
  // because the caller receives just the one left in error.
  if (!error)
    error = perimeter;
  else if (perimeter)
    perimeter->Release();
  return layers;
}

// Appends the diameter range as a half-open interval, such as "[5, 10)". It adds to the text
// instead of replacing it, which BuildShortHelp needs since its heading is already there. The
// selection and its range are read first, so a failure adds nothing.
HRESULT VyrEQelStMesh3DHoleRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  VyrQelFeatureSelection* selection = nullptr;
  VYR_TRY(GetSelection(selection));
  if (!selection)
    return VYR_FAIL("the 3D-hole rule has no feature selection to describe");
  unsigned char flags[2] = {};
  double bounds[2] = {};
  VYR_TRY(selection->GetParameterRange(kDiameterRange, flags, bounds));
  text += "[";
  text += Bound(flags[0] != 0, bounds[0], units);
  text += ", ";
  text += Bound(flags[1] != 0, bounds[1], units);
  text += Message("RightOpenInterval", ")");
  return S_OK;
}

// Builds a one-line summary: diameter range, element counts, one entry per row, and the layers
// through the thickness. Counts of 0 are left out. The literals passed to Message stand beside the
// message keys and carry their own leading comma.
HRESULT VyrEQelStMesh3DHoleRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  text += Message("MeshHole", "Mesh around hole: Diameter=");
  VYR_TRY(DisplayText(text, units));
  if (const int nbEdges = LastInteger(*this, kNbElements); nbEdges != 0)
  {
    text += Message("NbEdges", ", Number of edges=");
    text += VyrUnicodeString::FromNum(nbEdges);
  }
  if (const int minEdges = LastInteger(*this, kNbMinElements); minEdges != 0)
  {
    text += Message("MinNbEdges", ", Minimum number of edges=");
    text += VyrUnicodeString::FromNum(minEdges);
  }

  int nbRows = 0;
  if (CountOf(*this, kNbRows) > 0)
    GetParameter(kNbRows, 1, &nbRows);
  if (nbRows == 0)
    text += ", no layer";
  static constexpr const char* kDiameterTexts[kMaxRows] = {
      ", layer diameter 1=", ", layer diameter 2=", ", layer diameter 3="};
  static constexpr const char* kNoHeightTexts[kMaxRows] = {
      ", layer height 1=no height", ", layer height 2=no height", ", layer height 3=no height"};
  static constexpr const char* kHeightTexts[kMaxRows] = {
      ", layer height 1=", ", layer height 2=", ", layer height 3="};
  // The row count may exceed the three rows that have parameters and texts; the cap keeps the
  // index within the arrays.
  for (int i = 0; i < std::min(nbRows, kMaxRows); ++i)
  {
    const std::string row = std::to_string(i + 1);
    unsigned char byDiameter = 0;
    GetParameter(kDiameters[i], 1, &byDiameter);
    // A row given by its diameter shows that diameter and skips its height.
    if (byDiameter == 1)
    {
      // The negative start value stays in place if the read fails to set it, and the row then adds
      // no text instead of a wrong number.
      double diameter = -1.0;
      GetParameter(kDiameters[i], 1, &diameter);
      if (diameter >= 0.0)
      {
        text += Message(("Diameter" + row).c_str(), kDiameterTexts[i]);
        text += Value("Length", diameter, units);
      }
      continue;
    }
    int use = 0;
    // A height without a value, with an unreadable use or with use 0 is announced as "no height".
    if (CountOf(*this, kHeights[i]) == 0 || FAILED(GetParameterUse(kHeights[i], use)) || use == 0)
    {
      text += Message(("NoHeight" + row).c_str(), kNoHeightTexts[i]);
      continue;
    }
    double height = -1.0;
    GetParameter(kHeights[i], 1, &height);
    if (height >= 0.0)
    {
      text += Message(("Height" + row).c_str(), kHeightTexts[i]);
      text += Value("Length", height, units);
    }
  }
  if (const int minLayers = LastInteger(*this, kThicknessMinLayer); minLayers != 0)
  {
    text += Message("ThicknessMinNbEdges", ", Thickness minimum number of edges=");
    text += VyrUnicodeString::FromNum(minLayers);
  }
  return S_OK;
}
