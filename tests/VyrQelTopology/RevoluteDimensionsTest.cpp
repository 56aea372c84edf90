// The measures of a revolute skin that the rules ask for: its two diameters from the faces alone,
// whatever kind of face gives the axis, and the widths of a single rim about an axis.
#include "FacesWhere.h"
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrMathLine.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopWire.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Revolute = VyrQelTopFeatureRevolute;

constexpr double kTop = 16.0, kY = 12.0;
constexpr double kBlindX = 10.0, kBlindDiameter = 5.0, kBlindDepth = 6.0;
constexpr double kBoreX = 30.0, kBoreDiameter = 6.0, kCounterDiameter = 12.0, kCounterDepth = 3.0;

// A 44 x 24 x 16 block with a blind Ø5 hole ending in a 120° drill point and a Ø12 x 3 counterbore
// over a Ø6 through hole, both drilled from the top face.
VyrBody_var TwoHoleBlock()
{
  VyrBodyBuilder::Hole blind;
  blind.x = kBlindX;
  blind.y = kY;
  blind.diameter = kBlindDiameter;
  blind.depth = kBlindDepth;
  blind.pointAngle = 120.0;
  VyrBodyBuilder::Hole bore;
  bore.x = kBoreX;
  bore.y = kY;
  bore.diameter = kBoreDiameter;
  bore.counterboreDiameter = kCounterDiameter;
  bore.counterboreDepth = kCounterDepth;
  return VyrBodyBuilder::DrilledBlock(44.0, 24.0, kTop, {blind, bore});
}

double FromAxis(const VyrMathPoint& p, double x) { return std::hypot(p[0] - x, p[1] - kY); }

struct Dimensions
{
  HRESULT result = E_FAIL;
  double minimum = 0.0, maximum = 0.0;
};

Dimensions Measure(const BuiltPart& part, const std::vector<VyrQelTopFace*>& faces)
{
  VyrQelTopSkin skin(part.Algorithms(), 1);
  for (VyrQelTopFace* face : faces)
    skin.AddFace(face);
  Dimensions d;
  d.result = Revolute::ComputeRevoluteDimensions(part.Algorithms(), &skin, d.minimum, d.maximum);
  return d;
}
}  // namespace

// A skin of the drill point's cone faces alone takes its axis from the cones: the apex lies on it,
// so the smallest diameter falls to nothing and is raised to the rim's. The counterbore's flat ring
// alone is measured by its two rims. A sphere's diameter is twice its first node's distance from
// the centre.
TEST(RevoluteDimensions, ConesRingsAndSpheresGiveTheirDiametersWithoutACylinder)
{
  BuiltPart block = BuiltPart::FromBody(TwoHoleBlock(), 1.5);
  ASSERT_TRUE(SUCCEEDED(block.built));
  const double bottom = kTop - kBlindDepth;
  const std::vector<VyrQelTopFace*> cones = FacesWhere(block.Manager(), [&](const VyrMathPoint& p) {
    return p[2] < bottom + 1e-6 && FromAxis(p, kBlindX) < 0.5 * kBlindDiameter + 1e-6;
  });
  ASSERT_FALSE(cones.empty());
  const Dimensions cone = Measure(block, cones);
  EXPECT_EQ(cone.result, S_OK);
  EXPECT_NEAR(cone.maximum, kBlindDiameter, 0.05);
  EXPECT_EQ(cone.minimum, cone.maximum);

  const double ledge = kTop - kCounterDepth;
  const std::vector<VyrQelTopFace*> rings = FacesWhere(block.Manager(), [&](const VyrMathPoint& p) {
    const double r = FromAxis(p, kBoreX);
    return std::fabs(p[2] - ledge) < 1e-4 && r > 0.5 * kBoreDiameter - 1e-4 &&
           r < 0.5 * kCounterDiameter + 1e-4;
  });
  ASSERT_FALSE(rings.empty());
  const Dimensions ring = Measure(block, rings);
  EXPECT_EQ(ring.result, S_OK);
  EXPECT_NEAR(ring.minimum, kBoreDiameter, 0.1);
  EXPECT_NEAR(ring.maximum, kCounterDiameter, 0.1);

  BuiltPart ball = BuiltPart::FromBody(VyrBodyBuilder::Sphere(4.0), 1.0);
  ASSERT_TRUE(SUCCEEDED(ball.built));
  const std::vector<VyrQelTopFace*> all =
      FacesWhere(ball.Manager(), [](const VyrMathPoint&) { return true; });
  ASSERT_FALSE(all.empty());
  const Dimensions sphere = Measure(ball, all);
  EXPECT_EQ(sphere.result, S_OK);
  EXPECT_NEAR(sphere.minimum, 8.0, 0.01);
  EXPECT_EQ(sphere.minimum, sphere.maximum);

  // A skin without faces has nothing to type: no axis, and the outputs keep their start values.
  const Dimensions none = Measure(block, {});
  EXPECT_NE(none.result, S_OK);
}

// One rim alone is measured by each of its points' distance from the axis; a rim around the axis at
// the hole's radius gives that radius both ways, and one off the axis gives a spread.
TEST(RevoluteDimensions, ASingleRimIsMeasuredAboutTheAxis)
{
  BuiltPart block = BuiltPart::FromBody(TwoHoleBlock(), 1.5);
  ASSERT_TRUE(SUCCEEDED(block.built));
  const std::vector<VyrQelTopFace*> walls = FacesWhere(block.Manager(), [&](const VyrMathPoint& p) {
    return std::fabs(FromAxis(p, kBoreX) - 0.5 * kBoreDiameter) < 1e-3;
  });
  ASSERT_FALSE(walls.empty());
  VyrQelTopSkin skin(block.Algorithms(), 1);
  for (VyrQelTopFace* face : walls)
    skin.AddFace(face);
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> owned(wires);
  ASSERT_EQ(count, 2);

  const VyrMathLine axis{VyrMathPoint(kBoreX, kY, 0.0), VyrMathVector(0.0, 0.0, 1.0)};
  double minimum = 0.0, maximum = 0.0;
  EXPECT_EQ(Revolute::ComputeRevoluteWidths(wires, 1, axis, minimum, maximum), S_OK);
  EXPECT_NEAR(minimum, 0.5 * kBoreDiameter, 1e-3);
  EXPECT_NEAR(maximum, 0.5 * kBoreDiameter, 1e-3);

  const VyrMathLine aside{VyrMathPoint(kBoreX + 1.0, kY, 0.0), VyrMathVector(0.0, 0.0, 1.0)};
  EXPECT_EQ(Revolute::ComputeRevoluteWidths(wires, 1, aside, minimum, maximum), S_OK);
  EXPECT_NEAR(minimum, 0.5 * kBoreDiameter - 1.0, 0.05);
  EXPECT_NEAR(maximum, 0.5 * kBoreDiameter + 1.0, 0.05);

  // Three wires are refused and leave the outputs at their start values.
  VyrQelTopWire* three[3] = {wires[0], wires[1], wires[0]};
  EXPECT_EQ(Revolute::ComputeRevoluteWidths(three, 3, axis, minimum, maximum), E_INVALIDARG);
  EXPECT_EQ(minimum, DBL_MAX);
}

// A 20 x 20 sheet about the z axis whose top side has a hook cut into it: along the hook's inner
// leg (from (-2, 3) to (2, 3)) the outline turns the other way round the axis. Its one boundary wire
// (about 105 long) encloses the axis, so it is a main boundary; once it is at least one and a half
// circumferences of the largest diameter long, its winding back is measured against 0.3 of that
// circumference: about 3.5 of strong backward turn is too much for a diameter of 1, within bounds
// for a diameter of 5, and not looked at for 30. Only cones and cylinders are tested, and a call
// without wires answers S_FALSE.
TEST(RevoluteDimensions, ABoundaryThatWindsBackRoundTheAxisIsNoValidRim)
{
  BuiltPart sheet = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheet({{10, -10, 0},
                                                                      {10, 10, 0},
                                                                      {-2, 10, 0},
                                                                      {-2, 3, 0},
                                                                      {2, 3, 0},
                                                                      {2, 2, 0},
                                                                      {-3, 2, 0},
                                                                      {-3, 10, 0},
                                                                      {-10, 10, 0},
                                                                      {-10, -10, 0}}),
                                        1.0);
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  VyrQelTopSkin skin(sheet.Algorithms(), 1);
  for (VyrQelTopFace* face : FacesWhere(sheet.Manager(), [](const VyrMathPoint&) { return true; }))
    skin.AddFace(face);
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> owned(wires);
  ASSERT_EQ(count, 1);

  const double point[3] = {0.0, 0.0, 0.0};
  const double direction[3] = {0.0, 0.0, 1.0};
  struct Case
  {
    Revolute::RevoluteType type;
    double maxDiameter;
    int wireCount;
    HRESULT result;
    unsigned char valid;
  };
  for (const Case& c :
       {Case{Revolute::RevoluteCylinder, 1.0, 1, S_OK, 0}, Case{Revolute::RevoluteCone, 1.0, 1, S_OK, 0},
        Case{Revolute::RevoluteCylinder, 5.0, 1, S_OK, 1}, Case{Revolute::RevoluteCylinder, 30.0, 1, S_OK, 1},
        Case{Revolute::RevoluteSphere, 1.0, 1, S_OK, 1},
        Case{Revolute::RevoluteCylinder, 1.0, 0, S_FALSE, 1}})
  {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.maxDiameter << " " << c.wireCount);
    unsigned char valid = 7;
    EXPECT_EQ(Revolute::CheckRevoluteGeometryValidity(c.type, point, direction, 0.5 * c.maxDiameter,
                                                      c.maxDiameter, wires, c.wireCount, valid),
              c.result);
    EXPECT_EQ(valid, c.valid);
  }
}

// A flat triangle with corners of 90 (at the origin), 30 and 60 degrees. At each corner the two
// edges leave the vertex at the corner's angle, and the points of the outline a step before and
// after it see the same angle; whichever is kept, the sharpest corner turns the outline 150
// degrees from straight. The angles are read on one side of the outline, all below 180 or all
// above.
TEST(RevoluteDimensions, ARimTurnsAtEachCornerByItsAngle)
{
  const double height = 20.0 * std::tan(M_PI / 6.0);
  BuiltPart sheet =
      BuiltPart::FromBody(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {20, 0, 0}, {0, height, 0}}), 2.0);
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  VyrQelTopSkin skin(sheet.Algorithms(), 1);
  for (VyrQelTopFace* face : FacesWhere(sheet.Manager(), [](const VyrMathPoint&) { return true; }))
    skin.AddFace(face);
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const std::unique_ptr<VyrQelTopWire*[]> owned(wires);
  ASSERT_EQ(count, 1);

  double minAngle = 0.0, maxAngle = 0.0, deviation = 0.0;
  ASSERT_EQ(Revolute::HasBoundaryDiscontinuity(wires[0], &skin, 1.0, minAngle, maxAngle, deviation), S_OK);
  constexpr double kDegree = M_PI / 180.0;
  EXPECT_NEAR(deviation, 150.0 * kDegree, 0.5 * kDegree);
  if (maxAngle < M_PI)
  {
    EXPECT_NEAR(minAngle, 30.0 * kDegree, 0.5 * kDegree);
    EXPECT_NEAR(maxAngle, 90.0 * kDegree, 0.5 * kDegree);
  }
  else
  {
    EXPECT_NEAR(minAngle, 270.0 * kDegree, 0.5 * kDegree);
    EXPECT_NEAR(maxAngle, 330.0 * kDegree, 0.5 * kDegree);
  }

  EXPECT_EQ(Revolute::HasBoundaryDiscontinuity(nullptr, &skin, 1.0, minAngle, maxAngle, deviation), E_INVALIDARG);
  EXPECT_EQ(minAngle, DBL_MAX);
}

// A long flat elliptic tube (semi-axes 1000 and 1) is no modeller sphere, but where its side is
// flattest both curvatures are about nil, so a face whose first node lies there is typed as a
// sphere. Its centre is sought where the normal lines of its first two nodes with different normals
// meet: with the nodes reordered so that the first lies at the foot of the flat side and the second
// at the top of the round end, the lines miss each other. There is no centre and so no diameter:
// the answer is the search's, and the outputs keep their start values.
TEST(RevoluteDimensions, ASphereSkinWhoseNormalsGiveNoCentreHasNoDiameters)
{
  constexpr double kMajor = 1000.0, kMinor = 1.0, kLength = 10.0;
  BuiltPart tube = BuiltPart::FromBody(VyrBodyBuilder::EllipticTube(kMajor, kMinor, kLength), 50.0);
  ASSERT_TRUE(SUCCEEDED(tube.built));
  // The half of the side on the positive y side.
  const std::vector<VyrQelTopFace*> faces =
      FacesWhere(tube.Manager(), [](const VyrMathPoint& p) { return p[1] > -1e-6; });
  ASSERT_EQ(faces.size(), 1u);
  VyrQelTessFace* tess = faces[0]->GetTessFace();
  VyrQelTessNode* nodes = tess->GetNodes();
  const int count = tess->GetNumberOfNodes();
  int flat = -1, end = -1;
  for (int k = 0; k < count; ++k)
  {
    const VyrMathPoint p(nodes[k].Position());
    if (flat < 0 && std::fabs(p[0]) < 0.2 * kMajor && std::fabs(p[2]) < 1e-6)
      flat = k;
    if (end < 0 && p[0] > 0.999 * kMajor && std::fabs(p[2] - kLength) < 1e-6)
      end = k;
  }
  ASSERT_GE(flat, 0);
  ASSERT_GE(end, 0);
  ASSERT_NE(flat, end);
  std::swap(nodes[0], nodes[flat]);
  std::swap(nodes[1], nodes[end == 0 ? flat : end]);
  VyrQelTopManager* manager = tube.Manager();
  Revolute::RevoluteType type = Revolute::RevoluteNone;
  ASSERT_EQ(Revolute::CheckType(faces[0]->GetVyrFace()->GetSurface(), manager->GetSoftwareConfig(),
                                manager->GetTessSupport(), tess, nodes, count, type),
            S_OK);
  ASSERT_EQ(type, Revolute::RevoluteSphere);

  Dimensions d;
  d.minimum = d.maximum = 7.0;
  VyrQelTopSkin skin(tube.Algorithms(), 1);
  skin.AddFace(faces[0]);
  d.result = Revolute::ComputeRevoluteDimensions(tube.Algorithms(), &skin, d.minimum, d.maximum);
  EXPECT_EQ(d.result, S_FALSE);
  EXPECT_EQ(d.minimum, DBL_MAX);
  EXPECT_EQ(d.maximum, -DBL_MAX);
}

// A cylinder at an end of a hole that is lower than the minimum size somewhere but higher than 1.1
// times it elsewhere is not meshable when the part is simplified; away from an end, or without
// simplification, it is. The skin is a 100 x 60 plate with a hole of radius 10 at its centre, the
// hole's circle and the plate's outline being the two rims about the axis: the outline stands 20
// from the circle at the middles of its long sides and about 48.3 at its corners.
TEST(RevoluteMeshability, ACylinderAtAHoleEndTooLowSomewhereIsNotMeshableUnderSimplification)
{
  BuiltPart plate = BuiltPart::FromBody(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0), 5.0);
  ASSERT_TRUE(SUCCEEDED(plate.built));
  // The plate alone: the build closes the hole with an inactive face of its own.
  VyrQelTopSkin skin(plate.Algorithms(), 1);
  for (VyrQelTopFace* face : FacesWhere(plate.Manager(), [](const VyrMathPoint&) { return true; }))
    if (face->IsActive())
      skin.AddFace(face);
  ASSERT_EQ(skin.GetNbBoundaryWires(), 2);
  auto* cylinder = static_cast<Revolute*>(
      plate.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeRevolute));
  ASSERT_NE(cylinder, nullptr);
  cylinder->SetType(Revolute::RevoluteCylinder);
  VyrQelTopGlobalSpecifications* specs = plate.Manager()->GetMeshSpecs();
  ASSERT_NE(specs, nullptr);
  ASSERT_EQ(plate.Manager()->IsSimplificationRequested(), 0);

  const double point[3] = {50.0, 30.0, 0.0};
  const double direction[3] = {0.0, 0.0, 1.0};
  const double lowest = 20.0;
  const double highest = std::hypot(50.0, 30.0) - 10.0;
  struct Case
  {
    double minSize;
    bool simplified;
    unsigned char end;
    unsigned char meshable;
  } cases[] = {
      {25.0, false, 1, 1},  // no simplification (asked for by the rows after it)
      {25.0, true, 1, 0},   // 20 < 25 and 48.3 > 27.5
      {25.0, true, 0, 1},   // not at an end of the hole
      {15.0, true, 1, 1},   // nowhere below the minimum size
      {45.0, true, 1, 1},   // nowhere above 1.1 times it
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(testing::Message() << test.minSize << " " << test.simplified << " " << int(test.end));
    specs->SetMeshSizes(5.0, test.minSize, 100.0);
    if (test.simplified)
      specs->SetDebugSimplificationSize(test.minSize);
    ASSERT_EQ(plate.Manager()->IsSimplificationRequested() != 0, test.simplified);
    double minHeight = 0.0;
    double maxHeight = 0.0;
    unsigned char meshable = 7;
    EXPECT_EQ(cylinder->IsRevoluteMeshable(plate.Algorithms(), &skin, point, direction, test.end, minHeight,
                                           maxHeight, meshable),
              S_OK);
    EXPECT_EQ(meshable, test.meshable);
    EXPECT_NEAR(minHeight, lowest, 0.1);
    EXPECT_NEAR(maxHeight, highest, 0.1);
  }
}

// A flat ring is meshable when its heights are even enough and no rim turns sharply at a vertex:
// the ring between two circles is; the plate with a hole, whose outline turns by 90 degrees at its
// corners, is not, however even its heights are for a coarse mesh size.
TEST(RevoluteMeshability, AFlatRingWithASharpRimCornerIsNotMeshable)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double point[3];
    double meshSize;
    unsigned char meshable;
  };
  const Case cases[] = {
      {"ring", VyrBodyBuilder::Annulus(30.0, 10.0), {0.0, 0.0, 0.0}, 5.0, 1},
      {"plate", VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0), {50.0, 30.0, 0.0}, 100.0, 0},
  };
  const double direction[3] = {0.0, 0.0, 1.0};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    BuiltPart part = BuiltPart::FromBody(test.body, 5.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    VyrQelTopSkin skin(part.Algorithms(), 1);
    for (VyrQelTopFace* face : FacesWhere(part.Manager(), [](const VyrMathPoint&) { return true; }))
      if (face->IsActive())
        skin.AddFace(face);
    ASSERT_EQ(skin.GetNbBoundaryWires(), 2);
    auto* ring = static_cast<Revolute*>(
        part.Algorithms()->GetFeatureManager()->CreateFeature(VyrQelTopFeatureTypeRevolute));
    ASSERT_NE(ring, nullptr);
    ring->SetType(Revolute::RevoluteAnnulus);
    part.Manager()->GetMeshSpecs()->SetMeshSizes(test.meshSize, 1.0, 200.0);
    double minHeight = 0.0;
    double maxHeight = 0.0;
    unsigned char meshable = 7;
    EXPECT_EQ(ring->IsRevoluteMeshable(part.Algorithms(), &skin, test.point, direction, 1, minHeight,
                                       maxHeight, meshable),
              S_OK);
    EXPECT_EQ(meshable, test.meshable);
  }
}
