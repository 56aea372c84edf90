// The flange recognition rule on a channel built in code: a 100 × 100 web with a 10 mm strip
// folded down along each of two opposite sides. Each strip is joined to the web along one side and
// free along the other three, so it is a flange; the web's free sides are two separate runs, so it
// is not. The rule's own steps run on the domains the fixture makes; its Execute runs on the
// channel built as a request builds it, since it asks its argument for the topology interface,
// which only the topology object itself answers.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrEQelTopRuleRecognizeFlange.h"
#include "VyrIQelRule.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kWeb = 100.0;
constexpr double kStrip = 10.0;

VyrBody_var Channel()
{
  return VyrBodyBuilder::PolygonSheets({
      {{0.0, 0.0, 0.0}, {kWeb, 0.0, 0.0}, {kWeb, kWeb, 0.0}, {0.0, kWeb, 0.0}},
      {{0.0, 0.0, -kStrip}, {kWeb, 0.0, -kStrip}, {kWeb, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {{0.0, kWeb, 0.0}, {kWeb, kWeb, 0.0}, {kWeb, kWeb, -kStrip}, {0.0, kWeb, -kStrip}},
  });
}

double Area(const VyrQelTopDomain& domain)
{
  double area = 0.0;
  for (int i = 0; i < domain.GetNumberOfFaces(1); ++i)
    area += domain.GetIemeFace(i)->GetArea();
  return area;
}

// The active domains whose area is the given one (within 0.1 %).
std::vector<VyrQelTopDomain*> DomainsOfArea(VyrQelTopManager& manager, double area)
{
  std::vector<VyrQelTopDomain*> found;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive() && std::abs(Area(*domain) - area) < 1e-3 * area)
      found.push_back(domain);
  return found;
}

struct FlangeRule
{
  FlangeRule()
  {
    VyrIQelRule* created = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFlanges", created), S_OK);
    owned = created;
    rule = dynamic_cast<VyrEQelTopRuleRecognizeFlange*>(created);
  }
  ~FlangeRule()
  {
    if (owned)
      owned->Release();
  }
  FlangeRule(const FlangeRule&) = delete;
  FlangeRule& operator=(const FlangeRule&) = delete;
  VyrIQelRule* owned = nullptr;
  VyrEQelTopRuleRecognizeFlange* rule = nullptr;
};
}  // namespace

TEST(FlangeRule, TheStripsOfAChannelAreFlangesAndItsWebIsNot)
{
  VyrTestBuiltTopology built(Channel(), /*meshSize=*/2.0);
  ASSERT_EQ(built.built, S_OK);
  const std::vector<VyrQelTopDomain*> strips = DomainsOfArea(built.Manager(), kWeb * kStrip);
  const std::vector<VyrQelTopDomain*> webs = DomainsOfArea(built.Manager(), kWeb * kWeb);
  ASSERT_EQ(strips.size(), 2u);
  ASSERT_EQ(webs.size(), 1u);

  FlangeRule flanges;
  ASSERT_NE(flanges.rule, nullptr);
  for (VyrQelTopDomain* strip : strips)
  {
    unsigned char flag = 0;
    EXPECT_EQ(flanges.rule->IsFlangeCandidate(strip, flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(flanges.rule->IsFlangeShape(&built.algorithms, strip, flag), S_OK);
    EXPECT_EQ(flag, 1);
  }
  unsigned char webFlag = 1;
  EXPECT_EQ(flanges.rule->IsFlangeCandidate(webs[0], webFlag), S_OK);
  EXPECT_EQ(webFlag, 0);

  // The rule registers one feature per strip, with the fixed width range.
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  int found = -1;
  EXPECT_EQ(flanges.rule->RecognizeFlanges(rules, &built.algorithms, VyrQelShapeFlange, found), S_OK);
  EXPECT_EQ(found, 2);
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, VyrQelShapeFlange);
  ASSERT_EQ(features.Size(), 2);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 2);
  std::vector<int> tags;
  for (VyrQelGeometricFeature* feature : features)
  {
    double widths[2] = {-1.0, -1.0};
    ASSERT_EQ(feature->GetNumberOfGeometricParameters(), 1);
    ASSERT_EQ(feature->GetGeometricParameter(0, widths), S_OK);
    EXPECT_EQ(widths[0], 0.0);
    EXPECT_EQ(widths[1], 20.0);
    VyrRawCollint first;
    VyrRawCollint second;
    ASSERT_EQ(feature->GetSupports(first, second, nullptr, 0), S_OK);
    ASSERT_EQ(first.Size(), 1);
    EXPECT_EQ(second.Size(), 0);
    tags.push_back(first[1]);
  }
  for (const VyrQelTopDomain* strip : strips)
    EXPECT_EQ(std::count(tags.begin(), tags.end(), static_cast<int>(strip->GetTag())), 1);

  // A second run finds its features there and adds none.
  int again = -1;
  EXPECT_EQ(flanges.rule->RecognizeFlanges(rules, &built.algorithms, VyrQelShapeFlange, again), S_OK);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 2);
}

TEST(FlangeRule, RefusesWhatItCannotWorkOn)
{
  VyrTestBuiltTopology built(Channel(), /*meshSize=*/2.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  built.topology.rules = rules;
  FlangeRule flanges;
  ASSERT_NE(flanges.rule, nullptr);
  VyrEQelTopRuleRecognizeFlange& rule = *flanges.rule;

  EXPECT_EQ(rule.Execute(nullptr, VyrQelRulePhaseOnRequest), E_UNEXPECTED);
  EXPECT_EQ(rule.Execute(&built.topology, VyrQelRulePhaseBeforeMesh), S_FALSE);
  rule.SetActivity(0);
  EXPECT_EQ(rule.Execute(&built.topology, VyrQelRulePhaseOnRequest), S_OK);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);

  int count = -1;
  EXPECT_EQ(rule.RecognizeFlanges(nullptr, &built.algorithms, VyrQelShapeFlange, count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rule.RecognizeFlanges(rules, nullptr, VyrQelShapeFlange, count), E_INVALIDARG);
  EXPECT_EQ(rule.RecognizeFlanges(rules, &built.algorithms, VyrQelShapeHole, count), E_INVALIDARG);

  unsigned char flag = 1;
  EXPECT_EQ(rule.IsFlangeCandidate(nullptr, flag), E_INVALIDARG);
  EXPECT_EQ(flag, 0);
  flag = 1;
  EXPECT_EQ(rule.IsFlangeShape(nullptr, built.Manager().GetFirstDomain(), flag), E_INVALIDARG);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(rule.IsFlangeShape(&built.algorithms, nullptr, flag), E_INVALIDARG);

  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(rule.SortFlangeDomains(none, 2.0), S_FALSE);
  EXPECT_EQ(rule.CreateFlangeGeometricFeature(nullptr, 1, 0.0, 20.0), E_FAIL);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);
}

TEST(FlangeRule, ExecuteRegistersOneFeaturePerStripOfTheBuiltChannel)
{
  BuiltPart part = BuiltPart::FromBody(Channel(), /*size=*/2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  const std::vector<VyrQelTopDomain*> strips = DomainsOfArea(*part.Manager(), kWeb * kStrip);
  ASSERT_EQ(strips.size(), 2u);
  FlangeRule flanges;
  ASSERT_NE(flanges.rule, nullptr);
  flanges.rule->SetActivity(1);

  EXPECT_EQ(flanges.rule->Execute(part.topology, VyrQelRulePhaseBeforeMesh), S_FALSE);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);
  for (const VyrQelRuleProcessPhase phase : {VyrQelRulePhaseOnRequest, VyrQelRulePhaseAfterMeshUpdate})
  {
    SCOPED_TRACE(static_cast<int>(phase));
    rules->ResetGeometricFeatures();
    EXPECT_EQ(flanges.rule->Execute(part.topology, phase), S_OK);
    VyrQelList<VyrQelGeometricFeature> features;
    rules->GetGeometricFeatures(features, VyrQelShapeFlange);
    ASSERT_EQ(features.Size(), 2);
    std::vector<int> tags;
    for (VyrQelGeometricFeature* feature : features)
    {
      VyrRawCollint first;
      VyrRawCollint second;
      ASSERT_EQ(feature->GetSupports(first, second, nullptr, 0), S_OK);
      ASSERT_EQ(first.Size(), 1);
      tags.push_back(first[1]);
    }
    for (const VyrQelTopDomain* strip : strips)
      EXPECT_EQ(std::count(tags.begin(), tags.end(), static_cast<int>(strip->GetTag())), 1);
    // Run again on the same set, the rule finds its features there and adds none.
    EXPECT_EQ(flanges.rule->Execute(part.topology, phase), S_OK);
    EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 2);
  }
  part.topology->SetRulesSet(nullptr);
}

// A strip cut off the channel's web by an edge across it, ten wide along the web's free side: its
// face is the web's, which it shares with the rest of the web, so its flatness is sampled along its
// edges; every sample is flat and it is a flange.
TEST(FlangeRule, AStripCutOffAFaceIsSampledAlongItsEdgesAndIsAFlangeWhenFlat)
{
  VyrTestBuiltTopology built(Channel(), /*meshSize=*/2.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  // The web's two shared sides, in z = 0 along x, cut at x = 10.
  const auto sharedSide = [&manager](double y) -> VyrQelTopEdge* {
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 2 && std::abs(edge->GetLengthOnTess() - kWeb) < 1e-6)
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        double a[3];
        double b[3];
        start->GetCurrentCoor(a);
        end->GetCurrentCoor(b);
        if (std::abs(a[1] - y) < 1e-6 && std::abs(b[1] - y) < 1e-6)
          return edge;
      }
    return nullptr;
  };
  VyrQelTopVertex* cuts[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopEdge* side = sharedSide(k == 0 ? 0.0 : kWeb);
    ASSERT_NE(side, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    double xyz[3];
    start->GetCurrentCoor(xyz);
    const double t = xyz[0] < 1.0 ? 0.1 : 0.9;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    int kind = 0;
    ASSERT_GE(built.modifier->CutEdgeOrBetter(side, t, 1e-3, cuts[k], pieces[0], pieces[1], kind), 0);
    ASSERT_NE(cuts[k], nullptr);
  }
  VyrQelListOfTopologicalObject created(1);
  VyrRawColl<double> through;
  for (double value : {10.0, 50.0, 0.0})
    through.Append(value);
  ASSERT_EQ(built.modifier->CreateEdgesFromVertices(cuts[0], cuts[1], nullptr, through, -1.0, created, nullptr), S_OK);
  ExpectTopologySound(manager);
  // The strip's domain: the active one whose free side is the web's at x = 0.
  VyrQelTopEdge* freeSide = ActiveEdgeBetween(manager, 0.0, 0.0, 0.0, kWeb);  // the only one in x = 0 along y
  ASSERT_NE(freeSide, nullptr);
  VyrQelListOfTopologicalObject domains(1);
  freeSide->GetConnected(VyrQelTopologicalDimension::Domain, domains, 1, 0);
  ASSERT_EQ(domains.Size(), 1);
  auto* strip = static_cast<VyrQelTopDomain*>(domains.GetAt(0));
  ASSERT_FALSE(strip->IsFacesEquivalent(0));

  FlangeRule flanges;
  ASSERT_NE(flanges.rule, nullptr);
  unsigned char flag = 0;
  EXPECT_EQ(flanges.rule->IsFlangeShape(&built.algorithms, strip, flag), S_OK);
  EXPECT_EQ(flag, 1);
}
