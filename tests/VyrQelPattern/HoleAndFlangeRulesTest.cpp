// The flange, flange-hole and mesh-around-3D-hole rules on features built in the test: which
// partition gets which specification with which attributes, what their checks and warnings say, and
// their preference defaults and texts; the 3D-hole rule's measures of ring faces; and the 3D-hole
// and flange specifications where their block computations refuse a face.
#include "RuleCpuTrace.h"
#include "ScopedRule.h"
#include "VyrEQelSt3DHoleSpec.h"
#include "VyrEQelStBeadSpec.h"
#include "VyrEQelStFlangeSpec.h"
#include "VyrEQelStMesh3DHoleRule.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFaceContours.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestHoleRuleWarnings.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshPart.h"
#include "VyrTestSizeMap.h"
#include "VyrTestStudio.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int kFlangeShape = 5;
constexpr int k3DHoleShape = 7;
constexpr int kFlangeHoleShape = 9;
constexpr double kMaxMeshSize = 8.0;

constexpr double kMeshSize = 5.0;
constexpr double kMinMeshSize = 0.5;

using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioBase>;

// A studio on a host mesh part, as the rules find it, with a specs manager and a rule set on which
// the test lays features. It holds a 40 x 20 rectangle (four vertices, four straight edges in loop
// order, the face) and a closed edge, a circle of radius 4 about the rectangle's middle, for the
// hole rules: without vertex and apart from the face, or on a vertex as a hole in the face.
struct FeatureStudio
{
  explicit FeatureStudio(bool holed = false) : test(new AnsweringStudio(), VyrTestHeld(host.part))
  {
    VyrIQelStudio* studio = test.studio;
    studio->SetMeshSizes(kMeshSize, kMinMeshSize, kMaxMeshSize);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(studio);
    manager->Release();
    VyrQelRulesSet* made = nullptr;
    EXPECT_EQ(
        VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made),
        S_OK);
    rules.Attach(made);
    studio->SetRulesSet(rules);

    const double at[4][2] = {{0.0, 0.0}, {40.0, 0.0}, {40.0, 20.0}, {0.0, 20.0}};
    VyrIQelStPartition* corners[4] = {};
    unsigned int tag = 100;
    for (int c = 0; c < 4; ++c)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(++tag);
      vertex->Initialize(studio, 0, nullptr, nullptr);
      vertex->Release();
      VyrQel0DPointOnSupport point;
      const double xyz[3] = {at[c][0], at[c][1], 0.0};
      point.SetCoordinates(xyz);
      VyrQelStNode* node = nullptr;
      vertex->CreateNode(&point, node);
      corners[c] = vertex;
    }
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    for (int e = 0; e < 4; ++e)
    {
      auto* line = new VyrQelExtIStPartition1D();
      line->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {corners[e], corners[(e + 1) % 4]};
      int both[2] = {1, 1};
      line->Initialize(studio, 2, ends, both);
      line->Release();
      const double xyz[6] = {at[e][0], at[e][1], 0.0, at[(e + 1) % 4][0], at[(e + 1) % 4][1], 0.0};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
      line->SetGeometry(curve);
      curve->Release();
      fathers.push_back(line);
      orientations.push_back(1);
      edges.push_back(line);
    }
    // The circle, walked clockwise from (24, 10); with a hole, on a vertex there and inside the face.
    VyrIQelStPartition* ends[2] = {};
    if (holed)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(499);
      vertex->Initialize(studio, 0, nullptr, nullptr);
      vertex->Release();
      VyrQel0DPointOnSupport point;
      const double start[3] = {24.0, 10.0, 0.0};
      point.SetCoordinates(start);
      VyrQelStNode* node = nullptr;
      vertex->CreateNode(&point, node);
      ends[0] = ends[1] = vertex;
    }
    circle = new VyrQelExtIStPartition1D();
    circle->SetTag(500);
    int both[2] = {1, 1};
    circle->Initialize(studio, holed ? 2 : 0, holed ? ends : nullptr, holed ? both : nullptr);
    circle->Release();
    std::vector<double> xyz;
    for (int k = 0; k <= 32; ++k)
    {
      const double a = -2.0 * std::numbers::pi * k / 32;
      xyz.insert(xyz.end(), {20.0 + 4.0 * std::cos(a), 10.0 + 4.0 * std::sin(a), 0.0});
    }
    auto* curve = new VyrQelTessCurve(33, xyz.data(), 1, nullptr);
    curve->SetClose();
    circle->SetGeometry(curve);
    curve->Release();
    if (holed)
    {
      fathers.push_back(circle);
      orientations.push_back(1);
    }

    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    face->Release();
  }
  ~FeatureStudio()
  {
    for (VyrIQelRule* rule : made)
      rule->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  FeatureStudio(const FeatureStudio&) = delete;
  FeatureStudio& operator=(const FeatureStudio&) = delete;

  // A feature of the shape on the partitions of the tags, with the given point values and pairs.
  void Feature(int shape, std::vector<unsigned int> supports, std::vector<double> pairs = {1.0, 1.0},
               std::vector<int> pointValues = {})
  {
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(shape);
    feature->SetGeometricParameters(static_cast<int>(pairs.size() / 2), pairs.data());
    VyrRawCollint tags;
    for (unsigned int tag : supports)
      tags.Append(static_cast<int>(tag));
    feature->SetSupports(tags, VyrRawCollint(), nullptr, 1);
    VyrRawCollint values;
    for (int value : pointValues)
      values.Append(value);
    feature->SetPoints(VyrListPtr<VyrQelPointOnSupport>(), values, 1);
    rules->AddGeometricFeature(feature);
    feature->Release();
  }

  // A rule of the late type whose selection takes features of the shape with the given ranges.
  VyrIQelRule* Rule(const char* lateType, int shape, std::vector<double> ranges = {0.0, 10.0, 0.0, 10.0})
  {
    VyrIQelRule* rule = VyrTestScopedRule(lateType, shape, ranges);
    if (rule)
      made.push_back(rule);
    return rule;
  }

  // The rule's own object, for the operations that the rule interface does not offer.
  static VyrEQelStMesh3DHoleRule* HoleRule(VyrIQelRule* rule)
  {
    return dynamic_cast<VyrEQelStMesh3DHoleRule*>(rule->GetImplementation());
  }

  VyrIQelStudio* Studio() const { return test.studio; }
  VyrIQelStPartition* Edge(int k) const { return edges[static_cast<std::size_t>(k)]; }

  VyrTestMeshPart host{"features"};
  VyrTestStudio test;
  VyrQelStSpecsManager* manager = nullptr;
  VyrQelRulesSet_var rules;
  std::vector<VyrIQelStPartition*> edges;
  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelExtIStPartition1D* circle = nullptr;
  std::vector<VyrIQelRule*> made;
};

std::vector<double> Reals(VyrIQelStSpec* spec, const char* name)
{
  int count = 0;
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count < 1)
    return {};
  std::vector<double> values(static_cast<std::size_t>(count));
  spec->GetLocalSpecification(VyrUnicodeString(name), count, values.data());
  return values;
}

// The integer attribute, or -1 when the specification has none.
int Integer(VyrIQelStSpec* spec, const char* name)
{
  int count = 0;
  int value = -1;
  if (SUCCEEDED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) && count == 1)
    spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value);
  return value;
}

int IntegerParameter(VyrIQelRule* rule, const char* name)
{
  int value = -1;
  rule->GetParameter(name, 1, &value);
  return value;
}

std::string Key(VyrQelError* error)
{
  if (!error)
    return "";
  const std::string key = error->GetKey();
  error->Release();
  return key;
}

std::string Help(VyrIQelRule* rule)
{
  VyrUnicodeString help;
  EXPECT_EQ(rule->BuildShortHelp(help, nullptr), S_OK);
  return help.Str();
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}
}  // namespace

TEST(Mesh3DHoleRule, TakesItsDefaultsFromThePreferencesAndDescribesItsRows)
{
  FeatureStudio s;
  VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {1.0, 2.0});
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  ASSERT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create("Mesh3DHoleRuleTest")), S_OK);

  EXPECT_EQ(IntegerParameter(rule, "NbRows"), 1);
  EXPECT_EQ(IntegerParameter(rule, "ThicknessMinLayer"), 1);
  for (const char* row : {"Heigth1", "Heigth2", "Heigth3", "Diameter1", "Diameter2", "Diameter3"})
  {
    SCOPED_TRACE(row);
    double value = 0.0;
    ASSERT_EQ(rule->GetParameter(row, 1, &value), S_OK);
    EXPECT_EQ(value, 3.9);
    unsigned char on = 2;
    ASSERT_EQ(rule->IsSwitchOn(row, on), S_OK);
    EXPECT_EQ(on, row[0] == 'H' ? 1 : 0);
  }
  VyrQelFeatureSelection* selection = nullptr;
  rule->GetSelection(selection);
  unsigned char flags[2] = {};
  double range[2] = {-1.0, -1.0};
  ASSERT_EQ(selection->GetParameterRange(0, flags, range), S_OK);
  EXPECT_EQ(range[0], 0.0);
  EXPECT_EQ(range[1], 10.0);

  // Two rows given by their heights, and the thickness layers.
  const int rows = 2;
  rule->SetParameter("NbRows", 1, &rows);
  rule->SetParameterUse("Heigth1", 1);
  rule->SetParameterUse("Heigth2", 1);
  const std::string help = Help(rule);
  EXPECT_EQ(help.find("Mesh around hole: Diameter=["), 0u) << help;
  EXPECT_TRUE(Contains(help, ", layer height 1=")) << help;
  EXPECT_TRUE(Contains(help, ", layer height 2=")) << help;
  EXPECT_FALSE(Contains(help, ", layer height 3")) << help;
  EXPECT_TRUE(Contains(help, ", Thickness minimum number of edges=1")) << help;

  // A first row of no height, a second given by its diameter, and the counts around the hole.
  rule->SetParameterUse("Heigth1", 0);
  const unsigned char byDiameter = 1;
  const double diameter = 12.0;
  rule->SetParameter("Diameter2", 1, &diameter);
  rule->SetParameter("Diameter2", 1, &byDiameter);
  const int exact = 5;
  const int minimum = 7;
  rule->SetParameter("NbElements", 1, &exact);
  rule->SetParameter("NbMinElements", 1, &minimum);
  const std::string mixed = Help(rule);
  EXPECT_TRUE(Contains(mixed, ", Number of edges=5")) << mixed;
  EXPECT_TRUE(Contains(mixed, ", Minimum number of edges=7")) << mixed;
  EXPECT_TRUE(Contains(mixed, ", layer height 1=no height")) << mixed;
  EXPECT_TRUE(Contains(mixed, ", layer diameter 2=12")) << mixed;
  EXPECT_FALSE(Contains(mixed, ", layer height 2")) << mixed;
  EXPECT_FALSE(Contains(mixed, "no layer")) << mixed;

  const int noRow = 0;
  rule->SetParameter("NbRows", 1, &noRow);
  const std::string none = Help(rule);
  EXPECT_TRUE(Contains(none, ", no layer")) << none;
  EXPECT_FALSE(Contains(none, ", layer ")) << none;
}

TEST(Mesh3DHoleRule, ChecksItsCountsRowsAndDiameterRange)
{
  FeatureStudio s;
  struct Case
  {
    const char* name;
    int nbMinElements;
    int nbElements;
    std::vector<double> diameters;  // rows given by their diameter
    std::vector<double> range;
    const char* key;
    int nbRows = -1;       // with its switch on when not negative
    double height = -1.0;  // of the first row, with its switch on, when not negative
  };
  const Case cases[] = {
      {"a minimum of 2", 2, 0, {}, {0.0, 10.0}, "RuleERR_0017"},
      {"no count", 0, 0, {}, {0.0, 10.0}, "RuleERR_0017"},
      {"a minimum beside a count", 6, 8, {}, {0.0, 10.0}, ""},
      {"diameters 10 then 10", 6, 0, {10.0, 10.0}, {0.0, 5.0}, "RuleERR_0046"},
      {"a diameter at the smallest hole", 6, 0, {4.0}, {4.0, 5.0}, "RuleERR_0045"},
      {"a negative range", 6, 0, {}, {-1.0, 10.0}, "RuleERR_0014"},
      {"an upside-down range", 6, 0, {}, {12.0, 10.0}, "RuleERR_0015"},
      {"a negative upper bound", 6, 0, {}, {0.0, -1.0}, "RuleERR_0014"},
      {"two rows", 6, 0, {}, {0.0, 10.0}, "", 2},
      {"no row", 6, 0, {}, {0.0, 10.0}, "RuleERR_0001", 0},
      {"a row of height 1.5", 6, 0, {}, {0.0, 10.0}, "", -1, 1.5},
      {"a row of no height", 6, 0, {}, {0.0, 10.0}, "RuleERR_0001", -1, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, c.range);
    ASSERT_NE(rule, nullptr);
    rule->SetParameter("NbMinElements", 1, &c.nbMinElements);
    rule->SetParameter("NbElements", 1, &c.nbElements);
    const char* names[] = {"Diameter1", "Diameter2", "Diameter3"};
    for (std::size_t i = 0; i < c.diameters.size(); ++i)
    {
      rule->SetParameter(names[i], 1, &c.diameters[i]);
      const unsigned char byDiameter = 1;
      rule->SetParameter(names[i], 1, &byDiameter);
      rule->SetSwitchPosition(names[i], 1);
    }
    rule->SetSwitchPosition("NbRows", c.nbRows >= 0 ? 1 : 0);
    if (c.nbRows >= 0)
      rule->SetParameter("NbRows", 1, &c.nbRows);
    rule->SetSwitchPosition("Heigth1", c.height >= 0.0 ? 1 : 0);
    if (c.height >= 0.0)
      rule->SetParameter("Heigth1", 1, &c.height);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckDefinition(s.rules, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), c.key);
    if (c.nbMinElements > 0)
    {
      EXPECT_EQ(IntegerParameter(rule, "NbElements"), 0);
    }
  }
  // A rule made without a selection has no diameters to apply to.
  VyrIQelRule* unscoped = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", unscoped), S_OK);
  VyrQelFeatureSelection* none = nullptr;
  unscoped->GetSelection(none);
  ASSERT_EQ(none, nullptr);
  const int nbMinElements = 6;
  unscoped->SetParameter("NbMinElements", 1, &nbMinElements);
  unscoped->SetSwitchPosition("NbRows", 0);
  VyrQelError* error = nullptr;
  ASSERT_EQ(unscoped->CheckDefinition(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0007");
  unscoped->Release();
}

TEST(Mesh3DHoleRule, PutsWashersWithTheirRowHeightsOnTheEdgesOfHolesInScope)
{
  FeatureStudio s(/*holed=*/true);
  const unsigned int edge1 = s.Edge(1)->GetTag();
  // A hole of diameter 8 on the circle with the face after it, and one of 50, out of scope, on edge 1.
  s.Feature(k3DHoleShape, {s.circle->GetTag(), s.face->GetTag()}, {8.0, 8.0});
  s.Feature(k3DHoleShape, {edge1}, {50.0, 50.0});
  VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {0.0, 10.0});
  ASSERT_NE(rule, nullptr);
  const int rows = 2;
  const int exact = 5;
  const double diameter = 12.0;
  const double height = 1.5;
  const unsigned char byDiameter = 1;
  rule->SetParameter("NbRows", 1, &rows);
  rule->SetSwitchPosition("NbRows", 1);
  rule->SetParameter("NbElements", 1, &exact);
  rule->SetParameter("Diameter1", 1, &diameter);
  rule->SetParameter("Diameter1", 1, &byDiameter);
  rule->SetSwitchPosition("Diameter1", 1);
  rule->SetParameter("Heigth2", 1, &height);
  rule->SetSwitchPosition("Heigth2", 1);

  EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseBeforeMesh), E_UNEXPECTED);
  EXPECT_EQ(rule->Execute(s.Studio(), static_cast<VyrQelRuleProcessPhase>(2)), S_FALSE);
  ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);

  VyrIQelStSpec* washer = s.circle->GetActiveSpec();
  ASSERT_NE(washer, nullptr);
  EXPECT_TRUE(washer->GetImpl()->IsAKindOf("VyrQelStudioHoleSpecObj"));
  EXPECT_EQ(Integer(washer, "NbElements"), 5);
  EXPECT_EQ(Integer(washer, "NbMinEdges"), 6);
  EXPECT_EQ(Reals(washer, "SizeValue"), std::vector<double>{0.0});
  // The first row reaches diameter 12 from the hole's 8; the second has its own height.
  EXPECT_EQ(Reals(washer, "SizeLayers"), (std::vector<double>{VyrQelMath::DiameterToHeight(8.0, 12.0), 1.5}));
  EXPECT_EQ(IntegerParameter(rule, "NbMinElements"), 0);
  // The face that follows the hole's edge is neither a wall nor a ring.
  EXPECT_EQ(s.face->GetActiveSpec(), nullptr);
  EXPECT_EQ(s.Edge(1)->GetActiveSpec(), nullptr);

  // An edge that has its spec gets no second one.
  ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(s.circle->GetActiveSpec(), washer);

  // Five rows asked of a rule of three: three heights, each the studio's minimum size when the row
  // gives none.
  FeatureStudio five(/*holed=*/true);
  five.Feature(k3DHoleShape, {five.circle->GetTag()}, {8.0, 8.0});
  VyrIQelRule* many = five.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {0.0, 10.0});
  ASSERT_NE(many, nullptr);
  const int nbRows = 5;
  many->SetParameter("NbRows", 1, &nbRows);
  many->SetSwitchPosition("NbRows", 1);
  many->SetParameter("NbElements", 1, &exact);
  ASSERT_EQ(many->Execute(five.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  ASSERT_NE(five.circle->GetActiveSpec(), nullptr);
  EXPECT_EQ(Reals(five.circle->GetActiveSpec(), "SizeLayers"), std::vector<double>(3, kMinMeshSize));
}

// A hole whose face lies where the size map imposes its sizes is left to the map: its edge gets no
// washer, and a volatile spec that its face carries is taken off, a lasting one kept.
TEST(Mesh3DHoleRule, LeavesAHoleWhoseFaceHasImposedSizesToTheSizeMap)
{
  const struct
  {
    int imposed;
    int isVolatile;
    bool washer;
    bool faceSpecKept;
  } cases[] = {{0, 1, true, true}, {1, 0, false, true}, {1, 1, false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "imposed " << c.imposed << ", volatile " << c.isVolatile);
    // The support goes after the studio whose face stands on it.
    std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate(), 5.0);
    ASSERT_TRUE(support);
    // The hole's face: a second face on the rectangle's edges, so that its spec does not hold the
    // circle.
    FeatureStudio s(/*holed=*/true);
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(800);
    std::vector<VyrIQelStPartition*> sides = s.edges;
    std::vector<int> orientations(sides.size(), 1);
    face->Initialize(s.Studio(), static_cast<unsigned int>(sides.size()), sides.data(), orientations.data());
    face->Release();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    ASSERT_GT(count, 0);
    auto* surface = new VyrQelTessSurface(support.get());
    surface->SetTessFaces(count, faces);
    face->SetGeometry(surface);
    surface->Release();
    auto* map = new VyrTestSizeMap();
    map->size = kMeshSize;
    map->imposed = c.imposed;
    s.Studio()->SetSizeMap(map);
    map->Release();  // the studio keeps it

    VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {0.0, 10.0});
    ASSERT_NE(rule, nullptr);
    VyrEQelStMesh3DHoleRule* hole = FeatureStudio::HoleRule(rule);
    ASSERT_EQ(hole->SetContext(s.Studio()), S_OK);
    VyrIQelStSpec* faceSpec = nullptr;
    ASSERT_EQ(hole->CreateSpec("VyrQelStudioMappedFreeSpec", 0, faceSpec), S_OK);
    ASSERT_NE(faceSpec, nullptr);
    faceSpec->SetVolatile(c.isVolatile);
    hole->SetAttribute(faceSpec, "SizeValue", 1, &kMeshSize);
    VyrQelStListOfPartitions only(1);
    only.Add(face);
    hole->SetPartitions(faceSpec, only);
    int registered = 0;
    hole->RegisterSpec(faceSpec, registered);
    faceSpec->Release();
    hole->ResetContext();
    ASSERT_EQ(registered, 1);
    ASSERT_EQ(face->GetActiveSpec(), faceSpec);

    // The face before the circle, so that it is not the face that follows the hole's edge.
    s.Feature(k3DHoleShape, {face->GetTag(), s.circle->GetTag()}, {8.0, 8.0});
    const int rows = 1;
    rule->SetParameter("NbRows", 1, &rows);
    rule->SetSwitchPosition("NbRows", 1);
    const int exact = 5;
    rule->SetParameter("NbElements", 1, &exact);
    ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
    EXPECT_EQ(s.circle->GetActiveSpec() != nullptr, c.washer);
    EXPECT_EQ(face->GetActiveSpec(), c.faceSpecKept ? faceSpec : nullptr);
    s.Studio()->SetSizeMap(nullptr);
  }
}

// A hole that gives no diameter is counted but gets no washer; the hole after it still does.
TEST(Mesh3DHoleRule, AHoleWithoutDiameterGetsNoWasher)
{
  FeatureStudio s(/*holed=*/true);
  s.Feature(k3DHoleShape, {s.circle->GetTag()}, {});
  VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {0.0, 10.0});
  ASSERT_NE(rule, nullptr);
  const int rows = 1;
  const int exact = 5;
  rule->SetParameter("NbRows", 1, &rows);
  rule->SetSwitchPosition("NbRows", 1);
  rule->SetParameter("NbElements", 1, &exact);
  ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(s.circle->GetActiveSpec(), nullptr);

  s.Feature(k3DHoleShape, {s.circle->GetTag()}, {8.0, 8.0});
  ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  ASSERT_NE(s.circle->GetActiveSpec(), nullptr);
  EXPECT_TRUE(s.circle->GetActiveSpec()->GetImpl()->IsAKindOf("VyrQelStudioHoleSpecObj"));
}

TEST(Mesh3DHoleRule, RingWalksRefuseWhatIsNoRingAndMeasureAHoleWall)
{
  FeatureStudio s;
  VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape));
  ASSERT_NE(rule, nullptr);
  VyrEQelStMesh3DHoleRule::PropagationInputs inputs;
  EXPECT_EQ(rule->PropagateOnGroup(nullptr, inputs), E_INVALIDARG);
  VyrQelStListOfPartitions rectangle(1);
  rectangle.Add(s.face);
  // One contour: no ring, and nothing to group.
  EXPECT_EQ(rule->PropagateOnGroup(&rectangle, inputs), E_FAIL);
  VyrQelList<VyrQelStListOfPartitions> groups;
  EXPECT_EQ(rule->GroupRingFaces(&rectangle, groups), S_OK);
  EXPECT_EQ(groups.Size(), 0);
  EXPECT_EQ(rule->GroupRingFaces(nullptr, groups), E_INVALIDARG);
  EXPECT_EQ(rule->SplitRingGroup(nullptr, groups), E_INVALIDARG);
  // Without the rule's context the measures have no studio.
  VyrMathVector direction;
  VyrMathPoint origin;
  EXPECT_EQ(rule->ComputeHoleAxis(s.face, direction, origin), E_INVALIDARG);
  int nbLayers = -1;
  EXPECT_EQ(rule->ComputeNbLayers(s.face, nbLayers), E_INVALIDARG);
  EXPECT_EQ(nbLayers, 0);
  int mostly = -1;
  EXPECT_EQ(rule->IsMostlyType5Face(nullptr, mostly), E_INVALIDARG);
  EXPECT_EQ(rule->IsMostlyType5Face(s.face, mostly), E_FAIL);
}

namespace
{
// A face partition over every face of a body's tessellation, without fathers, in a studio on that
// support.
struct BodyFace
{
  explicit BodyFace(VyrBody_var body)
      : support(VyrTestSupportOf(body)),
        test(new AnsweringStudio(), VyrTestHeld(host.part))
  {
    test.studio->SetGeomSupport(support.get());
    test.studio->SetMeshSizes(2.0, 0.5, 8.0);
    face = new VyrQelExtIStPartition2D();
    face->SetTag(7);
    face->Initialize(test.studio, 0, nullptr, nullptr);
    face->Release();
    int count = 0;
    VyrQelTessFace** faces = support->GetAllFaces(count);
    auto* surface = new VyrQelTessSurface(support.get());
    surface->SetTessFaces(count, faces);
    face->SetGeometry(surface);
    surface->Release();
  }
  ~BodyFace() { test.studio->SetGeomSupport(nullptr); }
  BodyFace(const BodyFace&) = delete;
  BodyFace& operator=(const BodyFace&) = delete;

  VyrTestMeshPart host{"body"};
  std::unique_ptr<VyrQelTessSupport> support;
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

TEST(Mesh3DHoleRule, FindsTheTubesAxisAndTellsAPlateFromIt)
{
  VyrIQelRule* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", made), S_OK);
  VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(made);
  ASSERT_NE(rule, nullptr);
  {
    BodyFace tube(VyrTestBodies::Tube());
    ASSERT_TRUE(tube.support);
    ASSERT_EQ(rule->SetContext(tube.test.studio), S_OK);
    VyrMathVector direction;
    VyrMathPoint origin;
    ASSERT_EQ(rule->ComputeHoleAxis(tube.face, direction, origin), S_OK);
    // The tube stands about z through the origin.
    EXPECT_NEAR(std::fabs(direction[2]), 1.0, 1e-9);
    EXPECT_NEAR(std::hypot(origin[0], origin[1]), 0.0, 1e-9);
    int mostly = -1;
    EXPECT_EQ(rule->IsMostlyType5Face(tube.face, mostly), S_OK);
    EXPECT_EQ(mostly, 0);
    rule->ResetContext();
  }
  {
    BodyFace plate(VyrTestBodies::Plate());
    ASSERT_TRUE(plate.support);
    ASSERT_EQ(rule->SetContext(plate.test.studio), S_OK);
    VyrMathVector direction;
    VyrMathPoint origin;
    EXPECT_EQ(rule->ComputeHoleAxis(plate.face, direction, origin), E_FAIL);
    int mostly = -1;
    EXPECT_EQ(rule->IsMostlyType5Face(plate.face, mostly), S_OK);
    EXPECT_EQ(mostly, 1);
    int nbContours = -1;
    EXPECT_FALSE(rule->IsThicknessFace(plate.face, nbContours));
    rule->ResetContext();
  }
  made->Release();
}

TEST(FlangeRule, ChecksThatOneRowSettingHoldsAndItsWidthRange)
{
  FeatureStudio s;
  struct Case
  {
    const char* name;
    int nbMinRows;
    int nbRows;
    std::vector<double> range;
    const char* key;
  };
  const Case cases[] = {
      {"the preferences' 1 and 1", 1, 1, {0.0, 10.0}, "RuleERR_0017"},
      {"no rows", 0, 0, {0.0, 10.0}, "RuleERR_0017"},
      {"a minimum", 2, 0, {0.0, 10.0}, ""},
      {"imposed rows", 0, 3, {0.0, 10.0}, ""},
      {"a negative width", 2, 0, {-1.0, 10.0}, "RuleERR_0014"},
      {"an upside-down range", 2, 0, {12.0, 10.0}, "RuleERR_0015"},
      {"a negative upper width", 2, 0, {0.0, -1.0}, "RuleERR_0014"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangesRule", kFlangeShape, c.range);
    ASSERT_NE(rule, nullptr);
    rule->SetParameter("NbMinRows", 1, &c.nbMinRows);
    rule->SetParameter("NbRows", 1, &c.nbRows);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckDefinition(s.rules, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), c.key);
  }

  // Imposed rows warn without an upper width, and of flanges too wide for them (the rule set names
  // no size).
  VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangesRule", kFlangeShape);
  ASSERT_NE(rule, nullptr);
  const int none = 0;
  const int two = 2;
  rule->SetParameter("NbMinRows", 1, &none);
  rule->SetParameter("NbRows", 1, &two);
  VyrQelError* error = nullptr;
  ASSERT_EQ(rule->CheckWarnings(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0036");
  VyrQelFeatureSelection* selection = nullptr;
  rule->GetSelection(selection);
  const unsigned char lowerOnly[2] = {1, 0};
  const double bounds[2] = {0.0, 10.0};
  selection->SetParameterRange(0, lowerOnly, bounds);
  ASSERT_EQ(rule->CheckWarnings(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0037");
  rule->SetParameter("NbRows", 1, &none);
  EXPECT_EQ(rule->CheckWarnings(s.rules, error, nullptr), E_FAIL);

  // Two rows at least across flanges from 1 wide, at a least size of 1: 0.5 per row is too thin;
  // from 2 wide they are not.
  VyrQelRulesSet_var sized = VyrTestLeastSizeRules(1.0);
  for (const auto& [narrowest, key] : {std::pair{1.0, "RuleERR_0038"}, std::pair{2.0, ""}})
  {
    SCOPED_TRACE(narrowest);
    VyrIQelRule* least = s.Rule("VyrQelStMeshFlangesRule", kFlangeShape, {narrowest, 10.0});
    ASSERT_NE(least, nullptr);
    least->SetParameter("NbMinRows", 1, &two);
    least->SetParameter("NbRows", 1, &none);
    ASSERT_EQ(least->CheckWarnings(sized, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), key);
  }

  // A rule made without a selection has no widths to apply to.
  VyrIQelRule* unscoped = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshFlangesRule", unscoped), S_OK);
  unscoped->SetParameter("NbMinRows", 1, &two);
  unscoped->SetParameter("NbRows", 1, &none);
  ASSERT_EQ(unscoped->CheckDefinition(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0007");
  EXPECT_EQ(unscoped->CheckWarnings(s.rules, error, nullptr), E_FAIL);
  unscoped->Release();
}

TEST(FlangeRule, RunsOverEveryFlangeAndDescribesItsRows)
{
  {
    FeatureStudio s;
    // Out of the width range still: the rule takes every flange.
    s.Feature(kFlangeShape, {s.face->GetTag()}, {50.0, 50.0});
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangesRule", kFlangeShape);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseBeforeMesh), E_INVALIDARG);
    EXPECT_EQ(rule->Execute(s.Studio(), static_cast<VyrQelRuleProcessPhase>(2)), S_FALSE);
    ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
    // The flange computation does not accept the face's support: its flange spec cannot be
    // computed, the specs manager takes none, and the face is left to the default spec.
    EXPECT_EQ(s.face->GetActiveSpec(), nullptr);
    // A flange on a cell without partition ends the pass.
    s.Feature(kFlangeShape, {9999});
    EXPECT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  }

  FeatureStudio s;
  VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangesRule", kFlangeShape);
  ASSERT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create("FlangeRuleTest")), S_OK);
  EXPECT_EQ(IntegerParameter(rule, "NbMinRows"), 1);
  EXPECT_EQ(IntegerParameter(rule, "NbRows"), 1);
  const std::string help = Help(rule);
  EXPECT_EQ(help.find("N-Layers: width=["), 0u) << help;
  EXPECT_EQ(help.substr(help.size() - std::string(", number of layers=1").size()), ", number of layers=1")
      << help;
}

TEST(FlangeAndHoleRules, TraceTheirProcessorTimeInTheTimersOwnUnit)
{
  {
    FeatureStudio s;
    // Enough flanges that the rule's own work outweighs the call around it.
    for (int k = 0; k < 200; ++k)
      s.Feature(kFlangeShape, {s.face->GetTag()}, {50.0, 50.0});
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangesRule", kFlangeShape);
    ASSERT_NE(rule, nullptr);
    VyrTestExpectCpuInTimerUnit(rule, s.Studio(), VyrQelTraceServices::_Perfo,
                                "VyrEQelStMeshFlangeRule::Execute HRESULT:");
  }
  {
    FeatureStudio s;
    for (int k = 0; k < 200; ++k)
      s.Feature(kFlangeHoleShape, {s.circle->GetTag()}, {8.0, 8.0, 2.0, 2.0});
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape);
    ASSERT_NE(rule, nullptr);
    VyrTestExpectCpuInTimerUnit(rule, s.Studio(), VyrQelTraceServices::_Perfo,
                                "VyrEQelStMeshFlangeHoleRule::Execute HRESULT:");
  }
  FeatureStudio s;
  for (int k = 0; k < 200; ++k)
    s.Feature(k3DHoleShape, {s.circle->GetTag(), s.face->GetTag()}, {8.0, 8.0});
  VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {0.0, 10.0});
  ASSERT_NE(rule, nullptr);
  VyrTestExpectCpuInTimerUnit(rule, s.Studio(), VyrQelTraceServices::_Perfo,
                              "VyrEQelStMesh3DHoleRule::Execute HRESULT:");
}

TEST(FlangeHoleRule, ChecksItsCountsAndPrefersTheMinimum)
{
  FeatureStudio s;
  struct Case
  {
    int nbMinElements;
    int nbElements;
    int nbLayers;  // 0: none given
    std::vector<double> ranges;  // diameters, then heights
    const char* key;
  };
  const std::vector<double> fine = {0.0, 10.0, 0.0, 10.0};
  const Case cases[] = {
      {2, 0, 0, fine, "RuleERR_0017"},
      {8, 12, 0, fine, ""},
      {0, 12, 0, fine, ""},
      {0, 0, 0, fine, "RuleERR_0017"},
      {8, 0, 2, fine, ""},
      // A layer count must be positive; its error ends the check, also after a count's.
      {8, 0, -2, fine, "RuleERR_0001"},
      {2, 0, -2, {-1.0, 10.0, 0.0, 10.0}, "RuleERR_0001"},
      // A count's error gives way to the scope's.
      {8, 0, 0, {-1.0, 10.0, 0.0, 10.0}, "RuleERR_0014"},
      {2, 0, 0, {0.0, 10.0, 0.0, -3.0}, "RuleERR_0014"},
      {8, 0, 0, {0.0, 10.0, 5.0, 2.0}, "RuleERR_0015"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.nbMinElements) + " " + std::to_string(c.nbElements) + " " +
                 std::to_string(c.nbLayers) + " " + std::to_string(c.ranges[0]) + " " +
                 std::to_string(c.ranges[3]));
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape, c.ranges);
    ASSERT_NE(rule, nullptr);
    rule->SetParameter("NbMinElements", 1, &c.nbMinElements);
    rule->SetParameter("NbElements", 1, &c.nbElements);
    if (c.nbLayers != 0)
      rule->SetParameter("NbLayers", 1, &c.nbLayers);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckDefinition(s.rules, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), c.key);
    EXPECT_EQ(IntegerParameter(rule, "NbElements"), c.nbMinElements > 0 ? 0 : c.nbElements);
  }
  // A rule without a selection has no scope.
  VyrIQelRule* unscoped = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshFlangeHoleRule", unscoped), S_OK);
  const int eight = 8;
  unscoped->SetParameter("NbMinElements", 1, &eight);
  VyrQelError* error = nullptr;
  ASSERT_EQ(unscoped->CheckDefinition(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0007");
  unscoped->Release();
  VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape);
  rule->SetParameterUse("NbLayers", 0);
  EXPECT_TRUE(Contains(Help(rule), ", number of layers=automatic"));
}

TEST(FlangeHoleRule, PutsAnIsometricDistributionOnTheClosedEdgeOfEachHoleInScope)
{
  struct Case
  {
    const char* name;
    int nbElements;
    int nbMinEdges;
    double size;
  };
  for (const Case& c : {Case{"an imposed count", 12, 4, 0.0}, Case{"the preferences", 0, 6, kMeshSize}})
  {
    SCOPED_TRACE(c.name);
    FeatureStudio s;
    // The hole's circle, with an open edge of the rectangle that gets nothing.
    s.Feature(kFlangeHoleShape, {s.Edge(0)->GetTag(), s.circle->GetTag()}, {8.0, 8.0, 2.0, 2.0});
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create("FlangeHoleRuleTest")), S_OK);
    if (c.nbElements > 0)
      rule->SetParameter("NbElements", 1, &c.nbElements);
    ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
    EXPECT_EQ(s.Edge(0)->GetActiveSpec(), nullptr);
    VyrIQelStSpec* spec = s.circle->GetActiveSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->GetImpl()->IsAKindOf("VyrQelStudioDistributionSpecObj"));
    EXPECT_EQ(Integer(spec, "NbElements"), c.nbElements > 0 ? c.nbElements : -1);
    EXPECT_EQ(Integer(spec, "NbMinEdges"), c.nbMinEdges);
    EXPECT_EQ(Reals(spec, "SizeValue"), std::vector<double>{c.size});
  }
  // A hole out of the diameter range gets nothing.
  FeatureStudio s;
  s.Feature(kFlangeHoleShape, {s.circle->GetTag()}, {20.0, 20.0, 2.0, 2.0});
  VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape);
  ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(s.circle->GetActiveSpec(), nullptr);
}

TEST(HoleAndFlangeSpecs, LeaveAFaceTheirComputationRefusesToTheOtherPasses)
{
  for (const char* type : {"VyrQelStudio3DHoleSpecObj", "VyrQelFlangeLocalSpecObj"})
  {
    SCOPED_TRACE(type);
    FeatureStudio s;
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(s.manager->CreateSpec(type, spec), S_OK);
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions on(1);
    on.Add(s.face);
    const double size = kMeshSize;
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    ASSERT_EQ(spec->SetPartitions(on), S_OK);
    VyrQelStSpecState state = VyrQelStSpecMeshed;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    EXPECT_EQ(state, VyrQelStSpecInvalid);
    // The rectangle is no hole wall, and no flange the computation accepts: nothing is meshed.
    EXPECT_EQ(spec->UpdateMesh(nullptr), S_OK);
    EXPECT_TRUE(s.face->IsEmpty());
    if (std::string(type) == VyrEQelStFlangeSpec::kObjLateType)
    {
      EXPECT_EQ(spec->OptimizeMesh(0), S_OK);
    }
    spec->Release();
  }
}

TEST(FlangeSpec, LoadsTheRowsOfAUsersFlangeWithTheMinimumGivingWayToImposedRows)
{
  VyrTestHostPart part(VyrTestBodies::Plate(), "flange");
  VyrTestDeclareSavedSpecificationType(VyrEQelStFlangeSpec::kLateType);
  VyrIQelLocalSpecification* local = part.Create(VyrEQelStFlangeSpec::kLateType);
  ASSERT_NE(local, nullptr);
  local->SetAttribute("SizeValue", 0.0);
  local->SetAttribute("NbRows", 3);
  local->SetAttribute("NbMinRows", 2);

  FeatureStudio s;
  auto* spec = new VyrEQelStFlangeSpec();
  EXPECT_EQ(spec->LoadAttributes(nullptr), E_INVALIDARG);
  EXPECT_EQ(spec->LoadAttributes(local), E_UNEXPECTED);
  spec->SetStudio(s.Studio());
  ASSERT_EQ(spec->LoadAttributes(local), S_OK);
  double size = 0.0;
  int rows = -1;
  int minRows = -1;
  spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
  spec->GetLocalSpecification(VyrUnicodeString("NbRows"), 1, &rows);
  spec->GetLocalSpecification(VyrUnicodeString("NbMinRows"), 1, &minRows);
  // A size of 0 takes the studio's.
  EXPECT_EQ(size, kMeshSize);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(minRows, 0);
  // A host specification without geometry gives no partitions.
  EXPECT_EQ(spec->ComputePartitions(), E_FAIL);
  spec->Release();
}

// A corner whose link fails once it has begun its answer fails the load, and the array the link
// handed over is freed all the same (the leak checker sees it).
TEST(BeadSpec, ACornerWhoseLinkFailsFailsTheLoadAndFreesTheLinksAnswer)
{
  // The host's specification only carries the attributes: a type of its own keeps it apart from the
  // pattern types that other tests declare.
  VyrTestHostPart part(VyrTestBodies::Plate(), "bead");
  VyrTestDeclareSavedSpecificationType("VyrTestBeadCorners");
  VyrIQelLocalSpecification* local = part.Create("VyrTestBeadCorners");
  ASSERT_NE(local, nullptr);
  local->SetAttribute("SizeValue", 2.0);
  VyrBaseUnknown* connector = VyrTestMakeFailingConnector();
  VyrQelPath* path = VyrTestConnectorPath(connector);
  connector->Release();
  VyrQelListOfPath corners;
  corners.Append(path);
  path->Release();
  ASSERT_EQ(local->AddSupports("Corners", corners), S_OK);

  FeatureStudio s;
  auto* spec = new VyrEQelStBeadSpec();
  spec->SetStudio(s.Studio());
  EXPECT_EQ(spec->LoadAttributes(local), E_FAIL);
  spec->Release();
}

// A user's 3D-hole specification saved with a part loads again: its size, or the studio's when it
// holds 0, and its face from the geometry it names.
TEST(ThreeDHoleSpec, LoadsTheSizeOfAUsersSpecificationSavedWithAPart)
{
  VyrTestHostPart part(VyrTestBodies::Plate(), "hole");
  VyrTestDeclareSavedSpecificationType(VyrEQelSt3DHoleSpec::kLateType);
  VyrIQelLocalSpecification* local = part.Create(VyrEQelSt3DHoleSpec::kLateType);
  ASSERT_NE(local, nullptr);

  FeatureStudio s;
  auto* spec = new VyrEQelSt3DHoleSpec();
  EXPECT_EQ(spec->LoadAttributes(nullptr), E_INVALIDARG);
  EXPECT_EQ(spec->LoadAttributes(local), E_UNEXPECTED);
  spec->SetStudio(s.Studio());
  for (const double saved : {2.0, 0.0})
  {
    SCOPED_TRACE(saved);
    local->SetAttribute("SizeValue", saved);
    ASSERT_EQ(spec->LoadAttributes(local), S_OK);
    double size = -1.0;
    spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    EXPECT_EQ(size, saved > 0.0 ? saved : kMeshSize);
  }
  // A host specification without geometry gives no partitions.
  EXPECT_EQ(spec->ComputePartitions(), E_FAIL);
  spec->Release();
}

namespace
{
// Flat ring faces between closed edges without vertex: circles about (60, 10) of the given radii, one
// turning each way after the other, and a face between each circle and the next, the inner one
// reported first.
struct RingChain
{
  RingChain(FeatureStudio& s, const std::vector<double>& radii)
  {
    unsigned int tag = 600;
    std::vector<VyrIQelStPartition*> circles;
    for (std::size_t c = 0; c < radii.size(); ++c)
    {
      auto* edge = new VyrQelExtIStPartition1D();
      edge->SetTag(++tag);
      edge->Initialize(s.Studio(), 0, nullptr, nullptr);
      edge->Release();
      std::vector<double> xyz;
      for (int k = 0; k <= 64; ++k)
      {
        const double a = (c % 2 == 0 ? 1.0 : -1.0) * 2.0 * std::numbers::pi * k / 64;
        xyz.insert(xyz.end(), {60.0 + radii[c] * std::cos(a), 10.0 + radii[c] * std::sin(a), 0.0});
      }
      auto* curve = new VyrQelTessCurve(65, xyz.data(), 1, nullptr);
      curve->SetClose();
      edge->SetGeometry(curve);
      curve->Release();
      circles.push_back(edge);
    }
    for (std::size_t c = 0; c + 1 < circles.size(); ++c)
    {
      VyrIQelStPartition* fathers[2] = {circles[c], circles[c + 1]};
      int orientations[2] = {1, 1};
      auto* face = new VyrQelExtIStPartition2D();
      face->SetTag(++tag);
      face->Initialize(s.Studio(), 2, fathers, orientations);
      face->Release();
      faces.push_back(face);
    }
    this->circles = circles;
  }

  std::vector<VyrIQelStPartition*> circles;  // from the inside out
  std::vector<VyrQelExtIStPartition2D*> faces;
};

// One ring face between circles of radii r1 and r2.
struct RingFace
{
  RingFace(FeatureStudio& s, double r1, double r2) : chain(s, {r1, r2})
  {
    face = chain.faces[0];
    const VyrQelStFaceContours contours(face);
    if (contours.Count() == 2)
      for (int c = 0; c < 2; ++c)
        edges[c] = contours.FirstEdge(c);
  }

  RingChain chain;
  VyrQelExtIStPartition2D* face = nullptr;
  VyrIQelStPartition* edges[2] = {};  // the first edge of each contour, as the face reports them
};
}  // namespace

// Each collar face of a flange hole takes a mapped spec at the mesh size, whose layers are the rule's
// only when their count is in use, and whose corners follow the hole's first point value.
TEST(FlangeHoleRule, PutsAMappedSpecOnEachCollarFaceWithTheLayersInUse)
{
  for (const int use : {0, 1})
  {
    SCOPED_TRACE(use);
    FeatureStudio s;
    RingFace collar(s, 4.0, 4.2);
    s.Feature(kFlangeHoleShape, {collar.face->GetTag()}, {8.0, 8.0, 2.0, 2.0}, {1});
    VyrIQelRule* rule = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape);
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->InitializeFromSetting(VyrSysPreferenceRepository::Create("FlangeHoleRuleTest")), S_OK);
    const int layers = 3;
    rule->SetParameter("NbLayers", 1, &layers);
    rule->SetParameterUse("NbLayers", use);
    ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = collar.face->GetActiveSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(std::string(spec->GetImpl()->IsA()), "VyrEQelStMappedSpec");
    EXPECT_EQ(Integer(spec, "Layers"), use ? layers : 0);
    EXPECT_EQ(Integer(spec, "KeepDefaultCorners"), 1);
    EXPECT_EQ(Integer(spec, "SplitMode"), 0);
    EXPECT_EQ(Integer(spec, "PropagationMode"), 2);
    EXPECT_EQ(Reals(spec, "SizeValue"), std::vector<double>{kMeshSize});
    // The layer part of the help, then the minimum and the imposed count of the preferences, 6 and 0,
    // written as they are.
    const std::string help = Help(rule);
    const std::string tail = use ? ", number of layers=360" : ", number of layers=automatic60";
    EXPECT_EQ(help.substr(help.size() - std::min(help.size(), tail.size())), tail) << help;
  }
}

// Four rings between five circles: the inner and outer circles bound one ring each, so the rings
// on them take no part in a group, and the two between form one. A split of all four leaves those
// two out as well; without a constrained contour each ring after the first stands alone.
TEST(Mesh3DHoleRule, RingsWhoseContourLeadsOutOfTheListAreLeftOutOfTheirGroups)
{
  FeatureStudio s;
  RingChain chain(s, {4.0, 8.0, 12.0, 16.0, 20.0});
  VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape));
  ASSERT_NE(rule, nullptr);
  VyrQelStListOfPartitions rings(4);
  for (VyrQelExtIStPartition2D* face : chain.faces)
    rings.Add(face);
  const auto faces = [](const VyrQelList<VyrQelStListOfPartitions>& lists) {
    std::vector<std::vector<VyrIQelStPartition*>> out;
    for (VyrQelStListOfPartitions* list : lists)
      out.emplace_back(list->begin(), list->end());
    return out;
  };
  const auto freeAll = [](VyrQelList<VyrQelStListOfPartitions>& lists) {
    for (VyrQelStListOfPartitions* list : lists)
      delete list;
    lists.RemoveAll();
  };
  using Faces = std::vector<std::vector<VyrIQelStPartition*>>;
  VyrQelList<VyrQelStListOfPartitions> groups;
  ASSERT_EQ(rule->GroupRingFaces(&rings, groups), S_OK);
  EXPECT_EQ(faces(groups), (Faces{{chain.faces[1], chain.faces[2]}}));
  freeAll(groups);
  ASSERT_EQ(rule->SplitRingGroup(&rings, groups), S_OK);
  EXPECT_EQ(faces(groups), (Faces{{chain.faces[1]}, {chain.faces[2]}}));
  freeAll(groups);
}

TEST(Mesh3DHoleRule, AFreeRingFaceGetsTheDistributionThatItsCountsCall)
{
  // At h = 5 in the band [0.5, 8]: circles of radii 4, 8 and 4.2 have 5, 10 and 5 edges.
  struct Case
  {
    const char* name;
    double r2;
    int K;
    int exact;
    int distributed;  // on the first contour's edge; 0: none
  };
  const Case cases[] = {
      {"an exact count", 8.0, 12, 1, 12},
      // Both counts reach K; across the ring, 2 pi 4 / 10 lies in the band and 2 pi 8 / 5 does not.
      {"a minimum, the inner count too coarse for the outer contour", 8.0, 4, 0, 10},
      {"equal counts map as they are", 4.2, 4, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    FeatureStudio s;
    RingFace ring(s, 4.0, c.r2);
    ASSERT_TRUE(ring.edges[0] && ring.edges[1]);
    VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape));
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->SetContext(s.Studio()), S_OK);
    VyrEQelStMesh3DHoleRule::PropagationInputs inputs;
    inputs.nbElements = c.K;
    inputs.exact = c.exact;
    VyrQelStListOfPartitions chain(1);
    chain.Add(ring.face);
    rule->PropagateToEnd(&chain, inputs);
    rule->ResetContext();
    // The ring face takes a mapped specification, which its boundary edges carry too; the
    // distribution, when there is one, is the other specification of the first contour's edge.
    VyrIQelStSpec* faceSpec = ring.face->GetActiveSpec();
    EXPECT_NE(faceSpec, nullptr);
    EXPECT_EQ(inputs.nbMappedSpecs + inputs.nbMappedFreeSpecs, 1);
    const auto distribution = [faceSpec](VyrIQelStPartition* edge) -> VyrIQelStSpec* {
      unsigned int n = 0;
      VyrIQelStSpec** specs = edge->GetSpecs(n);
      for (unsigned int i = 0; specs && i < n; ++i)
        if (specs[i] && specs[i] != faceSpec)
          return specs[i];
      return nullptr;
    };
    VyrIQelStSpec* first = distribution(ring.edges[0]);
    EXPECT_EQ(distribution(ring.edges[1]), nullptr);
    EXPECT_EQ(inputs.nbDistributionSpecs, c.distributed ? 1 : 0);
    if (c.distributed == 0)
    {
      EXPECT_EQ(first, nullptr);
      continue;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Integer(first, "NbElements"), c.distributed);
  }
}

namespace
{
// An isometric distribution of `count` elements on the edge, as a hole spec puts on its contour.
bool Constrain(VyrEQelStMesh3DHoleRule& rule, VyrIQelStPartition* edge, int count)
{
  VyrIQelStSpec* spec = nullptr;
  if (FAILED(rule.CreateSpec("VyrQelStudioDistributionSpec", 0, spec)) || !spec)
    return false;
  const VyrUnicodeString isometric("Isometric");
  rule.SetAttribute(spec, "DistributionType", 1, &isometric);
  rule.SetAttribute(spec, "NbElements", 1, &count);
  VyrQelStListOfPartitions only(1);
  only.Add(edge);
  rule.SetPartitions(spec, only);
  int registered = 0;
  rule.RegisterSpec(spec, registered);
  spec->Release();
  return registered == 1;
}
}  // namespace

TEST(Mesh3DHoleRule, ARingConstrainedOnBothSidesWithSizesFarApartGetsNoSpec)
{
  FeatureStudio s;
  RingFace ring(s, 4.0, 8.0);
  ASSERT_TRUE(ring.edges[0] && ring.edges[1]);
  VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape));
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(rule->SetContext(s.Studio()), S_OK);
  // 25 elements on the circle of 8 pi and 9 on the one of 16 pi: sizes of about 1.0 and 5.6.
  const int counts[2] = {25, 9};
  for (int c = 0; c < 2; ++c)
  {
    VyrIQelStPartition* edge = ring.edges[c];
    // The inner circle is the ring's edge of tag 601.
    ASSERT_TRUE(Constrain(*rule, edge, edge->GetTag() == 601 ? counts[0] : counts[1]));
  }
  VyrEQelStMesh3DHoleRule::PropagationInputs inputs;
  inputs.nbElements = 4;
  VyrQelStListOfPartitions chain(1);
  chain.Add(ring.face);
  EXPECT_EQ(rule->PropagateOnGroup(&chain, inputs), S_OK);
  EXPECT_EQ(rule->PropagateToMiddleWithMeshSize(&chain, inputs), S_OK);
  rule->ResetContext();
  EXPECT_EQ(ring.face->GetActiveSpec(), nullptr);
  EXPECT_EQ(inputs.nbMappedFreeSpecs + inputs.nbMappedSpecs + inputs.nbDistributionSpecs, 0);
}

TEST(Mesh3DHoleRule, ARingFaceKeepsItsCornersByItsOwnPointValueInEachExecution)
{
  // A ring between two circles of one edge each: its specification keeps its default corners by the
  // point value the hole gives it (0: not kept), by 1 when the hole gives none, and a value from an
  // earlier execution never stays behind.
  FeatureStudio s;
  RingFace ring(s, 4.0, 8.0);
  ASSERT_TRUE(ring.edges[0] && ring.edges[1]);
  // A face on each circle besides the ring, as the wall of the hole and the plate round it are.
  for (int c = 0; c < 2; ++c)
  {
    auto* beside = new VyrQelExtIStPartition2D();
    beside->SetTag(700 + c);
    VyrIQelStPartition* father = ring.edges[c];
    int orientation = 1;
    beside->Initialize(s.Studio(), 1, &father, &orientation);
    beside->Release();
  }
  VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape);
  ASSERT_NE(rule, nullptr);
  struct Case
  {
    std::vector<int> pointValues;
    int keepCorners;  // -1: the attribute is not set
  };
  for (const Case& c : {Case{{0}, -1}, Case{{1}, 1}, Case{{0}, -1}, Case{{}, 1}})
  {
    SCOPED_TRACE(c.pointValues.empty() ? -1 : c.pointValues[0]);
    s.rules->ResetGeometricFeatures();
    s.Feature(k3DHoleShape, {ring.face->GetTag()}, {1.0, 1.0}, c.pointValues);
    ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = ring.face->GetActiveSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(Integer(spec, "KeepDefaultCorners"), c.keepCorners);
    s.Studio()->GetSpecManager()->UnRegisterSpec(spec, 0, 0);
    ASSERT_EQ(ring.face->GetActiveSpec(), nullptr);
  }
}


// A chain of three rings constrained on its inner and outer circles by the counts their lengths
// take at h = 5 is meshed from both ends towards a middle face, which takes a mapped-free spec. A
// face whose contours the mesher would give counts more than one apart is a middle face; when none
// is, the middle is the face whose contours' element sizes differ most. The other faces take mapped
// specs from the end they are walked from: their free contour's length over the constrained count
// stays within the sizes.
TEST(Mesh3DHoleRule, AChainConstrainedAtBothEndsIsMeshedFromEachEndTowardsItsMiddle)
{
  const char* const mapped = "VyrEQelStMappedSpec";
  const char* const free = "VyrEQelStMappedFreeSpec";
  const struct
  {
    const char* name;
    std::vector<double> radii;
    std::vector<const char*> specs;  // of the faces from the inside out
  } cases[] = {
      // Counts 13, 13, 14, 14: sizes 4.83 and 5.08 on the first face, 5.08 and 4.94 on the second,
      // 4.94 and 5.16 on the third.
      {"the first face's sizes differ most", {10.0, 10.5, 11.0, 11.5}, {free, mapped, mapped}},
      // Counts 13, 14, 14, 15: sizes differ by 0.14, 0.22 and 0.13.
      {"the second face's sizes differ most", {10.5, 11.0, 11.5, 12.0}, {mapped, free, mapped}},
      // Counts 5, 10, 15, 20: every face's contours are five elements apart.
      {"every face is a middle one", {4.0, 8.0, 12.0, 16.0}, {free, free, free}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    FeatureStudio s;
    RingChain chain(s, c.radii);
    VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape));
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->SetContext(s.Studio()), S_OK);
    const auto count = [](double radius) {
      return static_cast<int>(std::lround(2.0 * std::numbers::pi * radius / kMeshSize));
    };
    ASSERT_TRUE(Constrain(*rule, chain.circles.front(), count(c.radii.front())));
    ASSERT_TRUE(Constrain(*rule, chain.circles.back(), count(c.radii.back())));
    VyrEQelStMesh3DHoleRule::PropagationInputs inputs;
    inputs.nbElements = 4;
    VyrQelStListOfPartitions faces(4);
    for (VyrQelExtIStPartition2D* face : chain.faces)
      faces.Add(face);
    EXPECT_EQ(rule->PropagateOnGroup(&faces, inputs), S_OK);
    rule->ResetContext();
    int nbMapped = 0;
    for (std::size_t f = 0; f < chain.faces.size(); ++f)
    {
      SCOPED_TRACE(f);
      VyrIQelStSpec* spec = chain.faces[f]->GetActiveSpec();
      ASSERT_NE(spec, nullptr);
      EXPECT_EQ(std::string(spec->GetImpl()->IsA()), c.specs[f]);
      nbMapped += c.specs[f] == mapped ? 1 : 0;
    }
    EXPECT_EQ(inputs.nbMappedSpecs, nbMapped);
    EXPECT_EQ(inputs.nbMappedFreeSpecs, 3 - nbMapped);
    EXPECT_EQ(inputs.nbDistributionSpecs, 0);
  }
}

// A chain whose only constrained contour is on its last face is walked from that end: at h = 5 the
// circles of radii 4, 8 and 12 take 5, 10 and 15 elements, the outer one is held at 15, and the outer
// face maps 15 elements across, which its inner circle then carries to the inner face. Walked from
// the inner face, the free face would take a distribution of 10 first and the outer face, held on
// both sides, a mapped-free spec.
TEST(Mesh3DHoleRule, AChainConstrainedOnlyAtItsLastFaceIsWalkedFromThatEnd)
{
  FeatureStudio s;
  RingChain chain(s, {4.0, 8.0, 12.0});
  VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape));
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(rule->SetContext(s.Studio()), S_OK);
  ASSERT_TRUE(Constrain(*rule, chain.circles.back(), 15));
  VyrEQelStMesh3DHoleRule::PropagationInputs inputs;
  inputs.nbElements = 4;
  VyrQelStListOfPartitions faces(2);
  for (VyrQelExtIStPartition2D* face : chain.faces)
    faces.Add(face);
  EXPECT_EQ(rule->PropagateOnGroup(&faces, inputs), S_OK);
  rule->ResetContext();
  for (VyrQelExtIStPartition2D* face : chain.faces)
  {
    SCOPED_TRACE(face->GetTag());
    VyrIQelStSpec* spec = face->GetActiveSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(std::string(spec->GetImpl()->IsA()), "VyrEQelStMappedSpec");
    EXPECT_EQ(Integer(spec, "CreatedFrom3DHole"), 1);
  }
  EXPECT_EQ(inputs.nbMappedSpecs, 2);
  EXPECT_EQ(inputs.nbMappedFreeSpecs, 0);
  EXPECT_EQ(inputs.nbDistributionSpecs, 0);
}

// A ring face on the tube between its rims at z = 0 and 40 (radius 10), its lower rim cut into an
// arc of 0.3 and the rest: with the size 2 more than four times that arc, the face takes as many
// layers as the axial extent holds of four times the arc, round(40 / 1.2) = 33; without the cut, or
// at a size under four times the shortest edge, none.
TEST(Mesh3DHoleRule, ARingFaceOnAHoleWithAShortEdgeTakesLayersAlongTheAxis)
{
  VyrIQelRule* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", made), S_OK);
  VyrEQelStMesh3DHoleRule* rule = FeatureStudio::HoleRule(made);
  ASSERT_NE(rule, nullptr);
  constexpr double kRadius = 10.0;
  constexpr double kArc = 0.3;
  const auto circle = [](double from, double to, double z, int n) {
    std::vector<double> xyz;
    for (int k = 0; k <= n; ++k)
    {
      const double a = from + (to - from) * k / n;
      xyz.insert(xyz.end(), {kRadius * std::cos(a), kRadius * std::sin(a), z});
    }
    return xyz;
  };
  const struct
  {
    const char* name;
    bool cut;
    double size;
    int layers;
  } cases[] = {
      {"a short edge", true, 2.0, 33}, {"two closed rims", false, 2.0, 0}, {"a short edge, small size", true, 1.0, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    BodyFace tube(VyrTestBodies::Tube());
    ASSERT_TRUE(tube.support);
    VyrIQelStudio* studio = tube.test.studio;
    studio->SetMeshSizes(c.size, 0.1, 8.0);
    std::vector<VyrIQelStPartition*> fathers;
    unsigned int tag = 20;
    const auto edge = [&](std::vector<double> xyz, VyrIQelStPartition* a, VyrIQelStPartition* b, bool closed) {
      auto* line = new VyrQelExtIStPartition1D();
      line->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {a, b};
      int orientations[2] = {1, 1};
      line->Initialize(studio, a ? 2 : 0, a ? ends : nullptr, a ? orientations : nullptr);
      line->Release();
      auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
      if (closed)
        curve->SetClose();
      line->SetGeometry(curve);
      curve->Release();
      fathers.push_back(line);
    };
    if (c.cut)
    {
      VyrIQelStPartition* vertices[2] = {};
      for (int v = 0; v < 2; ++v)
      {
        auto* vertex = new VyrQelExtIStPartition0D();
        vertex->SetTag(++tag);
        const double a = v == 0 ? 0.0 : kArc / kRadius;
        const double xyz[3] = {kRadius * std::cos(a), kRadius * std::sin(a), 0.0};
        vertex->SetGeometry(xyz, nullptr);
        vertex->Initialize(studio, 0, nullptr, nullptr);
        vertex->Release();
        vertices[v] = vertex;
      }
      edge(circle(0.0, kArc / kRadius, 0.0, 3), vertices[0], vertices[1], false);
      edge(circle(kArc / kRadius, 2.0 * std::numbers::pi, 0.0, 64), vertices[1], vertices[0], false);
    }
    else
      edge(circle(0.0, 2.0 * std::numbers::pi, 0.0, 64), nullptr, nullptr, true);
    edge(circle(0.0, -2.0 * std::numbers::pi, 40.0, 64), nullptr, nullptr, true);
    auto* ring = new VyrQelExtIStPartition2D();
    ring->SetTag(++tag);
    std::vector<int> orientations(fathers.size(), 1);
    ring->Initialize(studio, static_cast<unsigned int>(fathers.size()), fathers.data(), orientations.data());
    ring->Release();
    ring->SetGeometry(tube.face->GetGeometry());
    ASSERT_EQ(rule->SetContext(studio), S_OK);
    int layers = -1;
    EXPECT_EQ(rule->ComputeNbLayers(ring, layers), S_OK);
    EXPECT_EQ(layers, c.layers);
    rule->ResetContext();
  }
  int layers = -1;
  EXPECT_EQ(rule->ComputeNbLayers(nullptr, layers), E_INVALIDARG);
  made->Release();
}

// The hole rules warn, at a minimum size of 1, of holes too small for the least count around them
// (a diameter of 2 is 6.28 round, under 8 elements of 1) and, for the rows of the 3D-hole rule, of
// rows together higher than half the largest diameter or a row thinner than the minimum size.
TEST(Mesh3DHoleRule, TheHoleRulesWarnOfHolesTooSmallAndRowsTooHighOrTooThin)
{
  FeatureStudio s;
  VyrQelRulesSet_var sized = VyrTestLeastSizeRules(1.0);
  const VyrTestHoleRuleCase cases[] = {
      {"holes from 3", 3.0, 0, {}, ""},
      {"holes from 2", 2.0, 0, {}, "RuleERR_0003"},
      {"two rows of 2.5 beside holes up to 10", 3.0, 2, {2.5, 2.5}, ""},
      {"rows of 3 and 2.5 beside holes up to 10", 3.0, 2, {3.0, 2.5}, "RuleERR_0004"},
      {"a row of 0.5", 3.0, 2, {2.0, 0.5}, "RuleERR_0006"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelRule* rule = s.Rule("VyrQelStMesh3DHoleRule", k3DHoleShape, {c.smallest, 10.0});
    ASSERT_NE(rule, nullptr);
    VyrTestSetHoleRows(rule, c);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckWarnings(sized, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), c.key);
  }
  // The flange-hole rule has only the count to warn of.
  VyrIQelRule* flange = s.Rule("VyrQelStMeshFlangeHoleRule", kFlangeHoleShape, {2.0, 10.0, 0.0, 10.0});
  ASSERT_NE(flange, nullptr);
  const int eight = 8;
  flange->SetParameter("NbMinElements", 1, &eight);
  VyrQelError* error = nullptr;
  ASSERT_EQ(flange->CheckWarnings(sized, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0003");
}
