// The fillet-rib rule manager on small domains: each shape it recognises gets the feature that says
// how it is meshed (corners for rectangles and annuli, split points, curves and an internal point
// for triangles and lenses, the width alone for undefined domains), and the width is the domain's.
#include "BuiltTopology.h"
#include "RecordingVisu.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelTopRuleRecognizeFilletRib.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnContour.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireOnContour.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTestDevLog.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;

// The first active domain whose face is curved, else the first active domain.
VyrQelTopDomain* RibDomain(VyrQelTopManager& manager)
{
  VyrQelTopDomain* first = nullptr;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->IsActive())
      continue;
    if (!first)
      first = domain;
    const VyrQelTopFace* face = domain->GetIemeFace(0);
    if (face && !face->IsPlane(0.001))
      return domain;
  }
  return first;
}

// What the services path makes of one domain.
struct RibFeature
{
  VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
  int features = 0;
  int pairs = 0;
  double width[2] = {0.0, 0.0};
  int pointTags = 0;
  int vertexTags = 0;
  int points = 0;
  int curves = 0;
  int supports = 0;
  unsigned firstSupport = 0;
};

RibFeature Describe(VyrTestBuiltTopology& part, VyrQelTopDomain* domain, unsigned char splitAllowed)
{
  RibFeature described;
  VyrQelTopFilletRibRuleManager ribs(&part.topology);
  VyrQelListOfTopologicalObject domains;
  domains.Append(domain);
  EXPECT_EQ(ribs.Init(VyrQelShapeFillet, &domains, splitAllowed), S_OK);
  ribs.Reset(domain);
  VyrQelList<VyrQelGeometricFeature> features;
  EXPECT_EQ(ribs.CreateGeometricalFeatures(features, VyrQelShapeFillet), S_OK);
  described.shape = ribs.GetShapeId();
  described.features = features.Size();
  if (VyrQelGeometricFeature* feature = features[0])
  {
    EXPECT_EQ(feature->GetShape(), VyrQelShapeFillet);
    described.pairs = feature->GetNumberOfGeometricParameters();
    feature->GetGeometricParameter(0, described.width);
    VyrListPtr<VyrQelPointOnSupport> points;
    VyrRawCollint tags;
    feature->GetPoints(points, tags, 0);
    described.points = points.Size();
    described.pointTags = tags.Size();
    for (int i = 1; i <= tags.Size(); ++i)
      if (VyrQelTopologicalObject* object = part.Manager().GetObjectFromStreamNumber(static_cast<unsigned>(tags[i]));
          object && object->GetDimension() == VyrQelTopologicalDimension::Vertex)
        ++described.vertexTags;
    VyrListPtr<VyrBaseUnknown> curves;
    VyrRawCollint curveTags;
    feature->GetCurves(curves, curveTags);
    described.curves = curves.Size();
    VyrRawCollint supports;
    VyrRawCollint second;
    feature->GetSupports(supports, second, nullptr, 0);
    described.supports = supports.Size();
    described.firstSupport = supports.Size() > 0 ? static_cast<unsigned>(supports[1]) : 0u;
  }
  for (VyrQelGeometricFeature* feature : features)
    if (feature)
      feature->Release();
  return described;
}

struct ShapeCase
{
  const char* name;
  std::function<VyrBody_var()> body;
  unsigned char splitAllowed;
  VyrQelFilletShapeId shape;
  int pointTags;     // the feature's point tags
  int vertexTags;    // of which on vertices
  int curves;        // split curves
  double minWidth;   // the width pair (w, w) lies in [minWidth, maxWidth]; -1 for none
  double maxWidth;
};
}  // namespace

TEST(FilletRibShapes, EachShapeGetsItsFeature)
{
  const double r = 5.0;
  const ShapeCase cases[] = {
      // Four right angles: the corners, the first two bounding a lateral side; the width across.
      {"rectangle", [] { return VyrBodyBuilder::Rectangle(40.0, 10.0); }, 1, VyrQelFilletShapeRectangle, 4, 4, 0,
       9.9, 10.1},
      // A rib whose top is a half round between two walls: its width lies between the chord 2r
      // and the arc pi r.
      {"half round", [r] { return VyrBodyBuilder::RoundedRib(20.0, 40.0, r); }, 1, VyrQelFilletShapeRectangle, 4, 4,
       0, 2.0 * r - 0.01, std::numbers::pi * r + 0.01},
      // A half round shorter than its arc: the arcs are the longest sides, but the paths between them
      // run along the fillet, so the sides switch and the width is measured across the round.
      {"short half round", [r] { return VyrBodyBuilder::RoundedRib(20.0, 5.0, 2.0 * r); }, 1,
       VyrQelFilletShapeRectangle, 4, 4, 0, 4.0 * r - 0.01, 2.0 * std::numbers::pi * r + 0.01},
      // Two smooth contours: no corner, one tag 0; the width is the ring's.
      {"annulus", [] { return VyrBodyBuilder::Annulus(20.0, 10.0); }, 1, VyrQelFilletShapeAnnulus, 1, 0, 0, 9.9,
       10.1},
      // A thin triangle of tip 8.6 degrees and a lateral side of 6: split once near the tip, the
      // split curve's ends and the lateral side's two vertices.
      {"triangle", [] { return VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}); },
       1, VyrQelFilletShapeTriangle, 4, 2, 1, 0.01, 6.0},
      // Two arcs meeting at two tips of 45 degrees: split near each tip.
      {"lens", [] { return VyrBodyBuilder::Lens(30.0, 6.0); }, 1, VyrQelFilletShapeLens, 4, 0, 2, 0.01, 6.0},
      // Without splitting, a triangle is undefined: no points, no curves, no width.
      {"triangle unsplit",
       [] { return VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}); }, 0,
       VyrQelFilletShapeUndefined, 0, 0, 0, -1.0, -1.0},
  };
  for (const ShapeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(c.body(), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    const RibFeature feature = Describe(part, domain, c.splitAllowed);
    EXPECT_EQ(feature.shape, c.shape);
    ASSERT_EQ(feature.features, 1);
    EXPECT_EQ(feature.pairs, 3);
    EXPECT_EQ(feature.width[0], feature.width[1]);
    if (c.minWidth < 0.0)
      EXPECT_EQ(feature.width[0], -1.0);
    else
    {
      EXPECT_GE(feature.width[0], c.minWidth);
      EXPECT_LE(feature.width[0], c.maxWidth);
    }
    EXPECT_EQ(feature.pointTags, c.pointTags);
    EXPECT_EQ(feature.vertexTags, c.vertexTags);
    EXPECT_EQ(feature.curves, c.curves);
    // The services feature is supported by the domain alone.
    EXPECT_EQ(feature.supports, 1);
    EXPECT_EQ(feature.firstSupport, domain->GetTag());
    EXPECT_TRUE(TopologyIsSound(part.Manager()));
  }
}

// A lens tells the part between its two splits by an internal point: the middle of a path beyond
// the split near its second end. With a small minimum size that point lies inside the lens, between
// its tips. With the minimum size as large as the mesh size every path near the second end comes
// too close to a tip, the split snaps onto the farthest candidate and no path lies beyond it: the
// lens has no internal point and falls back to the undefined feature, with the width it measured.
TEST(FilletRibShapes, ALensWithoutAPathBeyondItsSecondSplitIsUndefined)
{
  const double chord = 30.0;
  const struct
  {
    const char* name;
    double minimum;
    VyrQelFilletShapeId shape;
  } cases[] = {{"small minimum size", 0.1 * kMeshSize, VyrQelFilletShapeLens},
               {"minimum size of the mesh size", kMeshSize, VyrQelFilletShapeUndefined}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(VyrBodyBuilder::Lens(chord, 6.0), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    part.Manager().GetMeshSpecs()->SetMeshSizes(kMeshSize, c.minimum, 1.5 * kMeshSize);
    VyrQelTopDomain* domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    VyrQelTopFilletRibRuleManager ribs(&part.topology);
    VyrQelListOfTopologicalObject domains;
    domains.Append(domain);
    ASSERT_EQ(ribs.Init(VyrQelShapeFillet, &domains, 1), S_OK);
    ribs.Reset(domain);
    VyrQelList<VyrQelGeometricFeature> features;
    ASSERT_EQ(ribs.CreateGeometricalFeatures(features, VyrQelShapeFillet), S_OK);
    ASSERT_EQ(features.Size(), 1);
    EXPECT_EQ(ribs.GetShapeId(), c.shape);
    VyrQelGeometricFeature* feature = features[0];
    ASSERT_NE(feature, nullptr);
    double width[2] = {0.0, 0.0};
    feature->GetGeometricParameter(0, width);
    EXPECT_GT(width[0], 0.0);
    VyrRawCollint supports;
    VyrRawCollint second;
    double internal[3] = {0.0, 0.0, 0.0};
    feature->GetSupports(supports, second, internal, 0);
    EXPECT_EQ(feature->HasSupportValues(), c.shape == VyrQelFilletShapeLens);
    if (ribs.GetShapeId() == VyrQelFilletShapeLens)
    {
      // Inside the lens: between its tips at x = 0 and x = chord, within its half gap of the axis.
      EXPECT_GT(internal[0], 0.1 * kMeshSize);
      EXPECT_LT(internal[0], chord - 0.1 * kMeshSize);
      EXPECT_LT(std::fabs(internal[1]), 3.0);
    }
    feature->Release();
    EXPECT_TRUE(TopologyIsSound(part.Manager()));
  }
}

// Without characteristic points a rectangle is told from its corner angles alone: four corners that
// are not too sharp, and any further ones flat (the fifth at least 135 degrees), at most eight.
TEST(FilletRibShapes, ARectangleWithoutCharacteristicPointsNeedsItsFurtherCornersFlat)
{
  struct QuadCase
  {
    const char* name;
    std::vector<std::array<double, 3>> corners;
    int angles;  // corners of the contour
    bool rectangle;
  };
  // A roof over a 40 x 10 rectangle whose ridge turns by 180 - 2 a: 150 degrees for a = 15, 120 for 30.
  const auto roof = [](double a) {
    const double rise = 20.0 * std::tan(a * std::numbers::pi / 180.0);
    return std::vector<std::array<double, 3>>{{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 10.0, 0.0}, {20.0, 10.0 + rise, 0.0},
                                     {0.0, 10.0, 0.0}};
  };
  const QuadCase cases[] = {
      {"rectangle", {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 10.0, 0.0}, {0.0, 10.0, 0.0}}, 4, true},
      {"ridge of 150 degrees", roof(15.0), 5, true},
      {"ridge of 120 degrees", roof(30.0), 5, false},
      {"kite of 14 degrees", {{0.0, 0.0, 0.0}, {40.0, -5.0, 0.0}, {45.0, 0.0, 0.0}, {40.0, 5.0, 0.0}}, 4, false},
      {"nine corners",
       {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 10.0, 0.0}, {33.0, 10.4, 0.0}, {26.0, 10.6, 0.0}, {20.0, 10.7, 0.0},
        {14.0, 10.6, 0.0}, {7.0, 10.4, 0.0}, {0.0, 10.0, 0.0}},
       9, false},
  };
  for (const QuadCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(VyrBodyBuilder::PolygonSheet(c.corners), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = part.Manager().GetFirstDomain();
    ASSERT_NE(domain, nullptr);
    VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
    ASSERT_NE(contour, nullptr);
    VyrQelMapOfObject angles;
    ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, 0.5, angles), S_OK);
    EXPECT_EQ(angles.GetCount(), c.angles);
    EXPECT_EQ(VyrQelTopFilletRibRuleManager::RecognizeFilletRibQuadrangle(&part.algorithms, 1, contour, kMeshSize,
                                                                           0.1 * kMeshSize, angles, 0),
              c.rectangle);
    // The angles are left as they were: none is added without characteristic points.
    EXPECT_EQ(angles.GetCount(), c.angles);
    VyrQelTopFilletRibRuleManager::ReleaseCorners(angles);
  }
}

// "VyrQelFilletSpecNoSplitAuto" forbids splitting whatever the caller allows: the thin triangle,
// split when allowed above, gets the undefined feature. The switch is read once per process, so
// the description runs in a process of its own, which exits 0 when the feature is as expected;
// the part is gone before the exit, so that the leak checker finds nothing held.
namespace
{
int DescribeTheThinTriangleWithoutSplitting()
{
  setenv("VyrQelFilletSpecNoSplitAuto", "1", 1);
  VyrTestBuiltTopology part(VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}),
                            kMeshSize);
  VyrQelTopDomain* domain = part.built == S_OK ? RibDomain(part.Manager()) : nullptr;
  if (!domain)
    return 2;
  const RibFeature feature = Describe(part, domain, /*splitAllowed=*/1);
  const bool undefined = feature.shape == VyrQelFilletShapeUndefined && feature.features == 1 &&
                         feature.width[0] == -1.0 && feature.width[1] == -1.0 && feature.pointTags == 0 &&
                         feature.curves == 0;
  return undefined ? 0 : 1;
}
}  // namespace

TEST(FilletRibShapes, TheNoSplitSwitchLeavesATriangleUndefined)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(DescribeTheThinTriangleWithoutSplitting()), testing::ExitedWithCode(0), "");
}

TEST(FilletRibShapes, CornersAreSortedSharpestFirstAndNeverUnmeasured)
{
  // A square with a vertex in the middle of two sides: four corners of 90 degrees and two flat
  // ones of 180, every one measured.
  VyrTestBuiltTopology part(SquareWithMidSideVertices(), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  VyrQelMapOfObject corners;
  ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(domain->HasMonoContourActive(), 1.0, corners), S_OK);
  ASSERT_EQ(corners.GetCount(), 6);
  double previous = -1.0;
  for (int i = 0; i < corners.GetCount(); ++i)
  {
    const void* key = nullptr;
    double angle = -1.0;
    ASSERT_TRUE(corners.GetElement(i, key, angle));
    EXPECT_GE(angle, previous);
    EXPECT_GE(angle, 0.0);
    EXPECT_NEAR(angle, i < 4 ? 90.0 : 180.0, 1.0);
    ASSERT_NE(static_cast<const VyrQelTopPositionOnEdge*>(key)->GetVertex(), nullptr);
    previous = angle;
  }
  VyrQelTopFilletRibRuleManager::ReleaseCorners(corners);
  EXPECT_EQ(corners.GetCount(), 0);

  EXPECT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(nullptr, 1.0, corners), E_INVALIDARG);
}

TEST(FilletRibShapes, InitRefusesATopologyWithoutSizes)
{
  VyrQelTopFilletRibRuleManager unbound(nullptr);
  EXPECT_EQ(unbound.Init(VyrQelShapeFilletRib, nullptr, 1), E_FAIL);
  EXPECT_EQ(unbound.AddRules(0), -1);
  EXPECT_STREQ(unbound.GetShapeName(), "UndefinedShape");
  unbound.Reset(nullptr);
  EXPECT_EQ(unbound.GetShapeId(), VyrQelFilletShapeUndefined);
}

namespace
{
// A fillet-rib meshing rule of the given width and radius ranges and number of layers.
void AddRibRule(VyrQelRulesSet& rules, const double width[2], const double radius[2], int layers)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStFilletRibRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(VyrQelShapeFilletRib);
  const unsigned char both[2] = {1, 1};
  selection->SetParameterRange(0, both, width);
  selection->SetParameterRange(1, both, radius);
  rule->SetSelection(selection.Get());
  rule->SetParameter("NbLayers", 1, &layers);
  rules.AddRule(rule);
  rule->Release();
}
}  // namespace

// The fillet-rib rules of the rule set become the manager's ranges in rule order, with their width
// and radius ranges as they stand; a number of layers below 1 is kept as its opposite and flagged.
// A second reading appends the rules once more.
TEST(FilletRibShapes, TheRibRulesBecomeRangesWithTheirLayers)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::Rectangle(40.0, 10.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  part.topology.rules = rules.Get();
  VyrQelTopFilletRibRuleManager ribs(&part.topology);
  ASSERT_EQ(ribs.Init(VyrQelShapeFilletRib, nullptr, 1), S_OK);
  EXPECT_EQ(ribs.AddRules(0), 0);

  struct RibRule
  {
    double width[2];
    double radius[2];
    int layers;
    int kept;
    std::uint8_t negated;
  };
  const RibRule made[] = {
      {{2.0, 8.0}, {0.5, 3.0}, 4, 4, 0},
      {{8.0, 12.0}, {1.0, 5.0}, 0, 0, 1},
      {{12.0, 20.0}, {2.0, 6.0}, -3, 3, 1},
  };
  for (const RibRule& rule : made)
    AddRibRule(*rules, rule.width, rule.radius, rule.layers);
  ASSERT_EQ(ribs.AddRules(0), 3);
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    const VyrQelTopFilletRibRuleRange* range = ribs.GetRule(i);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->WidthMin, made[i].width[0]);
    EXPECT_EQ(range->WidthMax, made[i].width[1]);
    EXPECT_EQ(range->RadiusMin, made[i].radius[0]);
    EXPECT_EQ(range->RadiusMax, made[i].radius[1]);
    EXPECT_EQ(range->NbLayers, made[i].kept);
    EXPECT_EQ(range->Negated, made[i].negated);
  }
  EXPECT_EQ(ribs.GetRule(3), nullptr);
  EXPECT_EQ(ribs.AddRules(0), 6);
  EXPECT_EQ(ribs.GetNbFilletRules(), 6);
  part.topology.rules = nullptr;
}

namespace
{
// A flat horseshoe band between a half circle of radius 20 and one of radius 14, bulging out to 18
// at the pinch angle (and back to 14 thirty degrees either side of it) so that its two long sides
// come within 2 of each other there; its ends are 6 long. Every length is multiplied by scale.
VyrBody_var PinchedHorseshoe(double scale = 1.0, double pinchAngle = 0.5 * std::numbers::pi)
{
  constexpr int kSegments = 24;
  std::vector<std::array<double, 3>> corners;
  for (int i = 0; i <= kSegments; ++i)
  {
    const double angle = std::numbers::pi * i / kSegments;
    corners.push_back({scale * 20.0 * std::cos(angle), scale * 20.0 * std::sin(angle), 0.0});
  }
  for (int i = kSegments; i >= 0; --i)
  {
    const double angle = std::numbers::pi * i / kSegments;
    const double bump = std::max(0.0, 1.0 - std::abs(angle - pinchAngle) / (std::numbers::pi / 6.0));
    const double radius = scale * (14.0 + 4.0 * bump);
    corners.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return VyrBodyBuilder::PolygonSheet(corners);
}

// The manager bound to one domain of a built part with a rule set, and the domain's configuration.
struct RibSetup
{
  // With another domain, the rib has both and works on the first.
  RibSetup(VyrTestBuiltTopology& part, VyrQelTopDomain* domain, VyrQelTopDomain* other = nullptr)
      : ribs(&part.topology)
  {
    rules.Attach(new VyrQelRulesSet());
    part.topology.rules = rules.Get();
    domains.Append(domain);
    if (other)
      domains.Append(other);
    initialized = ribs.Init(VyrQelShapeFillet, &domains, 1);
    ribs.Reset(domain);
  }
  // The shape the rib recognises on its sides, at a tenth of the mesh size.
  auto IdentifySides(double meshSize, unsigned char& switchAllowed)
  {
    return ribs.IdentifyShapeSides(0.1 * meshSize, sides, main[0], main[1], lateral[0], lateral[1], switchAllowed,
                                   count, corners);
  }
  ~RibSetup() { Clear(); }
  void Clear()
  {
    for (VyrQelTopWireOnContour*& side : sides)
    {
      delete side;
      side = nullptr;
    }
    for (VyrQelTopPositionOnContour*& corner : corners)
    {
      delete corner;
      corner = nullptr;
    }
  }
  // The tri-tangent creator on the configuration, as the recognition asks it: the shape it gives and
  // the width it measures.
  HRESULT CreateTriTangent(double& width, VyrQelFilletShapeId& shape)
  {
    width = 0.0;
    shape = VyrQelFilletShapeUndefined;
    VyrQelGeometricFeature* feature = nullptr;
    return ribs.CreateGeometricalFeatureForUnrecognizedTriTangentDomain(
        nullptr, VyrQelShapeFilletRib, sides, main, lateral, count, corners, width, feature, shape, 1);
  }
  // The features of the rule set: their count, and for each its curves and point tags.
  std::vector<std::pair<int, int>> Features() const
  {
    std::vector<std::pair<int, int>> found;
    VyrQelList<VyrQelGeometricFeature> features;
    rules->GetGeometricFeatures(features, VyrQelShapeFilletRib);
    for (VyrQelGeometricFeature* feature : features)
    {
      VyrListPtr<VyrBaseUnknown> curves;
      VyrRawCollint curveTags;
      feature->GetCurves(curves, curveTags);
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint tags;
      feature->GetPoints(points, tags, 0);
      found.emplace_back(curves.Size(), tags.Size());
    }
    return found;
  }

  VyrQelRulesSet_var rules;
  VyrQelListOfTopologicalObject domains;
  VyrQelTopFilletRibRuleManager ribs;
  HRESULT initialized = E_FAIL;
  VyrQelTopFilletRibRuleManager::Sides sides = {nullptr, nullptr, nullptr, nullptr};
  VyrQelTopFilletRibRuleManager::Corners corners = {nullptr, nullptr, nullptr, nullptr};
  int main[2] = {-1, -1};
  int lateral[2] = {-1, -1};
  int count = 0;
};
}  // namespace

TEST(FilletRibShapes, APinchedRectangleIsCutIntoTwoArms)
{
  struct Case
  {
    const char* name;
    double scale;
    double pinchAngle;
  };
  const Case cases[] = {
      {"pinched at its top", 1.0, 0.5 * std::numbers::pi},
      // The band at 0.07 of its size, pinched 0.74 from the end of its outer side: the cut of that
      // arm, 1.6 minimum sizes (0.8) before the pinch, starts at the end of the side.
      {"pinched near an end", 0.07, std::numbers::pi / 6.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(PinchedHorseshoe(c.scale, c.pinchAngle), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    RibSetup setup(part, domain);
    ASSERT_EQ(setup.initialized, S_OK);
    unsigned char switchAllowed = 0;
    ASSERT_EQ(setup.IdentifySides(kMeshSize, switchAllowed),
              VyrQelFilletShapeRectangle);
    ASSERT_EQ(setup.ribs.InitializeConfiguration(setup.sides, setup.main[0], setup.main[1]), S_OK);
    EXPECT_FALSE(setup.ribs.IsNeedToSwitchSides(switchAllowed));  // a flat band: no fillet to run along

    VyrQelHashPTab biTangent(8, 8);
    unsigned char uShaped = 0;
    EXPECT_EQ(setup.ribs.UShapeDetection(setup.sides, setup.main, setup.lateral, biTangent, uShaped), S_FALSE);
    biTangent.FindOrAdd(domain);
    ASSERT_EQ(setup.ribs.UShapeDetection(setup.sides, setup.main, setup.lateral, biTangent, uShaped), S_OK);
    ASSERT_EQ(uShaped, 1);

    double width = 0.0;
    VyrQelGeometricFeature* feature = nullptr;
    EXPECT_EQ(setup.ribs.CreateGeometricalFeatureForUShapedDomain(nullptr, VyrQelShapeFilletRib, setup.sides,
                                                                  setup.main, setup.lateral, setup.count,
                                                                  setup.corners, width, feature, 1),
              S_OK);
    EXPECT_EQ(feature, nullptr);           // the rule set holds them
    EXPECT_GT(width, 2.0 * c.scale);       // the band is 6 wide but for its pinch
    EXPECT_LT(width, 6.0 * c.scale);
    // One feature an arm, each with its split curve, the cut's two ends and the arm's end vertices.
    const std::vector<std::pair<int, int>> arms = setup.Features();
    ASSERT_EQ(arms.size(), 2u);
    for (const auto& [curves, tags] : arms)
    {
      EXPECT_EQ(curves, 1);
      EXPECT_EQ(tags, 4);
    }
    EXPECT_TRUE(TopologyIsSound(part.Manager()));
  }
}

TEST(FilletRibShapes, ATriTangentDomainTakesItsShapeFromItsCornersAndItsCutsFromItsAxis)
{
  struct Case
  {
    const char* name;
    std::function<VyrBody_var()> body;
    VyrQelFilletShapeId shape;
    int curves;
  };
  const Case cases[] = {
      // Two sharp corners and no other below 105 degrees: a lens, cut near both tips.
      {"lens", [] { return VyrBodyBuilder::Lens(30.0, 6.0); }, VyrQelFilletShapeLens, 2},
      // One further corner below 105 degrees: a triangle.
      {"triangle", [] { return VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}); },
       VyrQelFilletShapeTriangle, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(c.body(), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    RibSetup setup(part, domain);
    ASSERT_EQ(setup.initialized, S_OK);
    double width = 0.0;
    VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
    EXPECT_EQ(setup.CreateTriTangent(width, shape), S_OK);
    EXPECT_EQ(shape, c.shape);
    EXPECT_EQ(setup.ribs.GetShapeId(), c.shape);
    EXPECT_GT(width, 0.0);
    const std::vector<std::pair<int, int>> features = setup.Features();
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].first, c.curves);
    EXPECT_EQ(features[0].second, 2 * c.curves);
    EXPECT_TRUE(TopologyIsSound(part.Manager()));
  }
}

TEST(FilletRibShapes, ATriTangentDomainNeedsASharpCornerForARectangleAndAShortLateralSideForATriangle)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    HRESULT result;
    VyrQelFilletShapeId shape;
  };
  const Case cases[] = {
      // A kite of corners 56, 101, 101.5 and 101 degrees: four below 105 make a rectangle, cut at its
      // one corner below 60.
      {"kite", VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {26.488, -14.084, 0.0}, {38.0, 0.0, 0.0}, {26.488, 14.084, 0.0}}),
       S_OK, VyrQelFilletShapeRectangle},
      // Four right corners: a rectangle with no sharp corner to split at.
      {"plate", VyrBodyBuilder::Rectangle(40.0, 10.0), E_FAIL, VyrQelFilletShapeRectangle},
      // Five right corners: more than a rectangle.
      {"L", VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 8.0, 0.0}, {8.0, 8.0, 0.0},
                                          {8.0, 40.0, 0.0}, {0.0, 40.0, 0.0}}),
       E_FAIL, VyrQelFilletShapeUndefined},
      // A triangle whose lateral side, 60 long, exceeds ten mesh sizes.
      {"wide triangle", VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {200.0, -30.0, 0.0}, {200.0, 30.0, 0.0}}),
       E_FAIL, VyrQelFilletShapeTriangle},
      // The same triangle with a lateral side of 40 is split.
      {"narrow triangle", VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {200.0, -20.0, 0.0}, {200.0, 20.0, 0.0}}),
       S_OK, VyrQelFilletShapeTriangle},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(c.body, kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    RibSetup setup(part, domain);
    ASSERT_EQ(setup.initialized, S_OK);
    double width = 0.0;
    VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
    EXPECT_EQ(setup.CreateTriTangent(width, shape), c.result);
    EXPECT_EQ(setup.ribs.GetShapeId(), c.shape);
    const std::vector<std::pair<int, int>> features = setup.Features();
    if (c.result == S_OK && c.shape == VyrQelFilletShapeTriangle)
    {
      // A cut near each end of the medial axis: two curves and their ends.
      EXPECT_EQ(shape, c.shape);
      ASSERT_EQ(features.size(), 1u);
      EXPECT_EQ(features[0].first, 2);
      EXPECT_EQ(features[0].second, 4);
    }
    else if (c.result == S_OK)
    {
      EXPECT_EQ(shape, c.shape);
      EXPECT_GT(width, 0.0);
      // One split curve, its two ends and the two vertices of the lateral side; the curve crosses
      // within a mesh size of the sharp tip at the origin, not halfway along the kite.
      ASSERT_EQ(features.size(), 1u);
      EXPECT_EQ(features[0].first, 1);
      EXPECT_EQ(features[0].second, 4);
      VyrQelList<VyrQelGeometricFeature> made;
      setup.rules->GetGeometricFeatures(made, VyrQelShapeFilletRib);
      ASSERT_EQ(made.Size(), 1);
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint tags;
      made[0]->GetPoints(points, tags, 0);
      ASSERT_EQ(points.Size(), 4);
      for (int i = 0; i < 2; ++i)
      {
        const double* xyz = points[i + 1]->GetCoordinates();
        EXPECT_LT(std::hypot(xyz[0], xyz[1]), kMeshSize) << "end " << i;
      }
    }
    else
      EXPECT_TRUE(features.empty());
    EXPECT_TRUE(TopologyIsSound(part.Manager()));
  }
}

TEST(FilletRibShapes, ARingWithAHoleSpecOnAFreeBorderIsNoAnnulus)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::Annulus(20.0, 10.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  VyrQelTopWireOnContour* sides[2] = {nullptr, nullptr};
  const auto recognised = [&] {
    const bool found = VyrQelTopFilletRibRuleManager::RecognizeAnnulus(domain, kMeshSize, sides);
    EXPECT_EQ(sides[0] != nullptr && sides[1] != nullptr, found);
    for (VyrQelTopWireOnContour*& side : sides)
    {
      delete side;
      side = nullptr;
    }
    return found;
  };
  ASSERT_TRUE(recognised());

  // A hole spec on the inner circle, which is a free border of the ring.
  VyrQelTopEdge* edge = nullptr;
  VyrQelListOfTopologicalObject edges;
  domain->GetEdges(edges, 0, 0);
  for (int i = 0; i < edges.Size() && !edge; ++i)
  {
    auto* candidate = static_cast<VyrQelTopEdge*>(edges.GetFastAt(i));
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    candidate->GetCurrentVertices(from, to);
    double p[3] = {0.0, 0.0, 0.0};
    if (from)
      from->GetCoor(p);
    if (from && std::hypot(p[0], p[1]) < 15.0)
      edge = candidate;
  }
  ASSERT_NE(edge, nullptr);
  constexpr int kFreeBorder = 0x803;
  ASSERT_EQ(edge->GetStatus() & kFreeBorder, kFreeBorder);
  VyrTestStudio studio;
  VyrQelExtIStPartition1D* partition = studio.AddLinePartition(edge->GetTag());
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[edge->GetTag()] = partition;
  part.Manager().SetPartitionManager(partitions);
  partitions->Release();
  VyrIQelStSpec* spec = VyrTestActiveSpecOn(studio.studio, partition, "VyrQelStudioHoleSpec");
  ASSERT_NE(spec, nullptr);
  EXPECT_FALSE(recognised());

  // The same spec on a border that is not free leaves the ring an annulus.
  const int status = edge->GetStatus();
  edge->SetNotFlag(0x800);
  EXPECT_TRUE(recognised());
  edge->SetStatus(status);
  part.Manager().SetPartitionManager(nullptr);
  spec->Release();
  EXPECT_TRUE(recognised());
}

TEST(FilletRibShapes, ATriangleTakesTheSideItSharesWithItsRibAsItsLateralSide)
{
  // A thin triangle of sides 40.1, 7 and 40.2 whose longest side borders a second face of the rib,
  // drawn both ways round so that the contour meets its sides in either order.
  const std::vector<std::array<double, 3>> triangle = {{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 4.0, 0.0}};
  const std::vector<std::array<double, 3>> beside = {{0.0, 0.0, 0.0}, {40.0, 4.0, 0.0}, {40.0, 12.0, 0.0}, {0.0, 12.0, 0.0}};
  std::set<int> switchesSeen;
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed ? "reversed" : "as drawn");
    const auto drawn = [&](std::vector<std::array<double, 3>> corners) {
      if (reversed)
        std::reverse(corners.begin(), corners.end());
      return corners;
    };
    VyrTestBuiltTopology part(VyrBodyBuilder::PolygonSheets({drawn(triangle), drawn(beside)}), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* tip = nullptr;
    VyrQelTopDomain* other = nullptr;
    for (VyrQelTopDomain* domain = part.Manager().GetFirstDomain(); domain;
         domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
      if (VyrQelTopDomainContour* contour = domain->HasMonoContourActive(); contour && domain->IsActive())
        (contour->GetNumberOfComponents() == 3 ? tip : other) = domain;
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(other, nullptr);
    for (VyrQelTopDomain* with : {static_cast<VyrQelTopDomain*>(nullptr), other})
    {
      SCOPED_TRACE(with ? "in a rib of two" : "alone");
      RibSetup setup(part, tip, with);
      ASSERT_EQ(setup.initialized, S_OK);
      unsigned char switchAllowed = 9;
      ASSERT_EQ(setup.IdentifySides(kMeshSize, switchAllowed),
                VyrQelFilletShapeTriangle);
      ASSERT_TRUE(setup.lateral[0] >= 0 && setup.main[0] >= 0 && setup.main[1] >= 0);
      const auto length = [&](int k) { return setup.sides[k]->GetLengthOnTess(); };
      EXPECT_EQ(setup.lateral[1], -1);
      if (!with)
      {
        // Alone, the shortest side is the lateral one and the lengths alone chose.
        EXPECT_NEAR(length(setup.lateral[0]), 7.0, 0.1);
        EXPECT_NEAR(length(setup.main[0]), 40.2, 0.1);
        EXPECT_EQ(switchAllowed, 1);
        continue;
      }
      // In the rib, the shared side becomes the lateral one; the switch stays allowed only when the
      // contour order put the longer of the two others first.
      EXPECT_NEAR(length(setup.lateral[0]), 40.2, 0.1);
      EXPECT_NEAR(length(setup.main[0]), 40.1, 0.1);
      EXPECT_NEAR(length(setup.main[1]), 7.0, 0.1);
      EXPECT_EQ(switchAllowed, setup.main[0] == (setup.lateral[0] + 1) % 3 ? 1 : 0);
      switchesSeen.insert(switchAllowed);
    }
  }
  EXPECT_EQ(switchesSeen.size(), 2u);
}

TEST(FilletRibShapes, TheConfigurationNeedsTwoDistinctExistingSides)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}),
                            kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  RibSetup setup(part, domain);
  ASSERT_EQ(setup.initialized, S_OK);
  unsigned char switchAllowed = 0;
  ASSERT_EQ(setup.IdentifySides(kMeshSize, switchAllowed),
            VyrQelFilletShapeTriangle);
  ASSERT_EQ(setup.ribs.InitializeConfiguration(setup.sides, setup.main[0], setup.main[1]), S_OK);
  struct Case
  {
    const char* name;
    int a, b;
    const char* logged;  // nullptr: nothing logged
  };
  const Case cases[] = {
      {"below the sides", -1, 0, "(1228): \"invalid side number\""},
      {"beyond the sides", 0, 4, "(1228): \"invalid side number\""},
      {"the same side twice", 1, 1, "(1234): \"invalid identical side number\""},
      {"a triangle has no fourth side", 0, 3, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrTestDevLogCapture log;
    EXPECT_EQ(setup.ribs.InitializeConfiguration(setup.sides, c.a, c.b), E_FAIL);
    if (c.logged)
      EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    else
      EXPECT_FALSE(log.Holds("side number")) << log.Text();
  }
}

TEST(FilletRibShapes, ATriangleGivenBadSidesFallsBackToTheUndefinedFeature)
{
  // A needle of tip 3.8 degrees: two sides of 60 and a lateral side of 4, in mesh sizes of 8.
  constexpr double kSize = 8.0;
  VyrTestBuiltTopology part(VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {60.0, -2.0, 0.0}, {60.0, 2.0, 0.0}}),
                            kSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  struct Case
  {
    const char* name;
    int main[2];
    int lateral;  // -1: the identified sides
    const char* printed;
    const char* logged;
  };
  // -2 stands for the lateral side as identified, -3 for a main side taken as lateral and the
  // lateral side taken as main.
  const Case cases[] = {
      {"as identified", {-2, -2}, -2, nullptr, nullptr},
      {"an index beyond the three sides", {3, -2}, -2, "Invalid triangular Shape 1 for domain=", nullptr},
      {"one side twice", {-2, -2}, -4, "Invalid triangular Shape 2 for domain=", "(2596): \"Invalid triangular Shape 2\""},
      {"a main side as lateral", {-3, -3}, -3,
       "CreateGeometricalFeatureForTriangularDomain: Lateral side too large (60.0", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RibSetup setup(part, domain);
    ASSERT_EQ(setup.initialized, S_OK);
    unsigned char switchAllowed = 0;
    ASSERT_EQ(setup.ribs.IdentifyShapeSides(0.1 * kSize, setup.sides, setup.main[0], setup.main[1], setup.lateral[0],
                                            setup.lateral[1], switchAllowed, setup.count, setup.corners),
              VyrQelFilletShapeTriangle);
    ASSERT_NEAR(setup.sides[setup.lateral[0]]->GetLengthOnTess(), 4.0, 0.01);
    int main[2] = {setup.main[0], setup.main[1]};
    int lateral[2] = {setup.lateral[0], setup.lateral[1]};
    if (c.main[0] == 3)
      main[0] = 3;
    if (c.lateral == -4)
      lateral[0] = main[1];
    if (c.lateral == -3)
      std::swap(main[1], lateral[0]);
    const VyrTestDevLogCapture log;
    int created = 0;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = setup.ribs.CreateDomainGeomFeatures(nullptr, setup.sides, main, lateral, setup.count, setup.corners,
                                                   created);
    });
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(created, 1);
    const std::vector<std::pair<int, int>> features = setup.Features();
    ASSERT_EQ(features.size(), 1u);
    if (c.lateral == -3)
    {
      EXPECT_NE(printed.find("regarding mainSide (4.0"), std::string::npos) << printed;
    }
    if (!c.printed)
    {
      // A split near the tip: one curve, its ends and the lateral side's vertices.
      EXPECT_EQ(setup.ribs.GetShapeId(), VyrQelFilletShapeTriangle);
      EXPECT_EQ(features[0].first, 1);
      EXPECT_EQ(features[0].second, 4);
      continue;
    }
    EXPECT_EQ(setup.ribs.GetShapeId(), VyrQelFilletShapeUndefined);
    EXPECT_EQ(features[0].first, 0);
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    if (c.logged)
    {
      EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
  }
}

TEST(FilletRibShapes, ALensGivenALateralSideOrOneSideTwiceFallsBackToTheUndefinedFeature)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::Lens(30.0, 6.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  struct Case
  {
    const char* name;
    bool twice;   // the main side given twice
    int lateral;  // given as first lateral side
    const char* printed;
    const char* logged;
  };
  const Case cases[] = {
      {"as identified", false, -1, nullptr, nullptr},
      {"with a lateral side", false, 0, "MainSidesIndex[0]= ", nullptr},
      {"one side twice", true, -1, nullptr, "(2806): \"Invalid lens Shape 2\""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RibSetup setup(part, domain);
    ASSERT_EQ(setup.initialized, S_OK);
    unsigned char switchAllowed = 0;
    ASSERT_EQ(setup.IdentifySides(kMeshSize, switchAllowed),
              VyrQelFilletShapeLens);
    int main[2] = {setup.main[0], c.twice ? setup.main[0] : setup.main[1]};
    int lateral[2] = {c.lateral, -1};
    const VyrTestDevLogCapture log;
    int created = 0;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = setup.ribs.CreateDomainGeomFeatures(nullptr, setup.sides, main, lateral, setup.count, setup.corners,
                                                   created);
    });
    EXPECT_EQ(result, S_OK);
    const std::vector<std::pair<int, int>> features = setup.Features();
    ASSERT_EQ(features.size(), 1u);
    const bool fails = c.printed || c.logged;
    EXPECT_EQ(setup.ribs.GetShapeId(), fails ? VyrQelFilletShapeUndefined : VyrQelFilletShapeLens);
    EXPECT_EQ(features[0].first, fails ? 0 : 2);
    if (c.printed)
    {
      EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }
    if (c.logged)
    {
      EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
  }
}

TEST(FilletRibShapes, AJunctionWhoseAngleCannotBeMeasuredIsNoCorner)
{
  // A rectangle's contour with its second and third uses exchanged: three junctions join uses that
  // do not meet, and only the last one is a corner. An unmeasured angle would otherwise sort first
  // and pass for the sharpest corner.
  VyrTestBuiltTopology part(VyrBodyBuilder::Rectangle(40.0, 10.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomainContour* contour = RibDomain(part.Manager())->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->GetNumberOfComponents(), 4);
  const auto exchange = [contour] {
    VyrQelTopEdgeUse* second = contour->GetComponentAt(1);
    VyrQelTopEdgeUse* third = contour->GetComponentAt(2);
    second->AddRef();
    third->AddRef();
    contour->ReplaceComponentAt(1, third);
    contour->ReplaceComponentAt(2, second);
    second->Release();
    third->Release();
  };
  exchange();
  VyrQelMapOfObject corners;
  EXPECT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, 1.0, corners), S_OK);
  ASSERT_EQ(corners.GetCount(), 1);
  const void* key = nullptr;
  double angle = -1.0;
  ASSERT_TRUE(corners.GetElement(0, key, angle));
  EXPECT_NEAR(angle, 90.0, 1.0);
  VyrQelTopFilletRibRuleManager::ReleaseCorners(corners);
  exchange();
}

TEST(FilletRibRule, IsMadeByItsLateTypeAndRunsOnlyInItsPhases)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::RoundedRib(20.0, 40.0, 5.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  part.topology.rules = rules.Get();
  VyrIQelRule* created = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeFilletRib", created), S_OK);
  auto* rule = dynamic_cast<VyrEQelTopRuleRecognizeFilletRib*>(created);
  ASSERT_NE(rule, nullptr);
  const auto phase = [](int n) { return static_cast<VyrQelRuleProcessPhase>(n); };

  EXPECT_EQ(rule->Execute(nullptr, phase(2)), E_UNEXPECTED);
  EXPECT_EQ(rule->Execute(&part.topology, phase(1)), S_FALSE);
  EXPECT_EQ(rule->Execute(&part.topology, phase(4)), S_FALSE);
  // An argument that offers no topology interface is refused in the phases the rule acts on.
  EXPECT_EQ(rule->Execute(&part.topology, phase(2)), E_FAIL);
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);

  EXPECT_EQ(rule->InitializeFacesType(nullptr, &part.Manager()), E_INVALIDARG);
  EXPECT_FALSE(rule->IsTypedDomain(nullptr));
  // No face of the part belongs to a rib fillet, and no fillet-rib feature was streamed: no domain
  // is typed.
  rule->InitializeFacesType(&part.algorithms, &part.Manager());
  EXPECT_FALSE(rule->IsTypedDomain(RibDomain(part.Manager())));

  // A replayed topology has no rib features: a streamed fillet-rib feature types the faces it names,
  // or those of the domain it names.
  VyrQelTopDomain* rib = RibDomain(part.Manager());
  ASSERT_NE(rib, nullptr);
  ASSERT_NE(rib->GetIemeFace(0), nullptr);
  for (const int tag : {static_cast<int>(rib->GetIemeFace(0)->GetTag()), static_cast<int>(rib->GetTag())})
  {
    SCOPED_TRACE(tag);
    part.Manager().ResetStreamedGeometricFeatures();
    const VyrRawCollint supports{tag};
    const VyrRawCollint none;
    const double pairs[2] = {1.0, 1.0};
    ASSERT_NE(part.algorithms.GetModifier()->CreateGeometricFeature(VyrQelShapeFilletRib, 1, pairs, &supports, &none,
                                                                     nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr),
              nullptr);
    EXPECT_EQ(rule->InitializeFacesType(&part.algorithms, &part.Manager()), S_OK);
    EXPECT_TRUE(rule->IsTypedDomain(rib));
  }
  EXPECT_TRUE(TopologyIsSound(part.Manager()));
  created->Release();
}

TEST(FilletRibShapes, TheCutsOfAShortTriTangentAxisStayOnIt)
{
  // With the minimum size as large as the mesh size, the whole axis of a 12 long lens lies nearer
  // to its first point than the first cut must keep away: the walk stops at the axis's last point
  // (the sanitizer build catches a walk past it). The lens still gets its feature or none, whole.
  VyrTestBuiltTopology part(VyrBodyBuilder::Lens(12.0, 3.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  part.Manager().GetMeshSpecs()->SetMeshSizes(kMeshSize, kMeshSize, 1.5 * kMeshSize);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  RibSetup setup(part, domain);
  ASSERT_EQ(setup.initialized, S_OK);
  ASSERT_EQ(setup.ribs.GetMinSize(), kMeshSize);
  double width = 0.0;
  VyrQelGeometricFeature* feature = nullptr;
  VyrQelFilletShapeId shape = VyrQelFilletShapeUndefined;
  const HRESULT created = setup.ribs.CreateGeometricalFeatureForUnrecognizedTriTangentDomain(
      nullptr, VyrQelShapeFilletRib, setup.sides, setup.main, setup.lateral, setup.count, setup.corners, width, feature,
      shape, 1);
  EXPECT_EQ(feature, nullptr);
  const std::vector<std::pair<int, int>> features = setup.Features();
  EXPECT_EQ(features.size(), SUCCEEDED(created) ? 1u : 0u);
  for (const auto& [curves, tags] : features)
    EXPECT_EQ(tags, 2 * curves);
  EXPECT_TRUE(TopologyIsSound(part.Manager()));
}

namespace
{
// The rib manager's print of a feature, with its result.
std::string RibDumpOf(VyrQelTopFilletRibRuleManager& ribs, VyrQelGeometricFeature* feature,
                      VyrQelGeometricFeatureShape shape, HRESULT& result)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  result = ribs.DumpFilletRibGeomFeature(feature, shape);
  const std::string dump = print->GetCapture();
  print->ClearCapture();
  print->SetActive(wasActive);
  return dump;
}

int Occurrences(const std::string& text, const std::string& part)
{
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A copy of a feature with its width pair, its supports (when `supports` holds one entry or more, or
// none at all when `noSupport`) and the tags of its first point and first curve replaced (0: kept).
struct RibEdit
{
  std::array<double, 2> width = {-2.0, -2.0};
  bool noSupport = false;
  int support = 0;
  int pointTag = 0;
  int curveTag = 0;
};

VyrHandle<VyrQelGeometricFeature> RibCopy(const VyrQelGeometricFeature& feature, const RibEdit& edit)
{
  VyrHandle<VyrQelGeometricFeature> copy;
  copy.Attach(new VyrQelGeometricFeature);
  copy->SetShape(feature.GetShape());
  double pairs[6] = {};
  const int count = feature.GetNumberOfGeometricParameters();
  for (int i = 0; i < count; ++i)
    feature.GetGeometricParameter(i, pairs + 2 * i);
  if (edit.width[0] > -2.0)
  {
    pairs[0] = edit.width[0];
    pairs[1] = edit.width[1];
  }
  copy->SetGeometricParameters(count, pairs);
  VyrRawCollint supports;
  VyrRawCollint second;
  feature.GetSupports(supports, second, nullptr, 0);
  if (edit.noSupport)
    supports.RemoveAll();
  else if (edit.support)
    supports[1] = edit.support;
  copy->SetSupports(supports, second, nullptr, 0);
  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint tags;
  feature.GetPoints(points, tags, 0);
  if (edit.pointTag && tags.Size() > 0)
    tags[1] = edit.pointTag;
  copy->SetPoints(points, tags, 0);
  VyrListPtr<VyrBaseUnknown> curves;
  VyrRawCollint curveTags;
  feature.GetCurves(curves, curveTags);
  if (edit.curveTag && curveTags.Size() > 0)
    curveTags[1] = edit.curveTag;
  copy->SetCurves(curves, curveTags, 0);
  return copy;
}
// A sheet's one domain with the fillet-rib feature the rule manager makes of it, kept for printing.
struct MadeRibFeature
{
  explicit MadeRibFeature(VyrBody_var body) : part(std::move(body), kMeshSize), ribs(&part.topology) {}

  void Make()
  {
    ASSERT_EQ(part.built, S_OK);
    domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    domains.Append(domain);
    ASSERT_EQ(ribs.Init(VyrQelShapeFillet, &domains, 1), S_OK);
    ribs.Reset(domain);
    VyrQelList<VyrQelGeometricFeature> features;
    ASSERT_EQ(ribs.CreateGeometricalFeatures(features, VyrQelShapeFillet), S_OK);
    ASSERT_EQ(features.Size(), 1);
    made.Attach(features[0]);
  }

  VyrTestBuiltTopology part;
  VyrQelTopFilletRibRuleManager ribs;
  VyrQelListOfTopologicalObject domains;
  VyrQelTopDomain* domain = nullptr;
  VyrHandle<VyrQelGeometricFeature> made;
};

}  // namespace

// The print of a split triangle's feature names its domain, shape, width, four points and split
// curve; a feature that does not fit the current domain ends the print where it stops fitting.
TEST(FilletRibShapes, TheFeatureOfASplitTrianglePrintsAsItWasMade)
{
  MadeRibFeature feature(
      VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}));
  ASSERT_NO_FATAL_FAILURE(feature.Make());
  VyrTestBuiltTopology& part = feature.part;
  VyrQelTopDomain* domain = feature.domain;
  VyrQelTopFilletRibRuleManager& ribs = feature.ribs;
  VyrHandle<VyrQelGeometricFeature>& made = feature.made;
  const std::string tag = std::to_string(domain->GetTag());
  const std::string begin = "\n********** Begin dump of fillet rib geom feature **********\n";
  const std::string end = "\n********** End   dump of fillet rib geom feature **********\n";
  const auto endsThePrint = [&end](const std::string& dump, const std::string& last) {
    return dump.size() >= last.size() + end.size() &&
           dump.compare(dump.size() - end.size() - last.size(), last.size() + end.size(), last + end) == 0;
  };

  HRESULT result = E_FAIL;
  std::string dump = RibDumpOf(ribs, made.Get(), VyrQelShapeFillet, result);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(dump.rfind(begin + "TopDomain number: " + tag + "\nTopDomain shape: " + ribs.GetShapeName() +
                           "\nMinWidth =",
                       0),
            0u)
      << dump;
  EXPECT_EQ(Occurrences(dump, " (TopVertex), Coor["), 2) << dump;
  EXPECT_EQ(Occurrences(dump, " (TopEdge  ), Coor["), 2) << dump;
  EXPECT_EQ(Occurrences(dump, "\nCurve["), 1) << dump;
  EXPECT_TRUE(endsThePrint(dump, ", tag=" + tag + "\n")) << dump;

  VyrListPtr<VyrQelPointOnSupport> points;
  VyrRawCollint pointTags;
  made->GetPoints(points, pointTags, 0);
  int vertexTag = 0;
  for (int i = 1; i <= pointTags.Size(); ++i)
    if (const VyrQelTopologicalObject* object =
            part.Manager().GetObjectFromStreamNumber(static_cast<unsigned>(pointTags[i]));
        object && object->GetDimension() == VyrQelTopologicalDimension::Vertex)
      vertexTag = pointTags[i];
  ASSERT_NE(vertexTag, 0);
  const std::string vertex = std::to_string(vertexTag);
  struct Case
  {
    const char* name;
    RibEdit edit;
    std::string last;  // the line before the end line
    bool points;       // whether the points are printed
  };
  const Case cases[] = {
      {"no support", {.noSupport = true}, "Invalid number of topological tags in GeomFeature: 0\n", false},
      {"another domain's tag", {.support = vertexTag},
       "Unconsistency between Geom Feature Topdomain tag and tag of current domain = " + tag + "\n", false},
      {"a huge width", {.width = {2e6, 3e6}}, ", tag=" + tag + "\n", true},
      {"a point on nothing", {.pointTag = 99999}, "Failed to identify topObject linked to point in GeomFeature\n",
       false},
      {"a curve on a vertex", {.curveTag = vertexTag}, "Invalid curve tag=" + vertex + "\n", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrHandle<VyrQelGeometricFeature> copy = RibCopy(*made, c.edit);
    dump = RibDumpOf(ribs, copy.Get(), VyrQelShapeFillet, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(dump.rfind(begin, 0), 0u) << dump;
    EXPECT_TRUE(endsThePrint(dump, c.last)) << dump;
    EXPECT_EQ(dump.find("tagPt[") != std::string::npos, c.points) << dump;
    if (c.edit.width[0] > 1e6)
    {
      EXPECT_NE(dump.find("\nMinWidth =2e+06, MaxWidth =3e+06\n"), std::string::npos) << dump;
    }
  }

  // Another shape than the one asked prints nothing more; no feature, or no domain, fails.
  dump = RibDumpOf(ribs, made.Get(), VyrQelShapeFilletRib, result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(dump, begin);
  dump = RibDumpOf(ribs, nullptr, VyrQelShapeFillet, result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(dump, begin + "GeomFeature= NULL for domain: " + tag + "\n" + end);
  ribs.Reset(nullptr);
  dump = RibDumpOf(ribs, made.Get(), VyrQelShapeFillet, result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(dump, "");
}

// A rectangle's feature names its corners by their tags alone, without points: it prints whole, its
// width last.
TEST(FilletRibShapes, TheFeatureOfARectanglePrintsWithoutPoints)
{
  MadeRibFeature feature(VyrBodyBuilder::Rectangle(40.0, 10.0));
  ASSERT_NO_FATAL_FAILURE(feature.Make());
  VyrQelTopFilletRibRuleManager& ribs = feature.ribs;
  VyrHandle<VyrQelGeometricFeature>& made = feature.made;
  ASSERT_EQ(ribs.GetShapeId(), VyrQelFilletShapeRectangle);
  HRESULT result = E_FAIL;
  const std::string dump = RibDumpOf(ribs, made.Get(), VyrQelShapeFillet, result);
  EXPECT_EQ(result, S_OK);
  const std::string end = "\n********** End   dump of fillet rib geom feature **********\n";
  const std::size_t width = dump.find("\nMinWidth =");
  ASSERT_NE(width, std::string::npos) << dump;
  EXPECT_EQ(dump.substr(dump.find('\n', width + 1) + 1), end) << dump;
  EXPECT_EQ(dump.find("tagPt["), std::string::npos) << dump;
}

// What a developer following the rule sees: the paths across a shape, with the shape's letter at
// the middle of the path of rank n / 2 among the n paths, and for a split shape its two main sides
// written and drawn (the opposite one in its own colour), its tips and internal point named, the
// two contour places around a triangle's tip, and its split curves drawn with the main side.
TEST(FilletRibShapes, TheDebugDrawingsShowThePathsSidesTipsAndSplitCurves)
{
  using Point = std::array<double, 3>;
  struct Case
  {
    const char* name;
    std::function<VyrBody_var()> body;
    const char* letter;
    std::vector<Point> tips;  // where "Pt" is written
    double sideLength;        // of either main side, 0 for an unsplit shape
    int splitCurves;
  };
  // The lens's arcs: chord 30 and rise 3, so radius 39 through 2 asin(15 / 39).
  const double arc = 2.0 * 39.0 * std::asin(15.0 / 39.0);
  const Case cases[] = {
      {"rectangle", [] { return VyrBodyBuilder::Rectangle(40.0, 10.0); }, "Q", {}, 0.0, 0},
      {"triangle", [] { return VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {40.0, -3.0, 0.0}, {40.0, 3.0, 0.0}}); },
       "T", {{0.0, 0.0, 0.0}}, std::hypot(40.0, 3.0), 1},
      {"lens", [] { return VyrBodyBuilder::Lens(30.0, 6.0); }, "L", {{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}}, arc, 2},
  };
  const auto distance = [](const Point& a, const Point& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(c.body(), kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    VyrQelTopDomain* domain = RibDomain(part.Manager());
    ASSERT_NE(domain, nullptr);
    VyrTestRecordingVisu visu;
    part.topology.visu = &visu;
    {
      VyrQelTopFilletRibRuleManager ribs(&part.topology);
      VyrQelListOfTopologicalObject domains;
      domains.Append(domain);
      ASSERT_EQ(ribs.Init(VyrQelShapeFillet, &domains, 1), S_OK);
      ribs.Reset(domain);
      ribs.SetVisStatus(1);
      VyrQelList<VyrQelGeometricFeature> features;
      ASSERT_EQ(ribs.CreateGeometricalFeatures(features, VyrQelShapeFillet), S_OK);
      ASSERT_EQ(features.Size(), 1);
      features[0]->Release();
    }
    part.topology.visu = nullptr;

    // The paths, chained back from their segments, and the letter at the middle of the one of rank
    // n / 2 (the first when there is one).
    std::vector<std::vector<Point>> paths;
    std::map<int, double> drawnLength;
    for (const auto& line : visu.lines)
    {
      drawnLength[line.colour] += distance(line.from, line.to);
      if (line.colour != 243)
        continue;
      if (paths.empty() || paths.back().back() != line.from)
        paths.push_back({line.from});
      paths.back().push_back(line.to);
    }
    ASSERT_GE(paths.size(), 2u);
    ASSERT_FALSE(visu.texts.empty());
    EXPECT_EQ(visu.texts[0].text, c.letter);
    const std::vector<Point>& labelled = paths[paths.size() / 2 - 1];
    double half = 0.0;
    for (std::size_t i = 1; i < labelled.size(); ++i)
      half += 0.5 * distance(labelled[i - 1], labelled[i]);
    Point middle = labelled.front();
    for (std::size_t i = 1; i < labelled.size(); ++i)
    {
      const double step = distance(labelled[i - 1], labelled[i]);
      if (step >= half)
      {
        for (std::size_t k = 0; k < 3; ++k)
          middle[k] = labelled[i - 1][k] + (labelled[i][k] - labelled[i - 1][k]) * half / step;
        break;
      }
      half -= step;
    }
    EXPECT_LT(distance(visu.texts[0].at, middle), 1e-6) << paths.size() << " paths";

    std::map<std::string, std::vector<Point>> written;
    for (const auto& text : visu.texts)
      written[text.text].push_back(text.at);
    if (c.sideLength == 0.0)
    {
      EXPECT_EQ(visu.texts.size(), 1u);
      continue;
    }
    ASSERT_EQ(written["Pt"].size(), c.tips.size());
    for (std::size_t i = 0; i < c.tips.size(); ++i)
      EXPECT_LT(distance(written["Pt"][i], c.tips[i]), 1e-6) << i;
    ASSERT_EQ(written["Main"].size(), 1u);
    ASSERT_EQ(written["Opposite"].size(), 1u);
    ASSERT_EQ(written["Internal"].size(), 1u);
    // The sides are mirror images across the axis y = 0, which holds the internal point.
    const Point& main = written["Main"][0];
    const Point& opposite = written["Opposite"][0];
    EXPECT_NEAR(main[0], opposite[0], 1e-6);
    EXPECT_NEAR(main[1], -opposite[1], 1e-6);
    EXPECT_GT(std::abs(main[1]), 1.0);
    EXPECT_NEAR(written["Internal"][0][1], 0.0, 1e-6);
    EXPECT_NEAR(drawnLength[242], c.sideLength, 0.05);
    // In the main side's colour: that side and the split curves, each across the shape, no wider
    // than its widest 6.
    const double splits = drawnLength[247] - drawnLength[242];
    EXPECT_GT(splits, 0.0);
    EXPECT_LT(splits, 6.0 * c.splitCurves);
    // Around a triangle's single tip, the contour places just before and after it.
    const bool aroundTip = c.tips.size() == 1;
    ASSERT_EQ(written["Prev"].size(), aroundTip ? 1u : 0u);
    ASSERT_EQ(written["Next"].size(), aroundTip ? 1u : 0u);
    if (aroundTip)
    {
      EXPECT_LT(distance(written["Prev"][0], c.tips[0]), kMeshSize);
      EXPECT_LT(distance(written["Next"][0], c.tips[0]), kMeshSize);
      EXPECT_NEAR(written["Prev"][0][1], -written["Next"][0][1], 1e-6);
    }
  }
}

// The print of a corner map: a rectangle's four right-angled corners at its vertices, a corner
// placed inside an edge with where it lies, and an entry with no place at all.
TEST(FilletRibShapes, TheCornerMapPrintsEachCornerWhereItLies)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::Rectangle(40.0, 10.0), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* domain = RibDomain(part.Manager());
  ASSERT_NE(domain, nullptr);
  VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  VyrQelMapOfObject corners;
  ASSERT_EQ(VyrQelTopFilletRibRuleManager::ComputeAngles(contour, kMeshSize, corners), S_OK);
  ASSERT_EQ(corners.GetCount(), 4);
  VyrQelTopEdge* edge = contour->GetEdgeAt(0);
  ASSERT_NE(edge, nullptr);
  auto* inside = new VyrQelTopPositionOnEdge(edge, 0.5 * edge->GetLengthOnTess(), nullptr);
  corners.Add(inside, 180.0);
  corners.Add(nullptr, 200.0);

  const std::string dump = VyrTestPrinted([&] { VyrQelTopFilletRibRuleManager::DumpSortedCorners(corners, domain); });
  const std::string head = "\n********** Begin dump of sorted corners **********\nTopDomain= " +
                           std::to_string(domain->GetTag()) + ", nbSortedCorners=6\n";
  ASSERT_EQ(dump.rfind(head, 0), 0u) << dump;
  std::size_t at = head.size();
  for (int i = 0; i < 4; ++i)
  {
    const void* key = nullptr;
    double angle = 0.0;
    ASSERT_TRUE(corners.GetElement(i, key, angle));
    EXPECT_NEAR(angle, 90.0, 1e-6);
    const auto* vertex = static_cast<const VyrQelTopPositionOnEdge*>(key)->GetVertex();
    ASSERT_NE(vertex, nullptr);
    char line[128];
    std::snprintf(line, sizeof line, " SortedCorners[%d]= %u (TopVertex) with angle: %f\n", i, vertex->GetTag(), angle);
    EXPECT_EQ(dump.compare(at, std::strlen(line), line), 0) << line << dump;
    at += std::strlen(line);
  }
  double xyz[3];
  inside->GetCoord(xyz);
  char line[192];
  std::snprintf(line, sizeof line, " SortedCorners[4]= %u (TopEdge) with angle: %f at location: %f, %f, %f\n",
                edge->GetTag(), 180.0, xyz[0], xyz[1], xyz[2]);
  EXPECT_EQ(dump.compare(at, std::strlen(line), line), 0) << dump;
  EXPECT_EQ(dump.substr(at + std::strlen(line)),
            "Invalid NULL ptOnEdge for corner number 5 with angle: 200.000000\n"
            "\n********** End dump of sorted corners **********\n\n");
  for (int i = 0; i < corners.GetCount(); ++i)
  {
    const void* key = nullptr;
    double angle = 0.0;
    if (corners.GetElement(i, key, angle))
      delete static_cast<const VyrQelTopPositionOnEdge*>(key);
  }
}
