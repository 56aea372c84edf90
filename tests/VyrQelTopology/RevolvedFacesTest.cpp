// Revolved faces read from their tessellation: the centre of a spherical face, where the normal
// lines of its first two nodes with different normals meet, and which way the normals of a group
// of faces point from their axis.
#include "FacesWhere.h"
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"

#include <cmath>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double kRadius = 10.0;
constexpr double kHoleX = 20.0, kHoleY = 15.0, kHoleRadius = 3.0, kTop = 20.0, kDepth = 8.0;

HRESULT Centre(VyrQelTopManager* manager, VyrQelTopFace* face, const VyrQelTessNode* nodes, int count,
               unsigned char shortcut, double centre[3], bool withConfiguration = true)
{
  VyrQelTessSupport* support = manager->GetTessSupport();
  return VyrQelTopFeatureRevolute::ComputeSphereCenter(
      support->GetTransformation(), face->GetVyrFace()->GetSurface(),
      withConfiguration ? manager->GetSoftwareConfig() : nullptr, support, face->GetTessFace(), nodes, count,
      shortcut, centre);
}

// A dome of plane facets over the circle of `radius` about the origin in z = 0: `sides` facets
// round each of `bands` bands of latitude, and a flat cap on top. Its rim is free.
std::vector<std::vector<std::array<double, 3>>> FacetedDome(double radius, int sides, int bands)
{
  const auto at = [&](int band, int side) {
    const double latitude = 0.5 * M_PI * band / (bands + 1.0);
    const double longitude = 2.0 * M_PI * side / sides;
    return std::array<double, 3>{radius * std::cos(latitude) * std::cos(longitude),
                                 radius * std::cos(latitude) * std::sin(longitude), radius * std::sin(latitude)};
  };
  std::vector<std::vector<std::array<double, 3>>> faces;
  for (int band = 0; band < bands; ++band)
    for (int side = 0; side < sides; ++side)
      faces.push_back({at(band, side), at(band, side + 1), at(band + 1, side + 1), at(band + 1, side)});
  std::vector<std::array<double, 3>> cap;
  for (int side = 0; side < sides; ++side)
    cap.push_back(at(bands, side));
  faces.push_back(cap);
  return faces;
}
}  // namespace

// Every face of a ball gives its centre: from the modeller's sphere with the shortcut, from two node
// normals without it (where the settings are not needed); missing nodes are refused. The nodes at the
// poles are left out: the tessellation's normal there leans off the radius.
TEST(RevolvedFaces, EachFaceOfABallGivesItsCentre)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::Sphere(kRadius), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  const std::vector<VyrQelTopFace*> faces = FacesWhere(manager, [](const VyrMathPoint& p) {
    return std::fabs(p.DistanceTo(VyrMathPoint()) - kRadius) < 0.01;
  });
  ASSERT_FALSE(faces.empty());
  for (VyrQelTopFace* face : faces)
  {
    const VyrQelTessFace* tess = face->GetTessFace();
    std::vector<VyrQelTessNode> nodes;
    for (int k = 0; k < tess->GetNumberOfNodes(); ++k)
      if (std::fabs(tess->GetNodes()[k].xyz[2]) < 0.9 * kRadius)
        nodes.push_back(tess->GetNodes()[k]);
    ASSERT_GE(nodes.size(), 3u);
    const int count = static_cast<int>(nodes.size());
    for (const unsigned char shortcut : {0, 1})
    {
      SCOPED_TRACE(shortcut);
      double centre[3] = {99.0, 99.0, 99.0};
      ASSERT_EQ(Centre(manager, face, nodes.data(), count, shortcut, centre), S_OK);
      EXPECT_LT(VyrMathPoint(centre).DistanceTo(VyrMathPoint()), shortcut ? 1e-9 : 1e-3);
    }
    double centre[3] = {99.0, 99.0, 99.0};
    EXPECT_EQ(Centre(manager, face, nodes.data(), count, 0, centre, false), S_OK);
    EXPECT_LT(VyrMathPoint(centre).DistanceTo(VyrMathPoint()), 1e-3);
    EXPECT_EQ(Centre(manager, face, nullptr, count, 0, centre), E_INVALIDARG);
  }
}

// A flat face has no pair of different normals, and on a hole's wall the normal lines of a node at
// the top and one at the bottom miss each other: no centre, and no other pair is tried, even with
// the shortcut, since neither face is a sphere. The centre is left as it was.
TEST(RevolvedFaces, AFlatFaceOrNormalsThatMissGiveNoCentre)
{
  VyrBodyBuilder::Hole through;
  through.x = kHoleX;
  through.y = kHoleY;
  through.diameter = 2.0 * kHoleRadius;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(40.0, 30.0, kTop, {through}), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();

  const std::vector<VyrQelTopFace*> bottom =
      FacesWhere(manager, [](const VyrMathPoint& p) { return std::fabs(p[2]) < 1e-6; });
  ASSERT_EQ(bottom.size(), 1u);
  const std::vector<VyrQelTopFace*> walls = FacesWhere(manager, [](const VyrMathPoint& p) {
    return std::fabs(std::hypot(p[0] - kHoleX, p[1] - kHoleY) - kHoleRadius) < 1e-3;
  });
  ASSERT_FALSE(walls.empty());

  // On the wall: the first top node, then the bottom node nearest a quarter turn round from it.
  const VyrQelTessFace* wall = walls[0]->GetTessFace();
  const VyrQelTessNode* top = nullptr;
  const VyrQelTessNode* low = nullptr;
  double best = 1e9;
  for (int k = 0; k < wall->GetNumberOfNodes(); ++k)
  {
    const VyrQelTessNode& node = wall->GetNodes()[k];
    if (!top && std::fabs(node.xyz[2] - kTop) < 1e-4)
      top = &node;
  }
  ASSERT_NE(top, nullptr);
  for (int k = 0; k < wall->GetNumberOfNodes(); ++k)
  {
    const VyrQelTessNode& node = wall->GetNodes()[k];
    const double apart = std::hypot(node.xyz[0] - top->xyz[0], node.xyz[1] - top->xyz[1]);
    if (std::fabs(node.xyz[2]) < 1e-4 && std::fabs(apart - std::sqrt(2.0) * kHoleRadius) < best)
    {
      best = std::fabs(apart - std::sqrt(2.0) * kHoleRadius);
      low = &node;
    }
  }
  ASSERT_NE(low, nullptr);
  ASSERT_LT(best, kHoleRadius);
  const VyrQelTessNode missing[2] = {*top, *low};

  const VyrQelTessFace* flat = bottom[0]->GetTessFace();
  for (const unsigned char shortcut : {0, 1})
  {
    SCOPED_TRACE(shortcut);
    double centre[3] = {7.0, 8.0, 9.0};
    EXPECT_EQ(Centre(manager, bottom[0], flat->GetNodes(), flat->GetNumberOfNodes(), shortcut, centre),
              S_FALSE);
    EXPECT_EQ(Centre(manager, walls[0], missing, 2, shortcut, centre), S_FALSE);
    EXPECT_EQ(VyrMathPoint(centre).DistanceTo(VyrMathPoint(7.0, 8.0, 9.0)), 0.0);
  }
  // The same two wall nodes at one height meet on the axis.
  VyrQelTessNode level[2] = {*top, *low};
  level[1].xyz[2] = level[0].xyz[2];
  double centre[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(Centre(manager, walls[0], level, 2, 0, centre), S_OK);
  EXPECT_NEAR(std::hypot(centre[0] - kHoleX, centre[1] - kHoleY), 0.0, 0.01);
  EXPECT_NEAR(centre[2], kTop, 0.01);
}

// The wall and the drill point of a blind hole: their normals point towards the axis, which the
// default orientation asks for and the negative one refuses; the wall's normal at a node is the
// way in to the axis. A flat face whose normals all run along the axis has no node for a fillet's
// test.
TEST(RevolvedFaces, TheNormalsOfABlindHolePointTowardsItsAxis)
{
  using Revolute = VyrQelTopFeatureRevolute;
  VyrBodyBuilder::Hole blind;
  blind.x = kHoleX;
  blind.y = kHoleY;
  blind.diameter = 2.0 * kHoleRadius;
  blind.depth = kDepth;
  blind.pointAngle = 118.0;
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::DrilledBlock(40.0, 30.0, kTop, {blind}), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  VyrQelTessSupport* support = manager->GetTessSupport();
  const auto fromAxis = [](const VyrMathPoint& p) { return std::hypot(p[0] - kHoleX, p[1] - kHoleY); };
  const std::vector<VyrQelTopFace*> wall = FacesWhere(manager, [&](const VyrMathPoint& p) {
    return std::fabs(fromAxis(p) - kHoleRadius) < 1e-3 && p[2] > kTop - kDepth - 1e-6;
  });
  const std::vector<VyrQelTopFace*> point = FacesWhere(manager, [&](const VyrMathPoint& p) {
    return p[2] < kTop - kDepth + 1e-6 && fromAxis(p) < kHoleRadius + 1e-6;
  });
  const std::vector<VyrQelTopFace*> bottom =
      FacesWhere(manager, [](const VyrMathPoint& p) { return std::fabs(p[2]) < 1e-6; });
  ASSERT_FALSE(wall.empty());
  ASSERT_EQ(point.size(), 2u);
  ASSERT_EQ(bottom.size(), 1u);

  const double axisPoint[3] = {kHoleX, kHoleY, 0.0};
  const double axis[3] = {0.0, 0.0, 1.0};
  const struct
  {
    const char* name;
    const std::vector<VyrQelTopFace*>& faces;
    Revolute::RevoluteType type;
    HRESULT inwards, outwards;
  } cases[] = {
      {"wall as a cylinder", wall, Revolute::RevoluteCylinder, S_OK, S_FALSE},
      {"wall as a fillet", wall, Revolute::RevoluteFillet, S_OK, S_FALSE},
      {"drill point as a cone", point, Revolute::RevoluteCone, S_OK, S_FALSE},
      {"bottom as a fillet", bottom, Revolute::RevoluteFillet, E_FAIL, E_FAIL},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.faces.size());
    EXPECT_EQ(Revolute::CheckDirection(c.faces.data(), count, support, 0, axisPoint, axis, c.type), c.inwards);
    EXPECT_EQ(Revolute::CheckDirection(c.faces.data(), count, support, -1, axisPoint, axis, c.type), c.outwards);
  }
  EXPECT_EQ(Revolute::CheckDirection(nullptr, 1, support, 0, axisPoint, axis, Revolute::RevoluteCylinder),
            E_INVALIDARG);

  VyrQelTessFace* tess = wall[0]->GetTessFace();
  const VyrMathPoint at(tess->GetNodes()[0].Position());
  VyrQel2DPointOnSupport onSupport(support, at.Data());
  double normal[3] = {0.0, 0.0, 0.0};
  ASSERT_EQ(Revolute::GetNormalOnSupport(at.Data(), tess, onSupport, normal), S_OK);
  const VyrMathVector in = VyrMathVector(kHoleX - at[0], kHoleY - at[1], 0.0).Normalized();
  EXPECT_NEAR(VyrMathVector(normal).Normalized() * in, 1.0, 1e-3);
}

// A dome of plane facets is no annulus, since its facets lean apart, so the half-sphere test decides:
// its rim, free here, has the same radii across and along every edge on the dome's side, and the
// facets cover about half the sphere over the rim. It is a half sphere of the rim's diameter,
// centred on the barycentre of the rim's points, in the rim's plane and near its centre (the point
// that closes the rim's polyline counts twice).
TEST(RevolvedFaces, AFacetedDomeWithAFreeRimIsAHalfSphere)
{
  BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::PolygonSheets(FacetedDome(kRadius, 12, 3)), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  VyrQelTopSkin skin(part.Algorithms(), 1);
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
    skin.AddFace(face);
  ASSERT_EQ(skin.GetNbBoundaryWires(), 1);

  using Revolute = VyrQelTopFeatureRevolute;
  Revolute::RevoluteType type = Revolute::RevoluteNone;
  unsigned char valid = 0;
  double centre[3] = {99.0, 99.0, 99.0}, axis[3] = {0.0, 0.0, 0.0}, smallest = 0.0, largest = 0.0;
  ASSERT_EQ(Revolute::CheckRevoluteValidity(part.Algorithms(), 0x10, 0, &skin, type, valid, centre, axis, smallest,
                                            largest, 0),
            S_OK);
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(type, Revolute::RevoluteSphere);
  EXPECT_NEAR(smallest, 2.0 * kRadius, 1e-6);
  EXPECT_NEAR(largest, 2.0 * kRadius, 1e-6);
  EXPECT_NEAR(centre[2], 0.0, 1e-6);
  EXPECT_LT(VyrMathPoint(centre).DistanceTo(VyrMathPoint()), 0.05 * kRadius);
}
