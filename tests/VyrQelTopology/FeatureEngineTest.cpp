// The feature engine's core on made parts: the manager's chains, counts and keys, the request mask,
// the conflicts between features, the summit search and the internal contours.
#include "MadePart.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTestReplay.h"
#include "VyrTopologyValidator.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureFilletLoop.h"
#include "VyrQelTopFeatureHalfBead.h"
#include "VyrQelTopFeatureInternalContour.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFeatureWork.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelPointOnSupport.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<VyrQelTopFeature*> Chain(const VyrQelTopFeatureManager& features, VyrQelTopFeatureType type)
{
  std::vector<VyrQelTopFeature*> chain;
  for (VyrQelTopFeature* feature = features.GetFirstFeature(type); feature; feature = feature->GetNext())
    chain.push_back(feature);
  return chain;
}

std::vector<VyrQelTopFace*> Faces(const VyrQelTopManager* manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    faces.push_back(face);
  return faces;
}

// The faces of a feature, both skins.
std::vector<VyrQelTopFace*> FeatureFaces(VyrQelTopManagerAlgorithms* algorithms, const VyrQelTopFeature* feature)
{
  VyrQelTopSkin skin(algorithms, 1);
  feature->GetAllFaces(&skin);
  std::vector<VyrQelTopFace*> faces;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    faces.push_back(skin.GetFace(index));
  return faces;
}

bool BoxWithin(const VyrQelTopFace* face, double xmin, double xmax, double ymin, double ymax)
{
  VyrMathBox box;
  face->Get3DBoundingBox(box, 0.0);
  double x0, x1, y0, y1, z0, z1;
  box.GetLimits(x0, x1, y0, y1, z0, z1);
  return x0 > xmin && x1 < xmax && y0 > ymin && y1 < ymax;
}

// The pressed panel with its internal contours recognised anew, and among them the bead: the
// island of twelve faces (null when there is none).
struct PanelWithBead
{
  BuiltPart part{"pressed-panel.step", 2.5};
  VyrQelTopFeatureAlgorithms driver;
  HRESULT recognised = E_UNEXPECTED;
  VyrQelTopFeature* bead = nullptr;

  PanelWithBead()
  {
    if (FAILED(part.built))
      return;
    VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
    features.DeleteAllFeatures();
    recognised = driver.Initialize(&features, 0x4);
    if (recognised == S_OK)
      recognised = driver.ComputeInternalContours();
    if (recognised != S_OK)
      return;
    for (VyrQelTopFeature* island : Chain(features, VyrQelTopFeatureTypeInternalContour))
      if (FeatureFaces(part.Algorithms(), island).size() == 12)
        bead = island;
  }
};
}  // namespace

// The chain of a type runs newest first; a deletion links its neighbours and leaves the others'
// keys; values that are no type create nothing and take no key.
TEST(FeatureManager, ChainsRunNewestFirstAndDeletionsRelinkThem)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();

  EXPECT_EQ(features.CreateFeature(static_cast<VyrQelTopFeatureType>(0x20)), nullptr);
  EXPECT_EQ(features.CreateFeature(static_cast<VyrQelTopFeatureType>(0x200)), nullptr);
  VyrQelTopFeature* f1 = features.CreateFeature(VyrQelTopFeatureTypeWork);
  VyrQelTopFeature* f2 = features.CreateFeature(VyrQelTopFeatureTypeWork);
  VyrQelTopFeature* f3 = features.CreateFeature(VyrQelTopFeatureTypeWork);
  ASSERT_TRUE(f1 && f2 && f3);
  EXPECT_EQ(f1->GetTag(), 1u);
  EXPECT_EQ(f3->GetTag(), 3u);
  EXPECT_EQ(Chain(features, VyrQelTopFeatureTypeWork), (std::vector<VyrQelTopFeature*>{f3, f2, f1}));
  EXPECT_EQ(f1->GetPrev(), f2);

  VyrQelTopFeature* middle = f2;
  ASSERT_EQ(features.DeleteFeature(middle), S_OK);
  EXPECT_EQ(middle, nullptr);
  EXPECT_EQ(f3->GetNext(), f1);
  EXPECT_EQ(f1->GetPrev(), f3);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeWork), 2);

  VyrQelTopFeature* head = f3;
  features.DeleteFeature(head);
  EXPECT_EQ(features.GetFirstFeature(VyrQelTopFeatureTypeWork), f1);
  EXPECT_EQ(f1->GetPrev(), nullptr);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeWork), 1);

  VyrQelTopFeature* contour = features.CreateFeature(VyrQelTopFeatureTypeInternalContour);
  ASSERT_TRUE(contour);
  EXPECT_EQ(contour->GetTag(), 4u);
  EXPECT_EQ(contour->GetFeatureType(), VyrQelTopFeatureTypeInternalContour);
  EXPECT_EQ(features.GetFirstFeature(static_cast<VyrQelTopFeatureType>(0x20)), nullptr);
  EXPECT_EQ(features.SetFirstFeature(static_cast<VyrQelTopFeatureType>(0x200), nullptr), E_INVALIDARG);
}

// Deleting a chain deletes every feature of it, not only the first: the count comes back to zero.
TEST(FeatureManager, DeletingAChainDeletesAllOfIt)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(features.CreateFeature(VyrQelTopFeatureTypeWork));
  VyrQelTopFeature* head = features.GetFirstFeature(VyrQelTopFeatureTypeWork);
  ASSERT_EQ(features.DeleteAll(head), S_OK);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeWork), 0);
  EXPECT_EQ(features.GetFirstFeature(VyrQelTopFeatureTypeWork), nullptr);
  VyrQelTopFeature* none = nullptr;
  EXPECT_EQ(features.DeleteAll(none), S_OK);
  EXPECT_EQ(features.DeleteFeature(none), E_INVALIDARG);
}

// The feature list names each revolute's surface kind in its own words, not the trace words of the
// hole recognition.
TEST(FeatureManager, ListsEachRevoluteWithItsSurfaceKind)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  features.DeleteAllFeatures();
  using Revolute = VyrQelTopFeatureRevolute;
  const struct
  {
    Revolute::RevoluteType type;
    const char* kind;
  } kinds[] = {
      {Revolute::RevoluteCylinder, ", Cylindre \n"}, {Revolute::RevoluteCone, ", Cone \n"},
      {Revolute::RevoluteFillet, ", Fillet \n"},     {Revolute::RevoluteSphere, ", Sphere \n"},
      {Revolute::RevoluteAnnulus, ", Plan \n"},
  };
  std::string expected = "Number of Revolutes         : 5\n";
  for (const auto& kind : kinds)
  {
    auto* revolute = static_cast<Revolute*>(features.CreateFeature(VyrQelTopFeatureTypeRevolute));
    ASSERT_NE(revolute, nullptr);
    revolute->SetType(kind.type);
    expected +=
        "Tag:" + std::to_string(revolute->GetTag()) + ", MinTagFace:4294967295, nbFaces:0" + kind.kind;
  }
  std::string traced;
  EXPECT_EQ(VyrTestRunRequest([&] { return features.DumpFeature(VyrQelTopFeatureTypeRevolute); }, traced),
            S_OK);
  EXPECT_EQ(traced, expected);
}

namespace
{
// While the topology prints, the list of a type goes to the print channel too: beads under their
// heading, revolutes in their own spacing, each line once per feature.
int ListsTheFeaturesOnThePrintChannelWhileTheTopologyPrints()
{
  BuiltPart part("flat-plate.step", 10.0);
  if (FAILED(part.built))
    return 1;
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  features.DeleteAllFeatures();
  VyrQelTopFeature* bead = features.CreateFeature(VyrQelTopFeatureTypeBead);
  auto* revolute =
      static_cast<VyrQelTopFeatureRevolute*>(features.CreateFeature(VyrQelTopFeatureTypeRevolute));
  if (!bead || !revolute)
    return 2;
  revolute->SetType(VyrQelTopFeatureRevolute::RevoluteCone);
  int failed = 0;
  if (!VyrTestPrinted([&] { features.DumpFeature(VyrQelTopFeatureTypeBead); }).empty())
    failed |= 4;
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  if (VyrQelTopPrint::Get() != print)
    return 3;
  const std::string beads = VyrTestPrinted([&] { features.DumpFeature(VyrQelTopFeatureTypeBead); });
  if (beads != "\n---------------   Liste des Beads   ---------------\nTag:" +
                   std::to_string(bead->GetTag()) + ", MinTagFace:4294967295, nbFaces:0\n")
    failed |= 8;
  const std::string revolutes = VyrTestPrinted([&] { features.DumpFeature(VyrQelTopFeatureTypeRevolute); });
  if (revolutes !=
      "Tag: " + std::to_string(revolute->GetTag()) + ", MinTagFace: 4294967295, nbFaces: 0, Cone \n")
    failed |= 16;
  return failed;
}
}  // namespace

TEST(FeatureManagerDeathTest, ListsTheFeaturesOnThePrintChannelWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ListsTheFeaturesOnThePrintChannelWhileTheTopologyPrints()),
              ::testing::ExitedWithCode(0), "");
}

// Four vertex tags at most: a larger number is refused and nothing is written.
TEST(Feature, KeepsAtMostFourVertexTags)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeature* feature = part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeWork);
  ASSERT_TRUE(feature);
  const std::uint32_t two[2] = {7, 9};
  ASSERT_EQ(feature->SetNbVertices(2), S_OK);
  ASSERT_EQ(feature->SetTagVertices(two), S_OK);
  EXPECT_EQ(feature->GetTagVertices()[1], 9u);
  EXPECT_EQ(feature->SetNbVertices(5), E_INVALIDARG);
  EXPECT_EQ(feature->GetNbVertices(), 2);
  EXPECT_EQ(feature->SetNbVertices(-1), E_INVALIDARG);
}

// Every kind of feature prints its faces and its point count between lines of its own name; the
// kinds that keep no measures and no rules of their own answer the base's defaults: no dimensions
// (-1), no vertices to locate, no rules, and no scope but the logo's (any list) and the rib fillets'
// (a list that is not empty).
TEST(Feature, EachKindDumpsBetweenItsOwnLinesAndTheSimpleKindsKeepTheBaseAnswers)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  VyrQelTopFace* face = part.Manager()->GetFirstFace();
  ASSERT_NE(face, nullptr);
  VyrQelTopSkin one(part.Algorithms(), 1);
  one.AddFace(face);

  const struct
  {
    VyrQelTopFeatureType type;
    const char* name;
    bool simple;  // no measures, vertices or rules of its own
    int inScope;  // of an empty list of rules
  } kinds[] = {
      {VyrQelTopFeatureTypeWork, "Work", false, 0},
      {VyrQelTopFeatureTypeInternalContour, "InternalContour", true, 0},
      {VyrQelTopFeatureTypeFilletLoop, "FilletLoop", true, 0},
      {VyrQelTopFeatureTypeRevolute, "Revolute", false, 0},
      {VyrQelTopFeatureType3DHole, "3DHole", false, 0},
      {VyrQelTopFeatureTypeLogo, "Logo", true, 1},
      {VyrQelTopFeatureTypeFlange, "Flange", true, 0},
      {VyrQelTopFeatureTypeFlangeHole, "FlangeHole", false, 0},
      {VyrQelTopFeatureTypeFilletTriTgt, "Fillet tri-tangent", true, 0},
      {VyrQelTopFeatureTypeFilletBiTgt, "Fillet bi-tangent", true, 0},
  };
  for (const auto& kind : kinds)
  {
    SCOPED_TRACE(kind.name);
    VyrQelTopFeature* feature = features.CreateFeature(kind.type);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetFeatureType(), kind.type);
    feature->SetBaseSkin(&one);
    const std::string expected = " \n******* Dump " + std::string(kind.name) + " = " +
                                 std::to_string(feature->GetTag()) + "  ***********\n Tag de Face = " +
                                 std::to_string(face->GetTag()) + " \n Number of points = 0 \n ****** Fin Dump " +
                                 kind.name + "  ********\n";
    EXPECT_EQ(VyrTestPrinted([&] { feature->Dump(); }), expected);
    EXPECT_EQ(feature->IsInScope(VyrQelList<VyrIQelRule>()), kind.inScope);
    if (!kind.simple)
      continue;
    double length[2] = {0.0, 0.0};
    double width[2] = {0.0, 0.0};
    double height[2] = {0.0, 0.0};
    feature->SetDimensions(length, width, height);
    length[0] = width[1] = height[0] = 7.0;
    feature->GetDimensions(length, width, height);
    for (const double* pair : {length, width, height})
      EXPECT_TRUE(pair[0] == -1.0 && pair[1] == -1.0);
    int count = 5;
    EXPECT_EQ(feature->LocateVertices(count, nullptr), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(feature->GetListOfBoundingEdges(), nullptr);
    EXPECT_EQ(feature->GetInternalEdges(), nullptr);
    VyrQelList<VyrIQelRule> rules;
    // The rib fillets take theirs from the rule set, which this part has none of.
    const bool ribFillet =
        kind.type == VyrQelTopFeatureTypeFilletTriTgt || kind.type == VyrQelTopFeatureTypeFilletBiTgt;
    EXPECT_EQ(feature->GetRules(rules), ribFillet ? E_FAIL : S_OK);
    EXPECT_EQ(rules.Size(), 0);
  }
}

// A fresh key marks nothing until stamped; the next key unmarks every feature at once. Reserving a
// reserved key and releasing a free one are logged and change nothing else.
TEST(Feature, MarksWithTheManagersKey)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  const VyrTestDevLogCapture log;
  VyrQelTopFeature* a = features.CreateFeature(VyrQelTopFeatureTypeWork);
  VyrQelTopFeature* b = features.CreateFeature(VyrQelTopFeatureTypeWork);
  features.SetFeatureKeyReserved();
  EXPECT_TRUE(features.IsFeatureKeyReserved());
  EXPECT_FALSE(a->HasCurrentKey());
  a->SetCurrentKey();
  EXPECT_TRUE(a->HasCurrentKey());
  EXPECT_FALSE(b->HasCurrentKey());
  a->SetNotCurrentKey();
  EXPECT_FALSE(a->HasCurrentKey());
  a->SetCurrentKey();
  features.SetFeatureKeyReleased();
  features.SetFeatureKeyReserved();
  EXPECT_FALSE(a->HasCurrentKey());
  // Reserving again without release still moves on.
  const std::uint32_t key = features.GetFeatureKey();
  features.SetFeatureKeyReserved();
  EXPECT_EQ(features.GetFeatureKey(), key + 1);
  EXPECT_EQ(log.Count("\"Key already reserved\""), 1);
  features.SetFeatureKeyReleased();
  EXPECT_NE(features.GetFeatureKey(), 0u);
  EXPECT_EQ(log.Count("\"Attempting to free unreserved key\""), 0);
  features.SetFeatureKeyReleased();
  EXPECT_FALSE(features.IsFeatureKeyReserved());
  EXPECT_EQ(features.GetFeatureKey(), key + 1);
  EXPECT_EQ(log.Count("\"Attempting to free unreserved key\""), 1);
}

// The skins and their answers on an empty feature and on one face.
TEST(Feature, AnswersFromItsSkins)
{
  BuiltPart part("plate-with-holes.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  VyrQelTopFeature* feature = features.CreateFeature(VyrQelTopFeatureTypeWork);
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature->GetMinFaceTag(), 0xFFFFFFFFu);
  EXPECT_EQ(feature->IsSummitSkinCreatedOnHole(), -1);
  EXPECT_EQ(feature->GetAllFaces(nullptr), E_INVALIDARG);
  EXPECT_EQ(feature->ActivateBoundaries(-1.0), E_FAIL);

  VyrQelTopFace* face = part.Manager()->GetFirstFace();
  while (face && (face->IsFlagged(0x2000) > 0 || face->IsFlagged(0x20000) > 0))
    face = face->GetNext();
  ASSERT_TRUE(face);
  VyrQelTopSkin one(part.Algorithms(), 1);
  one.AddFace(face);
  feature->SetSummitSkin(&one);
  EXPECT_EQ(feature->IsIn(face), 1);
  EXPECT_EQ(feature->GetMinFaceTag(), face->GetTag());
  EXPECT_EQ(feature->IsSummitSkinCreatedOnHole(), 0);
  // The outline is the base skin's while there is one, even an empty one.
  EXPECT_EQ(feature->GetExternalContour(), nullptr);

  // Locking 2 is refused but harmless: no boundary edge changes.
  std::vector<int> before;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    before.push_back(edge->IsFlagged(0x80));
  EXPECT_EQ(feature->LockUnlock(2), S_OK);
  std::vector<int> after;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    after.push_back(edge->IsFlagged(0x80));
  EXPECT_EQ(before, after);

  feature->RemoveBaseSkin();
  EXPECT_EQ(feature->GetBaseSkin(), nullptr);
  EXPECT_NE(feature->GetExternalContour(), nullptr);

  VyrQelTopFeature* other = features.CreateFeature(VyrQelTopFeatureTypeWork);
  other->RemoveSummitSkin();
  other->RemoveBaseSkin();  // without a summit skin the base stays
  EXPECT_NE(other->GetBaseSkin(), nullptr);
}

// Without rules, the load asks for darts alone (and the simplification's families when it is
// asked); the build asks for nothing.
TEST(FeatureRequest, DartsByDefaultAndNothingFromNoRule)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  std::uint32_t mask = 1;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), 0, mask), S_OK);
  const bool simplification = part.Manager()->IsSimplificationRequested() && part.Manager()->GetNumberOfFace() > 1;
  EXPECT_EQ(mask, simplification ? 0x20Cu : 0x200u);
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), 1, mask), S_OK);
  EXPECT_EQ(mask, 0u);
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), 2, mask), S_OK);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(nullptr, 0, mask), E_INVALIDARG);

  VyrQelTopFeatureAlgorithms driver;
  EXPECT_EQ(driver.Initialize(nullptr, 0x4), E_FAIL);
  EXPECT_EQ(driver.Build(), E_FAIL);
  ASSERT_EQ(driver.Initialize(part.Algorithms()->GetFeatureManager(), 0), S_OK);
  EXPECT_EQ(driver.Build(), S_OK);
}

// An active fillet-rib rule asks for both kinds of rib fillets, on a closed body only, at the load
// and at the build alike; a sheet's ribs are never looked for.
TEST(FeatureRequest, AFilletRibRuleAsksForRibFilletsOnAClosedBody)
{
  constexpr std::uint32_t kRibFillets = 0xC00;
  struct Case
  {
    const char* name;
    bool solid;
  };
  for (const Case& c : {Case{"solid", true}, Case{"sheet", false}})
  {
    SCOPED_TRACE(c.name);
    BuiltPart part = BuiltPart::FromBody(
        c.solid ? VyrBodyBuilder::Cylinder(5.0, 10.0)
                : VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}),
        2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    std::uint32_t mask = 0;
    ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), 0, mask), S_OK);
    EXPECT_EQ(mask & kRibFillets, 0u);

    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStFilletRibRule", rule), S_OK);
    rule->SetActivity(1);
    VyrQelFeatureSelection_var selection;
    selection.Attach(new VyrQelFeatureSelection);
    selection->SetType(VyrQelShapeFilletRib);
    rule->SetSelection(selection.Get());
    rules->AddRule(rule);
    rule->Release();
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    for (const int mode : {0, 1})
    {
      SCOPED_TRACE(mode);
      ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), mode, mask), S_OK);
      EXPECT_EQ(mask & kRibFillets, c.solid ? kRibFillets : 0u);
    }
    part.topology->SetRulesSet(nullptr);
  }
}

// The pressed panel's sheet has four inner loops: the bead's and the collar's rims are attached to
// islands (the 12 faces of the bead, the faces of the collar), the two small holes are free.
TEST(InternalContours, ThePressedPanelHasTheBeadAndTheCollarAsIslands)
{
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, 0x4), S_OK);
  ASSERT_EQ(driver.ComputeInternalContours(), S_OK);

  const std::vector<VyrQelTopFeature*> islands = Chain(features, VyrQelTopFeatureTypeInternalContour);
  ASSERT_EQ(islands.size(), 2u);
  std::vector<VyrQelTopFace*> collar;
  for (VyrQelTopFace* face : Faces(part.Manager()))
    if (BoxWithin(face, 99.0, 151.0, 94.0, 146.0))
      collar.push_back(face);
  ASSERT_FALSE(collar.empty());
  int beads = 0;
  int collars = 0;
  for (const VyrQelTopFeature* island : islands)
  {
    EXPECT_EQ(island->GetBaseSkin(), nullptr);
    std::vector<VyrQelTopFace*> faces = FeatureFaces(part.Algorithms(), island);
    std::sort(faces.begin(), faces.end());
    std::vector<VyrQelTopFace*> expected = collar;
    std::sort(expected.begin(), expected.end());
    if (faces.size() == 12)
      ++beads;
    else if (faces == expected)
      ++collars;
  }
  EXPECT_EQ(beads, 1);
  EXPECT_EQ(collars, 1);
  // Their work features stay, marked; the load's own work features (on the closed fillets) are
  // not of this search.
  int works = 0;
  for (const VyrQelTopFeature* work : Chain(features, VyrQelTopFeatureTypeWork))
    if (work->IsContext(0x4))
    {
      EXPECT_TRUE(work->IsType(0x8));
      ++works;
    }
  EXPECT_EQ(works, 2);

  // The two islands conflict with nothing: a conflict pass keeps both.
  ASSERT_EQ(driver.SolveConflicts(0x4, 0), S_OK);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 2);
}

// Discs set in a plate's holes are islands, each with its marked work feature; but a single disc
// whose flood takes every other face of the part encloses nothing, and its work feature goes.
TEST(InternalContours, AnIslandThatTakesTheRestOfThePartIsNone)
{
  for (const int perRow : {1, 2})
  {
    SCOPED_TRACE(perRow);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithDiscGrid(perRow, 30.0, 10.0), 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_EQ(part.Manager()->GetNumberOfFace(), 1 + perRow * perRow);
    VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
    features.DeleteAllFeatures();
    VyrQelTopFeatureAlgorithms driver;
    ASSERT_EQ(driver.Initialize(&features, 0x4), S_OK);
    ASSERT_EQ(driver.ComputeInternalContours(), S_OK);
    const int expected = perRow == 1 ? 0 : perRow * perRow;
    const std::vector<VyrQelTopFeature*> islands = Chain(features, VyrQelTopFeatureTypeInternalContour);
    EXPECT_EQ(static_cast<int>(islands.size()), expected);
    for (const VyrQelTopFeature* island : islands)
      EXPECT_EQ(FeatureFaces(part.Algorithms(), island).size(), 1u);
    int works = 0;
    for (const VyrQelTopFeature* work : Chain(features, VyrQelTopFeatureTypeWork))
      if (work->IsContext(0x4))
      {
        EXPECT_TRUE(work->IsType(0x8));
        ++works;
      }
    EXPECT_EQ(works, expected);
  }
}

// With the simplification asked and no rule, the load asks for darts and for the simplification's
// two families (internal contours and fillet loops), exactly, and the build for nothing. The load's
// recognition finds the bead and the collar as islands, each with its work feature, and as the
// insides of two closed fillets, which win over the islands.
TEST(FeatureRequest, TheSimplificationAsksForItsFamiliesBesideDarts)
{
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(2.0);
  ASSERT_TRUE(part.Manager()->IsSimplificationRequested());
  std::uint32_t mask = 0;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), 0, mask), S_OK);
  EXPECT_EQ(mask, 0x20Cu);
  std::uint32_t build = 1;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureTypeToRecognize(part.Algorithms(), 1, build), S_OK);
  EXPECT_EQ(build, 0u);

  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  features.DeleteAllFeatures();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, mask), S_OK);
  ASSERT_EQ(driver.ComputeFeatures(), S_OK);
  // The bead and the collar are islands inside closed fillets: the fillet loops win the conflict,
  // the islands' work features stay; the panel has no dart.
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeFilletLoop), 2);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 0);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeDart), 0);
  int works = 0;
  for (VyrQelTopFeature* work = features.GetFirstFeature(VyrQelTopFeatureTypeWork); work; work = work->GetNext())
    works += work->IsContext(0x4) && work->IsType(0x8) ? 1 : 0;
  EXPECT_EQ(works, 2);
}

// Identical features of two families: the internal contour loses to the fillet loop, whichever
// comes first; by inclusion the smaller one goes; equal ones survive an inclusion pass.
TEST(FeatureConflicts, IdentityAndInclusionDecideTheLoser)
{
  BuiltPart part("plate-with-holes.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  const std::vector<VyrQelTopFace*> faces = Faces(part.Manager());
  ASSERT_GE(faces.size(), 1u);
  const auto make = [&](VyrQelTopFeatureType type, VyrQelTopFace* face) {
    VyrQelTopFeature* feature = features.CreateFeature(type);
    VyrQelTopSkin skin(part.Algorithms(), 1);
    skin.AddFace(face);
    feature->SetBaseSkin(&skin);
    return feature;
  };
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, 0xC), S_OK);

  for (bool contourFirst : {true, false})
  {
    SCOPED_TRACE(contourFirst);
    features.DeleteAllFeatures();
    if (contourFirst)
    {
      make(VyrQelTopFeatureTypeInternalContour, faces[0]);
      make(VyrQelTopFeatureTypeFilletLoop, faces[0]);
    }
    else
    {
      make(VyrQelTopFeatureTypeFilletLoop, faces[0]);
      make(VyrQelTopFeatureTypeInternalContour, faces[0]);
    }
    ASSERT_EQ(driver.SolveConflicts(0xC, 1), S_OK);
    EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 0);
    EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeFilletLoop), 1);
  }

  // Two identical internal contours survive an inclusion pass (the same area) and an identity
  // pass (no rule for the pair).
  features.DeleteAllFeatures();
  make(VyrQelTopFeatureTypeInternalContour, faces[0]);
  make(VyrQelTopFeatureTypeInternalContour, faces[0]);
  ASSERT_EQ(driver.SolveConflicts(0x4, 0), S_OK);
  ASSERT_EQ(driver.SolveConflicts(0x4, 1), S_OK);
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 2);

  // A contour of two faces holds one of one face: the smaller goes.
  if (faces.size() >= 2)
  {
    features.DeleteAllFeatures();
    VyrQelTopFeature* large = make(VyrQelTopFeatureTypeInternalContour, faces[0]);
    VyrQelTopSkin both(part.Algorithms(), 1);
    both.AddFace(faces[0]);
    both.AddFace(faces[1]);
    large->SetBaseSkin(&both);
    make(VyrQelTopFeatureTypeInternalContour, faces[1]);
    ASSERT_EQ(driver.SolveConflicts(0x4, 0), S_OK);
    ASSERT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeInternalContour), 1);
    EXPECT_EQ(features.GetFirstFeature(VyrQelTopFeatureTypeInternalContour), large);
  }
}

// Identical features of the families that meet in the driver's identity passes: the pair of types
// decides who goes (the earlier family is compared first), a pair without a rule keeps both, and a
// second feature that reaches beyond the first is no identity.
TEST(FeatureConflicts, ThePairOfTypesDecidesBetweenIdenticalFeatures)
{
  BuiltPart part("plate-with-holes.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  const std::vector<VyrQelTopFace*> faces = Faces(part.Manager());
  ASSERT_GE(faces.size(), 2u);
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, 0), S_OK);
  const auto make = [&](VyrQelTopFeatureType type, std::size_t nbFaces) {
    VyrQelTopFeature* feature = features.CreateFeature(type);
    VyrQelTopSkin skin(part.Algorithms(), 1);
    for (std::size_t index = 0; index < nbFaces; ++index)
      skin.AddFace(faces[index]);
    feature->SetBaseSkin(&skin);
    return feature;
  };

  struct Case
  {
    VyrQelTopFeatureType first;   // created first, the older one
    VyrQelTopFeatureType second;  // created next
    std::uint32_t groups;
    int firstLeft;   // features of the first type left
    int secondLeft;  // features of the second type left
    std::size_t firstFaces = 1;
  };
  const Case cases[] = {
      {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeBead, 0x9, 0, 1},
      {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeBead, 0x5, 0, 1},
      {VyrQelTopFeatureTypeLogo, VyrQelTopFeatureType3DHole, 0x60, 0, 1},
      {VyrQelTopFeatureTypeBead, VyrQelTopFeatureTypeDart, 0x201, 0, 1},
      {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeDart, 0x204, 0, 1},
      {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeDart, 0x208, 0, 1},
      {VyrQelTopFeatureTypeInternalContour, VyrQelTopFeatureTypeFilletBiTgt, 0x804, 0, 1},
      {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeFilletBiTgt, 0x808, 0, 1},
      {VyrQelTopFeatureTypeFilletBiTgt, VyrQelTopFeatureTypeBead, 0x801, 1, 1},
      {VyrQelTopFeatureTypeLogo, VyrQelTopFeatureTypeLogo, 0x40, 2, 2},
      // The fillet loop runs over a face the bead does not hold.
      {VyrQelTopFeatureTypeFilletLoop, VyrQelTopFeatureTypeBead, 0x9, 1, 1, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
    features.DeleteAllFeatures();
    ASSERT_TRUE(make(c.first, c.firstFaces));
    ASSERT_TRUE(make(c.second, 1));
    ASSERT_EQ(driver.SolveConflicts(c.groups, 1), S_OK);
    EXPECT_EQ(features.GetNumberOfFeature(c.first), c.firstLeft);
    EXPECT_EQ(features.GetNumberOfFeature(c.second), c.secondLeft);
  }

  // Of two identical beads the newer stays.
  features.DeleteAllFeatures();
  make(VyrQelTopFeatureTypeBead, 1);
  VyrQelTopFeature* newer = make(VyrQelTopFeatureTypeBead, 1);
  ASSERT_EQ(driver.SolveConflicts(0x1, 1), S_OK);
  ASSERT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeBead), 1);
  EXPECT_EQ(features.GetFirstFeature(VyrQelTopFeatureTypeBead), newer);
  EXPECT_EQ(newer->GetNext(), nullptr);
}

// The summit search from the L-bracket's bend towards one flange: the flood takes the flange and
// stops there; the work feature's bounding edges stop it before it starts; a flood cut short by
// the number of rings finds nothing.
TEST(FeatureSummit, TheFloodStopsAtTheRingTheBoundingEdgesAndTheRingCount)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
  ASSERT_EQ(fillets.size(), 1u);
  VyrQelTopSkin ring(part.Algorithms(), 0);
  for (int i = 0; i < fillets.front()->GetNbFaces(); ++i)
    ring.AddFace(fillets.front()->GetFace(i));
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  ring.GetAllEdges(internal, boundary, 0);
  // The flange across the first boundary edge, and the bend's edges along it.
  VyrQelTopFace* flange = nullptr;
  VyrQelListOfTopologicalObject along(1);
  for (VyrQelTopologicalObject* edge : boundary)
  {
    VyrQelListOfTopologicalObject faces;
    edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
    {
      bool inRing = false;
      for (int i = 0; i < ring.GetNbFaces(); ++i)
        inRing = inRing || ring.GetFace(i) == face;
      if (inRing)
        continue;
      if (!flange)
        flange = face;
      if (face == flange)
        along.Append(edge);
    }
  }
  ASSERT_TRUE(flange);
  ASSERT_GT(along.Size(), 0);
  ASSERT_GT(part.Manager()->GetNumberOfFace(), ring.GetNbFaces() + 1);

  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  VyrQelListOfTopologicalObject scratch;
  unsigned char found = 0;
  auto* open = static_cast<VyrQelTopFeatureWork*>(features.CreateFeature(VyrQelTopFeatureTypeWork));
  ASSERT_EQ(open->ComputeSummit(&ring, &along, &scratch, found, 10), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(open->IsIn(flange), 1);
  for (int i = 0; i < ring.GetNbFaces(); ++i)
    EXPECT_EQ(open->IsIn(ring.GetFace(i)), 0);

  auto* bounded = static_cast<VyrQelTopFeatureWork*>(features.CreateFeature(VyrQelTopFeatureTypeWork));
  bounded->SetListOfBoundingEdges(&along);
  ASSERT_EQ(bounded->ComputeSummit(&ring, &along, &scratch, found, 10), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(bounded->GetSummitSkin()->GetNbFaces(), 0);

  // One ring takes the flange but leaves the flood open at the flange's free edges.
  auto* short1 = static_cast<VyrQelTopFeatureWork*>(features.CreateFeature(VyrQelTopFeatureTypeWork));
  ASSERT_EQ(short1->ComputeSummit(&ring, &along, &scratch, found, 1), S_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(short1->GetSummitSkin()->GetNbFaces(), 0);
}

// Nothing to filter from nothing.
TEST(FeatureServices, FilteringFromNoFeatureFindsNothing)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelList<VyrQelTopFeature> found;
  VyrQelListOfTopologicalObject faces;
  ASSERT_EQ(VyrQelTopFeatureServices::FilterFeaturesToRemove(part.Algorithms(), nullptr, VyrQelTopFeatureTypeWork,
                                                            found, faces),
            S_OK);
  EXPECT_EQ(found.Size(), 0);
  EXPECT_EQ(faces.Size(), 0);
  VyrQelTopDomain* domain = nullptr;
  EXPECT_EQ(VyrQelTopFeatureServices::ManageFeatureConstraints(part.Algorithms(), nullptr, 1, domain, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(VyrQelTopFeatureServices::EmptyFeature(nullptr, part.Algorithms()), E_FAIL);
}

// The pressed panel has two closed fillet rings: the bead's foot (R5, around the 6 faces of its R10
// crown) and the collar's bend (R5, around the collar's wall and the face that closes its hole).
// Each gives a work feature with its summit, and each runs along one fillet: two fillet loops.
TEST(FilletLoops, ThePressedPanelsClosedBendsAreFilletLoops)
{
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  // The load already asked for darts, which start from the same work features.
  int loaded = 0;
  for (const VyrQelTopFeature* work : Chain(features, VyrQelTopFeatureTypeWork))
    loaded += work->IsType(0x4) ? 1 : 0;
  EXPECT_EQ(loaded, 2);
  features.DeleteAllFeatures();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, 0x8), S_OK);
  ASSERT_EQ(driver.ComputeFeatures(), S_OK);

  std::vector<int> summits;
  for (const VyrQelTopFeature* work : Chain(features, VyrQelTopFeatureTypeWork))
  {
    EXPECT_TRUE(work->IsType(0x4));
    EXPECT_NE(static_cast<const VyrQelTopFeatureWork*>(work)->GetInternalWire(), nullptr);
    summits.push_back(work->GetSummitSkin() ? work->GetSummitSkin()->GetNbFaces() : -1);
  }
  std::sort(summits.begin(), summits.end());
  EXPECT_EQ(summits, (std::vector<int>{3, 6}));
  EXPECT_EQ(features.GetNumberOfFeature(VyrQelTopFeatureTypeFilletLoop), 2);
  // A loop is a copy: its faces are the work feature's, its skins its own.
  for (const VyrQelTopFeature* loop : Chain(features, VyrQelTopFeatureTypeFilletLoop))
    EXPECT_NE(loop->GetBaseSkin()->GetNbFaces(), 0);
}

// Only a work feature made on a closed fillet and taken by neither the bead nor the dart recogniser
// becomes a fillet loop, and only when its outline runs along one loop fillet: not one of a flat face
// of the panel. A work feature without skins has no outline and is passed over.
TEST(FilletLoops, OnlyAnUntakenRingAlongOneLoopFilletBecomesAFilletLoop)
{
  bool valid = true;
  EXPECT_EQ(VyrQelTopFeatureFilletLoop::CheckFilletLoopValidity(nullptr, valid), S_OK);
  EXPECT_FALSE(valid);

  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
  features.DeleteAllFeatures();
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(&features, 0x8), S_OK);
  ASSERT_EQ(driver.CreateFilletLoopFeatureWork(), S_OK);
  const std::vector<VyrQelTopFeature*> rings = Chain(features, VyrQelTopFeatureTypeWork);
  ASSERT_EQ(rings.size(), 2u);
  std::vector<VyrQelTopFace*> inRings;
  for (const VyrQelTopFeature* ring : rings)
    for (VyrQelTopFace* face : FeatureFaces(part.Algorithms(), ring))
      inRings.push_back(face);
  VyrQelTopFace* flat = nullptr;
  for (VyrQelTopFace* face : Faces(part.Manager()))
    if (!flat && face->IsPlane(0.001) && std::find(inRings.begin(), inRings.end(), face) == inRings.end())
      flat = face;
  ASSERT_NE(flat, nullptr);

  struct Case
  {
    const char* name;
    std::uint32_t taken;  // bits beside the closed-fillet one
    bool loop;
  };
  for (const Case& c : {Case{"untaken", 0x0, true}, Case{"taken by a bead", 0x1, false},
                        Case{"taken by a dart", 0x80, false}})
  {
    SCOPED_TRACE(c.name);
    for (VyrQelTopFeature* loop : Chain(features, VyrQelTopFeatureTypeFilletLoop))
      features.DeleteFeature(loop);
    auto* ring = static_cast<VyrQelTopFeatureWork*>(features.CreateFeature(VyrQelTopFeatureTypeWork));
    ASSERT_NE(ring, nullptr);
    ring->CopyData(rings[0]);
    ASSERT_FALSE(FeatureFaces(part.Algorithms(), ring).empty());
    ring->AddType(0x4 | c.taken);
    valid = !c.loop;
    EXPECT_EQ(VyrQelTopFeatureFilletLoop::CheckFilletLoopValidity(ring, valid), S_OK);
    EXPECT_EQ(valid, c.loop);
    VyrQelTopSkin one(part.Algorithms(), 1);
    one.AddFace(flat);
    VyrQelTopFeature* onFlat = features.CreateFeature(VyrQelTopFeatureTypeWork);
    ASSERT_NE(onFlat, nullptr);
    onFlat->SetBaseSkin(&one);
    onFlat->AddType(0x4);
    VyrQelTopFeature* bare = features.CreateFeature(VyrQelTopFeatureTypeWork);
    ASSERT_NE(bare, nullptr);
    bare->AddType(0x4);
    // The two rings of the panel stay out of it: taken by a dart.
    for (VyrQelTopFeature* other : rings)
      other->AddType(0x80);

    ASSERT_EQ(driver.ComputeFilletLoops(), S_OK);
    const std::vector<VyrQelTopFeature*> loops = Chain(features, VyrQelTopFeatureTypeFilletLoop);
    ASSERT_EQ(loops.size(), c.loop ? 1u : 0u);
    if (c.loop)
    {
      EXPECT_EQ(FeatureFaces(part.Algorithms(), loops[0]), FeatureFaces(part.Algorithms(), ring));
      EXPECT_NE(loops[0]->GetBaseSkin(), ring->GetBaseSkin());
    }
    for (VyrQelTopFeature* made : {static_cast<VyrQelTopFeature*>(ring), onFlat, bare})
      features.DeleteFeature(made);
  }
}

// The dimension entry refuses what it cannot measure, leaving every range unbounded.
TEST(FeatureDimensions, RefusesWhatItCannotMeasure)
{
  BuiltPart part("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopSkin skin(part.Algorithms(), 1);
  skin.AddFace(part.Manager()->GetFirstFace());
  const auto unbounded = [](const double pair[2]) { return pair[0] == -DBL_MAX && pair[1] == DBL_MAX; };
  struct Case
  {
    int shape;
    int points;
    bool withSkin;
    HRESULT expected;
  };
  const Case cases[] = {{3, 1, true, E_INVALIDARG}, {3, 3, false, E_INVALIDARG}, {7, 0, true, E_NOTIMPL}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.shape * 10 + c.points);
    VyrQelList<VyrQelPointOnSupport> points;
    std::vector<std::unique_ptr<VyrQelPointOnSupport>> owned;
    for (int i = 0; i < c.points; ++i)
    {
      owned.push_back(std::make_unique<VyrQelPointOnSupport>());
      points.Append(owned.back().get());
    }
    double a[2] = {0, 0};
    double b[2] = {0, 0};
    double h[2] = {0, 0};
    EXPECT_EQ(VyrQelTopFeatureServices::ComputeFeatureDimensions(part.Algorithms(),
                                                                 static_cast<VyrQelGeometricFeatureShape>(c.shape),
                                                                 c.withSkin ? &skin : nullptr, points, a, b, h),
              c.expected);
    EXPECT_TRUE(unbounded(a) && unbounded(b) && unbounded(h));
  }
  // The half-bead's own measure needs its three points: it never falls back to the outline.
  for (int count : {0, 2})
  {
    SCOPED_TRACE(count);
    VyrQelList<VyrQelPointOnSupport> points;
    std::vector<std::unique_ptr<VyrQelPointOnSupport>> owned;
    for (int i = 0; i < count; ++i)
    {
      owned.push_back(std::make_unique<VyrQelPointOnSupport>());
      points.Append(owned.back().get());
    }
    double a[2] = {0, 0};
    double b[2] = {0, 0};
    double h[2] = {0, 0};
    EXPECT_EQ(VyrQelTopFeatureHalfBead::ComputeDimensions(part.Algorithms(), &skin, points, a, b, h), E_INVALIDARG);
    EXPECT_TRUE(unbounded(a) && unbounded(b) && unbounded(h));
  }
}

// Made its own domain, the bead of the pressed panel keeps an active, constrained outline and no
// active edge inside; the domain holding its internal edges is the bead's twelve faces.
TEST(FeatureConstraints, TheBeadBecomesOneDomainWithAConstrainedOutline)
{
  PanelWithBead panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  BuiltPart& part = panel.part;
  VyrQelTopFeature* bead = panel.bead;
  ASSERT_TRUE(bead);

  VyrQelHashPTab constrained;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(VyrQelTopFeatureServices::ManageFeatureConstraints(part.Algorithms(), bead, 1, domain, &constrained), S_OK);
  ExpectTopologySound(*part.Manager());
  VyrQelTopSkin skin(part.Algorithms(), 1);
  bead->GetAllFaces(&skin);
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  skin.GetAllEdges(internal, boundary, 1);
  ASSERT_GT(boundary.Size(), 0);
  for (VyrQelTopologicalObject* edge : boundary)
  {
    EXPECT_GT(edge->IsFlagged(0x1), 0) << edge->GetTag();
    EXPECT_GT(edge->IsFlagged(0x10), 0) << edge->GetTag();
  }
  for (VyrQelTopologicalObject* edge : internal)
    EXPECT_LE(edge->IsFlagged(0x1), 0) << edge->GetTag();
  ASSERT_TRUE(domain);
  EXPECT_EQ(domain->GetNumberOfFaces(1), 12);
  VyrQelTopDomain* found = nullptr;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureDomain(part.Algorithms(), bead, found), S_OK);
  EXPECT_EQ(found, domain);
}

// Two faces of a strip of five made one domain in each mode that asks for one: the outline stays
// active, recorded as constrained unless the mode is 3, and its edges that were not constrained
// before are handed back (the outline's edges are concatenated afterwards). A feature over two such domains, apart from each other, has no domain.
TEST(FeatureConstraints, EachPositiveModeMakesOneDomainAndTwoDomainsAreNone)
{
  for (const int mode : {1, 2, 3})
  {
    SCOPED_TRACE(mode);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::RectangleGrid(50.0, 10.0, 5, 1), 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelTopFeatureManager& features = *part.Algorithms()->GetFeatureManager();
    features.DeleteAllFeatures();
    std::vector<VyrQelTopFace*> strip = Faces(part.Manager());
    ASSERT_EQ(strip.size(), 5u);
    std::sort(strip.begin(), strip.end(), [](const VyrQelTopFace* a, const VyrQelTopFace* b) {
      VyrMathBox first;
      VyrMathBox second;
      a->Get3DBoundingBox(first, 0.0);
      b->Get3DBoundingBox(second, 0.0);
      return first.GetLow()[0] < second.GetLow()[0];
    });
    const auto make = [&](std::initializer_list<std::size_t> at) {
      VyrQelTopFeature* feature = features.CreateFeature(VyrQelTopFeatureTypeBead);
      VyrQelTopSkin skin(part.Algorithms(), 1);
      for (const std::size_t index : at)
        skin.AddFace(strip[index]);
      feature->SetBaseSkin(&skin);
      return feature;
    };
    VyrQelTopFeature* left = make({0, 1});
    VyrQelTopFeature* right = make({3, 4});
    VyrQelTopFeature* both = make({0, 1, 3, 4});
    ASSERT_TRUE(left && right && both);

    // The outline before: none of its edges is constrained yet.
    std::vector<VyrQelTopologicalObject*> outline;
    {
      VyrQelTopSkin before(part.Algorithms(), 1);
      left->GetAllFaces(&before);
      VyrQelListOfTopologicalObject internal;
      VyrQelListOfTopologicalObject boundary;
      before.GetAllEdges(internal, boundary, 1);
      for (VyrQelTopologicalObject* edge : boundary)
        if (edge->IsFlagged(0x10) <= 0)
          outline.push_back(edge);
    }
    ASSERT_FALSE(outline.empty());
    VyrQelHashPTab constrained;
    VyrQelTopDomain* leftDomain = nullptr;
    ASSERT_EQ(VyrQelTopFeatureServices::ManageFeatureConstraints(part.Algorithms(), left, mode, leftDomain,
                                                                 &constrained),
              S_OK);
    ExpectTopologySound(*part.Manager());
    ASSERT_NE(leftDomain, nullptr);
    EXPECT_EQ(leftDomain->GetNumberOfFaces(1), 2);
    VyrQelTopSkin skin(part.Algorithms(), 1);
    left->GetAllFaces(&skin);
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    skin.GetAllEdges(internal, boundary, 1);
    ASSERT_GT(boundary.Size(), 0);
    for (VyrQelTopologicalObject* edge : boundary)
    {
      EXPECT_GT(edge->IsFlagged(0x1), 0) << edge->GetTag();
      EXPECT_EQ(edge->IsFlagged(0x10) > 0, mode != 3) << edge->GetTag();
    }
    for (const VyrQelTopologicalObject* edge : outline)
      EXPECT_TRUE(constrained.IsIn(edge)) << edge->GetTag();
    VyrQelTopDomain* found = nullptr;
    ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureDomain(part.Algorithms(), left, found), S_OK);
    EXPECT_EQ(found, leftDomain);

    VyrQelTopDomain* rightDomain = nullptr;
    ASSERT_EQ(VyrQelTopFeatureServices::ManageFeatureConstraints(part.Algorithms(), right, mode, rightDomain,
                                                                 nullptr),
              S_OK);
    ASSERT_NE(rightDomain, nullptr);
    EXPECT_NE(rightDomain, leftDomain);
    found = leftDomain;
    ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureDomain(part.Algorithms(), both, found), S_OK);
    EXPECT_EQ(found, nullptr);
  }
}

// Emptying the bead inactivates every edge inside it and leaves its outline; absorbing it leaves an
// inside edge that a specification protects, and only that one.
TEST(FeatureConstraints, EmptyingAndAbsorbingSpareWhatTheyMust)
{
  PanelWithBead panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  BuiltPart& part = panel.part;
  VyrQelTopFeature* bead = panel.bead;
  ASSERT_TRUE(bead);
  const auto split = [&](VyrQelListOfTopologicalObject& internal, VyrQelListOfTopologicalObject& boundary) {
    VyrQelTopSkin skin(part.Algorithms(), 1);
    bead->GetAllFaces(&skin);
    skin.GetAllEdges(internal, boundary, 1);
  };
  const auto active = [](const VyrQelListOfTopologicalObject& edges) {
    std::vector<int> states;
    for (VyrQelTopologicalObject* edge : edges)
      states.push_back(edge->IsFlagged(0x1) > 0 ? 1 : 0);
    return states;
  };

  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject boundary;
  split(internal, boundary);
  ASSERT_GT(internal.Size(), 1);
  const std::vector<int> outline = active(boundary);
  // The inside edges are still active: the bead is no domain of its own yet.
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(VyrQelTopFeatureServices::GetFeatureDomain(part.Algorithms(), bead, domain), S_OK);
  EXPECT_EQ(domain, nullptr);

  ASSERT_EQ(VyrQelTopFeatureServices::EmptyFeature(bead, part.Algorithms()), S_OK);
  VyrQelListOfTopologicalObject emptied;
  VyrQelListOfTopologicalObject edges;
  split(emptied, edges);
  EXPECT_EQ(active(emptied), std::vector<int>(emptied.Size(), 0));
  EXPECT_EQ(active(edges), outline);
  ExpectTopologySound(*part.Manager());

  // Activate the inside again, protect one edge of it and absorb the bead.
  for (VyrQelTopologicalObject* edge : emptied)
    part.Algorithms()->GetModifier()->ActivateEdge(static_cast<VyrQelTopEdge*>(edge), 0);
  internal = VyrQelListOfTopologicalObject();
  boundary = VyrQelListOfTopologicalObject();
  split(internal, boundary);
  ASSERT_GT(internal.Size(), 1);
  VyrQelTopologicalObject* kept = internal.GetFastAt(0);
  ASSERT_GT(kept->IsFlagged(0x1), 0);
  kept->SetFlag(0x8000);
  ASSERT_EQ(VyrQelTopFeatureServices::ManageFeatureConstraints(part.Algorithms(), bead, 0, domain, nullptr),
            S_OK);
  EXPECT_EQ(domain, nullptr);
  EXPECT_GT(kept->IsFlagged(0x1), 0);
  for (VyrQelTopologicalObject* edge : internal)
  {
    if (edge != kept)
    {
      EXPECT_LE(edge->IsFlagged(0x1), 0) << edge->GetTag();
    }
  }
  ExpectTopologySound(*part.Manager());
}

// The faces of a sheet are oriented by connected sets: every active face gets +1 or -1, the same
// within one set.
TEST(FeatureOrientation, EveryActiveFaceOfASheetIsOriented)
{
  BuiltPart part("pressed-panel.step", 2.5);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(part.Algorithms()->GetFeatureManager(), 0x20), S_OK);
  int active = 0;
  for (VyrQelTopFace* face : Faces(part.Manager()))
  {
    if (face->IsFlagged(0x1) <= 0)
      continue;
    ++active;
    int orientation = 0;
    ASSERT_GE(driver.GetFaceOrientations().Lookup(face, orientation), 0);
    EXPECT_TRUE(orientation == 1 || orientation == -1);
  }
  EXPECT_EQ(driver.GetFaceOrientations().Count(), active);
  VyrQelTopFeatureAlgorithms without;
  ASSERT_EQ(without.Initialize(part.Algorithms()->GetFeatureManager(), 0x4), S_OK);
  EXPECT_EQ(without.GetFaceOrientations().Count(), 0);
}

// A closed box of six sheets and a square apart are two components, each oriented on its own: the
// rays from a box whose normals point inwards cross the opposite side, so its faces get -1, and
// those of a box whose normals point outwards get +1; the square's ray crosses nothing (+1).
TEST(FeatureOrientation, EachComponentTakesTheSideItsRaysLeaveBy)
{
  using Polygon = std::vector<std::array<double, 3>>;
  // Each side seen from outside turns anticlockwise: its normal points out of the box.
  const std::vector<Polygon> outwards = {
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
  const Polygon square = {{3, 0, 5}, {4, 0, 5}, {4, 1, 5}, {3, 1, 5}};
  for (const bool inwards : {false, true})
  {
    SCOPED_TRACE(inwards ? "normals inwards" : "normals outwards");
    std::vector<Polygon> sheets = outwards;
    if (inwards)
      for (Polygon& side : sheets)
        std::reverse(side.begin(), side.end());
    sheets.push_back(square);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets(sheets), 0.2);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_NE(part.Manager()->GetSupportDimension(), 3);
    VyrQelTopFeatureAlgorithms driver;
    std::string printed;
    HRESULT initialised = E_FAIL;
    printed = VyrTestPrinted([&] { initialised = driver.Initialize(part.Algorithms()->GetFeatureManager(), 0x20); });
    ASSERT_EQ(initialised, S_OK);
    int boxFaces = 0;
    for (VyrQelTopFace* face : Faces(part.Manager()))
    {
      if (face->IsFlagged(0x1) <= 0)
        continue;
      int orientation = 0;
      ASSERT_GE(driver.GetFaceOrientations().Lookup(face, orientation), 0);
      const bool onBox = BoxWithin(face, -0.1, 1.1, -0.1, 1.1);
      boxFaces += onBox ? 1 : 0;
      EXPECT_EQ(orientation, onBox && inwards ? -1 : 1) << face->GetTag();
    }
    EXPECT_EQ(boxFaces, 6);
    EXPECT_NE(printed.find("composante 1 : "), std::string::npos) << printed;
    EXPECT_EQ(printed.find("composante 2 : "), std::string::npos) << printed;
  }
}

// Locking marks the current boundary edges and unlocking clears them; a boundary is completed once
// more than the given share of its length is active, and a share of 1 never completes one.
TEST(FeatureBoundaries, LockAndCompleteTheOutline)
{
  PanelWithBead panel;
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  BuiltPart& part = panel.part;
  VyrQelTopFeature* bead = panel.bead;
  ASSERT_TRUE(bead);
  const auto outline = [&] {
    VyrQelTopSkin skin(part.Algorithms(), 1);
    bead->GetAllFaces(&skin);
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    skin.GetAllEdges(internal, boundary, 1);
    return boundary;
  };
  const auto countFlagged = [](const VyrQelListOfTopologicalObject& edges, int flag) {
    int count = 0;
    for (VyrQelTopologicalObject* edge : edges)
      count += edge->IsFlagged(flag) > 0 ? 1 : 0;
    return count;
  };

  ASSERT_EQ(bead->LockUnlock(1), S_OK);
  const VyrQelListOfTopologicalObject locked = outline();
  ASSERT_GT(locked.Size(), 1);
  EXPECT_EQ(countFlagged(locked, 0x80), locked.Size());
  ASSERT_EQ(bead->LockUnlock(0), S_OK);
  EXPECT_EQ(countFlagged(outline(), 0x80), 0);

  // Absorbed, the bead's outline is inactive; one edge activated again is a part of it.
  VyrQelTopDomain* none = nullptr;
  ASSERT_EQ(VyrQelTopFeatureServices::ManageFeatureConstraints(part.Algorithms(), bead, 0, none, nullptr), S_OK);
  VyrQelListOfTopologicalObject edges = outline();
  const int inactive = edges.Size() - countFlagged(edges, 0x1);
  if (inactive < 2)
    GTEST_SKIP() << "the outline stayed active";
  for (VyrQelTopologicalObject* edge : edges)
    if (edge->IsFlagged(0x1) <= 0)
    {
      part.Algorithms()->GetModifier()->ActivateEdge(static_cast<VyrQelTopEdge*>(edge), 0);
      break;
    }
  ASSERT_EQ(bead->ActivateBoundaries(1.0), S_OK);
  edges = outline();
  EXPECT_LT(countFlagged(edges, 0x1), edges.Size());
  ASSERT_EQ(bead->ActivateBoundaries(0.0), S_OK);
  edges = outline();
  EXPECT_EQ(countFlagged(edges, 0x1), edges.Size());
  ExpectTopologySound(*part.Manager());
}
