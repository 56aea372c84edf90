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

#include <cmath>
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
