// The dart specification on a face of its own studio: the lens and the hexagon of the dart sheet are
// cut in a work studio, meshed there and exported; the spec keeps the dart's chain of mesh edges with
// its two ends in the real studio; its statistics tell a pattern kept from one changed since; a dart
// that cannot be meshed is counted as failed and left unmeshed; and its optimisation passes freeze
// or free the dart's ends and boundary. The studio meshes what no spec holds with frontal
// quadrangles, as in a request.
#include "DartSheet.h"
#include "ScopedRule.h"
#include "VyrEQelStDartRule.h"
#include "VyrEQelStDartSpec.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrMathPoint.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStOperatorMode.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTrace.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kMinSize = 2.5;
constexpr const char* kTable = "RECOGNIZE_DART";

struct Spec : VyrEQelStDartSpec
{
  using VyrEQelStDartSpec::_Configuration;
  using VyrEQelStDartSpec::_DartChain;
  using VyrEQelStDartSpec::_DartCurvePoints;
  using VyrEQelStDartSpec::_EndA;
  using VyrEQelStDartSpec::_EndB;
  using VyrEQelStDartSpec::_NbCorners;
};

// The face of a dart shape in a studio on the plate's support, and a dart spec of the given size on
// it whose corners are the shape's corners.
struct DartFace
{
  DartFace(const DartShape& shape, double size,
           VyrIQelCriteriaSet_var criteriaSet = VyrTestMaxAngleCriteria(), double minSize = kMinSize)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        layout(shape, true),
        criteria(std::move(criteriaSet))
  {
    studio()->SetGeomSupport(support.get());
    studio()->SetMeshSizes(size, minSize, shape.maxSize);
    studio()->SetCriteriaSet(criteria);
    VyrQelStSpecsManager* manager = layout.test.AddSpecsManager();
    VyrIQelStSpec* fallback = nullptr;
    if (manager && SUCCEEDED(manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", fallback)) && fallback)
    {
      manager->SetDefaultSpec(fallback);
      fallback->Release();
    }
    spec = new Spec();
    spec->SetStudio(studio());
    VyrQelStListOfPartitions on(1);
    on.Add(layout.face);
    spec->SetPartitions(on);
    spec->SetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size);
    for (std::size_t k = 0; k < layout.vertices.size(); ++k)
      corners[k] = static_cast<int>(layout.vertices[k]->GetTag());
    spec->SetLocalSpecification(VyrUnicodeString("Corners"), 4, corners);
  }
  ~DartFace()
  {
    spec->Release();
    studio()->SetGeomSupport(nullptr);
  }
  DartFace(const DartFace&) = delete;
  DartFace& operator=(const DartFace&) = delete;

  VyrQelStudioBase* studio() { return layout.test.studio; }
  VyrQelExtIStPartition2D* face() { return layout.face; }
  VyrQelStSpecState State()
  {
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    EXPECT_EQ(spec->ComputeState(state), S_OK);
    return state;
  }

  std::unique_ptr<VyrQelTessSupport> support;
  Layout layout;
  VyrIQelCriteriaSet_var criteria;
  Spec* spec = nullptr;
  int corners[4] = {0, 0, 0, 0};
};

// The area that the face's boundary mesh encloses, by the shoelace formula over its nodes.
double BoundaryArea(VyrQelExtIStPartition2D* face)
{
  VyrQelStListOfObjects nodes(64);
  int nbLoops = 0;
  int* starts = nullptr;
  const HRESULT composed = face->ComputeBoundaryComposition(VyrQelStTypeNode, nodes, nbLoops, starts);
  delete[] starts;
  if (FAILED(composed) || nbLoops != 1)
    return 0.0;
  double area = 0.0;
  const int n = nodes.GetNumberOf();
  for (int k = 0; k < n; ++k)
  {
    const double* a = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
    const double* b = static_cast<VyrQelStNode*>(nodes[(k + 1) % n])->GetCoordinates();
    area += (a[0] * b[1] - b[0] * a[1]) / 2.0;
  }
  return std::fabs(area);
}

VyrMathPoint At(const VyrQelStNode* node) { return VyrMathPoint(node->GetCoordinates()); }

// The two nodes of a mesh edge.
std::vector<VyrQelStNode*> NodesOf(VyrQelStObject* edge)
{
  VyrQelStListOfObjects nodes(2);
  if (!edge || FAILED(edge->GetComposition(nodes)))
    return {};
  std::vector<VyrQelStNode*> both;
  for (VyrQelStObject* node : nodes)
    both.push_back(static_cast<VyrQelStNode*>(node));
  return both;
}

// The elements cover what the boundary mesh encloses, once.
void ExpectCovered(VyrQelExtIStPartition2D* face)
{
  const double area = BoundaryArea(face);
  EXPECT_GT(area, 0.0);
  EXPECT_NEAR(VyrTestArea(face), area, 1e-9 * area);
}

// Statistics on, from nothing, for one test; off again after it.
struct Statistics
{
  Statistics()
  {
    VyrQelTraceServices::SetStatisticsActive(true);
    VyrQelTraceServices::_Stats->Reset();
  }
  ~Statistics()
  {
    VyrQelTraceServices::_Stats->Reset();
    VyrQelTraceServices::SetStatisticsActive(false);
  }
  static double Column(int column)
  {
    double value = -1.0;
    EXPECT_EQ(VyrQelTraceServices::_Stats->GetColumnValue(kTable, column, value), S_OK) << column;
    return value;
  }
};

// Every element of the criteria's making is bad: no angle of a triangle or a quadrangle stays within
// 80 to 100 degrees.
VyrIQelCriteriaSet_var StrictAngles()
{
  const char* names[] = {"MinAngle", "MaxAngle"};
  const double errors[] = {80.0, 100.0};
  const double warnings[] = {85.0, 95.0};
  VyrIQelCriteriaSet* set = nullptr;
  EXPECT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(2, names, errors, warnings, nullptr, set),
            S_OK);
  VyrIQelCriteriaSet_var held;
  held.Attach(set);
  return held;
}

// Whether every mesh edge of the face's boundary and every element of the face has the frozen flag.
bool BoundaryAndFacesFrozen(VyrIQelStPartition* face, bool frozen)
{
  VyrQelStListOfPartitions fathers(10);
  face->GetFathers(fathers);
  for (VyrIQelStPartition* father : fathers)
    for (VyrQelStObject* edge = father->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      if ((edge->IsFrozen() != 0) != frozen)
        return false;
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    if ((element->IsFrozen() != 0) != frozen)
      return false;
  return true;
}
}  // namespace

// The dart rule puts a dart spec at the studio's mesh size on the face of each dart, with the dart's
// four corners; a dart over two partitions, or a second one on a face that has its spec, gets
// nothing. A studio without rule set fails the rule.
TEST(DartSpec, TheDartRulePutsADartSpecWithItsCornersOnTheFaceOfEachDart)
{
  // The rules find the studio, and its mesh part, in their context.
  VyrTestMeshPart host{"dart"};
  const std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  const DartShape shape = HexagonShape();
  Layout layout(shape, true, new VyrTestAnsweringStudio<VyrQelStudioBase>(), VyrTestHeld(host.part));
  VyrQelStudioBase* studio = layout.test.studio;
  studio->SetGeomSupport(support.get());
  studio->SetMeshSizes(5.0, kMinSize, shape.maxSize);
  VyrQelStSpecsManager* manager = layout.test.AddSpecsManager();
  ASSERT_NE(manager, nullptr);
  VyrQelRulesSet* made = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer("<RulesSet type=\"VyrQelRules\"></RulesSet>", made),
            S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(made);
  std::vector<int> corners;
  for (VyrQelExtIStPartition0D* vertex : layout.vertices)
    corners.push_back(static_cast<int>(vertex->GetTag()));
  const auto addDart = [&](std::vector<unsigned int> supports) {
    auto* feature = new VyrQelGeometricFeature();
    feature->SetShape(VyrEQelStDartRule::kFeatureShape);
    VyrRawCollint tags;
    for (unsigned int tag : supports)
      tags.Append(static_cast<int>(tag));
    feature->SetSupports(tags, VyrRawCollint(), nullptr, 1);
    VyrRawCollint points;
    for (int corner : corners)
      points.Append(corner);
    feature->SetPoints(VyrListPtr<VyrQelPointOnSupport>(), points, 1);
    rules->AddGeometricFeature(feature);
    feature->Release();
  };
  const unsigned int face = layout.face->GetTag();
  addDart({face, layout.vertices[0]->GetTag()});
  addDart({face});
  addDart({face});
  VyrIQelRule* rule = VyrTestScopedRule("VyrQelStDartRule", VyrEQelStDartRule::kFeatureShape, {});
  ASSERT_NE(rule, nullptr);
  const std::unique_ptr<VyrIQelRule, void (*)(VyrIQelRule*)> held(rule, [](VyrIQelRule* r) { r->Release(); });
  EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), E_FAIL);  // no rule set yet
  studio->SetRulesSet(rules);
  EXPECT_EQ(rule->Execute(studio, VyrQelRulePhaseBeforeMesh), S_OK);

  VyrIQelStSpec* spec = layout.face->GetActiveSpec();
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(spec->GetImpl()->IsAKindOf(VyrEQelStDartSpec::kObjLateType));
  double size = 0.0;
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("SizeValue"), 1, &size), S_OK);
  EXPECT_EQ(size, 5.0);
  int given[4] = {};
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("Corners"), 4, given), S_OK);
  EXPECT_EQ(std::vector<int>(given, given + 4), corners);
  EXPECT_EQ(manager->GetNumberOfRegisteredSpecs(), 1u);
  EXPECT_EQ(layout.vertices[0]->GetActiveSpec(), nullptr);
  studio->SetRulesSet(nullptr);
  studio->SetGeomSupport(nullptr);
}

// The dart runs down the vertical line from the top side's peak to the bottom's lowest point. With
// sizes up to 12 (the lens) or 10 (the hexagon) no row of single edges fits the curves and the
// computation takes its second configuration; with sizes up to 20 and 30 the first.
TEST(DartSpec, ALensOrAHexagonIsMeshedThroughItsWorkStudioAndKeepsItsDartInTheStudio)
{
  const struct
  {
    const char* name;
    DartShape shape;
    double size;
    int nbCorners;
    int configuration;
    Xy top;
    Xy bottom;
  } cases[] = {
      {"lens at 5", LensShape(), 5.0, 2, 1, {50, 35}, {50, 20}},
      {"lens at 10",
       [] {
         DartShape s = LensShape();
         s.maxSize = 20.0;
         return s;
       }(),
       10.0,
       2,
       0,
       {50, 35},
       {50, 20}},
      {"hexagon at 5", HexagonShape(), 5.0, 4, 1, {50, 50}, {50, 10}},
      {"hexagon at 15",
       [] {
         DartShape s = HexagonShape();
         s.maxSize = 30.0;
         return s;
       }(),
       15.0,
       4,
       0,
       {50, 50},
       {50, 10}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    DartFace dart(c.shape, c.size);
    EXPECT_EQ(dart.State(), VyrQelStSpecValid);
    const Statistics statistics;
    ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);

    // The face is meshed whole, and the spec sees it so.
    EXPECT_GE(dart.face()->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_GT(dart.face()->GetNumberOf(VyrQelStTypeFace), 0);
    EXPECT_TRUE(StudioIsSound(*dart.studio()));
    ExpectCovered(dart.face());
    EXPECT_EQ(dart.State(), VyrQelStSpecMeshed);
    EXPECT_EQ(dart.spec->_NbCorners, c.nbCorners);
    EXPECT_EQ(dart.spec->_Configuration, c.configuration);

    // The ends stand at the line's ends, and the chain joins them down the line through nodes of
    // the real studio.
    ASSERT_NE(dart.spec->_EndA, nullptr);
    ASSERT_NE(dart.spec->_EndB, nullptr);
    EXPECT_LT(At(dart.spec->_EndA).DistanceTo(VyrMathPoint(c.top[0], c.top[1], 0.0)), 0.05);
    EXPECT_LT(At(dart.spec->_EndB).DistanceTo(VyrMathPoint(c.bottom[0], c.bottom[1], 0.0)), 0.05);
    ASSERT_GE(dart.spec->_DartChain.GetNumberOf(), 2);
    double length = 0.0;
    int atA = 0;
    int atB = 0;
    for (VyrQelStObject* edge : dart.spec->_DartChain)
    {
      const std::vector<VyrQelStNode*> nodes = NodesOf(edge);
      ASSERT_EQ(nodes.size(), 2u);
      for (VyrQelStNode* node : nodes)
      {
        EXPECT_EQ(node->GetPartition()->GetStudio(), static_cast<VyrIQelStudio*>(dart.studio()));
        EXPECT_NEAR(node->GetCoordinates()[0], 50.0, 0.05);
        atA += node == dart.spec->_EndA ? 1 : 0;
        atB += node == dart.spec->_EndB ? 1 : 0;
      }
      length += At(nodes[0]).DistanceTo(At(nodes[1]));
    }
    EXPECT_EQ(atA, 1);
    EXPECT_EQ(atB, 1);
    EXPECT_NEAR(length, c.top[1] - c.bottom[1], 0.05);
    // The dart curve runs from one end to the other.
    const std::vector<double>& curve = dart.spec->_DartCurvePoints;
    ASSERT_GE(curve.size(), 6u);
    const VyrMathPoint first(curve[0], curve[1], curve[2]);
    const VyrMathPoint last(curve[curve.size() - 3], curve[curve.size() - 2], curve[curve.size() - 1]);
    EXPECT_NEAR(first.DistanceTo(last), c.top[1] - c.bottom[1], 0.05);

    // Just after the update, nothing is lost of the pattern.
    ASSERT_EQ(dart.spec->DumpStatistics(), S_OK);
    EXPECT_EQ(Statistics::Column(9), 0.0);  // PatternLost

    // Emptied with its boundary kept, the face is meshed again the same around that boundary,
    // which stays frozen in the work studio while it meshes.
    const int elements = dart.face()->GetNumberOf(VyrQelStTypeFace);
    VyrQelStListOfPartitions sides(10);
    dart.face()->GetFathers(sides);
    std::vector<int> counts;
    for (VyrIQelStPartition* side : sides)
      counts.push_back(side->GetNumberOf(VyrQelStTypeEdge));
    dart.face()->Empty(0);
    ASSERT_EQ(dart.face()->GetNumberOf(VyrQelStTypeFace), 0);
    ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
    EXPECT_GE(dart.face()->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_EQ(dart.face()->GetNumberOf(VyrQelStTypeFace), elements);
    std::vector<int> again;
    for (VyrIQelStPartition* side : sides)
      again.push_back(side->GetNumberOf(VyrQelStTypeEdge));
    EXPECT_EQ(again, counts);
    EXPECT_TRUE(StudioIsSound(*dart.studio()));
  }
}

// A change that the dart spec did not make, here an inner edge collapsed, loses the pattern; the
// spec's own reset forgets the chain and the counts, and the next update takes them again.
TEST(DartSpec, AMeshChangedSinceTheUpdateCountsAsAPatternLost)
{
  DartFace dart(LensShape(), 5.0);
  ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
  const Statistics statistics;
  ASSERT_EQ(dart.spec->DumpStatistics(), S_OK);
  EXPECT_EQ(Statistics::Column(9), 0.0);

  // The centre of the dart, where the chain's two edges meet, goes onto the top end.
  VyrQelStNode* centre = nullptr;
  for (VyrQelStNode* node : NodesOf(dart.spec->_DartChain[0]))
    if (node != dart.spec->_EndA && node != dart.spec->_EndB)
      centre = node;
  ASSERT_NE(centre, nullptr);
  VyrQelStCondensation condensation(dart.studio(), VyrQelStOperatorModeEdition);
  condensation.SetNodes(centre, dart.spec->_EndA);
  int count = 0;
  ASSERT_EQ(condensation.Execute(count, nullptr), S_OK);
  EXPECT_TRUE(StudioIsSound(*dart.studio()));
  ASSERT_EQ(dart.spec->DumpStatistics(), S_OK);
  EXPECT_EQ(Statistics::Column(9), 1.0);

  EXPECT_EQ(dart.spec->ResetComputation(), S_OK);
  EXPECT_EQ(dart.spec->_Configuration, VyrEQelStDartSpec::kNoConfiguration);
  EXPECT_EQ(dart.spec->_DartChain.GetNumberOf(), 0);
  EXPECT_EQ(dart.spec->_EndA, nullptr);
  EXPECT_TRUE(dart.spec->_DartCurvePoints.empty());
}

// A dart whose corners cannot be completed, or whose dart block is too finely divided for the part
// pattern, is counted as failed, traced with its face, and leaves the face to the others: the
// update itself succeeds.
TEST(DartSpec, ADartThatCannotBeMeshedIsCountedAsFailedAndLeavesItsFaceUnmeshed)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  const struct
  {
    const char* name;
    double size;
    bool oneCorner;
  } cases[] = {{"one corner", 5.0, true}, {"size 3", 3.0, false}};
  // Sizes 1 to 5 at size 3: the curves take so many edges that the dart blocks' sides are counts
  // that no part template serves.
  DartShape lens = LensShape();
  lens.maxSize = 5.0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    DartFace dart(lens, c.size, VyrTestMaxAngleCriteria(), 1.0);
    if (c.oneCorner)
    {
      const int one[4] = {dart.corners[0], 0, 0, 0};
      dart.spec->SetLocalSpecification(VyrUnicodeString("Corners"), 4, one);
    }
    const Statistics statistics;
    print->ClearCapture();
    EXPECT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
    EXPECT_EQ(dart.face()->GetNumberOf(VyrQelStTypeFace), 0);
    EXPECT_LT(dart.face()->GetMeshState(), VyrQelStMeshMeshed);
    EXPECT_TRUE(StudioIsSound(*dart.studio()));
    EXPECT_EQ(Statistics::Column(7), 1.0);  // NbFailed
    const std::string trace =
        "VyrQelStDartSpec::Update mesh failed for partition " + std::to_string(dart.face()->GetTag()) + " \n";
    EXPECT_NE(print->GetCapture().find(trace), std::string::npos) << print->GetCapture();
    EXPECT_EQ(dart.State(), VyrQelStSpecValid);
    EXPECT_EQ(dart.spec->_DartChain.GetNumberOf(), 0);
  }
  print->ClearCapture();
  print->SetActive(wasActive);
}

// Without a bad element a pass moves nothing and freezes the ends and the boundary; at pass 3 the
// second configuration frees the boundary and the faces while bad elements remain; a later pass that
// leaves bad elements touches no flag. The mesh stays sound over its whole face.
TEST(DartSpec, ThePassesFreezeTheDartWhenItIsGoodAndFreeItsBoundaryWhenItStaysBad)
{
  {
    SCOPED_TRACE("no bad element");
    DartFace dart(LensShape(), 5.0);
    ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
    const auto before = VyrTestNodePositions(dart.face());
    dart.spec->_EndA->UnFreeze();
    ASSERT_EQ(dart.spec->OptimizeMesh(1), S_OK);
    EXPECT_EQ(VyrTestNodePositions(dart.face()), before);
    EXPECT_TRUE(dart.spec->_EndA->IsFrozen());
    EXPECT_TRUE(dart.spec->_EndB->IsFrozen());
    EXPECT_TRUE(BoundaryAndFacesFrozen(dart.face(), true));
    EXPECT_EQ(dart.spec->AfterUpdate(), S_OK);
    EXPECT_EQ(VyrTestNodePositions(dart.face()), before);
  }
  {
    SCOPED_TRACE("every element bad");
    DartFace dart(LensShape(), 5.0, StrictAngles());
    ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
    ASSERT_EQ(dart.spec->_Configuration, 1);
    for (int pass = 0; pass <= 3; ++pass)
      ASSERT_EQ(dart.spec->OptimizeMesh(pass), S_OK) << pass;
    EXPECT_TRUE(BoundaryAndFacesFrozen(dart.face(), false));
    // Only the angles are judged: no element breaks the Jacobian, and the ends stay frozen.
    EXPECT_TRUE(dart.spec->_EndA->IsFrozen());
    EXPECT_TRUE(dart.spec->_EndB->IsFrozen());
    ASSERT_EQ(dart.spec->OptimizeMesh(4), S_OK);
    EXPECT_TRUE(BoundaryAndFacesFrozen(dart.face(), false));
    EXPECT_TRUE(StudioIsSound(*dart.studio()));
    ExpectCovered(dart.face());
  }
}

// With every element also too long and below the Jacobian's floor, a dart of the second
// configuration smooths by gradient in its late passes, telling it, and at the last special pass its
// ends are let go with its boundary and its faces.
TEST(DartSpec, TheLatePassesOfABadDartGradientSmoothItAndLetItsEndsGoOnAJacobianViolation)
{
  const char* names[] = {"MinAngle", "MaxAngle", "MaxLength", "GaussJacobian"};
  const double errors[] = {80.0, 100.0, 0.1, 1.01};
  const double warnings[] = {85.0, 95.0, 0.1, 1.01};
  VyrIQelCriteriaSet* set = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(4, names, errors, warnings, nullptr, set), S_OK);
  VyrIQelCriteriaSet_var criteria;
  criteria.Attach(set);
  DartFace dart(LensShape(), 5.0, criteria);
  ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
  ASSERT_EQ(dart.spec->_Configuration, 1);
  for (int pass = 0; pass <= 2; ++pass)
    ASSERT_EQ(dart.spec->OptimizeMesh(pass), S_OK) << pass;
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  const HRESULT last = dart.spec->OptimizeMesh(3);
  const std::string traced = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  ASSERT_EQ(last, S_OK);
  EXPECT_NE(traced.find("VyrQelStDartSpec::OptimizeMeshConfiguration: Gradient smoothing: "), std::string::npos)
      << traced;
  EXPECT_NE(traced.find("iPass=3, config=1\n"), std::string::npos) << traced;
  EXPECT_FALSE(dart.spec->_EndA->IsFrozen());
  EXPECT_FALSE(dart.spec->_EndB->IsFrozen());
  EXPECT_TRUE(BoundaryAndFacesFrozen(dart.face(), false));
  EXPECT_TRUE(StudioIsSound(*dart.studio()));
  ExpectCovered(dart.face());
}

// In the first configuration at pass 0 the ends of a bad dart are treated: its inner node moves
// along the dart or goes onto an end. Whatever the treatment did, the mesh stays sound over the whole
// face and the pattern is not lost, since the spec counts again after its own condensations.
TEST(DartSpec, TheEndTreatmentOfTheFirstConfigurationKeepsThePattern)
{
  DartShape lens = LensShape();
  lens.maxSize = 20.0;
  DartFace dart(lens, 10.0, StrictAngles());
  ASSERT_EQ(dart.spec->UpdateMesh(nullptr), S_OK);
  ASSERT_EQ(dart.spec->_Configuration, 0);
  const Statistics statistics;
  for (int pass = 0; pass <= 3; ++pass)
    ASSERT_EQ(dart.spec->OptimizeMesh(pass), S_OK) << pass;
  EXPECT_TRUE(StudioIsSound(*dart.studio()));
  ExpectCovered(dart.face());
  ASSERT_EQ(dart.spec->DumpStatistics(), S_OK);
  EXPECT_EQ(Statistics::Column(9), 0.0);
}
