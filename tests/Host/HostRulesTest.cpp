// The rules that the host gives a mesh part: what follows from the size, and the settings that reach
// rule parameters by their own names.
#include "VyrHostRules.h"
#include "VyrHostRun.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelRule.h"
#include "VyrMathConstants.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Loads the host's library before it fills the options, so a test that takes its options from here
// needs no load of its own. The check is an EXPECT because GoogleTest's ASSERT macros return
// without a value and cannot stand in a function that returns one.
VyrHostOptions Options(VyrHostCommand command, double size,
                       std::vector<std::pair<std::string, std::string>> settings = {})
{
  std::string message;
  EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  VyrHostOptions options;
  options.Command = command;
  options.Size = size;
  options.Settings = std::move(settings);
  return options;
}

// Finds the rule that owns the parameter, then reads the value from that rule by the same name.
// EXPECT_NE lets the function go on after a failure, so the null test below is still needed before
// the call.
double Real(VyrQelRulesSet* rules, const char* name)
{
  double value = -1.0;
  VyrIQelRule* rule = rules->LocateParameter(name);
  EXPECT_NE(rule, nullptr) << name;
  if (rule)
  {
    EXPECT_EQ(rule->GetParameter(name, 1, &value), S_OK) << name;
  }
  return value;
}

// Gives -1 when no rule has the parameter, which differs from the shape, order and control numbers
// compared here.
int Whole(VyrQelRulesSet* rules, const char* name)
{
  int value = -1;
  if (VyrIQelRule* rule = rules->LocateParameter(name))
    rule->GetParameter(name, 1, &value);
  return value;
}

// Reads the switch as an unsigned char and turns a nonzero value into true. A name that no rule
// has gives false, just as a switch that is off does.
bool Switch(VyrQelRulesSet* rules, const char* name)
{
  unsigned char on = 0;
  if (VyrIQelRule* rule = rules->LocateParameter(name))
    rule->GetParameter(name, 1, &on);
  return on != 0;
}

// Reads the use flag, which is kept apart from the value: 1 for a parameter in use, 0 for one that
// is not, -1 when no rule has the name.
int Use(VyrQelRulesSet* rules, const char* name)
{
  int use = -1;
  if (VyrIQelRule* rule = rules->LocateParameter(name))
    rule->GetParameterUse(name, use);
  return use;
}

// The bad and poor limits of a criterion of the quality criteria set.
std::pair<double, double> Limits(VyrQelRulesSet* rules, const char* criterion)
{
  VyrIQelCriteriaSet* set = rules->GetCriteriaSet(VyrHostRules::QualityCriteriaSet());
  EXPECT_NE(set, nullptr);
  int count = 0;
  const VyrQelCriterionRecord* records = nullptr;
  // The null test must come first, since the call goes through the set, and the count is looked at
  // only after the call has succeeded. The pair of zeros matches none of the limits the tests
  // expect, so a criterion without records fails its comparison.
  if (!set || FAILED(set->GetRecords(VyrQelCriterionServices::GetCriterion(criterion), count, records)) || count < 1)
    return {0.0, 0.0};
  return {records[0].FirstLimit, records[0].SecondLimit};
}
}  // namespace

TEST(HostRules, TheSizeGivesConsistentRules)
{
  VyrHostOptions options = Options(VyrHostCommand::Surface, 4.0);
  options.Shape = VyrHostShape::Triangles;
  options.Order = 2;
  VyrQelRulesSet_var rules;
  std::string message;
  ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;

  // The size is passed on as it is and compared exactly. The lengths worked out from it are
  // compared with EXPECT_DOUBLE_EQ, which allows for rounding: 0.2 × 4 = 0.8 for the minimum, 2 ×
  // 4 = 8 for the maximum and 0.05 × 4 = 0.2 for the sag.
  EXPECT_EQ(Real(rules, "MeshSizeValue"), 4.0);
  EXPECT_DOUBLE_EQ(Real(rules, "MinMeshSizeValue"), 0.8);
  EXPECT_DOUBLE_EQ(Real(rules, "MaxMeshSizeValue"), 8.0);
  EXPECT_TRUE(Switch(rules, "AbsoluteSag"));
  EXPECT_DOUBLE_EQ(Real(rules, "AbsoluteSagValue"), 0.2);
  EXPECT_DOUBLE_EQ(Real(rules, "MinSizeForSagsValue"), 0.8);
  EXPECT_EQ(Real(rules, "GeometrySizeValue"), 4.0);
  EXPECT_TRUE(Switch(rules, "GeometrySimplification"));
  EXPECT_DOUBLE_EQ(Real(rules, "MinimumSizeValue"), 0.8);
  EXPECT_FALSE(Switch(rules, "SuppressHoles"));
  // Angles are held in radians: 10 degrees is about 0.1745.
  EXPECT_NEAR(Real(rules, "AngleBetweenFacesValue"), 10.0 / VyrRadianToDegree, 1e-12);
  // One element of the size spans this arc within the sag: its chord 4, its sag 0.2.
  const double arc = Real(rules, "CurvatureAngleValue");
  // Half the chord is 2, so the radius is 2 / sin(arc / 2), and the sag is radius × (1 - cos(arc /
  // 2)). With chord 4 and sag 0.2 the radius is (2² + 0.2²) / (2 × 0.2) = 10.1 and the arc about
  // 0.399 radians.
  const double radius = 2.0 / std::sin(arc / 2.0);
  EXPECT_NEAR(radius * (1.0 - std::cos(arc / 2.0)), 0.2, 1e-9);
  EXPECT_EQ(Whole(rules, "ElementShape"), 1);
  EXPECT_EQ(Whole(rules, "ElementOrder"), 2);

  // Elements are rated against the size.
  EXPECT_DOUBLE_EQ(Limits(rules, "MinHeight").first, 0.08);
  EXPECT_DOUBLE_EQ(Limits(rules, "MinHeight").second, 0.4);
  // For a greatest length the bad limit lies above the poor one, 3 × 4 = 12 against 2 × 4 = 8. For
  // the least height above it is the other way round, 0.08 against 0.4.
  EXPECT_DOUBLE_EQ(Limits(rules, "MaxLength").first, 12.0);
  EXPECT_DOUBLE_EQ(Limits(rules, "MaxLength").second, 8.0);
  EXPECT_NE(rules->GetCriteriaSet("SplitQuadrangle"), nullptr);

  // The mesher rule accepts them, and the part reads back the text the host writes.
  VyrQelError* error = nullptr;
  EXPECT_EQ(rules->LocateParameter("MeshSizeValue")->CheckDefinition(rules, error, nullptr), S_OK);
  EXPECT_EQ(error, nullptr) << (error ? error->GetKey() : "");
  VyrUnicodeString text;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text), S_OK);
  VyrQelRulesSet* read = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text, read), S_OK)
      << VyrQelRulesSetServicesPrivate::GetLastReadError();
  // An EXPECT, so that a difference still lets the test reach the Release below; an ASSERT would
  // return before it. The set is held by a plain pointer and has to be released by hand, after its
  // last use.
  EXPECT_TRUE(read->IsEqual(*rules));
  read->Release();
}

TEST(HostRules, BeamsFollowTheSizeToo)
{
  VyrQelRulesSet_var rules;
  std::string message;
  ASSERT_EQ(VyrHostRules::Build(Options(VyrHostCommand::Beam, 5.0, {{"ProportionalSag", "0.1"}}), rules, message),
            S_OK)
      << message;
  // The beam rule has parameter names of its own, MeshSize where the surface rule has
  // MeshSizeValue. The factors are the same: the sag is 0.05 × 5 = 0.25 and the least size 0.2 × 5
  // = 1.
  EXPECT_EQ(Real(rules, "MeshSize"), 5.0);
  EXPECT_DOUBLE_EQ(Real(rules, "AbsoluteSag"), 0.25);
  EXPECT_EQ(Use(rules, "AbsoluteSag"), 1);
  EXPECT_DOUBLE_EQ(Real(rules, "MinMeshSize"), 1.0);
  EXPECT_EQ(Use(rules, "MinMeshSize"), 1);
  EXPECT_DOUBLE_EQ(Real(rules, "ProportionalSag"), 0.1);
  // A number given as a setting is stored as the value and does not put the parameter in use:
  // ProportionalSag holds 0.1 while its flag reads 0.
  EXPECT_EQ(Use(rules, "ProportionalSag"), 0);

  // The word "off" acts on the flag alone: AbsoluteSag is no longer in use but keeps the 0.25 that
  // follows from the size.
  ASSERT_EQ(VyrHostRules::Build(Options(VyrHostCommand::Beam, 5.0, {{"AbsoluteSag", "off"}}), rules, message), S_OK);
  EXPECT_EQ(Use(rules, "AbsoluteSag"), 0);
  EXPECT_DOUBLE_EQ(Real(rules, "AbsoluteSag"), 0.25);
}

TEST(HostRules, SettingsReachParametersByTheirOwnNames)
{
  // One setting and the check of the rules built with it. The rules are built anew for each case,
  // so no setting carries over to the next.
  struct Case
  {
    const char* name;
    const char* value;
    std::function<void(VyrQelRulesSet*)> expect;
  };
  // A choice such as ElementShape takes a name or a number, a switch takes words such as "on" and
  // "false", and an angle is given in degrees and stored in radians, 30 as about 0.5236. The last
  // case has an empty check: it asks only that Build accepts the name of the criteria set.
  const Case accepted[] = {
      {"MinMeshSizeValue", "0.5", [](VyrQelRulesSet* r) { EXPECT_EQ(Real(r, "MinMeshSizeValue"), 0.5); }},
      {"AngleBetweenFacesValue", "30",
       [](VyrQelRulesSet* r) { EXPECT_NEAR(Real(r, "AngleBetweenFacesValue"), 30.0 / VyrRadianToDegree, 1e-12); }},
      {"ElementShape", "QuadsOnly", [](VyrQelRulesSet* r) { EXPECT_EQ(Whole(r, "ElementShape"), 3); }},
      {"ElementShape", "trias", [](VyrQelRulesSet* r) { EXPECT_EQ(Whole(r, "ElementShape"), 1); }},
      {"ElementShape", "2", [](VyrQelRulesSet* r) { EXPECT_EQ(Whole(r, "ElementShape"), 2); }},
      {"SuppressHoles", "on", [](VyrQelRulesSet* r) { EXPECT_TRUE(Switch(r, "SuppressHoles")); }},
      {"AbsoluteSag", "false", [](VyrQelRulesSet* r) { EXPECT_FALSE(Switch(r, "AbsoluteSag")); }},
      {"FollowUpControl", "2", [](VyrQelRulesSet* r) { EXPECT_EQ(Whole(r, "FollowUpControl"), 2); }},
      {"OptimizationCriteriaSet", "SplitQuadrangle", [](VyrQelRulesSet*) {}},
  };
  for (const Case& c : accepted)
  {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    VyrQelRulesSet_var rules;
    std::string message;
    ASSERT_EQ(VyrHostRules::Build(Options(VyrHostCommand::Surface, 4.0, {{c.name, c.value}}), rules, message), S_OK)
        << message;
    c.expect(rules);
  }

  // Unknown names, text or infinity for a length, a fraction for a whole number, and choices
  // outside the known ones. "off" is refused for MaxMeshSizeValue, although the beam's AbsoluteSag
  // takes it.
  const std::pair<const char*, const char*> refused[] = {
      {"NoSuchParameter", "1"},  {"MeshSizeValue", "abc"},    {"MeshSizeValue", "inf"},
      {"FollowUpControl", "1.5"}, {"ElementShape", "Hexas"},  {"ElementShape", "4"},
      {"SuppressHoles", "maybe"}, {"OptimizationCriteriaSet", "None"}, {"MaxMeshSizeValue", "off"},
  };
  for (const auto& [name, value] : refused)
  {
    SCOPED_TRACE(std::string(name) + "=" + value);
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(Options(VyrHostCommand::Surface, 4.0, {{name, value}}), rules, message),
              E_INVALIDARG);
    // A refused setting gives no rules at all, not a set with the other values filled in, and the
    // message must hold the parameter's name.
    EXPECT_EQ(rules.Get(), nullptr);
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }
  // Clears the errors reported so far, so that they do not carry over to a test that runs later in
  // the same process.
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(HostRules, TheListGivesEveryParameterOnce)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK);
  const std::vector<VyrHostParameter> parameters = VyrHostRules::List(VyrHostCommand::Surface, 4.0);
  ASSERT_EQ(parameters.size(), 16u + 13u);  // the mesher rule and the surface topology rule
  for (const VyrHostParameter& parameter : parameters)
    if (parameter.Name == "MinMeshSizeValue")
    {
      // The list gives values as text, with the formula beside them: S is the size, so "0.2 S" at
      // size 4 reads "0.8".
      EXPECT_EQ(parameter.Rule, "VyrQelSurfaceMesherRule");
      EXPECT_EQ(parameter.Value, "0.8");
      EXPECT_EQ(parameter.Derivation, "0.2 S");
    }
  // Without a size, the factory defaults.
  for (const VyrHostParameter& parameter : VyrHostRules::List(VyrHostCommand::Surface, 0.0))
  {
    // Size 0 stands for no size given: the value listed is the default 7, not 0.
    if (parameter.Name == "MeshSizeValue")
    {
      EXPECT_EQ(parameter.Value, "7");
    }
  }
  EXPECT_EQ(VyrHostRules::List(VyrHostCommand::Beam, 4.0).size(), 6u + 1u);
}

// The quadrangle surface mesher has rules of its own: its mesh, topology and quality rules, with the
// lengths that follow from the size, and each accepts them. It makes no triangle-only mesh.
TEST(HostRules, TheQuadrangleMesherGetsItsOwnRulesFromTheSize)
{
  VyrHostOptions options = Options(VyrHostCommand::Surface, 4.0);
  options.Mesher = VyrHostMesher::Quad;
  options.Shape = VyrHostShape::Quadrangles;
  VyrQelRulesSet_var rules;
  std::string message;
  ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;

  EXPECT_EQ(rules->GetType().Str(), "VyrQelSurfQuadRule");
  // Rules are numbered from 1, and the loop below runs up to this count, so a wrong number ends
  // the test here.
  ASSERT_EQ(rules->GetNumberOfRules(), 3);
  EXPECT_EQ(Real(rules, "MeshSize"), 4.0);
  EXPECT_DOUBLE_EQ(Real(rules, "MinLength"), 0.8);
  EXPECT_DOUBLE_EQ(Real(rules, "MaxLength"), 8.0);
  EXPECT_DOUBLE_EQ(Real(rules, "GeometrySimplification"), 0.8);
  // In these rules GeometrySimplification is a length with a use flag. In the other surface rules
  // the same name is a switch, and the length stands in MinimumSizeValue.
  EXPECT_EQ(Use(rules, "GeometrySimplification"), 1);
  EXPECT_NEAR(Real(rules, "AngleBetweenCurves"), 10.0 / VyrRadianToDegree, 1e-12);
  // The numbers of the shapes differ between the meshers: "QuadsOnly" is 2 here and 3 in the other
  // surface rules, where 1 means triangles and not "QuadsDominant".
  EXPECT_EQ(Whole(rules, "ElementShape"), 2);  // "QuadsOnly"
  EXPECT_EQ(std::string(VyrHostRules::MesherLateType(options.Command, options.Mesher)), "VyrQelSurfQuadMesher_Memory");
  EXPECT_EQ(std::string(VyrHostRules::RulesParameter(options.Command, options.Mesher)), "MeshRule");
  for (int r = 1; r <= rules->GetNumberOfRules(); ++r)
  {
    // Declared inside the loop so that it starts as null for each rule, and an error from one is
    // not taken for an error of the next.
    VyrQelError* error = nullptr;
    EXPECT_EQ(rules->GetRule(r)->CheckDefinition(rules, error, nullptr), S_OK) << r;
    EXPECT_EQ(error, nullptr) << r << ": " << (error ? error->GetKey() : "");
  }
  options.Shape = VyrHostShape::QuadDominant;
  ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
  EXPECT_EQ(Whole(rules, "ElementShape"), 1);  // "QuadsDominant"

  options.Shape = VyrHostShape::Triangles;
  // `rules` still holds the set of the build before, so the null check below shows that a refused
  // build also drops what the variable held.
  EXPECT_EQ(VyrHostRules::Build(options, rules, message), E_INVALIDARG);
  EXPECT_EQ(rules.Get(), nullptr);
  EXPECT_NE(message.find("--mesher quad"), std::string::npos) << message;
}
