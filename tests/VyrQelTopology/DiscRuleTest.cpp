// The disc recognition rule on a plate with a disc set into it: the disc is a domain of one circular
// contour, the plate around it has two contours and is no disc.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
int DiscFeaturesOn(VyrQelRulesSet& rules, const VyrQelTopDomain& domain)
{
  VyrQelList<VyrQelGeometricFeature> features;
  rules.GetGeometricFeatures(features, VyrQelShapeDisc);
  int found = 0;
  for (VyrQelGeometricFeature* feature : features)
  {
    VyrRawCollint tags;
    VyrRawCollint second;
    if (feature && SUCCEEDED(feature->GetSupports(tags, second, nullptr, 0)) && tags.Size() == 1 &&
        tags[1] == static_cast<int>(domain.GetTag()))
      ++found;
  }
  return found;
}
}  // namespace

// The plate with its disc built, the disc domain found, an empty rule set on the topology and the
// disc rule made.
class DiscRule : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(part.built, S_OK);
    for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive() && domain->HasMonoContourActive())
        disc = domain;
    ASSERT_NE(disc, nullptr);
    rules.Attach(new VyrQelRulesSet());
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeDisc", rule), S_OK);
  }
  void TearDown() override
  {
    if (part.topology)
      part.topology->SetRulesSet(nullptr);
    if (rule)
      rule->Release();
  }

  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithDiscGrid(1, 40.0, 20.0), 5.0);
  VyrQelTopDomain* disc = nullptr;
  VyrQelRulesSet_var rules;
  VyrIQelRule* rule = nullptr;
};

// A vertex lying alone inside the disc (one of the domain's parents) keeps it from being a disc.
TEST_F(DiscRule, ADiscIsRegisteredUnlessAnIsolatedVertexLiesInIt)
{

  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  EXPECT_EQ(DiscFeaturesOn(*rules, *disc), 1);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 1);

  VyrQelTopVertex* vertex = part.Manager()->GetFirstVertex();
  ASSERT_NE(vertex, nullptr);
  disc->AddIsolatedVertex(vertex);
  ASSERT_EQ(disc->ContainsIsolatedVertices(0), 1);
  rules->ResetGeometricFeatures();
  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);

  disc->RemoveIsolatedVertex(vertex);
}

// A domain on which the rule set already holds a feature (another rule's, or one of an earlier run
// of this rule) gets no disc feature beside it.
TEST_F(DiscRule, ADomainThatAlreadyHasAFeatureIsLeftToIt)
{

  // Run twice on the same rule set: the second run finds the first one's feature.
  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  EXPECT_EQ(DiscFeaturesOn(*rules, *disc), 1);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 1);

  // A feature of another shape on the domain alone.
  rules->ResetGeometricFeatures();
  VyrQelGeometricFeature_var bead;
  bead.Attach(new VyrQelGeometricFeature());
  bead->SetShape(VyrQelShapeBead);
  VyrRawCollint tags;
  tags.Append(static_cast<int>(disc->GetTag()));
  ASSERT_EQ(bead->SetSupports(tags, VyrRawCollint(), nullptr, 0), S_OK);
  ASSERT_EQ(rules->AddGeometricFeature(bead.Get()), S_OK);
  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  EXPECT_EQ(DiscFeaturesOn(*rules, *disc), 0);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 1);

}

// A later run (a replay, or the next phase after the rule set's features were reset) finds the disc
// recorded by the first: it registers the disc again and records nothing more.
TEST_F(DiscRule, ALaterRunTakesTheRecordedDiscAndRecordsNoOther)
{
  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  VyrQelList<VyrQelGeometricFeature> recorded;
  part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeDisc, recorded);
  ASSERT_EQ(recorded.Size(), 1);
  const std::uint32_t records = part.Manager()->GetOperatorManager()->GetRecordCount();
  rules->ResetGeometricFeatures();
  EXPECT_EQ(rule->Execute(part.topology, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  EXPECT_EQ(DiscFeaturesOn(*rules, *disc), 1);
  EXPECT_EQ(part.Manager()->GetOperatorManager()->GetRecordCount(), records);
  recorded.RemoveAll();
  part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeDisc, recorded);
  EXPECT_EQ(recorded.Size(), 1);
}
