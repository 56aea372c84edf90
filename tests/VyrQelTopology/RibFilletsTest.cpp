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
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrRawColl.h"
#include "VyrSurface.h"
#include "VyrTestFilletManagerAccess.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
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

namespace
{
// A flat sheet of polygons built into a topology (no mesh part: nothing is clustered) whose size is
// then set to 2, with its faces found again by their areas.
struct FlatRibbons
{
  explicit FlatRibbons(const std::vector<std::vector<std::array<double, 3>>>& polygons)
      : part(BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets(polygons), 2.0))
  {
    if (SUCCEEDED(part.built))
    {
      part.Manager()->GetMeshSpecs()->SetDebugTopologySize(2.0);
      features = part.Algorithms()->GetFeatureManager();
    }
    if (features)
    {
      features->DeleteAllFeatures();
      initialised = driver.Initialize(features, 0xC00) == S_OK;
    }
  }
  VyrQelTopFace* Face(double area) const
  {
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
      if (std::abs(face->GetArea() - area) < 1e-6)
        return face;
    return nullptr;
  }
  VyrListPtrVyrCell Cells(std::initializer_list<double> areas) const
  {
    VyrListPtrVyrCell cells;
    for (const double area : areas)
      if (VyrQelTopFace* face = Face(area))
        cells.Append(face->GetVyrFace());
    return cells;
  }
  std::vector<VyrQelTopFace*> FacesOf(VyrQelTopFeatureType type) const
  {
    std::vector<VyrQelTopFace*> faces;
    for (VyrQelTopFeature* feature = features->GetFirstFeature(type); feature; feature = feature->GetNext())
      for (int i = 0; feature->GetBaseSkin() && i < feature->GetBaseSkin()->GetNbFaces(); ++i)
        faces.push_back(feature->GetBaseSkin()->GetFace(i));
    return faces;
  }

  BuiltPart part;
  VyrQelTopFeatureManager* features = nullptr;
  VyrQelTopFeatureAlgorithms driver;
  bool initialised = false;
};

bool Has(const std::vector<VyrQelTopFace*>& faces, const VyrQelTopFace* face)
{
  return face && std::find(faces.begin(), faces.end(), face) != faces.end();
}
}  // namespace

// A small triangle across the boundary of a bi-tangent candidate joins it when the corner between
// its two longer sides is sharper than 20 degrees, and stays out otherwise, in both ways of
// joining: wedged between the candidate and a tri-tangent fillet (V at the origin, P = (2, 0) and
// Q = (2, h), the side PQ shortest), or in a notch of the candidate where it makes the outline
// straighter (the candidate then stands on a preserved area, which is never part of it).
TEST(RibFillets, ASharpTriangleAcrossABiTangentCandidateJoinsIt)
{
  struct Case
  {
    const char* name;
    bool notch;
    double h;
    bool joins;
  };
  const Case cases[] = {{"beside a tri-tangent fillet, sharp", false, 0.4, true},
                        {"beside a tri-tangent fillet, blunt", false, 1.0, false},
                        {"in a notch, sharp", true, 0.4, true},
                        {"in a notch, blunt", true, 1.0, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double h = c.h;
    const std::vector<std::array<double, 3>> tip = {{0, 0, 0}, {2, 0, 0}, {2, h, 0}};
    std::vector<std::vector<std::array<double, 3>>> polygons;
    double candidate[2] = {0.0, 0.0};  // the areas of the candidate's faces (one or two)
    double context = 0.0;              // the area of the tri-tangent fillet or the preserved face
    if (c.notch)
    {
      polygons = {{{-1, -1, 0}, {2, -1, 0}, {2, 0, 0}, {0, 0, 0}, {2, h, 0}, {2, 1.5, 0}, {-1, 1.5, 0}},
                  tip,
                  {{-2, -1, 0}, {-1, -1, 0}, {-1, 1.5, 0}, {-2, 1.5, 0}}};
      candidate[0] = 7.5 - h;
      context = 2.5;
    }
    else
    {
      polygons = {{{0, -1, 0}, {3, -1, 0}, {3, 0, 0}, {2, 0, 0}, {0, 0, 0}},
                  {{2, 0, 0}, {3, 0, 0}, {3, 1.5, 0}, {2, h, 0}},
                  tip,
                  {{0, 0, 0}, {2, h, 0}, {3, 1.5, 0}, {0, 1.5, 0}}};
      candidate[0] = 3.0;
      candidate[1] = (1.5 + h) / 2.0;
      context = (7.5 - 3.0 * h) / 2.0;
    }
    FlatRibbons sheet(polygons);
    ASSERT_TRUE(sheet.initialised);
    VyrQelTopFace* triangle = sheet.Face(h);
    ASSERT_NE(triangle, nullptr);
    VyrListPtrVyrCell own = sheet.Cells({candidate[0]});
    if (!c.notch)
      own.Append(sheet.Cells({candidate[1]}));
    VyrListPtrVyrCell other;
    VyrListPtrVyrCell preserved;
    if (c.notch)
    {
      preserved = sheet.Cells({context});
      own.Append(preserved);  // a preserved face is no ribbon face
    }
    else
    {
      VyrQelTopSkin fillet(sheet.part.Algorithms(), 1);
      fillet.AddFace(sheet.Face(context));
      VyrQelTopFeature* tri = sheet.features->CreateFeature(VyrQelTopFeatureTypeFilletTriTgt);
      ASSERT_NE(tri, nullptr);
      tri->SetBaseSkin(&fillet);
    }
    ASSERT_EQ(own.Size(), 2);
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = sheet.driver.CreateRibFeatures(VyrQelTopFeatureTypeFilletBiTgt, sheet.part.Algorithms(), own, other,
                                              preserved);
    });
    EXPECT_EQ(result, S_OK);
    ASSERT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeFilletBiTgt), 1) << printed;
    const std::vector<VyrQelTopFace*> faces = sheet.FacesOf(VyrQelTopFeatureTypeFilletBiTgt);
    EXPECT_EQ(Has(faces, triangle), c.joins) << printed;
    EXPECT_EQ(faces.size(), (c.notch ? 1u : 2u) + (c.joins ? 1u : 0u)) << printed;
    EXPECT_FALSE(Has(faces, sheet.Face(context)));
    const std::string joined = "CreateRibFeatures: Add extra face=" + std::to_string(triangle->GetTag()) + "\n";
    EXPECT_EQ(printed.find(joined) != std::string::npos, c.joins) << printed;
  }
}

// A bi-tangent candidate closed into a ring by a strip of four sides across the gap of a U (the
// size is 2, so a small length is 0.2): the strip is a sliver that goes when one of its ends is
// shorter than 0.2, the other shorter than 0.4 and its long sides stay within 0.4 of each other;
// otherwise it stays. The candidate stands on a tri-tangent fillet beside the U and is kept.
TEST(RibFillets, AThinStripAcrossARingLeavesTheBiTangentCandidate)
{
  struct Case
  {
    double left;   // the length of the strip's end on the U's left arm
    double right;  // and on its right arm
    bool thin;
  };
  for (const Case& c : {Case{0.15, 0.15, true}, Case{0.35, 0.15, true}, Case{0.15, 0.35, true},
                        Case{0.25, 0.25, false}, Case{0.15, 0.45, false}})
  {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
    FlatRibbons sheet({{{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 3 - c.right, 0}, {4, 1, 0}, {1, 1, 0},
                        {1, 3 - c.left, 0}, {1, 3, 0}, {0, 3, 0}},
                       {{1, 3 - c.left, 0}, {4, 3 - c.right, 0}, {4, 3, 0}, {1, 3, 0}},
                       {{-1, 0, 0}, {0, 0, 0}, {0, 3, 0}, {-1, 3, 0}}});
    ASSERT_TRUE(sheet.initialised);
    VyrQelTopFace* u = sheet.Face(9.0);
    VyrQelTopFace* strip = sheet.Face(1.5 * (c.left + c.right));
    VyrQelTopFace* beside = sheet.Face(3.0);
    ASSERT_TRUE(u && strip && beside);
    VyrQelTopShape* shape = VyrTestFilletManagerAccess::HoldShapeOf(*sheet.part.Fillets(), strip);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetNbSides(), 4);

    VyrQelTopSkin tri(sheet.part.Algorithms(), 1);
    tri.AddFace(beside);
    VyrQelTopFeature* triFeature = sheet.features->CreateFeature(VyrQelTopFeatureTypeFilletTriTgt);
    ASSERT_NE(triFeature, nullptr);
    triFeature->SetBaseSkin(&tri);
    VyrListPtrVyrCell own = sheet.Cells({9.0, 1.5 * (c.left + c.right)});
    ASSERT_EQ(own.Size(), 2);
    VyrListPtrVyrCell other;
    VyrListPtrVyrCell preserved;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = sheet.driver.CreateRibFeatures(VyrQelTopFeatureTypeFilletBiTgt, sheet.part.Algorithms(), own, other,
                                              preserved);
    });
    EXPECT_EQ(result, S_OK);
    ASSERT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeFilletBiTgt), 1) << printed;
    const std::vector<VyrQelTopFace*> faces = sheet.FacesOf(VyrQelTopFeatureTypeFilletBiTgt);
    EXPECT_TRUE(Has(faces, u)) << printed;
    EXPECT_EQ(Has(faces, strip), !c.thin) << printed;
    const std::string removed = "CreateRibFeatures: Remove thin face=" + std::to_string(strip->GetTag()) + "\n";
    EXPECT_EQ(printed.find(removed) != std::string::npos, c.thin) << printed;
    EXPECT_EQ(printed.find("Remove extra face"), std::string::npos) << printed;
  }
}

// A rib fillet's rules are the active fillet-rib rules of the part's rule set, and nothing else.
// The driver refuses to run without its feature manager, and the feature pass without the
// algorithms it works with.
TEST(RibFillets, TheFeaturesTakeTheActiveFilletRibRulesAndTheDriverChecksItsInputs)
{
  FlatRibbons sheet({{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}});
  ASSERT_TRUE(sheet.initialised);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  for (const auto& [type, active] : {std::pair{"VyrQelStFilletRibRule", 1}, std::pair{"VyrQelStFilletRibRule", 0},
                                     std::pair{"VyrQelStBeadRule", 1}})
  {
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(type, rule), S_OK) << type;
    rule->SetActivity(active);
    rules->AddRule(rule);
    rule->Release();
  }
  ASSERT_EQ(sheet.part.topology->SetRulesSet(rules.Get()), S_OK);
  for (VyrQelTopFeatureType type : {VyrQelTopFeatureTypeFilletTriTgt, VyrQelTopFeatureTypeFilletBiTgt})
  {
    VyrQelTopFeature* rib = sheet.features->CreateFeature(type);
    ASSERT_NE(rib, nullptr);
    VyrQelList<VyrIQelRule> found;
    ASSERT_EQ(rib->GetRules(found), S_OK);
    ASSERT_EQ(found.Size(), 1);
    EXPECT_EQ(found[0]->GetActivity(), 1);
    EXPECT_EQ(rib->IsInScope(found), 1);
  }
  sheet.part.topology->SetRulesSet(nullptr);

  VyrListPtrVyrCell own = sheet.Cells({2.0});
  VyrListPtrVyrCell none;
  EXPECT_EQ(sheet.driver.CreateRibFeatures(VyrQelTopFeatureTypeFilletBiTgt, nullptr, own, none, none), E_INVALIDARG);
  VyrQelTopFeatureAlgorithms idle;
  EXPECT_EQ(idle.ComputeRibsFillets(), E_FAIL);
  EXPECT_EQ(idle.CreateRibFeatures(VyrQelTopFeatureTypeFilletBiTgt, sheet.part.Algorithms(), own, none, none),
            E_UNEXPECTED);
}

// The rib domains of a domain come from the tri-tangent feature that touches it and, only when none
// does, from a bi-tangent one; with no rib feature touching it and no streamed rib feature whose
// support is a domain, there are none.
TEST(RibFillets, TheRibDomainsComeFromTheTriTangentFeatureFirst)
{
  FlatRibbons sheet({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}}});
  ASSERT_TRUE(sheet.initialised);
  VyrQelTopFace* a = sheet.Face(1.0);
  VyrQelTopFace* b = sheet.Face(2.0);
  ASSERT_TRUE(a && b);
  const auto domainOf = [&](const VyrQelTopFace* face) -> VyrQelTopDomain* {
    for (VyrQelTopDomain* domain : Domains(*sheet.part.Manager()))
      if (domain->GetFaces().Contains(const_cast<VyrQelTopFace*>(face)))
        return domain;
    return nullptr;
  };
  VyrQelTopDomain* domainA = domainOf(a);
  VyrQelTopDomain* domainB = domainOf(b);
  ASSERT_TRUE(domainA && domainB && domainA != domainB);

  VyrQelListOfTopologicalObject ribs;
  ribs.Append(domainB);
  EXPECT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domainA, ribs), E_FAIL);
  EXPECT_EQ(ribs.Size(), 0);
  // A streamed rib feature supported by a face, not a domain, is passed over.
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  ASSERT_EQ(sheet.part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrRawColl<int> tags;
  tags.Append(static_cast<int>(a->GetTag()));
  const VyrRawColl<int> none;
  const double pairs[2] = {0.0, 1.0};
  ASSERT_TRUE(sheet.part.Algorithms()->GetModifier()->CreateGeometricFeature(
      VyrQelShapeFilletRib, 1, pairs, &tags, &none, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domainA, ribs), E_FAIL);
  sheet.part.topology->SetRulesSet(nullptr);

  VyrQelTopSkin onlyA(sheet.part.Algorithms(), 1);
  onlyA.AddFace(a);
  VyrQelTopSkin both(sheet.part.Algorithms(), 1);
  both.AddFace(a);
  both.AddFace(b);
  sheet.features->CreateFeature(VyrQelTopFeatureTypeFilletTriTgt)->SetBaseSkin(&onlyA);
  sheet.features->CreateFeature(VyrQelTopFeatureTypeFilletBiTgt)->SetBaseSkin(&both);
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domainA, ribs), S_OK);
  ASSERT_EQ(ribs.Size(), 1);
  EXPECT_EQ(ribs.GetAt(0), domainA);
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureRibDomains(domainB, ribs), S_OK);
  ASSERT_EQ(ribs.Size(), 2);
  EXPECT_TRUE(ribs.Contains(domainA) && ribs.Contains(domainB));
}

// A tri-tangent candidate of a flat sector and the cylinder sliver on its arc: the sliver, a fillet
// face of three sides whose far corner is sharper than 20 degrees, is a tip that goes to the
// bi-tangent faces, and the candidate stays without it; a blunt sliver stays in the candidate.
TEST(RibFillets, ASharpTipLeavesATriTangentCandidateForTheBiTangentFaces)
{
  struct Case
  {
    double angle;   // of the sliver's base on the cylinder of radius 5
    double height;  // of the sliver
    bool tip;       // its far corner: about 9.5 and 26.5 degrees
  };
  for (const Case& c : {Case{0.2, 6.0, true}, Case{0.4, 4.0, false}})
  {
    SCOPED_TRACE(c.height);
    BuiltPart part = BuiltPart::FromBodyAtTopologySize(
        VyrBodyBuilder::SectorWithCylinderSliver(5.0, c.angle, c.height), 5.0, 5.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelTopFace* sector = nullptr;
    VyrQelTopFace* sliver = nullptr;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
      (face->IsPlane(0.001) ? sector : sliver) = face;
    ASSERT_TRUE(sector && sliver);
    VyrQelTopShape* shape = nullptr;
    ASSERT_EQ(part.Fillets()->GetShapeFromFace(sliver, shape), S_OK);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetNbFaces(), 1);
    ASSERT_EQ(shape->GetNbSides(), 3);
    ASSERT_LE(sliver->GetArea(), 5.0);

    VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
    features->DeleteAllFeatures();
    VyrQelTopFeatureAlgorithms driver;
    ASSERT_EQ(driver.Initialize(features, 0xC00), S_OK);
    VyrListPtrVyrCell own;
    own.Append(sector->GetVyrFace());
    own.Append(sliver->GetVyrFace());
    VyrListPtrVyrCell other;
    VyrListPtrVyrCell preserved;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = driver.CreateRibFeatures(VyrQelTopFeatureTypeFilletTriTgt, part.Algorithms(), own, other, preserved);
    });
    EXPECT_EQ(result, S_OK);
    ASSERT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeFilletTriTgt), 1) << printed;
    const VyrQelTopSkin* kept = features->GetFirstFeature(VyrQelTopFeatureTypeFilletTriTgt)->GetBaseSkin();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetNbFaces(), c.tip ? 1 : 2) << printed;
    EXPECT_GE(kept->IsIn(sector), 0);
    EXPECT_EQ(kept->IsIn(sliver) >= 0, !c.tip);
    ASSERT_EQ(other.Size(), c.tip ? 1 : 0);
    if (c.tip)
    {
      EXPECT_EQ(other[1], sliver->GetVyrFace());
    }
    const std::string moved = "CreateRibFeatures: Move pointe face=" + std::to_string(sliver->GetTag()) + "\n";
    EXPECT_EQ(printed.find(moved) != std::string::npos, c.tip) << printed;
  }
}

// A tri-tangent candidate of two fillet slivers back to back on their common arc, one on a
// cylinder and one on a cone: when both far corners are sharper than 20 degrees both faces are
// tips that go to the bi-tangent faces, and no tri-tangent fillet is left without faces; when they
// are blunt the candidate stays whole.
TEST(RibFillets, ACandidateMadeOnlyOfTipsIsNoTriTangentFillet)
{
  struct Case
  {
    double angle;   // of the arc on the radius 5
    double height;  // of each sliver
    bool tips;      // their far corners: about 9.5 and 26.5 degrees
  };
  for (const Case& c : {Case{0.2, 6.0, true}, Case{0.4, 4.0, false}})
  {
    SCOPED_TRACE(c.height);
    BuiltPart part = BuiltPart::FromBodyAtTopologySize(VyrBodyBuilder::CylinderAndConeSlivers(5.0, c.angle, c.height),
                                                       5.0, 5.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    std::vector<VyrQelTopFace*> faces;
    VyrListPtrVyrCell own;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = face->GetNext())
    {
      VyrQelTopShape* shape = nullptr;
      ASSERT_EQ(part.Fillets()->GetShapeFromFace(face, shape), S_OK);
      ASSERT_NE(shape, nullptr);
      ASSERT_EQ(shape->GetNbFaces(), 1);
      ASSERT_EQ(shape->GetNbSides(), 3);
      ASSERT_LE(face->GetArea(), 5.0);
      faces.push_back(face);
      own.Append(face->GetVyrFace());
    }
    ASSERT_EQ(faces.size(), 2u);

    VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
    features->DeleteAllFeatures();
    VyrQelTopFeatureAlgorithms driver;
    ASSERT_EQ(driver.Initialize(features, 0xC00), S_OK);
    VyrListPtrVyrCell other;
    VyrListPtrVyrCell preserved;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = driver.CreateRibFeatures(VyrQelTopFeatureTypeFilletTriTgt, part.Algorithms(), own, other, preserved);
    });
    EXPECT_EQ(result, S_OK);
    ASSERT_EQ(features->GetNumberOfFeature(VyrQelTopFeatureTypeFilletTriTgt), c.tips ? 0 : 1) << printed;
    if (!c.tips)
    {
      EXPECT_EQ(features->GetFirstFeature(VyrQelTopFeatureTypeFilletTriTgt)->GetBaseSkin()->GetNbFaces(), 2);
    }
    EXPECT_EQ(other.Size(), c.tips ? 2 : 0);
    for (VyrQelTopFace* face : faces)
    {
      const std::string moved = "CreateRibFeatures: Move pointe face=" + std::to_string(face->GetTag()) + "\n";
      EXPECT_EQ(printed.find(moved) != std::string::npos, c.tips) << printed;
    }
    EXPECT_EQ(printed.find("CreateRibFeatures: Remove  tri-tangent fillet\n") != std::string::npos, c.tips)
        << printed;
    // The dropped candidate lists no face, and its line still ends.
    EXPECT_EQ(printed.find("Removed faces:\n") != std::string::npos, c.tips) << printed;
  }
}
