/*
 * Builds the rule set that a command's mesher works from, and the parameter list that describes
 * it. Tables of rows say how each value follows from one size S. Build makes the rules of the
 * command with their defaults and criteria sets, applies the rows, then the shape, order or layer
 * choices, and last the user's settings, so that each stage overrides the one before. List follows
 * the same path without user settings and turns the result into text. The remaining functions give
 * the type and parameter names that tie a command to its mesher.
 */
#include "VyrHostRules.h"

#include "VyrFillDictionary.h"
#include "VyrHostMesherFeature.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelRule.h"
#include "VyrMathConstants.h"
#include "VyrMetaClass.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrResources.h"
#include "VyrSysPreferenceRepository.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace
{
// What follows from the size S.
constexpr double kMinimumRatio = 0.2;   // minimum size, smallest sag element, simplification
constexpr double kMaximumRatio = 2.0;   // maximum size
// With S = 10 the sag is 0.5. CurvatureDegrees derives its angle from the same ratio, so changing
// it moves the sag and the curvature angle together.
constexpr double kSagRatio = 0.05;      // absolute sag
constexpr double kCreaseDegrees = 10.0; // faces or curves meeting sharper than this keep their edge
constexpr double kHoleRatio = 0.5;      // diameter of the holes removed when the user asks for it
// Criteria limits: a height under 0.02 S is bad, under 0.1 S poor; a side over 3 S bad, over 2 S poor.
constexpr double kBadHeightRatio = 0.02;
// With S = 10, ScaleLimits sets 0.2 as the bad and 1 as the poor limit, so a height of 0.5 is poor
// and one of 0.1 bad.
constexpr double kPoorHeightRatio = 0.1;
constexpr double kBadLengthRatio = 3.0;
constexpr double kPoorLengthRatio = 2.0;

// These type names do two jobs: MakeRules creates rules from them, and List compares them as text
// with the rule column of the tables. A name must therefore be the same in RuleTypes and in the
// rows.
constexpr const char* kSurfaceRule = "VyrQelSurfaceMesherRule";
constexpr const char* kSurfaceTopologyRule = "VyrQelSurfaceTopologyRule";
constexpr const char* kQuadRule = "VyrQelSurfaceQuadMeshRule";
constexpr const char* kQuadTopologyRule = "VyrQelSurfaceQuadTopologyRule";
constexpr const char* kQuadQualityRule = "VyrQelSurfaceQuadQualityRule";
constexpr const char* kBeamRule = "VyrQelBeamMeshRule";
constexpr const char* kBeamTopologyRule = "VyrQelBeamTopologyRule";
// One constant serves both as the name under which AddCriteriaSets stores the set and as the value
// of the parameter SplitQuadrangleCriteriaSet, so the reference always finds its set.
constexpr const char* kSplitCriteriaSet = "SplitQuadrangle";
constexpr const char* kSweepRule = "VyrQelSweep3DMeshRule";
constexpr const char* kSweepTopologyRule = "VyrQelSweep3DTopologyRule";
constexpr const char* kSweepQualityRule = "VyrQelSweep3DQualityRule";
constexpr const char* kSweepTemplate = "FEM/VyrQelDefaultSweep.VyrQelSweepRule";
constexpr const char* kHexRule = "VyrQelPartitionHexMeshRule";
constexpr const char* kHexTopologyRule = "VyrQelPartitionHexTopologyRule";
constexpr const char* kHexQualityRule = "VyrQelPartitionHexQualityRule";
constexpr const char* kHexTemplate = "FEM/VyrQelDefaultPartitionHex.VyrQelPartitionHexRule";

// The arc that one element of size S spans when its sag is kSagRatio × S, in degrees.
double CurvatureDegrees()
{
  // For a chord c and a sag s, a circular arc spans 4 atan(2s / c). With c = S and s = 0.05 S this
  // is 4 atan(0.1), about 22.84 degrees, whatever S is.
  return 4.0 * std::atan(2.0 * kSagRatio) * VyrRadianToDegree;
}

// How a derived value follows from the size.
enum class Derive
{
  // The kind decides both the type of the value that ApplyDerived hands to the rule and the way
  // `value` is read. A row of the wrong kind would pass a pointer to the wrong type.
  Size,      // value × S, a length
  Degrees,   // an angle, in degrees
  Switch,    // a boolean (1 on, 0 off)
  // Sets the parameter's use, not its value, so a parameter may need a second row of another kind
  // for the value itself.
  Used,      // a parameter that is used (1) or not (0)
  Text,      // a criteria-set name
};

// One step of the derivation. Rows are applied from top to bottom, and a parameter may appear in
// several of them.
struct DerivedRow
{
  // Matched by List to attach a derivation to the right rule. ApplyDerived does not read it: it
  // finds the rule by the parameter's name alone.
  const char* rule;
  const char* parameter;
  Derive kind;
  // A factor of S, an angle in degrees or a flag where nonzero means on, according to the kind;
  // not read for Text.
  double value;
  const char* text;  // for Text, the value
};

// The tables are function-local statics: they are filled once, on first use, and the returned
// reference stays valid for the rest of the run.
const std::vector<DerivedRow>& DerivedRows(VyrHostCommand command)
{
  // With S = 10: size 10, minimum 2, maximum 20, sag 0.5. The holes and logos are switched off but
  // their limits are derived all the same, so that switching one on with --set finds a limit that
  // fits S.
  static const std::vector<DerivedRow> surface = {
      {kSurfaceRule, "MeshSizeValue", Derive::Size, 1.0, nullptr},
      {kSurfaceRule, "MinMeshSizeValue", Derive::Size, kMinimumRatio, nullptr},
      {kSurfaceRule, "MaxMeshSizeValue", Derive::Size, kMaximumRatio, nullptr},
      {kSurfaceRule, "AbsoluteSag", Derive::Switch, 1, nullptr},
      {kSurfaceRule, "AbsoluteSagValue", Derive::Size, kSagRatio, nullptr},
      {kSurfaceRule, "MinSizeForSagsValue", Derive::Size, kMinimumRatio, nullptr},
      {kSurfaceRule, "OptimizationCriteriaSet", Derive::Text, 0, "Optimization"},
      {kSurfaceRule, "SplitQuadrangleCriteriaSet", Derive::Text, 0, kSplitCriteriaSet},
      {kSurfaceTopologyRule, "GeometrySizeValue", Derive::Size, 1.0, nullptr},
      {kSurfaceTopologyRule, "GeometrySimplification", Derive::Switch, 1, nullptr},
      {kSurfaceTopologyRule, "MinimumSizeValue", Derive::Size, kMinimumRatio, nullptr},
      {kSurfaceTopologyRule, "CurvatureAngleValue", Derive::Degrees, CurvatureDegrees(), nullptr},
      {kSurfaceTopologyRule, "AngleBetweenFacesValue", Derive::Degrees, kCreaseDegrees, nullptr},
      {kSurfaceTopologyRule, "AngleBetweenCurvesValue", Derive::Degrees, kCreaseDegrees, nullptr},
      {kSurfaceTopologyRule, "SewAllButtonHoles", Derive::Switch, 0, nullptr},
      {kSurfaceTopologyRule, "SuppressHoles", Derive::Switch, 0, nullptr},
      {kSurfaceTopologyRule, "SuppressHolesValue", Derive::Size, kHoleRatio, nullptr},
      {kSurfaceTopologyRule, "LogosSuppression", Derive::Switch, 0, nullptr},
      {kSurfaceTopologyRule, "LogosMaxHeigthValue", Derive::Size, kMinimumRatio, nullptr},
      {kSurfaceTopologyRule, "LogosMaxSizeValue", Derive::Size, kMaximumRatio, nullptr},
  };
  // Here AbsoluteSag holds the length itself and has a use of its own, whereas the surface rule
  // has a switch AbsoluteSag beside AbsoluteSagValue. Hence the two rows: one writes 0.05 S, the
  // other puts it in use, while ProportionalSag is taken out of use.
  static const std::vector<DerivedRow> beam = {
      {kBeamRule, "MeshSize", Derive::Size, 1.0, nullptr},
      {kBeamRule, "AbsoluteSag", Derive::Size, kSagRatio, nullptr},
      {kBeamRule, "AbsoluteSag", Derive::Used, 1, nullptr},
      {kBeamRule, "ProportionalSag", Derive::Used, 0, nullptr},
      {kBeamRule, "MinMeshSize", Derive::Size, kMinimumRatio, nullptr},
      {kBeamRule, "MinMeshSize", Derive::Used, 1, nullptr},
      {kBeamTopologyRule, "AngleBetweenCurves", Derive::Degrees, kCreaseDegrees, nullptr},
  };
  // The layers: of height S unless --layers gives their number (see MakeRules).
  static const std::vector<DerivedRow> sweep = {
      {kSweepRule, "MeshSize", Derive::Size, 1.0, nullptr},
      {kSweepRule, "LayersUseNumber", Derive::Switch, 0, nullptr},
      {kSweepRule, "LayersHeight1", Derive::Size, 1.0, nullptr},
      {kSweepQualityRule, "MinLength", Derive::Size, kMinimumRatio, nullptr},
      {kSweepQualityRule, "MaxLength", Derive::Size, kMaximumRatio, nullptr},
      {kSweepTopologyRule, "GeometrySimplification", Derive::Size, kMinimumRatio, nullptr},
  };
  static const std::vector<DerivedRow> hex = {
      {kHexRule, "MeshSize", Derive::Size, 1.0, nullptr},
      {kHexQualityRule, "MinLength", Derive::Size, kMinimumRatio, nullptr},
      {kHexQualityRule, "MaxLength", Derive::Size, kMaximumRatio, nullptr},
      {kHexTopologyRule, "GeometrySimplification", Derive::Size, kMinimumRatio, nullptr},
      {kHexTopologyRule, "CurvatureAngle", Derive::Degrees, CurvatureDegrees(), nullptr},
      {kHexTopologyRule, "AngleBetweenFaces", Derive::Degrees, kCreaseDegrees, nullptr},
      {kHexTopologyRule, "AngleBetweenCurves", Derive::Degrees, kCreaseDegrees, nullptr},
  };
  // Hex is the fallback: a new command would get the hex table unless a case is added here.
  return command == VyrHostCommand::Surface ? surface
         : command == VyrHostCommand::Beam  ? beam
         : command == VyrHostCommand::Sweep ? sweep
                                            : hex;
}

// The quadrangle surface mesher's rules: its mesh rule holds the size (it has no sag, so the size map
// is uniform; the curvature angle only decides where faces are grouped), its quality rule the
// lengths, its topology rule the simplification and the angles.
const std::vector<DerivedRow>& QuadDerivedRows()
{
  // GeometrySimplification has two rows, as its length 0.2 S has an effect of its own and its use
  // is a separate setting.
  static const std::vector<DerivedRow> quad = {
      {kQuadRule, "MeshSize", Derive::Size, 1.0, nullptr},
      {kQuadQualityRule, "MinLength", Derive::Size, kMinimumRatio, nullptr},
      {kQuadQualityRule, "MaxLength", Derive::Size, kMaximumRatio, nullptr},
      {kQuadTopologyRule, "GeometrySimplification", Derive::Size, kMinimumRatio, nullptr},
      {kQuadTopologyRule, "GeometrySimplification", Derive::Used, 1, nullptr},
      {kQuadTopologyRule, "CurvatureAngle", Derive::Degrees, CurvatureDegrees(), nullptr},
      {kQuadTopologyRule, "AngleBetweenFaces", Derive::Degrees, kCreaseDegrees, nullptr},
      {kQuadTopologyRule, "AngleBetweenCurves", Derive::Degrees, kCreaseDegrees, nullptr},
  };
  return quad;
}

const std::vector<DerivedRow>& DerivedRows(VyrHostCommand command, VyrHostMesher mesher)
{
  // The mesher counts for the surface command alone; for the others it is ignored, as it is in
  // RuleTypes, which must make the same choice for rows and rules to match.
  return command == VyrHostCommand::Surface && mesher == VyrHostMesher::Quad ? QuadDerivedRows()
                                                                              : DerivedRows(command);
}

// In the order of the command's rule set (for the sweep, that of its template).
std::vector<const char*> RuleTypes(VyrHostCommand command, VyrHostMesher mesher = VyrHostMesher::Rules)
{
  // Tested before the plain surface case, which would otherwise catch it and give the rules of the
  // other mesher.
  if (command == VyrHostCommand::Surface && mesher == VyrHostMesher::Quad)
    return {kQuadRule, kQuadTopologyRule, kQuadQualityRule};
  if (command == VyrHostCommand::Surface)
    return {kSurfaceRule, kSurfaceTopologyRule};
  if (command == VyrHostCommand::Sweep)
    return {kSweepRule, kSweepTopologyRule, kSweepQualityRule};
  if (command == VyrHostCommand::Hex)
    return {kHexRule, kHexTopologyRule, kHexQualityRule};
  // What is left is the beam command.
  return {kBeamRule, kBeamTopologyRule};
}

// Six significant digits without trailing zeros: 2.0 gives "2" and 0.05 gives "0.05", while
// 1234567 is rounded to "1.23457e+06".
std::string Number(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string DerivationText(const DerivedRow& row)
{
  switch (row.kind)
  {
    case Derive::Size:
      // A factor of 1 is left out: 1.0 gives "S", 0.2 gives "0.2 S".
      return row.value == 1.0 ? "S" : Number(row.value) + " S";
    case Derive::Degrees:
      return Number(row.value) + " degrees";
    case Derive::Switch:
    case Derive::Used:
      return row.value != 0.0 ? "on" : "off";
    case Derive::Text:
      return row.text;
  }
  return {};
}

std::string Lower(std::string_view text)
{
  std::string lower(text);
  // The lambda takes an unsigned char because tolower is undefined for negative values, which a
  // plain char outside ASCII can have.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

bool ParseDouble(const std::string& text, double& value)
{
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "1.5" passes, "1.5mm" stops early and fails, and so does an
  // empty text. from_chars takes no leading space or plus sign and ignores the locale, but it does
  // accept "inf" and "nan", which isfinite turns away.
  return error == std::errc() && stop == end && std::isfinite(value);
}

bool ParseInt(const std::string& text, int& value)
{
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "2" passes; "2.0" fails as the parse stops at the point, and a number too large for an int
  // fails with an error. On an error `value` keeps what it held, but with trailing text it has
  // already been written.
  return error == std::errc() && stop == end;
}

// 1 on, 0 off, -1 neither.
int ParseSwitch(const std::string& text)
{
  const std::string lower = Lower(text);
  if (lower == "on" || lower == "true" || lower == "yes" || lower == "1")
    return 1;
  if (lower == "off" || lower == "false" || lower == "no" || lower == "0")
    return 0;
  return -1;
}

// A parameter that may be unused (a use of 0 among its declared uses) is switched on and off.
bool CanBeOff(const VyrQelRuleParameterInfos& infos)
{
  const std::vector<int>& uses = infos.GetUses();
  return std::find(uses.begin(), uses.end(), 0) != uses.end();
}

// The use that switches such a parameter on: the first declared use above 0.
int OnUse(const VyrQelRuleParameterInfos& infos)
{
  // Uses {0, 2, 1} give 2. When none is above 0, the result is 1.
  for (int use : infos.GetUses())
    if (use > 0)
      return use;
  return 1;
}

std::string TypeText(const VyrQelRuleParameterInfos& infos)
{
  switch (infos.GetType())
  {
    case VyrQelRuleParameterType::Integer:
      return "integer";
    case VyrQelRuleParameterType::Real:
      return "number";
    // The names are joined as "A|B|C", the form that ApplySetting also shows after "one of" when
    // it refuses a value.
    case VyrQelRuleParameterType::Choice:
    {
      std::string choices;
      for (const VyrUnicodeString& choice : infos.GetChoices())
        choices += (choices.empty() ? "" : "|") + choice.Str();
      return choices;
    }
    case VyrQelRuleParameterType::Boolean:
      return "on|off";
    case VyrQelRuleParameterType::Length:
      return "length (mm)";
    case VyrQelRuleParameterType::Angle:
      return "angle (degrees)";
    case VyrQelRuleParameterType::CriteriaSet:
      return "criteria set";
    default:
      return "value";
  }
}

std::string ValueText(const VyrIQelRule* rule, const VyrQelRuleParameterInfos& infos)
{
  const char* name = infos.GetName().c_str();
  int count = 0;
  // The count starts at 0 and the call's result is not looked at, so a parameter for which no
  // count is reported reads "(none)" instead of being fetched.
  rule->GetNumberOfValues(name, count);
  std::string text;
  if (count < 1)
    text = "(none)";
  else
    switch (infos.GetType())
    {
      case VyrQelRuleParameterType::Boolean:
      {
        unsigned char on = 0;
        rule->GetParameter(name, 1, &on);
        text = on ? "on" : "off";
        break;
      }
      case VyrQelRuleParameterType::Integer:
      case VyrQelRuleParameterType::Choice:
      {
        int value = 0;
        rule->GetParameter(name, 1, &value);
        const auto& choices = infos.GetChoices();
        // The stored number is a position counted from 1: with choices A and B, 2 gives "B". A
        // number outside the list, or any number when there are no choices, is shown as it is.
        text = value >= 1 && value <= static_cast<int>(choices.size()) ? choices[value - 1].Str()
                                                                       : std::to_string(value);
        break;
      }
      case VyrQelRuleParameterType::CriteriaSet:
      {
        VyrUnicodeString value;
        rule->GetParameter(name, 1, &value);
        text = value.Str();
        break;
      }
      default:
      {
        double value = 0.0;
        rule->GetParameter(name, 1, &value);
        // Rules hold angles in radians while the user reads and types degrees; ApplyDerived and
        // ApplySetting convert the other way.
        if (infos.GetType() == VyrQelRuleParameterType::Angle)
          value *= VyrRadianToDegree;
        text = Number(value);
        break;
      }
    }
  // The use is apart from the value, so a parameter that is switched off still shows its value, as
  // in "0.5 (off)".
  if (CanBeOff(infos))
  {
    int use = 0;
    rule->GetParameterUse(name, use);
    text += use != 0 ? " (on)" : " (off)";
  }
  return text;
}

// Multiplies the size-bound limits of a criteria set: heights and lengths.
void ScaleLimits(VyrIQelCriteriaSet* set, double size)
{
  struct Bound
  {
    const char* criterion;
    double bad;
    double poor;
  };
  // The limits are computed from S alone and replace those of the file, so a second call with the
  // same size changes nothing. With S = 10 MaxLength gets 30 as bad and 20 as poor: for a maximum
  // the bad limit is the larger one, for a minimum the smaller.
  const Bound bounds[] = {
      {"MinHeight", kBadHeightRatio * size, kPoorHeightRatio * size},
      {"MinLength", kBadHeightRatio * size, kPoorHeightRatio * size},
      {"MaxLength", kBadLengthRatio * size, kPoorLengthRatio * size},
  };
  for (const Bound& bound : bounds)
  {
    VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(bound.criterion);
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    // A set need not hold all three criteria: one that is unknown, or has no records here, is
    // passed over and the others are still scaled.
    if (!criterion || FAILED(set->GetRecords(criterion, count, records)) || count < 1)
      continue;
    // GetRecords gives read-only records, so the limits are changed in a copy that is then written
    // back whole; the other fields of each record go back as they were.
    std::vector<VyrQelCriterionRecord> scaled(records, records + count);
    for (VyrQelCriterionRecord& record : scaled)
    {
      record.FirstLimit = bound.bad;
      record.SecondLimit = bound.poor;
    }
    set->SetRecords(criterion, count, scaled.data());
  }
}

HRESULT AddCriteriaSet(VyrQelRulesSet* rules, const char* name, const char* file, double size, std::string& message)
{
  // For example "VyrQelStMesh1D" becomes "FEM/VyrQelStMesh1D_Optim.xml". An empty path means that
  // no resources folder holds the file, and the message below tells this from a file that fails to
  // load.
  const VyrUnicodeString path = VyrResources::FindReferenceFile(std::string("FEM/") + file + "_Optim.xml");
  VyrIQelCriteriaSet* set = nullptr;
  if (path.Str().empty() || FAILED(VyrQelCriteriaSetServices::LoadSet(path, set, 0)) || !set)
  {
    message = std::string("the criteria set ") + file + " cannot be read: " +
              (path.Str().empty() ? std::string("no resources folder holds it")
                                  : VyrQelCriteriaSetServices::GetLastLoadError());
    return E_FAIL;
  }
  // A size of 0 means that nothing is derived, and the limits stay those of the file.
  if (size > 0.0)
    ScaleLimits(set, size);
  const HRESULT added = rules->AddCriteriaSet(name, set);
  // Gives up the reference obtained from LoadSet; the result of adding is kept first, so the
  // release happens on success and failure alike.
  set->Release();
  return added;
}

// Called before any rule parameter is derived or set, because ApplySetting accepts a criteria-set
// name only if the rule set already holds it.
HRESULT AddCriteriaSets(VyrQelRulesSet* rules, VyrHostCommand command, VyrHostShape shape, double size,
                        std::string& message)
{
  if (command == VyrHostCommand::Beam)
    return AddCriteriaSet(rules, VyrHostRules::QualityCriteriaSet(), "VyrQelStMesh1D", size, message);
  if (command == VyrHostCommand::Sweep || command == VyrHostCommand::Hex)
    return AddCriteriaSet(rules, VyrHostRules::QualityCriteriaSet(), "VyrQelStMeshVolumePattern", size, message);
  // Only pure triangles take the triangle criteria; quad-dominant meshes are judged by the
  // quadrangle ones. The split set below is chosen by another test, pure quadrangles or not.
  const bool triangles = shape == VyrHostShape::Triangles;
  VYR_TRY(AddCriteriaSet(rules, VyrHostRules::QualityCriteriaSet(),
                         triangles ? "VyrQelStMeshTriaFree" : "VyrQelStMeshQuadFree", size, message));
  return AddCriteriaSet(rules, kSplitCriteriaSet,
                        shape == VyrHostShape::Quadrangles ? "VyrQelStOperSplitQuadOnly" : "VyrQelStOperSplitQuadFree",
                        size, message);
}

void ApplyDerived(VyrQelRulesSet* rules, const DerivedRow& row, double size)
{
  // A row whose parameter is in no rule is skipped without an error.
  VyrIQelRule* rule = rules->LocateParameter(row.parameter);
  if (!rule)
    return;
  switch (row.kind)
  {
    case Derive::Size:
    {
      const double value = row.value * size;
      rule->SetParameter(row.parameter, 1, &value);
      break;
    }
    case Derive::Degrees:
    {
      // The rows hold degrees, the rules radians: 10 becomes about 0.1745.
      const double value = row.value / VyrRadianToDegree;
      rule->SetParameter(row.parameter, 1, &value);
      break;
    }
    case Derive::Switch:
    {
      // A boolean is passed as an unsigned char, the type that ValueText reads it back with.
      const unsigned char on = row.value != 0.0 ? 1 : 0;
      rule->SetParameter(row.parameter, 1, &on);
      break;
    }
    case Derive::Used:
      rule->SetParameterUse(row.parameter, row.value != 0.0 ? 1 : 0);
      break;
    case Derive::Text:
    {
      const VyrUnicodeString text(row.text);
      rule->SetParameter(row.parameter, 1, &text);
      break;
    }
  }
}

// One --set NAME=VALUE, by the parameter's type.
HRESULT ApplySetting(VyrQelRulesSet* rules, const std::string& name, const std::string& value, std::string& message)
{
  VyrIQelRule* rule = rules->LocateParameter(name.c_str());
  const VyrQelRuleParameterInfos* infos = nullptr;
  // The message can offer the help text because this one branch covers both an unknown name and a
  // parameter that has no description.
  if (!rule || FAILED(rule->GetParameterInfos(rule->GetParameterNumber(name.c_str()), infos)) || !infos)
  {
    message = "--set " + name + ": no rule has a parameter of that name (--help lists them)";
    return E_INVALIDARG;
  }
  const std::string expected = TypeText(*infos);
  // Shared by the checks on the text and by the final test on the write, so a value that parses
  // but that the rule rejects gets the same message.
  auto refuse = [&] {
    message = "--set " + name + "=" + value + ": the value must be " +
              (infos->GetType() == VyrQelRuleParameterType::Choice ? "one of " : "") + expected +
              (CanBeOff(*infos) ? ", or on|off" : "");
    return E_INVALIDARG;
  };

  // A parameter that may be unused is switched on and off by name; a number stays its value.
  const int onOff = ParseSwitch(value);
  double ignored = 0.0;
  // "1" and "0" are both switches and numbers, so the number test decides: for a length that may
  // be unused, "off" sets its use to 0, but "0" goes on to the switch below and is written as the
  // length 0.
  if (CanBeOff(*infos) && onOff >= 0 && !ParseDouble(value, ignored))
    return SUCCEEDED(rule->SetParameterUse(name.c_str(), onOff ? OnUse(*infos) : 0)) ? S_OK : refuse();

  HRESULT written = E_FAIL;
  switch (infos->GetType())
  {
    case VyrQelRuleParameterType::Boolean:
    {
      if (onOff < 0)
        return refuse();
      const unsigned char on = static_cast<unsigned char>(onOff);
      written = rule->SetParameter(name.c_str(), 1, &on);
      break;
    }
    case VyrQelRuleParameterType::Integer:
    {
      int number = 0;
      if (!ParseInt(value, number))
        return refuse();
      written = rule->SetParameter(name.c_str(), 1, &number);
      break;
    }
    case VyrQelRuleParameterType::Choice:
    {
      const auto& choices = infos->GetChoices();
      int position = 0;
      for (std::size_t i = 0; i < choices.size(); ++i)
        if (Lower(choices[i].Str()) == Lower(value))
          position = static_cast<int>(i) + 1;
      // A name, in upper or lower case, comes first; otherwise the text must be a position from 1
      // to the number of choices. With three choices "3" is taken, while "0" and "4" are refused.
      // The range is checked here since the position goes to the rule as a plain integer.
      if (position == 0 && (!ParseInt(value, position) || position < 1 ||
                            position > static_cast<int>(choices.size())))
        return refuse();
      written = rule->SetParameter(name.c_str(), 1, &position);
      break;
    }
    case VyrQelRuleParameterType::CriteriaSet:
    {
      // Checked against the sets added earlier, so that a rule cannot name a set that is absent;
      // the message lists those that exist.
      if (!rules->GetCriteriaSet(value.c_str()))
      {
        std::string names;
        for (int i = 1; i <= rules->GetNumberOfCriteriaSets(); ++i)
          names += (names.empty() ? "" : ", ") + rules->GetCriteriaSetName(i).Str();
        message = "--set " + name + "=" + value + ": the rules hold no criteria set of that name (" + names + ")";
        return E_INVALIDARG;
      }
      const VyrUnicodeString text(value);
      written = rule->SetParameter(name.c_str(), 1, &text);
      break;
    }
    default:
    {
      double number = 0.0;
      if (!ParseDouble(value, number))
        return refuse();
      // Only angles are converted: 90 is written as about 1.5708, while a length goes to the rule
      // in millimetres as typed.
      if (infos->GetType() == VyrQelRuleParameterType::Angle)
        number /= VyrRadianToDegree;
      written = rule->SetParameter(name.c_str(), 1, &number);
      break;
    }
  }
  return SUCCEEDED(written) ? S_OK : refuse();
}

// The rule set of a command: its rules with their defaults, the criteria sets, and, when `derive`
// is set, the values derived from the size.
HRESULT MakeSweepRules(VyrHostShape shape, int layers, double size, bool derive, VyrQelRulesSet_var& rules,
                       std::string& message)
{
  // The sweep's rules are those of its template, each with its own defaults, found among the
  // library's resources as the criteria sets are.
  const VyrUnicodeString path = VyrResources::FindReferenceFile(kSweepTemplate);
  VyrQelRulesSet* made = nullptr;
  if (path.Str().empty() || FAILED(VyrQelRulesSetServicesPrivate::ReadFromFile(path, made)) || !made)
  {
    message = std::string("the sweep rules cannot be read: ") +
              (path.Str().empty() ? "no resources folder holds " : "the library cannot read ") + kSweepTemplate;
    return E_FAIL;
  }
  // Attached at once, so that the error returns below need no release of their own. The caller's
  // pointer may then hold a half-made set, which is why Build works on a local one.
  rules.Attach(made);
  const std::vector<const char*> types = RuleTypes(VyrHostCommand::Sweep);
  // List looks up a rule's type by its position in RuleTypes, so a template with another number of
  // rules would shift the names or run past the end of that list.
  if (made->GetNumberOfRules() != static_cast<int>(types.size()))
  {
    message = "the library's template of the sweep rules does not hold its three rules";
    return E_FAIL;
  }
  VYR_TRY(AddCriteriaSets(made, VyrHostCommand::Sweep, shape, derive ? size : 0.0, message));
  if (!derive)
    return S_OK;
  for (const DerivedRow& row : DerivedRows(VyrHostCommand::Sweep))
    ApplyDerived(made, row, size);
  // Must come after the rows, which switch LayersUseNumber off. With layers = 5 the switch goes on
  // and the number is 5; with 0 the layer height S stays in force.
  VyrIQelRule* mesh = made->LocateParameter("LayersUseNumber");
  if (mesh && layers > 0)
  {
    const unsigned char on = 1;
    mesh->SetParameter("LayersUseNumber", 1, &on);
    mesh->SetParameter("LayersNumber", 1, &layers);
  }
  const int elementShape = shape == VyrHostShape::Hexahedra ? 2 : 1;  // HexaOnly, HexaDominant
  if (VyrIQelRule* holder = made->LocateParameter("ElementShape"))
    holder->SetParameter("ElementShape", 1, &elementShape);
  return S_OK;
}

// The partition hex rules: those of the mesher's template, with the size, the shape (1 hexahedra and
// wedges, 2 hexahedra only) and the order.
HRESULT MakeHexRules(VyrHostShape shape, int order, double size, bool derive, VyrQelRulesSet_var& rules,
                     std::string& message)
{
  const VyrUnicodeString path = VyrResources::FindReferenceFile(kHexTemplate);
  VyrQelRulesSet* made = nullptr;
  if (path.Str().empty() || FAILED(VyrQelRulesSetServicesPrivate::ReadFromFile(path, made)) || !made)
  {
    message = std::string("the partition hex rules cannot be read: ") +
              (path.Str().empty() ? "no resources folder holds " : "the library cannot read ") + kHexTemplate;
    return E_FAIL;
  }
  rules.Attach(made);
  // The same condition as for the sweep: List pairs the rules with RuleTypes by position.
  if (made->GetNumberOfRules() != static_cast<int>(RuleTypes(VyrHostCommand::Hex).size()))
  {
    message = "the library's template of the partition hex rules does not hold its three rules";
    return E_FAIL;
  }
  VYR_TRY(AddCriteriaSets(made, VyrHostCommand::Hex, shape, derive ? size : 0.0, message));
  // Without a size the template's own shape and order are left as they are too, not just its
  // lengths.
  if (!derive)
    return S_OK;
  for (const DerivedRow& row : DerivedRows(VyrHostCommand::Hex))
    ApplyDerived(made, row, size);
  const int elementShape = shape == VyrHostShape::Hexahedra ? 2 : 1;  // HexaOnly, HexaDominant
  if (VyrIQelRule* holder = made->LocateParameter("ElementShape"))
    holder->SetParameter("ElementShape", 1, &elementShape);
  if (VyrIQelRule* holder = made->LocateParameter("ElementOrder"))
    holder->SetParameter("ElementOrder", 1, &order);
  // The tetrahedra where no hexahedral technique fits follow the order: "LinearTet" (2) for linear
  // meshes, "QuadraticTet" (1) for quadratic ones.
  const int nonHex = order == 2 ? 1 : 2;
  if (VyrIQelRule* holder = made->LocateParameter("NonHexShapeAndOrder"))
    holder->SetParameter("NonHexShapeAndOrder", 1, &nonHex);
  return S_OK;
}

HRESULT MakeRules(VyrHostCommand command, VyrHostMesher mesher, VyrHostShape shape, int order, double size,
                  bool derive, VyrQelRulesSet_var& rules, std::string& message)
{
  const bool quad = command == VyrHostCommand::Surface && mesher == VyrHostMesher::Quad;
  // Refused before anything is made, so `rules` is left untouched.
  if (quad && shape == VyrHostShape::Triangles)
  {
    message = "--mesher quad makes quadrangles: its shapes are quad-dominant and quad";
    return E_INVALIDARG;
  }
  auto* made = new VyrQelRulesSet();
  rules.Attach(made);
  made->SetType(quad ? "VyrQelSurfQuadRule" : command == VyrHostCommand::Surface ? "VyrQelRules" : "VyrQelBeamRule");
  VYR_TRY(AddCriteriaSets(made, command, shape, derive ? size : 0.0, message));

  // The rules start from their defaults, as the host's preferences would give them.
  VyrSysPreferenceRepository* preferences = VyrSysPreferenceRepository::Create("VyrQelHostRules");
  // Adding the rules in the order of RuleTypes is what lets List find each one's type by its
  // position.
  for (const char* type : RuleTypes(command, mesher))
  {
    VyrIQelRule* rule = nullptr;
    if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(type, rule)) || !rule)
    {
      message = std::string("the library offers no rule of type ") + type;
      return E_FAIL;
    }
    // The defaults must be in place before the rows are applied, or they would overwrite the
    // derived values.
    rule->InitializeFromSetting(preferences);
    rule->SetActivity(1);
    made->AddRule(rule);
    // Drops the reference obtained from CreateRule; from here the rule is reached through the set,
    // by LocateParameter or GetRule.
    rule->Release();
  }
  if (!derive)
    return S_OK;

  for (const DerivedRow& row : DerivedRows(command, mesher))
    ApplyDerived(made, row, size);
  VyrIQelRule* mesh = made->LocateParameter("ElementOrder");
  if (mesh)
    mesh->SetParameter("ElementOrder", 1, &order);
  if (command == VyrHostCommand::Surface)
  {
    // The quadrangle mesher's choices are "QuadsDominant" (1) and "QuadsOnly" (2).
    const int elementShape = !quad ? static_cast<int>(shape) : shape == VyrHostShape::Quadrangles ? 2 : 1;
    // For the rules mesher the enumerator's number is written directly, so the values of
    // VyrHostShape must agree with the positions of the ElementShape choices. The quadrangle
    // mesher numbers its choices differently and has its own mapping above.
    if (VyrIQelRule* holder = made->LocateParameter("ElementShape"))
      holder->SetParameter("ElementShape", 1, &elementShape);
  }
  return S_OK;
}
}  // namespace

// The parameter sets that the streams of the library's surface mesher and of its topology record,
// as the host's own features do: a part whose rules changed is meshed again from its geometry.
class VyrHostSurfaceStreamParameters : public VyrHostMesherStreamParameters<void>
{
  VYR_DECLARE_CLASS(VyrHostSurfaceStreamParameters)
};

// Registered for the late types that MesherLateType returns for the two surface meshers and for
// the topology of the first.
VYR_DEFINE_EXTENSION(VyrHostSurfaceStreamParameters, VyrIQelStreamParameterAccess,
                     "VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesTopology_Memory",
                     "VyrQelSurfQuadMesher_Memory");
VYR_REGISTER_BOA(VyrIQelStreamParameterAccess, VyrHostSurfaceStreamParameters);

const char* VyrHostRules::MesherLateType(VyrHostCommand command, VyrHostMesher mesher)
{
  if (command == VyrHostCommand::Surface && mesher == VyrHostMesher::Quad)
    return "VyrQelSurfQuadMesher_Memory";
  // The hex mesher is the fallback; its name must stay equal to
  // VyrHostPartitionHexMesher::kLateType, under which that feature is declared.
  return command == VyrHostCommand::Surface ? "VyrQelSurfaceRulesMesher_Memory"
         : command == VyrHostCommand::Beam  ? "VyrQelBeamRulesMesher_Memory"
         : command == VyrHostCommand::Sweep ? "VyrQelSweep3DRulesMesher_Memory"
                                            : "VyrQelPartitionHexMesher_Memory";
}

const char* VyrHostRules::PartKind(VyrHostCommand command)
{
  return command == VyrHostCommand::Surface ? "2D" : command == VyrHostCommand::Beam ? "1D" : "3D";
}

void VyrHostRules::DeclareSurfaceLateTypes(VyrHostMesher mesher)
{
  // The common parent is declared first, then the mesher type under it, then the _Memory type that
  // MesherLateType returns. Only the chosen mesher's branch is declared.
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  if (mesher == VyrHostMesher::Quad)
  {
    VyrMetaClass::LateType("VyrQelSurfQuadMesher", "VyrQelTopologyMesher");
    VyrMetaClass::LateType("VyrQelSurfQuadMesher_Memory", "VyrQelSurfQuadMesher");
    return;
  }
  VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
}

const char* VyrHostRules::RulesParameter(VyrHostCommand command, VyrHostMesher mesher)
{
  // The quadrangle mesher keeps its rules under the mesher's common name.
  if (command == VyrHostCommand::Surface && mesher == VyrHostMesher::Quad)
    return "MeshRule";
  return command == VyrHostCommand::Surface ? "SurfaceMeshRule" : "MeshRule";
}

HRESULT VyrHostRules::Build(const VyrHostOptions& options, VyrQelRulesSet_var& rules, std::string& message)
{
  // Cleared first and assigned only at the end, so that a failure leaves the caller with a null
  // pointer and not with a partly built set.
  rules = nullptr;
  VyrQelRulesSet_var made;
  if (options.Command == VyrHostCommand::Sweep)
    VYR_TRY(MakeSweepRules(options.Shape, options.Layers, options.Size, true, made, message));
  else if (options.Command == VyrHostCommand::Hex)
    VYR_TRY(MakeHexRules(options.Shape, options.Order, options.Size, true, made, message));
  else
    VYR_TRY(MakeRules(options.Command, options.Mesher, options.Shape, options.Order, options.Size, true, made,
                      message));
  // Applied after everything derived, so the user's value wins over the size, shape, order and
  // layers. With S = 10, "MinMeshSizeValue=1" replaces the derived 2.
  for (const auto& [name, value] : options.Settings)
    VYR_TRY(ApplySetting(made.Get(), name, value, message));
  // The sweep makes linear cells only: a quadratic order would leave its layers without mid-side
  // nodes of their own.
  int order = 1;
  // Tested after the settings, since --set is what could have changed the order; the pointer stays
  // null for other commands, which skips the test. If the order cannot be read, the test does not
  // refuse the rules.
  VyrIQelRule* mesh = options.Command == VyrHostCommand::Sweep ? made->LocateParameter("ElementOrder") : nullptr;
  if (mesh && SUCCEEDED(mesh->GetParameter("ElementOrder", 1, &order)) && order != 1)
  {
    message = "--set ElementOrder: sweep makes linear elements only (8-node hexahedra, 6-node wedges)";
    return E_INVALIDARG;
  }
  rules = made;
  return S_OK;
}

std::vector<VyrHostParameter> VyrHostRules::List(VyrHostCommand command, double size)
{
  std::vector<VyrHostParameter> parameters;
  VyrQelRulesSet_var rules;
  std::string message;
  // A size of 0 or below lists the defaults of the rules; the derivations are given either way, as
  // they depend on the tables and not on S.
  const bool derive = size > 0.0;
  const HRESULT made = command == VyrHostCommand::Sweep
                           ? MakeSweepRules(VyrHostShape::HexDominant, 0, size, derive, rules, message)
                       : command == VyrHostCommand::Hex
                           ? MakeHexRules(VyrHostShape::HexDominant, 1, size, derive, rules, message)
                           : MakeRules(command, VyrHostMesher::Rules, VyrHostShape::QuadDominant, 1, size, derive,
                                       rules, message);
  // The list is then empty; the message is not passed on.
  if (FAILED(made))
    return parameters;
  for (int r = 1; r <= rules->GetNumberOfRules(); ++r)
  {
    VyrIQelRule* rule = rules->GetRule(r);
    // Rules are counted from 1 and the types from 0. This holds because both template readers
    // check the number of rules and MakeRules adds them in this order.
    const std::string type = RuleTypes(command)[static_cast<std::size_t>(r - 1)];
    for (int p = 0; p < rule->GetNumberOfParameters(); ++p)
    {
      const VyrQelRuleParameterInfos* infos = nullptr;
      if (FAILED(rule->GetParameterInfos(p, infos)) || !infos)
        continue;
      // The value text shows the rule as built, so with S = 10 MinMeshSizeValue reads "2" and its
      // derivation "0.2 S".
      VyrHostParameter parameter{type, infos->GetName().Str(), TypeText(*infos), ValueText(rule, *infos), {}};
      for (const DerivedRow& row : DerivedRows(command))
        if (type == row.rule && parameter.Name == row.parameter && row.kind == Derive::Size)
          parameter.Derivation += (parameter.Derivation.empty() ? "" : ", ") + DerivationText(row);
      // These parameters follow an option and not the size, so the option's name replaces whatever
      // the rows gave: LayersUseNumber shows "--layers". ElementOrder is left out for the sweep,
      // whose order is fixed.
      if (parameter.Name == "ElementShape")
        parameter.Derivation = "--shape";
      else if ((parameter.Name == "ElementOrder" && command != VyrHostCommand::Sweep) ||
               (parameter.Name == "NonHexShapeAndOrder" && command == VyrHostCommand::Hex))
        parameter.Derivation = "--order";
      else if (command == VyrHostCommand::Sweep && (parameter.Name == "LayersUseNumber" || parameter.Name == "LayersNumber"))
        parameter.Derivation = "--layers";
      parameters.push_back(std::move(parameter));
    }
  }
  return parameters;
}
