// The surface topology rule: made by its late type, with its preference defaults, and a definition
// check that asks for positive sizes only where a switch needs them.

#include "VyrIQelRule.h"
#include "VyrMathConstants.h"
#include "VyrQelError.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrSysPreferenceRepository.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Makes the rule by its late type name and hands it over in a holder, so the tests need no release
// of their own. A failed creation is only recorded here and the holder stays empty, hence the
// ASSERT_TRUE(rule) with which the tests go on.
VyrIQelRule_var MakeTopologyRule()
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceTopologyRule", rule), S_OK);
  VyrIQelRule_var held;
  held.Attach(rule);
  return held;
}

double Real(VyrIQelRule* rule, const char* name)
{
  // No value expected through this helper is -1, so a read that leaves the variable untouched
  // cannot pass for a default.
  double value = -1.0;
  EXPECT_EQ(rule->GetParameter(name, 1, &value), S_OK) << name;
  return value;
}

bool Switch(VyrIQelRule* rule, const char* name)
{
  // A switch travels as one unsigned char, not as a double; anything but 0 reads as on.
  unsigned char value = 2;
  EXPECT_EQ(rule->GetParameter(name, 1, &value), S_OK) << name;
  return value != 0;
}

// ASSERT_EQ leaves only this helper, so a test goes on after a refused value. The number passed
// must be a double literal: a plain 0 would be ambiguous between this overload and the bool one.
void Set(VyrIQelRule* rule, const char* name, double value)
{
  ASSERT_EQ(rule->SetParameter(name, 1, &value), S_OK);
}
void Set(VyrIQelRule* rule, const char* name, bool on)
{
  const unsigned char value = on ? 1 : 0;
  ASSERT_EQ(rule->SetParameter(name, 1, &value), S_OK);
}

// The key of the error a check made, empty when none; the error is released.
std::string CheckedKey(VyrIQelRule* rule, VyrQelRulesSet* rules)
{
  VyrQelError* error = nullptr;
  // The return code is dropped on purpose of the comparison: callers judge a definition by the
  // error's key alone.
  rule->CheckDefinition(rules, error, nullptr);
  if (!error)
    return {};
  // The key is copied before the release, since the error may not outlive it.
  const std::string key = error->GetKey();
  error->Release();
  return key;
}
}  // namespace

TEST(TopologyRule, BelongsToTheTopologyAndTakesItsDefaultsFromThePreferences)
{
  const VyrIQelRule_var rule = MakeTopologyRule();
  ASSERT_TRUE(rule);
  VyrUnicodeString component;
  EXPECT_EQ(rule->GetComponent(component), S_OK);
  EXPECT_EQ(component, "Topology");
  EXPECT_EQ(rule->GetNumberOfParameters(), 13);
  // Read before any preferences are applied, so 0.1 is the value the rule is made with.
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "CurvatureRatioValue"), 0.1);

  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  // Nothing is written to this repository, so the values read below are the fallbacks for absent
  // preferences.
  VyrSysPreferenceRepository* empty = VyrSysPreferenceRepository::Create("VyrQelTopologyRuleTestEmpty");
  ASSERT_EQ(rule->InitializeFromSetting(empty), S_OK);
  // The rule keeps its angles in radians: 10 degrees is about 0.1745.
  const double tenDegrees = 10.0 * VyrPI / 180.0;
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "GeometrySizeValue"), 7.0);
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "AngleBetweenFacesValue"), tenDegrees);
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "AngleBetweenCurvesValue"), tenDegrees);
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "CurvatureAngleValue"), tenDegrees);
  EXPECT_TRUE(Switch(rule.Get(), "SewAllButtonHoles"));
  EXPECT_TRUE(Switch(rule.Get(), "GeometrySimplification"));
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "MinimumSizeValue"), 3.9);
  EXPECT_TRUE(Switch(rule.Get(), "SuppressHoles"));
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "SuppressHolesValue"), 8.0);
  EXPECT_FALSE(Switch(rule.Get(), "LogosSuppression"));
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "LogosMaxHeigthValue"), 0.0);
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "LogosMaxSizeValue"), 0.0);

  VyrSysPreferenceRepository* set = VyrSysPreferenceRepository::Create("VyrQelTopologyRuleTestSet");
  // The geometry size comes from the surface mesher rule's mesh size, not from a preference of the
  // topology rule: 12.5 replaces the fallback 7.0.
  set->WritePreference("VyrQelSurfaceMesherRuleMeshSizeValue", 12.5);
  // Switch preferences are integers, and 3 counts as on.
  set->WritePreference("VyrQelSurfaceTopologyRuleLogosSuppression", 3);
  // A stored 0 must win over the fallback, which is on.
  set->WritePreference("VyrQelSurfaceTopologyRuleSuppressHoles", 0);
  ASSERT_EQ(rule->InitializeFromSetting(set), S_OK);
  EXPECT_DOUBLE_EQ(Real(rule.Get(), "GeometrySizeValue"), 12.5);
  EXPECT_TRUE(Switch(rule.Get(), "LogosSuppression"));
  EXPECT_FALSE(Switch(rule.Get(), "SuppressHoles"));
}

TEST(TopologyRule, ChecksTheSizesThatItsSwitchesNeed)
{
  const VyrIQelRule_var rule = MakeTopologyRule();
  ASSERT_TRUE(rule);
  ASSERT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create("VyrQelTopologyRuleTestChecks")),
            S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);

  // A non-null start value, never dereferenced, shows that the check clears the error even when it
  // refuses a null rules set.
  VyrQelError* error = reinterpret_cast<VyrQelError*>(&rules);
  EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "");

  // This size is needed whatever the switches say. It is put back to 7.0 afterwards, or the checks
  // below would fail for it under the same key.
  Set(rule.Get(), "GeometrySizeValue", 0.0);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "RuleERR_0001");
  Set(rule.Get(), "GeometrySizeValue", 7.0);

  // A minimum size of 0 is refused only when simplification is asked for.
  Set(rule.Get(), "MinimumSizeValue", 0.0);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "RuleERR_0001");
  Set(rule.Get(), "GeometrySimplification", false);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "");

  // Hole suppression is on by default, so -1 is refused; once the switch is off the same -1 is
  // accepted.
  Set(rule.Get(), "SuppressHolesValue", -1.0);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "RuleERR_0001");
  Set(rule.Get(), "SuppressHoles", false);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "");

  // Logos: the height is checked before the size.
  Set(rule.Get(), "LogosSuppression", true);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "RuleERR_0001");
  Set(rule.Get(), "LogosMaxHeigthValue", 2.0);
  // The height is now 2.0 but the size is still its default 0.0, so the definition is refused
  // until both are positive.
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "RuleERR_0001");
  Set(rule.Get(), "LogosMaxSizeValue", 5.0);
  EXPECT_EQ(CheckedKey(rule.Get(), rules.Get()), "");
}
