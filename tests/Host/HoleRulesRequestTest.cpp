// The hole rules on the made parts, through the requests of the example host: the recognition rules
// that a washer rule brings register one feature a round hole and a slot, valued by its size and
// resting on the current edges of its contour; a replay registers the same features from the stored
// topology; a hole suppression takes the holes of its range out of the mesh; the washer rows around
// the round holes are as high as the rules ask; a hole that is not round carries the mark that keeps
// its washer off.
#include "VyrTestHostPart.h"

#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrIQelAdvancedMesher.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMarshal.h"
#include "VyrMathConstants.h"
#include "VyrQelFeatureSelection.h"
#include "VyrObject.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelExtITopology.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
VyrIQelRule* AddRule(VyrQelRulesSet& rules, const char* lateType, int shape = 0, double lower = -1.0,
                     double upper = -1.0)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  if (!rule)
    return nullptr;
  rule->Initialize();
  rule->SetActivity(1);
  if (shape)
  {
    VyrQelFeatureSelection_var selection;
    selection.Attach(new VyrQelFeatureSelection);
    selection->SetType(shape);
    const unsigned char flags[2] = {static_cast<unsigned char>(lower >= 0.0), static_cast<unsigned char>(upper >= 0.0)};
    const double range[2] = {std::max(lower, 0.0), std::max(upper, 0.0)};
    selection->SetParameterRange(0, flags, range);
    rule->SetSelection(selection.Get());
  }
  rules.AddRule(rule);
  rule->Release();
  return rule;
}

// Washer rules of two rows around every round hole and every slot, and the rules that recognise
// them (the host's surface mesher adds none of its own).
void AddWasherRules(VyrQelRulesSet& rules)
{
  AddRule(rules, "VyrQelTopRuleRecognizeHole");
  AddRule(rules, "VyrQelTopRuleRecognizeOblongHole");
  const int rows = 2;
  const double height = 2.5;
  for (const auto& [lateType, shape] : {std::pair{"VyrQelStMeshAroundHoleRule", static_cast<int>(VyrQelShapeHole)},
                                        std::pair{"VyrQelStMeshAroundOblongHoleRule", static_cast<int>(VyrQelShapeOblongHole)}})
    if (VyrIQelRule* rule = AddRule(rules, lateType, shape, 0.0, 100.0))
    {
      rule->SetParameter("NbRows", 1, &rows);
      // A row's height counts only when its switch is on; left off, the row is the minimum size high.
      for (const char* name : {"Heigth1", "Heigth2"})
      {
        rule->SetParameter(name, 1, &height);
        rule->SetParameterUse(name, 1);
        rule->SetSwitchPosition(name, 1);
      }
    }
}

// A host part of the made part with the host's rules of that size and more.
struct HolePart
{
  HolePart(const char* name, double size, const std::function<void(VyrQelRulesSet&)>& add,
           const std::vector<std::pair<std::string, std::string>>& settings = {})
      : HolePart(VyrTestMadeExample(name), name, size, add, settings)
  {}
  HolePart(VyrBody_var body, const char* name, double size, const std::function<void(VyrQelRulesSet&)>& add,
           const std::vector<std::pair<std::string, std::string>>& settings = {})
      : part(body, name, size)
  {
    VyrHostOptions options;
    options.Command = VyrHostCommand::Surface;
    options.Size = size;
    options.Settings = settings;
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    add(*rules);
    VyrUnicodeString text;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);
    part.Part()->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Surface), text);
  }

  VyrTestHostPart part;
};

// One feature as the rules registered it.
struct Feature
{
  int shape = 0;
  std::vector<double> values;  // the first of each pair
  std::set<int> tags;
  int washerMarker = 0;
  bool streamed = false;  // the topology read it from its stream
  auto Key() const { return std::tie(shape, values, tags, washerMarker); }
};

// The topology of the part built as a request builds it (replaying the stored one when asked), and
// what it gives: the features of shapes 1 and 11 (each checked to rest on the current edges of one
// hole contour whose length fits its size), and the number of hole contours cleaned.
struct Built
{
  std::vector<Feature> features;
  int cleaned = 0;
};

double Perimeter(const Feature& feature)
{
  if (feature.shape == VyrQelShapeHole)
    return VyrPI * feature.values[0];
  return 2.0 * (feature.values[0] - feature.values[1]) + VyrPI * feature.values[1];
}

void CheckOnItsContour(VyrQelTopManager& manager, const Feature& feature)
{
  VyrQelTopFaceContour* contour = nullptr;
  double length = 0.0;
  for (const int tag : feature.tags)
  {
    auto* edge = dynamic_cast<VyrQelTopEdge*>(manager.GetObjectFromStreamNumber(static_cast<unsigned>(tag)));
    ASSERT_NE(edge, nullptr) << tag;
    EXPECT_TRUE(edge->IsActive());
    length += edge->GetLengthOnTess();
    if (!contour)
      contour = edge->GetHoleContourContaining();
    EXPECT_EQ(edge->GetHoleContourContaining(), contour) << tag;
  }
  ASSERT_NE(contour, nullptr);
  VyrQelListOfTopologicalObject current;
  contour->GetCurrentEdges(3, current);
  std::set<int> expected;
  for (const VyrQelTopologicalObject* edge : current)
    expected.insert(static_cast<int>(edge->GetTag()));
  EXPECT_EQ(feature.tags, expected);
  EXPECT_NEAR(length, Perimeter(feature), 0.01 * Perimeter(feature));
}

// Reads the features of shapes 1 and 11 that the rule set holds.
void ReadFeatures(VyrQelTopManager& manager, VyrQelRulesSet& rules, Built& built);

void Build(HolePart& holes, bool replay, Built& built,
           const std::function<void(VyrIQelTopology&)>& more = {})
{
  void* found = nullptr;
  ASSERT_TRUE(SUCCEEDED(holes.part.Feature()->QueryInterface(IID_VyrIQelAdvancedMesher, &found)) && found);
  auto* mesher = static_cast<VyrIQelAdvancedMesher*>(found);
  ASSERT_EQ(mesher->Init(holes.part.Part()), S_OK);
  ASSERT_EQ(mesher->BuildSupport(replay ? 1 : 0, 0), S_OK);
  VyrIQelTopology* topology = mesher->GetTopology();
  ASSERT_NE(topology, nullptr);
  VyrQelTopManager& manager = *topology->GetTopologyManager();
  ExpectTopologySound(manager);
  VyrQelRulesSet* rules = topology->GetRulesSet();
  ASSERT_NE(rules, nullptr);
  ReadFeatures(manager, *rules, built);
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      if (contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned))
        ++built.cleaned;
  if (more)
    more(*topology);
  mesher->Remove();
  mesher->Release();
}

void ReadFeatures(VyrQelTopManager& manager, VyrQelRulesSet& rules, Built& built)
{
  built.features.clear();
  for (const int shape : {static_cast<int>(VyrQelShapeHole), static_cast<int>(VyrQelShapeOblongHole)})
  {
    VyrQelList<VyrQelGeometricFeature> registered;
    rules.GetGeometricFeatures(registered, shape);
    VyrQelList<VyrQelGeometricFeature> streamed;
    manager.GetStreamedGeometricFeatures(static_cast<VyrQelGeometricFeatureShape>(shape), streamed);
    for (const VyrQelGeometricFeature* item : registered)
    {
      Feature feature;
      feature.shape = item->GetShape();
      for (int i = 0; i < item->GetNumberOfGeometricParameters(); ++i)
      {
        double pair[2] = {0.0, 0.0};
        EXPECT_EQ(item->GetGeometricParameter(i, pair), S_OK);
        EXPECT_EQ(pair[0], pair[1]);
        feature.values.push_back(pair[0]);
      }
      VyrRawCollint tags;
      VyrRawCollint second;
      EXPECT_EQ(item->GetSupports(tags, second, nullptr, 0), S_OK);
      EXPECT_EQ(second.Size(), 0);
      for (int i = 1; i <= tags.Size(); ++i)
        EXPECT_TRUE(feature.tags.insert(tags[i]).second) << "tag " << tags[i] << " twice";
      feature.washerMarker = item->GetVariant();
      feature.streamed = std::find(streamed.begin(), streamed.end(), item) != streamed.end();
      CheckOnItsContour(manager, feature);
      built.features.push_back(feature);
    }
  }
  std::sort(built.features.begin(), built.features.end(),
            [](const Feature& a, const Feature& b) { return a.Key() < b.Key(); });
}

// The records of the topology's stream that create a geometric feature (operator 90).
int FeatureRecords(VyrIQelTopology& topology)
{
  int count = 0;
  const VyrQelTopOperatorManager* store = topology.GetTopologyManager()->GetOperatorManager();
  for (const VyrQelTopOperStream* record = store ? store->GetFirstRecord() : nullptr; record; record = record->GetNext())
  {
    VyrMarshal reader(VyrMarshalMode::Read);
    std::int32_t number = 0;
    if (reader.OpenMemoryBuffer(record->GetBytes(), record->GetLength()) == S_OK && reader.ReadInt32(number) &&
        number == 90)
      ++count;
  }
  return count;
}

std::vector<double> Values(const Built& built, int shape, std::size_t index)
{
  std::vector<double> values;
  for (const Feature& feature : built.features)
    if (feature.shape == shape)
      values.push_back(feature.values.at(index));
  std::sort(values.begin(), values.end());
  return values;
}

void ExpectSizes(const std::vector<double>& got, const std::vector<double>& expected)
{
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 0.01 * expected[i]) << "size " << i;
}
}  // namespace

TEST(HoleRulesRequest, ThePlateGivesItsRoundHolesAndSlotsOnTheirContours)
{
  HolePart plate("plate-with-holes", 2.5, AddWasherRules);
  Built built;
  Build(plate, false, built);
  ExpectSizes(Values(built, VyrQelShapeHole, 0), {6.0, 6.0, 6.0, 10.0, 16.0, 20.0, 40.0});
  ExpectSizes(Values(built, VyrQelShapeOblongHole, 0), {21.0, 62.0});
  ExpectSizes(Values(built, VyrQelShapeOblongHole, 1), {9.0, 12.0});
  EXPECT_EQ(built.cleaned, 0);
}

TEST(HoleRulesRequest, TheBracketGivesItsFiveRoundHoles)
{
  HolePart bracket("l-bracket", 2.0, AddWasherRules);
  Built built;
  Build(bracket, false, built);
  ExpectSizes(Values(built, VyrQelShapeHole, 0), {6.5, 6.5, 9.0, 9.0, 20.0});
  EXPECT_TRUE(Values(built, VyrQelShapeOblongHole, 0).empty());
}

TEST(HoleRulesRequest, AReplayRegistersTheSameFeaturesAndMeshesTheSameBytes)
{
  HolePart plate("plate-with-holes", 2.5, AddWasherRules);
  bool replayed = true;
  ASSERT_TRUE(SUCCEEDED(plate.part.Mesh(replayed))) << plate.part.ReportedKeys();
  EXPECT_FALSE(replayed);
  const std::vector<VyrTestHostPart::Point> first = plate.part.Nodes();
  ASSERT_TRUE(SUCCEEDED(plate.part.Mesh(replayed))) << plate.part.ReportedKeys();
  EXPECT_TRUE(replayed);
  EXPECT_EQ(plate.part.Nodes(), first);

  // The features of the replayed topology are those it read from its stream, valued as before; the
  // replay records no feature creation of its own: its stream holds as many as the first build's.
  int stored = -1;
  int replayedRecords = -1;
  Built again;
  Build(plate, true, again, [&](VyrIQelTopology& topology) { replayedRecords = FeatureRecords(topology); });
  ASSERT_EQ(again.features.size(), 9u);
  for (const Feature& feature : again.features)
    EXPECT_TRUE(feature.streamed) << "shape " << feature.shape << " of size " << feature.values[0];
  HolePart fresh("plate-with-holes", 2.5, AddWasherRules);
  Built built;
  Build(fresh, false, built, [&](VyrIQelTopology& topology) { stored = FeatureRecords(topology); });
  EXPECT_EQ(stored, 9);
  EXPECT_EQ(replayedRecords, stored);
  ASSERT_EQ(built.features.size(), again.features.size());
  for (std::size_t i = 0; i < built.features.size(); ++i)
    EXPECT_TRUE(built.features[i].Key() == again.features[i].Key()) << i;
}

TEST(HoleRulesRequest, AHoleSuppressionTakesOutTheHolesOfItsRangeAlone)
{
  HolePart plate("plate-with-holes", 2.5, [](VyrQelRulesSet& rules) {
    AddWasherRules(rules);
    AddRule(rules, "VyrQelTopRuleSuppressHole", VyrQelShapeHole, 0.0, 12.0);
  });
  Built built;
  Build(plate, false, built);
  EXPECT_EQ(built.cleaned, 4);  // the three of 6 mm and the one of 10 mm
  ExpectSizes(Values(built, VyrQelShapeHole, 0), {16.0, 20.0, 40.0});
  ExpectSizes(Values(built, VyrQelShapeOblongHole, 0), {21.0, 62.0});

  // The mesh covers the holes taken out: nodes stand inside each of them.
  ASSERT_TRUE(SUCCEEDED(plate.part.Mesh())) << plate.part.ReportedKeys();
  const std::vector<VyrTestHostPart::Point> nodes = plate.part.Nodes();
  for (const auto& [x, y, radius] : {std::array{15.0, 15.0, 3.0}, std::array{105.0, 15.0, 3.0},
                                     std::array{15.0, 225.0, 3.0}, std::array{60.0, 185.0, 5.0}})
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [&](const VyrTestHostPart::Point& p) {
      return std::hypot(p[0] - x, p[1] - y) < 0.9 * radius;
    })) << "hole at " << x << ", " << y;
}

// The host's own hole suppression, a setting with no rule behind it, takes out the holes up to its
// diameter as the topology loads. Once a hole rule is active, the rules decide alone: a suppression
// rule of a narrower range takes out only the holes of its range.
TEST(HoleRulesRequest, TheHostsHoleSuppressionCleansTheHolesUpToItsDiameterUnlessAHoleRuleActs)
{
  struct Case
  {
    const char* name;
    const char* diameter;  // the setting's
    double ruleUpper;      // the upper diameter of a suppression rule; none when negative
    int cleaned;
  };
  const Case cases[] = {
      {"setting of 12", "12", -1.0, 4},  // the three of 6 mm and the one of 10 mm
      {"setting of 8", "8", -1.0, 3},
      {"setting of 5", "5", -1.0, 0},
      {"setting of 12, rule up to 8", "12", 8.0, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    HolePart plate(
        "plate-with-holes", 2.5,
        [&c](VyrQelRulesSet& rules) {
          if (c.ruleUpper > 0.0)
            AddRule(rules, "VyrQelTopRuleSuppressHole", VyrQelShapeHole, 0.0, c.ruleUpper);
        },
        {{"SuppressHoles", "on"}, {"SuppressHolesValue", c.diameter}});
    Built built;
    Build(plate, false, built);
    EXPECT_EQ(built.cleaned, c.cleaned);
  }
}

// A slot suppression takes out the slots whose length and width both lie in their ranges (an absent
// bound leaves its side open), and the round holes stay; a reversed range takes out nothing.
TEST(HoleRulesRequest, ASlotSuppressionTakesOutTheSlotsOfItsRangesAlone)
{
  constexpr double kOpen = -1.0;
  const struct
  {
    std::array<double, 2> lengths;
    std::array<double, 2> widths;
    int cleaned;
    std::vector<double> slotsLeft;
  } cases[] = {
      {{kOpen, 30.0}, {kOpen, kOpen}, 1, {62.0}},
      {{kOpen, kOpen}, {kOpen, 10.0}, 1, {62.0}},
      {{20.0, 100.0}, {10.0, 100.0}, 1, {21.0}},
      {{0.0, 100.0}, {0.0, 100.0}, 2, {}},
      {{0.0, 60.0}, {10.0, 100.0}, 0, {21.0, 62.0}},
      {{30.0, 20.0}, {0.0, 100.0}, 0, {21.0, 62.0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "length [" << c.lengths[0] << ", " << c.lengths[1] << "], width ["
                                      << c.widths[0] << ", " << c.widths[1] << "]");
    HolePart plate("plate-with-holes", 2.5, [&c](VyrQelRulesSet& rules) {
      AddWasherRules(rules);
      VyrIQelRule* rule =
          AddRule(rules, "VyrQelTopRuleSuppressOblongHole", VyrQelShapeOblongHole, c.lengths[0], c.lengths[1]);
      ASSERT_NE(rule, nullptr);
      VyrQelFeatureSelection* selection = nullptr;
      ASSERT_EQ(rule->GetSelection(selection), S_OK);
      ASSERT_NE(selection, nullptr);
      const unsigned char flags[2] = {static_cast<unsigned char>(c.widths[0] >= 0.0),
                                      static_cast<unsigned char>(c.widths[1] >= 0.0)};
      const double range[2] = {std::max(c.widths[0], 0.0), std::max(c.widths[1], 0.0)};
      selection->SetParameterRange(1, flags, range);
    });
    Built built;
    Build(plate, false, built);
    EXPECT_EQ(built.cleaned, c.cleaned);
    ExpectSizes(Values(built, VyrQelShapeOblongHole, 0), c.slotsLeft);
    ExpectSizes(Values(built, VyrQelShapeHole, 0), {6.0, 6.0, 6.0, 10.0, 16.0, 20.0, 40.0});
  }
}

TEST(HoleRulesRequest, TheWasherRowsAreAsHighAsTheRulesAsk)
{
  HolePart plate("plate-with-holes", 2.5, AddWasherRules);
  ASSERT_TRUE(SUCCEEDED(plate.part.Mesh())) << plate.part.ReportedKeys();
  const std::vector<VyrTestHostPart::Point> nodes = plate.part.Nodes();
  // Each round hole (centre, radius) gets two rows of 2.5: rings of nodes at 2.5 and 5.0 from its
  // rim, each with at least as many nodes as the rim, and no node in between. A node of the outer
  // ring, where the free mesh joins it, may stand a little off the ring.
  for (const auto& [x, y, radius] : {std::array{60.0, 70.0, 20.0}, std::array{60.0, 150.0, 8.0},
                                     std::array{60.0, 185.0, 5.0}, std::array{104.0, 215.0, 10.0},
                                     std::array{15.0, 15.0, 3.0}})
  {
    int rim = 0;
    int rings[2] = {0, 0};
    int between = 0;
    for (const VyrTestHostPart::Point& p : nodes)
    {
      const double out = std::hypot(p[0] - x, p[1] - y) - radius;
      if (std::abs(out) < 0.05)
        ++rim;
      else if (std::abs(out - 2.5) < 0.4)
        ++rings[0];
      else if (std::abs(out - 5.0) < 0.4)
        ++rings[1];
      else if (out > 0.05 && out < 4.6)
        ++between;
    }
    EXPECT_GE(rim, 8) << "hole at " << x << ", " << y;
    EXPECT_GE(rings[0], rim) << "hole at " << x << ", " << y;
    EXPECT_GE(rings[1], rim) << "hole at " << x << ", " << y;
    EXPECT_EQ(between, 0) << "hole at " << x << ", " << y;
  }
}

namespace
{
std::vector<VyrQelGeometricFeature*> FeaturesOf(VyrIQelTopology& topology, int shape)
{
  VyrQelList<VyrQelGeometricFeature> found;
  topology.GetRulesSet()->GetGeometricFeatures(found, shape);
  return std::vector<VyrQelGeometricFeature*>(found.begin(), found.end());
}

VyrRawCollint TagsOf(const VyrQelGeometricFeature& feature)
{
  VyrRawCollint tags;
  VyrRawCollint second;
  EXPECT_EQ(feature.GetSupports(tags, second, nullptr, 0), S_OK);
  return tags;
}
}  // namespace

TEST(HoleRulesRequest, AStreamedFeatureOfAnotherShapeMakesBothRulesSkip)
{
  HolePart plate("plate-with-holes", 2.5, AddWasherRules);
  ASSERT_TRUE(SUCCEEDED(plate.part.Mesh()));
  Built built;
  Build(plate, true, built, [](VyrIQelTopology& topology) {
    // The replayed features of one hole and one slot read as features of other shapes.
    VyrQelTopManager& manager = *topology.GetTopologyManager();
    VyrQelList<VyrQelGeometricFeature> holes;
    VyrQelList<VyrQelGeometricFeature> slots;
    manager.GetStreamedGeometricFeatures(VyrQelShapeHole, holes);
    manager.GetStreamedGeometricFeatures(VyrQelShapeOblongHole, slots);
    ASSERT_EQ(holes.Size(), 7);
    ASSERT_EQ(slots.Size(), 2);
    holes[1]->SetShape(VyrQelShapeFlangeHole);
    slots[1]->SetShape(VyrQelShapeHole);
    auto* implementation = dynamic_cast<VyrQelExtITopology*>(topology.GetImpl());
    ASSERT_NE(implementation, nullptr);
    implementation->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
    EXPECT_EQ(FeaturesOf(topology, VyrQelShapeHole).size(), 6u);
    EXPECT_EQ(FeaturesOf(topology, VyrQelShapeOblongHole).size(), 1u);
  });
}

// A hole that is not round (a rectangle with rounded corners, its eight edges merged into one)
// gets the round-hole rule's feature; the mark that keeps the washer off (variant 1) goes on the
// feature that the rule finds recorded: not when the rule records the feature itself, but when a
// later phase takes that record again, and on a replay, which takes the feature read back from
// the stream.
TEST(HoleRulesRequest, AHoleThatIsNotRoundIsMarkedWhenItsRecordIsTakenAgain)
{
  HolePart plate(VyrBodyBuilder::RectangleWithRoundedHole(100.0, 60.0, 24.0, 12.0, 4.0), "rounded-hole-plate",
                 2.5, AddWasherRules);
  Built first;
  Build(plate, false, first, [](VyrIQelTopology& topology) {
    // Phase 3 of the build found the record of phase 2; with no record left, the rule makes one.
    topology.GetTopologyManager()->ResetStreamedGeometricFeatures();
    auto* implementation = dynamic_cast<VyrQelExtITopology*>(topology.GetImpl());
    ASSERT_NE(implementation, nullptr);
    implementation->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
    const std::vector<VyrQelGeometricFeature*> made = FeaturesOf(topology, VyrQelShapeHole);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0]->GetVariant(), 1);
  });
  ASSERT_EQ(first.features.size(), 1u);
  EXPECT_EQ(first.features[0].shape, VyrQelShapeHole);
  EXPECT_EQ(first.features[0].washerMarker, 1);

  ASSERT_TRUE(SUCCEEDED(plate.part.Mesh())) << plate.part.ReportedKeys();
  Built again;
  Build(plate, true, again);
  ASSERT_EQ(again.features.size(), 1u);
  EXPECT_TRUE(again.features[0].streamed);
  EXPECT_EQ(again.features[0].washerMarker, 1);
}

TEST(HoleRulesRequest, TheTopologyAnswersTheStudiosHoleQuestions)
{
  HolePart plate("plate-with-holes", 2.5, AddWasherRules);
  Built built;
  Build(plate, false, built, [](VyrIQelTopology& topology) {
    void* found = nullptr;
    ASSERT_TRUE(SUCCEEDED(topology.QueryInterface(IID_VyrIQelFeatureRecognitionServices, &found)) && found);
    VyrIQelFeatureRecognitionServices_var services;
    services.Attach(static_cast<VyrIQelFeatureRecognitionServices*>(found));

    for (const VyrQelGeometricFeature* hole : FeaturesOf(topology, VyrQelShapeHole))
    {
      const VyrRawCollint tags = TagsOf(*hole);
      double size[2] = {0.0, 0.0};
      hole->GetGeometricParameter(0, size);
      SCOPED_TRACE(size[0]);
      bool answer = false;
      EXPECT_EQ(services->IsHoleContour(tags, answer), S_OK);
      EXPECT_TRUE(answer);
      EXPECT_EQ(services->IsClosedContour(tags, answer), S_OK);
      EXPECT_TRUE(answer);
      EXPECT_EQ(services->IsPlanarContour(tags, 0.01, answer), S_OK);
      EXPECT_TRUE(answer);
      EXPECT_EQ(services->IsConvexHole(tags, answer), S_OK);
      EXPECT_TRUE(answer);
      EXPECT_EQ(services->IsOblongHole(tags, answer), S_OK);
      EXPECT_FALSE(answer);
      double perimeter = 0.0;
      double diameter = 0.0;
      EXPECT_EQ(services->IsCircularHole(tags, answer, perimeter, diameter), S_OK);
      EXPECT_TRUE(answer);
      EXPECT_NEAR(diameter, size[0], 0.01 * size[0]);
      EXPECT_NEAR(perimeter, VyrPI * size[0], 0.01 * VyrPI * size[0]);
      EXPECT_EQ(services->CheckFlangeHole(tags, answer), S_OK);
      EXPECT_TRUE(answer);  // a flat plate has no collar
      // A flat support keeps every layer; counts of one or less are answered as they stand.
      const double widths[3] = {1.0, 2.0, 3.0};
      for (const int layers : {-3, 0, 1, 3})
      {
        int kept = layers;
        EXPECT_EQ(services->UpdateNbWasherLayersOnNonPlanSupport(tags, kept, widths), S_OK);
        EXPECT_EQ(kept, layers < 0 ? -1 : layers);
      }
    }
    for (const VyrQelGeometricFeature* slot : FeaturesOf(topology, VyrQelShapeOblongHole))
    {
      bool answer = false;
      EXPECT_EQ(services->IsOblongHole(TagsOf(*slot), answer), S_OK);
      EXPECT_TRUE(answer);
      double perimeter = 0.0;
      double diameter = 0.0;
      EXPECT_EQ(services->IsCircularHole(TagsOf(*slot), answer, perimeter, diameter), S_OK);
      EXPECT_FALSE(answer);
      EXPECT_GT(perimeter, 0.0);  // an oblong hole still gives its measures
    }

    // Tags of nothing give no contour, and -1 for the measures; one open edge is no closed contour.
    bool answer = true;
    double perimeter = 0.0;
    double diameter = 0.0;
    EXPECT_EQ(services->IsCircularHole(VyrRawCollint(), answer, perimeter, diameter), S_OK);
    EXPECT_FALSE(answer);
    EXPECT_EQ(perimeter, -1.0);
    EXPECT_EQ(diameter, -1.0);
    EXPECT_EQ(services->IsHoleContour(VyrRawCollint(), answer), S_OK);
    EXPECT_FALSE(answer);
    VyrQelTopManager& manager = *topology.GetTopologyManager();
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!edge->IsActive() || !start || start == end)
        continue;
      VyrRawCollint open;
      open.Append(static_cast<int>(edge->GetTag()));
      EXPECT_EQ(services->IsClosedContour(open, answer), S_OK);
      EXPECT_FALSE(answer);
      break;
    }
  });
}
