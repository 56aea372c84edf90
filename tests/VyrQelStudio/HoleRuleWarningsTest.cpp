// The warnings of the washer rules of round and oblong holes: a hole too small for the least
// number of edges around it, and rows too high for the hole or thinner than the least mesh size.
#include "VyrIQelRule.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrTestHoleRuleWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Key(VyrQelError* error)
{
  if (!error)
    return "";
  const std::string key = error->GetKey();
  error->Release();
  return key;
}
}  // namespace

TEST(HoleRuleWarnings, TheWasherRulesWarnOfHolesTooSmallAndRowsTooHighOrTooThin)
{
  VyrQelRulesSet_var sized = VyrTestLeastSizeRules(1.0);
  const VyrTestHoleRuleCase cases[] = {
      {"holes from 3", 3.0, 0, {}, ""},
      {"holes from 2", 2.0, 0, {}, "RuleERR_0003"},
      {"holes from 2 with sound rows", 2.0, 2, {2.5, 2.5}, "RuleERR_0003"},
      {"rows of 3 and 2.5 beside holes up to 10", 3.0, 2, {3.0, 2.5}, "RuleERR_0004"},
      {"holes from 2 with rows too high", 2.0, 2, {3.0, 2.5}, "RuleERR_0004"},
      {"a row of 0.5", 3.0, 2, {2.0, 0.5}, "RuleERR_0006"},
  };
  for (const char* type : {"VyrQelStMeshAroundHoleRule", "VyrQelStMeshAroundOblongHoleRule"})
  {
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(type) + ": " + c.name);
      VyrIQelRule* rule = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(type, rule), S_OK);
      auto* selection = new VyrQelFeatureSelection();
      const unsigned char flags[2] = {1, 1};
      const double range[2] = {c.smallest, 10.0};
      selection->SetParameterRange(0, flags, range);
      selection->SetParameterRange(1, flags, range);
      rule->SetSelection(selection);
      selection->Release();
      VyrTestSetHoleRows(rule, c);
      VyrQelError* error = nullptr;
      EXPECT_EQ(rule->CheckWarnings(sized, error, nullptr), S_OK);
      EXPECT_EQ(Key(error), c.key);
      rule->Release();
    }
  }
}
