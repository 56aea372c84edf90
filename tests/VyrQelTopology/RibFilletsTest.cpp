// Rib fillets: the modeller's ribbon finder on a rounded rib, the checks of the services, the
// rib domain found again from the streamed features of a replayed topology, and the recognition
// rule that gives such a domain its feature.
#include "MadePart.h"
#include "VyrTestMeshPart.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrIPvqFilletRibbonAroundRibFinder.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrIQelRule.h"
#include "VyrMathBox.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrRawColl.h"
#include "VyrSurface.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::vector<VyrQelTopDomain*> Domains(const VyrQelTopManager& manager)
{
  std::vector<VyrQelTopDomain*> domains;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
    if (domain->IsActive() > 0)
      domains.push_back(domain);
  return domains;
}
}  // namespace

// The half cylinder of a rounded rib is tangent to both walls: a bi-tangent ribbon face. A flat
// sheet has no ribbon.
TEST(RibFinder, FindsTheRoundedTopOfARibAndNothingOnAFlatSheet)
{
  VyrBody_var rib = VyrBodyBuilder::RoundedRib(20.0, 40.0, 5.0);
  std::unique_ptr<VyrIPvqFilletRibbonAroundRibFinder> finder(
      VyrPvqCreateFilletRibbonAroundRibFinder(rib->GetFactory(), nullptr, rib.operator->()));
  ASSERT_TRUE(finder);
  finder->Run();
  VyrListPtrVyrCell tri;
  VyrListPtrVyrCell bi;
  VyrListPtrVyrCell other;
  finder->GetTriTangentFaces(tri);
  finder->GetBiTangentFaces(bi);
  finder->GetOtherFaces(other);
  EXPECT_EQ(tri.Size(), 0);
  ASSERT_EQ(bi.Size(), 1);
  EXPECT_EQ(other.Size(), 0);
  const VyrSurface* surface = static_cast<VyrFace*>(bi[1])->GetSurface();
  ASSERT_TRUE(surface);
  EXPECT_TRUE(surface->IsATypeOf(kVyrCylinderType));

  VyrBody_var sheet = VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1);
  std::unique_ptr<VyrIPvqFilletRibbonAroundRibFinder> flat(
      VyrPvqCreateFilletRibbonAroundRibFinder(sheet->GetFactory(), nullptr, sheet.operator->()));
  flat->Run();
  flat->GetTriTangentFaces(tri);
  flat->GetBiTangentFaces(bi);
  EXPECT_EQ(tri.Size() + bi.Size(), 0);
  EXPECT_EQ(VyrPvqCreateFilletRibbonAroundRibFinder(nullptr, nullptr, nullptr), nullptr);
}

// The rib's lone bi-tangent ribbon touches no tri-tangent fillet and no preserved area: no
// feature. The services refuse a shape that is no rib fillet and find nothing without features.
TEST(RibFillets, ALoneBiTangentRibbonIsNoFeatureAndTheServicesCheckTheirArguments)
{
  VyrTestMeshPart meshPart("2D");
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RoundedRib(20.0, 40.0, 5.0), 2.0, meshPart.part);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  ASSERT_TRUE(features);
  features->DeleteAllFeatures();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(features, 0xC00), S_OK);
  EXPECT_EQ(driver.ComputeRibsFillets(), S_OK);
  EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeFilletTriTgt), 0);
  EXPECT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeFilletBiTgt), 0);

  VyrQelTopFeature* made = features->CreateFeature(VyrQelTopFeatureTypeFilletBiTgt);
  ASSERT_TRUE(made);
  VyrQelList<VyrIQelRule> rules;
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsForRibs(part.Algorithms()), E_FAIL);  // no rule set
  EXPECT_EQ(made->IsInScope(rules), 0);
  EXPECT_EQ(made->GetRules(rules), E_FAIL);
}

namespace
{
// The two quarter turns of a hem are one bi-tangent candidate of two faces: its faces but the last
// are listed while a topology print object is current, and only then.
int ListsTheFacesOfACandidateOnlyWhileTheTopologyPrints()
{
  VyrTestMeshPart meshPart("2D");
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::HemmedSheet(20.0, 10.0, 2.0), 2.0, meshPart.part);
  if (FAILED(part.built))
    return 2;
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  VyrQelTopFeatureAlgorithms driver;
  if (!features || driver.Initialize(features, 0xC00) != S_OK)
    return 3;
  const auto run = [&] {
    features->DeleteAllFeatures();
    driver.ComputeRibsFillets();
  };
  const std::string candidate = "CreateRibFeatures: Bi-tangent fillet 1 \n";
  int failed = 0;
  const std::string quiet = VyrTestPrinted(run);
  if (quiet.find(candidate) == std::string::npos || quiet.find("Face=") != std::string::npos)
    failed |= 4;
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  const std::string printed = VyrTestPrinted(run);
  if (VyrQelTopPrint::Get() != print || printed.find(candidate + "Face=") == std::string::npos ||
      printed.find("Face=", printed.find("Face=") + 1) != std::string::npos)
    failed |= 8;
  return failed;
}
}  // namespace

TEST(RibFilletsDeathTest, ListsTheFacesOfACandidateOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ListsTheFacesOfACandidateOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0),
              "");
}

// With two streamed rib features (a replayed topology has no rib feature), each domain finds its
// own rib's domain, not the first one's.
TEST(RibFillets, EachDomainFindsItsOwnStreamedRib)
{
  // Three sheets on one edge: three domains.
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::TJunction(10.0, 10.0, 5.0), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  part.topology->SetRulesSet(rules.Get());
  part.Algorithms()->GetFeatureManager()->DeleteAllFeatures();
  const std::vector<VyrQelTopDomain*> domains = Domains(*part.Manager());
  ASSERT_EQ(domains.size(), 3u);
  for (VyrQelTopDomain* domain : {domains[0], domains[2]})
  {
    VyrRawColl<int> tags;
    tags.Append(static_cast<int>(domain->GetTag()));
    const VyrRawColl<int> none;
    const double pairs[2] = {0.0, 1.0};
    ASSERT_TRUE(part.Algorithms()->GetModifier()->CreateGeometricFeature(VyrQelShapeFilletRib, 1, pairs, &tags, &none, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  VyrQelListOfTopologicalObject ribs;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domains[2], ribs), S_OK);
  ASSERT_EQ(ribs.Size(), 1);
  EXPECT_EQ(ribs.GetAt(0), domains[2]);
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domains[0], ribs), S_OK);
  ASSERT_EQ(ribs.Size(), 1);
  EXPECT_EQ(ribs.GetAt(0), domains[0]);
  // A domain that no rib touches falls back on the first rib with a domain.
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domains[1], ribs), S_OK);
  ASSERT_EQ(ribs.Size(), 1);
  EXPECT_EQ(ribs.GetAt(0), domains[0]);
  EXPECT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(nullptr, ribs), E_FAIL);
  EXPECT_EQ(ribs.Size(), 0);
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsForRibs(nullptr), E_INVALIDARG);
  part.topology->SetRulesSet(nullptr);
}

// The rounded top of a rib, marked as a streamed rib feature (as a replayed topology holds it): the
// recognition rule takes its domain, a band around the half cylinder, as a rectangle and gives it a
// fillet-rib feature of the rule set; the walls, not typed, are not examined. Without the streamed
// feature no domain is. A topology without mesh part is refused before any domain is looked at.
TEST(RibFillets, TheRuleGivesTheStreamedRibDomainItsFeature)
{
  for (const bool streamed : {true, false})
  {
    SCOPED_TRACE(streamed);
    VyrTestMeshPart meshPart("2D");
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RoundedRib(20.0, 40.0, 5.0), 2.0, meshPart.part);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet());
    part.topology->SetRulesSet(rules.Get());
    part.Algorithms()->GetFeatureManager()->DeleteAllFeatures();
    VyrQelTopDomain* top = nullptr;
    for (VyrQelTopDomain* domain : Domains(*part.Manager()))
    {
      VyrMathBox box;
      domain->Get3DBoundingBox(box, 0.0);
      if (box.GetLow()[2] > 19.0)
        top = domain;
    }
    ASSERT_NE(top, nullptr);
    if (streamed)
    {
      VyrRawColl<int> tags;
      tags.Append(static_cast<int>(top->GetTag()));
      const VyrRawColl<int> none;
      const double pairs[2] = {0.0, 1.0};
      ASSERT_TRUE(part.Algorithms()->GetModifier()->CreateGeometricFeature(
          VyrQelShapeFilletRib, 1, pairs, &tags, &none, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFilletRib", rule), S_OK);
    HRESULT result = E_FAIL;
    const std::string printed =
        VyrTestPrinted([&] { result = rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(3)); });
    EXPECT_EQ(result, S_OK);
    const int expected = streamed ? 1 : 0;
    for (const char* label : {"NbDomains In fillet Ribs          : ", "NbRectangularDomains              : ",
                              "NbGeomFeat created                : "})
      EXPECT_NE(printed.find(label + std::to_string(expected) + "\n"), std::string::npos) << label << printed;
    VyrQelList<VyrQelGeometricFeature> found;
    rules->GetGeometricFeatures(found, VyrQelShapeFilletRib);
    ASSERT_EQ(found.Size(), expected);
    if (streamed)
    {
      VyrRawColl<int> first;
      VyrRawColl<int> second;
      ASSERT_EQ(found[0]->GetSupports(first, second, nullptr, 0), S_OK);
      ASSERT_EQ(first.Size(), 1);
      EXPECT_EQ(first[1], static_cast<int>(top->GetTag()));
    }
    rule->Release();
    part.topology->SetRulesSet(nullptr);
  }

  BuiltPart alone = BuiltPart::FromBody(VyrBodyBuilder::RoundedRib(20.0, 40.0, 5.0), 2.0);
  ASSERT_TRUE(SUCCEEDED(alone.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  alone.topology->SetRulesSet(rules.Get());
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFilletRib", rule), S_OK);
  HRESULT result = S_OK;
  const std::string printed =
      VyrTestPrinted([&] { result = rule->Execute(alone.topology, static_cast<VyrQelRuleProcessPhase>(3)); });
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(printed.find("NbDomains In fillet Ribs"), std::string::npos) << printed;
  rule->Release();
  alone.topology->SetRulesSet(nullptr);
}

// A bi-tangent rib fillet over the three strips of a bend: the rib fillets' processing makes their
// domains as a fillet's, its outline kept: every edge of the bend's boundary ends active and
// constrained (none was before), and the strips no longer stand as three domains.
TEST(RibFillets, TheDomainsOfABiTangentRibKeepItsOutlineConstrained)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::BentSheetInStrips(30.0, 30.0, 40.0, 6.0, 3), 20.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  part.topology->SetRulesSet(rules.Get());
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  features->DeleteAllFeatures();
  VyrQelTopSkin bend(part.Algorithms(), 1);
  for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
    if (!face->IsPlane(0.001))
      bend.AddFace(face);
  ASSERT_EQ(bend.GetNbFaces(), 3);
  const auto domainsOfBend = [&] {
    VyrQelListOfTopologicalObject domains(1);
    for (int i = 0; i < bend.GetNbFaces(); ++i)
      for (VyrQelTopologicalObject* domain : bend.GetFace(i)->Domains())
        if (domain->IsActive())
          domains.Append(domain);
    return domains.Size();
  };
  const auto outline = [&] {
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    EXPECT_EQ(bend.GetAllEdges(internal, boundary, 1), S_OK);
    std::vector<VyrQelTopEdge*> edges;
    for (VyrQelTopologicalObject* edge : boundary)
      edges.push_back(static_cast<VyrQelTopEdge*>(edge));
    return edges;
  };
  ASSERT_EQ(domainsOfBend(), 3);
  for (const VyrQelTopEdge* edge : outline())
    ASSERT_FALSE(edge->IsConstraint());

  VyrQelTopFeature* rib = features->CreateFeature(VyrQelTopFeatureTypeFilletBiTgt);
  ASSERT_NE(rib, nullptr);
  rib->SetBaseSkin(&bend);
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessFilletsForRibs(part.Algorithms()), S_OK);
  ExpectTopologySound(*part.Manager());
  const std::vector<VyrQelTopEdge*> after = outline();
  EXPECT_FALSE(after.empty());
  for (const VyrQelTopEdge* edge : after)
  {
    EXPECT_TRUE(edge->IsActive()) << edge->GetTag();
    EXPECT_TRUE(edge->IsConstraint()) << edge->GetTag();
  }
  EXPECT_LT(domainsOfBend(), 3);
  part.topology->SetRulesSet(nullptr);
}
