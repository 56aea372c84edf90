// The fillet-rib rule manager on small domains: each shape it recognises gets the feature that says
// how it is meshed (corners for rectangles and annuli, split points, curves and an internal point
// for triangles and lenses, the width alone for undefined domains), and the width is the domain's.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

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
