// The mapped rule: a fresh rule holds its default layers, and its upgrade gives a fillet rule that
// carries over its layers (an imposed number of layers as the minimum, or both layer settings) and
// its feature selection retyped to the fillets.
#include "VyrEQelStMappedRule.h"
#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
constexpr int kFilletShape = 6;

VyrIQelRule_var MakeRule(const char* lateType)
{
  VyrIQelRule* made = nullptr;
  VyrQelRulesSetServicesPrivate::CreateRule(lateType, made);
  VyrIQelRule_var rule;
  rule.Attach(made);
  return rule;
}

std::optional<int> Read(VyrIQelRule* rule, const char* name)
{
  int count = 0;
  int value = 0;
  if (FAILED(rule->GetNumberOfValues(name, count)) || count < 1 ||
      FAILED(rule->GetParameter(name, 1, &value)))
    return std::nullopt;
  return value;
}
}  // namespace

TEST(MappedRule, AFreshRuleAsksTwoLayersAtLeastAndNoImposedNumber)
{
  const VyrIQelRule_var rule = MakeRule(VyrEQelStMappedRule::kLateType);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Read(rule, "NbMinLayers"), 2);
  EXPECT_EQ(Read(rule, "NbLayers"), 0);
  EXPECT_EQ(Read(rule, "Layers"), std::nullopt);
  EXPECT_GE(rule->GetParameterNumber("Criteria"), 0);
}

TEST(MappedRule, TheUpgradeCarriesTheLayersAndTheScopeToAFilletRule)
{
  if (!MakeRule(VyrEQelStMappedRule::kUpgradeLateType))
  {
    // Without a fillet rule there is nothing to upgrade to.
    const VyrIQelRule_var rule = MakeRule(VyrEQelStMappedRule::kLateType);
    ASSERT_TRUE(rule);
    auto* mapped = dynamic_cast<VyrEQelStMappedRule*>(rule->GetImpl());
    ASSERT_NE(mapped, nullptr);
    VyrIQelRule* upgraded = reinterpret_cast<VyrIQelRule*>(0x1);
    EXPECT_EQ(mapped->Upgrade(upgraded), E_FAIL);
    EXPECT_EQ(upgraded, nullptr);
    GTEST_SKIP() << "no fillet rule to upgrade to";
  }
  struct Case
  {
    const char* name;
    std::optional<int> layers;
    std::optional<int> minLayers;
    std::optional<int> nbLayers;
    bool selected;
    std::optional<int> expectedMin;  // what the fillet rule holds, null when the upgrade sets nothing
    std::optional<int> expectedLayers;
  };
  for (const Case& c :
       {Case{"three imposed layers", 3, 5, 4, true, 3, 0},
        Case{"imposed layers of zero", 0, 5, 4, false, std::nullopt, std::nullopt},
        Case{"minimum and imposed number", std::nullopt, 2, 4, true, 2, 4},
        Case{"no selection, the fresh imposed number", std::nullopt, 3, std::nullopt, false, 3, 0}})
  {
    SCOPED_TRACE(c.name);
    const VyrIQelRule_var rule = MakeRule(VyrEQelStMappedRule::kLateType);
    ASSERT_TRUE(rule);
    auto* mapped = dynamic_cast<VyrEQelStMappedRule*>(rule->GetImpl());
    ASSERT_NE(mapped, nullptr);
    // A fresh fillet rule's own values, which the upgrade leaves where it sets nothing.
    const VyrIQelRule_var fresh = MakeRule(VyrEQelStMappedRule::kUpgradeLateType);
    const std::optional<int> freshMin = Read(fresh, "NbMinLayers");
    const std::optional<int> freshLayers = Read(fresh, "NbLayers");

    if (c.layers)
      rule->SetParameter("Layers", 1, &*c.layers);
    if (c.minLayers)
      rule->SetParameter("NbMinLayers", 1, &*c.minLayers);
    if (c.nbLayers)
      rule->SetParameter("NbLayers", 1, &*c.nbLayers);
    VyrQelFeatureSelection* selection = nullptr;
    if (c.selected)
    {
      selection = new VyrQelFeatureSelection();
      selection->SetType(1);
      rule->SetSelection(selection);
      selection->Release();
    }

    VyrIQelRule* upgraded = nullptr;
    ASSERT_EQ(mapped->Upgrade(upgraded), S_OK);
    VyrIQelRule_var fillet;
    fillet.Attach(upgraded);
    ASSERT_TRUE(fillet);
    EXPECT_EQ(Read(fillet, "NbMinLayers"), c.expectedMin ? c.expectedMin : freshMin);
    EXPECT_EQ(Read(fillet, "NbLayers"), c.expectedLayers ? c.expectedLayers : freshLayers);
    VyrQelFeatureSelection* scope = nullptr;
    fillet->GetSelection(scope);
    if (c.selected)
    {
      ASSERT_NE(scope, nullptr);
      EXPECT_EQ(scope->GetType(), kFilletShape);
    }
    else
      EXPECT_EQ(scope, nullptr);
  }
}
