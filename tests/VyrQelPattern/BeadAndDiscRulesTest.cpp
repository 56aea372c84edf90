// The bead and disc rules on features built in the test: which face gets which specification with
// which attributes, what the bead rule's checks and warnings say, and its preference defaults and
// texts.
#include "PatternSpecFace.h"

#include "RuleCpuTrace.h"
#include "ScopedRule.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestHoleRuleWarnings.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kBeadShape = 3;
constexpr int kDiscShape = 10;

using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioOfMesh>;

// A host mesh part, which the rules reach through the studio's base.
struct HostPart
{
  HostPart()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("part", "2D", nullptr, part);
  }
  ~HostPart()
  {
    part->Release();
    manager->Release();
  }
  HostPart(const HostPart&) = delete;
  HostPart& operator=(const HostPart&) = delete;

  // A new studio on the part; the caller's test studio takes it and a reference to the part.
  VyrQelStudioBase* Studio()
  {
    part->AddRef();
    return new AnsweringStudio(manager);
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// The rectangle of the pattern tests in a studio of a host part with a specs manager and a rule
// set, on which the test lays features.
struct FeatureStudio
{
  FeatureStudio() : face(PatternSpecLayout(), host.Studio(), host.part)
  {
    face.test.studio->SetMeshSizes(PatternSpecFace::kMeshSize, PatternSpecFace::kMinMeshSize, 8.0);
    manager = new VyrQelStSpecsManager();
    manager->Initialize(face.test.studio);
    manager->Release();
    VyrQelRulesSet* made = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made), S_OK);
    rules.Attach(made);
    face.test.studio->SetRulesSet(rules);
  }
  ~FeatureStudio()
  {
    for (VyrIQelRule* rule : made)
      rule->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }
  FeatureStudio(const FeatureStudio&) = delete;
  FeatureStudio& operator=(const FeatureStudio&) = delete;

  // A feature of the shape on the partitions of the tags, with points on the vertices of `points`.
  void Feature(int shape, std::vector<unsigned int> supports, std::vector<unsigned int> points = {},
               int variant = 0, std::vector<double> pairs = {1.0, 1.0})
  {
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(shape);
    feature->SetVariant(variant);
    feature->SetGeometricParameters(static_cast<int>(pairs.size() / 2), pairs.data());
    VyrRawCollint tags;
    for (unsigned int tag : supports)
      tags.Append(static_cast<int>(tag));
    feature->SetSupports(tags, VyrRawCollint(), nullptr, 1);
    VyrRawCollint pointTags;
    for (unsigned int tag : points)
      pointTags.Append(static_cast<int>(tag));
    feature->SetPoints(VyrListPtr<VyrQelPointOnSupport>(), pointTags, 1);
    rules->AddGeometricFeature(feature);
    feature->Release();
  }

  // A rule of the late type whose scope takes features of the shape with the given ranges.
  VyrIQelRule* Rule(const char* lateType, int shape, std::vector<double> ranges = {0.0, 100.0, 0.0, 100.0})
  {
    VyrIQelRule* rule = VyrTestScopedRule(lateType, shape, ranges);
    if (rule)
      made.push_back(rule);
    return rule;
  }

  VyrIQelStudio* Studio() const { return face.test.studio; }
  unsigned int FaceTag() const { return face.face->GetTag(); }
  unsigned int CornerTag(int k) const { return corners()[static_cast<std::size_t>(k)]->GetTag(); }
  const std::array<VyrQelExtIStPartition0D*, 4>& corners() const { return face.corners; }

  HostPart host;
  PatternSpecFace face;
  VyrQelStSpecsManager* manager = nullptr;
  VyrQelRulesSet_var rules;
  std::vector<VyrIQelRule*> made;
};

double Real(VyrIQelStSpec* spec, const char* name)
{
  double value = -1.0;
  spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value);
  return value;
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

std::string Key(VyrQelError* error)
{
  if (!error)
    return "";
  const std::string key = error->GetKey();
  error->Release();
  return key;
}
}  // namespace

TEST(DiscRule, LeavesFacesThatAreNoDiscsOrHaveASpecAlone)
{
  FeatureStudio s;
  // One disc on two partitions (the face and a corner) is in scope but gets nothing.
  s.Feature(kDiscShape, {s.FaceTag(), s.CornerTag(0)});
  s.Feature(kDiscShape, {s.FaceTag()});
  VyrIQelRule* rule = s.Rule("VyrQelStDiscRule", kDiscShape);
  ASSERT_NE(rule, nullptr);
  const unsigned char on = 1;
  rule->SetParameter("MinimizeNbElements", 1, &on);

  EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseBeforeMesh), E_UNEXPECTED);
  EXPECT_EQ(rule->Execute(s.Studio(), static_cast<VyrQelRuleProcessPhase>(2)), S_FALSE);
  EXPECT_EQ(s.face.face->GetActiveSpec(), nullptr);
  // The rectangle is no disc: the specs manager refuses its disc spec, which fails the rule.
  EXPECT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), E_FAIL);
  EXPECT_EQ(s.face.face->GetActiveSpec(), nullptr);
  EXPECT_EQ(s.corners()[0]->GetActiveSpec(), nullptr);

  // A face that has its spec already is left as it is.
  s.Feature(kBeadShape, {s.FaceTag()}, {s.CornerTag(0), s.CornerTag(2)}, 0, {2.0, 2.0, 1.0, 1.0});
  VyrIQelRule* beads = s.Rule("VyrQelStBeadRule", kBeadShape);
  ASSERT_NE(beads, nullptr);
  ASSERT_EQ(beads->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = s.face.face->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(s.face.face->GetActiveSpec(), spec);
}

TEST(DiscRule, AStudioWithoutRuleSetFails)
{
  FeatureStudio s;
  VyrIQelRule* rule = s.Rule("VyrQelStDiscRule", kDiscShape);
  ASSERT_NE(rule, nullptr);
  s.Studio()->SetRulesSet(nullptr);
  EXPECT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), E_FAIL);
}

// The mesh part the studio works on is no studio: the rules refuse it as a context.
TEST(PatternRules, AContextThatIsNoStudioFails)
{
  for (const auto& [lateType, shape] : {std::pair<const char*, int>{"VyrQelStDartRule", 12},
                                        std::pair<const char*, int>{"VyrQelStDiscRule", kDiscShape},
                                        std::pair<const char*, int>{"VyrQelStBeadRule", kBeadShape}})
  {
    SCOPED_TRACE(lateType);
    FeatureStudio s;
    VyrIQelRule* rule = s.Rule(lateType, shape);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Execute(s.host.part, VyrQelRulePhaseBeforeMesh), E_FAIL);
  }
}

TEST(DiscRule, TracesItsProcessorTimeInTheTimersOwnUnit)
{
  FeatureStudio s;
  // Enough discs that the rule's own work outweighs the call around it.
  for (int k = 0; k < 200; ++k)
    s.Feature(kDiscShape, {s.FaceTag()});
  VyrIQelRule* rule = s.Rule("VyrQelStDiscRule", kDiscShape);
  ASSERT_NE(rule, nullptr);
  VyrTestExpectCpuInTimerUnit(rule, s.Studio(), VyrQelTraceServices::_Print,
                              "VyrEQelStDiscRule::Execute HRESULT:");
}

TEST(BeadRule, TracesItsProcessorTimeInTheTimersOwnUnit)
{
  FeatureStudio s;
  for (int k = 0; k < 200; ++k)
    s.Feature(kBeadShape, {s.FaceTag()}, {s.CornerTag(0), s.CornerTag(2)}, 0, {2.0, 2.0, 1.0, 1.0});
  VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape);
  ASSERT_NE(rule, nullptr);
  VyrTestExpectCpuInTimerUnit(rule, s.Studio(), VyrQelTraceServices::_Perfo,
                              "VyrEQelStBeadRule::Execute HRESULT:");
}

// The pattern rules trace on the debugger's third switch; the fifth, which the studio's own rules
// trace on, leaves them silent.
TEST(PatternRules, TraceOnTheThirdSwitchOfTheDebuggerAlone)
{
  struct Case
  {
    const char* lateType;
    int shape;
    const char* line;
  };
  const Case rules[] = {{"VyrQelStDartRule", 12, "VyrEQelStDartRule::Execute"},
                        {"VyrQelStDiscRule", kDiscShape, "VyrEQelStDiscRule::Execute"},
                        {"VyrQelStBeadRule", kBeadShape, "VyrEQelStBeadRule::Execute"}};
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  for (const Case& c : rules)
    for (const bool third : {true, false})
    {
      SCOPED_TRACE(c.lateType);
      SCOPED_TRACE(third ? "third switch" : "fifth switch");
      FeatureStudio s;
      VyrIQelRule* rule = s.Rule(c.lateType, c.shape);
      ASSERT_NE(rule, nullptr);
      VyrQelDebugger debugger;
      VyrQelDebugOptions options;
      (third ? options.FrontMesherDebug : options.Trace) = 1;
      debugger.SetState(options);
      s.Studio()->SetDebugger(&debugger);
      print->ClearCapture();
      rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh);
      const std::string traced = print->GetCapture();
      s.Studio()->SetDebugger(nullptr);
      EXPECT_EQ(traced.find(c.line) != std::string::npos, third) << traced;
    }
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
}

TEST(BeadRule, ChecksItsLayersAndItsWidthAndHeightRanges)
{
  FeatureStudio s;
  struct Case
  {
    int layers;
    std::vector<double> ranges;  // width, then height
    const char* key;
  };
  const Case cases[] = {
      {2, {0.0, 10.0, 0.0, 10.0}, ""},
      {6, {0.0, 10.0, 0.0, 10.0}, ""},
      {1, {0.0, 10.0, 0.0, 10.0}, "RuleERR_0017"},
      {7, {0.0, 10.0, 0.0, 10.0}, "RuleERR_0017"},
      {2, {5.0, 3.0, 0.0, 10.0}, "RuleERR_0015"},
      {2, {0.0, 10.0, -1.0, 10.0}, "RuleERR_0014"},
      {2, {0.0, -2.0, 0.0, 10.0}, "RuleERR_0014"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.layers) + " " + c.key);
    VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape, c.ranges);
    ASSERT_NE(rule, nullptr);
    rule->SetParameter("NbLayers", 1, &c.layers);
    VyrQelError* error = nullptr;
    ASSERT_EQ(rule->CheckDefinition(s.rules, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), c.key);
  }
}

TEST(BeadRule, WarnsOfBeadsTooWideForTheirLayersOrWithoutUpperWidth)
{
  FeatureStudio s;
  // The rule set names no size: any bead of positive width is too wide for its layers.
  VyrIQelRule* bounded = s.Rule("VyrQelStBeadRule", kBeadShape, {0.0, 10.0, 0.0, 10.0});
  VyrIQelRule* open = s.Rule("VyrQelStBeadRule", kBeadShape, {0.0, 10.0, 0.0, 10.0});
  ASSERT_TRUE(bounded && open);
  const int layers = 2;
  bounded->SetParameter("NbLayers", 1, &layers);
  open->SetParameter("NbLayers", 1, &layers);
  VyrQelFeatureSelection* selection = nullptr;
  open->GetSelection(selection);
  const unsigned char lowerOnly[2] = {1, 0};
  const double bounds[2] = {0.0, 10.0};
  selection->SetParameterRange(0, lowerOnly, bounds);

  VyrQelError* error = nullptr;
  ASSERT_EQ(bounded->CheckWarnings(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0033");
  ASSERT_EQ(open->CheckWarnings(s.rules, error, nullptr), S_OK);
  EXPECT_EQ(Key(error), "RuleERR_0034");
  const int none = 0;
  open->SetParameter("NbLayers", 1, &none);
  EXPECT_EQ(open->CheckWarnings(s.rules, error, nullptr), E_FAIL);

  // Sizes from 1 to 20: two layers across the narrowest bead must keep 0.7 of the least size.
  VyrQelRulesSet_var sized = VyrTestLeastSizeRules(1.0);
  const double largest = 20.0;
  sized->GetRule(1)->SetParameter("MaxMeshSizeValue", 1, &largest);
  for (const auto& [narrowest, key] : {std::pair{1.0, "RuleERR_0035"}, std::pair{2.0, ""}})
  {
    SCOPED_TRACE(narrowest);
    VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape, {narrowest, 10.0, 0.0, 10.0});
    ASSERT_NE(rule, nullptr);
    rule->SetParameter("NbLayers", 1, &layers);
    ASSERT_EQ(rule->CheckWarnings(sized, error, nullptr), S_OK);
    EXPECT_EQ(Key(error), key);
  }
}

TEST(BeadRule, TakesItsDefaultsFromThePreferencesAndSaysWhatItDoes)
{
  FeatureStudio s;
  VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape, {});
  ASSERT_NE(rule, nullptr);
  VyrSysPreferenceRepository* preferences = VyrSysPreferenceRepository::Create("BeadRuleTest");
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  ASSERT_EQ(rule->InitializeFromSetting(preferences), S_OK);

  VyrQelFeatureSelection* selection = nullptr;
  rule->GetSelection(selection);
  for (int index : {0, 1})
  {
    unsigned char flags[2] = {};
    double range[2] = {-1.0, -1.0};
    ASSERT_EQ(selection->GetParameterRange(index, flags, range), S_OK);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[1], 10.0);
  }
  int layers = 0;
  ASSERT_EQ(rule->GetParameter("NbLayers", 1, &layers), S_OK);
  EXPECT_EQ(layers, 2);

  VyrUnicodeString help;
  ASSERT_EQ(rule->BuildShortHelp(help, nullptr), S_OK);
  const std::string text = help.Str();
  EXPECT_EQ(text.find("Mesh bead: width=["), 0u) << text;
  EXPECT_NE(text.find(", height=["), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - std::string(", number of layers=2").size()), ", number of layers=2") << text;
}

TEST(BeadRule, PutsTheSpecOfEachBeadByItsVariantAndCornerPoints)
{
  struct Case
  {
    int variant;
    std::vector<int> points;  // corners of the rectangle
    const char* type;
    const char* notType;  // a neighbouring type the spec must not be
  };
  const Case cases[] = {
      {0, {0, 2}, "VyrQelStudioBeadSpec", "VyrQelStudioHalfBeadSpec"},
      {0, {0, 1, 2}, "VyrQelStudioHalfBeadSpec", "VyrQelStudioBeadSpec"},
      {1, {}, "VyrQelStudioBeadAdvSpec", "VyrQelStudioHalfBeadAdvSpec"},
      {1, {0, 2}, "VyrQelStudioHalfBeadAdvSpec", "VyrQelStudioBeadSpec"},
  };
  for (const Case& c : cases)
    for (const char* lateType : {"VyrQelStBeadRule", "VyrQelStBeadRule_Default"})
    {
      SCOPED_TRACE(std::string(c.type) + " by " + lateType);
      FeatureStudio s;
      std::vector<unsigned int> points;
      for (int k : c.points)
        points.push_back(s.CornerTag(k));
      s.Feature(kBeadShape, {s.FaceTag()}, points, c.variant, {2.0, 2.0, 1.0, 1.0});
      VyrIQelRule* rule = s.Rule(lateType, kBeadShape);
      ASSERT_NE(rule, nullptr);
      const int layers = 3;
      rule->SetParameter("NbLayers", 1, &layers);
      ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);

      VyrIQelStSpec* spec = s.face.face->GetActiveSpec();
      ASSERT_NE(spec, nullptr);
      EXPECT_TRUE(spec->GetImpl()->IsAKindOf(c.type));
      EXPECT_FALSE(spec->GetImpl()->IsAKindOf(c.notType));
      EXPECT_EQ(Real(spec, "SizeValue"), PatternSpecFace::kMeshSize);
      EXPECT_EQ(Integer(spec, "NbLayers"), 3);
      EXPECT_EQ(Integer(spec, "PropagationMode"), 2);
      EXPECT_EQ(Integer(spec, "UserDefined"), std::string(lateType) == "VyrQelStBeadRule_Default" ? 0 : 1);
      // The studio's default spec makes quadrangles: no split.
      EXPECT_EQ(Integer(spec, "SplitMode"), -1);
      VyrQelStListOfPartitions corners;
      spec->GetLocalSpecification(VyrUnicodeString("Corners"), corners);
      EXPECT_EQ(corners.GetNumberOf(), static_cast<int>(c.points.size()));
    }

  // A studio whose default spec makes triangles splits every bead.
  FeatureStudio s;
  VyrIQelStSpec* triangles = nullptr;
  ASSERT_EQ(s.manager->CreateSpec("VyrQelStudioFrontTriaSpecObj", triangles), S_OK);
  s.manager->SetDefaultSpec(triangles);
  triangles->Release();
  s.Feature(kBeadShape, {s.FaceTag()}, {s.CornerTag(0), s.CornerTag(2)}, 0, {2.0, 2.0, 1.0, 1.0});
  VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape);
  ASSERT_NE(rule, nullptr);
  ASSERT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  VyrIQelStSpec* spec = s.face.face->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(Integer(spec, "SplitMode"), 1);
}

TEST(BeadRule, ABeadThatFitsNoSpecTypeEndsThePassWithSuccess)
{
  FeatureStudio s;
  // Four corner points fit no spec type: neither it nor the bead after it gets a spec.
  s.Feature(kBeadShape, {s.FaceTag()}, {s.CornerTag(0), s.CornerTag(1), s.CornerTag(2), s.CornerTag(3)}, 0,
            {2.0, 2.0, 1.0, 1.0});
  s.Feature(kBeadShape, {s.FaceTag()}, {s.CornerTag(0), s.CornerTag(2)}, 0, {2.0, 2.0, 1.0, 1.0});
  VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh), S_OK);
  EXPECT_EQ(s.face.face->GetActiveSpec(), nullptr);
}

TEST(BeadRule, ABeadWithoutSupportEndsThePassAndTheEndRecordCountsTheWholeList)
{
  FeatureStudio s;
  // A bead that never had supports, then one the rule would take.
  auto* lost = new VyrQelGeometricFeature();
  lost->SetShape(kBeadShape);
  const double pairs[4] = {2.0, 2.0, 1.0, 1.0};
  lost->SetGeometricParameters(2, pairs);
  s.rules->AddGeometricFeature(lost);
  lost->Release();
  s.Feature(kBeadShape, {s.FaceTag()}, {s.CornerTag(0), s.CornerTag(2)}, 0, {2.0, 2.0, 1.0, 1.0});
  VyrIQelRule* rule = s.Rule("VyrQelStBeadRule", kBeadShape);
  ASSERT_NE(rule, nullptr);

  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool wasActive = reference->IsActive();
  reference->SetActive(true);
  reference->StartCapture();
  const HRESULT result = rule->Execute(s.Studio(), VyrQelRulePhaseBeforeMesh);
  const std::string traced = reference->GetCapture();
  reference->ClearCapture();
  reference->SetActive(wasActive);

  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(s.face.face->GetActiveSpec(), nullptr);
  EXPECT_NE(traced.find("Rule:VyrQelStBeadRule NbFeature:2 NbInScope:1 NbRegister:0\n"), std::string::npos)
      << traced;
}
