// The suppression rules on a replayed topology: the features that earlier suppressions recorded in
// the topology's stream come back into the rule set, once each, in the third phase.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Recorded
{
  VyrQelGeometricFeatureShape shape;
  std::vector<int> faces;  // the CAD faces the feature was taken off
};

// The features of the shape in the rule set.
std::vector<VyrQelGeometricFeature*> Registered(VyrQelRulesSet& rules, VyrQelGeometricFeatureShape shape)
{
  VyrQelList<VyrQelGeometricFeature> list;
  rules.GetGeometricFeatures(list, shape);
  std::vector<VyrQelGeometricFeature*> features;
  for (VyrQelGeometricFeature* feature : list)
    features.push_back(feature);
  return features;
}
}  // namespace

// Each rule takes back the records of its shapes that name CAD faces, with their value pairs and
// faces and nothing on the topology; a record without CAD faces, or of another shape, stays out, and
// a second run adds nothing.
TEST(SuppressionRecords, EachRuleTakesBackTheRecordsOfItsShapesOnce)
{
  struct Case
  {
    const char* lateType;
    int pairs;
    std::vector<Recorded> taken;
  };
  const Case cases[] = {
      {"VyrQelTopRuleSuppressLogo", 2, {{VyrQelShapeLogo, {11, 12}}}},
      {"VyrQelTopRuleSuppressFlangeHole", 2, {{VyrQelShapeFlangeHole, {21}}}},
      {"VyrQelTopRuleSuppress3DHole", 1, {{VyrQelShape3DHole, {31, 32, 33}}}},
      {"VyrQelTopSuppressBeadRule", 3, {{VyrQelShapeBead, {41, 42}}, {VyrQelShapeHalfBead, {43}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::Rectangle(30.0, 20.0), 5.0);
    ASSERT_EQ(part.built, S_OK);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    VyrQelTopModifier* modifier = part.Algorithms()->GetModifier();
    ASSERT_NE(modifier, nullptr);
    const VyrRawCollint none;
    const auto record = [&](VyrQelGeometricFeatureShape shape, const std::vector<int>& faces, double scale) {
      VyrRawCollint tags;
      for (const int face : faces)
        tags.Append(face);
      std::vector<double> values;
      for (int i = 0; i < 2 * c.pairs; ++i)
        values.push_back(scale * (i + 1));
      return modifier->CreateGeometricFeature(shape, c.pairs, values.data(), &none, &tags, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    for (const Recorded& taken : c.taken)
      ASSERT_NE(record(taken.shape, taken.faces, static_cast<double>(taken.faces[0])), nullptr);
    // Records that stay out: no CAD face, and a shape that no rule here takes.
    ASSERT_NE(record(c.taken[0].shape, {}, 1.0), nullptr);
    ASSERT_NE(record(VyrQelShapeDart, {51}, 1.0), nullptr);

    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(c.lateType, rule), S_OK);
    rules->AddRule(rule);
    rule->Release();
    for (int run = 1; run <= 2; ++run)
    {
      SCOPED_TRACE(run);
      EXPECT_EQ(rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(3)), S_OK);
      for (const Recorded& taken : c.taken)
      {
        const std::vector<VyrQelGeometricFeature*> features = Registered(*rules, taken.shape);
        ASSERT_EQ(features.size(), 1u);
        VyrRawCollint first;
        VyrRawCollint second;
        ASSERT_EQ(features[0]->GetSupports(first, second, nullptr, 0), S_OK);
        EXPECT_EQ(first.Size(), 0);
        ASSERT_EQ(second.Size(), static_cast<int>(taken.faces.size()));
        for (int k = 0; k < second.Size(); ++k)
          EXPECT_EQ(second[k + 1], taken.faces[static_cast<std::size_t>(k)]);
        ASSERT_EQ(features[0]->GetNumberOfGeometricParameters(), c.pairs);
        for (int i = 0; i < c.pairs; ++i)
        {
          double pair[2] = {0.0, 0.0};
          ASSERT_EQ(features[0]->GetGeometricParameter(i, pair), S_OK);
          EXPECT_DOUBLE_EQ(pair[0], taken.faces[0] * (2.0 * i + 1.0));
          EXPECT_DOUBLE_EQ(pair[1], taken.faces[0] * (2.0 * i + 2.0));
        }
      }
      EXPECT_TRUE(Registered(*rules, VyrQelShapeDart).empty());
    }
    ExpectTopologySound(*part.Manager());
    part.topology->SetRulesSet(nullptr);
  }
}
