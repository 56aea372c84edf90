// Beads on the pressed panel: recognised from the closed fillet ring around them, measured from
// their section, removed by a suppression rule, and handed to the rules; darts are not mistaken
// for beads.
#include "MadePart.h"
#include "VyrEQelTopRuleRecognizeBead.h"
#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrFace.h"
#include "VyrMathVector.h"
#include "VyrQelExtIRule.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeature3DHole.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureBead.h"
#include "VyrQelTopFeatureDart.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
// The pressed panel's bead: an R10 crown on R5 feet meeting at 50 degrees, 140 mm between the
// centres of its round ends.
const double kFoot = 15.0 * std::sin(50.0 * std::numbers::pi / 180.0);  // half the width
const double kBeadWidth = 2.0 * kFoot;
const double kBeadHeight = 15.0 * (1.0 - std::cos(50.0 * std::numbers::pi / 180.0));
const double kBeadLength = 140.0 + 2.0 * kFoot;
constexpr double kSize = 5.0;  // the topology size: the bead is narrower than six of them

std::vector<VyrQelTopFeature*> Chain(const VyrQelTopFeatureManager& features, VyrQelTopFeatureType type)
{
  std::vector<VyrQelTopFeature*> chain;
  for (VyrQelTopFeature* feature = features.GetFirstFeature(type); feature; feature = feature->GetNext())
    chain.push_back(feature);
  return chain;
}

// The panel with its beads recognised.
struct PanelWithBeads : PartWithFeatures
{
  PanelWithBeads()
      : PartWithFeatures([] { return BuiltPart("pressed-panel.step", kSize); }, kSize, VyrQelTopFeatureRequest::Bead)
  {
  }
};
}  // namespace

// One bead, on the twelve faces of the emboss; its tips are the ends of its round ends and its
// section gives its width and height.
TEST(Beads, ThePressedPanelHasOneBeadOfItsSection)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  const std::vector<VyrQelTopFeature*> beads = Chain(*panel.features, VyrQelTopFeatureTypeBead);
  ASSERT_EQ(beads.size(), 1u);
  VyrQelTopFeature* bead = beads[0];
  EXPECT_EQ(bead->GetNbVertices(), 2);

  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  ASSERT_EQ(bead->GetAllFaces(&skin), S_OK);
  EXPECT_EQ(skin.GetNbFaces(), 12);

  VyrQelList<VyrQelPointOnSupport> tips;
  bead->GetPoints(tips);
  ASSERT_EQ(tips.Size(), 2);
  const double apart = (VyrMathVector(tips[0]->GetCoordinates()) - VyrMathVector(tips[1]->GetCoordinates())).Norm();
  EXPECT_NEAR(apart, kBeadLength, 0.02 * kBeadLength);

  double length[2];
  double width[2];
  double height[2];
  ASSERT_EQ(VyrQelTopFeature::ComputeDimensions(panel.part.Algorithms(), VyrQelShapeBead, &skin, tips, length, width,
                                                height),
            S_OK);
  EXPECT_NEAR(length[1], kBeadLength, 0.02 * kBeadLength);
  EXPECT_NEAR(width[1], kBeadWidth, 0.02 * kBeadWidth);
  EXPECT_NEAR(height[1], kBeadHeight, 0.02 * kBeadHeight);
  // Its print gives the same measures between its own two lines.
  const std::string dump = VyrTestPrinted([&] { bead->Dump(); });
  const std::string head = " \n******* Dump Bead = " + std::to_string(bead->GetTag()) + "  ***********\n";
  ASSERT_EQ(dump.rfind(head, 0), 0u) << dump;
  double printed[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_TRUE(PrintedMeasures(dump, printed)) << dump;
  EXPECT_NEAR(printed[1], kBeadLength, 0.02 * kBeadLength);
  EXPECT_NEAR(printed[3], kBeadWidth, 0.02 * kBeadWidth);
  EXPECT_NEAR(printed[5], kBeadHeight, 0.02 * kBeadHeight);
  const std::string tail = " \n ****** Fin Dump Bead  ********\n";
  EXPECT_EQ(dump.compare(dump.size() - tail.size(), tail.size(), tail), 0) << dump;

  // The work features under it are marked as taken by the bead recogniser; recognition edits nothing.
  int taken = 0;
  for (const VyrQelTopFeature* work : Chain(*panel.features, VyrQelTopFeatureTypeWork))
    taken += work->IsType(0x1) ? 1 : 0;
  EXPECT_GE(taken, 1);
  ExpectTopologySound(*panel.part.Manager());
}

// The two vertices a bead's meshing places: its tips while its outline is longer than ten topology
// sizes, the two points of the outline farthest apart once it is no longer; on the panel's bead both
// lie the bead's length apart, on its axis.
TEST(Beads, TheVerticesOfABeadAreItsTipsOrItsOutlinesFarthestPoints)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  const std::vector<VyrQelTopFeature*> beads = Chain(*panel.features, VyrQelTopFeatureTypeBead);
  ASSERT_EQ(beads.size(), 1u);
  VyrQelList<VyrQelPointOnSupport> tips;
  beads[0]->GetPoints(tips);
  ASSERT_EQ(tips.Size(), 2);
  const VyrMathVector first(tips[0]->GetCoordinates()), second(tips[1]->GetCoordinates());
  const VyrMathVector axis = (second - first).Normalized();
  // The outline is 2 x 140 + 2 pi x kFoot, about 352: under ten sizes of 40, over ten of 5.
  for (const double size : {kSize, 40.0})
  {
    SCOPED_TRACE(size);
    panel.part.Manager()->GetMeshSpecs()->SetDebugTopologySize(size);
    int count = 0;
    double xyz[3 * VyrQelTopFeature::kMaxVertexTags] = {};
    ASSERT_EQ(beads[0]->LocateVertices(count, xyz), S_OK);
    ASSERT_EQ(count, 2);
    const VyrMathVector a(xyz), b(xyz + 3);
    EXPECT_NEAR((a - b).Norm(), kBeadLength, 0.02 * kBeadLength);
    EXPECT_NEAR(std::fabs((b - a).Normalized() * axis), 1.0, 1e-3);
    if (size == kSize)
    {
      EXPECT_LT((a - first).Norm(), 1e-9);
      EXPECT_LT((b - second).Norm(), 1e-9);
    }
  }
}

// A bead narrower than six topology sizes only: at a small size the same emboss is no bead, and a
// work feature that the bead recogniser did not test is left alone.
TEST(Beads, AreNoWiderThanSixSizesAndOnlyTestedWorkFeaturesCount)
{
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built));
  // Six sizes of 3.5 are 21 mm, under the bead's 23 mm.
  part.Manager()->GetMeshSpecs()->SetDebugTopologySize(3.5);
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(part.Algorithms()->GetFeatureManager(),
                              static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Bead)),
            S_OK);
  ASSERT_EQ(driver.ComputeFeatures(), S_OK);
  EXPECT_EQ(part.Algorithms()->GetFeatureManager()->GetNumberOfFeature(VyrQelTopFeatureTypeBead), 0);

  VyrQelTopFeature* untested = part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeWork);
  ASSERT_NE(untested, nullptr);
  unsigned char valid = 1;
  EXPECT_EQ(VyrQelTopFeatureBead::CheckBeadValidity(untested, 1e9, 0.0, 0.0, valid), S_OK);
  EXPECT_EQ(valid, 0);
  EXPECT_EQ(VyrQelTopFeatureBead::CheckBeadValidity(nullptr, 1e9, 0.0, 0.0, valid), E_INVALIDARG);
}

// The bead's outline runs along one fillet ring, not between the cut ends of two fillets: it is no
// dart, and the dart step marks no work feature as taken.
TEST(Darts, TheBeadOfThePressedPanelIsNoDart)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.driver.ComputeDarts(), S_OK);
  EXPECT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureTypeDart), 0);
  for (VyrQelTopFeature* work : Chain(*panel.features, VyrQelTopFeatureTypeWork))
  {
    EXPECT_TRUE(work->IsContext(0x200));
    EXPECT_FALSE(work->IsType(0x80));
    unsigned char valid = 1;
    unsigned char close = 1;
    unsigned char narrow = 1;
    std::uint32_t tags[4] = {1, 1, 1, 1};
    EXPECT_EQ(VyrQelTopFeatureDart::CheckDartValidity(work, 0.0, 0.0, 0.0, valid, close, narrow, tags), S_OK);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(tags[0] | tags[1] | tags[2] | tags[3], 0u);
  }
}

// A suppression rule holding the bead's width removes it at the load: its faces go inactive, one
// streamed feature of shape 3 keeps the CAD faces under them, and no bead, half-bead or work
// feature is left. A rule that holds no bead removes nothing but still clears the features.
TEST(BeadRemoval, ASuppressionRuleRemovesTheBeadAndRecordsItsFaces)
{
  for (const bool holds : {true, false})
  {
    SCOPED_TRACE(holds ? "rule holds the bead" : "rule holds no bead");
    PanelWithBeads panel;
    ASSERT_TRUE(SUCCEEDED(panel.part.built));
    ASSERT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureTypeBead), 1);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    if (holds)
      AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 0.5 * kBeadWidth, 2.0 * kBeadWidth);
    else
      AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 2.0 * kBeadWidth, 3.0 * kBeadWidth);
    ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);
    // The bead's own rule query finds the suppression rule, and its scope test agrees with what
    // the removal does.
    VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
    VyrQelList<VyrIQelRule> found;
    ASSERT_EQ(bead->GetRules(found), S_OK);
    EXPECT_EQ(found.Size(), 1);
    EXPECT_EQ(bead->IsInScope(found), holds ? 1 : 0);

    VyrQelTopSkin skin(panel.part.Algorithms(), 1);
    ASSERT_EQ(panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead)->GetAllFaces(&skin), S_OK);
    std::vector<VyrQelTopFace*> faces;
    std::set<int> cadFaces;
    for (int index = 0; index < skin.GetNbFaces(); ++index)
    {
      faces.push_back(skin.GetFace(index));
      cadFaces.insert(static_cast<int>(skin.GetFace(index)->GetVyrFace()->GetPersistentTag()));
    }

    EXPECT_EQ(VyrQelTopFeatureServices::ProcessBeadsRemoval(panel.part.Algorithms()), S_OK);
    for (VyrQelTopFeatureType type : {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeHalfBead, VyrQelTopFeatureTypeWork})
      EXPECT_EQ(panel.features->GetNumberOfFeature(type), 0);
    for (const VyrQelTopFace* face : faces)
      EXPECT_EQ(face->IsActive() != 0, !holds);

    VyrQelList<VyrQelGeometricFeature> streamed;
    panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeBead, streamed);
    ASSERT_EQ(streamed.Size(), holds ? 1 : 0);
    if (holds)
    {
      VyrRawCollint first;
      VyrRawCollint second;
      ASSERT_EQ(streamed[0]->GetSupports(first, second, nullptr, 0), S_OK);
      EXPECT_EQ(first.Size(), 0);
      EXPECT_EQ(std::set<int>(second.begin(), second.end()), cadFaces);
    }
    ExpectTopologySound(*panel.part.Manager());
    panel.part.topology->SetRulesSet(nullptr);
  }
}

// The bead rule's suppression features: a bead with no faces in front of the chain is passed
// over, and the bead behind it still gets its feature on its CAD faces.
TEST(BeadRule, ASuppressionFeatureForEachBeadWithFacesInTheRuleScope)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureTypeBead), 1);
  ASSERT_NE(panel.features->CreateFeature(VyrQelTopFeatureTypeBead), nullptr);  // newest: first of the chain
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 0.5 * kBeadWidth, 2.0 * kBeadWidth);
  ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);

  int count = 0;
  EXPECT_EQ(VyrEQelTopRuleRecognizeBead::CreateSuppressBeadFeatures(
                rules.Get(), panel.part.Algorithms(), panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead),
                VyrQelShapeBead, count),
            S_OK);
  EXPECT_EQ(count, 1);
  VyrQelList<VyrQelGeometricFeature> registered;
  rules->GetGeometricFeatures(registered, VyrQelShapeBead);
  ASSERT_EQ(registered.Size(), 1);
  double widths[2] = {0.0, 0.0};
  ASSERT_EQ(registered[0]->GetGeometricParameter(0, widths), S_OK);
  EXPECT_NEAR(widths[1], kBeadWidth, 0.02 * kBeadWidth);

  // A second run finds the feature already there and adds none.
  EXPECT_EQ(VyrEQelTopRuleRecognizeBead::CreateSuppressBeadFeatures(
                rules.Get(), panel.part.Algorithms(), panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead),
                VyrQelShapeBead, count),
            S_OK);
  EXPECT_EQ(count, 0);

  // On a replay, without beads, the record on the CAD faces gives the suppression feature back with
  // the same ranges, and no second record.
  VyrQelList<VyrQelGeometricFeature> records;
  panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeBead, records);
  ASSERT_EQ(records.Size(), 1);
  VyrRawCollint first;
  VyrRawCollint cadFaces;
  ASSERT_EQ(registered[0]->GetSupports(first, cadFaces, nullptr, 0), S_OK);
  VyrQelTopFeature* beads = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  panel.features->DeleteAll(beads);
  rules->ResetGeometricFeatures();
  std::string printed = VyrTestPrinted([&] {
    EXPECT_EQ(VyrEQelTopRuleRecognizeBead::CreateSuppressBeadFeatures(rules.Get(), panel.part.Algorithms(), nullptr,
                                                                      VyrQelShapeBead, count),
              S_OK);
  });
  EXPECT_EQ(count, 1);
  EXPECT_NE(printed.find("Streamed Geometrical feature already exist for suppress bead rule\n"), std::string::npos)
      << printed;
  VyrQelList<VyrQelGeometricFeature> again;
  rules->GetGeometricFeatures(again, VyrQelShapeBead);
  ASSERT_EQ(again.Size(), 1);
  VyrRawCollint againFirst;
  VyrRawCollint againFaces;
  ASSERT_EQ(again[0]->GetSupports(againFirst, againFaces, nullptr, 0), S_OK);
  EXPECT_EQ(againFirst.Size(), 0);
  EXPECT_EQ(std::vector<int>(againFaces.begin(), againFaces.end()), std::vector<int>(cadFaces.begin(), cadFaces.end()));
  double againWidths[2] = {0.0, 0.0};
  ASSERT_EQ(again[0]->GetGeometricParameter(0, againWidths), S_OK);
  EXPECT_EQ(againWidths[1], widths[1]);
  records.RemoveAll();
  panel.part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeBead, records);
  EXPECT_EQ(records.Size(), 1);
  panel.part.topology->SetRulesSet(nullptr);
}

// A bead rule meshes the bead as its own domain and keeps its dimensions on it; a half-bead that
// locates fewer than the two ends of its free arc gets its domain but no vertex and no tag.
TEST(BeadMeshing, ABeadRuleGivesTheBeadItsDomainAndAHalfBeadNeedsBothEnds)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  ASSERT_NE(bead, nullptr);
  // A half-bead on the same faces, without points.
  VyrQelTopFeature* halfBead = panel.features->CreateFeature(VyrQelTopFeatureTypeHalfBead);
  ASSERT_NE(halfBead, nullptr);
  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  ASSERT_EQ(bead->GetAllFaces(&skin), S_OK);
  halfBead->SetBaseSkin(&skin);

  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  ASSERT_NO_FATAL_FAILURE(AddBeadRule(*rules));
  ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);

  EXPECT_EQ(VyrQelTopFeatureServices::ProcessBeads(panel.part.Algorithms()), S_OK);
  EXPECT_NE(bead->GetTagDomain(), 0u);
  double length[2];
  double width[2];
  double height[2];
  bead->GetDimensions(length, width, height);
  EXPECT_NEAR(width[1], kBeadWidth, 0.02 * kBeadWidth);
  EXPECT_NEAR(height[1], kBeadHeight, 0.02 * kBeadHeight);
  const std::uint32_t* tags = halfBead->GetTagVertices();
  EXPECT_EQ(tags[0] | tags[1] | tags[2], 0u);
  EXPECT_EQ(halfBead->GetTagDomain(), 0u);
  ExpectTopologySound(*panel.part.Manager());
  panel.part.topology->SetRulesSet(nullptr);
}

// The first suppression rule that holds the bead wins over any bead rule, and a bead that no rule
// holds is left as it was: in both cases it gets no domain and no measures; only a bead rule that
// holds it meshes it as its own domain.
TEST(BeadMeshing, ASuppressionRuleWinsOverTheBeadRuleAndABeadNoRuleHoldsIsLeftAlone)
{
  const struct
  {
    const char* name;
    bool suppression;    // a suppression rule holding the bead's width
    bool beadRuleHolds;  // the bead rule's width range holds the bead's width
    bool meshed;
  } cases[] = {
      {"suppressed and meshed: suppressed", true, true, false},
      {"no rule holds it", false, false, false},
      {"meshed", false, true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    PanelWithBeads panel;
    ASSERT_TRUE(SUCCEEDED(panel.part.built));
    VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
    ASSERT_NE(bead, nullptr);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    if (c.suppression)
      AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 0.5 * kBeadWidth,
                         2.0 * kBeadWidth);
    const double low = c.beadRuleHolds ? 0.5 * kBeadWidth : 2.0 * kBeadWidth;
    AddSuppressionRule(*rules, "VyrQelStBeadRule", VyrQelShapeBead, low, low + 1.5 * kBeadWidth);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);
    const int domains =
        panel.part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);

    EXPECT_EQ(VyrQelTopFeatureServices::ProcessBeads(panel.part.Algorithms()), S_OK);
    EXPECT_EQ(bead->GetTagDomain() != 0, c.meshed);
    double length[2];
    double width[2];
    double height[2];
    bead->GetDimensions(length, width, height);
    EXPECT_NEAR(width[1], c.meshed ? kBeadWidth : 0.0, 0.02 * kBeadWidth);
    if (!c.suppression && !c.beadRuleHolds)
    {
      EXPECT_EQ(panel.part.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain),
                domains);
    }
    ExpectTopologySound(*panel.part.Manager());
    panel.part.topology->SetRulesSet(nullptr);
  }
}

namespace
{
// The panel's beads processed under a rules set that holds the bead rule.
void ProcessBeadsUnderTheirRule(PanelWithBeads& panel, VyrQelRulesSet_var& rules)
{
  rules.Attach(new VyrQelRulesSet);
  AddBeadRule(*rules);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);
  ASSERT_EQ(VyrQelTopFeatureServices::ProcessBeads(panel.part.Algorithms()), S_OK);
}

// The tags of the faces a feature holds.
VyrRawCollint FaceTagsOf(PanelWithBeads& panel, VyrQelTopFeature* feature)
{
  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  VyrRawCollint tags;
  EXPECT_EQ(feature->GetAllFaces(&skin), S_OK);
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    tags.Append(static_cast<int>(skin.GetFace(index)->GetTag()));
  return tags;
}
}  // namespace

// On a replayed topology the bead rule rebuilds a bead from its streamed record: a record read
// with two vertex numbers and no tag is handed out untagged, not as a bead of tag 1.
TEST(BeadRule, AStreamedBeadRecordIsHandedOutWithTheTagItWasReadWith)
{
  struct Case
  {
    int vertices;
    int tag;
  };
  for (const Case c : {Case{2, 0}, Case{0, 1}, Case{2, 2}})
  {
    SCOPED_TRACE(::testing::Message() << c.vertices << " vertices, tag " << c.tag);
    PanelWithBeads panel;
    ASSERT_TRUE(SUCCEEDED(panel.part.built));
    VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
    ASSERT_NE(bead, nullptr);
    VyrQelRulesSet_var rules;
    ProcessBeadsUnderTheirRule(panel, rules);
    ASSERT_FALSE(HasFailure());
    auto* domain =
        static_cast<VyrQelTopDomain*>(panel.part.Manager()->GetObjectFromStreamNumber(bead->GetTagDomain()));
    ASSERT_NE(domain, nullptr);

    // The record a replay reads back, on the bead's faces; the engine's beads are gone.
    const VyrRawCollint faces = FaceTagsOf(panel, bead);
    ASSERT_FALSE(HasFailure());
    // The bead's domain keeps no vertex of its own: the vertices named are active ones of the panel.
    VyrQelListOfTopologicalObject corners;
    for (VyrQelTopVertex* vertex = panel.part.Manager()->GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
      if (vertex->IsActive() && vertex->HasStatus(VyrQelTopStatus::External))
        corners.Append(vertex);
    ASSERT_GE(corners.Size(), c.vertices);
    VyrRawCollint numbers;
    VyrRawColl<double> coordinates;
    for (int k = 0; k < c.vertices; ++k)
    {
      const auto* vertex = static_cast<const VyrQelTopVertex*>(corners.GetAt(k));
      numbers.Append(static_cast<int>(vertex->GetTag()));
      double xyz[3];
      vertex->GetCoor(xyz);
      for (const double value : xyz)
        coordinates.Append(value);
    }
    const double ranges[6] = {1.0, 100.0, 1.0, 100.0, 1.0, 500.0};
    const VyrRawCollint none;
    ASSERT_NE(panel.part.Algorithms()->GetModifier()->CreateGeometricFeature(
                  VyrQelShapeBead, 3, ranges, &faces, &none, nullptr, &coordinates, &numbers, nullptr, nullptr,
                  nullptr, &c.tag),
              nullptr);
    VyrQelTopFeature* beads = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
    panel.features->DeleteAll(beads);
    ASSERT_EQ(panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead), nullptr);

    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeBead", rule), S_OK);
    rules->AddRule(rule);
    rule->Release();
    EXPECT_EQ(rule->Execute(panel.part.topology, static_cast<VyrQelRuleProcessPhase>(2)), S_OK);
    VyrQelList<VyrQelGeometricFeature> registered;
    rules->GetGeometricFeatures(registered, VyrQelShapeBead);
    ASSERT_EQ(registered.Size(), 1);
    EXPECT_EQ(registered[0]->GetVariant(), c.tag);
    // The vertices named, active and on the border, come back with their points.
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint integers;
    ASSERT_EQ(registered[0]->GetPoints(points, integers, 0), S_OK);
    EXPECT_EQ(points.Size(), c.vertices);
    ASSERT_EQ(integers.Size(), c.vertices);
    for (int k = 1; k <= c.vertices; ++k)
      EXPECT_EQ(integers[k], numbers[k]);
    panel.part.topology->SetRulesSet(nullptr);
  }
}

// A bead record that names its domain alone (as an older stream wrote it) is read on the domain's
// faces: the rule rewrites its supports with them and rebuilds the bead from it.
TEST(BeadRule, ARecordOnTheBeadsDomainIsReadOnItsFaces)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  ASSERT_NE(bead, nullptr);
  VyrQelRulesSet_var rules;
  ProcessBeadsUnderTheirRule(panel, rules);
  ASSERT_FALSE(HasFailure());
  const unsigned domain = bead->GetTagDomain();
  ASSERT_NE(domain, 0u);
  const VyrRawCollint faces = FaceTagsOf(panel, bead);
  ASSERT_FALSE(HasFailure());
  const VyrRawCollint onDomain{static_cast<int>(domain)};
  const VyrRawCollint none;
  const double ranges[6] = {1.0, 100.0, 1.0, 100.0, 1.0, 500.0};
  const int tag = 1;
  VyrQelGeometricFeature* record = panel.part.Algorithms()->GetModifier()->CreateGeometricFeature(
      VyrQelShapeBead, 3, ranges, &onDomain, &none, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &tag);
  ASSERT_NE(record, nullptr);
  VyrQelTopFeature* beads = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  panel.features->DeleteAll(beads);

  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeBead", rule), S_OK);
  rules->AddRule(rule);
  rule->Release();
  EXPECT_EQ(rule->Execute(panel.part.topology, static_cast<VyrQelRuleProcessPhase>(2)), S_OK);
  VyrRawCollint supports;
  VyrRawCollint second;
  ASSERT_EQ(record->GetSupports(supports, second, nullptr, 0), S_OK);
  std::multiset<int> read(supports.begin(), supports.end());
  EXPECT_EQ(read, std::multiset<int>(faces.begin(), faces.end()));
  EXPECT_EQ(second.Size(), 0);
  VyrQelList<VyrQelGeometricFeature> registered;
  rules->GetGeometricFeatures(registered, VyrQelShapeBead);
  ASSERT_EQ(registered.Size(), 1);
  VyrRawCollint handed;
  ASSERT_EQ(registered[0]->GetSupports(handed, second, nullptr, 0), S_OK);
  ASSERT_EQ(handed.Size(), 1);
  EXPECT_EQ(static_cast<unsigned>(handed[1]), domain);
  panel.part.topology->SetRulesSet(nullptr);
}

// The faces handed to the bead rule must all be faces: a list that also names the bead's domain
// gives no feature, the faces alone give one on that domain.
TEST(BeadRule, AFaceListNamingAnythingButFacesGivesNoFeature)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  ASSERT_NE(bead, nullptr);
  VyrQelRulesSet_var rules;
  ProcessBeadsUnderTheirRule(panel, rules);
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(bead->GetTagDomain(), 0u);

  const VyrRawCollint faces = FaceTagsOf(panel, bead);
  ASSERT_FALSE(HasFailure());
  VyrRawCollint withDomain = faces;
  withDomain.Append(static_cast<int>(bead->GetTagDomain()));
  const std::uint32_t none[1] = {0};
  EXPECT_EQ(VyrEQelTopRuleRecognizeBead::CreateGeometricFeature(panel.part.Algorithms(), rules.Get(), bead,
                                                                VyrQelShapeBead, withDomain, 0, none, 1),
            nullptr);
  VyrQelGeometricFeature* feature = VyrEQelTopRuleRecognizeBead::CreateGeometricFeature(
      panel.part.Algorithms(), rules.Get(), bead, VyrQelShapeBead, faces, 0, none, 1);
  ASSERT_NE(feature, nullptr);
  VyrRawCollint supports;
  VyrRawCollint second;
  ASSERT_EQ(feature->GetSupports(supports, second, nullptr, 0), S_OK);
  EXPECT_EQ(supports.Size(), 1);
  EXPECT_EQ(supports.Size() == 1 ? static_cast<unsigned>(supports[1]) : 0u, bead->GetTagDomain());
  feature->Release();
  panel.part.topology->SetRulesSet(nullptr);
}

// A 3D hole that rests on a removed bead goes with it, and so do the revolutes it is made of, even
// one whose faces lie elsewhere.
TEST(BeadRemoval, AHoleOnTheRemovedFacesTakesItsRevolutesWithIt)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  VyrQelTopFeature* bead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead);
  ASSERT_NE(bead, nullptr);
  VyrQelTopSkin beadSkin(panel.part.Algorithms(), 1);
  ASSERT_EQ(bead->GetAllFaces(&beadSkin), S_OK);
  VyrQelTopFace* elsewhere = nullptr;
  for (VyrQelTopFace* face = panel.part.Manager()->GetFirstFace(); face && !elsewhere;
       face = static_cast<VyrQelTopFace*>(face->GetNext()))
    if (face->IsActive() && !beadSkin.GetFaceList().Contains(face))
      elsewhere = face;
  ASSERT_NE(elsewhere, nullptr);

  // Two revolutes, one on a bead face and one elsewhere, and the hole made of them.
  const auto revoluteOn = [&](VyrQelTopFace* face) {
    VyrQelTopFeature* revolute = panel.features->CreateFeature(VyrQelTopFeatureTypeRevolute);
    VyrQelTopSkin skin(panel.part.Algorithms(), 1);
    skin.AddFace(face);
    revolute->SetBaseSkin(&skin);
    return revolute;
  };
  VyrQelList<VyrQelTopFeature> elements;
  elements.Append(revoluteOn(beadSkin.GetFace(0)));
  elements.Append(revoluteOn(elsewhere));
  auto* hole = static_cast<VyrQelTopFeature3DHole*>(panel.features->CreateFeature(VyrQelTopFeatureType3DHole));
  VyrQelTopSkin holeSkin(panel.part.Algorithms(), 1);
  holeSkin.AddFace(beadSkin.GetFace(0));
  holeSkin.AddFace(elsewhere);
  hole->SetBaseSkin(&holeSkin);
  hole->SetElementaryFeatures(&elements);
  ASSERT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureTypeRevolute), 2);

  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 0.5 * kBeadWidth, 2.0 * kBeadWidth);
  ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessBeadsRemoval(panel.part.Algorithms()), S_OK);
  EXPECT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureType3DHole), 0);
  EXPECT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureTypeRevolute), 0);
  EXPECT_TRUE(elsewhere->IsActive());  // only the bead's faces went
  panel.part.topology->SetRulesSet(nullptr);
}

// The suppression feature that the bead rule hands out is written on the print channel: its shape,
// its three ranges under their names and the CAD faces it rests on.
TEST(BeadRule, TheSuppressionFeatureIsDumpedWithItsRangesAndFaces)
{
  PanelWithBeads panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.features->GetNumberOfFeature(VyrQelTopFeatureTypeBead), 1);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 0.5 * kBeadWidth, 2.0 * kBeadWidth);
  ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);

  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  int count = 0;
  const HRESULT created = VyrEQelTopRuleRecognizeBead::CreateSuppressBeadFeatures(
      rules.Get(), panel.part.Algorithms(), panel.features->GetFirstFeature(VyrQelTopFeatureTypeBead),
      VyrQelShapeBead, count);
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  ASSERT_EQ(created, S_OK);
  ASSERT_EQ(count, 1);
  VyrQelList<VyrQelGeometricFeature> registered;
  rules->GetGeometricFeatures(registered, VyrQelShapeBead);
  ASSERT_EQ(registered.Size(), 1);
  VyrRawCollint first;
  VyrRawCollint second;
  ASSERT_EQ(registered[0]->GetSupports(first, second, nullptr, 0), S_OK);

  const std::string head = std::string("Geometric feature ") + VyrQelGeometricFeature::GetShapeName(VyrQelShapeBead) +
                           " (shape " + std::to_string(static_cast<int>(VyrQelShapeBead)) + ")";
  EXPECT_NE(text.find(head), std::string::npos) << text;
  for (int index = 0; index < 3; ++index)
  {
    const auto* infos = VyrQelGeometricFeature::GetParameterInfos(VyrQelShapeBead, index);
    ASSERT_NE(infos, nullptr);
    EXPECT_NE(text.find(std::string("  ") + infos->Name + ": ["), std::string::npos) << infos->Name;
  }
  EXPECT_NE(text.find("  Supports (0):\n"), std::string::npos) << text;
  std::string faces = "  Second supports (" + std::to_string(second.Size()) + "):";
  for (const int tag : second)
    faces += " " + std::to_string(tag);
  EXPECT_NE(text.find(faces + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Points: 0\n"), std::string::npos) << text;
  panel.part.topology->SetRulesSet(nullptr);
}

// At a topology size of 40 the bead's outline (about 350 long) is shorter than ten sizes: its
// section is then chosen as the highest across the outline instead of the shortest chord, and it is
// still one bead of its section.
TEST(Beads, ABeadWithAnOutlineShortForTheSizeIsJudgedByItsHighestSection)
{
  constexpr double kLargeSize = 40.0;
  BuiltPart part("pressed-panel.step", kLargeSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugTopologySize(kLargeSize);
  VyrQelTopFeatureManager* features = part.Algorithms()->GetFeatureManager();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Bead)), S_OK);
  ASSERT_EQ(driver.ComputeFeatures(), S_OK);
  const std::vector<VyrQelTopFeature*> beads = Chain(*features, VyrQelTopFeatureTypeBead);
  ASSERT_EQ(beads.size(), 1u);
  ASSERT_LT(kBeadLength * 2.0 + std::numbers::pi * kBeadWidth, 10.0 * kLargeSize);
  VyrQelTopSkin skin(part.Algorithms(), 1);
  ASSERT_EQ(beads[0]->GetAllFaces(&skin), S_OK);
  EXPECT_EQ(skin.GetNbFaces(), 12);
  VyrQelList<VyrQelPointOnSupport> tips;
  beads[0]->GetPoints(tips);
  double length[2];
  double width[2];
  double height[2];
  ASSERT_EQ(VyrQelTopFeature::ComputeDimensions(part.Algorithms(), VyrQelShapeBead, &skin, tips, length, width, height),
            S_OK);
  EXPECT_NEAR(width[1], kBeadWidth, 0.02 * kBeadWidth);
  EXPECT_NEAR(height[1], kBeadHeight, 0.02 * kBeadHeight);
  ExpectTopologySound(*part.Manager());
}

// A bead suppression rule in the rule set that the build reads: the load itself recognises the
// bead and removes its twelve faces, one streamed feature recording them. A bead meshing rule
// alone asks for beads too, but the load recognises them only for a suppression rule.
TEST(BeadRemoval, TheLoadRemovesTheBeadOfASuppressionRuleOnly)
{
  int cadFaces[2] = {0, 0};
  for (const bool suppress : {true, false})
  {
    SCOPED_TRACE(suppress ? "suppression rule" : "meshing rule");
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    if (suppress)
      AddSuppressionRule(*rules, "VyrQelTopSuppressBeadRule", VyrQelShapeBead, 0.5 * kBeadWidth,
                         2.0 * kBeadWidth);
    else
      AddBeadRule(*rules);
    BuiltPart part("pressed-panel.step", kSize, nullptr, rules.Get(), 0.0, kSize);
    ASSERT_TRUE(SUCCEEDED(part.built));
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face;
         face = static_cast<VyrQelTopFace*>(face->GetNext()))
      cadFaces[suppress ? 0 : 1] += face->IsActive() && face->GetVyrFace() ? 1 : 0;
    VyrQelList<VyrQelGeometricFeature> streamed;
    part.Manager()->GetStreamedGeometricFeatures(VyrQelShapeBead, streamed);
    EXPECT_EQ(streamed.Size(), suppress ? 1 : 0);
    ExpectTopologySound(*part.Manager());
    part.topology->SetRulesSet(nullptr);
  }
  EXPECT_EQ(cadFaces[0], cadFaces[1] - 12);
}
