// The fillet, rib-fillet and auto-map rules on features built here: the frame of their execution,
// the specs they put on the features' faces with their layers, sizes and switches, their checks
// and their texts.
#include "VyrEQelStFilletRule.h"
#include "VyrEQelStRule.h"
#include "VyrError.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStFeatureRuleFrame.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestDevLog.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr int kFillet = 6;
constexpr int kRectangle = 4;
constexpr int kRibFillet = 15;
constexpr double kMeshSize = 8.0;
constexpr double kMinSize = 1.0;

using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioBase>;

// What a feature carries: its shape, the tags of its faces and points, its value pairs and variant.
struct FeatureData
{
  int shape = kFillet;
  std::vector<int> faces;
  std::vector<int> points;
  std::vector<double> pairs;
  int variant = 0;
};

// A studio of a mesh part with face and vertex partitions, its specs manager and a rule set whose
// features the test adds.
class RuleStudio : public ::testing::Test
{
protected:
  RuleStudio() : host("fillets"), test(new AnsweringStudio(), VyrTestHeld(host.part))
  {
    test.studio->SetMeshSizes(kMeshSize, kMinSize, 20.0);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(test.studio);
    manager->Release();
    VyrQelRulesSet* made = nullptr;
    EXPECT_EQ(
        VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made),
        S_OK);
    rules.Attach(made);
    test.studio->SetRulesSet(rules);
  }

  ~RuleStudio() override
  {
    for (VyrIQelRule* rule : made)
      rule->Release();
    if (VyrQelTraceServices::_Stats)
      VyrQelTraceServices::_Stats->Reset();
    VyrQelTraceServices::SetStatisticsActive(false);
    VyrQelErrorServices::ClearReportedErrors();
  }

  // A 40 x 20 rectangle bounded by four corner vertices and four straight edges, each face apart
  // from the others, as a face stands before its boundary is meshed.
  unsigned int Face()
  {
    const double x0 = 100.0 * nbFaces++;
    const double at[4][2] = {{x0, 0.0}, {x0 + 40.0, 0.0}, {x0 + 40.0, 20.0}, {x0, 20.0}};
    VyrIQelStPartition* corners[4] = {};
    lastCorners.clear();
    for (int c = 0; c < 4; ++c)
    {
      lastCorners.push_back(static_cast<int>(Vertex(at[c][0], at[c][1])));
      corners[c] = test.studio->GetPartition(static_cast<unsigned int>(lastCorners.back()));
    }
    VyrIQelStPartition* fathers[4] = {};
    int orientations[4] = {1, 1, 1, 1};
    for (int s = 0; s < 4; ++s)
    {
      auto* line = new VyrQelExtIStPartition1D();
      line->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {corners[s], corners[(s + 1) % 4]};
      int both[2] = {1, 1};
      line->Initialize(test.studio, 2, ends, both);
      line->Release();
      const double xyz[6] = {at[s][0], at[s][1], 0.0, at[(s + 1) % 4][0], at[(s + 1) % 4][1], 0.0};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
      line->SetGeometry(curve);
      curve->Release();
      fathers[s] = line;
    }
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, 4, fathers, orientations);
    face->Release();
    return tag;
  }

  // A row of n 10 x 10 squares side by side along x from x0, each sharing its right side with the
  // next one; their tags, and the four corners of each in `rowCorners`.
  std::vector<unsigned int> Row(int n, double x0)
  {
    struct Corner
    {
      VyrIQelStPartition* vertex;
      double x, y;
    };
    std::vector<Corner> bottom, top;
    for (int i = 0; i <= n; ++i)
    {
      const double x = x0 + 10.0 * i;
      bottom.push_back({test.studio->GetPartition(Vertex(x, 0.0)), x, 0.0});
      top.push_back({test.studio->GetPartition(Vertex(x, 10.0)), x, 10.0});
    }
    const auto line = [&](const Corner& from, const Corner& to) {
      auto* edge = new VyrQelExtIStPartition1D();
      edge->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {from.vertex, to.vertex};
      int both[2] = {1, 1};
      edge->Initialize(test.studio, 2, ends, both);
      edge->Release();
      const double xyz[6] = {from.x, from.y, 0.0, to.x, to.y, 0.0};
      auto* curve = new VyrQelTessCurve(2, xyz, 1, nullptr);
      edge->SetGeometry(curve);
      curve->Release();
      return static_cast<VyrIQelStPartition*>(edge);
    };
    std::vector<VyrIQelStPartition*> verticals;
    for (int i = 0; i <= n; ++i)
      verticals.push_back(line(bottom[i], top[i]));
    std::vector<unsigned int> faces;
    rowCorners.clear();
    for (int i = 0; i < n; ++i)
    {
      VyrIQelStPartition* fathers[4] = {line(bottom[i], bottom[i + 1]), verticals[i + 1], line(top[i + 1], top[i]),
                                        verticals[i]};
      int orientations[4] = {1, 1, 1, -1};
      auto* face = new VyrQelExtIStPartition2D();
      face->SetTag(++tag);
      face->Initialize(test.studio, 4, fathers, orientations);
      face->Release();
      faces.push_back(tag);
      rowCorners.push_back({static_cast<int>(bottom[i].vertex->GetTag()), static_cast<int>(bottom[i + 1].vertex->GetTag()),
                            static_cast<int>(top[i + 1].vertex->GetTag()), static_cast<int>(top[i].vertex->GetTag())});
    }
    return faces;
  }

  unsigned int Vertex(double x = 0.0, double y = -10.0)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    VyrQel0DPointOnSupport point;
    const double xyz[3] = {x, y, 0.0};
    point.SetCoordinates(xyz);
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(&point, node);
    return tag;
  }

  void AddFeature(const FeatureData& data)
  {
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(data.shape);
    feature->SetIdentifier(rules->GetNumberOfGeometricFeatures() + 1);
    feature->SetVariant(data.variant);
    if (!data.pairs.empty())
      feature->SetGeometricParameters(static_cast<int>(data.pairs.size() / 2), data.pairs.data());
    VyrRawCollint faces;
    for (int t : data.faces)
      faces.Append(t);
    feature->SetSupports(faces, VyrRawCollint(), nullptr, 1);
    VyrRawCollint points;
    for (int t : data.points)
      points.Append(t);
    feature->SetPoints(VyrListPtr<VyrQelPointOnSupport>(), points, 1);
    rules->AddGeometricFeature(feature);
    feature->Release();
  }

  // A rule of the late type whose selection takes its shape with the given ranges of parameter 0
  // and 2 (no bound where a flag is 0).
  VyrIQelRule* Rule(const char* lateType, int shape, std::vector<double> range0 = {0.0, 10.0})
  {
    VyrIQelRule* rule = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
    if (!rule)
      return nullptr;
    made.push_back(rule);
    auto* selection = new VyrQelFeatureSelection();
    selection->SetType(shape);
    const unsigned char both[2] = {1, 1};
    selection->SetParameterRange(0, both, range0.data());
    rule->SetSelection(selection);
    selection->Release();
    return rule;
  }

  void TriangleDefault(bool triangles)
  {
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(manager->CreateSpec(triangles ? "VyrQelStudioFrontTriaSpecObj" : "VyrQelStudioFrontQuadSpecObj",
                                  spec),
              S_OK);
    manager->SetDefaultSpec(spec);
    spec->Release();
  }

  // Whether the library makes the specs of that late type (the mapped-free and auto-map ones come
  // with their own classes).
  bool Makes(const char* lateType)
  {
    VyrIQelStSpec* spec = nullptr;
    const bool made = SUCCEEDED(manager->CreateSpec(lateType, spec)) && spec;
    if (spec)
      spec->Release();
    return made;
  }

  VyrIQelStSpec* SpecOn(unsigned int face) { return test.studio->GetPartition(face)->GetActiveSpec(); }

  static int Integer(VyrIQelStSpec* spec, const char* name, int absent = -99)
  {
    int count = 0;
    int value = absent;
    if (SUCCEEDED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) && count == 1)
      spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value);
    return value;
  }
  static double Real(VyrIQelStSpec* spec, const char* name)
  {
    int count = 0;
    double value = -99.0;
    if (SUCCEEDED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) && count == 1)
      spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value);
    return value;
  }
  static std::string Method(VyrIQelStSpec* spec)
  {
    VyrString method;
    spec->GetMeshMethod(method);
    return method.c_str();
  }

  static double Column(const char* table, int column)
  {
    double value = -1.0;
    if (VyrQelTraceServices::_Stats)
      VyrQelTraceServices::_Stats->GetColumnValue(table, column, value);
    return value;
  }

  VyrTestMeshPart host;
  VyrTestStudio test;
  VyrQelStSpecsManager* manager = nullptr;
  VyrQelRulesSet_var rules;
  std::vector<VyrIQelRule*> made;
  unsigned int tag = 0;
  int nbFaces = 0;
  std::vector<int> lastCorners;  // of the last face made
  std::vector<std::vector<int>> rowCorners;  // of the faces of the last row made
};
}  // namespace

TEST_F(RuleStudio, TheFrameRunsInPhaseOneOnAStudioWithARuleSetAndASelection)
{
  for (const char* type : {"VyrQelStFilletRule", "VyrQelStAutoMapRule", "VyrQelStFilletRibRule"})
  {
    SCOPED_TRACE(type);
    VyrIQelRule* rule = Rule(type, kFillet);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseBeforeMesh), E_UNEXPECTED);
    EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseAfterMeshUpdate), S_FALSE);
    EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);  // no feature of its shape
    EXPECT_EQ(rule->Execute(host.part, VyrQelRulePhaseBeforeMesh), E_FAIL);  // a context that is no studio

    rule->SetSelection(nullptr);
    EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), E_FAIL);
    test.studio->SetRulesSet(nullptr);
    EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), E_FAIL);
    test.studio->SetRulesSet(rules);
  }
}

TEST_F(RuleStudio, TheStatisticsCountEveryFeatureAndThoseInScope)
{
  VyrQelTraceServices::SetStatisticsActive(true);
  ASSERT_NE(VyrQelTraceServices::_Stats, nullptr);
  VyrQelTraceServices::_Stats->Reset();
  for (double width : {4.0, 6.0, 30.0})
    AddFeature({kFillet, {static_cast<int>(Face())}, {}, {width, width}});
  AddFeature({kRectangle, {static_cast<int>(Face())}, {}, {50.0, 50.0}});
  // Whatever becomes of the specs, every feature is counted.
  Rule("VyrQelStFilletRule", kFillet)->Execute(test.studio, VyrQelRulePhaseBeforeMesh);
  Rule("VyrQelStAutoMapRule", kRectangle)->Execute(test.studio, VyrQelRulePhaseBeforeMesh);
  EXPECT_EQ(Column("RECOGNIZE_FILLET", 7), 3.0);  // features of the shape
  EXPECT_EQ(Column("RECOGNIZE_FILLET", 8), 2.0);  // widths below 10
  EXPECT_EQ(Column("RECOGNIZE_RECTANGLE", 6), 1.0);
  EXPECT_EQ(Column("RECOGNIZE_RECTANGLE", 7), 0.0);  // width 50 is out of scope
  EXPECT_EQ(Column("RECOGNIZE_RECTANGLE", 8), 0.0);
}

TEST_F(RuleStudio, TheFilletRulePutsALayeredMappedFreeSpecOnEachSingleFaceFillet)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  TriangleDefault(true);
  std::vector<unsigned int> faces;
  for (int i = 0; i < 3; ++i)
  {
    faces.push_back(Face());
    AddFeature({kFillet, {static_cast<int>(faces.back())}, {}, {4.0, 4.0, 90.0, 90.0, 5.0, 5.0}});
  }
  const unsigned int a = Face();
  const unsigned int b = Face();
  AddFeature({kFillet, {static_cast<int>(a), static_cast<int>(b)}, {}, {4.0, 4.0, 90.0, 90.0, 5.0, 5.0}});
  VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
  const int nbMinLayers = 2;
  const double ratio = 5.0;
  rule->SetParameter("NbMinLayers", 1, &nbMinLayers);
  rule->SetParameter("MaxAspectRatio", 1, &ratio);
  ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);

  // Layers 2 high across a width of 4: at size 8 the aspect ratio is about 4.1 and the layers lie
  // at 14 degrees, so the size is the flat-layer one.
  const double expected = std::sqrt(8.554083177024001) * 2.0;
  for (unsigned int face : faces)
  {
    VyrIQelStSpec* spec = SpecOn(face);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(Method(spec), "Fillet");
    EXPECT_NEAR(Real(spec, "SizeValue"), expected, 1e-12);
    EXPECT_NEAR(Real(spec, "SizeValue"), 5.849, 1e-3);
    EXPECT_EQ(Real(spec, "MaxAspectRatio"), 5.0);
    EXPECT_EQ(Integer(spec, "NbMinLayers"), 2);
    EXPECT_EQ(Integer(spec, "Layers"), -99);
    EXPECT_EQ(Integer(spec, "SplitMode"), 1);
    EXPECT_EQ(Integer(spec, "PropagationMode"), 2);
    EXPECT_EQ(Integer(spec, "MeshFlowCheck"), -99);
    EXPECT_EQ(Integer(spec, "ForceMapped"), 0);
  }
  EXPECT_EQ(SpecOn(a), nullptr);
  EXPECT_EQ(SpecOn(b), nullptr);
}

// In the work studio of a subset manager, a fillet takes over the face of the studio beneath whose
// spec a 3D hole made, and leaves one whose spec is of another making.
TEST_F(RuleStudio, AFilletTakesOverTheFaceOfA3DHoleInTheStudioBeneath)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  auto* subsets = new VyrQelStudioSubsetManager();
  ASSERT_EQ(subsets->Initialize(test.studio), S_OK);
  subsets->Release();  // the studio keeps it
  VyrIQelStudio* work = subsets->GetWorkStudio();
  ASSERT_NE(work, nullptr);
  for (const int from3DHole : {1, 0})
  {
    SCOPED_TRACE(from3DHole);
    rules->ResetGeometricFeatures();
    const unsigned int tag = Face();
    VyrIQelStPartition* beneath = test.studio->GetPartition(tag);
    // The spec of the hole, made and registered as a rule does.
    auto* maker = dynamic_cast<VyrEQelStRule*>(Rule("VyrQelStAutoMapRule", kRectangle)->GetImplementation());
    ASSERT_NE(maker, nullptr);
    ASSERT_EQ(maker->SetContext(test.studio), S_OK);
    VyrIQelStSpec* made = nullptr;
    ASSERT_EQ(maker->CreateSpec("VyrQelStudioMappedFreeSpec", 0, made), S_OK);
    VyrIQelStSpec_var hole;
    hole.Attach(made);
    const double size = kMeshSize;
    maker->SetAttribute(hole, "SizeValue", 1, &size);
    maker->SetAttribute(hole, "CreatedFrom3DHole", 1, &from3DHole);
    VyrQelStListOfPartitions only(1);
    only.Add(beneath);
    maker->SetPartitions(hole, only);
    int registered = 0;
    maker->RegisterSpec(hole, registered);
    maker->ResetContext();
    ASSERT_EQ(registered, 1);
    ASSERT_EQ(beneath->GetActiveSpec(), hole.Get());
    VyrIQelStPartition* face = nullptr;
    ASSERT_EQ(work->Import(beneath, face, /*keepTag=*/1, /*withObjects=*/1, nullptr), S_OK);
    ASSERT_EQ(work->GetPartition(tag), face);

    AddFeature({kFillet, {static_cast<int>(tag)}, {}, {4.0, 4.0}});
    VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
    ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    if (from3DHole)
    {
      EXPECT_EQ(beneath->GetActiveSpec(), nullptr);
      ASSERT_NE(face->GetActiveSpec(), nullptr);
      EXPECT_EQ(Method(face->GetActiveSpec()), "Fillet");
    }
    else
    {
      EXPECT_EQ(beneath->GetActiveSpec(), hole.Get());
      EXPECT_EQ(face->GetActiveSpec(), nullptr);
    }
  }
}

TEST_F(RuleStudio, TheFilletSizeFollowsTheLayerHeightAndStaysDefinedForAnyRatio)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  struct Case
  {
    double width;
    double meshSize;
    double ratio;
    double size;
  };
  // h = 1 at size 10: the ratio 5 gives sqrt(24), the layers lie at 11.5 degrees, so 2.925, raised
  // to half the mesh size. A ratio limit of exactly 1 leaves the elements no length, so half the mesh
  // size. A ratio limit below 1 sizes as if there were none; a fillet of no width keeps the mesh size.
  const Case cases[] = {{2.0, 10.0, 5.0, 5.0},
                        {4.0, 8.0, 5.0, std::sqrt(8.554083177024001) * 2.0},
                        {40.0, 8.0, 5.0, 8.0},
                        {4.0, 8.0, 1.0, 4.0},
                        {4.0, 8.0, 0.5, std::sqrt(8.554083177024001) * 2.0},
                        {0.0, 8.0, 5.0, 8.0}};
  TriangleDefault(true);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.width);
    SCOPED_TRACE(c.ratio);
    test.studio->SetMeshSizes(c.meshSize, kMinSize, 20.0);
    const unsigned int face = Face();
    rules->ResetGeometricFeatures();
    AddFeature({kFillet, {static_cast<int>(face)}, {}, {c.width, c.width}});
    VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet, {0.0, 100.0});
    rule->SetParameter("MaxAspectRatio", 1, &c.ratio);
    ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    ASSERT_NE(SpecOn(face), nullptr);
    EXPECT_NEAR(Real(SpecOn(face), "SizeValue"), c.size, 1e-9);
  }
}

TEST_F(RuleStudio, AQuadrangleDefaultSizesFilletsByTheMeshSizeAndChecksTheirFlow)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  TriangleDefault(false);
  const unsigned int face = Face();
  AddFeature({kFillet, {static_cast<int>(face)}, {0}, {4.0, 4.0}, 1});
  const unsigned int other = Face();
  AddFeature({kFillet, {static_cast<int>(other)}, lastCorners, {4.0, 4.0}});
  VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
  const int nbLayers = 4;
  rule->SetParameter("NbLayers", 1, &nbLayers);
  ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = SpecOn(face);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(Real(spec, "SizeValue"), kMeshSize);
  EXPECT_EQ(Integer(spec, "Layers"), 4);
  EXPECT_EQ(Integer(spec, "MeshFlowCheck"), 1);
  EXPECT_EQ(Integer(spec, "SplitMode"), -99);
  EXPECT_EQ(Integer(spec, "SwitchSide"), 1);  // the single point tag 0
  EXPECT_EQ(Integer(spec, "ForceMapped"), 1);
  // The rectangle's own corners, in the order the feature gives them.
  VyrQelStListOfPartitions corners;
  ASSERT_NE(SpecOn(other), nullptr);
  EXPECT_EQ(Integer(SpecOn(other), "SwitchSide"), 0);
  ASSERT_EQ(SpecOn(other)->GetLocalSpecification(VyrUnicodeString("Corners"), corners), S_OK);
  std::vector<int> tags;
  for (VyrIQelStPartition* partition : corners)
    tags.push_back(static_cast<int>(partition->GetTag()));
  EXPECT_EQ(tags, lastCorners);

  // No layer count at all: every fillet is refused.
  const unsigned int third = Face();
  rules->ResetGeometricFeatures();
  AddFeature({kFillet, {static_cast<int>(third)}, {}, {4.0, 4.0}});
  const int zero = 0;
  rule->SetParameter("NbLayers", 1, &zero);
  rule->SetParameter("NbMinLayers", 1, &zero);
  VyrTestDevLogCapture log;
  EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), E_FAIL);
  EXPECT_EQ(SpecOn(third), nullptr);
  EXPECT_TRUE(log.Holds("VyrQelPattern.m\\src\\VyrEQelStFilletRule(299): \"Invalid option\"")) << log.Text();
}

TEST_F(RuleStudio, AnUnmappableRibFilletGetsTheFrontalSpecOfTheDefaultElement)
{
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelTraceServices::_Stats->Reset();
  for (bool triangles : {true, false})
  {
    SCOPED_TRACE(triangles);
    TriangleDefault(triangles);
    rules->ResetGeometricFeatures();
    const unsigned int face = Face();
    AddFeature({kRibFillet, {static_cast<int>(face)}, {}, {3.0, 3.0}, -1});
    ASSERT_EQ(Rule("VyrQelStFilletRibRule", kRibFillet)->Execute(test.studio, VyrQelRulePhaseBeforeMesh),
              S_OK);
    VyrIQelStSpec* spec = SpecOn(face);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->GetImpl()->IsAKindOf(triangles ? "VyrQelStudioFrontTriaSpecObj"
                                                     : "VyrQelStudioFrontQuadSpecObj"));
    EXPECT_EQ(Method(spec), "Frontal");
    EXPECT_EQ(Real(spec, "MeshSize"), kMeshSize);
    EXPECT_EQ(Real(spec, "MinSize"), kMinSize);
  }
  EXPECT_EQ(Column("RECOGNIZE_FILLET_RIB", 10), 2.0);
  EXPECT_EQ(Column("RECOGNIZE_FILLET_RIB", 9), 0.0);
}

TEST_F(RuleStudio, AMappedRibFilletTakesItsLayersFromTheWidthAndTheMinimumSize)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  struct Case
  {
    double width;
    double minSize;
    int nbLayers;  // -1: no value
    int layers;    // -1: no spec
  };
  // Width 3 in 3 layers is below the minimum size 2: 3 / 2.2 gives one layer; 1.5 gives none. No
  // layer count takes the count of the minimum size; a count of 0 has no layer height to compare
  // and stays; no layer count and no minimum size leave nothing to derive a count from.
  const Case cases[] = {{3.0, 2.0, 3, 1},  {1.5, 2.0, 3, 0}, {6.0, 1.0, 3, 3},
                        {3.0, 2.0, -1, 1}, {3.0, 2.0, 0, 0}, {3.0, 0.0, -1, -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.width);
    test.studio->SetMeshSizes(kMeshSize, c.minSize, 20.0);
    rules->ResetGeometricFeatures();
    const unsigned int face = Face();
    AddFeature({kRibFillet, {static_cast<int>(face)}, {}, {c.width, c.width}});
    VyrIQelRule* rule = Rule("VyrQelStFilletRibRule", kRibFillet);
    if (c.nbLayers >= 0)
      rule->SetParameter("NbLayers", 1, &c.nbLayers);
    else
      rule->SetParameter("NbLayers", 0, static_cast<const int*>(nullptr));
    const unsigned char off = 0;
    rule->SetParameter("CondenseForQuality", 1, &off);
    ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = SpecOn(face);
    if (c.layers < 0)
    {
      EXPECT_EQ(spec, nullptr);
      continue;
    }
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(Method(spec), "FilletRib");
    EXPECT_EQ(Integer(spec, "Layers"), c.layers);
    EXPECT_EQ(Integer(spec, "CondenseForQuality"), -99);
    EXPECT_EQ(Integer(spec, "ForceMapped"), 1);
    EXPECT_EQ(Integer(spec, "SplitCheck"), 1);
  }
}

// A mapped rib fillet with its four corners and condensation on takes both; a rib fillet on two
// faces is left as it is.
TEST_F(RuleStudio, AMappedRibFilletKeepsItsCornersAndNeedsASingleFace)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  const unsigned int cornered = Face();
  const std::vector<int> corners = lastCorners;
  AddFeature({kRibFillet, {static_cast<int>(cornered)}, corners, {6.0, 6.0}});
  const unsigned int a = Face();
  const unsigned int b = Face();
  AddFeature({kRibFillet, {static_cast<int>(a), static_cast<int>(b)}, {}, {6.0, 6.0}});
  VyrIQelRule* rule = Rule("VyrQelStFilletRibRule", kRibFillet);
  const unsigned char on = 1;
  rule->SetParameter("CondenseForQuality", 1, &on);
  ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(SpecOn(a), nullptr);
  EXPECT_EQ(SpecOn(b), nullptr);

  VyrIQelStSpec* spec = SpecOn(cornered);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(Method(spec), "FilletRib");
  EXPECT_EQ(Integer(spec, "CondenseForQuality"), 1);
  VyrQelStListOfPartitions given;
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("Corners"), given), S_OK);
  std::vector<int> tags;
  for (VyrIQelStPartition* partition : given)
    tags.push_back(static_cast<int>(partition->GetTag()));
  EXPECT_EQ(tags, corners);
}

// With a fillet spec manager the rib fillets' specs wait for the last fillet rule of the set, yet
// count at once in the rule's statistics, mapped and frontal apart.
TEST_F(RuleStudio, RibFilletSpecsWaitForTheLastFilletRuleOfTheSet)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  auto* fillets = new VyrQelStFilletSpecManager();
  ASSERT_EQ(fillets->Initialize(test.studio), S_OK);
  ASSERT_EQ(manager->SetFilletSpecManager(fillets), S_OK);
  fillets->Release();
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelTraceServices::_Stats->Reset();

  const unsigned int mapped = Face();
  AddFeature({kRibFillet, {static_cast<int>(mapped)}, {}, {6.0, 6.0}});
  const unsigned int frontal = Face();
  AddFeature({kRibFillet, {static_cast<int>(frontal)}, {}, {6.0, 6.0}, -1});
  VyrIQelRule* rib = Rule("VyrQelStFilletRibRule", kRibFillet);
  VyrIQelRule* fillet = Rule("VyrQelStFilletRule", kFillet);
  for (VyrIQelRule* rule : {rib, fillet})
  {
    rule->SetActivity(1);
    rules->AddRule(rule);
  }

  ASSERT_EQ(rib->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(SpecOn(mapped), nullptr);
  EXPECT_EQ(SpecOn(frontal), nullptr);
  EXPECT_EQ(Column("RECOGNIZE_FILLET_RIB", 9), 1.0);
  EXPECT_EQ(Column("RECOGNIZE_FILLET_RIB", 10), 1.0);

  ASSERT_EQ(fillet->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  ASSERT_NE(SpecOn(mapped), nullptr);
  EXPECT_EQ(Method(SpecOn(mapped)), "FilletRib");
  ASSERT_NE(SpecOn(frontal), nullptr);
  EXPECT_EQ(Method(SpecOn(frontal)), "Frontal");
}

TEST_F(RuleStudio, TheAutoMapRuleMeshesAnAnnulusMappedFreeWithLayersFromItsWidths)
{
  if (!Makes("VyrQelStudioMappedFreeSpecObj"))
    GTEST_SKIP() << "no mapped-free spec in this build";
  struct Case
  {
    bool triangles;
    int minLayers;
    double widths[2];
    int layers;
    int propagation;  // -99: none
    int split;
  };
  const Case cases[] = {{true, 2, {4.0, 1.0}, 3, -99, 1},
                        {true, 3, {2.0, 2.0}, 3, -99, 1},
                        {true, 4, {9.0, 9.0}, 4, -99, 1},
                        {false, 2, {9.0, 9.0}, 2, 2, -99}};
  test.studio->SetParityMode(2);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.minLayers);
    TriangleDefault(c.triangles);
    rules->ResetGeometricFeatures();
    const unsigned int face = Face();
    AddFeature(
        {kRectangle, {static_cast<int>(face)}, {0}, {50.0, 50.0, c.widths[0], c.widths[1], 1.0, 1.0}, 1});
    VyrIQelRule* rule = Rule("VyrQelStAutoMapRule", kRectangle, {0.0, 100.0});
    rule->SetParameter("NbMinLayers", 1, &c.minLayers);
    ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
    VyrIQelStSpec* spec = SpecOn(face);
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->IsVolatile());
    EXPECT_EQ(Integer(spec, "NbMinLayers"), c.layers);
    EXPECT_EQ(Real(spec, "SizeValue"), kMeshSize);
    EXPECT_EQ(Integer(spec, "AllowMap"), 0);
    EXPECT_EQ(Integer(spec, "SwitchSide"), 1);
    EXPECT_EQ(Integer(spec, "PropagationMode"), c.propagation);
    EXPECT_EQ(Integer(spec, "SplitMode"), c.split);
    EXPECT_EQ(Integer(spec, "ForceParity"), 1);
  }
}

TEST_F(RuleStudio, TheAutoMapRulePutsAnAutoMapSpecOnEachRectangleOfOneFreeFace)
{
  if (!Makes("VyrQelStAutoMapSpecObj"))
    GTEST_SKIP() << "no auto-map spec in this build";
  TriangleDefault(false);
  test.studio->SetParityMode(1);
  // A rectangle on one face and one on two faces.
  const unsigned int single = Face();
  const std::vector<int> corners = lastCorners;
  AddFeature({kRectangle, {static_cast<int>(single)}, corners, {50.0, 50.0, 9.0, 9.0, 1.0, 1.0}});
  const unsigned int a = Face();
  const unsigned int b = Face();
  AddFeature({kRectangle, {static_cast<int>(a), static_cast<int>(b)}, {}, {50.0, 50.0, 9.0, 9.0, 1.0, 1.0}});

  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelTraceServices::_Stats->Reset();
  VyrIQelRule* rule = Rule("VyrQelStAutoMapRule", kRectangle, {0.0, 100.0});
  ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(Column("RECOGNIZE_RECTANGLE", 6), 2.0);
  EXPECT_EQ(Column("RECOGNIZE_RECTANGLE", 7), 2.0);  // both in scope, one spec made
  EXPECT_EQ(Column("RECOGNIZE_RECTANGLE", 8), 1.0);

  VyrIQelStSpec* spec = SpecOn(single);
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(spec->GetImpl()->IsAKindOf("VyrQelStAutoMapSpecObj"));
  EXPECT_TRUE(spec->IsVolatile());
  EXPECT_EQ(Integer(spec, "NbMinLayers"), 2);  // no width rule without triangles
  EXPECT_EQ(Integer(spec, "AllowMap"), 1);
  EXPECT_EQ(Integer(spec, "SwitchSide"), 0);
  EXPECT_EQ(Integer(spec, "PropagationMode"), -99);  // never on a rectangle
  EXPECT_EQ(Integer(spec, "SplitMode"), -99);
  EXPECT_EQ(Integer(spec, "ForceParity"), -99);  // parity mode 1
  VyrQelStListOfPartitions given;
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("Corners"), given), S_OK);
  EXPECT_EQ(given.GetNumberOf(), 4);
  EXPECT_EQ(SpecOn(a), nullptr);
  EXPECT_EQ(SpecOn(b), nullptr);

  // Run again, the rule leaves the face that now has a spec alone.
  const unsigned int registered = manager->GetNumberOfRegisteredSpecs();
  ASSERT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(SpecOn(single), spec);
  EXPECT_EQ(manager->GetNumberOfRegisteredSpecs(), registered);
}

TEST_F(RuleStudio, TheAutoMapOrderWalksNeighbouringRectanglesAfterTheOthers)
{
  // A row of three squares and a square apart; a rectangle feature without corners stays in front.
  const std::vector<unsigned int> row = Row(3, 0.0);
  const std::vector<std::vector<int>> rowOfThree = rowCorners;
  const std::vector<unsigned int> apart = Row(1, 100.0);
  const unsigned int plain = Face();
  AddFeature({kRectangle, {static_cast<int>(row[2])}, rowOfThree[2], {}});
  AddFeature({kRectangle, {static_cast<int>(apart[0])}, rowCorners[0], {}});
  AddFeature({kRectangle, {static_cast<int>(plain)}, {}, {}});
  AddFeature({kRectangle, {static_cast<int>(row[0])}, rowOfThree[0], {}});
  AddFeature({kRectangle, {static_cast<int>(row[1])}, rowOfThree[1], {}});
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, kRectangle);
  ASSERT_EQ(features.Size(), 5);
  ASSERT_EQ(VyrQelStFeatureRuleFrame::OrderRectangles(test.studio, features, 0), S_OK);

  std::vector<int> order;  // the column of each square, 100 for the one apart, -1 for the plain face
  for (VyrQelGeometricFeature* feature : features)
  {
    VyrRawCollint tags, edges;
    feature->GetSupports(tags, edges, nullptr, 1);
    const unsigned int face = static_cast<unsigned int>(tags[1]);
    order.push_back(face == plain ? -1 : face == apart[0] ? 100
                                        : static_cast<int>(std::find(row.begin(), row.end(), face) - row.begin()));
  }
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0], -1);
  // The row is walked from neighbour to neighbour: its squares come together, each one beside a
  // square walked before it; the square apart comes before or after them.
  const auto first = order[1] == 100 ? order.begin() + 2 : order.begin() + 1;
  std::vector<int> walked(first, first + 3);
  EXPECT_EQ(std::count(order.begin(), order.end(), 100), 1);
  std::vector<int> sorted = walked;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
  for (std::size_t k = 1; k < walked.size(); ++k)
  {
    bool beside = false;
    for (std::size_t j = 0; j < k; ++j)
      beside = beside || std::abs(walked[k] - walked[j]) == 1;
    EXPECT_TRUE(beside) << k;
  }
}

TEST_F(RuleStudio, TheFilletRuleChecksItsRangesAndLayers)
{
  struct Case
  {
    const char* name;
    bool selection;
    unsigned char flags[2];
    double range[2];
    const char* key;  // null: no error
  };
  const Case cases[] = {{"no selection", false, {1, 1}, {0.0, 10.0}, "RuleERR_0007"},
                        {"negative lower bound", true, {1, 1}, {-1.0, 10.0}, "RuleERR_0014"},
                        {"negative upper bound", true, {0, 1}, {0.0, -2.0}, "RuleERR_0014"},
                        {"crossed bounds", true, {1, 1}, {5.0, 3.0}, "RuleERR_0015"},
                        {"sound", true, {1, 1}, {0.0, 10.0}, nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
    if (c.selection)
    {
      VyrQelFeatureSelection* selection = nullptr;
      rule->GetSelection(selection);
      selection->SetParameterRange(0, c.flags, c.range);
    }
    else
      rule->SetSelection(nullptr);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckDefinition(rules, error, nullptr), S_OK);
    if (!c.key)
    {
      EXPECT_EQ(error, nullptr);
      continue;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), c.key);
    EXPECT_EQ(error->GetCatalog(), "VyrQelRulesError");
    EXPECT_EQ(error->GetInformationOnErrorType(), 2);
    error->Release();
  }

  // The rule is named in its errors by the catalog; a late type the catalog does not name leaves the
  // name empty.
  {
    VyrEQelStFilletRule unnamed;
    VyrQelError* error = nullptr;
    ASSERT_EQ(unnamed.CheckDefinition(rules, error, nullptr), S_OK);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), "RuleERR_0007");
    EXPECT_EQ(error->GetNLSDiagnosticParams(), std::vector<VyrUnicodeString>{VyrUnicodeString()});
    error->Release();
  }

  // The warnings need a layer count.
  VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
  const int zero = 0;
  rule->SetParameter("NbMinLayers", 1, &zero);
  rule->SetParameter("NbLayers", 1, &zero);
  VyrQelError* error = nullptr;
  EXPECT_EQ(rule->CheckWarnings(rules, error, nullptr), E_FAIL);
}

// The fillet rule warns of layers too wide for the largest size or too narrow for the smallest, at
// sizes 5, 1 and 8: a fixed count over a width of no upper bound, or over one wider than 1.3 x 8 a
// layer, or a count that leaves the narrowest width under 0.7 x 1 a layer.
TEST_F(RuleStudio, TheFilletRuleWarnsOfLayersTooWideOrTooNarrowForTheSizes)
{
  VyrIQelRule* mesherRule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", mesherRule), S_OK);
  for (const auto& [name, value] :
       {std::pair{"MeshSizeValue", 5.0}, std::pair{"MinMeshSizeValue", 1.0}, std::pair{"MaxMeshSizeValue", 8.0}})
    mesherRule->SetParameter(name, 1, &value);
  VyrQelRulesSet_var sized;
  sized.Attach(new VyrQelRulesSet());
  sized->AddRule(mesherRule);
  mesherRule->Release();

  struct Case
  {
    const char* name;
    int nbMinLayers;
    int nbLayers;
    double widths[2];
    bool upper;
    const char* key;  // null: no warning
  };
  const Case cases[] = {
      {"a minimum of layers, wide enough", 2, 0, {4.0, 20.0}, true, nullptr},
      {"a minimum of layers over a narrow fillet", 2, 0, {1.0, 20.0}, true, "RuleERR_0027"},
      {"a fixed count, each layer within the sizes", 0, 4, {4.0, 40.0}, true, nullptr},
      {"a fixed count over a fillet too wide", 0, 2, {4.0, 30.0}, true, "RuleERR_0025"},
      {"a fixed count without an upper width", 0, 2, {4.0, 30.0}, false, "RuleERR_0026"},
      {"a fixed count over a narrow fillet", 0, 4, {2.0, 20.0}, true, "RuleERR_0027"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
    rule->SetParameter("NbMinLayers", 1, &c.nbMinLayers);
    rule->SetParameter("NbLayers", 1, &c.nbLayers);
    VyrQelFeatureSelection* selection = nullptr;
    rule->GetSelection(selection);
    const unsigned char flags[2] = {1, static_cast<unsigned char>(c.upper ? 1 : 0)};
    selection->SetParameterRange(0, flags, c.widths);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckWarnings(sized, error, nullptr), S_OK);
    if (!c.key)
    {
      EXPECT_EQ(error, nullptr);
      continue;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), c.key);
    EXPECT_EQ(error->GetInformationOnErrorType(), 3);
    error->Release();
  }
  // No selection, no width to judge.
  VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);
  rule->SetSelection(nullptr);
  VyrQelError* error = nullptr;
  EXPECT_EQ(rule->CheckWarnings(sized, error, nullptr), E_FAIL);
}

TEST_F(RuleStudio, TheRulesSayWhatTheyDo)
{
  VyrIQelRule* fillet = Rule("VyrQelStFilletRule", kFillet);
  const int four = 4;
  fillet->SetParameter("NbLayers", 1, &four);
  VyrUnicodeString text;
  ASSERT_EQ(fillet->BuildShortHelp(text, nullptr), S_OK);
  const std::string help = text.Str();
  EXPECT_EQ(help.rfind("N-Layers: width=[", 0), 0u) << help;
  EXPECT_NE(help.find("radius=[-, -]"), std::string::npos) << help;
  EXPECT_NE(help.find(", number of layers=2"), std::string::npos) << help;  // the minimum wins
  // The fillet rule reads no preference: its parameters stay as they are.
  EXPECT_EQ(fillet->InitializeFromSetting(nullptr), E_INVALIDARG);
  ASSERT_EQ(fillet->InitializeFromSetting(VyrSysPreferenceRepository::Create("FilletRuleTest")), S_OK);
  int layers = 0;
  ASSERT_EQ(fillet->GetParameter("NbLayers", 1, &layers), S_OK);
  EXPECT_EQ(layers, 4);

  VyrIQelRule* rib = Rule("VyrQelStFilletRibRule", kRibFillet);
  const unsigned char off = 0;
  rib->SetParameter("CondenseForQuality", 1, &off);
  text.Clear();
  ASSERT_EQ(rib->BuildShortHelp(text, nullptr), S_OK);
  EXPECT_EQ(text.Str(),
            "Rib Fillet: automatic rib detection, number of layers=3, maximum aspect ratio=2, do not "
            "allow layers condensation");

  VyrIQelRule* autoMap = Rule("VyrQelStAutoMapRule", kRectangle);
  text.Clear();
  EXPECT_EQ(autoMap->BuildShortHelp(text, nullptr), S_OK);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(autoMap->DisplayText(text, nullptr), S_OK);
  EXPECT_TRUE(text.IsEmpty());
  // Nothing in its definition can be wrong: both checks clear what the output held.
  auto* held = new VyrQelError("RuleERR_0007", "VyrQelRulesError");
  for (const bool warnings : {false, true})
  {
    VyrQelError* error = held;
    EXPECT_EQ(warnings ? autoMap->CheckWarnings(rules, error, nullptr)
                       : autoMap->CheckDefinition(rules, error, nullptr),
              S_OK);
    EXPECT_EQ(error, nullptr);
  }
  held->Release();
  int value = -1;
  EXPECT_EQ(autoMap->GetParameter("NbMinLayers", 1, &value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(autoMap->GetParameter("NbLayers", 1, &value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(autoMap->InitializeFromSetting(nullptr), E_INVALIDARG);
}

TEST_F(RuleStudio, EveryLateTypeOfTheseRulesAndOfTheFilletSpecIsMade)
{
  for (const char* type : {"VyrQelStFilletRule", "VyrQelStFilletRule_Volatile", "VyrQelStFilletRule_Default",
                           "VyrQelStAutoMapRule", "VyrQelStFilletRibRule", "VyrQelStFilletRibRule_Volatile"})
  {
    SCOPED_TRACE(type);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(type, rule), S_OK);
    rule->Release();
  }
  // The user's "VyrQelStudioFilletSpec" and its "_Memory" kind are local specifications of the host,
  // which the fillet specification's whole-request test makes; making one here through the specs
  // manager would give that late type the wrong parent for the rest of the process.
  EXPECT_TRUE(Makes("VyrQelStudioFilletSpecObj"));
}

TEST_F(RuleStudio, ScopePreferencesSetTheBoundsTheyNameAndKeepTheOthers)
{
  VyrIQelRule* rule = Rule("VyrQelStFilletRule", kFillet);  // width in [0, 10]
  VyrQelFeatureSelection* selection = nullptr;
  ASSERT_EQ(rule->GetSelection(selection), S_OK);
  const unsigned char lower[2] = {1, 0};
  const double radii[2] = {1.0, 0.0};
  selection->SetParameterRange(2, lower, radii);  // radius from 1

  VyrSysPreferenceRepository* repository = VyrSysPreferenceRepository::Create("FilletScopePreferences");
  repository->WritePreference("VyrQelStFilletRuleMinWidthValue", 2.5);  // the lower bound moves
  repository->WritePreference("VyrQelStFilletRuleMaxWidth", 0);         // the upper one is dropped
  repository->WritePreference("VyrQelStFilletRuleMaxRadius", 1);        // a new upper bound
  repository->WritePreference("VyrQelStFilletRuleMaxRadiusValue", 6.0);
  const auto* base = dynamic_cast<const VyrQelExtIRule*>(rule);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(VyrQelStFeatureRuleFrame::ReadScopePreferences(*base, *repository, "VyrQelStFilletRule", {0, 2}),
            S_OK);

  unsigned char flags[2] = {};
  double range[2] = {};
  ASSERT_EQ(selection->GetParameterRange(0, flags, range), S_OK);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(range[0], 2.5);
  EXPECT_EQ(flags[1], 0);
  ASSERT_EQ(selection->GetParameterRange(2, flags, range), S_OK);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(range[0], 1.0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(range[1], 6.0);
  ASSERT_EQ(selection->GetParameterRange(1, flags, range), S_OK);  // the angle is not asked for
  EXPECT_EQ(flags[0] + flags[1], 0);

  VyrUnicodeString text;
  ASSERT_EQ(rule->DisplayText(text, nullptr), S_OK);
  const std::string shown = text.Str();
  EXPECT_EQ(shown.rfind("width=[2.5", 0), 0u) << shown;
  EXPECT_NE(shown.find(", -), radius=[1"), std::string::npos) << shown;

  rule->SetSelection(nullptr);
  EXPECT_EQ(VyrQelStFeatureRuleFrame::ReadScopePreferences(*base, *repository, "VyrQelStFilletRule", {0}),
            E_FAIL);
}
