// The surface mesher rule: its defaults, its preferences and the consistency of its sizes.
#include "VyrIQelRule.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrSysPreferenceRepository.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A rule set with the optimisation criteria set, the surface mesher rule and the surface topology rule,
// with extra parameter lines for each rule.
VyrQelRulesSet_var Rules(const std::string& mesh, const std::string& topology = "",
                         const char* criteria = "Optimization")
{
  // The criteria argument renames only the CriteriaSet, while the mesher rule keeps asking for
  // "Optimization". Any other name therefore gives a rule set that reads correctly but whose rule
  // points at a criteria set that isn't there. The mesh lines follow the rule's own first
  // parameter.
  const std::string text = std::string("<RulesSet type=\"VyrQelRules\">\n  <CriteriaSet name=\"") + criteria +
                           "\">\n    <Criterion name=\"MinAngle\"><Limits element=\"TR3\" error=\"15\" "
                           "warning=\"20\"/></Criterion>\n  </CriteriaSet>\n"
                           "  <Rule type=\"VyrQelSurfaceMesherRule\" active=\"1\">\n"
                           "    <Parameter name=\"OptimizationCriteriaSet\">Optimization</Parameter>\n" +
                           mesh + "  </Rule>\n  <Rule type=\"VyrQelSurfaceTopologyRule\" active=\"1\">\n" + topology +
                           "  </Rule>\n</RulesSet>\n";
  VyrQelRulesSet* rules = nullptr;
  // A failed read is recorded but does not stop the helper, so the holder may come back empty.
  // Check tests for that.
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text.c_str(), rules), S_OK)
      << VyrQelRulesSetServicesPrivate::GetLastReadError();
  VyrQelRulesSet_var held;
  // The raw pointer is handed over here and not released afterwards, so the holder answers for the
  // reference from now on.
  held.Attach(rules);
  return held;
}

// The check's result, and the key and parameters of its error ("" when there is none).
struct Checked
{
  // Starts at a code that no test expects, so a check that never ran cannot pass for S_OK or
  // E_FAIL.
  HRESULT result = E_UNEXPECTED;
  std::string key;
  std::string parameters;
};

// Finds the mesher rule through its MeshSizeValue parameter, then flattens the error object into
// strings that stay valid after its release.
Checked Check(VyrQelRulesSet* rules)
{
  Checked checked;
  if (!rules)
    return checked;
  VyrIQelRule* rule = rules->LocateParameter("MeshSizeValue");
  EXPECT_NE(rule, nullptr);
  VyrQelError* error = nullptr;
  // The result and the error are separate answers: inconsistent sizes give S_OK with an error
  // object, whereas a failing result means that the check could not be made.
  checked.result = rule->CheckDefinition(rules, error, nullptr);
  if (error)
  {
    checked.key = error->GetKey();
    // The separator goes in only once there is text, so two parameters give "Minimum length, Mesh
    // size".
    for (const VyrUnicodeString& parameter : error->GetNLSDiagnosticParams())
      checked.parameters += (checked.parameters.empty() ? "" : ", ") + parameter.Str();
    error->Release();
  }
  return checked;
}

std::string Parameter(const char* name, const char* value)
{
  return std::string("    <Parameter name=\"") + name + "\">" + value + "</Parameter>\n";
}
}  // namespace

TEST(SurfaceMesherRule, FactoryDefaultsArePlainQuadrangles)
{
  VyrIQelRule* rule = nullptr;
  // Fatal on failure, since everything after it dereferences the rule.
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", rule), S_OK);
  VyrUnicodeString family;
  EXPECT_EQ(rule->GetComponent(family), S_OK);
  EXPECT_EQ(family.Str(), "Mesh");
  EXPECT_EQ(rule->GetNumberOfParameters(), 16);

  struct Expected
  {
    const char* name;
    double value;
  };
  for (const Expected& expected : {Expected{"MeshSizeValue", 7.0}, Expected{"MinMeshSizeValue", 3.9},
                                   Expected{"MaxMeshSizeValue", 14.0}, Expected{"MinSizeForSagsValue", 1.0},
                                   Expected{"AbsoluteSagValue", 0.0}, Expected{"SizeProgressionValue", 0.0}})
  {
    // No expected default is negative, so a read that leaves the value untouched fails even where
    // 0.0 is expected.
    double value = -1.0;
    EXPECT_EQ(rule->GetParameter(expected.name, 1, &value), S_OK) << expected.name;
    // The comparison is exact: 3.9 would not survive a detour through float.
    EXPECT_EQ(value, expected.value) << expected.name;
  }
  // The two reads below ignore their return codes; starting from 0, which neither default equals,
  // still exposes a read that wrote nothing.
  int shape = 0;
  int order = 0;
  rule->GetParameter("ElementShape", 1, &shape);
  rule->GetParameter("ElementOrder", 1, &order);
  EXPECT_EQ(shape, 2);  // "QuadsDominant"
  EXPECT_EQ(order, 1);  // "Linear"
  unsigned char sag = 1;
  EXPECT_EQ(rule->GetParameter("AbsoluteSag", 1, &sag), S_OK);
  EXPECT_EQ(sag, 0);

  // Preferences replace the defaults they name; the others stay.
  VyrSysPreferenceRepository* preferences = VyrSysPreferenceRepository::Create("SurfaceMesherRuleTest");
  // The key is the rule's type name followed directly by the parameter name, with no separator.
  preferences->WritePreference("VyrQelSurfaceMesherRuleMeshSizeValue", 4.5);
  preferences->WritePreference("VyrQelSurfaceMesherRuleElementShape", 1);
  preferences->WritePreference("VyrQelSurfaceMesherRuleAbsoluteSag", 1);
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  EXPECT_EQ(rule->InitializeFromSetting(preferences), S_OK);
  double size = 0.0;
  double maximum = 0.0;
  rule->GetParameter("MeshSizeValue", 1, &size);
  rule->GetParameter("MaxMeshSizeValue", 1, &maximum);
  // Shape still holds 2 and sag 0 from the reads above, so the 1 expected for both has to come
  // from the preferences.
  rule->GetParameter("ElementShape", 1, &shape);
  rule->GetParameter("AbsoluteSag", 1, &sag);
  EXPECT_EQ(size, 4.5);
  EXPECT_EQ(maximum, 14.0);
  EXPECT_EQ(shape, 1);
  EXPECT_EQ(sag, 1);
  rule->Release();
}

TEST(SurfaceMesherRule, ChecksItsSizesAgainstEachOtherAndTheSimplification)
{
  struct Case
  {
    const char* name;
    std::string mesh;
    std::string topology;
    HRESULT result;
    const char* key;
    const char* parameters;
  };
  // Each case changes the defaults, where 3.9 <= 7 <= 14 holds. A minimum of 8 exceeds the size 7,
  // and a maximum of 6 falls below it; the parameter that should be the smaller is named first.
  // Equality is allowed. A value of 0 counts as missing, but only while the option that uses it is
  // switched on.
  const Case cases[] = {
      {"the defaults pass", "", "", S_OK, "", ""},
      {"minimum above the size", Parameter("MinMeshSizeValue", "8"), "", S_OK, "RuleERR_0011",
       "Minimum length, Mesh size"},
      {"size above the maximum", Parameter("MaxMeshSizeValue", "6"), "", S_OK, "RuleERR_0011",
       "Mesh size, Maximum length"},
      {"equal sizes pass", Parameter("MinMeshSizeValue", "7") + Parameter("MaxMeshSizeValue", "7"), "", S_OK,
       "", ""},
      {"a sag switched on needs its value", Parameter("AbsoluteSag", "1"), "", S_OK, "RuleERR_0001", ""},
      {"a sag with its value", Parameter("AbsoluteSag", "1") + Parameter("AbsoluteSagValue", "0.2"), "", S_OK,
       "", ""},
      {"a proportional sag switched on needs its value", Parameter("ProportionalSag", "1"), "", S_OK,
       "RuleERR_0001", ""},
      {"a proportional sag with its value",
       Parameter("ProportionalSag", "1") + Parameter("ProportionalSagValue", "0.1"), "", S_OK, "", ""},
      {"a sag needs a minimum size for sags",
       Parameter("ProportionalSag", "1") + Parameter("ProportionalSagValue", "0.1") +
           Parameter("MinSizeForSagsValue", "0"),
       "", S_OK, "RuleERR_0001", ""},
      {"no sag, no minimum size for sags", Parameter("MinSizeForSagsValue", "0"), "", S_OK, "", ""},
      {"a progression needs its value", Parameter("SizeProgression", "1"), "", S_OK, "RuleERR_0001", ""},
      {"simplification above the size", "",
       Parameter("GeometrySimplification", "1") + Parameter("MinimumSizeValue", "10"), S_OK, "RuleERR_0018",
       "Minimum size, Mesh size"},
      {"simplification switched off", "",
       Parameter("GeometrySimplification", "0") + Parameter("MinimumSizeValue", "10"), S_OK, "", ""},
      {"unchecked parameters", Parameter("NbCellsPerGap", "-3") + Parameter("FollowUpControl", "9"), "", S_OK,
       "", ""},
  };
  for (const Case& c : cases)
  {
    // All cases share the same assertions, so the name tells which one failed.
    SCOPED_TRACE(c.name);
    // A fresh rule set for each case keeps settings from carrying over, and the holder keeps it
    // alive while Check works on the raw pointer.
    const VyrQelRulesSet_var rules = Rules(c.mesh, c.topology);
    const Checked checked = Check(rules.Get());
    EXPECT_EQ(checked.result, c.result);
    EXPECT_EQ(checked.key, c.key);
    // Empty expected parameters mean "not compared", so the RuleERR_0001 cases pin down the key
    // alone.
    if (c.parameters[0])
    {
      EXPECT_EQ(checked.parameters, c.parameters);
    }
  }

  // Without its optimisation criteria set the check cannot be made.
  const VyrQelRulesSet_var missing = Rules("", "", "Other");
  // The set is now called "Other", so the rule's reference to "Optimization" finds nothing and the
  // call itself fails.
  EXPECT_EQ(Check(missing.Get()).result, E_FAIL);
  VyrQelError* error = nullptr;
  // A null rule set is refused as a bad argument, distinct from the E_FAIL above.
  EXPECT_EQ(missing->LocateParameter("MeshSizeValue")->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
  // Comes after the calls that are meant to fail, so that no error they report is left behind for
  // later tests.
  VyrQelErrorServices::ClearReportedErrors();
}
