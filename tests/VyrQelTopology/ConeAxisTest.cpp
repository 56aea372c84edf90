// The axis of a cone rebuilt from its tessellation alone: the drill point of a blind hole, which the
// modeller splits into two half cones sharing two seams from the apex to the rim.
#include "MadePart.h"
#include "VyrBodyBuilder.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Revolute = VyrQelTopFeatureRevolute;

constexpr double kHoleX = 20.0, kHoleY = 15.0, kTop = 20.0;
constexpr double kDiameter = 6.0, kDepth = 8.0, kPointAngle = 118.0;

// A 40 x 30 x 20 block with a Ø6 hole 8 deep and a 118° drill point under it.
VyrBody_var BlindHoleBlock()
{
  VyrBodyBuilder::Hole blind;
  blind.x = kHoleX;
  blind.y = kHoleY;
  blind.diameter = kDiameter;
  blind.depth = kDepth;
  blind.pointAngle = kPointAngle;
  return VyrBodyBuilder::DrilledBlock(40.0, 30.0, kTop, {blind});
}

// Where the two halves of the drill point meet.
VyrMathPoint Apex()
{
  const double halfAngle = 0.5 * kPointAngle * std::numbers::pi / 180.0;
  return VyrMathPoint(kHoleX, kHoleY, kTop - kDepth - 0.5 * kDiameter / std::tan(halfAngle));
}

// The faces below the hole's wall, within its radius of its axis.
std::vector<VyrQelTopFace*> DrillPoint(VyrQelTopManager* manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager->GetFirstFace(); face; face = face->GetNext())
  {
    VyrQelTessFace* tess = face->GetTessFace();
    if (!tess || tess->GetNumberOfNodes() < 3)
      continue;
    bool inside = true;
    for (int k = 0; k < tess->GetNumberOfNodes() && inside; ++k)
    {
      const VyrMathPoint p(tess->GetNodes()[k].Position());
      inside = p[2] < kTop - kDepth + 1e-6 && std::hypot(p[0] - kHoleX, p[1] - kHoleY) < 0.5 * kDiameter + 1e-6;
    }
    if (inside)
      faces.push_back(face);
  }
  return faces;
}

// The arguments that stay the same from one call to the next, and the running state of the group.
struct ConeCall
{
  VyrQelTopManager* manager = nullptr;
  VyrQelTopSkin* skin = nullptr;
  int faceCount = 2;
  double direction[3] = {0, 0, 0};
  double point[3] = {0, 0, 0};
  unsigned char apexKnown = 0, apexFar = 0, computed = 0;

  HRESULT On(VyrQelTopFace* face, unsigned char firstFaceDone, unsigned char shortcut = 0)
  {
    VyrQelTessFace* tess = face->GetTessFace();
    return On(face, tess->GetNodes(), tess->GetNumberOfNodes(), firstFaceDone, shortcut);
  }
  HRESULT On(VyrQelTopFace* face, const VyrQelTessNode* nodes, int count, unsigned char firstFaceDone,
             unsigned char shortcut = 0)
  {
    VyrQelTessSupport* support = manager->GetTessSupport();
    return Revolute::ComputeConeAxis(firstFaceDone, skin, support->GetTransformation(),
                                     face->GetVyrFace()->GetSurface(), manager->GetSoftwareConfig(), support,
                                     face->GetTessFace(), nodes, count, faceCount, shortcut, direction, point,
                                     apexKnown, apexFar, computed);
  }
  double AlongZ() const { return std::fabs(VyrMathVector(direction).Normalized()[2]); }
  double FromApex() const { return VyrMathPoint(point).DistanceTo(Apex()); }
};
}  // namespace

// The first half gives the apex as the axis point and the axis through it, the second half confirms
// the axis; a stored apex far from this half's is mended where the two seams meet, but only for a
// group of two faces with their skin; an axis across the cone is refused, and a far apex already
// noted ends the call. With the shortcut the modeller's cone answers at once.
TEST(ConeAxis, TheDrillPointsHalvesGiveBackItsApexAndAxis)
{
  BuiltPart part = BuiltPart::FromBody(BlindHoleBlock(), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  const std::vector<VyrQelTopFace*> halves = DrillPoint(manager);
  ASSERT_EQ(halves.size(), 2u);
  VyrQelTopSkin skin(part.Algorithms(), 1);
  for (VyrQelTopFace* face : halves)
    skin.AddFace(face);

  ConeCall call{manager, &skin};
  EXPECT_EQ(call.On(halves[0], 0), S_OK);
  EXPECT_EQ(call.apexKnown, 1);
  EXPECT_EQ(call.computed, 0);
  EXPECT_LT(call.FromApex(), 0.01);
  EXPECT_NEAR(call.AlongZ(), 1.0, 1e-3);

  const ConeCall first = call;
  EXPECT_EQ(call.On(halves[1], 1), S_OK);
  EXPECT_EQ(call.computed, 1);
  EXPECT_NEAR(call.AlongZ(), 1.0, 1e-3);

  struct Case
  {
    const char* name;
    double shift;        // of the stored axis point along z
    double across;       // 1: the stored direction is turned along x
    int faceCount;
    bool withSkin;
    unsigned char apexFar;
    HRESULT expected;
    unsigned char computed;
    double fromApex;     // of the axis point afterwards
  };
  for (const Case& c : {Case{"far apex, two faces", 3.0, 0, 2, true, 1, S_OK, 1, 0.01},
                        Case{"far apex, three faces", 3.0, 0, 3, true, 0, S_OK, 0, 3.0},
                        Case{"far apex, no skin", 3.0, 0, 2, false, 0, S_OK, 0, 3.0},
                        Case{"axis across", 0.0, 1, 2, true, 0, E_FAIL, 0, 0.01},
                        Case{"apex already far", 0.0, 0, 2, true, 1, S_OK, 0, 0.01}})
  {
    SCOPED_TRACE(c.name);
    ConeCall later = first;
    later.point[2] += c.shift;
    if (c.across)
    {
      later.direction[0] = 1.0;
      later.direction[1] = later.direction[2] = 0.0;
    }
    later.faceCount = c.faceCount;
    later.skin = c.withSkin ? &skin : nullptr;
    later.apexFar = c.apexFar;
    EXPECT_EQ(later.On(halves[1], 1), c.expected);
    EXPECT_EQ(later.computed, c.computed);
    EXPECT_NEAR(later.FromApex(), c.fromApex, 0.01);
    if (c.computed)
    {
      EXPECT_NEAR(later.AlongZ(), 1.0, 1e-3);
      EXPECT_EQ(later.apexFar, 0);
    }
  }

  // A later face too small to give an apex of its own (two nodes away from the apex, on two
  // generators) takes the stored apex and still gives the axis through it.
  std::vector<VyrQelTessNode> pair;
  VyrQelTessFace* tess = halves[1]->GetTessFace();
  for (int k = 0; k < tess->GetNumberOfNodes() && pair.size() < 2; ++k)
  {
    const VyrQelTessNode& node = tess->GetNodes()[k];
    const VyrMathVector radial = VyrMathPoint(node.Position()) - Apex();
    if (radial.Norm() < 1.0)
      continue;
    const double azimuth = std::atan2(radial[1], radial[0]);
    if (pair.empty())
      pair.push_back(node);
    else
    {
      const VyrMathVector firstRadial = VyrMathPoint(pair[0].Position()) - Apex();
      const double turn = std::fabs(
          std::remainder(azimuth - std::atan2(firstRadial[1], firstRadial[0]), 2.0 * std::numbers::pi));
      if (turn > 0.3 && turn < 2.8)
        pair.push_back(node);
    }
  }
  ASSERT_EQ(pair.size(), 2u);
  ConeCall few = first;
  EXPECT_EQ(few.On(halves[1], pair.data(), 2, 1), S_FALSE);
  EXPECT_EQ(few.computed, 1);
  EXPECT_NEAR(few.AlongZ(), 1.0, 1e-3);
  EXPECT_LT(few.FromApex(), 0.01);

  ConeCall canonical{manager, &skin};
  EXPECT_EQ(canonical.On(halves[0], 0, /*shortcut=*/1), S_OK);
  EXPECT_EQ(canonical.computed, 1);
  EXPECT_EQ(canonical.apexKnown, 1);
  EXPECT_NEAR(canonical.AlongZ(), 1.0, 1e-9);
}

// Three nodes of a drill point's half on its rim, far apart, give the apex where their tangent
// planes meet. Of three nodes two with one normal give no apex: an error for a lone face, which has
// no other face to find it, and no apex for a face of a group.
TEST(ConeAxis, ThreeNodesGiveTheApexUnlessTwoOfTheirNormalsAreParallel)
{
  BuiltPart part = BuiltPart::FromBody(BlindHoleBlock(), 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  VyrQelTopManager* manager = part.Manager();
  const std::vector<VyrQelTopFace*> halves = DrillPoint(manager);
  ASSERT_EQ(halves.size(), 2u);
  VyrQelTopFace* face = halves[0];
  const VyrQelTessFace* tess = face->GetTessFace();
  std::vector<VyrQelTessNode> rim;
  for (int k = 0; k < tess->GetNumberOfNodes(); ++k)
  {
    const VyrMathPoint p(tess->GetNodes()[k].Position());
    if (std::hypot(p[0] - kHoleX, p[1] - kHoleY) > 0.45 * kDiameter)
      rim.push_back(tess->GetNodes()[k]);
  }
  ASSERT_GE(rim.size(), 3u);
  const auto angle = [](const VyrQelTessNode& node) {
    const VyrMathPoint p(node.Position());
    return std::atan2(p[1] - kHoleY, p[0] - kHoleX);
  };
  std::sort(rim.begin(), rim.end(), [&angle](const auto& a, const auto& b) { return angle(a) < angle(b); });
  ASSERT_GT(angle(rim.back()) - angle(rim.front()), 0.5 * std::numbers::pi);

  VyrQelTessSupport* support = manager->GetTessSupport();
  const auto apexOf = [&](const std::vector<VyrQelTessNode>& nodes, unsigned char firstFaceDone, int faceCount,
                          VyrMathPoint& apex, unsigned char& found, VyrMathPoint& point1) {
    VyrMathPoint point2;
    VyrMathVector normal1, normal2;
    return Revolute::ComputeConeApex(firstFaceDone, support->GetTransformation(), face->GetVyrFace()->GetSurface(),
                                     manager->GetSoftwareConfig(), support, face->GetTessFace(), nodes.data(),
                                     static_cast<int>(nodes.size()), faceCount, 0, apex, found, point1, point2,
                                     normal1, normal2);
  };
  VyrMathPoint apex;
  VyrMathPoint point1;
  unsigned char found = 9;
  const std::vector<VyrQelTessNode> apart = {rim.front(), rim[rim.size() / 2], rim.back()};
  ASSERT_EQ(apexOf(apart, 0, 1, apex, found, point1), S_OK);
  EXPECT_EQ(found, 1);
  EXPECT_LT(apex.DistanceTo(Apex()), 0.01);
  EXPECT_LT(point1.DistanceTo(VyrMathPoint(rim.front().Position())), 1e-12);

  const std::vector<VyrQelTessNode> twice = {rim.front(), rim.front(), rim.back()};
  struct Case
  {
    unsigned char firstFaceDone;
    int faceCount;
    HRESULT expected;
  };
  for (const Case& c : {Case{0, 1, E_FAIL}, Case{0, 2, S_OK}, Case{1, 1, S_OK}})
  {
    SCOPED_TRACE(testing::Message() << int(c.firstFaceDone) << " " << c.faceCount);
    apex = VyrMathPoint(99.0, 99.0, 99.0);
    found = 9;
    EXPECT_EQ(apexOf(twice, c.firstFaceDone, c.faceCount, apex, found, point1), c.expected);
    EXPECT_EQ(found, 0);
    EXPECT_LT(apex.DistanceTo(VyrMathPoint(99.0, 99.0, 99.0)), 1e-12);
    EXPECT_LT(point1.DistanceTo(VyrMathPoint(rim.front().Position())), 1e-12);
  }
}
