// The hole rules on made parts whose holes are known: the recognition rules register one feature a
// round hole and a slot, valued by its size and resting on the current edges of its contour; the
// suppression rules take the holes of a size range out; the topology answers the studio's hole
// questions.
#include "VyrBody.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrMathConstants.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelExtITopology.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrStepReader.h"
#include "VyrTestMeshPart.h"
#include "VyrQelTraceServices.h"
#include <cstdlib>
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using Dimension = VyrQelTopologicalDimension;

// The made parts of the examples. A relative source path is relative to the build folder, the
// parent of the folder of the test programs.
std::string MadePart(const char* name)
{
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  if (here.is_relative())
    here = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / here;
  return (here / ".." / ".." / "examples" / "made" / (std::string(name) + ".step")).string();
}

VyrIQelRule* AddRule(VyrQelRulesSet& rules, const char* lateType)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  if (!rule)
    return nullptr;
  rule->SetActivity(1);
  rules.AddRule(rule);
  rule->Release();
  return rule;
}

void SetRange(VyrIQelRule* rule, int shape, const unsigned char flags[2], const double range[2])
{
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(shape);
  selection->SetParameterRange(0, flags, range);
  rule->SetSelection(selection.Get());
}

// The topology rule of a request at this size, as the example host gives it: simplification on,
// faces and curves kept where they meet at more than 10 degrees.
void AddTopologyRule(VyrQelRulesSet& rules, double size)
{
  VyrIQelRule* rule = AddRule(rules, "VyrQelSurfaceTopologyRule");
  if (!rule)
    return;
  rule->Initialize();
  const double crease = 10.0 * VyrDegreeToRadian;
  const double minimum = 0.2 * size;
  const unsigned char on = 1;
  rule->SetParameter("GeometrySizeValue", 1, &size);
  rule->SetParameter("GeometrySimplification", 1, &on);
  rule->SetParameter("MinimumSizeValue", 1, &minimum);
  rule->SetParameter("AngleBetweenFacesValue", 1, &crease);
  rule->SetParameter("AngleBetweenCurvesValue", 1, &crease);
}

// A made part's surface topology, built as a mesh request builds it at the part's size, with the
// hole recognition rules (and the rules a test adds) in its rule set.
struct HoleTopology
{
  HoleTopology(const char* name, double size, const std::function<void(VyrQelRulesSet&)>& addRules = {})
  {
    std::string message;
    if (FAILED(VyrStepReader::Read(MadePart(name).c_str(), body, &message)))
    {
      ADD_FAILURE() << message;
      return;
    }
    if (std::getenv("HOLEDEBUG")) VyrQelTraceServices::SetAllChannelsActive(true);
    rules.Attach(new VyrQelRulesSet);
    AddRule(*rules, "VyrQelTopRuleRecognizeHole");
    AddRule(*rules, "VyrQelTopRuleRecognizeOblongHole");
    AddTopologyRule(*rules, size);
    if (addRules)
      addRules(*rules);
    support = std::make_unique<VyrQelTessSupport>();
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.01 * size, 0.1 * size, 0, size, VyrPI / 4.0)))
      return;
    host = new VyrObject("VyrQelSurfaceRulesTopology_Memory", "VyrQelTopology_Memory");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology)
      return;
    topology->SetRulesSet(rules.Get());
    if (FAILED(topology->Initialize(part.part, support.get())))
      return;
    topology->SetMeshSizes(size, 0.2 * size, 1.5 * size);
    built = topology->Build();
    if (SUCCEEDED(built))
      built = topology->Simplify();
  }
  ~HoleTopology()
  {
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (host)
      host->Release();
  }
  HoleTopology(const HoleTopology&) = delete;
  HoleTopology& operator=(const HoleTopology&) = delete;

  VyrQelTopManager& Manager() const { return *topology->GetTopologyManager(); }
  std::vector<VyrQelGeometricFeature*> Features(int shape) const
  {
    VyrQelList<VyrQelGeometricFeature> found;
    rules->GetGeometricFeatures(found, shape);
    return std::vector<VyrQelGeometricFeature*>(found.begin(), found.end());
  }
  // The phase-2 rules once more, as a later build would run them.
  void RunRulesAgain() const
  {
    auto* implementation = dynamic_cast<VyrQelExtITopology*>(topology->GetImpl());
    ASSERT_NE(implementation, nullptr);
    implementation->ExecuteRules(static_cast<VyrQelRuleProcessPhase>(2));
  }
  template <class Interface>
  VyrHandle<Interface> Query(const IID& iid) const
  {
    void* found = nullptr;
    VyrHandle<Interface> handle;
    if (SUCCEEDED(host->QueryInterface(iid, &found)) && found)
      handle.Attach(static_cast<Interface*>(found));
    return handle;
  }

  VyrTestMeshPart part{"HoleRules"};
  VyrBody_var body;
  VyrQelRulesSet_var rules;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  HRESULT built = E_FAIL;
};

VyrRawCollint SupportTags(const VyrQelGeometricFeature& feature)
{
  VyrRawCollint tags;
  VyrRawCollint second;
  EXPECT_EQ(feature.GetSupports(tags, second, nullptr, 0), S_OK);
  EXPECT_EQ(second.Size(), 0);
  return tags;
}

double Pair(const VyrQelGeometricFeature& feature, int index)
{
  double pair[2] = {-1.0, -2.0};
  EXPECT_EQ(feature.GetGeometricParameter(index, pair), S_OK);
  EXPECT_EQ(pair[0], pair[1]);
  return pair[0];
}

// The supports of a feature are the current edges of one hole contour, each once, and their length
// is the perimeter that the hole's size gives.
void ExpectOnItsContour(VyrQelTopManager& manager, const VyrQelGeometricFeature& feature, double perimeter)
{
  const VyrRawCollint tags = SupportTags(feature);
  ASSERT_GT(tags.Size(), 0);
  std::set<int> own;
  VyrQelTopFaceContour* contour = nullptr;
  double length = 0.0;
  for (int i = 1; i <= tags.Size(); ++i)
  {
    EXPECT_TRUE(own.insert(tags[i]).second) << "tag " << tags[i] << " twice";
    auto* edge = dynamic_cast<VyrQelTopEdge*>(manager.GetObjectFromStreamNumber(static_cast<unsigned>(tags[i])));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsActive());
    length += edge->GetLengthOnTess();
    if (!contour)
      contour = edge->GetHoleContourContaining();
    EXPECT_EQ(edge->GetHoleContourContaining(), contour);
  }
  ASSERT_NE(contour, nullptr);
  VyrQelListOfTopologicalObject current;
  contour->GetCurrentEdges(3, current);
  std::set<int> expected;
  for (const VyrQelTopologicalObject* edge : current)
    expected.insert(static_cast<int>(edge->GetTag()));
  EXPECT_EQ(own, expected);
  EXPECT_NEAR(length, perimeter, 0.01 * perimeter);
}

void ExpectSizes(std::vector<double> got, const std::vector<double>& expected)
{
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 0.01 * expected[i]) << "size " << i;
}

double SlotPerimeter(double length, double width) { return 2.0 * (length - width) + VyrPI * width; }
}  // namespace

TEST(HoleRules, ThePlateGivesItsRoundHolesAndSlotsOnTheirContours)
{
  HoleTopology plate("plate-with-holes", 2.5);
  ASSERT_EQ(plate.built, S_OK);
  ExpectTopologySound(plate.Manager());

  std::vector<double> diameters;
  for (const VyrQelGeometricFeature* hole : plate.Features(VyrQelShapeHole))
  {
    diameters.push_back(Pair(*hole, 0));
    ExpectOnItsContour(plate.Manager(), *hole, VyrPI * Pair(*hole, 0));
  }
  ExpectSizes(diameters, {6.0, 6.0, 6.0, 10.0, 16.0, 20.0, 40.0});

  std::vector<double> lengths;
  std::vector<double> widths;
  for (const VyrQelGeometricFeature* slot : plate.Features(VyrQelShapeOblongHole))
  {
    ASSERT_EQ(slot->GetNumberOfGeometricParameters(), 2);
    lengths.push_back(Pair(*slot, 0));
    widths.push_back(Pair(*slot, 1));
    ExpectOnItsContour(plate.Manager(), *slot, SlotPerimeter(Pair(*slot, 0), Pair(*slot, 1)));
  }
  ExpectSizes(lengths, {21.0, 62.0});
  ExpectSizes(widths, {9.0, 12.0});
}

TEST(HoleRules, TheBracketGivesItsFiveRoundHoles)
{
  HoleTopology bracket("l-bracket", 2.0);
  ASSERT_EQ(bracket.built, S_OK);
  std::vector<double> diameters;
  for (const VyrQelGeometricFeature* hole : bracket.Features(VyrQelShapeHole))
    diameters.push_back(Pair(*hole, 0));
  ExpectSizes(diameters, {6.5, 6.5, 9.0, 9.0, 20.0});
  EXPECT_TRUE(bracket.Features(VyrQelShapeOblongHole).empty());
}

TEST(HoleRules, StreamedFeaturesAreReusedAndOneOfAnotherShapeMakesBothRulesSkip)
{
  HoleTopology plate("plate-with-holes", 2.5);
  ASSERT_EQ(plate.built, S_OK);
  const std::vector<VyrQelGeometricFeature*> holes = plate.Features(VyrQelShapeHole);
  const std::vector<VyrQelGeometricFeature*> slots = plate.Features(VyrQelShapeOblongHole);
  ASSERT_EQ(holes.size(), 7u);
  ASSERT_EQ(slots.size(), 2u);

  // As a replay leaves them: a hole's own feature, and features of another shape on a hole and a slot.
  const auto streamed = [](int shape, const VyrRawCollint& tags) {
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(shape);
    const double pair[2] = {1.0, 1.0};
    feature->SetGeometricParameters(1, pair);
    feature->SetSupports(tags, VyrRawCollint(), nullptr, 0);
    return feature;
  };
  VyrQelGeometricFeature* own = streamed(VyrQelShapeHole, SupportTags(*holes[0]));
  VyrQelGeometricFeature* onHole = streamed(VyrQelShapeFlangeHole, SupportTags(*holes[1]));
  VyrQelGeometricFeature* onSlot = streamed(VyrQelShapeHole, SupportTags(*slots[0]));
  for (VyrQelGeometricFeature* feature : {own, onHole, onSlot})
  {
    plate.Manager().AddStreamedGeometricFeature(feature);
    feature->Release();
  }

  plate.RunRulesAgain();
  const std::vector<VyrQelGeometricFeature*> again = plate.Features(VyrQelShapeHole);
  EXPECT_EQ(again.size(), 6u);  // the hole under a flange-hole feature is left alone
  EXPECT_NE(std::find(again.begin(), again.end(), own), again.end());  // reused as streamed, values kept
  EXPECT_EQ(Pair(*own, 0), 1.0);
  EXPECT_EQ(plate.Features(VyrQelShapeOblongHole).size(), 1u);
}

TEST(HoleRules, AHoleSuppressionTakesOutTheHolesOfItsRangeAlone)
{
  const unsigned char both[2] = {1, 1};
  const double range[2] = {0.0, 12.0};
  HoleTopology plate("plate-with-holes", 2.5, [&](VyrQelRulesSet& rules) {
    SetRange(AddRule(rules, "VyrQelTopRuleSuppressHole"), VyrQelShapeHole, both, range);
  });
  ASSERT_EQ(plate.built, S_OK);
  ExpectTopologySound(plate.Manager());

  int cleaned = 0;
  int kept = 0;
  for (VyrQelTopFace* face = plate.Manager().GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
         contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
      if (contour->GetFace() == face && contour->Get2DHoleProperties() && contour->Get2DHoleProperties()->IsHole())
        ++(contour->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned) ? cleaned : kept);
  EXPECT_EQ(cleaned, 4);  // the three of 6 mm and the one of 10 mm
  std::vector<double> diameters;
  for (const VyrQelGeometricFeature* hole : plate.Features(VyrQelShapeHole))
    diameters.push_back(Pair(*hole, 0));
  ExpectSizes(diameters, {16.0, 20.0, 40.0});
  EXPECT_EQ(plate.Features(VyrQelShapeOblongHole).size(), 2u);
}

TEST(HoleRules, TheSuppressionChecksRefuseNegativeAndCrossedBounds)
{
  struct Case
  {
    double lower, upper;
    const char* key;  // null: no error
  };
  const Case cases[] = {{5.0, 2.0, "RuleERR_0015"}, {-1.0, 10.0, "RuleERR_0014"}, {0.0, 10.0, nullptr},
                        {0.0, 0.0, nullptr},        {2.0, -3.0, "RuleERR_0014"}};
  for (const char* lateType : {"VyrQelTopRuleSuppressHole", "VyrQelTopRuleSuppress3DHole"})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(lateType) + " " + std::to_string(c.lower) + " " + std::to_string(c.upper));
      VyrIQelRule* rule = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
      const unsigned char both[2] = {1, 1};
      const double range[2] = {c.lower, c.upper};
      SetRange(rule, VyrQelShapeHole, both, range);
      VyrQelError* error = nullptr;
      EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), S_OK);
      if (c.key)
      {
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetKey(), c.key);
        EXPECT_EQ(error->GetCatalog(), "VyrQelRulesError");
      }
      else
        EXPECT_EQ(error, nullptr);
      if (error)
        error->Release();
      rule->Release();
    }
}

TEST(HoleRules, EveryRuleFiltersItsPhasesAndArguments)
{
  // What each rule answers for a null topology, and on an object that is no topology in phases 1,
  // 2 and outside 1 to 3.
  struct Case
  {
    const char* lateType;
    HRESULT nullTopology, phase1, phase2, outside;
  };
  const Case cases[] = {
      {"VyrQelTopRuleRecognizeHole", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeOblongHole", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleSuppressHole", E_INVALIDARG, E_FAIL, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppressOblongHole", E_INVALIDARG, E_FAIL, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppress3DHole", E_INVALIDARG, E_FAIL, S_FALSE, S_FALSE},
      {"VyrQelTopSuppressBeadRule", E_INVALIDARG, E_FAIL, S_OK, S_OK},
      {"VyrQelTopRuleSuppressFlangeHole", E_INVALIDARG, S_FALSE, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppressLogo", E_UNEXPECTED, S_FALSE, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppressFlanges", S_OK, S_OK, S_OK, S_OK},
  };
  VyrObject* other = new VyrObject("VyrTestHoleRulesNothingObj", "VyrTestHoleRulesNothing");
  const auto phase = [](int n) { return static_cast<VyrQelRuleProcessPhase>(n); };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(c.lateType, rule), S_OK);
    EXPECT_EQ(rule->Execute(nullptr, phase(2)), c.nullTopology);
    EXPECT_EQ(rule->Execute(other, phase(1)), c.phase1);
    EXPECT_EQ(rule->Execute(other, phase(2)), c.phase2);
    EXPECT_EQ(rule->Execute(other, phase(0)), c.outside);
    EXPECT_EQ(rule->Execute(other, phase(4)), c.outside);
    VyrUnicodeString component("given");
    EXPECT_EQ(rule->GetComponent(component), S_OK);
    const bool flange = std::string(c.lateType) == "VyrQelTopRuleSuppressFlanges";
    EXPECT_EQ(std::string(component.c_str()), flange ? "given" : "Topology");
    rule->Release();
  }
  other->Release();
}

TEST(HoleRules, TheTopologyAnswersTheStudiosHoleQuestions)
{
  HoleTopology plate("plate-with-holes", 2.5);
  ASSERT_EQ(plate.built, S_OK);
  const auto services = plate.Query<VyrIQelFeatureRecognitionServices>(IID_VyrIQelFeatureRecognitionServices);
  ASSERT_TRUE(services);

  for (const VyrQelGeometricFeature* hole : plate.Features(VyrQelShapeHole))
  {
    const VyrRawCollint tags = SupportTags(*hole);
    bool answer = false;
    EXPECT_EQ(services->IsHoleContour(tags, answer), S_OK);
    EXPECT_TRUE(answer);
    EXPECT_EQ(services->IsClosedContour(tags, answer), S_OK);
    EXPECT_TRUE(answer);
    EXPECT_EQ(services->IsPlanarContour(tags, 0.01, answer), S_OK);
    EXPECT_TRUE(answer);
    double perimeter = 0.0;
    double diameter = 0.0;
    EXPECT_EQ(services->IsCircularHole(tags, answer, perimeter, diameter), S_OK);
    EXPECT_TRUE(answer);
    EXPECT_NEAR(diameter, Pair(*hole, 0), 0.01 * diameter);
    EXPECT_NEAR(perimeter, VyrPI * diameter, 0.01 * perimeter);
    EXPECT_EQ(services->CheckFlangeHole(tags, answer), S_OK);
    EXPECT_TRUE(answer);  // a flat plate has no collar
    // A flat support keeps every layer; counts below one are answered as they stand.
    const double widths[3] = {1.0, 2.0, 3.0};
    for (const int layers : {-1, 0, 1, 3})
    {
      int kept = layers;
      EXPECT_EQ(services->UpdateNbWasherLayersOnNonPlanSupport(tags, kept, widths), S_OK);
      EXPECT_EQ(kept, layers < 0 ? -1 : layers);
    }
  }
  for (const VyrQelGeometricFeature* slot : plate.Features(VyrQelShapeOblongHole))
  {
    bool oblong = false;
    EXPECT_EQ(services->IsOblongHole(SupportTags(*slot), oblong), S_OK);
    EXPECT_TRUE(oblong);
  }

  // Tags of nothing: no contour, -1 for the measures.
  bool answer = true;
  double perimeter = 0.0;
  double diameter = 0.0;
  EXPECT_EQ(services->IsCircularHole(VyrRawCollint(), answer, perimeter, diameter), S_OK);
  EXPECT_FALSE(answer);
  EXPECT_EQ(perimeter, -1.0);
  EXPECT_EQ(diameter, -1.0);
  EXPECT_EQ(services->IsHoleContour(VyrRawCollint(), answer), S_OK);
  EXPECT_FALSE(answer);
}
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
TEST(HoleRulesDebug, Dump)
{
  HoleTopology plate("l-bracket", 2.0);
  for (VyrQelTopEdge* edge = plate.Manager().GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopFaceContour* contour = edge->GetHoleContourContaining();
    std::printf("edge %u status %x contour %p", edge->GetTag(), edge->GetStatus(), (void*)contour);
    if (contour)
    {
      VyrQelListOfTopologicalObject current;
      contour->GetCurrentEdges(3, current);
      current.RemoveDuplicate();
      const VyrQelTopFace* face = contour->GetFace();
      std::printf(" current %d washer %d props %p facestatus %x cstatus %x", current.Size(),
                  VyrQelTopManagerAlgorithmsServices::Check2DHoleWasherConditions(contour),
                  (void*)contour->Get2DHoleProperties(), face ? face->GetStatus() : 0, contour->GetStatus());
      for (const VyrQelTopologicalObject* e : current)
      {
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        static_cast<const VyrQelTopEdge*>(e)->GetCurrentVertices(a, b);
        std::printf(" [%u %p %p deg %d]", e->GetTag(), (void*)a, (void*)b, a ? a->GetDegree(0) : -1);
      }
    }
    std::printf("\n");
  }
}
