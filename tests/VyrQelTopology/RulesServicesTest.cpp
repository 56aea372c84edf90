// The rule services of the topology over a rule set: recognition runs with their default rule,
// the values of the nodal deviation and mesh-around-hole rules, and the flange-hole scope.

#include "BuiltTopology.h"
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFillDictionary.h"
#include "VyrMathBox.h"
#include "VyrQelGeometricFeature.h"
#include "VyrRawCollint.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopRulesServices.h"
#include "VyrTestRulesTopology.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

// A meshing rule that works on features of a shape, and the specification rules read for values.
class VyrEQelTestMeshingRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTestMeshingRule)

public:
  VyrEQelTestMeshingRule()
  {
    SetParameterCount(7);
    AddParameterInfos(ParameterInfos(0), "MaxDeviationFromBoundary", VyrQelRuleParameterType::Length, false, true,
                      0, nullptr);
    AddParameterInfos(ParameterInfos(1), "MaxDeviationFromSurface", VyrQelRuleParameterType::Length, false, true,
                      0, nullptr);
    AddParameterInfos(ParameterInfos(2), "MaxDeviationFromConstraint", VyrQelRuleParameterType::Length, false,
                      true, 0, nullptr);
    // The rows of a washer around a hole.
    AddParameterInfos(ParameterInfos(3), "NbRows", VyrQelRuleParameterType::Integer, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(4), "Heigth1", VyrQelRuleParameterType::Length, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(5), "Heigth2", VyrQelRuleParameterType::Length, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(6), "Heigth3", VyrQelRuleParameterType::Length, false, false, 0, nullptr);
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestMeshingRule, VyrQelExtIRule, "VyrQelTestRulesServicesShapeRule",
                     "VyrQelStNodalDeviationRule", "VyrQelStMeshAroundHoleRule", "VyrQelStMeshFlangeHoleRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTestMeshingRule);

namespace
{
// Adds an active rule of a late type to the set, with a selection of a shape and, when given, a
// range of parameter 0 (a negative bound is left unset).
VyrIQelRule* AddRule(VyrQelRulesSet& rules, const char* lateType, int shape = 0, double minimum = -1.0,
                     double maximum = -1.0)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  rule->SetActivity(1);
  if (shape != 0)
  {
    VyrQelFeatureSelection_var selection;
    selection.Attach(new VyrQelFeatureSelection);
    selection->SetType(shape);
    const unsigned char flags[2] = {static_cast<unsigned char>(minimum >= 0.0),
                                    static_cast<unsigned char>(maximum >= 0.0)};
    const double range[2] = {minimum, maximum};
    selection->SetParameterRange(0, flags, range);
    rule->SetSelection(selection.Get());
  }
  rules.AddRule(rule);
  rule->Release();
  return rule;
}

VyrQelRulesSet_var NewRulesSet()
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  return rules;
}

struct RulesFixture
{
  VyrQelRulesSet_var rules = NewRulesSet();
  VyrTestRulesTopology topology{rules.Get()};
  VyrQelList<VyrIQelRule> found;
  int failures = -1;
};
}  // namespace

TEST(RulesServices, RecognitionRunsTheRulesOfTheSetElseTheDefaultOnceForRulesOnItsFeatures)
{
  {
    // Neither a recognition rule nor a rule on 3D holes: nothing runs.
    RulesFixture set;
    EXPECT_EQ(VyrQelTopRulesServices::Execute3DHoleRules(&set.topology, VyrQelRuleProcessPhase(2), set.found,
                                                        set.failures),
              S_OK);
    EXPECT_EQ(set.found.Size(), 0);
    EXPECT_EQ(set.failures, 0);

    // A meshing rule on 3D holes (shape 7): the volatile recognition is made and run once, and is
    // not kept; on this topology without algorithm layer it fails, and a default run's failure is
    // not counted.
    AddRule(*set.rules, "VyrQelTestRulesServicesShapeRule", 7);
    EXPECT_EQ(VyrQelTopRulesServices::Execute3DHoleRules(&set.topology, VyrQelRuleProcessPhase(2), set.found,
                                                        set.failures),
              S_OK);
    EXPECT_EQ(set.found.Size(), 0);
    EXPECT_EQ(set.failures, 0);

    // Beads look at shapes 3 and 2; a rule on 7 is none of theirs.
    EXPECT_EQ(VyrQelTopRulesServices::ExecuteBeadRules(&set.topology, VyrQelRuleProcessPhase(1), set.found,
                                                      set.failures),
              S_OK);
    EXPECT_EQ(set.found.Size(), 0);
    // A rule on half beads (shape 2): the default bead recognition runs once and is not kept; on
    // this topology without algorithm layer the bead rule finds nothing, and a default run's
    // failure is not counted.
    AddRule(*set.rules, "VyrQelTestRulesServicesShapeRule", 2);
    EXPECT_EQ(VyrQelTopRulesServices::ExecuteBeadRules(&set.topology, VyrQelRuleProcessPhase(2), set.found,
                                                      set.failures),
              S_OK);
    EXPECT_EQ(set.found.Size(), 0);
    EXPECT_EQ(set.failures, 0);
  }
  {
    // Recognition rules of the set run in order and stay in the list; failures are counted only.
    RulesFixture set;
    VyrIQelRule* first = AddRule(*set.rules, "VyrQelTopRuleRecognize3DHole_Volatile");
    VyrIQelRule* second = AddRule(*set.rules, "VyrQelTopRuleRecognize3DHole");
    AddRule(*set.rules, "VyrQelTestRulesServicesShapeRule", 7);
    // Phase 1 is none of the rule's: each answers S_FALSE, no failure.
    EXPECT_EQ(VyrQelTopRulesServices::Execute3DHoleRules(&set.topology, VyrQelRuleProcessPhase(1), set.found,
                                                        set.failures),
              S_OK);
    ASSERT_EQ(set.found.Size(), 2);
    EXPECT_EQ(set.found[0], second);  // the types are queried in the table's order
    EXPECT_EQ(set.found[1], first);
    EXPECT_EQ(set.failures, 0);

    // In phase 2 each fails on a topology without algorithm layer, and each failure is counted.
    EXPECT_EQ(VyrQelTopRulesServices::Execute3DHoleRules(&set.topology, VyrQelRuleProcessPhase(2), set.found,
                                                        set.failures),
              S_OK);
    EXPECT_EQ(set.found.Size(), 2);
    EXPECT_EQ(set.failures, 2);

    // An inactive rule is not found; the default runs instead, its failure not counted.
    first->SetActivity(0);
    second->SetActivity(0);
    EXPECT_EQ(VyrQelTopRulesServices::Execute3DHoleRules(&set.topology, VyrQelRuleProcessPhase(2), set.found,
                                                        set.failures),
              S_OK);
    EXPECT_EQ(set.found.Size(), 0);
    EXPECT_EQ(set.failures, 0);
  }
}

TEST(RulesServices, RecognitionAndLookupsRefuseAMissingTopologyOrRuleSet)
{
  VyrTestRulesTopology withoutRules(nullptr);
  VyrQelList<VyrIQelRule> found;
  int failures = -1;
  using Run = HRESULT (*)(VyrIQelTopology*, VyrQelRuleProcessPhase, VyrQelList<VyrIQelRule>&, int&);
  for (const Run run : {&VyrQelTopRulesServices::Execute3DHoleRules, &VyrQelTopRulesServices::ExecuteBeadRules,
                        &VyrQelTopRulesServices::ExecuteDartRules, &VyrQelTopRulesServices::ExecuteFilletRibRules,
                        &VyrQelTopRulesServices::ExecuteFlangeHoleRules})
  {
    failures = -1;
    EXPECT_EQ(run(nullptr, VyrQelRuleProcessPhase(1), found, failures), E_FAIL);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(run(&withoutRules, VyrQelRuleProcessPhase(1), found, failures), E_FAIL);
  }

  double value = 3.0;
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxNodeDisplacementValue(nullptr, value), E_INVALIDARG);
  EXPECT_EQ(value, -1.0);
  value = 3.0;
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxDeviationFromSurfaceValue(&withoutRules, value), S_OK);
  EXPECT_EQ(value, -1.0);
  unsigned char hasRule = 1;
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(nullptr, value, hasRule), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(&withoutRules, value, hasRule), E_FAIL);
  EXPECT_EQ(hasRule, 0);

  VyrQelListOfTopologicalObject objects(1);
  EXPECT_EQ(VyrQelTopRulesServices::GetDomainsFromFilletRibs(nullptr, objects), E_FAIL);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  EXPECT_EQ(VyrQelTopRulesServices::GetArrayOfFlangeHole(nullptr, rules.Get(), found, objects), E_FAIL);
  EXPECT_EQ(found.Size(), 0);
}

TEST(RulesServices, NodalDeviationsAreReadOnlyWhenTheRuleSwitchesThemOn)
{
  RulesFixture set;
  double value = 0.0;
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxDeviationFromBoundaryValue(&set.topology, value), S_OK);
  EXPECT_EQ(value, -1.0);  // no nodal deviation rule

  VyrIQelRule* rule = AddRule(*set.rules, "VyrQelStNodalDeviationRule");
  const double boundary = 0.25;
  const double constraint = 1.5;
  rule->SetParameter("MaxDeviationFromBoundary", 1, &boundary);
  rule->SetParameter("MaxDeviationFromConstraint", 1, &constraint);
  rule->SetSwitchPosition("MaxDeviationFromBoundary", 1);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxDeviationFromBoundaryValue(&set.topology, value), S_OK);
  EXPECT_EQ(value, boundary);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxNodeDisplacementValue(&set.topology, value), S_OK);
  EXPECT_EQ(value, -1.0);  // a value, but switched off
  rule->SetSwitchPosition("MaxDeviationFromConstraint", 1);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxNodeDisplacementValue(&set.topology, value), S_OK);
  EXPECT_EQ(value, constraint);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxDeviationFromSurfaceValue(&set.topology, value), S_OK);
  EXPECT_EQ(value, -1.0);
}

TEST(RulesServices, MeshAroundHoleTakesTheLargestUpperBoundAndNoBoundIsUnlimited)
{
  RulesFixture set;
  double value = -5.0;
  unsigned char found = 1;
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(&set.topology, value, found), S_OK);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(found, 0);

  AddRule(*set.rules, "VyrQelStMeshAroundHoleRule", 1, 1.0, 3.0);
  AddRule(*set.rules, "VyrQelStMeshAroundHoleRule", 1, 2.0, 5.0);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(&set.topology, value, found), S_OK);
  EXPECT_EQ(value, 5.0);
  EXPECT_EQ(found, 1);

  AddRule(*set.rules, "VyrQelStMeshAroundHoleRule", 1, 4.0);
  EXPECT_EQ(VyrQelTopRulesServices::GetMaxMeshAroundHoleValue(&set.topology, value, found), S_OK);
  EXPECT_EQ(value, std::numeric_limits<double>::max());
}

TEST(RulesServices, FlangeHoleScopeIsTheOpenRangeOfOneRule)
{
  RulesFixture set;
  VyrQelList<VyrIQelRule> rules;
  rules.Append(AddRule(*set.rules, "VyrQelStMeshFlangeHoleRule", 9, 2.0, 10.0));
  const struct
  {
    double value;
    unsigned char inside;
  } bounded[] = {{5.0, 1}, {2.0, 0}, {10.0, 0}, {1.0, 0}, {-5.0, 0}};
  for (const auto& [value, inside] : bounded)
    EXPECT_EQ(VyrQelTopRulesServices::IsInFlangeHoleScope(rules, value), inside) << value;

  rules.Append(AddRule(*set.rules, "VyrQelStMeshFlangeHoleRule", 9));
  EXPECT_EQ(VyrQelTopRulesServices::IsInFlangeHoleScope(rules, 1e9), 1);
  EXPECT_EQ(VyrQelTopRulesServices::IsInFlangeHoleScope(rules, 1.0), 1);
  EXPECT_EQ(VyrQelTopRulesServices::IsInFlangeHoleScope(rules, -1.0), 0);
}

// On a plate of two squares, the free edges of the flange-hole features: a feature on the right
// square's face (a tag of 0 and an edge's passed over) gives the right square's three free sides; one
// on the right square's domain gives the same three once more, and the left face named after the
// domain is not read. The side the squares share is never free. Without a flange-hole rule nothing
// is gathered.
TEST(RulesServices, TheFlangeHoleFeaturesGiveTheFreeEdgesOfTheirFaces)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* shared = LastSharedEdge(manager);
  ASSERT_NE(shared, nullptr);
  const auto domainOn = [&manager](double x) -> VyrQelTopDomain* {
    for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    {
      VyrMathBox box;
      domain->Get3DBoundingBox(box, 0.0);
      if (domain->IsActive() && box.GetLow()[0] < x && x < box.GetHigh()[0])
        return domain;
    }
    return nullptr;
  };
  VyrQelTopDomain* left = domainOn(10.0);
  VyrQelTopDomain* right = domainOn(50.0);
  ASSERT_TRUE(left && right && left != right);
  const int leftFace = static_cast<int>(left->GetIemeFace(0)->GetTag());
  const int rightFace = static_cast<int>(right->GetIemeFace(0)->GetTag());

  VyrQelRulesSet_var rules = NewRulesSet();
  const auto addFeature = [&rules](std::initializer_list<int> tags) {
    VyrQelGeometricFeature* feature = new VyrQelGeometricFeature();
    feature->SetShape(9);
    VyrRawCollint first;
    for (int tag : tags)
      first.Append(tag);
    feature->SetSupports(first, VyrRawCollint(), nullptr, 0);
    rules->AddGeometricFeature(feature);
    feature->Release();
  };
  addFeature({0, static_cast<int>(shared->GetTag()), rightFace});
  addFeature({static_cast<int>(right->GetTag()), leftFace});

  VyrQelList<VyrIQelRule> found;
  VyrQelListOfTopologicalObject edges(1);
  ASSERT_EQ(VyrQelTopRulesServices::GetArrayOfFlangeHole(&plate.algorithms, rules.Get(), found, edges), S_OK);
  EXPECT_EQ(found.Size(), 0);
  EXPECT_EQ(edges.Size(), 0);

  AddRule(*rules, "VyrQelStMeshFlangeHoleRule", 9);
  ASSERT_EQ(VyrQelTopRulesServices::GetArrayOfFlangeHole(&plate.algorithms, rules.Get(), found, edges), S_OK);
  EXPECT_EQ(found.Size(), 1);
  EXPECT_EQ(edges.Size(), 3);
  EXPECT_FALSE(edges.Contains(shared));
  double length = 0.0;
  for (VyrQelTopologicalObject* edge : edges)
  {
    EXPECT_TRUE(static_cast<VyrQelTopEdge*>(edge)->IsFree());
    length += static_cast<VyrQelTopEdge*>(edge)->GetLengthOnTess();
  }
  EXPECT_NEAR(length, 3 * 30.0, 1e-6);
}

// The domains that carry fillet-rib features, each once in a unique list; a feature on an edge, a
// feature without support and a feature of another shape give none.
TEST(RulesServices, TheDomainsOfFilletRibFeaturesAreListedOnce)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_TRUE(SUCCEEDED(part.built) && part.Manager());
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
    domains.push_back(domain);
  ASSERT_EQ(domains.size(), 2u);
  VyrQelTopEdge* edge = part.Manager()->GetFirstEdge();
  ASSERT_NE(edge, nullptr);
  const auto add = [&rules](VyrQelGeometricFeatureShape shape, std::initializer_list<unsigned> supports) {
    VyrQelGeometricFeature_var feature;
    feature.Attach(new VyrQelGeometricFeature());
    feature->SetShape(shape);
    VyrRawCollint tags;
    for (const unsigned tag : supports)
      tags.Append(static_cast<int>(tag));
    ASSERT_EQ(feature->SetSupports(tags, VyrRawCollint(), nullptr, 0), S_OK);
    ASSERT_EQ(rules->AddGeometricFeature(feature.Get()), S_OK);
  };
  add(VyrQelShapeFilletRib, {domains[1]->GetTag()});
  add(VyrQelShapeFilletRib, {edge->GetTag()});
  add(VyrQelShapeFilletRib, {});
  add(VyrQelShapeBead, {domains[0]->GetTag()});
  add(VyrQelShapeFilletRib, {domains[1]->GetTag(), domains[0]->GetTag()});
  add(VyrQelShapeFilletRib, {domains[0]->GetTag()});

  VyrQelListOfTopologicalObject found(1);
  ASSERT_EQ(VyrQelTopRulesServices::GetDomainsFromFilletRibs(part.Algorithms(), found), S_OK);
  ASSERT_EQ(found.Size(), 2);
  EXPECT_EQ(found.GetAt(0), domains[1]);
  EXPECT_EQ(found.GetAt(1), domains[0]);
  part.topology->SetRulesSet(nullptr);
}
