// Darts pressed across the bend of a bent sheet: recognised from the two fillet pieces they cut and
// the two straight legs they leave on the walls, meshed as their own domain by a dart rule, and
// freed of their constraints by the simplification when two of them lie too close together.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFeature.h"
#include "VyrQelTopFeatureAlgorithms.h"
#include "VyrQelTopFeatureDart.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureServices.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// The sheet: a 40 leg in z = 0, a bend of radius 3 about the line x = 40, z = 3, a 30 leg rising in
// x = 43; 40 wide. A dart is 10 wide at the bend's lines and reaches 6 into each leg.
constexpr double kLeg1 = 40.0;
constexpr double kLeg2 = 30.0;
constexpr double kWidth = 40.0;
constexpr double kRadius = 3.0;
constexpr double kDartWidth = 10.0;
constexpr double kDartDepth = 6.0;
constexpr double kMeshSize = 2.5;
constexpr double kSize = 8.0;  // the topology size
constexpr std::uint32_t kTakenByDart = 0x80;
constexpr int kConstrained = 0x10;

struct DartedSheet
{
  explicit DartedSheet(const std::vector<double>& centres)
      : part(BuiltPart::FromBody(
            VyrBodyBuilder::BentSheetWithDarts(kLeg1, kLeg2, kWidth, kRadius, kDartWidth, kDartDepth, centres),
            kMeshSize))
  {
    if (FAILED(part.built))
      return;
    part.Manager()->GetMeshSpecs()->SetDebugTopologySize(kSize);
    features = part.Algorithms()->GetFeatureManager();
  }

  // The two plane faces of the dart centred at y = centre.
  std::vector<VyrQelTopFace*> DartFaces(double centre) const
  {
    std::vector<VyrQelTopFace*> faces;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
    {
      VyrMathBox box;
      face->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (face->IsPlane(0.001) && x0 > kLeg1 - kDartDepth - 0.1 && z1 < kRadius + kDartDepth + 0.1 &&
          y0 > centre - kDartWidth && y1 < centre + kDartWidth)
        faces.push_back(face);
    }
    return faces;
  }

  // A work feature on the dart's faces, as the recognition of closed regions makes them.
  VyrQelTopFeature* WorkFeature(const std::vector<VyrQelTopFace*>& faces) const
  {
    VyrQelTopFeature* work = features->CreateFeature(VyrQelTopFeatureTypeWork);
    VyrQelTopSkin skin(part.Algorithms(), 1);
    for (VyrQelTopFace* face : faces)
      skin.AddFace(face);
    work->SetSummitSkin(&skin);
    return work;
  }

  BuiltPart part;
  VyrQelTopFeatureManager* features = nullptr;
};

VyrMathVector Coordinates(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return VyrMathVector(xyz);
}

VyrMathVector Coordinates(const VyrQelPointOnSupport* point) { return VyrMathVector(point->GetCoordinates()); }

// Ranges of a dart rule, in the order its selection reads them: width, height, length.
using DartRanges = std::vector<std::array<double, 2>>;

// A dart meshing rule with a selection of the dart shape: for every dart when no range is given.
void AddDartRule(VyrQelRulesSet& rules, const DartRanges& ranges = {})
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStDartRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShapeDart);
  const unsigned char bounds[2] = {1, 1};
  for (std::size_t index = 0; index < ranges.size(); ++index)
    ASSERT_EQ(selection->SetParameterRange(static_cast<int>(index), bounds, ranges[index].data()), S_OK);
  rule->SetSelection(selection.Get());
  rules.AddRule(rule);
  rule->Release();
}

std::string Captured(const std::function<void()>& run)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  run();
  const std::string text = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return text;
}
}  // namespace

// The dart's outline runs along its two legs and the cut ends of the two bend pieces: one dart,
// its corners the four ends of the bend lines it cuts, its points the tips of its legs and the
// middles of its cuts; the work feature is marked as taken. Neither flag is set: its legs are
// long and no bend piece ends near it on a free edge.
TEST(Darts, ADartAcrossABendIsFoundWithItsCornersTipsAndCuts)
{
  const double centre = 0.5 * kWidth;
  DartedSheet sheet({centre});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.part.AllFillets().size(), 2u);
  const std::vector<VyrQelTopFace*> faces = sheet.DartFaces(centre);
  ASSERT_EQ(faces.size(), 2u);
  VyrQelTopFeature* work = sheet.WorkFeature(faces);

  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(sheet.features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Dart)), S_OK);
  ASSERT_EQ(driver.ComputeDarts(), S_OK);
  ASSERT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeDart), 1);
  EXPECT_TRUE(work->IsContext(0x200));
  EXPECT_TRUE(work->IsType(kTakenByDart));
  auto* dart = static_cast<VyrQelTopFeatureDart*>(sheet.features->GetFirstFeature(VyrQelTopFeatureTypeDart));
  EXPECT_FALSE(dart->IsCloseToFreeEdge());
  EXPECT_FALSE(dart->IsNarrowDart());

  // Corners: the ends of the bend's two lines on either side of the dart.
  const double y1 = centre - 0.5 * kDartWidth;
  const double y2 = centre + 0.5 * kDartWidth;
  const std::vector<VyrMathVector> corners = {{kLeg1, y1, 0.0}, {kLeg1, y2, 0.0}, {kLeg1 + kRadius, y1, kRadius},
                                              {kLeg1 + kRadius, y2, kRadius}};
  ASSERT_EQ(dart->GetNbVertices(), 4);
  std::set<std::uint32_t> tags;
  for (int k = 0; k < 4; ++k)
  {
    const std::uint32_t tag = dart->GetTagVertices()[k];
    tags.insert(tag);
    auto* vertex = static_cast<VyrQelTopVertex*>(sheet.part.Manager()->GetObjectFromStreamNumber(tag));
    ASSERT_NE(vertex, nullptr);
    double nearest = 1e9;
    for (const VyrMathVector& corner : corners)
      nearest = std::min(nearest, (Coordinates(vertex) - corner).Norm());
    EXPECT_LT(nearest, 1e-6);
  }
  EXPECT_EQ(tags.size(), 4u);

  // Points: the tip of the leg on leg 1, the middle of a cut, the tip on leg 2, the middle of the
  // other cut; the cuts' middles lie on the bend's cylinder, one on each side of the ridge.
  VyrQelList<VyrQelPointOnSupport> points;
  dart->GetPoints(points);
  ASSERT_EQ(points.Size(), 4);
  const VyrMathVector tip1(kLeg1 - kDartDepth, centre, 0.0);
  const VyrMathVector tip2(kLeg1 + kRadius, centre, kRadius + kDartDepth);
  EXPECT_LT((Coordinates(points[0]) - tip1).Norm(), 0.05);
  EXPECT_LT((Coordinates(points[2]) - tip2).Norm(), 0.05);
  double sides = 1.0;
  for (int k : {1, 3})
  {
    const VyrMathVector middle = Coordinates(points[k]);
    EXPECT_NEAR(std::hypot(middle[0] - kLeg1, middle[2] - kRadius), kRadius, 0.05);
    sides *= middle[1] - centre;
  }
  EXPECT_LT(sides, 0.0);

  // Its print: its faces and points between its own lines, its measures before the last.
  const std::string dump = VyrTestPrinted([&] { dart->Dump(); });
  const std::string head = " \n******* Dump Dart = " + std::to_string(dart->GetTag()) + "  ***********\n";
  EXPECT_EQ(dump.rfind(head, 0), 0u) << dump;
  EXPECT_NE(dump.find(" Number of points = 4 \n LengthMin="), std::string::npos) << dump;
  const std::string tail = " ****** Fin Dump Dart  ********\n";
  ASSERT_GE(dump.size(), tail.size());
  EXPECT_EQ(dump.compare(dump.size() - tail.size(), tail.size(), tail), 0) << dump;
  ExpectTopologySound(*sheet.part.Manager());
}

// One face of the dart alone is bounded by one bend piece only: no dart, and no corner handed out.
// A work feature that the dart step has not tested is passed over.
TEST(Darts, HalfADartTouchesOneFilletAndIsNoDart)
{
  const double centre = 0.5 * kWidth;
  DartedSheet sheet({centre});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  const std::vector<VyrQelTopFace*> faces = sheet.DartFaces(centre);
  ASSERT_EQ(faces.size(), 2u);
  VyrQelTopFeature* half = sheet.WorkFeature({faces[0]});
  unsigned char valid = 1, close = 1, narrow = 1;
  std::uint32_t tags[4] = {1, 1, 1, 1};
  EXPECT_EQ(VyrQelTopFeatureDart::CheckDartValidity(half, 0.0, 0.0, 0.0, valid, close, narrow, tags), S_OK);
  EXPECT_EQ(valid, 0);  // untested: not a dart, and nothing else looked at

  VyrQelTopFeatureAlgorithms driver;
  ASSERT_EQ(driver.Initialize(sheet.features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Dart)), S_OK);
  ASSERT_EQ(driver.ComputeDarts(), S_OK);
  EXPECT_EQ(sheet.features->GetNumberOfFeature(VyrQelTopFeatureTypeDart), 0);
  EXPECT_TRUE(half->IsContext(0x200));
  EXPECT_FALSE(half->IsType(kTakenByDart));
  EXPECT_EQ(VyrQelTopFeatureDart::CheckDartValidity(half, 0.0, 0.0, 0.0, valid, close, narrow, tags), S_OK);
  EXPECT_EQ(valid, 0);
  EXPECT_EQ(close | narrow, 0);
  EXPECT_EQ(tags[0] | tags[1] | tags[2] | tags[3], 0u);
}

// The topology size decides what the same dart is. Each leg is two straight edges 2 x hypot(6, 5)
// long, its two ends the dart's width of 10 apart. At size 1 a leg needs round(15.6 / 1) = 16 nodes,
// more than ten: no dart, and the check says why even without its verbose switch. At size 24 the
// legs' ends lie closer than the feature tolerance (half the size) and the legs are shorter than
// two sizes: a narrow dart.
TEST(Darts, TheTopologySizeMakesTheDartTooFinelyMeshedOrNarrow)
{
  const double centre = 0.5 * kWidth;
  const double leg = 2.0 * std::hypot(kDartDepth, 0.5 * kDartWidth);
  const struct
  {
    const char* name;
    double size;
    bool dart;
    bool narrow;
  } cases[] = {
      {"legs of 16 nodes", 1.0, false, false},
      {"the usual size", kSize, true, false},
      {"legs ends closer than the tolerance", 24.0, true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    DartedSheet sheet({centre});
    ASSERT_TRUE(SUCCEEDED(sheet.part.built));
    VyrQelTopGlobalSpecifications* specs = sheet.part.Manager()->GetMeshSpecs();
    specs->SetDebugTopologySize(c.size);
    ASSERT_FALSE(specs->IsSimplificationRequested());  // the tolerance is half the size
    ASSERT_GE(leg, 0.5 * c.size);                      // no leg is too short for the tolerance
    VyrQelTopFeature* work = sheet.WorkFeature(sheet.DartFaces(centre));
    work->AddContext(0x200);
    unsigned char valid = 0, close = 0, narrow = 0;
    std::uint32_t tags[4] = {};
    const std::string printed = Captured([&] {
      EXPECT_EQ(VyrQelTopFeatureDart::CheckDartValidity(work, 0.0, 0.0, 0.0, valid, close, narrow, tags),
                S_OK);
    });
    EXPECT_EQ(valid != 0, c.dart);
    EXPECT_EQ(narrow != 0, c.narrow);
    const std::string tooMany = "VyrQelTopFeatureDart::CheckDartValidity : Feature status is 11, faceTag[0]=";
    EXPECT_EQ(printed.find(tooMany) != std::string::npos, !c.dart) << printed;
  }
}

namespace
{
VyrQelTopVertex* SharedVertex(const VyrQelTopEdge* a, const VyrQelTopEdge* b)
{
  VyrQelTopVertex* ends[2][2] = {};
  a->GetCurrentVertices(ends[0][0], ends[0][1]);
  b->GetCurrentVertices(ends[1][0], ends[1][1]);
  for (VyrQelTopVertex* vertex : ends[0])
    if (vertex && (vertex == ends[1][0] || vertex == ends[1][1]))
      return vertex;
  return nullptr;
}

// Both ends on the bend's cylinder: the cut end of a bend piece.
bool OnTheBend(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* ends[2] = {};
  edge->GetCurrentVertices(ends[0], ends[1]);
  for (const VyrQelTopVertex* vertex : ends)
  {
    const VyrMathVector at = Coordinates(vertex);
    if (std::fabs(std::hypot(at[0] - kLeg1, at[2] - kRadius) - kRadius) > 1e-6)
      return false;
  }
  return true;
}
}  // namespace

// The dart's outline may start on a leg just after a cut and end on that cut: the first leg is
// then the one the outline starts with, its corner where the last cut meets the first leg, and its
// tip the first point.
TEST(Darts, AnOutlineStartingOnALegAfterACutHasThatLegFirst)
{
  const double centre = 0.5 * kWidth;
  DartedSheet sheet({centre});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  std::vector<VyrQelTopFace*> faces = sheet.DartFaces(centre);
  ASSERT_EQ(faces.size(), 2u);
  // This face order and this start of the first face's contour give such an outline.
  std::swap(faces[0], faces[1]);
  ASSERT_EQ(faces[0]->GetFirstContour()->ShiftComponents(1), 0);
  VyrQelTopFeature* work = sheet.WorkFeature(faces);
  VyrQelTopSkin skin(sheet.part.Algorithms(), 1);
  ASSERT_EQ(work->GetAllFaces(&skin), S_OK);
  const VyrQelTopWire* outline = skin.GetExternalContour();
  ASSERT_NE(outline, nullptr);
  const int n = outline->GetNbEdge();
  ASSERT_EQ(n, 6);
  std::vector<VyrQelTopEdge*> edges;
  for (int k = 0; k < n; ++k)
    edges.push_back(outline->GetEdge(k, nullptr));
  ASSERT_FALSE(OnTheBend(edges[0]));
  ASSERT_TRUE(OnTheBend(edges[n - 1]));

  work->AddContext(0x200);
  unsigned char valid = 0, close = 0, narrow = 0;
  std::uint32_t tags[4] = {};
  ASSERT_EQ(VyrQelTopFeatureDart::CheckDartValidity(work, 0.0, 0.0, 0.0, valid, close, narrow, tags), S_OK);
  ASSERT_EQ(valid, 1);
  // Legs of two edges: edges 0 and 1, then the cut 2, then the legs 3 and 4 and the cut 5. The
  // corners start the wires; the tips join the two edges of a leg.
  const std::array<std::array<int, 2>, 6> joints = {{{5, 0}, {1, 2}, {2, 3}, {4, 5}, {0, 1}, {3, 4}}};
  std::vector<VyrQelTopVertex*> at;
  for (const auto& [before, after] : joints)
  {
    at.push_back(SharedVertex(edges[before], edges[after]));
    ASSERT_NE(at.back(), nullptr);
  }
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(tags[k], at[k]->GetTag()) << "corner " << k;
  VyrQelList<VyrQelPointOnSupport> points;
  work->GetPoints(points);
  ASSERT_EQ(points.Size(), 4);
  EXPECT_LT((Coordinates(points[0]) - Coordinates(at[4])).Norm(), 0.05);
  EXPECT_LT((Coordinates(points[2]) - Coordinates(at[5])).Norm(), 0.05);
}

namespace
{
// The darts of the sheet recognised, and meshed by a dart rule; the rule set stays with the sheet.
struct MeshedDarts : DartedSheet
{
  // With `closeToFreeEdge` every dart found is marked as lying close to a free edge before the rule
  // gives it its decision.
  explicit MeshedDarts(const std::vector<double>& centres, const DartRanges& ranges = {},
                       bool closeToFreeEdge = false)
      : DartedSheet(centres)
  {
    if (FAILED(part.built))
      return;
    for (const double centre : centres)
      WorkFeature(DartFaces(centre));
    rules.Attach(new VyrQelRulesSet);
    AddDartRule(*rules, ranges);
    part.topology->SetRulesSet(rules.Get());
    VyrQelTopFeatureAlgorithms driver;
    if (SUCCEEDED(driver.Initialize(features, static_cast<std::uint32_t>(VyrQelTopFeatureRequest::Dart))) &&
        SUCCEEDED(driver.ComputeDarts()))
    {
      if (closeToFreeEdge)
        for (VyrQelTopFeatureDart* dart : Darts())
          dart->SetCloseToFreeEdge();
      processed = VyrQelTopFeatureServices::ProcessDarts(part.Algorithms());
    }
  }
  ~MeshedDarts()
  {
    if (part.topology)
      part.topology->SetRulesSet(nullptr);
  }

  std::vector<VyrQelTopFeatureDart*> Darts() const
  {
    std::vector<VyrQelTopFeatureDart*> darts;
    for (VyrQelTopFeature* dart = features->GetFirstFeature(VyrQelTopFeatureTypeDart); dart; dart = dart->GetNext())
      darts.push_back(static_cast<VyrQelTopFeatureDart*>(dart));
    return darts;
  }

  // The domain made of exactly the dart's faces, and the current edges of its one active contour.
  VyrQelTopDomain* DomainOf(const VyrQelTopFeature* dart) const
  {
    VyrQelTopSkin skin(part.Algorithms(), 1);
    dart->GetAllFaces(&skin);
    return VyrQelTopManagerServices::IdentifyDomain(part.Manager(), &skin.GetFaceList());
  }
  std::vector<VyrQelTopEdge*> ContourEdges(const VyrQelTopFeature* dart) const
  {
    std::vector<VyrQelTopEdge*> edges;
    VyrQelTopDomain* domain = DomainOf(dart);
    if (!domain)
      return edges;
    VyrQelListOfTopologicalObject contours;
    domain->GetActiveContours(contours);
    if (contours.Size() != 1)
      return edges;
    VyrQelListOfTopologicalObject current;
    static_cast<VyrQelTopContour*>(contours.GetAt(0))->GetCurrentEdges(3, current);
    for (VyrQelTopologicalObject* edge : current)
      edges.push_back(static_cast<VyrQelTopEdge*>(edge));
    return edges;
  }

  VyrQelRulesSet_var rules;
  HRESULT processed = E_FAIL;
};

int ConstrainedEdges(const std::vector<VyrQelTopEdge*>& edges)
{
  int count = 0;
  for (const VyrQelTopEdge* edge : edges)
    count += (edge->GetStatus() & kConstrained) ? 1 : 0;
  return count;
}
}  // namespace

// A dart rule takes the dart: the dart is its own domain, bounded by one contour whose edges are
// all constrained (each leg is one edge of the domain), and keeps the dimensions its rule was
// given: its length is the ridge's, from tip to tip.
TEST(DartMeshing, ADartRuleMakesTheDartItsOwnConstrainedDomain)
{
  MeshedDarts sheet({0.5 * kWidth});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.processed, S_OK);
  const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
  ASSERT_EQ(darts.size(), 1u);
  VyrQelTopDomain* domain = sheet.DomainOf(darts[0]);
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(darts[0]->GetTagDomain(), domain->GetTag());
  const std::vector<VyrQelTopEdge*> edges = sheet.ContourEdges(darts[0]);
  EXPECT_EQ(edges.size(), 4u);
  EXPECT_EQ(ConstrainedEdges(edges), static_cast<int>(edges.size()));

  double length[2];
  double width[2];
  double height[2];
  darts[0]->GetDimensions(length, width, height);
  const double ridge = std::sqrt(2.0) * (kRadius + kDartDepth);
  EXPECT_NEAR(length[0], ridge, 0.01 * ridge);
  EXPECT_NEAR(length[1], ridge, 0.01 * ridge);
  ExpectTopologySound(*sheet.part.Manager());
}

// A dart close to a free edge is still made its own domain by the rule, but unconstrained: its
// contour is not held, and it gets neither the domain's tag nor its dimensions.
TEST(DartMeshing, ADartCloseToAFreeEdgeIsItsOwnDomainWithoutConstraints)
{
  MeshedDarts sheet({0.5 * kWidth}, {}, true);
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.processed, S_OK);
  const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
  ASSERT_EQ(darts.size(), 1u);
  VyrQelTopDomain* domain = sheet.DomainOf(darts[0]);
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(darts[0]->GetTagDomain(), 0u);
  const std::vector<VyrQelTopEdge*> edges = sheet.ContourEdges(darts[0]);
  EXPECT_EQ(edges.size(), 4u);
  EXPECT_EQ(ConstrainedEdges(edges), 0);
  double length[2] = {-1.0, -1.0};
  double width[2] = {-1.0, -1.0};
  double height[2] = {-1.0, -1.0};
  darts[0]->GetDimensions(length, width, height);
  EXPECT_EQ(length[0], 0.0);
  EXPECT_EQ(length[1], 0.0);
  EXPECT_EQ(width[1], 0.0);
  ExpectTopologySound(*sheet.part.Manager());
}

// The dart's measures as built: 10 wide at the bend's lines and widest where its planes cut the bend
// half way round; its ridge stands at most as far from the bend's middle line as the ridge is from
// it; its length is the ridge's. A rule whose three ranges hold them takes the dart and the dart
// keeps them; a rule whose width range lies beyond the widest leaves it alone.
TEST(DartMeshing, ARuleTakesTheDartWhenItsThreeRangesHoldTheDartsMeasures)
{
  const double ridge = std::sqrt(2.0) * (kRadius + kDartDepth);
  const double widest = kDartWidth * (kDartDepth + (std::sqrt(2.0) - 1.0) * kRadius) / kDartDepth;
  const double tallest = (kDartDepth + (std::sqrt(2.0) - 1.0) * kRadius) / std::sqrt(2.0);
  struct Case
  {
    DartRanges ranges;  // width, height, length
    bool taken;
  };
  for (const Case& c : {Case{{{kDartWidth - 0.1, widest + 0.1}, {0.0, tallest}, {0.98 * ridge, 1.02 * ridge}}, true},
                        Case{{{widest + 1.0, 2.0 * widest}, {0.0, tallest}, {0.98 * ridge, 1.02 * ridge}}, false}})
  {
    SCOPED_TRACE(c.taken ? "ranges holding the dart" : "widths beyond the dart's");
    MeshedDarts sheet({0.5 * kWidth}, c.ranges);
    ASSERT_TRUE(SUCCEEDED(sheet.part.built));
    ASSERT_EQ(sheet.processed, S_OK);
    const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
    ASSERT_EQ(darts.size(), 1u);
    // The dart's own rule query finds the one dart rule, whose ranges hold the dart's measures or
    // not, as the meshing found.
    VyrQelList<VyrIQelRule> rules;
    ASSERT_EQ(darts[0]->GetRules(rules), S_OK);
    EXPECT_EQ(rules.Size(), 1);
    EXPECT_EQ(darts[0]->IsInScope(rules), c.taken ? 1 : 0);
    EXPECT_EQ(darts[0]->IsInScope(VyrQelList<VyrIQelRule>()), 0);
    double length[2] = {0.0, 0.0};
    double width[2] = {0.0, 0.0};
    double height[2] = {0.0, 0.0};
    darts[0]->GetDimensions(length, width, height);
    if (!c.taken)
    {
      EXPECT_EQ(darts[0]->GetTagDomain(), 0u);
      EXPECT_EQ(width[0], 0.0);
      continue;
    }
    VyrQelTopDomain* domain = sheet.DomainOf(darts[0]);
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(darts[0]->GetTagDomain(), domain->GetTag());
    for (int k = 0; k < 2; ++k)
    {
      EXPECT_NEAR(length[k], ridge, 0.01 * ridge);
      EXPECT_GE(width[k], kDartWidth - 0.05);
      EXPECT_LE(width[k], widest + 0.05);
      EXPECT_GT(height[k], 0.0);
      EXPECT_LE(height[k], tallest);
    }
  }
}

// Two darts whose corners are joined along both bend lines by edges shorter than half the topology
// size are too close: both lose the constraint of their contours, and one trace names the pair.
TEST(DartConstraints, OfTwoDartsTooCloseBothAreFreed)
{
  const double first = 14.0;
  const double second = first + kDartWidth + 3.0;  // 3 between their corners
  MeshedDarts sheet({first, second});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.processed, S_OK);
  const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
  ASSERT_EQ(darts.size(), 2u);
  std::vector<std::vector<VyrQelTopEdge*>> contours;
  for (const VyrQelTopFeatureDart* dart : darts)
  {
    contours.push_back(sheet.ContourEdges(dart));
    ASSERT_EQ(contours.back().size(), 4u);
    ASSERT_EQ(ConstrainedEdges(contours.back()), 4);
  }

  HRESULT result = E_FAIL;
  const std::string text = Captured(
      [&] { result = VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(sheet.part.Algorithms()); });
  ASSERT_EQ(result, S_OK);
  for (const std::vector<VyrQelTopEdge*>& contour : contours)
    EXPECT_EQ(ConstrainedEdges(contour), 0);
  const auto pair = [&darts](int one, int other) {
    return "ManageDartConstraintForMeshQuality: dart " + std::to_string(darts[one]->GetTag()) + " too close from dart " +
           std::to_string(darts[other]->GetTag());
  };
  EXPECT_TRUE(text.find(pair(0, 1)) != std::string::npos || text.find(pair(1, 0)) != std::string::npos) << text;
  EXPECT_EQ(text.find("too close", text.find("too close") + 1), std::string::npos) << text;
  EXPECT_EQ(text.find("too small"), std::string::npos);
  ExpectTopologySound(*sheet.part.Manager());
}

// The same two darts, the second marked close to a free edge: its corners count for nothing, so the
// short edges between the two join no corners of darts and both keep their constraints.
TEST(DartConstraints, ADartCloseToAFreeEdgeTakesNoPartInTheConflicts)
{
  const double first = 14.0;
  const double second = first + kDartWidth + 3.0;
  MeshedDarts sheet({first, second});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.processed, S_OK);
  const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
  ASSERT_EQ(darts.size(), 2u);
  darts[1]->SetCloseToFreeEdge();
  HRESULT result = E_FAIL;
  const std::string text = Captured([&] {
    result = VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(sheet.part.Algorithms());
  });
  ASSERT_EQ(result, S_OK);
  for (const VyrQelTopFeatureDart* dart : darts)
    EXPECT_EQ(ConstrainedEdges(sheet.ContourEdges(dart)), 4);
  EXPECT_EQ(text.find("ManageDartConstraintForMeshQuality"), std::string::npos) << text;
  ExpectTopologySound(*sheet.part.Manager());
}

// Darts far apart, or a single dart with long legs, are neither too close nor too small.
TEST(DartConstraints, DartsFarApartKeepTheirConstraints)
{
  MeshedDarts sheet({10.0, 30.0});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.processed, S_OK);
  const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
  ASSERT_EQ(darts.size(), 2u);
  const std::string text = Captured(
      [&] { EXPECT_EQ(VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(sheet.part.Algorithms()), S_OK); });
  for (const VyrQelTopFeatureDart* dart : darts)
    EXPECT_EQ(ConstrainedEdges(sheet.ContourEdges(dart)), 4);
  EXPECT_EQ(text.find("ManageDartConstraintForMeshQuality"), std::string::npos);
  EXPECT_EQ(VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(nullptr), E_FAIL);
}

namespace
{
// Runs the dart recognition rule on the sheet's rule set, as a build does after the features.
HRESULT RecognizeDarts(MeshedDarts& sheet)
{
  VyrIQelRule* rule = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeDart", rule)))
    return E_FAIL;
  sheet.rules->AddRule(rule);
  rule->Release();
  return rule->Execute(sheet.part.topology, static_cast<VyrQelRuleProcessPhase>(2));
}

std::vector<VyrQelGeometricFeature*> DartFeatures(VyrQelRulesSet& rules)
{
  VyrQelList<VyrQelGeometricFeature> registered;
  rules.GetGeometricFeatures(registered, VyrQelShapeDart);
  std::vector<VyrQelGeometricFeature*> features;
  for (VyrQelGeometricFeature* feature : registered)
    features.push_back(feature);
  return features;
}
}  // namespace

// The recognition rule hands the dart to the meshing rules: one dart feature on the dart's domain,
// carrying the dart's four vertices and its ridge as length, and a record of it in the topology. A
// second run adds nothing; with the engine's darts gone (a replay), the record alone gives the same
// feature back.
TEST(DartRule, TheRecognitionRuleHandsOutTheDartOnItsDomainAndAgainFromItsRecord)
{
  MeshedDarts sheet({0.5 * kWidth});
  ASSERT_TRUE(SUCCEEDED(sheet.part.built));
  ASSERT_EQ(sheet.processed, S_OK);
  const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
  ASSERT_EQ(darts.size(), 1u);
  const VyrQelTopDomain* domain = sheet.DomainOf(darts[0]);
  ASSERT_NE(domain, nullptr);
  std::vector<int> corners;
  for (int k = 0; k < darts[0]->GetNbVertices(); ++k)
    corners.push_back(static_cast<int>(darts[0]->GetTagVertices()[k]));
  ASSERT_EQ(corners.size(), 4u);
  ASSERT_TRUE(DartFeatures(*sheet.rules).empty());

  const auto expectDartFeature = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<VyrQelGeometricFeature*> features = DartFeatures(*sheet.rules);
    ASSERT_EQ(features.size(), 1u);
    VyrRawCollint supports;
    VyrRawCollint second;
    ASSERT_EQ(features[0]->GetSupports(supports, second, nullptr, 0), S_OK);
    ASSERT_EQ(supports.Size(), 1);
    EXPECT_EQ(supports[1], static_cast<int>(domain->GetTag()));
    EXPECT_EQ(second.Size(), 0);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint tags;
    ASSERT_EQ(features[0]->GetPoints(points, tags, 0), S_OK);
    EXPECT_EQ(points.Size(), 0);
    ASSERT_EQ(tags.Size(), 4);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(tags[k + 1], corners[k]);
    const double ridge = std::sqrt(2.0) * (kRadius + kDartDepth);
    double length[2] = {0.0, 0.0};
    ASSERT_EQ(features[0]->GetGeometricParameter(2, length), S_OK);
    EXPECT_NEAR(length[0], ridge, 0.01 * ridge);
    EXPECT_NEAR(length[1], ridge, 0.01 * ridge);
  };

  const std::uint32_t records = sheet.part.Manager()->GetOperatorManager()->GetRecordCount();
  EXPECT_EQ(RecognizeDarts(sheet), S_OK);
  expectDartFeature("from the engine's dart");
  EXPECT_EQ(sheet.part.Manager()->GetOperatorManager()->GetRecordCount(), records + 1);
  EXPECT_EQ(RecognizeDarts(sheet), S_OK);
  expectDartFeature("run twice");

  VyrQelTopFeature* engineDarts = sheet.features->GetFirstFeature(VyrQelTopFeatureTypeDart);
  sheet.features->DeleteAll(engineDarts);
  ASSERT_EQ(sheet.features->GetFirstFeature(VyrQelTopFeatureTypeDart), nullptr);
  sheet.rules.Attach(new VyrQelRulesSet);
  ASSERT_EQ(sheet.part.topology->SetRulesSet(sheet.rules.Get()), S_OK);
  EXPECT_EQ(RecognizeDarts(sheet), S_OK);
  expectDartFeature("from the record");
  EXPECT_EQ(sheet.part.Manager()->GetOperatorManager()->GetRecordCount(), records + 1);
  ExpectTopologySound(*sheet.part.Manager());
}

// On a replay (no dart of the engine) a dart record is rebuilt only when it names the dart's four
// vertices: one naming three of them gives no feature.
TEST(DartRule, AReplayedDartRecordNeedsItsFourVertices)
{
  for (const int named : {3, 4})
  {
    SCOPED_TRACE(named);
    MeshedDarts sheet({0.5 * kWidth});
    ASSERT_TRUE(SUCCEEDED(sheet.part.built));
    ASSERT_EQ(sheet.processed, S_OK);
    const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
    ASSERT_EQ(darts.size(), 1u);
    ASSERT_EQ(darts[0]->GetNbVertices(), 4);
    VyrRawCollint vertices;
    for (int k = 0; k < named; ++k)
      vertices.Append(static_cast<int>(darts[0]->GetTagVertices()[k]));
    VyrQelTopSkin skin(sheet.part.Algorithms(), 1);
    ASSERT_EQ(darts[0]->GetAllFaces(&skin), S_OK);
    ASSERT_NE(skin.GetListOfTopFaces(), nullptr);
    VyrRawCollint faces;
    for (const VyrQelTopologicalObject* face : *skin.GetListOfTopFaces())
      faces.Append(static_cast<int>(face->GetTag()));

    // The record a replay reads back; the engine's darts are gone.
    const double ranges[6] = {1.0, 100.0, 1.0, 100.0, 1.0, 500.0};
    const VyrRawCollint none;
    ASSERT_NE(sheet.part.Algorithms()->GetModifier()->CreateGeometricFeature(
                  VyrQelShapeDart, 3, ranges, &faces, &none, nullptr, nullptr, &vertices, nullptr, nullptr, nullptr,
                  nullptr),
              nullptr);
    VyrQelTopFeature* engineDarts = sheet.features->GetFirstFeature(VyrQelTopFeatureTypeDart);
    sheet.features->DeleteAll(engineDarts);
    ASSERT_EQ(sheet.features->GetFirstFeature(VyrQelTopFeatureTypeDart), nullptr);

    EXPECT_EQ(RecognizeDarts(sheet), S_OK);
    EXPECT_EQ(DartFeatures(*sheet.rules).size(), named == 4 ? 1u : 0u);
  }
}

// The side of a dart is smoothed at an end where its edges turn by more than a quarter turn within
// the given length (1 here): the curve leaves out the edges walked there. The outline of one sheet
// face runs along y = 0 from x = 0 to 10 (two edges, meeting at x = 5) between short end edges.
TEST(Darts, ASideIsSmoothedByLeavingOutTheEdgesThatTurnAtItsEnds)
{
  const double c30 = std::cos(M_PI / 6.0), s30 = std::sin(M_PI / 6.0);
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 2>> chain;  // the wire's vertices in order
    double curve;                              // the smoothed curve's length, 0 without one
  };
  const std::array<double, 2> q1 = {-0.2 * c30, -0.2 * s30};
  const std::array<double, 2> q0 = {q1[0] - 0.1, q1[1] - 0.2 * c30};
  const Case cases[] = {
      {"square hooks at both ends", {{0, 0.2}, {0, 0}, {5, 0}, {10, 0}, {10, 0.2}}, 10.0},
      {"square hook at the start", {{0, 0.2}, {0, 0}, {5, 0}, {10, 0}, {11, 0}}, 11.0},
      {"a turn of 30 degrees", {{-0.2 * c30, 0.2 * s30}, {0, 0}, {5, 0}, {10, 0}}, 0.0},
      {"two turns of 30 degrees", {q0, q1, {0, 0}, {5, 0}, {10, 0}}, 10.0},
      {"two turns of 30 degrees at the end",
       {{0, 0}, {5, 0}, {10, 0}, {10.0 - q1[0], -q1[1]}, {10.0 - q0[0], -q0[1]}},
       10.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::array<double, 3>> outline;
    for (const auto& p : c.chain)
      outline.push_back({p[0], p[1], 0.0});
    outline.push_back({c.chain.back()[0], 3.0, 0.0});
    outline.push_back({-1.0, 3.0, 0.0});
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets({outline}), 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    const auto edgeBetween = [&part](const std::array<double, 2>& a, const std::array<double, 2>& b) {
      const auto at = [](VyrQelTopVertex* vertex, const std::array<double, 2>& p) {
        const double* xyz = vertex->GetPointOnSupport()->GetCoordinates();
        return std::hypot(xyz[0] - p[0], xyz[1] - p[1]) < 1e-6;
      };
      for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (edge->IsActive() && start && end && ((at(start, a) && at(end, b)) || (at(start, b) && at(end, a))))
          return edge;
      }
      return static_cast<VyrQelTopEdge*>(nullptr);
    };
    VyrQelTopEdge* first = edgeBetween(c.chain[0], c.chain[1]);
    ASSERT_NE(first, nullptr);
    VyrQelTopWire wire(first, 8, 1);
    for (std::size_t k = 1; k + 1 < c.chain.size(); ++k)
    {
      VyrQelTopEdge* edge = edgeBetween(c.chain[k], c.chain[k + 1]);
      ASSERT_NE(edge, nullptr) << k;
      ASSERT_EQ(wire.AddEdge(edge, 0), VyrQelTopWire::Added) << k;
    }
    VyrQelTopVertex* start = nullptr;
    VyrQelTopEdge* startEdge = nullptr;
    VyrQelTopVertex* end = nullptr;
    VyrQelTopEdge* endEdge = nullptr;
    wire.GetExtremities(start, startEdge, end, endEdge);
    ASSERT_EQ(startEdge, first);

    VyrQelTessCurve* curve = nullptr;
    ASSERT_EQ(VyrQelTopFeatureDart::IsSmoothedWire(&wire, 1.0, curve), S_OK);
    EXPECT_EQ(curve != nullptr, c.curve > 0.0);
    if (curve)
    {
      EXPECT_NEAR(curve->GetLength(curve->GetNumberOfPoints() - 1), c.curve, 1e-6);
      curve->Release();
    }
  }
  VyrQelTessCurve* curve = nullptr;
  EXPECT_EQ(VyrQelTopFeatureDart::IsSmoothedWire(nullptr, 1.0, curve), E_INVALIDARG);
  EXPECT_EQ(curve, nullptr);
}

// A single dart whose own contour edges join two of its corners within the simplification size:
// the dart is too small only when it is marked narrow; then its contour loses its constraints and
// one trace says so. Unmarked, its own edges are no conflict and it keeps them.
TEST(DartConstraints, ADartIsTooSmallByItsOwnEdgesOnlyWhenNarrow)
{
  for (const bool narrow : {false, true})
  {
    SCOPED_TRACE(narrow ? "narrow" : "not narrow");
    MeshedDarts sheet({0.5 * kWidth});
    ASSERT_TRUE(SUCCEEDED(sheet.part.built));
    ASSERT_EQ(sheet.processed, S_OK);
    const std::vector<VyrQelTopFeatureDart*> darts = sheet.Darts();
    ASSERT_EQ(darts.size(), 1u);
    const std::vector<VyrQelTopEdge*> contour = sheet.ContourEdges(darts[0]);
    ASSERT_EQ(ConstrainedEdges(contour), 4);
    sheet.part.Manager()->GetMeshSpecs()->SetDebugSimplificationSize(2.0 * kDartWidth);
    if (narrow)
      darts[0]->SetNarrowDart();
    HRESULT result = E_FAIL;
    const std::string text = Captured(
        [&] { result = VyrQelTopAreaManagerSimplification::ManageDartConstraintForMeshQuality(sheet.part.Algorithms()); });
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(ConstrainedEdges(contour), narrow ? 0 : 4);
    const std::string small =
        "ManageDartConstraintForMeshQuality: dart " + std::to_string(darts[0]->GetTag()) + " too small \n";
    EXPECT_EQ(text.find(small) != std::string::npos, narrow) << text;
    EXPECT_EQ(text.find("too close"), std::string::npos) << text;
    ExpectTopologySound(*sheet.part.Manager());
  }
}
