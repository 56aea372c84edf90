// The fillet removal rule on the L-bracket, whose one bend is marked as a fillet to remove: the
// rule registers one feature on the bend's faces with the middles of its two ranges.
#include "MadePart.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrObject.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <cfloat>
#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr int kFilletToRemoveShape = 16;

// The bend of the L-bracket as a fillet to remove; its faces' stream numbers.
VyrRawCollint MarkTheBend(BuiltPart& part)
{
  VyrRawCollint tags;
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  if (fillets.size() != 1)
    return tags;
  VyrQelTopFeature* feature = part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeFilletToRemove);
  if (!feature || !feature->GetBaseSkin())
    return tags;
  for (int i = 0; i < fillets.front()->GetNbFaces(); ++i)
    if (VyrQelTopFace* face = fillets.front()->GetFace(i))
    {
      feature->GetBaseSkin()->AddFace(face);
      tags.Append(static_cast<int>(face->GetTag()));
    }
  return tags;
}
}  // namespace

TEST(FilletRemovalRule, TheBendGetsOneFeatureWithTheMiddlesOfTheRanges)
{
  const auto phase = [](int n) { return static_cast<VyrQelRuleProcessPhase>(n); };
  struct Case
  {
    const char* name;
    RemovalRange first, second;
    int features;
    double middle0, middle1;
  };
  const double size = 2.0;
  const Case cases[] = {
      // The ranges that the mesher's default rule gives: [0, 5 s] and [0, 4.001].
      {"default ranges", {true, true, 0.0, 5.0 * size}, {true, true, 0.0, 4.001}, 1, 2.5 * size, 2.0005},
      // No upper bound: the largest finite double stands for it.
      {"lower bound only", {true, false, 1.0, 0.0}, {true, true, 0.0, 2.0}, 1, 0.5 + 0.5 * DBL_MAX, 1.0},
      {"no bound", {false, false, 0.0, 0.0}, {false, false, 0.0, 0.0}, 0, 0.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltPart part("l-bracket.step", size);
    ASSERT_TRUE(SUCCEEDED(part.built));
    const VyrRawCollint tags = MarkTheBend(part);
    ASSERT_GT(tags.Size(), 0);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    VyrIQelRule* rule = AddRemovalRule(*rules, c.first, c.second);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);

    EXPECT_EQ(rule->Execute(nullptr, phase(2)), E_UNEXPECTED);
    EXPECT_EQ(rule->Execute(part.topology, phase(1)), S_FALSE);
    EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);
    EXPECT_EQ(rule->Execute(part.topology, phase(2)), S_OK);
    VyrQelList<VyrQelGeometricFeature> found;
    rules->GetGeometricFeatures(found, kFilletToRemoveShape);
    ASSERT_EQ(found.Size(), c.features);
    if (c.features == 1)
    {
      const VyrQelGeometricFeature* feature = found[0];
      double pair[2] = {0.0, 0.0};
      ASSERT_EQ(feature->GetGeometricParameter(0, pair), S_OK);
      EXPECT_DOUBLE_EQ(pair[0], c.middle0);
      EXPECT_DOUBLE_EQ(pair[1], c.middle0);
      ASSERT_EQ(feature->GetGeometricParameter(1, pair), S_OK);
      EXPECT_DOUBLE_EQ(pair[0], c.middle1);
      EXPECT_DOUBLE_EQ(pair[1], c.middle1);
      VyrRawCollint first;
      VyrRawCollint second;
      ASSERT_EQ(feature->GetSupports(first, second, nullptr, 0), S_OK);
      EXPECT_EQ(first.Size(), tags.Size());
      EXPECT_EQ(second.Size(), 0);
    }
    ExpectTopologySound(*part.Manager());
    part.topology->SetRulesSet(nullptr);
  }
}

// A bend whose domain already carries a feature of the rule set is another rule's: nothing is added.
TEST(FilletRemovalRule, ADomainThatCarriesAFeatureIsLeftToItsRule)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const VyrRawCollint tags = MarkTheBend(part);
  ASSERT_GT(tags.Size(), 0);
  const auto* face = static_cast<const VyrQelTopFace*>(part.Manager()->GetObjectFromStreamNumber(static_cast<unsigned>(tags[1])));
  ASSERT_TRUE(face && face->GetNumberOfDomain() > 0);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  VyrIQelRule* rule = AddRemovalRule(*rules, {true, true, 0.0, 10.0}, {true, true, 0.0, 4.001});
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrRawCollint domain;
  domain.Append(static_cast<int>(face->GetIemeDomain(0)->GetTag()));
  auto* other = new VyrQelGeometricFeature();
  other->SetShape(VyrQelShapeRectangle);
  other->SetSupports(domain, VyrRawCollint(), nullptr, 0);
  ASSERT_EQ(rules->AddGeometricFeature(other), S_OK);
  other->Release();
  EXPECT_EQ(rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(2)), S_OK);
  VyrQelList<VyrQelGeometricFeature> found;
  rules->GetGeometricFeatures(found, kFilletToRemoveShape);
  EXPECT_EQ(found.Size(), 0);
  part.topology->SetRulesSet(nullptr);
}

// A fillet to remove answers to the active fillet suppression rules of its topology's rule set, and
// is in their scope when there is one; without a rule set it has none to give.
TEST(FilletRemovalRule, AFilletToRemoveAnswersToTheActiveSuppressionRules)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  ASSERT_GT(MarkTheBend(part).Size(), 0);
  VyrQelTopFeature* feature =
      part.Algorithms()->GetFeatureManager()->GetFirstFeature(VyrQelTopFeatureTypeFilletToRemove);
  ASSERT_NE(feature, nullptr);
  VyrQelList<VyrIQelRule> found;
  EXPECT_EQ(feature->GetRules(found), E_FAIL);

  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  ASSERT_EQ(feature->GetRules(found), S_OK);
  EXPECT_EQ(found.Size(), 0);
  EXPECT_EQ(feature->IsInScope(found), 0);

  const RemovalRange any{false, false, 0.0, 0.0};
  VyrIQelRule* active = AddRemovalRule(*rules, any, any);
  VyrIQelRule* inactive = AddRemovalRule(*rules, any, any);
  ASSERT_TRUE(active && inactive);
  inactive->SetActivity(0);
  ASSERT_EQ(feature->GetRules(found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[0], active);
  EXPECT_EQ(feature->IsInScope(found), 1);

  const std::string dump = VyrTestPrinted([&] { feature->Dump(); });
  const std::string head =
      " \n******* Dump Fillet to remove = " + std::to_string(feature->GetTag()) + "  ***********\n";
  EXPECT_EQ(dump.rfind(head, 0), 0u) << dump;
  const std::string tail = " ****** Fin Dump Fillet to remove  ********\n";
  EXPECT_EQ(dump.compare(dump.size() - tail.size(), tail.size(), tail), 0) << dump;
  part.topology->SetRulesSet(nullptr);
}

// The recognition of fillets to remove takes the L-bracket's bend under a removal rule of wide
// ranges, and leaves it to a bead that holds the bend and that a bead rule takes.
TEST(FilletRemovalRule, TheBendIsRemovedUnlessAFeatureOfAnotherRuleHoldsIt)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  features.DeleteAllFeatures();
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  ASSERT_NE(AddRemovalRule(*rules, {true, true, 0.0, 1e6}, {true, true, 0.0, 1e6}), nullptr);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::FilletToRemove)),
            S_OK);

  ASSERT_EQ(driver.ComputeFilletsToRemove(), S_OK);
  ASSERT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeFilletToRemove), 1);
  const VyrQelTopFeature* removed = features.GetFirstFeature(VyrQelTopFeatureTypeFilletToRemove);
  EXPECT_EQ(removed->GetBaseSkin()->GetNbFaces(), fillets.front()->GetNbFaces());
  for (int i = 0; i < fillets.front()->GetNbFaces(); ++i)
    EXPECT_EQ(removed->IsIn(fillets.front()->GetFace(i)), 1);

  features.DeleteAllFeatures();
  VyrQelTopFeature* bead = features.CreateFeature(VyrQelTopFeatureTypeBead);
  ASSERT_TRUE(bead);
  for (int i = 0; i < fillets.front()->GetNbFaces(); ++i)
    bead->GetBaseSkin()->AddFace(fillets.front()->GetFace(i));
  AddBeadRule(*rules);
  VyrQelList<VyrIQelRule> beadRules;
  ASSERT_EQ(bead->GetRules(beadRules), S_OK);
  ASSERT_EQ(bead->IsInScope(beadRules), 1);
  ASSERT_EQ(driver.ComputeFilletsToRemove(), S_OK);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeFilletToRemove), 0);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeBead), 1);
  part.topology->SetRulesSet(nullptr);
}

// A topology replayed from its stream has no fillet to remove: the rule registers the features from
// the records the first run wrote, on the same faces and with the same middles, and writes no new
// record. A record of another shape on the faces keeps the rule off them.
TEST(FilletRemovalRule, AReplayRegistersTheRecordedFeaturesAndARecordOfAnotherShapeKeepsTheFacesOut)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const VyrRawCollint tags = MarkTheBend(part);
  ASSERT_GT(tags.Size(), 0);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  VyrIQelRule* rule = AddRemovalRule(*rules, {true, true, 0.0, 10.0}, {true, true, 0.0, 4.001});
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  const auto phase = [](int n) { return static_cast<VyrQelRuleProcessPhase>(n); };
  const auto registered = [&rules] {
    VyrQelList<VyrQelGeometricFeature> found;
    rules->GetGeometricFeatures(found, kFilletToRemoveShape);
    return found;
  };
  const auto recorded = [&part] {
    VyrQelList<VyrQelGeometricFeature> found;
    part.Manager()->GetStreamedGeometricFeatures(static_cast<VyrQelGeometricFeatureShape>(kFilletToRemoveShape),
                                                 found);
    return found;
  };

  ASSERT_EQ(rule->Execute(part.topology, phase(2)), S_OK);
  ASSERT_EQ(registered().Size(), 1);
  ASSERT_EQ(recorded().Size(), 1);

  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  VyrQelTopFeature* first = features->GetFirstFeature(VyrQelTopFeatureTypeFilletToRemove);
  ASSERT_EQ(features->DeleteAll(first), S_OK);
  ASSERT_EQ(features->GetFirstFeature(VyrQelTopFeatureTypeFilletToRemove), nullptr);
  rules->ResetGeometricFeatures();
  ASSERT_EQ(rule->Execute(part.topology, phase(3)), S_OK);
  const VyrQelList<VyrQelGeometricFeature> again = registered();
  ASSERT_EQ(again.Size(), 1);
  EXPECT_EQ(recorded().Size(), 1);
  VyrRawCollint supports;
  VyrRawCollint second;
  ASSERT_EQ(again[0]->GetSupports(supports, second, nullptr, 0), S_OK);
  ASSERT_EQ(supports.Size(), tags.Size());
  for (int i = 1; i <= tags.Size(); ++i)
    EXPECT_EQ(supports[i], tags[i]);
  double pair[2] = {0.0, 0.0};
  ASSERT_EQ(again[0]->GetGeometricParameter(0, pair), S_OK);
  EXPECT_DOUBLE_EQ(pair[0], 5.0);
  ASSERT_EQ(again[0]->GetGeometricParameter(1, pair), S_OK);
  EXPECT_DOUBLE_EQ(pair[0], 2.0005);

  // The fillet marked again, its faces' record read as that of a rectangle.
  ASSERT_GT(MarkTheBend(part).Size(), 0);
  recorded()[0]->SetShape(VyrQelShapeRectangle);
  rules->ResetGeometricFeatures();
  EXPECT_EQ(rule->Execute(part.topology, phase(2)), S_OK);
  EXPECT_EQ(registered().Size(), 0);
  part.topology->SetRulesSet(nullptr);
}
