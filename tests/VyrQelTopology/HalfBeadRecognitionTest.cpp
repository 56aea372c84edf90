// Half-beads: a bead that runs into a wall, recognised from the U-shaped ribbon of its feet, closed
// across its mouth along the wall, and measured from its free arc.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathVector.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureHalfBead.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// The pressed panel's section: an R10 crown on R5 feet meeting at 50 degrees, on a plate 120 wide
// whose wall at y = 0 the bead runs into, along x = 60.
constexpr double kPlateWidth = 120.0;
constexpr double kPlateLength = 140.0;
constexpr double kWallHeight = 20.0;
constexpr double kCrown = 10.0;
constexpr double kFootRadius = 5.0;
const double kAngle = 50.0 * std::numbers::pi / 180.0;
const double kFoot = (kCrown + kFootRadius) * std::sin(kAngle);  // half the bead's width
const double kHeight = (kCrown + kFootRadius) * (1.0 - std::cos(kAngle));
const double kProfile = 2.0 * (kCrown + kFootRadius) * kAngle;  // the section's length, foot to foot

std::vector<VyrQelTopFeature*> Chain(const VyrQelTopFeatureManager& features, VyrQelTopFeatureType type)
{
  std::vector<VyrQelTopFeature*> chain;
  for (VyrQelTopFeature* feature = features.GetFirstFeature(type); feature; feature = feature->GetNext())
    chain.push_back(feature);
  return chain;
}

// The panel of a bead of beadLength (from the wall to the centre of its round end), with its
// half-beads recognised at the topology size.
struct PanelWithHalfBead : PartWithFeatures
{
  PanelWithHalfBead(double beadLength, double size)
      : PartWithFeatures(
            [&] {
              return BuiltPart::FromBody(VyrBodyBuilder::BeadAgainstWall(kPlateWidth, kPlateLength, kWallHeight,
                                                                         beadLength, kCrown, kFootRadius, kAngle),
                                         size);
            },
            size, VyrQelTopFeatureRequest::HalfBead)
  {
  }
};
}  // namespace

// One half-bead, on the bead's four foot and four crown faces. Its points are the two ends of its
// free arc, the toes of the feet on the wall, and its summit, the tip of the round end, found half
// way along the free arc within a step of the walk (a fiftieth of the arc). Measured from the
// summit back to the wall, it is as long as the bead, as wide as its feet at the wall and as high
// as its crown.
TEST(HalfBeads, ABeadRunningIntoAWallIsOneHalfBeadOfItsSection)
{
  constexpr double kBeadLength = 60.0;
  constexpr double kSize = 5.0;  // the bead is narrower than six sizes
  PanelWithHalfBead panel(kBeadLength, kSize);
  ASSERT_TRUE(panel.part.body);
  ASSERT_TRUE(SUCCEEDED(panel.part.built)) << std::hex << panel.part.built;
  ASSERT_EQ(panel.recognised, S_OK);
  const std::vector<VyrQelTopFeature*> halfBeads = Chain(*panel.features, VyrQelTopFeatureTypeHalfBead);
  ASSERT_EQ(halfBeads.size(), 1u);
  VyrQelTopFeature* halfBead = halfBeads[0];

  VyrQelTopSkin skin(panel.part.Algorithms(), 1);
  ASSERT_EQ(halfBead->GetAllFaces(&skin), S_OK);
  EXPECT_EQ(skin.GetNbFaces(), 8);

  VyrQelList<VyrQelPointOnSupport> points;
  halfBead->GetPoints(points);
  ASSERT_EQ(points.Size(), 3);
  const double middle = 0.5 * kPlateWidth;
  const VyrMathVector start(points[0]->GetCoordinates());
  const VyrMathVector end(points[1]->GetCoordinates());
  const VyrMathVector summit(points[2]->GetCoordinates());
  // On the tessellation, whose points are floats.
  const VyrMathVector toes[2] = {VyrMathVector(middle - kFoot, 0.0, 0.0), VyrMathVector(middle + kFoot, 0.0, 0.0)};
  const bool leftFirst = start.GetX() < end.GetX();
  EXPECT_NEAR((start - toes[leftFirst ? 0 : 1]).Norm(), 0.0, 1e-4);
  EXPECT_NEAR((end - toes[leftFirst ? 1 : 0]).Norm(), 0.0, 1e-4);
  const double freeArc = 2.0 * kBeadLength + std::numbers::pi * kFoot;
  EXPECT_NEAR((summit - VyrMathVector(middle, kBeadLength + kFoot, 0.0)).Norm(), 0.0, 0.02 * freeArc);

  double length[2];
  double width[2];
  double height[2];
  ASSERT_EQ(VyrQelTopFeature::ComputeDimensions(panel.part.Algorithms(), VyrQelShapeBead, &skin, points, length, width,
                                                height),
            S_OK);
  const double step = 0.02 * (freeArc + kProfile);  // of the measure's walk, along the outline
  EXPECT_EQ(length[0], length[1]);
  EXPECT_NEAR(length[1], kBeadLength + kFoot, step);
  EXPECT_NEAR(width[1], 2.0 * kFoot, 0.02 * kFoot);
  EXPECT_LE(width[0], width[1]);
  EXPECT_NEAR(height[1], kHeight, 0.02 * kHeight);
  EXPECT_LE(height[0], height[1]);

  // The work feature under it is marked as taken by the half-bead recognition; nothing is edited.
  const std::vector<VyrQelTopFeature*> work = Chain(*panel.features, VyrQelTopFeatureTypeWork);
  ASSERT_EQ(work.size(), 1u);
  EXPECT_TRUE(work[0]->IsContext(0x2));
  EXPECT_TRUE(work[0]->IsType(0x2));
  ExpectTopologySound(*panel.part.Manager());
}

// No half-bead: a U no deeper than its mouth is wide is no candidate at all; a candidate whose faces
// are wider on average than three sizes, or whose mouth is wider than six, is checked and refused,
// and its work feature stays untaken for the conflict solver.
TEST(HalfBeads, AShallowOrATooWideBeadIsNoHalfBead)
{
  struct Case
  {
    const char* name;
    double beadLength;
    double size;
    std::size_t candidates;
  };
  const Case cases[] = {
      {"a U shallower than its mouth", 2.0, 5.0, 0},
      {"faces wider than three sizes on average", 60.0, 3.0, 1},
      {"a mouth wider than six sizes", 20.0, 3.5, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PanelWithHalfBead panel(c.beadLength, c.size);
    ASSERT_TRUE(SUCCEEDED(panel.part.built)) << std::hex << panel.part.built;
    ASSERT_EQ(panel.recognised, S_OK);
    EXPECT_TRUE(Chain(*panel.features, VyrQelTopFeatureTypeHalfBead).empty());
    const std::vector<VyrQelTopFeature*> work = Chain(*panel.features, VyrQelTopFeatureTypeWork);
    EXPECT_EQ(work.size(), c.candidates);
    for (const VyrQelTopFeature* candidate : work)
    {
      EXPECT_TRUE(candidate->IsContext(0x2));
      EXPECT_FALSE(candidate->IsType(0x2));
    }
    ExpectTopologySound(*panel.part.Manager());
  }
}

// A bead rule meshes the half-bead as its own domain, with a vertex at each toe on the wall: the
// ends of its free arc, where the domain's boundary is cut; its measures are kept on it.
TEST(HalfBeads, ABeadRuleGivesTheHalfBeadItsDomainAndAVertexAtEachToe)
{
  constexpr double kBeadLength = 60.0;
  PanelWithHalfBead panel(kBeadLength, 5.0);
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  VyrQelTopFeature* halfBead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead);
  ASSERT_NE(halfBead, nullptr);

  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddBeadRule(*rules);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);
  EXPECT_EQ(VyrQelTopFeatureServices::ProcessBeads(panel.part.Algorithms()), S_OK);
  panel.part.topology->SetRulesSet(nullptr);

  VyrQelTopManager& manager = *panel.part.Manager();
  EXPECT_NE(halfBead->GetTagDomain(), 0u);
  const std::uint32_t* tags = halfBead->GetTagVertices();
  const double middle = 0.5 * kPlateWidth;
  std::vector<double> xs;
  for (int k = 0; k < 2; ++k)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(manager.GetObjectFromStreamNumber(tags[k]));
    ASSERT_NE(vertex, nullptr) << k;
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    EXPECT_NEAR(xyz[1], 0.0, 1e-3);
    EXPECT_NEAR(xyz[2], 0.0, 1e-3);
    xs.push_back(xyz[0]);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], middle - kFoot, 1e-3);
  EXPECT_NEAR(xs[1], middle + kFoot, 1e-3);
  EXPECT_EQ(tags[2], 0u);
  double length[2];
  double width[2];
  double height[2];
  halfBead->GetDimensions(length, width, height);
  EXPECT_NEAR(width[1], 2.0 * kFoot, 0.02 * kFoot);
  EXPECT_NEAR(height[1], kHeight, 0.02 * kHeight);
  ExpectTopologySound(manager);
}

// The half-bead prints its measures between its own lines; the bead rules of the rule set are its
// rules, and a rule's selection holds it when it selects half-beads, not when it selects beads.
TEST(HalfBeads, TheHalfBeadPrintsItsMeasuresAndOnlyAHalfBeadSelectionHoldsIt)
{
  PanelWithHalfBead panel(60.0, 5.0);
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  VyrQelTopFeature* halfBead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead);
  ASSERT_NE(halfBead, nullptr);

  const std::string dump = VyrTestPrinted([&] { halfBead->Dump(); });
  const std::string head = " \n******* Dump HalfBead = " + std::to_string(halfBead->GetTag()) + "  ***********\n";
  EXPECT_EQ(dump.rfind(head, 0), 0u) << dump;
  double printed[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_TRUE(PrintedMeasures(dump, printed)) << dump;
  EXPECT_NEAR(printed[3], 2.0 * kFoot, 0.02 * kFoot);
  EXPECT_NEAR(printed[5], kHeight, 0.02 * kHeight);
  const std::string tail = " ****** Fin Dump HalfBead  ********\n";
  ASSERT_GE(dump.size(), tail.size());
  EXPECT_EQ(dump.compare(dump.size() - tail.size(), tail.size(), tail), 0) << dump;

  VyrQelList<VyrIQelRule> rules;
  EXPECT_TRUE(FAILED(halfBead->GetRules(rules)));  // the part has no rule set
  EXPECT_EQ(rules.Size(), 0);
  EXPECT_EQ(halfBead->IsInScope(rules), 0);

  for (const VyrQelGeometricFeatureShape shape : {VyrQelShapeHalfBead, VyrQelShapeBead})
  {
    SCOPED_TRACE(shape);
    VyrQelRulesSet_var set;
    set.Attach(new VyrQelRulesSet);
    AddBeadRule(*set, shape);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(panel.part.topology->SetRulesSet(set.Get()), S_OK);
    ASSERT_EQ(halfBead->GetRules(rules), S_OK);
    EXPECT_EQ(rules.Size(), 1);
    EXPECT_EQ(halfBead->IsInScope(rules), shape == VyrQelShapeHalfBead ? 1 : 0);
    panel.part.topology->SetRulesSet(nullptr);
  }
}

// The base of a half-bead is closed by its start side, the path across its mouth and its end side,
// each edge once: a side that shares an edge with the path (or with the other side) refuses the
// candidate and lists nothing, whichever side it is. Built on the panel's own fillet and path.
TEST(HalfBeads, TheBaseListsTheSidesAroundThePathAndRefusesASideEdgeOnThePath)
{
  PanelWithHalfBead panel(60.0, 5.0);
  ASSERT_TRUE(SUCCEEDED(panel.part.built));
  ASSERT_EQ(panel.recognised, S_OK);
  const std::vector<VyrQelTopFillet*> fillets = panel.part.AllFillets();
  const std::vector<VyrQelTopFeature*> work = Chain(*panel.features, VyrQelTopFeatureTypeWork);
  ASSERT_EQ(fillets.size(), 1u);
  ASSERT_EQ(work.size(), 1u);
  const VyrQelTopWire* startSide = fillets[0]->GetStartSide();
  const VyrQelTopWire* endSide = fillets[0]->GetEndSide();
  ASSERT_NE(startSide, nullptr);
  ASSERT_NE(endSide, nullptr);
  const VyrQelListOfTopologicalObject& found = *work[0]->GetListOfBoundingEdges();
  const int startEdges = startSide->GetNbEdge();
  const int endEdges = endSide->GetNbEdge();
  ASSERT_GT(found.Size(), startEdges + endEdges);  // the path holds an edge
  VyrQelTopVertex* startFirst = nullptr;
  VyrQelTopVertex* startLast = nullptr;
  startSide->GetCurrentVertices(startFirst, startLast);
  VyrQelTopVertex* endFirst = nullptr;
  VyrQelTopVertex* endLast = nullptr;
  endSide->GetCurrentVertices(endFirst, endLast);

  struct Case
  {
    const char* name;
    VyrQelTopologicalObject* extra;  // appended to the path
    bool joined;
  };
  const Case cases[] = {
      {"the path between the sides", nullptr, true},
      {"a path along the start side", startSide->GetEdges().GetAt(0), false},
      {"a path along the end side", endSide->GetEdges().GetAt(0), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelListOfTopologicalObject path(1);
    for (int k = startEdges; k < found.Size() - endEdges; ++k)
      path.Append(found.GetAt(k));
    if (c.extra)
      path.Append(c.extra);
    VyrQelListOfTopologicalObject bounding(1);
    EXPECT_EQ(VyrQelTopFeatureHalfBead::JoinBoundingEdges(startSide, startFirst, path, endSide, endLast, bounding),
              c.joined);
    if (!c.joined)
    {
      EXPECT_EQ(bounding.Size(), 0);
      continue;
    }
    // Each side in wire order from the outer side's ends given, around the path.
    ASSERT_EQ(bounding.Size(), found.Size());
    for (int k = 0; k < startEdges; ++k)
      EXPECT_EQ(bounding.GetAt(k), startSide->GetEdges().GetAt(k)) << k;
    for (int k = startEdges; k < found.Size() - endEdges; ++k)
      EXPECT_EQ(bounding.GetAt(k), found.GetAt(k)) << k;
    for (int k = 0; k < endEdges; ++k)
      EXPECT_EQ(bounding.GetAt(found.Size() - endEdges + k), endSide->GetEdges().GetAt(k)) << k;
  }
}

// Once meshed as its own domain, the half-bead is handed out by the bead recognition rule as a bead
// feature of tag 2 on that domain. Only its summit makes it one: a half-bead holding just the two
// ends of its free arc is not handed out.
TEST(HalfBeads, TheBeadRuleHandsOutTheHalfBeadOnItsDomainOnlyWithItsSummit)
{
  for (const bool summit : {true, false})
  {
    SCOPED_TRACE(summit ? "with its summit" : "with the ends of its arc only");
    PanelWithHalfBead panel(60.0, 5.0);
    ASSERT_TRUE(SUCCEEDED(panel.part.built));
    ASSERT_EQ(panel.recognised, S_OK);
    VyrQelTopFeature* halfBead = panel.features->GetFirstFeature(VyrQelTopFeatureTypeHalfBead);
    ASSERT_NE(halfBead, nullptr);
    ASSERT_EQ(halfBead->GetNbPoints(), 3);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    ASSERT_NO_FATAL_FAILURE(AddBeadRule(*rules));
    ASSERT_EQ(panel.part.topology->SetRulesSet(rules.Get()), S_OK);
    ASSERT_EQ(VyrQelTopFeatureServices::ProcessBeads(panel.part.Algorithms()), S_OK);
    ASSERT_NE(halfBead->GetTagDomain(), 0u);
    if (!summit)
    {
      // Two of its three points only.
      VyrQelList<VyrQelPointOnSupport> held;
      ASSERT_EQ(halfBead->GetPoints(held), S_OK);
      VyrQelList<VyrQelPointOnSupport> ends;
      for (int k = 0; k < 2; ++k)
        ends.Append(held[k]->Clone());
      ASSERT_EQ(halfBead->SetPoints(ends), S_OK);
      ASSERT_EQ(halfBead->GetNbPoints(), 2);
    }

    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeBead", rule), S_OK);
    rules->AddRule(rule);
    rule->Release();
    std::string text;
    text = VyrTestPrinted(
        [&] { EXPECT_EQ(rule->Execute(panel.part.topology, static_cast<VyrQelRuleProcessPhase>(2)), S_OK); });
    EXPECT_NE(text.find(summit ? "Number of beads to mesh  :      1" : "Number of beads to mesh  :      0"),
              std::string::npos)
        << text;
    VyrQelList<VyrQelGeometricFeature> registered;
    rules->GetGeometricFeatures(registered, VyrQelShapeBead);
    ASSERT_EQ(registered.Size(), summit ? 1 : 0);
    if (summit)
    {
      EXPECT_EQ(registered[0]->GetVariant(), 2);
      VyrRawCollint supports;
      VyrRawCollint second;
      ASSERT_EQ(registered[0]->GetSupports(supports, second, nullptr, 0), S_OK);
      ASSERT_EQ(supports.Size(), 1);
      EXPECT_EQ(static_cast<unsigned>(supports[1]), halfBead->GetTagDomain());
      EXPECT_EQ(second.Size(), 0);
    }
    panel.part.topology->SetRulesSet(nullptr);
  }
}
