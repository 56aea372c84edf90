// The fillet and rectangle recognition rules on parts whose bends and plates are known from the way
// they were modelled, and the zones that the fillet rules data manager cuts a domain into: the
// l-bracket's bend of radius 6 through a right angle (chord 6 sqrt 2), the hat-rail's four bends of
// radius 6 through atan(55 / 8), the 200 x 100 flat plate, and a trapezoid whose width grows from 6 to
// 14 along its 100 mm length.
#include "MadePart.h"
#include "RecordingVisu.h"
#include "VyrEQelTopRuleRecognizeFillet.h"
#include "VyrEQelTopRuleRecognizeRectangle.h"
#include "VyrBodyBuilder.h"
#include "VyrFillDictionary.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIRule.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFilletRulesData.h"
#include "VyrQelTopFilletRulesDataManager.h"
#include "VyrQelTopFilletRulesZone.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTestBodies.h"
#include "VyrTestMeshPart.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

// A built part's topology as a request hands it to the rules: with a mesh part.
class VyrTestRequestTopology : public VyrIQelTopology
{
  VYR_DECLARE_CLASS(VyrTestRequestTopology)

public:
  VyrTestRequestTopology(VyrIQelTopology* inner, VyrIQelMeshPart* part) : _inner(inner), _part(part) {}
  HRESULT Initialize(VyrIQelMeshPart* p, VyrQelTessSupport* s) override { return _inner->Initialize(p, s); }
  HRESULT Load() override { return _inner->Load(); }
  HRESULT LoadInitTopology() override { return _inner->LoadInitTopology(); }
  HRESULT Build() override { return _inner->Build(); }
  HRESULT Simplify() override { return _inner->Simplify(); }
  HRESULT Remove() override { return S_OK; }
  bool IsInitialized() const override { return _inner->IsInitialized(); }
  bool IsUpTodate() const override { return _inner->IsUpTodate(); }
  VyrQelTessSupport* GetTessSupport() override { return _inner->GetTessSupport(); }
  VyrIQelMeshPart* GetMeshPart() override { return _part; }
  VyrQelSurfaceMeshStep GetCurrentStep() override { return _inner->GetCurrentStep(); }
  HRESULT SetRulesSet(VyrQelRulesSet* rules) override { return _inner->SetRulesSet(rules); }
  VyrQelRulesSet* GetRulesSet() override { return _inner->GetRulesSet(); }
  HRESULT ActivateUndo() override { return _inner->ActivateUndo(); }
  HRESULT DeactivateUndo() override { return _inner->DeactivateUndo(); }
  bool IsUndoActive() const override { return _inner->IsUndoActive(); }
  void InvalidateStream() override { _inner->InvalidateStream(); }
  HRESULT GetTopologicalObject(const VyrListPtrVyrCell& cells, VyrQelPath** paths, int n,
                               VyrQelListOfTopologicalObject& objects) const override
  {
    return _inner->GetTopologicalObject(cells, paths, n, objects);
  }
  VyrQelTopologicalObject* GetDomain(const double* xyz, VyrFace* face) const override
  {
    return _inner->GetDomain(xyz, face);
  }
  VyrQelTopManager* GetTopologyManager() const override { return _inner->GetTopologyManager(); }
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms() const override
  {
    return _inner->GetTopologyManagerAlgorithms();
  }
  VyrQelTopologySpecManager* GetSpecificationManager() const override { return _inner->GetSpecificationManager(); }
  bool BuildMeshabilityBasedTop() const override { return _inner->BuildMeshabilityBasedTop(); }
  void SetBuildMeshabilityBasedTop(bool on) override { _inner->SetBuildMeshabilityBasedTop(on); }
  HRESULT ResetMeshabilityFromVyrEntities() override { return _inner->ResetMeshabilityFromVyrEntities(); }
  HRESULT SetMeshSizes(double a, double b, double c) override { return _inner->SetMeshSizes(a, b, c); }
  HRESULT ManageEmptyCompositeLaminate() override { return _inner->ManageEmptyCompositeLaminate(); }
  // The debug drawing a developer follows the rules with, when a test gives one (not owned).
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelTopologyVisuDebug && visu)
    {
      visu->AddRef();
      *out = visu;
      return S_OK;
    }
    return VyrIQelTopology::QueryInterface(iid, out);
  }
  VyrIQelTopologyVisuDebug* visu = nullptr;

private:
  VyrIQelTopology* _inner;
  VyrIQelMeshPart* _part;
};
VYR_DEFINE_CLASS(VyrTestRequestTopology, VyrIQelTopology);
VYR_REGISTER_BOA(VyrIQelTopology, VyrTestRequestTopology);

namespace
{
using Manager = VyrQelTopFilletRulesDataManager;
using Zone = VyrQelTopFilletRulesZone;
using Data = VyrQelTopFilletRulesData;

// A fillet meshing rule of widths [minWidth, maxWidth] and radii [minRadius, maxRadius] (no upper
// radius bound when maxRadius is negative).
void AddRangeRule(VyrQelRulesSet& rules, const char* lateType, int shape, double minWidth, double maxWidth,
                  double minRadius, double maxRadius)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(shape);
  const unsigned char both[2] = {1, 1};
  const unsigned char lowerOnly[2] = {1, 0};
  const double widths[2] = {minWidth, maxWidth};
  const double radii[2] = {minRadius, maxRadius};
  selection->SetParameterRange(0, both, widths);
  selection->SetParameterRange(2, maxRadius < 0.0 ? lowerOnly : both, radii);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

// A part with a rule set, run through one recognition rule in phase 3.
struct RecognisedPart
{
  RecognisedPart(const char* file, double size) : part(file, size), mesh("Shape") {}

  // The features of the shape that the rule of this late type registers.
  std::vector<VyrQelGeometricFeature*> Run(const char* lateType, int shape)
  {
    std::vector<VyrQelGeometricFeature*> found;
    if (FAILED(part.built))
      return found;
    EXPECT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    VyrIQelRule* rule = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
    if (!rule)
      return found;
    rule->SetActivity(1);
    rules->AddRule(rule);
    VyrTestRequestTopology request(part.topology, mesh.part);
    EXPECT_EQ(rule->Execute(&request, static_cast<VyrQelRuleProcessPhase>(3)), S_OK);
    rule->Release();
    VyrQelList<VyrQelGeometricFeature> features;
    rules->GetGeometricFeatures(features, shape);
    for (VyrQelGeometricFeature* feature : features)
      found.push_back(feature);
    return found;
  }

  ~RecognisedPart()
  {
    if (part.topology)
      part.topology->SetRulesSet(nullptr);
  }

  BuiltPart part;
  VyrTestMeshPart mesh;
  VyrQelRulesSet_var rules{[] {
    VyrQelRulesSet_var set;
    set.Attach(new VyrQelRulesSet);
    return set;
  }()};
};

struct Pair
{
  double min, max;
};

Pair ParameterOf(const VyrQelGeometricFeature& feature, const char* name)
{
  double pair[2] = {-1.0, -1.0};
  feature.GetGeometricParameter(VyrQelGeometricFeature::GetParameterNumber(feature.GetShape(), name), pair);
  return {pair[0], pair[1]};
}

constexpr double kHatRailAngle = 81.72;  // 90 - atan(8 / 55), degrees
}  // namespace

TEST(FilletZones, TheLBracketBendIsOneFilletFeatureOfItsChordRadiusAndAngle)
{
  RecognisedPart recognised("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(recognised.part.built));
  AddRangeRule(*recognised.rules, "VyrQelStFilletRule", VyrQelShapeFillet, 0.0, 20.0, 0.0, 100.0);
  const std::vector<VyrQelGeometricFeature*> features =
      recognised.Run("VyrQelTopRuleRecognizeFillet", VyrQelShapeFillet);
  ASSERT_EQ(features.size(), 1u);
  const VyrQelGeometricFeature& feature = *features.front();
  const Pair width = ParameterOf(feature, "Width");
  const Pair radius = ParameterOf(feature, "Radius");
  const Pair angle = ParameterOf(feature, "Angle");
  EXPECT_NEAR(width.min, 6.0 * std::sqrt(2.0), 0.01);
  EXPECT_NEAR(width.max, 6.0 * std::sqrt(2.0), 0.01);
  EXPECT_NEAR(radius.min, 6.0, 0.01);
  EXPECT_NEAR(radius.max, 6.0, 0.01);
  EXPECT_NEAR(angle.min, 90.0, 3.0);
  EXPECT_NEAR(angle.max, 90.0, 3.0);
  // The whole bend is one zone: its four corners, on the domain that carries the feature.
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint tags;
  ASSERT_EQ(feature.GetPoints(points, tags, 0), S_OK);
  EXPECT_EQ(tags.Size(), 4);
  VyrRawCollint supports;
  VyrRawCollint second;
  ASSERT_EQ(feature.GetSupports(supports, second, nullptr, 0), S_OK);
  ASSERT_EQ(supports.Size(), 1);
  const VyrQelTopologicalObject* domain =
      recognised.part.Manager()->GetObjectFromStreamNumber(static_cast<unsigned>(supports[1]));
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->GetDimension(), VyrQelTopologicalDimension::Domain);
}

// The rectangle rule reads the domains that carry a fillet feature and leaves them to the fillet
// meshing: the bend, a four-sided domain, gets no rectangle feature.
TEST(FilletZones, TheRectangleRuleLeavesTheFilletFeatureDomains)
{
  RecognisedPart recognised("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(recognised.part.built));
  AddRangeRule(*recognised.rules, "VyrQelStFilletRule", VyrQelShapeFillet, 0.0, 20.0, 0.0, 100.0);
  AddRangeRule(*recognised.rules, "VyrQelStAutoMapRule", VyrQelShapeRectangle, 0.0, 500.0, 0.0, -1.0);
  const std::vector<VyrQelGeometricFeature*> fillets =
      recognised.Run("VyrQelTopRuleRecognizeFillet", VyrQelShapeFillet);
  ASSERT_EQ(fillets.size(), 1u);
  const auto supportOf = [](const VyrQelGeometricFeature& feature) {
    VyrRawCollint supports;
    VyrRawCollint second;
    EXPECT_EQ(feature.GetSupports(supports, second, nullptr, 0), S_OK);
    return supports.Size() == 1 ? supports[1] : 0;
  };
  const int bend = supportOf(*fillets.front());
  ASSERT_NE(bend, 0);
  const std::vector<VyrQelGeometricFeature*> rectangles =
      recognised.Run("VyrQelTopRuleRecognizeRectangle", VyrQelShapeRectangle);
  for (const VyrQelGeometricFeature* rectangle : rectangles)
    EXPECT_NE(supportOf(*rectangle), bend);
}

TEST(FilletZones, ABendOutsideTheRuleRadiiGivesNoFeature)
{
  RecognisedPart recognised("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(recognised.part.built));
  AddRangeRule(*recognised.rules, "VyrQelStFilletRule", VyrQelShapeFillet, 0.0, 20.0, 10.0, 20.0);
  EXPECT_TRUE(recognised.Run("VyrQelTopRuleRecognizeFillet", VyrQelShapeFillet).empty());
}

// Two of the bends curve one way against their face normals and two the other: each has the radius.
TEST(FilletZones, EachHatRailBendIsAFilletFeatureOfItsProfile)
{
  RecognisedPart recognised("hat-rail.step", 4.0);
  ASSERT_TRUE(SUCCEEDED(recognised.part.built));
  AddRangeRule(*recognised.rules, "VyrQelStFilletRule", VyrQelShapeFillet, 0.0, 20.0, 0.0, 100.0);
  const std::vector<VyrQelGeometricFeature*> features =
      recognised.Run("VyrQelTopRuleRecognizeFillet", VyrQelShapeFillet);
  ASSERT_EQ(features.size(), 4u);
  // The chord of an arc of radius 6 through the bend's angle.
  const double chord = 2.0 * 6.0 * std::sin(kHatRailAngle * 3.14159265358979 / 360.0);
  for (const VyrQelGeometricFeature* feature : features)
  {
    const Pair width = ParameterOf(*feature, "Width");
    const Pair radius = ParameterOf(*feature, "Radius");
    const Pair angle = ParameterOf(*feature, "Angle");
    EXPECT_NEAR(radius.min, 6.0, 0.01);
    EXPECT_NEAR(radius.max, 6.0, 0.01);
    EXPECT_NEAR(angle.min, kHatRailAngle, 3.0);
    EXPECT_NEAR(angle.max, kHatRailAngle, 3.0);
    EXPECT_NEAR(width.min, chord, 0.01);
    EXPECT_NEAR(width.max, chord, 0.01);
  }
}

TEST(FilletZones, TheFlatPlateIsOneRectangleFeatureOfItsWidth)
{
  RecognisedPart recognised("flat-plate.step", 10.0);
  ASSERT_TRUE(SUCCEEDED(recognised.part.built));
  AddRangeRule(*recognised.rules, "VyrQelStAutoMapRule", VyrQelShapeRectangle, 0.0, 500.0, 0.0, -1.0);
  const std::vector<VyrQelGeometricFeature*> features =
      recognised.Run("VyrQelTopRuleRecognizeRectangle", VyrQelShapeRectangle);
  ASSERT_EQ(features.size(), 1u);
  const VyrQelGeometricFeature& feature = *features.front();
  const Pair width = ParameterOf(feature, "Width");
  EXPECT_NEAR(width.min, 100.0, 0.1);
  EXPECT_NEAR(width.max, 100.0, 0.1);
  // Flat: the largest radius, and without "MaxDeviation" 30 degrees in radians for the angles.
  EXPECT_EQ(ParameterOf(feature, "Radius").min, DBL_MAX);
  EXPECT_NEAR(ParameterOf(feature, "Angle").max, 0.5235987755982988, 1e-12);
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint tags;
  ASSERT_EQ(feature.GetPoints(points, tags, 0), S_OK);
  EXPECT_EQ(tags.Size(), 4);  // the corners
  EXPECT_EQ(feature.GetVariant(), 0);  // a rectangle, not an annulus
}

namespace
{
// A trapezoid 100 long whose width grows from 6 to 14, sampled for the fillet rules of the rule
// set, its limit records placed; the zones are then built by the test.
constexpr double kTrapezoidSize = 5.0;

struct SampledTrapezoid
{
  // Rules of the given widths, and of the given radii where there are some (else from 0 without
  // upper bound).
  explicit SampledTrapezoid(std::vector<Pair> widths = {{0.0, 10.0}, {10.0, 20.0}}, std::vector<Pair> radii = {})
  {
    rules.Attach(new VyrQelRulesSet);
    for (std::size_t i = 0; i < widths.size(); ++i)
    {
      const Pair radius = i < radii.size() ? radii[i] : Pair{0.0, -1.0};
      AddRangeRule(*rules, "VyrQelStFilletRule", VyrQelShapeFillet, widths[i].min, widths[i].max, radius.min,
                   radius.max);
    }
    count = static_cast<int>(widths.size());
  }

  // Samples the single domain of the built body; false when a step fails. The rules see the part's
  // topology through `seenAs` when it is given; the limit records are placed unless `limits` is off.
  bool Sample(BuiltPart& part, double size = kTrapezoidSize, VyrIQelTopology* seenAs = nullptr, bool limits = true)
  {
    const auto fail = [](const char* step) {
      ADD_FAILURE() << "the trapezoid fails at " << step;
      return false;
    };
    if (FAILED(part.built) || FAILED(part.topology->SetRulesSet(rules.Get())) ||
        FAILED(part.topology->SetMeshSizes(size, 0.1 * size, 2.0 * size)))
      return fail("the build");
    manager = std::make_unique<Manager>(seenAs ? seenAs : part.topology);
    if (FAILED(manager->Init(30.0, 60.0, Manager::RuleType::FilletRules, true)))
      return fail("Init");
    if (manager->AddRules(false) != count)
      return fail("AddRules");
    domain = part.Manager()->GetFirstDomain();
    if (!domain)
      return fail("the domain");
    int widths[2] = {-1, -1};
    int cornerCount = 0;
    const Manager::Shape shape = manager->IdentifyShapeSides(domain, manager->GetMeshSize(), sides, widths[0],
                                                             widths[1], mains[0], mains[1], cornerCount, corners);
    if (shape != Manager::Shape::Rectangle)
      return fail("the shape");
    numberOfCorners = cornerCount;
    int evaluations = 0;
    double w[2], r[2], a[3];
    if (FAILED(manager->ComputeRectangleInfoOnOppositeSide(domain, sides, mains[0], mains[1], 0, evaluations, w[0],
                                                           w[1], r[0], r[1], a[0], a[1], a[2])))
      return fail("the ranges");
    manager->SetDomainGeomInfos({6.0, 14.0}, {r[0], r[1]}, {a[0], a[1]});
    if (limits && FAILED(manager->CreateBoundaryFilletRulesData()))
      return fail("the limit records");
    return true;
  }

  ~SampledTrapezoid()
  {
    manager.reset();
    for (VyrQelTopWire* side : sides)
      delete side;
  }

  VyrQelRulesSet_var rules;
  std::unique_ptr<Manager> manager;
  VyrQelTopDomain* domain = nullptr;
  Manager::Sides sides{};
  Manager::Corners corners{};
  int numberOfCorners = 0;
  int mains[2] = {-1, -1};
  int count = 0;
};

std::vector<Pair> ZoneWidths(const Manager& manager)
{
  std::vector<Pair> widths;
  for (const Zone* zone = manager.GetFirstFilletRulesZone(); zone; zone = zone->GetNext())
  {
    double w[2], r[2], a[2];
    zone->GetGeomInfos(w[0], w[1], r[0], r[1], a[0], a[1]);
    widths.push_back({w[0], w[1]});
  }
  return widths;
}
}  // namespace

// The limit record at width 10 closes the zone of [0, 10] and opens that of [10, 20]; a zone's
// minimum well above its rule's (6 against 0) is kept as measured, not pulled down to the rule's.
TEST(FilletZones, ATrapezoidAcrossTwoRulesIsCutAtTheirSharedLimit)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  // The limit record: a sample within 1 % of the limit is taken as it, else one is interpolated.
  double limit = -1.0;
  int limits = 0;
  for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
    if (record->HasStatus(Data::FilletRulesDataInterpolateEval))
    {
      ++limits;
      limit = record->GetWidth();
    }
  EXPECT_EQ(limits, 1);
  EXPECT_NEAR(limit, 10.0, 0.1);

  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  const std::vector<Pair> widths = ZoneWidths(manager);
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_NEAR(widths[0].min, 6.0, 0.011);
  EXPECT_NEAR(widths[0].max, std::min(limit, 10.0 * 0.999), 0.011);
  EXPECT_NEAR(widths[1].min, limit, 0.011);
  EXPECT_NEAR(widths[1].max, 14.0, 0.011);
  // Each zone is closed by four points on the domain, and one of them meets the narrow end.
  const Zone* first = manager.GetFirstFilletRulesZone();
  EXPECT_TRUE(first->HasStatus(Zone::FilletRulesZoneFirstExtremity));
  EXPECT_TRUE(first->GetNext()->HasStatus(Zone::FilletRulesZoneLastExtremity));
  for (const Zone* zone = first; zone; zone = zone->GetNext())
  {
    std::array<VyrQelPointOnSupport*, 4> points{};
    std::array<VyrQelTopologicalObject*, 4> objects{};
    zone->GetBoundaryPoints(points, objects);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_TRUE(points[i] && objects[i]) << i;
    EXPECT_NE(zone->GetInternalPoint(), nullptr);
  }
}

// A zone's feature is placed by the zone's internal point: a zone without one gives no feature, and
// says so on the trace channel even with topology printing off. The internal point of a run of
// records is taken at its middle record; one without curvature evaluation gives the middle of its
// path, located on the support, and one without path, or an empty run, gives none.
TEST(FilletZones, AZoneFeatureNeedsAnInternalPointTakenAtTheZonesMiddleRecord)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;

  Zone pointless(&manager, nullptr);
  VyrQelGeometricFeature* feature = nullptr;
  const std::string refused =
      VyrTestPrinted([&] { feature = manager.CreateSubDomainGeomFeature(&pointless, 0, false); });
  EXPECT_EQ(feature, nullptr);
  EXPECT_NE(refused.find("Invalid NULL internalPoint in GF\n"), std::string::npos);

  Data* first = manager.GetFirstFilletRulesData();
  ASSERT_TRUE(first && first->GetNext() && first->GetNext()->GetNext());
  const Data* sampled = first->GetNext();
  Data* third = sampled->GetNext();
  // The second record again, without its evaluations.
  Data unevaluated(&manager, nullptr, Data::FilletRulesDataInternalEval);
  ASSERT_EQ(unevaluated.Initialize(sampled->GetStartSideAbscissa(), sampled->GetEndSideAbscissa(),
                                   sampled->GetStartEdge(), sampled->GetStartEdgeAbscissa(), sampled->GetEndEdge(),
                                   sampled->GetEndEdgeAbscissa(), sampled->GetLateralSide(), sampled->GetStartPoint(),
                                   sampled->GetEndPoint(), sampled->GetPath(), sampled->GetTag()),
            S_OK);
  ASSERT_EQ(unevaluated.GetNbEvaluations(), 0);
  Data pathless(&manager, nullptr, Data::FilletRulesDataInternalEval);

  const auto internalPoint = [&](std::vector<Data*> run, std::string& printed) {
    VyrQelArrayOfPtr records;
    for (Data* record : run)
      records.Append(record);
    VyrQel2DPointOnSupport* point = nullptr;
    printed = VyrTestPrinted([&] { point = manager.GetInternalPoint(records); });
    return std::unique_ptr<VyrQel2DPointOnSupport>(point);
  };
  std::string printed;
  const std::unique_ptr<VyrQel2DPointOnSupport> middle = internalPoint({first, &unevaluated, third}, printed);
  ASSERT_NE(middle, nullptr);
  // The trapezoid is flat: the record's path is the chord between its two points.
  const VyrMathPoint a(sampled->GetStartPoint()->GetCoordinates());
  const VyrMathPoint b(sampled->GetEndPoint()->GetCoordinates());
  EXPECT_LT((VyrMathPoint(middle->GetCoordinates()) - (a + (b - a) * 0.5)).Norm(), 1e-3);
  EXPECT_TRUE(middle->IsLocatedOnSupport());

  EXPECT_EQ(internalPoint({first, &pathless, third}, printed), nullptr);
  EXPECT_NE(printed.find("GetInternalPoint: Failed to find radial eval in zone\n"), std::string::npos);
  EXPECT_EQ(internalPoint({}, printed), nullptr);
  EXPECT_NE(printed.find("GetInternalPoint Failed to find internal point in zone\n"), std::string::npos);
}

// Without partitioning a domain takes a single feature: two zones in scope fail the domain before
// any feature reaches the rule set.
TEST(FilletZones, WithoutPartitioningTwoZonesRegisterNoFeature)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 2);
  manager.SetPartitioning(false);

  VyrEQelTopRuleRecognizeFillet rule;
  rule.SetRulesSet(trapezoid.rules.Get());
  int created = -1;
  EXPECT_EQ(rule.CreateZonesGeometricFeatures(&manager, trapezoid.numberOfCorners, trapezoid.corners, 0, 0, created),
            E_FAIL);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(trapezoid.rules->GetNumberOfGeometricFeatures(), 0);
}

// Without limit records the walk for one rule gathers every record from the first in its widths to
// the chain's end. When only the two end records, on the lateral sides, leave the rule's widths, the
// whole domain goes to the rule with the widths of the records between them; when inner records
// leave them too, the run is lost: quietly, or as a failure at verbose level 2. The rule ends between
// the inner records' widest and the wide end's 14, out of reach of the whole-domain snap of 2 %.
TEST(FilletZones, ARunLeavingItsRuleOnlyAtTheDomainEndsIsTheWholeDomain)
{
  double innerMax = 0.0;
  {
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
    SampledTrapezoid probe({{5.0, 20.0}});
    ASSERT_TRUE(probe.Sample(part, kTrapezoidSize, nullptr, /*limits=*/false));
    for (Data* record = probe.manager->GetFirstFilletRulesData(); record; record = record->GetNext())
      if (!record->HasStatus(Data::FilletRulesDataExtremityEval))
        innerMax = std::max(innerMax, record->GetWidth());
  }
  ASSERT_GT(innerMax, 13.0);
  ASSERT_LT(innerMax + 0.05, 14.0 / 1.02);

  const struct
  {
    const char* name;
    double ruleMax;
    int verbose;
    HRESULT result;
    int zones;
  } cases[] = {
      {"the rule holds the inner records", innerMax + 0.05, 0, S_OK, 1},
      {"an inner record is wider than the rule", innerMax - 0.05, 0, S_OK, 0},
      {"the same at verbose level 2", innerMax - 0.05, 2, E_FAIL, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
    SampledTrapezoid trapezoid({{5.0, c.ruleMax}});
    ASSERT_TRUE(trapezoid.Sample(part, kTrapezoidSize, nullptr, /*limits=*/false));
    Manager& manager = *trapezoid.manager;
    manager.SetVerboseFlag(c.verbose);
    EXPECT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), c.result);
    ASSERT_EQ(manager.GetNbFilleRulesZone(), c.zones);
    if (c.zones == 0)
      continue;
    const Zone* zone = manager.GetFirstFilletRulesZone();
    EXPECT_TRUE(zone->HasStatus(Zone::FilletRulesZoneFullDomain));
    EXPECT_EQ(zone->GetArrayOfFilletRulesData().Size(), manager.GetNbFilleRulesData());
    const std::vector<Pair> widths = ZoneWidths(manager);
    EXPECT_GT(widths[0].min, 6.1);  // the narrow end's record is left out of the measure
    EXPECT_DOUBLE_EQ(widths[0].max, innerMax);
  }
}

// The trapezoid's records curved by hand, radius 5 where narrower than 10 and 50 beyond, against
// one rule holding every width and the radii 1 to 10. The whole domain is in the rule's widths but
// not its radii, so it is cut by radius: the in-range record next to the change becomes a limit
// record and closes the one zone, from the narrow end to it, its widths measured as they are.
TEST(FilletZones, ADomainOutOfItsRulesRadiiKeepsTheZoneOfTheRecordsWithin)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 20.0}}, {{1.0, 10.0}});
  ASSERT_TRUE(trapezoid.Sample(part, kTrapezoidSize, nullptr, /*limits=*/false));
  Manager& manager = *trapezoid.manager;
  // Sampled again without curvature evaluation, so that the radii can be given.
  manager.Reset();
  ASSERT_EQ(manager.InitializeConfiguration(trapezoid.domain, trapezoid.sides, trapezoid.mains[0], trapezoid.mains[1]),
            S_OK);
  int records = 0;
  int evaluations = 0;
  int plane = 0;
  int withoutBoundary = 0;
  int internal = 0;
  ASSERT_EQ(manager.EvalRadiusAnglesWidthBetweenSidesForFilletRule(nullptr, records, evaluations, plane,
                                                                   withoutBoundary, internal),
            S_OK);
  int within = 0;
  double widest = 0.0;
  for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
  {
    const bool narrow = record->GetWidth() < 10.0;
    ASSERT_EQ(record->AddRadiusEval(record->GetStartPoint(), narrow ? 5.0 : 50.0, 1e15, 0, false), S_OK);
    if (narrow)
    {
      ++within;
      widest = std::max(widest, record->GetWidth());
    }
  }
  ASSERT_GT(within, 2);
  ASSERT_LT(within, records);
  manager.SetDomainGeomInfos({6.0, 14.0}, {5.0, 50.0}, {0.0, 0.0});

  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 1);
  const Zone* zone = manager.GetFirstFilletRulesZone();
  EXPECT_EQ(zone->GetRuleNumber(), 0);
  const bool narrowFirst = manager.GetFirstFilletRulesData()->GetWidth() < 10.0;
  EXPECT_TRUE(zone->HasStatus(narrowFirst ? Zone::FilletRulesZoneFirstExtremity : Zone::FilletRulesZoneLastExtremity));
  const VyrQelArrayOfPtr& held = zone->GetArrayOfFilletRulesData();
  ASSERT_EQ(held.Size(), within);
  int limits = 0;
  for (int i = 1; i <= held.Size(); ++i)
  {
    auto* record = static_cast<Data*>(held[i]);
    EXPECT_LT(record->GetWidth(), 10.0);
    limits += record->HasStatus(Data::FilletRulesDataInterpolateEval) ? 1 : 0;
  }
  EXPECT_EQ(limits, 1);
  double w[2], r[2], a[2];
  zone->GetGeomInfos(w[0], w[1], r[0], r[1], a[0], a[1]);
  EXPECT_NEAR(w[0], 6.0, 0.011);
  EXPECT_DOUBLE_EQ(w[1], widest);
  EXPECT_EQ(r[0], 5.0);
  EXPECT_EQ(r[1], 5.0);
}

// A single zone that leaves less than a mesh size of a main side uncovered becomes the whole domain,
// its ranges read before the zone goes; a rule without a layer count passes the per-layer test.
TEST(FilletZones, ASingleZoneNearlyCoveringTheDomainIsExtendedToIt)
{
  // At size 10 the zone of [0, 13.3] ends at a record placed at that width, about 9 mm before the
  // wide end: less than a mesh size.
  constexpr double size = 10.0;
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), size);
  SampledTrapezoid trapezoid({{0.0, 13.3}});
  ASSERT_TRUE(trapezoid.Sample(part, size));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 1);
  const Pair before = ZoneWidths(manager).front();
  EXPECT_NEAR(before.min, 6.0, 0.011);
  EXPECT_LE(before.max, 13.3);
  ASSERT_FALSE(manager.GetFirstFilletRulesZone()->HasStatus(Zone::FilletRulesZoneFullDomain));

  manager.CheckZones();
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 1);
  const Zone* zone = manager.GetFirstFilletRulesZone();
  EXPECT_TRUE(zone->HasStatus(Zone::FilletRulesZoneFullDomain));
  EXPECT_EQ(zone->GetRuleNumber(), 0);
  const Pair after = ZoneWidths(manager).front();
  EXPECT_DOUBLE_EQ(after.min, before.min);
  EXPECT_DOUBLE_EQ(after.max, before.max);
  EXPECT_EQ(zone->GetArrayOfFilletRulesData().Size(), manager.GetNbFilleRulesData());
}

// Two zones that meet on a domain whose main sides are shorter than three mesh sizes, one of them
// shorter than a mesh size, become one zone over the whole domain under the rule of the longer one;
// at a finer size, when neither zone is that short, or when the domain is too narrow for two layers
// of the kept rule at the minimum size, both stay.
TEST(FilletZones, TwoZonesOfAShortDomainOneOfThemShortBecomeTheWholeDomain)
{
  const struct
  {
    double length, size, limit;  // the rules are [0, limit] and [limit, 20]
    int zones;                   // after the check
    int rule;                    // of the first zone afterwards
  } cases[] = {
      {40.0, 15.0, 7.0, 1, 1},    // the narrow end's zone is 5 long
      {40.0, 15.0, 13.0, 1, 0},   // the wide end's zone is 5 long
      {40.0, 15.0, 10.0, 2, 0},   // both 20 long
      {40.0, 5.0, 7.0, 2, 0},     // sides longer than three sizes
      {100.0, 35.0, 7.0, 2, 0},   // 6 wide: 3 a layer, not above 1.01 x 3.5
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", size " << c.size << ", limit " << c.limit);
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(c.length, 6.0, 14.0), c.size);
    SampledTrapezoid trapezoid({{0.0, c.limit}, {c.limit, 20.0}});
    ASSERT_TRUE(trapezoid.Sample(part, c.size));
    Manager& manager = *trapezoid.manager;
    ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
    ASSERT_EQ(manager.GetNbFilleRulesZone(), 2);
    ASSERT_TRUE(manager.GetFirstFilletRulesZone()->AreContiguous(manager.GetFirstFilletRulesZone()->GetNext()));
    manager.CheckZones();
    ASSERT_EQ(manager.GetNbFilleRulesZone(), c.zones);
    const Zone* zone = manager.GetFirstFilletRulesZone();
    EXPECT_EQ(zone->GetRuleNumber(), c.rule);
    EXPECT_EQ(zone->HasStatus(Zone::FilletRulesZoneFullDomain), c.zones == 1);
    if (c.zones == 1)
    {
      EXPECT_EQ(zone->GetArrayOfFilletRulesData().Size(), manager.GetNbFilleRulesData());
    }
  }
}

// The radius zones of a whole domain need a rule of positive minimum radius; on the flat trapezoid
// every record lies on one side of such a rule's radii, so no record turns into a limit and no zone
// is made.
TEST(FilletZones, RadiusZonesOverAFlatDomainNeedARuleAndFindNoLimit)
{
  const struct
  {
    Pair radius;  // of the single rule; no upper bound when negative
    int rule;
    HRESULT expected;
  } cases[] = {
      {{1.0, 100.0}, -1, E_FAIL},  // no such rule
      {{1.0, 100.0}, 1, E_FAIL},
      {{0.0, 100.0}, 0, E_FAIL},   // minimum radius not positive
      {{1.0, 100.0}, 0, S_OK},     // every record is flat, above the range
      {{1.0, -1.0}, 0, S_OK},      // every record within the range
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << ", radii " << c.radius.min << " " << c.radius.max);
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
    SampledTrapezoid trapezoid({{0.0, 20.0}}, {c.radius});
    ASSERT_TRUE(trapezoid.Sample(part));
    Manager& manager = *trapezoid.manager;
    std::vector<std::uint32_t> before;
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      before.push_back(record->GetStatus());
    EXPECT_EQ(manager.ComputeRadiusZoneInFullDomain(c.rule), c.expected);
    EXPECT_EQ(manager.GetNbFilleRulesZone(), 0);
    std::vector<std::uint32_t> after;
    for (Data* record = manager.GetFirstFilletRulesData(); record; record = record->GetNext())
      after.push_back(record->GetStatus());
    EXPECT_EQ(after, before);
  }
}

// A whole-domain zone outside its rule's radii falls back on the radius zones; when those make no
// zone, the answer is none, even though the zones of other rules are already in the list.
TEST(FilletZones, AWholeDomainZoneWhoseRadiusZonesMakeNoneIsNoneBesideEarlierZones)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 10.0}, {10.0, 20.0}}, {{1.0, 100.0}, {1.0, 100.0}});
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 2);
  // Radii across the rule's upper bound: neither held nor outside, and every flat record lies above.
  EXPECT_EQ(manager.CreateDomainZone(0, 6.0, 14.0, 50.0, 500.0, 0.0, 0.0, 0.02), nullptr);
  EXPECT_EQ(manager.GetNbFilleRulesZone(), 2);
}

// The whole domain goes to one rule when the rule holds its widths, a bound up to 2 % outside the
// rule's being pulled in; a rule that also holds its radii (snapped alike) is taken at once, else the
// last rule that holds the widths.
TEST(FilletZones, TheWholeDomainGoesToTheRuleThatHoldsItsWidths)
{
  const struct
  {
    std::vector<Pair> widths, radii;
    Pair domainWidth, domainRadius;
    int rule;
    Pair width;  // as written back
  } cases[] = {
      {{{10.0, 20.0}}, {{0.0, 100.0}}, {9.9, 20.0}, {5.0, 6.0}, 0, {10.0, 20.0}},
      {{{10.0, 20.0}}, {{0.0, 100.0}}, {10.0, 20.3}, {5.0, 6.0}, 0, {10.0, 20.0}},
      {{{10.0, 20.0}}, {{0.0, 100.0}}, {9.7, 20.0}, {5.0, 6.0}, -1, {9.7, 20.0}},
      {{{0.0, 10.0}, {10.0, 20.0}}, {}, {6.0, 14.0}, {5.0, 6.0}, -1, {6.0, 14.0}},
      {{{10.0, 20.0}, {10.0, 20.0}}, {{4.0, 7.0}, {50.0, 60.0}}, {12.0, 14.0}, {3.95, 6.0}, 0, {12.0, 14.0}},
      {{{10.0, 20.0}, {10.0, 20.0}}, {{50.0, 60.0}, {40.0, 45.0}}, {12.0, 14.0}, {5.0, 6.0}, 1, {12.0, 14.0}},
  };
  for (const auto& c : cases)
  {
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
    SampledTrapezoid trapezoid(c.widths, c.radii);
    ASSERT_TRUE(trapezoid.Sample(part));
    Manager::Range width{c.domainWidth.min, c.domainWidth.max};
    EXPECT_EQ(trapezoid.manager->IsFullDomainInOneFilletRule(width, {c.domainRadius.min, c.domainRadius.max}, 0.02),
              c.rule)
        << c.domainWidth.min << " " << c.domainWidth.max << " " << c.domainRadius.min;
    EXPECT_DOUBLE_EQ(width[0], c.width.min);
    EXPECT_DOUBLE_EQ(width[1], c.width.max);
    Manager::Range untouched{9.9, 20.0};
    EXPECT_EQ(trapezoid.manager->IsFullDomainInOneFilletRule(untouched, {5.0, 6.0}, 1.5), -1);
  }
}

TEST(FilletZones, AFilletIsCurvedWhenOneRadiusIsFiniteAndBothAnglesOpen)
{
  const struct
  {
    double radii[2], angles[2];
    bool curved;
  } cases[] = {{{5.0, 2e6}, {30.0, 45.0}, true},
               {{2e6, 3e6}, {30.0, 45.0}, false},
               {{5.0, 6.0}, {9.7, 40.0}, false},
               {{5.0, 6.0}, {9.740282517223994, 40.0}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(Manager::IsCurvedFillet(c.radii[0], c.radii[1], c.angles[0], c.angles[1]), c.curved)
        << c.radii[0] << " " << c.angles[0];
}

// The rectangle rule's main sides of the trapezoid: its long sides run against each other (the
// contour walks them in opposite directions) and both short sides join them crosswise, so the
// orientation is -1 with a curve on each short side; a long and a short side are no pair of main
// sides.
TEST(FilletZones, TheRectangleRuleOrdersTheTrapezoidSides)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager::Sides& sides = trapezoid.sides;
  int longSides[2] = {-1, -1};
  int count = 0;
  for (int i = 0; i < 4; ++i)
    if (sides[static_cast<std::size_t>(i)] && sides[static_cast<std::size_t>(i)]->GetLength() > 50.0 && count < 2)
      longSides[count++] = i;
  ASSERT_EQ(count, 2);

  VyrEQelTopRuleRecognizeRectangle rule;
  VyrQelTopWire* a = nullptr;
  VyrQelTopWire* b = nullptr;
  VyrQelTopWire* lateral[2] = {nullptr, nullptr};
  VyrQelTessCurve* curves[2] = {nullptr, nullptr};
  int orientation = 0;
  ASSERT_EQ(rule.ComputeMainSideInfosOnRectangle(sides.data(), longSides[0], longSides[1], a, b, lateral, curves[0],
                                                 curves[1], orientation),
            S_OK);
  EXPECT_GT(a->GetLength(), b->GetLength());  // the sloping top is the longer
  EXPECT_EQ(orientation, -1);
  for (VyrQelTessCurve* curve : curves)
  {
    ASSERT_NE(curve, nullptr);
    curve->Release();
  }
  const int shortSide = (longSides[0] + 1) % 4 == longSides[1] ? (longSides[0] + 2) % 4 : (longSides[0] + 1) % 4;
  EXPECT_EQ(rule.ComputeMainSideInfosOnRectangle(sides.data(), longSides[0], shortSide, a, b, lateral, curves[0],
                                                 curves[1], orientation),
            E_FAIL);
  EXPECT_EQ(curves[0], nullptr);
  EXPECT_EQ(curves[1], nullptr);
}

// The fillet data's main sides of a trapezoid whose ends, 4 and 14 wide, differ by more than three
// times: the fillet and automap rules refuse them as main sides, the rib rules take them, with the
// long sides as laterals whose curves run from the wider end to the narrower. A long side and the
// end it meets are no pair: a lateral then joins neither, and no curve is handed out.
TEST(FilletZones, MainSidesFarApartInLengthSuitOnlyTheRibRules)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 4.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  const Manager::Sides& sides = trapezoid.sides;
  int ends[2] = {-1, -1};
  int count = 0;
  for (int i = 0; i < 4; ++i)
    if (sides[static_cast<std::size_t>(i)] && sides[static_cast<std::size_t>(i)]->GetLength() < 50.0 && count < 2)
      ends[count++] = i;
  ASSERT_EQ(count, 2);

  struct Outputs
  {
    VyrQelTopWire* longer = nullptr;
    VyrQelTopWire* shorter = nullptr;
    int laterals = -1;
    Manager::LateralSides lateralSides{};
    VyrQelTessCurve* curves[2] = {nullptr, nullptr};
    int orientation = 0;
    HRESULT Run(Manager::RuleType type, const Manager::Sides& sides, int first, int second)
    {
      return Manager::ComputeMainSideInfosOnRectangle(type, sides, first, second, longer, shorter, laterals,
                                                      lateralSides, curves[0], curves[1], orientation);
    }
  };
  for (const Manager::RuleType type : {Manager::RuleType::FilletRules, Manager::RuleType::AutoMapRules})
  {
    Outputs refused;
    EXPECT_EQ(refused.Run(type, sides, ends[0], ends[1]), E_FAIL) << static_cast<int>(type);
    EXPECT_EQ(refused.curves[0], nullptr);
    EXPECT_EQ(refused.curves[1], nullptr);
  }

  Outputs rib;
  ASSERT_EQ(rib.Run(Manager::RuleType::FilletRibRules, sides, ends[0], ends[1]), S_OK);
  ASSERT_NE(rib.longer, nullptr);
  ASSERT_NE(rib.shorter, nullptr);
  EXPECT_NEAR(rib.longer->GetLength(), 14.0, 1e-6);
  EXPECT_NEAR(rib.shorter->GetLength(), 4.0, 1e-6);
  EXPECT_EQ(rib.laterals, 2);
  for (VyrQelTessCurve* curve : rib.curves)
  {
    ASSERT_NE(curve, nullptr);
    ASSERT_GT(curve->GetNumberOfPoints(), 1);
    double start[3] = {0.0, 0.0, 0.0};
    double end[3] = {0.0, 0.0, 0.0};
    curve->GetCoordinatesAt(0, start);
    curve->GetCoordinatesAt(curve->GetNumberOfPoints() - 1, end);
    EXPECT_NEAR(start[0], 100.0, 1e-6);  // the wide end
    EXPECT_NEAR(end[0], 0.0, 1e-6);
    curve->Release();
  }

  const int next = (ends[0] + 1) % 4 == ends[1] ? (ends[0] + 3) % 4 : (ends[0] + 1) % 4;
  Outputs adjacent;
  EXPECT_EQ(adjacent.Run(Manager::RuleType::FilletRibRules, sides, ends[0], next), E_FAIL);
  EXPECT_EQ(adjacent.curves[0], nullptr);
  EXPECT_EQ(adjacent.curves[1], nullptr);
  EXPECT_EQ(adjacent.longer, nullptr);
}

// An extremity zone takes as boundary points 2 and 3 the corners of its lateral side that the corner
// map holds. With one of the four corners left out, the zones are still built: the zone at that end
// keeps its other corner as point 2 and has no point 3, the zone at the other end all four points.
TEST(FilletZones, AnEndZoneMissingACornerOfItsEndLeavesThatPointOut)
{
  for (std::size_t missing = 0; missing < 4; ++missing)
  {
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
    SampledTrapezoid trapezoid;
    ASSERT_TRUE(trapezoid.Sample(part));
    ASSERT_EQ(trapezoid.numberOfCorners, 4);
    Manager::Corners corners = trapezoid.corners;
    corners[missing] = nullptr;
    ASSERT_EQ(trapezoid.manager->BuildZones(trapezoid.numberOfCorners, corners), S_OK) << missing;
    ASSERT_EQ(trapezoid.manager->GetNbFilleRulesZone(), 2) << missing;
    int complete = 0;
    int short3 = 0;
    for (const Zone* zone = trapezoid.manager->GetFirstFilletRulesZone(); zone; zone = zone->GetNext())
    {
      std::array<VyrQelPointOnSupport*, 4> points{};
      std::array<VyrQelTopologicalObject*, 4> objects{};
      zone->GetBoundaryPoints(points, objects);
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(points[i] && objects[i]) << missing << " " << i;
      EXPECT_NE(static_cast<const void*>(objects[2]), static_cast<const void*>(trapezoid.corners[missing]))
          << missing;
      if (points[3] && objects[3])
        ++complete;
      else if (!points[3] && !objects[3])
        ++short3;
    }
    EXPECT_EQ(complete, 1) << missing;
    EXPECT_EQ(short3, 1) << missing;
  }
}

namespace
{
// The edges of a built sheet whose length is the given one, each as a wire of its own.
std::vector<std::unique_ptr<VyrQelTopWire>> WiresOfLength(const BuiltPart& part, double length)
{
  std::vector<std::unique_ptr<VyrQelTopWire>> wires;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (std::abs(edge->GetLength(0) - length) < 1e-6)
    {
      VyrQelListOfTopologicalObject edges;
      edges.Append(edge);
      wires.emplace_back(VyrQelTopWire::CreateWire(edges));
    }
  return wires;
}
}  // namespace

// When the lateral sides are shorter than the width sides lie apart, the rectangle is kept unless
// the gap, cut into as many elements as the shorter lateral side takes, gives elements longer than
// 1.4 mesh sizes. The sides here are edges of two strips: the long edges of a 100 x 40 strip, 40
// apart, as the width sides, and an edge of a 30 x 30 strip as both lateral sides.
TEST(FilletZones, ARectangleWhoseEndsLieFartherApartThanItsSidesAreLongIsMeasuredByItsElements)
{
  BuiltPart wide = BuiltPart::FromBody(VyrTestBodies::Strip(100.0, 40.0), 10.0);
  BuiltPart square = BuiltPart::FromBody(VyrTestBodies::Strip(30.0, 30.0), 10.0);
  ASSERT_TRUE(SUCCEEDED(wide.built) && SUCCEEDED(square.built));
  const std::vector<std::unique_ptr<VyrQelTopWire>> across = WiresOfLength(wide, 100.0);
  const std::vector<std::unique_ptr<VyrQelTopWire>> ends = WiresOfLength(square, 30.0);
  ASSERT_EQ(across.size(), 2u);
  ASSERT_FALSE(ends.empty());
  // Lateral sides 0 and 2; their neighbours 1 and 3 (3 + 2 mod 4 and 3 + 0 mod 4) are the width sides.
  const Manager::Sides sides{ends[0].get(), across[0].get(), ends[0].get(), across[1].get()};
  const Manager::Sides shortSides{ends[0].get(), ends[0].get(), ends[0].get(), ends[0].get()};

  VyrEQelTopRuleRecognizeFillet rule;
  const struct
  {
    double size;
    bool kept;  // 40 over round(30 / size) elements against 1.4 sizes
  } cases[] = {
      {10.0, true},   // 3 elements of 13.3 against 14
      {7.0, false},   // 4 elements of 10 against 9.8
      {5.0, true},    // 6 elements of 6.7 against 7
      {2.0, true},    // 15 elements of 2.7 against 2.8
  };
  for (const auto& c : cases)
    EXPECT_EQ(rule.IsRectangleMeshable(sides, 0, 2, c.size, 0.1 * c.size), c.kept) << c.size;
  // Width sides no longer than the lateral ones: kept at once; arguments out of range: refused.
  EXPECT_TRUE(rule.IsRectangleMeshable(shortSides, 0, 2, 7.0, 0.7));
  EXPECT_FALSE(rule.IsRectangleMeshable(sides, 0, 4, 10.0, 1.0));
  EXPECT_FALSE(rule.IsRectangleMeshable(sides, 0, 2, -1.0, 1.0));
}

namespace
{
// The dump of a feature through the manager, on the trace channel, with its result.
std::string DumpOf(Manager& manager, VyrQelGeometricFeature* feature, HRESULT& result)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  result = manager.DumpFilletGeomFeature(feature);
  const std::string dump = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return dump;
}

int CountOf(const std::string& text, const std::string& part)
{
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// What a copy of a feature changes: its shape, its radius pair, its support tags, how many of its
// points it keeps and the tags of its first point and first curve (0: as they are).
struct FeatureEdit
{
  int shape = VyrQelShapeFillet;
  std::array<double, 2> radius{-1.0, -1.0};
  std::vector<int> supports = {};
  int points = 4;
  int pointTag = 0;
  int curveTag = 0;
};

VyrHandle<VyrQelGeometricFeature> EditedCopy(const VyrQelGeometricFeature& feature, const FeatureEdit& edit)
{
  VyrHandle<VyrQelGeometricFeature> copy;
  copy.Attach(new VyrQelGeometricFeature);
  copy->SetShape(edit.shape);
  double pairs[6] = {};
  const int count = feature.GetNumberOfGeometricParameters();
  for (int i = 0; i < count; ++i)
    feature.GetGeometricParameter(i, pairs + 2 * i);
  if (edit.radius[0] >= 0.0)
  {
    pairs[4] = edit.radius[0];
    pairs[5] = edit.radius[1];
  }
  copy->SetGeometricParameters(count, pairs);
  VyrRawCollint supports;
  VyrRawCollint second;
  double point[3] = {0.0, 0.0, 0.0};
  feature.GetSupports(supports, second, point, 0);
  if (!edit.supports.empty())
  {
    supports.RemoveAll();
    for (int tag : edit.supports)
      supports.Append(tag);
  }
  copy->SetSupports(supports, second, point, 0);
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  feature.GetPoints(points, pointTags, 0);
  VyrListPtr<VyrQelPointOnSupport> kept;
  VyrRawCollint keptTags;
  for (int i = 1; i <= std::min(edit.points, points.Size()); ++i)
  {
    kept.Append(points[i]);
    keptTags.Append(i == 1 && edit.pointTag ? edit.pointTag : pointTags[i]);
  }
  copy->SetPoints(kept, keptTags, 0);
  VyrListPtr<VyrBaseUnknown> curves;
  VyrRawCollint curveTags;
  feature.GetCurves(curves, curveTags);
  if (edit.curveTag && curveTags.Size() > 0)
    curveTags[1] = edit.curveTag;
  copy->SetCurves(curves, curveTags, 0);
  return copy;
}
}  // namespace

// The dump of each zone's feature reads back its domain, ranges, four points, curves and internal
// point; a feature of another form stops the dump at the first thing that does not fit.
TEST(FilletZones, AZoneFeatureDumpsAsItWasMadeAndAnIllFormedOneFails)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  VyrEQelTopRuleRecognizeFillet rule;
  rule.SetRulesSet(trapezoid.rules.Get());
  int created = -1;
  ASSERT_EQ(rule.CreateZonesGeometricFeatures(&manager, trapezoid.numberOfCorners, trapezoid.corners, 0, 0, created),
            S_OK);
  VyrQelList<VyrQelGeometricFeature> features;
  trapezoid.rules->GetGeometricFeatures(features, VyrQelShapeFillet);
  ASSERT_EQ(features.Size(), 2);
  const std::string domain = std::to_string(trapezoid.domain->GetTag());
  const char* const end = "\n********** End   dump of fillet geom feature **********\n";

  // The narrow zone from 6 to the limit at 10, then the wide one up to 14; a flat strip has no
  // radius bound. Each zone has two corners of the trapezoid and two points cut on its long sides.
  const char* const widths[2] = {"MinWidth =   6.000, MaxWidth =", "MaxWidth =  14.000\n"};
  int index = 0;
  for (VyrQelGeometricFeature* feature : features)
  {
    SCOPED_TRACE(index);
    HRESULT result = E_FAIL;
    const std::string dump = DumpOf(manager, feature, result);
    EXPECT_EQ(result, S_OK) << dump;
    EXPECT_EQ(dump.rfind("\n********** Begin dump of fillet geom feature **********\nTopDomain number: " + domain +
                             "\n",
                         0),
              0u)
        << dump;
    EXPECT_NE(dump.find(widths[index++]), std::string::npos) << dump;
    EXPECT_NE(dump.find(", MaxRadius= Infinity\nMinAngle =   0.000, MaxAngle =   0.000\n\n"), std::string::npos)
        << dump;
    EXPECT_EQ(CountOf(dump, " (TopVertex), Coor["), 2) << dump;
    EXPECT_EQ(CountOf(dump, " (TopEdge  ), Coor["), 2) << dump;
    EXPECT_EQ(CountOf(dump, "Curve["), 1) << dump;
    EXPECT_NE(dump.find(", tag=" + domain + "\nInternalPoint="), std::string::npos) << dump;
    EXPECT_EQ(dump.size() - dump.rfind(end), std::string(end).size()) << dump;
  }

  // Edited copies of the first feature.
  const VyrQelGeometricFeature& first = *features[1];
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  first.GetPoints(points, pointTags, 0);
  int vertexTag = 0;
  for (int i = 1; i <= pointTags.Size(); ++i)
    if (const VyrQelTopologicalObject* object =
            part.Manager()->GetObjectFromStreamNumber(static_cast<unsigned>(pointTags[i]));
        object && object->GetDimension() == VyrQelTopologicalDimension::Vertex)
      vertexTag = pointTags[i];
  ASSERT_NE(vertexTag, 0);
  const int domainTag = static_cast<int>(trapezoid.domain->GetTag());
  struct Case
  {
    const char* name;
    FeatureEdit edit;
    HRESULT result;
    std::string text;  // in the dump
    bool pointLines;   // whether the dump reaches the points
  };
  const Case cases[] = {
      {"no points", {.points = 0}, S_OK, "MaxAngle =   0.000\n\nCurve[0] = ", false},
      {"three points", {.points = 3}, E_FAIL, "\nFailed to find 4 points in GeomFeature\n", false},
      {"a radius bound", {.radius = {5.0, 50.0}}, S_OK, "\nMinRadius=   5.000, MaxRadius=  50.000\n", true},
      {"two supports", {.supports = {domainTag, domainTag}}, E_FAIL, "\nInvalid number of topological tag\n", false},
      {"a vertex as support", {.supports = {vertexTag}}, E_FAIL, "\nInvalid TopDomain tag\n", false},
      {"a point on nothing", {.pointTag = 99999}, E_FAIL,
       "\nFailed to identify ttpObject linked to point in GeomFeature\n", false},
      {"a curve on a vertex", {.curveTag = vertexTag}, E_FAIL,
       "\nInvalid curve tag=" + std::to_string(vertexTag) + "\n", true},
      {"a rectangle", {.shape = VyrQelShapeRectangle}, E_FAIL, "********** Begin dump of fillet geom feature", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelGeometricFeature> copy = EditedCopy(first, c.edit);
    HRESULT result = S_OK;
    const std::string dump = DumpOf(manager, copy.Get(), result);
    EXPECT_EQ(result, c.result) << dump;
    EXPECT_NE(dump.find(c.text), std::string::npos) << dump;
    EXPECT_EQ(dump.find(end) != std::string::npos, SUCCEEDED(c.result)) << dump;
    EXPECT_EQ(dump.find("tagPt[") != std::string::npos, c.pointLines) << dump;
  }

  // Nothing to dump, or no domain to dump it against.
  HRESULT result = S_OK;
  EXPECT_EQ(DumpOf(manager, nullptr, result), "");
  EXPECT_EQ(result, E_FAIL);
  Manager unbound(part.topology);
  EXPECT_EQ(DumpOf(unbound, features[1], result), "");
  EXPECT_EQ(result, E_FAIL);
}

// Across three rules the middle zone touches neither end of the trapezoid: an internal zone between
// the limit records at widths 8 and 12 (no sample lies within 1 % of either, so both are placed
// there), closed by the four points of those records (two on each long side) and by the two
// records' paths across the domain as its lateral curves.
TEST(FilletZones, TheMiddleOfThreeRulesIsAnInternalZoneBetweenTwoLimitRecords)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 8.0}, {8.0, 12.0}, {12.0, 20.0}});
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  const std::vector<Pair> widths = ZoneWidths(manager);
  ASSERT_EQ(widths.size(), 3u);
  const Zone* middle = manager.GetFirstFilletRulesZone()->GetNext();
  ASSERT_NE(middle, nullptr);
  EXPECT_TRUE(middle->HasStatus(Zone::FilletRulesZoneInternal));
  EXPECT_FALSE(middle->HasStatus(Zone::FilletRulesZoneFirstExtremity));
  EXPECT_FALSE(middle->HasStatus(Zone::FilletRulesZoneLastExtremity));
  EXPECT_NEAR(widths[1].min, 8.0, 0.011);
  EXPECT_NEAR(widths[1].max, 12.0, 0.011);

  // Its points go round it: two at one limit record, then two at the other, each pair across the
  // trapezoid (the record's width apart) and the pairs 50 apart along it (the width grows by 8
  // over 100), along sides that lean by 4 over 100.
  std::array<VyrQelPointOnSupport*, 4> points{};
  std::array<VyrQelTopologicalObject*, 4> objects{};
  middle->GetBoundaryPoints(points, objects);
  std::array<VyrMathPoint, 4> at;
  for (std::size_t i = 0; i < 4; ++i)
  {
    ASSERT_TRUE(points[i] && objects[i]) << i;
    double xyz[3];
    points[i]->GetGlobalCoordinates(xyz);
    at[i] = VyrMathPoint(xyz);
  }
  const double across[2] = {at[0].DistanceTo(at[1]), at[2].DistanceTo(at[3])};
  EXPECT_NEAR(std::min(across[0], across[1]), 8.0, 0.05);
  EXPECT_NEAR(std::max(across[0], across[1]), 12.0, 0.05);
  const double along = std::hypot(50.0, 2.0);
  EXPECT_NEAR(at[1].DistanceTo(at[2]), along, 0.2);  // widths taken square to a side, not to the axis
  EXPECT_NEAR(at[3].DistanceTo(at[0]), along, 0.2);
  std::array<VyrQelTessGeometryCurve*, 2> laterals{};
  middle->GetLateralBoundaryCurves(laterals);
  EXPECT_TRUE(laterals[0] && laterals[1]);
  EXPECT_NE(middle->GetInternalPoint(), nullptr);

  // Moving the zone's end records onto the side vertices near them: none lies within 1 of their
  // points; within 30 the record at width 8 (25 from the narrow end) goes onto the narrow end's
  // corners and the one at width 12 onto the wide end's.
  auto* zone = const_cast<Zone*>(middle);
  const VyrQelArrayOfPtr& records = zone->GetArrayOfFilletRulesData();
  ASSERT_GE(records.Size(), 2);
  const auto span = [](const Data* record) {
    double a[3];
    double b[3];
    record->GetStartPoint()->GetGlobalCoordinates(a);
    record->GetEndPoint()->GetGlobalCoordinates(b);
    return VyrMathPoint(a).DistanceTo(VyrMathPoint(b));
  };
  const auto ends = [&] {
    const double first = span(static_cast<const Data*>(records[1]));
    const double last = span(static_cast<const Data*>(records[records.Size()]));
    return std::array<double, 2>{std::min(first, last), std::max(first, last)};
  };
  EXPECT_EQ(zone->UpdateBoundaries(0.0), E_FAIL);
  ASSERT_EQ(zone->UpdateBoundaries(1.0), S_OK);
  EXPECT_NEAR(ends()[0], 8.0, 0.05);
  EXPECT_NEAR(ends()[1], 12.0, 0.05);
  ASSERT_EQ(zone->UpdateBoundaries(30.0), S_OK);
  EXPECT_NEAR(ends()[0], 6.0, 1e-6);
  EXPECT_NEAR(ends()[1], 14.0, 1e-6);
}

// What a developer sees of the middle zone of a trapezoid cut by three rules: the dump gives its
// kind, its width range between the limit records at 8 and 12 and its rule's, and its four points
// and inner point where they are; the drawing puts their numbers there, the two lateral curves in
// their two colours, and the inner point's label.
TEST(FilletZones, AnInternalZonePrintsAndDrawsItsRangesAndBoundary)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  VyrTestRecordingVisu visu;
  VyrTestRequestTopology seen(part.topology, nullptr);
  seen.visu = &visu;
  SampledTrapezoid trapezoid({{0.0, 8.0}, {8.0, 12.0}, {12.0, 20.0}});
  ASSERT_TRUE(trapezoid.Sample(part, kTrapezoidSize, &seen));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 3);
  auto* middle = const_cast<Zone*>(manager.GetFirstFilletRulesZone()->GetNext());
  ASSERT_TRUE(middle->HasStatus(Zone::FilletRulesZoneInternal));

  const std::string framed = VyrTestPrinted([&] { middle->Dump(1); });
  const std::string dump = VyrTestPrinted([&] { middle->Dump(0); });
  const std::string begin = "\n============================ Begin dump of Fillet zone ============================\n";
  const std::string end = "\n============================ End dump of Fillet zone ============================\n";
  EXPECT_EQ(framed, begin + dump + end);
  EXPECT_EQ(dump.rfind("FilletRulesZone status:\nFilletRulesZone internal\nNumber of FilletRulesData in zone: ", 0),
            0u)
      << dump;
  const auto number = [&](const std::string& label) {
    const std::size_t at = dump.find(label);
    return at == std::string::npos ? -1.0 : std::stod(dump.substr(at + label.size()));
  };
  EXPECT_EQ(static_cast<int>(number("Number of FilletRulesData in zone: ")),
            middle->GetArrayOfFilletRulesData().Size());
  EXPECT_NEAR(number("MinWidth ="), 8.0, 0.011);
  EXPECT_NEAR(number("MaxWidth ="), 12.0, 0.011);
  EXPECT_NE(dump.find("MaxRadius= Infinity\n"), std::string::npos);  // flat
  EXPECT_EQ(number("Zone in rule number    ="), 1.0);
  // The rule's layers as it gives them (the rule's default minimum number).
  int layers = 0;
  bool minimum = false;
  middle->GetNumberOfLayers(layers, minimum);
  ASSERT_GT(layers, 0);
  char layerLine[64];
  std::snprintf(layerLine, sizeof layerLine, "NbLayers= %2d (%s number of layers)\n", layers,
                minimum ? "Min. " : "Exact");
  const std::string rule =
      std::string("Rule characteristics:\n   8.000 < Width  <   12.000\n   0.000 < Radius < Infinity\n") + layerLine;
  EXPECT_NE(dump.find(rule), std::string::npos) << dump;
  std::array<VyrQelPointOnSupport*, 4> points{};
  std::array<VyrQelTopologicalObject*, 4> objects{};
  middle->GetBoundaryPoints(points, objects);
  for (std::size_t i = 0; i < 4; ++i)
  {
    ASSERT_TRUE(points[i] && objects[i]);
    const double* xyz = points[i]->GetCoordinates();
    char line[160];
    std::snprintf(line, sizeof line, "tagPt[%3d]=%8u (%s), Coor[%3d]=%10.4f, %10.4f, %10.4f\n", static_cast<int>(i),
                  objects[i]->GetTag(),
                  objects[i]->GetDimension() == VyrQelTopologicalDimension::Vertex ? "TopVertex" : "TopEdge  ",
                  static_cast<int>(i), xyz[0], xyz[1], xyz[2]);
    EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  }
  ASSERT_NE(middle->GetInternalPoint(), nullptr);
  const double* inner = middle->GetInternalPoint()->GetCoordinates();
  char innerLine[96];
  std::snprintf(innerLine, sizeof innerLine, "InternalPoint=%10.4f, %10.4f, %10.4f\n", inner[0], inner[1], inner[2]);
  EXPECT_NE(dump.find(innerLine), std::string::npos) << dump;

  // The domain's zones: its shape and sides, its counts, its four corners and each zone's dump.
  const std::string zones = VyrTestPrinted([&] { manager.DumpFilletZones(); });
  EXPECT_EQ(zones.rfind("\n********** Begin dump of domain zones **********\nTopDomain number : " +
                            std::to_string(trapezoid.domain->GetTag()) + "\nShape of domain : Rectangle\n",
                        0),
            0u)
      << zones;
  EXPECT_NE(zones.find("Total number of fillet zones in domain : 3\nTotal number of filletRulesData  in domain : " +
                       std::to_string(manager.GetNbFilleRulesData()) + "\nNumber of corners: 4\nCorner[0]= "),
            std::string::npos)
      << zones;
  // Each corner with the number of the main side it lies on.
  const VyrQelMapOfTopologicalObject& cornerMap = manager.GetMapOfCorners();
  ASSERT_EQ(cornerMap.GetCount(), 4);
  for (int i = 0; i < cornerMap.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* corner = nullptr;
    void* side = nullptr;
    ASSERT_TRUE(cornerMap.GetElement(i, corner, side));
    ASSERT_TRUE(corner && (side == manager.GetStartSide() || side == manager.GetEndSide()));
    char line[96];
    std::snprintf(line, sizeof line, "Corner[%d]= %u, side=%u\n", i, corner->GetTag(),
                  static_cast<const VyrQelTopWire*>(side)->GetTag());
    EXPECT_NE(zones.find(line), std::string::npos) << line << zones;
  }
  EXPECT_NE(zones.find(">>>>>>>>>>>>>>Zone number 2/3\n" + dump + ">>>>>>>>>>>>>>Zone number 3/3\n"),
            std::string::npos);
  const std::string closing = "********** End dump of domain zones **********\n";
  EXPECT_EQ(zones.compare(zones.size() - closing.size(), closing.size(), closing), 0);

  middle->Visualize(nullptr);
  // The main sides' orientation at the middle record, then the numbers of the four points, then
  // the inner point's label with the rule's layers.
  ASSERT_EQ(visu.texts.size(), 6u);
  EXPECT_EQ(visu.texts[0].text, std::to_string(manager.GetSideOrientation()));
  for (std::size_t i = 0; i < 4; ++i)
  {
    const auto& label = visu.texts[i + 1];
    EXPECT_EQ(label.text, std::to_string(i));
    EXPECT_EQ(label.colour, 247);
    const double* xyz = points[i]->GetCoordinates();
    EXPECT_EQ(label.at, (std::array<double, 3>{xyz[0], xyz[1], xyz[2]}));
  }
  EXPECT_EQ(visu.texts[5].text, "InternalPt" + std::to_string(layers) + (minimum ? "m" : "e"));
  EXPECT_EQ(visu.texts[5].colour, 249);
  EXPECT_EQ(visu.texts[5].at, (std::array<double, 3>{inner[0], inner[1], inner[2]}));
  // Each lateral curve runs across the trapezoid at a limit record, 8 and 12 long.
  std::array<double, 2> lengths{0.0, 0.0};
  for (const auto& line : visu.lines)
  {
    ASSERT_TRUE(line.colour == 243 || line.colour == 242) << line.colour;
    lengths[line.colour == 243 ? 0 : 1] +=
        std::hypot(line.to[0] - line.from[0], line.to[1] - line.from[1], line.to[2] - line.from[2]);
  }
  EXPECT_NEAR(std::min(lengths[0], lengths[1]), 8.0, 0.05);
  EXPECT_NEAR(std::max(lengths[0], lengths[1]), 12.0, 0.05);
  trapezoid.manager.reset();
}

// A zone's end record moves onto side vertices only where it finds one on both sides: the narrow
// end's record of the middle zone has a vertex of the bottom side within reach and none of the top
// side, so it keeps its place, its points and its width.
TEST(FilletZones, AnEndRecordNearAVertexOfOneSideOnlyKeepsItsPlace)
{
  BuiltPart part = BuiltPart::FromBody(
      VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {25.5, 0.0, 0.0}, {100.0, 0.0, 0.0}, {100.0, 14.0, 0.0},
                                    {0.0, 6.0, 0.0}}),
      kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 8.0}, {8.0, 12.0}, {12.0, 20.0}});
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(ZoneWidths(manager).size(), 3u);
  auto* middle = const_cast<Zone*>(manager.GetFirstFilletRulesZone()->GetNext());
  ASSERT_NE(middle, nullptr);
  const VyrQelArrayOfPtr& records = middle->GetArrayOfFilletRulesData();
  ASSERT_GE(records.Size(), 2);
  Data* narrow = static_cast<Data*>(records[1]);
  if (static_cast<Data*>(records[records.Size()])->GetWidth() < narrow->GetWidth())
    narrow = static_cast<Data*>(records[records.Size()]);
  VyrQelTopVertex* near[2] = {nullptr, nullptr};
  double abscissas[2] = {-1.0, -1.0};
  ASSERT_EQ(narrow->GetNearVertices(1.0, near[0], abscissas[0], near[1], abscissas[1]), S_OK);
  ASSERT_EQ((near[0] != nullptr) + (near[1] != nullptr), 1);  // the bottom side's vertex only
  const auto pointsOf = [](const Data* record) {
    double a[3];
    double b[3];
    record->GetStartPoint()->GetGlobalCoordinates(a);
    record->GetEndPoint()->GetGlobalCoordinates(b);
    return std::array<VyrMathPoint, 2>{VyrMathPoint(a), VyrMathPoint(b)};
  };
  const std::array<VyrMathPoint, 2> before = pointsOf(narrow);
  const double startAbscissa = narrow->GetStartSideAbscissa();
  const double endAbscissa = narrow->GetEndSideAbscissa();
  ASSERT_EQ(middle->UpdateBoundaries(1.0), S_OK);
  const std::array<VyrMathPoint, 2> after = pointsOf(narrow);
  EXPECT_LT(before[0].DistanceTo(after[0]), 1e-9);
  EXPECT_LT(before[1].DistanceTo(after[1]), 1e-9);
  EXPECT_EQ(narrow->GetStartSideAbscissa(), startAbscissa);
  EXPECT_EQ(narrow->GetEndSideAbscissa(), endAbscissa);
}

// A band that turns by less than six degrees across its width is no fillet. While the rule set holds
// default fillet rules the rule keeps its domains in the topology's filtered set, which later runs
// skip; with only user rules nothing is filtered.
TEST(FilletZones, AFlatBandIsFilteredOnlyUnderDefaultRules)
{
  for (const auto& [lateType, filtered] :
       {std::pair{"VyrQelStFilletRule", false}, std::pair{"VyrQelStFilletRule_Default", true}})
  {
    SCOPED_TRACE(lateType);
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::EllipticRing(50.0, 10.0, 10.0, 0.0, 0.1, 1), 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddRangeRule(*rules, lateType, VyrQelShapeFillet, 0.0, 20.0, 0.0, 100.0);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFillet", rule), S_OK);
    rule->SetActivity(1);
    rules->AddRule(rule);
    rule->Release();
    VyrTestMeshPart mesh("Shape");
    VyrTestRequestTopology request(part.topology, mesh.part);
    std::vector<unsigned> domains;
    for (VyrQelTopDomain* domain = part.Manager()->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        domains.push_back(domain->GetTag());
    ASSERT_FALSE(domains.empty());
    for (int run = 0; run < 2; ++run)
    {
      EXPECT_EQ(rule->Execute(&request, static_cast<VyrQelRuleProcessPhase>(3)), S_OK);
      EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);
      for (const unsigned domain : domains)
        EXPECT_EQ(part.Manager()->IsFilteredStreamNumberInMap(domain, 0) != 0, filtered) << domain;
    }
    part.topology->SetRulesSet(nullptr);
  }
}

// A flat ring under an automap rule is an annulus: one feature on its domain, of the ring's width,
// tagged 1 as annuli are, without corners since its two circles have none; the counts say so.
TEST(FilletZones, AFlatRingIsOneAnnulusFeatureOfItsWidth)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::Annulus(20.0, 10.0), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddRangeRule(*rules, "VyrQelStAutoMapRule", VyrQelShapeRectangle, 0.0, 500.0, 0.0, -1.0);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeRectangle", rule), S_OK);
  rule->SetActivity(1);
  rules->AddRule(rule);
  rule->Release();
  VyrTestMeshPart mesh("Shape");
  VyrTestRequestTopology request(part.topology, mesh.part);
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(rule->Execute(&request, static_cast<VyrQelRuleProcessPhase>(3)), S_OK); });
  for (const char* line : {"NbRectangles             : 0\n", "NbRectangleAnnulus       : 1\n",
                           "NbRectangleAnnulusInScope: 1\n", "NbGeomFeat created       : 1\n"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, VyrQelShapeRectangle);
  ASSERT_EQ(features.Size(), 1);
  const VyrQelGeometricFeature& ring = *features[0];
  EXPECT_EQ(ring.GetVariant(), 1);
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint corners;
  ASSERT_EQ(ring.GetPoints(points, corners, 0), S_OK);
  EXPECT_EQ(corners.Size(), 0);
  const Pair width = ParameterOf(ring, "Width");
  EXPECT_NEAR(width.min, 10.0, 0.05);
  EXPECT_NEAR(width.max, 10.0, 0.05);
  VyrRawCollint supports;
  VyrRawCollint second;
  ASSERT_EQ(ring.GetSupports(supports, second, nullptr, 0), S_OK);
  ASSERT_EQ(supports.Size(), 1);
  const VyrQelTopologicalObject* domain = part.Manager()->GetObjectFromStreamNumber(static_cast<unsigned>(supports[1]));
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->GetDimension(), VyrQelTopologicalDimension::Domain);
  part.topology->SetRulesSet(nullptr);
}

// A quarter turn of a torus cut in two along a parallel: the piece whose two circles bound it alone
// is an annulus, one fillet feature of the piece's chord, radius and turn, without corners.
TEST(FilletZones, AToricRingIsOneAnnulusFilletOfItsChordRadiusAndTurn)
{
  BuiltPart part = BuiltPart::FromBody(
      VyrBodyBuilder::EllipticRing(50.0, 10.0, 10.0, 0.0, 0.5 * std::numbers::pi, 2), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddRangeRule(*rules, "VyrQelStFilletRule", VyrQelShapeFillet, 0.0, 50.0, 0.0, 100.0);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFillet", rule), S_OK);
  rule->SetActivity(1);
  rules->AddRule(rule);
  rule->Release();
  VyrTestMeshPart mesh("Shape");
  VyrTestRequestTopology request(part.topology, mesh.part);
  const std::string printed =
      VyrTestPrinted([&] { EXPECT_EQ(rule->Execute(&request, static_cast<VyrQelRuleProcessPhase>(3)), S_OK); });
  for (const char* line : {"NbFilletAnnulus          : 1\n", "NbFilletAnnulusInScope   : 1\n"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  VyrQelList<VyrQelGeometricFeature> features;
  rules->GetGeometricFeatures(features, VyrQelShapeFillet);
  int annuli = 0;
  const double chord = 2.0 * 10.0 * std::sin(std::numbers::pi / 8.0);
  for (const VyrQelGeometricFeature* feature : features)
  {
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint corners;
    ASSERT_EQ(feature->GetPoints(points, corners, 0), S_OK);
    if (corners.Size() != 0)
      continue;  // a piece with corners: a rectangle
    ++annuli;
    EXPECT_EQ(points.Size(), 0);
    const Pair width = ParameterOf(*feature, "Width");
    const Pair radius = ParameterOf(*feature, "Radius");
    const Pair angle = ParameterOf(*feature, "Angle");
    EXPECT_NEAR(width.min, chord, 0.01 * chord);
    EXPECT_NEAR(width.max, chord, 0.01 * chord);
    EXPECT_NEAR(radius.min, 10.0, 0.05);
    EXPECT_NEAR(radius.max, 10.0, 0.05);
    EXPECT_NEAR(angle.min, 45.0, 0.5);
    EXPECT_NEAR(angle.max, 45.0, 0.5);
  }
  EXPECT_EQ(annuli, 1);
  part.topology->SetRulesSet(nullptr);
}

// The middle zone of the trapezoid cut by three rules, its end records moved onto the trapezoid's
// corners (within 30 of them): computed again, it is closed by four points on those corner vertices,
// a record's end lying at an edge's end on a vertex that may hold a point.
TEST(FilletZones, AZoneWhoseRecordsEndAtCornersIsClosedByVertexPoints)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 8.0}, {8.0, 12.0}, {12.0, 20.0}});
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 3);
  auto* middle = const_cast<Zone*>(manager.GetFirstFilletRulesZone()->GetNext());
  ASSERT_TRUE(middle->HasStatus(Zone::FilletRulesZoneInternal));
  const auto objectsOf = [middle] {
    std::array<VyrQelPointOnSupport*, 4> points{};
    std::array<VyrQelTopologicalObject*, 4> objects{};
    middle->GetBoundaryPoints(points, objects);
    return std::make_pair(points, objects);
  };
  for (const VyrQelTopologicalObject* object : objectsOf().second)
  {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDimension(), VyrQelTopologicalDimension::Edge);
  }

  ASSERT_EQ(middle->UpdateBoundaries(30.0), S_OK);
  ASSERT_EQ(middle->Compute(), S_OK);
  const auto [points, objects] = objectsOf();
  std::vector<const VyrQelTopologicalObject*> corners;
  for (std::size_t i = 0; i < 4; ++i)
  {
    ASSERT_TRUE(points[i] && objects[i]) << i;
    ASSERT_EQ(objects[i]->GetDimension(), VyrQelTopologicalDimension::Vertex) << i;
    const auto* vertex = static_cast<const VyrQelTopVertex*>(objects[i]);
    double at[3];
    double expected[3];
    points[i]->GetGlobalCoordinates(at);
    vertex->GetCurrentCoor(expected);
    EXPECT_LT(VyrMathPoint(at).DistanceTo(VyrMathPoint(expected)), 1e-9) << i;
    EXPECT_EQ(std::find(corners.begin(), corners.end(), objects[i]), corners.end()) << i;
    corners.push_back(objects[i]);
  }
}

// Removing the middle of the trapezoid's three zones joins its neighbours and forgets it; its records
// belong to no zone any more, and removing nothing fails.
TEST(FilletZones, RemovingTheMiddleZoneJoinsItsNeighbours)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 8.0}, {8.0, 12.0}, {12.0, 20.0}});
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
  ASSERT_EQ(manager.GetNbFilleRulesZone(), 3);
  const Zone* first = manager.GetFirstFilletRulesZone();
  auto* middle = const_cast<Zone*>(first->GetNext());
  const Zone* last = middle->GetNext();
  // The records of the middle zone alone: its two limit records also close or open a neighbour.
  std::vector<Data*> own;
  const VyrQelArrayOfPtr& held = middle->GetArrayOfFilletRulesData();
  for (int i = 2; i < held.Size(); ++i)
    own.push_back(static_cast<Data*>(held[i]));
  ASSERT_FALSE(own.empty());

  ASSERT_EQ(manager.RemoveZone(middle), S_OK);
  EXPECT_EQ(middle, nullptr);
  EXPECT_EQ(manager.GetNbFilleRulesZone(), 2);
  EXPECT_EQ(manager.GetFirstFilletRulesZone(), first);
  EXPECT_EQ(first->GetNext(), last);
  EXPECT_EQ(last->GetPrev(), first);
  EXPECT_EQ(last->GetNext(), nullptr);
  for (const Data* record : own)
    EXPECT_EQ(record->GetZone(), nullptr);
  Zone* none = nullptr;
  EXPECT_EQ(manager.RemoveZone(none), E_FAIL);
}

namespace
{
// With "VyrQelInvertedTessFix" set, in a child process (the switch is read once per process): the
// trapezoid cut by three rules, and whether every lateral curve of its zones starts at the boundary
// point it leaves from (point 0 for the first curve of an internal zone, point 2 for its second and
// point 0 for the one curve of an end zone); 0 when each does.
int ZoneCurvesStartAtTheirPoints()
{
  setenv("VyrQelInvertedTessFix", "1", 1);
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid({{0.0, 8.0}, {8.0, 12.0}, {12.0, 20.0}});
  if (!trapezoid.Sample(part))
    return 10;
  Manager& manager = *trapezoid.manager;
  if (FAILED(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners)) || manager.GetNbFilleRulesZone() != 3)
    return 11;
  const auto startsAt = [](const VyrQelTessGeometryCurve* carrier, const VyrQelPointOnSupport* point) {
    VyrQelTessCurve* curve = nullptr;
    if (!carrier || !point || FAILED(carrier->GetTessCurve(curve)) || !curve || curve->GetNumberOfPoints() < 2)
      return false;
    double first[3];
    double at[3];
    curve->GetCoordinatesAt(0, first);
    point->GetGlobalCoordinates(at);
    return VyrMathPoint(first).DistanceTo(VyrMathPoint(at)) < 0.01;
  };
  for (const Zone* zone = manager.GetFirstFilletRulesZone(); zone; zone = zone->GetNext())
  {
    std::array<VyrQelPointOnSupport*, 4> points{};
    std::array<VyrQelTopologicalObject*, 4> objects{};
    zone->GetBoundaryPoints(points, objects);
    std::array<VyrQelTessGeometryCurve*, 2> curves{};
    zone->GetLateralBoundaryCurves(curves);
    if (zone->HasStatus(Zone::FilletRulesZoneInternal))
    {
      if (!startsAt(curves[0], points[0]) || !startsAt(curves[1], points[2]))
        return 12;
    }
    else if (curves[0] || !startsAt(curves[1], points[0]))
      return 13;
  }
  return 0;
}
}  // namespace

TEST(FilletZonesDeathTest, WithTheInvertedTessFixEveryLateralCurveStartsAtItsBoundaryPoint)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ZoneCurvesStartAtTheirPoints()), testing::ExitedWithCode(0), "");
}

// A zone is made of at least two records, its two ends distinct and present: any other run traces
// why, leaves the zone list and the records' zone links as they were. A zone whose first record is
// the chain's last, an extremity record, is neither at an end of the domain nor made of records from
// inside it: it is made, but its computation traces the configuration and fails.
TEST(FilletZones, AZoneNeedsTwoDistinctEndsAndAnInternalZoneARecordFromInside)
{
  BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), kTrapezoidSize);
  SampledTrapezoid trapezoid;
  ASSERT_TRUE(trapezoid.Sample(part));
  Manager& manager = *trapezoid.manager;
  Data* chainLast = manager.GetLastFilletRulesData();
  Data* second = manager.GetFirstFilletRulesData()->GetNext();
  ASSERT_TRUE(chainLast && second && second != chainLast);
  ASSERT_TRUE(chainLast->HasStatus(Data::FilletRulesDataExtremityEval));
  const struct
  {
    const char* name;
    std::vector<Data*> records;
    const char* trace;
  } refused[] = {
      {"one record", {second}, "Fail to create zone: Less than two FilletRulesData"},
      {"the same record twice", {second, second}, "Invalid NULL filletRulesData for extremity zone"},
      {"no first record", {nullptr, second}, "Invalid NULL filletRulesData for extremity zone"},
  };
  for (const auto& r : refused)
  {
    SCOPED_TRACE(r.name);
    VyrQelArrayOfPtr records;
    for (Data* record : r.records)
      records.Append(record);
    Zone* zone = nullptr;
    EXPECT_EQ(VyrTestPrinted([&] { zone = manager.CreateFilletZone(0, 6.0, 10.0, records); }), r.trace);
    EXPECT_EQ(zone, nullptr);
    EXPECT_EQ(manager.GetNbFilleRulesZone(), 0);
    EXPECT_EQ(manager.GetFirstFilletRulesZone(), nullptr);
    EXPECT_EQ(second->GetZone(), nullptr);
  }

  VyrQelArrayOfPtr backwards;
  backwards.Append(chainLast);
  backwards.Append(second);
  Zone* zone = manager.CreateFilletZone(0, 6.0, 10.0, backwards);
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->HasStatus(Zone::FilletRulesZoneInternal));
  EXPECT_EQ(manager.GetNbFilleRulesZone(), 1);
  HRESULT computed = S_OK;
  EXPECT_EQ(VyrTestPrinted([&] { computed = zone->Compute(); }), ">>>>>>>>>>>>>>>>>>>>>> Invalid configuration2");
  EXPECT_EQ(computed, E_FAIL);
  ASSERT_EQ(manager.RemoveZone(zone), S_OK);
  EXPECT_EQ(second->GetZone(), nullptr);
}

// A single zone shorter along a main side than half the mesh size (and than the minimum size) is
// removed by the check, which says so at verbose level 1: the rule [0, 6.5] holds the trapezoid
// only over the first 6 mm from its narrow end, under half the size 20.
TEST(FilletZones, ASingleZoneShorterThanHalfAMeshSizeIsRemoved)
{
  for (const int verbose : {0, 1})
  {
    SCOPED_TRACE(verbose);
    constexpr double size = 20.0;
    BuiltPart part = BuiltPart::FromBody(VyrTestBodies::Trapezoid(100.0, 6.0, 14.0), size);
    SampledTrapezoid trapezoid({{0.0, 6.5}});
    ASSERT_TRUE(trapezoid.Sample(part, size));
    Manager& manager = *trapezoid.manager;
    ASSERT_EQ(manager.BuildZones(trapezoid.numberOfCorners, trapezoid.corners), S_OK);
    ASSERT_EQ(manager.GetNbFilleRulesZone(), 1);
    Zone* zone = const_cast<Zone*>(manager.GetFirstFilletRulesZone());
    double lengths[2] = {-1.0, -1.0};
    ASSERT_EQ(zone->GetLength(lengths[0], lengths[1], true), S_OK);
    EXPECT_LT(std::min(lengths[0], lengths[1]), 0.5 * size);
    EXPECT_GT(std::min(lengths[0], lengths[1]), 0.0);
    const VyrQelArrayOfPtr& records = zone->GetArrayOfFilletRulesData();
    std::vector<Data*> held;
    for (int i = 1; i <= records.Size(); ++i)
      held.push_back(static_cast<Data*>(records[i]));
    manager.SetVerboseFlag(verbose);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Unique zone removed because too small in domain %u",
                  trapezoid.domain->GetTag());
    EXPECT_EQ(VyrTestPrinted([&] { manager.CheckZones(); }), verbose ? expected : "");
    EXPECT_EQ(manager.GetNbFilleRulesZone(), 0);
    EXPECT_EQ(manager.GetFirstFilletRulesZone(), nullptr);
    for (const Data* record : held)
      EXPECT_EQ(record->GetZone(), nullptr);
  }
}

// A band 10 wide bent three quarters of the way round a circle, drawn as a polygon: sampled between
// its two straight ends, every path runs across the missing quarter and no sample is made. The
// rectangle rule then samples between the two arcs instead, says that one pair failed, and gives the
// ranges measured across the band, as if it had been asked for the arcs at once.
TEST(FilletZones, TheRectangleRuleMeasuresAcrossTheOtherPairWhenOnePairGivesNothing)
{
  std::vector<std::array<double, 3>> outline;
  for (int k = 0; k <= 27; ++k)
  {
    const double a = k * 10.0 * std::numbers::pi / 180.0;
    outline.push_back({30.0 * std::cos(a), 30.0 * std::sin(a), 0.0});
  }
  for (int k = 27; k >= 0; --k)
  {
    const double a = k * 10.0 * std::numbers::pi / 180.0;
    outline.push_back({20.0 * std::cos(a), 20.0 * std::sin(a), 0.0});
  }
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheet(outline), kTrapezoidSize);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddRangeRule(*rules, "VyrQelStAutoMapRule", VyrQelShapeRectangle, 0.0, 500.0, 0.0, -1.0);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  Manager manager(part.topology);
  ASSERT_EQ(manager.Init(30.0, 30.0, Manager::RuleType::AutoMapRules, false), S_OK);
  ASSERT_EQ(manager.AddRules(false), 1);
  VyrQelTopDomain* domain = part.Manager()->GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  Manager::Sides sides{};
  Manager::Corners corners{};
  int widths[2] = {-1, -1};
  int laterals[2] = {-1, -1};
  int cornerCount = 0;
  ASSERT_EQ(manager.IdentifyShapeSides(domain, manager.GetMeshSize(), sides, widths[0], widths[1], laterals[0],
                                       laterals[1], cornerCount, corners),
            Manager::Shape::Rectangle);
  std::vector<int> ends;
  std::vector<int> longSides;  // the arcs
  for (int i = 0; i < 4; ++i)
    if (sides[static_cast<std::size_t>(i)])
      (sides[static_cast<std::size_t>(i)]->GetLength() < 50.0 ? ends : longSides).push_back(i);
  ASSERT_EQ(ends.size(), 2u);
  ASSERT_EQ(longSides.size(), 2u);

  VyrEQelTopRuleRecognizeRectangle rule;
  struct Ranges
  {
    HRESULT result = E_FAIL;
    int evaluations = -1;
    double width[2] = {-1.0, -1.0};
    double angle[2] = {-1.0, -1.0};
    double radius[2] = {-1.0, -1.0};
    std::string text;
  };
  const auto measure = [&](int i, int j) {
    Ranges r;
    r.text = VyrTestPrinted([&] {
      r.result = rule.ComputeRectangleInfoOnOppositeSide(&manager, domain, sides.data(), i, j, 0, r.evaluations,
                                                         r.width[0], r.width[1], r.angle[0], r.angle[1],
                                                         r.radius[0], r.radius[1]);
    });
    manager.Reset();
    return r;
  };
  const Ranges direct = measure(longSides[0], longSides[1]);
  ASSERT_EQ(direct.result, S_OK);
  EXPECT_EQ(direct.text.find("Failure on one side only"), std::string::npos);
  EXPECT_NEAR(direct.width[0], 10.0, 0.1);
  EXPECT_NEAR(direct.width[1], 10.0, 0.1);

  const Ranges fallen = measure(ends[0], ends[1]);
  ASSERT_EQ(fallen.result, S_OK);
  EXPECT_NE(fallen.text.find("No point found to compute rectangle parameters"), std::string::npos);
  EXPECT_NE(fallen.text.find("ComputeRectangleInfoOnOppositeSide: Failure on one side only: IsNeededToSwitch=0"),
            std::string::npos);
  EXPECT_EQ(fallen.evaluations, direct.evaluations);
  for (int k = 0; k < 2; ++k)
  {
    EXPECT_DOUBLE_EQ(fallen.width[k], direct.width[k]);
    EXPECT_DOUBLE_EQ(fallen.angle[k], direct.angle[k]);
    EXPECT_DOUBLE_EQ(fallen.radius[k], direct.radius[k]);
  }
  for (VyrQelTopWire* side : sides)
    delete side;
}
