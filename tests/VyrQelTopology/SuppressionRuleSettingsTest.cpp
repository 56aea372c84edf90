// The suppression rules' ranges: read from the user's preferences, each absent preference keeping
// its default, and shown as text, one interval per parameter.
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
struct RuleKind
{
  const char* lateType;
  const char* prefix;
  const char* parameters[2];
  int ranges;
  const char* labels[2];  // where each interval of the text opens
  const char* title;      // the short help's, before the text of the ranges
};

const RuleKind kKinds[] = {
    {"VyrQelTopRuleSuppressHole", "VyrQelTopRuleSuppressHole", {"Diameter", nullptr}, 1, {"[", nullptr},
     "Remove hole: Diameter="},
    {"VyrQelTopRuleSuppress3DHole", "VyrQelTopRuleSuppress3DHole", {"Diameter", nullptr}, 1, {"[", nullptr},
     "Remove hole: Diameter="},
    {"VyrQelTopRuleSuppressFlangeHole", "VyrQelTopRuleSuppressFlangeHole", {"Diameter", "Height"}, 2,
     {", diameter=[", ", height=["}, "Remove flange hole: "},
    {"VyrQelTopRuleSuppressOblongHole", "VyrQelTopRuleSuppressOblongHole", {"Length", "Width"}, 2,
     {"diameter=[", ", width=["}, "Remove Oblong hole: "},
    {"VyrQelTopSuppressBeadRule", "VyrQelTopSuppressBeadRule", {"Width", "Height"}, 2, {"width=[", ", height=["},
     "Remove bead: "},
};

// A rule of the late type with an empty selection.
VyrIQelRule* RuleWithSelection(const char* lateType)
{
  VyrIQelRule* rule = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule)) || !rule)
    return nullptr;
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  rule->SetSelection(selection.Get());
  return rule;
}

int Count(const std::string& text, const std::string& part)
{
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}
}  // namespace

TEST(SuppressionRuleSettings, EachRangeComesFromItsFourPreferencesOrItsDefaults)
{
  for (const RuleKind& kind : kKinds)
  {
    SCOPED_TRACE(kind.lateType);
    VyrIQelRule* rule = RuleWithSelection(kind.lateType);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);

    // Nothing set: both bounds set, from 0 to 10.
    const std::string prefix = kind.prefix;
    ASSERT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create((prefix + "TestEmpty").c_str())), S_OK);
    VyrQelFeatureSelection* selection = nullptr;
    ASSERT_EQ(rule->GetSelection(selection), S_OK);
    ASSERT_NE(selection, nullptr);
    for (int index = 0; index < kind.ranges; ++index)
    {
      unsigned char flags[2] = {0, 0};
      double values[2] = {-1.0, -1.0};
      ASSERT_EQ(selection->GetParameterRange(index, flags, values), S_OK);
      EXPECT_EQ(flags[0], 1);
      EXPECT_EQ(flags[1], 1);
      EXPECT_EQ(values[0], 0.0);
      EXPECT_EQ(values[1], 10.0);
    }

    // The last parameter: no lower bound, an upper bound of 3.5; the first keeps 2 to its default.
    VyrSysPreferenceRepository* set = VyrSysPreferenceRepository::Create((prefix + "TestSet").c_str());
    const std::string last = kind.parameters[kind.ranges - 1];
    set->WritePreference((prefix + "Min" + last).c_str(), 0);
    set->WritePreference((prefix + "Max" + last + "Value").c_str(), 3.5);
    if (kind.ranges == 2)
      set->WritePreference((prefix + "Min" + kind.parameters[0] + "Value").c_str(), 2.0);
    ASSERT_EQ(rule->InitializeFromSetting(set), S_OK);
    unsigned char flags[2] = {0, 0};
    double values[2] = {-1.0, -1.0};
    ASSERT_EQ(selection->GetParameterRange(kind.ranges - 1, flags, values), S_OK);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(values[1], 3.5);
    if (kind.ranges == 2)
    {
      ASSERT_EQ(selection->GetParameterRange(0, flags, values), S_OK);
      EXPECT_EQ(flags[0], 1);
      EXPECT_EQ(values[0], 2.0);
      EXPECT_EQ(values[1], 10.0);
    }

    // Shown: one interval a range, an absent bound as "-".
    VyrUnicodeString text;
    ASSERT_EQ(rule->DisplayText(text, nullptr), S_OK);
    const std::string shown = text.ConvertToChar();
    EXPECT_EQ(Count(shown, "["), kind.ranges) << shown;
    EXPECT_EQ(shown.find(kind.labels[0]), 0U) << shown;
    if (kind.ranges == 2)
    {
      EXPECT_NE(shown.find(kind.labels[1]), std::string::npos) << shown;
    }
    EXPECT_EQ(Count(shown, "-, "), 1) << shown;
    // The short help: the rule's title, then the same text.
    VyrUnicodeString help;
    ASSERT_EQ(rule->BuildShortHelp(help, nullptr), S_OK);
    EXPECT_EQ(std::string(help.ConvertToChar()), kind.title + shown);
    rule->Release();
  }
}
