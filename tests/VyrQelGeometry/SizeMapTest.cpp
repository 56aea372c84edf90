// Size maps on the tessellation: imposed sizes, the transition speed kept by the smoothing, and the
// minimum read in either state.
#include "GeometryFixtures.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelProximitySizeMap.h"
#include "VyrQelMathCuboid.h"
#include "VyrQelMathSphere.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTraceServices.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestTimedTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace GeometryFixtures;

namespace
{
VyrQel2DPointOnSupport Located(VyrQelTessSupport* support, double x, double y)
{
  const double xyz[3] = {x, y, 0.0};
  VyrQel2DPointOnSupport point(support, xyz);
  point.LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 1, nullptr);
  return point;
}
}  // namespace

TEST(TessSizeMap, KeepsToItsTransitionSpeed)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 2.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 10.0, 0.0, 0.0);
  ASSERT_EQ(map->SetTransitionSpeed(1.2), S_OK);
  const VyrQel2DPointOnSupport centre = Located(plate.support.get(), 50, 25);
  ASSERT_EQ(map->SetSizeOnPoint(&centre, 1.0, -1.0), S_OK);
  // Before the smoothing the minimum is read within the values that exist.
  double minimum = 0.0;
  ASSERT_EQ(map->GetMinSize(minimum), S_OK);
  EXPECT_NEAR(minimum, 1.0, 1e-6);
  // After it, a size grows at most by the speed minus one per unit of length.
  for (const double distance : {2.0, 5.0, 10.0, 20.0})
  {
    const VyrQel2DPointOnSupport away = Located(plate.support.get(), 50 + distance, 25);
    double size = 0.0;
    ASSERT_EQ(map->GetSize(&away, size), S_OK);
    EXPECT_LE(size, 1.0 + 0.2 * (distance + 2.0));
    EXPECT_LE(size, 10.0 + 1e-5);
    EXPECT_GT(size, 0.0);
  }
  int state = 0;
  map->GetState(state);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(map->SetTransitionSpeed(0.5), E_INVALIDARG);
  map->Release();
}

// Both passes trace the time they took as the elapsed timer gives it.
TEST(TessSizeMap, TracesItsTwoPassesInTheTimersOwnUnit)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 0.5);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 10.0, 0.0, 0.0);
  const VyrQel2DPointOnSupport centre = Located(plate.support.get(), 50, 25);
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Perfo, 1, "Temps de GlobalInitialize de la map: ", ": ",
                               [&] { EXPECT_EQ(map->SetSizeOnPoint(&centre, 1.0, -1.0), S_OK); });
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Perfo, 1, "Temps de GlobalSmooth de la map: ", ": ",
                               [&] { EXPECT_EQ(map->UpdateMap(nullptr), S_OK); });
  map->Release();
}

TEST(ProximitySizeMap, StartsAtItsSizeAndOnlyLowers)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelProximitySizeMap(plate.support.get(), 4.0);
  ASSERT_EQ(map->SetSizeOnNode(0, 2.0), S_OK);
  ASSERT_EQ(map->SetSizeOnNode(0, 3.0), S_OK);
  EXPECT_EQ(map->SetSizeOnNode(-1, 3.0), E_INVALIDARG);
  double size = 0.0;
  ASSERT_EQ(map->GetSizeOnNode(0, size), S_OK);
  EXPECT_NEAR(size, 2.0, 1e-6);
  ASSERT_EQ(map->GetSizeOnNode(1, size), S_OK);
  EXPECT_NEAR(size, 4.0, 1e-6);
  map->Release();
}

// The proximity map takes sizes at nodes and points only: a face, a triangle, a ball, a box or an
// update leave it as it was; it has no minimum size and no sags to give.
TEST(ProximitySizeMap, TakesSizesAtNodesAndPointsOnly)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelProximitySizeMap(plate.support.get(), 4.0);
  int count = 0;
  VyrQelTessFace* face = plate.support->GetAllFaces(count)[0];
  VyrQelMathSphere ball;
  ASSERT_EQ(ball.Build(VyrMathPoint(50.0, 25.0, 0.0), 15.0), S_OK);
  VyrQelMathCuboid box;
  ASSERT_EQ(box.Build(VyrMathPoint(-1.0, -1.0, -1.0), VyrMathVector(21.0, 0.0, 0.0), VyrMathVector(0.0, 52.0, 0.0),
                      VyrMathVector(0.0, 0.0, 2.0)),
            S_OK);
  EXPECT_EQ(map->SetSizeOnFace(face, 1.0, 0.0, 0.0, 0.0), S_FALSE);
  EXPECT_EQ(map->SetSizeOnTria(&face->GetTriangles()[0], 1.0, 0.0, 0.0, 0.0), S_FALSE);
  EXPECT_EQ(map->SetSizeOnSphere(&ball, 1.0), S_FALSE);
  EXPECT_EQ(map->SetSizeOnCuboid(&box, 1.0), S_FALSE);
  EXPECT_EQ(map->UpdateMap(nullptr), S_FALSE);
  double size = 0.0;
  for (int node = 0; node < face->GetNumberOfNodes(); ++node)
  {
    ASSERT_EQ(map->GetSizeOnNode(node, size), S_OK);
    EXPECT_NEAR(size, 4.0, 1e-6) << node;
  }
  double value = 0.0;
  EXPECT_EQ(map->GetMinSize(value), E_NOTIMPL);
  EXPECT_EQ(value, -1.0);
  EXPECT_EQ(map->GetAbsoluteSag(value), E_NOTIMPL);
  EXPECT_EQ(value, -1.0);
  EXPECT_EQ(map->GetProportionalSag(value), E_NOTIMPL);
  EXPECT_EQ(value, -1.0);

  // A size along a curve is imposed at its points and midpoints: the centre of the plate, the middle
  // of the curve, takes it; a corner of the plate away from the curve keeps the map's size.
  const double across[6] = {20.0, 25.0, 0.0, 80.0, 25.0, 0.0};
  auto* curve = new VyrQelTessCurve(2, across, 1, nullptr);
  ASSERT_EQ(map->SetSizeOnCurve(curve, 1.5, 0.0, 0.0, -1.0), S_OK);
  curve->Release();
  const VyrQel2DPointOnSupport centre = Located(plate.support.get(), 50, 25);
  ASSERT_EQ(map->GetSize(&centre, size), S_OK);
  EXPECT_NEAR(size, 1.5, 1e-6);
  const VyrQel2DPointOnSupport corner = Located(plate.support.get(), 1, 1);
  ASSERT_EQ(map->GetSize(&corner, size), S_OK);
  EXPECT_NEAR(size, 4.0, 1e-6);
  map->Release();

  // The surface meshers' map gives the sags it was made with, and makes no copy of itself.
  auto* tess = new VyrQelTessSizeMap(plate.support.get(), 0.1, 10.0, 0.25, 0.05);
  EXPECT_EQ(tess->GetAbsoluteSag(value), S_OK);
  EXPECT_EQ(value, 0.25);
  EXPECT_EQ(tess->GetProportionalSag(value), S_OK);
  EXPECT_EQ(value, 0.05);
  EXPECT_EQ(tess->CreateItself(), nullptr);
  tess->Release();
}

TEST(TessSizeMap, StartingSizesFollowTheCurvatureAndTheSags)
{
  // The sphere of radius 10, tessellated with the curvature of its nodes: 0.1 at every one.
  BuiltSupport sphere;
  sphere.body = VyrTestBodies::Sphere();
  sphere.support = std::make_unique<VyrQelTessSupport>();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(sphere.body.operator->(), path), S_OK);
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  sphere.support->SetSupport(definition);
  definition->Release();
  ASSERT_EQ(sphere.support->SetParameters(0.0, 0.05, 0.5, 1, 0.0, std::atan(1.0)), S_OK);
  sphere.support->UpdateEdges();
  ExpectSupportSound(*sphere.support);
  struct Case
  {
    double absoluteSag;
    double proportionalSag;
    double expected;
  };
  const Case cases[] = {
    {0.0, 0.0, 10.0},                                     // no sag: the mesh size everywhere
    {0.1, 0.0, 2.0 * std::sqrt((20.0 - 0.1) * 0.1)},      // the chord of deviation 0.1
    {0.0, 0.05, 8.0 * 10.0 * 0.05 / (4.0 * 0.0025 + 1)},  // the chord of deviation 5 % of its length
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    auto* map = new VyrQelTessSizeMap(sphere.support.get(), 0.1, 10.0, c.absoluteSag, c.proportionalSag);
    double size = 0.0;
    ASSERT_EQ(map->GetSizeOnNode(0, size), S_OK);
    EXPECT_NEAR(size, c.expected, 0.02 * c.expected);
    double minimum = 0.0;
    ASSERT_EQ(map->GetMinSize(minimum), S_OK);
    EXPECT_NEAR(minimum, c.expected, 0.05 * c.expected);
    map->Release();
  }
}

TEST(TessSizeMap, AFirstImposedSizeReplacesTheStartLaterOnesOnlyLower)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  int count = 0;
  VyrQelTessFace* face = plate.support->GetAllFaces(count)[0];
  ASSERT_EQ(count, 1);
  struct Case
  {
    std::vector<double> imposed;
    double expected;
  };
  // Mesh size 4: an imposed 10 raises it, a later 3 lowers that, a later 12 leaves the 3.
  const Case cases[] = {{{10.0}, 10.0}, {{10.0, 3.0}, 3.0}, {{3.0, 12.0}, 3.0}};
  for (const Case& c : cases)
  {
    auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 4.0, 0.0, 0.0);
    for (const double size : c.imposed)
      ASSERT_EQ(map->SetSizeOnFace(face, size, 0.0, 0.0, -1.0), S_OK);
    double size = 0.0;
    ASSERT_EQ(map->GetSizeOnNode(0, size), S_OK);
    EXPECT_NEAR(size, c.expected, 1e-5);
    // Imposing after a query starts again from the mesh size: the earlier sizes are gone.
    ASSERT_EQ(map->SetSizeOnFace(face, 6.0, 0.0, 0.0, -1.0), S_OK);
    ASSERT_EQ(map->GetSizeOnNode(0, size), S_OK);
    EXPECT_NEAR(size, 6.0, 1e-5);
    map->Release();
  }
}

TEST(TessSizeMap, ReadsOnlyTheValuesItHas)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 4.0, 0.0, 0.0);
  VyrQel2DPointOnSupport point = Located(plate.support.get(), 50, 25);
  double size = 0.0;
  ASSERT_EQ(map->GetSize(&point, size), S_OK);
  EXPECT_NEAR(size, 4.0, 1e-5);
  // A triangle marked by someone else since the map numbered it has no corner values: its nodes
  // give the size.
  VyrQelTessTriangle* triangle = point.GetTessTriangle();
  const std::int32_t mark = triangle->mark;
  triangle->mark = 1 << 20;
  ASSERT_EQ(map->GetSize(&point, size), S_OK);
  EXPECT_NEAR(size, 4.0, 1e-5);
  triangle->mark = mark;
  // A node numbered after the map was built has no value: no size there.
  const int number = triangle->nodes[0]->number;
  triangle->nodes[0]->number = plate.support->GetNumberOfNodes() + 10;
  EXPECT_EQ(map->GetSize(&point, size), E_FAIL);
  EXPECT_EQ(map->SetSizeOnPoint(&point, 2.0, -1.0), E_FAIL);
  triangle->nodes[0]->number = number;
  map->Release();
}

TEST(ProximitySizeMap, FactorLockAndSpeed)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelProximitySizeMap(plate.support.get(), 4.0);
  // Speeds just above 1 become 1.05; below 1 they are refused.
  ASSERT_EQ(map->SetTransitionSpeed(1.02), S_OK);
  EXPECT_NEAR(map->GetTransitionSpeed(), 1.05, 1e-12);
  EXPECT_EQ(map->SetTransitionSpeed(0.9), E_INVALIDARG);
  EXPECT_NEAR(map->GetTransitionSpeed(), 1.05, 1e-12);
  // The factor and the lock bound what a point reads, not what a node reads.
  ASSERT_EQ(map->SetFactor(2.0), S_OK);
  map->LockSize(3.0);
  const VyrQel2DPointOnSupport point = Located(plate.support.get(), 20, 20);
  double size = 0.0;
  ASSERT_EQ(map->GetSize(&point, size), S_OK);
  EXPECT_NEAR(size, 3.0, 1e-9);
  map->UnlockSize();
  ASSERT_EQ(map->GetSize(&point, size), S_OK);
  EXPECT_NEAR(size, 8.0, 1e-5);
  ASSERT_EQ(map->GetSizeOnNode(0, size), S_OK);
  EXPECT_NEAR(size, 4.0, 1e-5);
  // Back to the linear form and again to logarithms, the sizes come back within float rounding.
  ASSERT_EQ(map->Reset(), S_OK);
  ASSERT_EQ(map->GetSizeOnNode(3, size), S_OK);
  EXPECT_NEAR(size, 4.0, 1e-5);
  EXPECT_EQ(map->SetFactor(-1.0), E_INVALIDARG);
  map->Release();
}

namespace
{
// A support made of hand-built faces.
struct HandSupport : VyrQelTessSupport
{
  void Adopt(HandFace& hand, int nodes, int triangles)
  {
    AddFaces(1);
    _faces[_numberOfFaces++] = hand.face.release();
    NoteChange();
    _buildState = VyrQelTessBuildState::Built;
    _numberOfNodes = nodes;
    _numberOfTriangles = triangles;
  }
};
}  // namespace

TEST(TessSizeMap, ASmallSizeReachesTheMidpointsLinkedToItAtTheTransitionSpeed)
{
  // One right triangle of unit sides: node 0 at the corner, midpoint m0 of side 0 half a unit away.
  HandSupport support;
  HandFace face = MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  VyrQelTessTriangle* triangle = face.face->GetTriangles();
  support.Adopt(face, 3, 1);
  ExpectSupportSound(support);
  auto* map = new VyrQelTessSizeMap(&support, 0.01, 10.0, 0.0, 0.0);
  ASSERT_EQ(map->SetSizeOnNode(0, 1.0), S_OK);
  // At the midpoint of side 0 (u = 0.5, v = 0) the size is m0's value: 1 + 0.99 x 0.5 x (sqrt 2 - 1).
  const double xyz[3] = {0.5, 0.0, 0.0};
  VyrQel2DPointOnSupport point(&support, xyz);
  ASSERT_EQ(point.LocateOnSupport(triangle, nullptr, 1), S_OK);
  double size = 0.0;
  ASSERT_EQ(map->GetSize(&point, size), S_OK);
  EXPECT_NEAR(size, 1.0 + 0.99 * 0.5 * (std::sqrt(2.0) - 1.0), 1e-5);
  // The node keeps its size; nodes are linked only to midpoints, so the far nodes are lowered
  // through them and stay above the midpoints' sizes.
  ASSERT_EQ(map->GetSizeOnNode(0, size), S_OK);
  EXPECT_NEAR(size, 1.0, 1e-6);
  double far = 0.0;
  ASSERT_EQ(map->GetSizeOnNode(1, far), S_OK);
  EXPECT_GT(far, 1.2);
  EXPECT_LT(far, 10.0);
  map->Release();
}

// Two triangles that run their shared side the same way (opposite orientations) still share its one
// midpoint: a small size at the middle of another side of the first reaches the shared side's middle
// by the same ramp, read from either triangle.
TEST(TessSizeMap, TrianglesOfOppositeOrientationsShareTheMidpointOfTheirSide)
{
  HandSupport support;
  HandFace face =
    MakeFace(&support, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 2, 3}}, false);
  VyrQelTessTriangle* first = &face.face->GetTriangles()[0];
  VyrQelTessTriangle* second = &face.face->GetTriangles()[1];
  first->AddInAdjacency(1, second, 0);
  support.Adopt(face, 4, 2);
  ASSERT_EQ(first->GetType(1), 1);
  auto* map = new VyrQelTessSizeMap(&support, 0.01, 10.0, 0.0, 0.0);
  // A ball about the middle of side 0 of the first triangle, holding no node and no other midpoint.
  VyrQelMathSphere ball;
  ASSERT_EQ(ball.Build(VyrMathPoint(0.5, 0.0, 0.0), 0.1), S_OK);
  ASSERT_EQ(map->SetSizeOnSphere(&ball, 1.0), S_OK);
  const double middle[3] = {0.5, 0.5, 0.0};
  double sizes[2] = {0.0, 0.0};
  VyrQelTessTriangle* holders[2] = {first, second};
  for (int i = 0; i < 2; ++i)
  {
    VyrQel2DPointOnSupport point(&support, middle);
    ASSERT_EQ(point.LocateOnSupport(holders[i], nullptr, 1), S_OK);
    ASSERT_EQ(map->GetSize(&point, sizes[i]), S_OK);
  }
  // The two midpoints are linked across the first triangle, half a unit apart.
  EXPECT_NEAR(sizes[0], 1.0 + 0.99 * 0.5 * (std::sqrt(2.0) - 1.0), 1e-5);
  EXPECT_NEAR(sizes[1], sizes[0], 1e-6);
  map->Release();
}

// A size in a ball and in a box of the plate: the nodes inside take it, the nodes far outside keep the
// mesh size; a ball around the middle of one side only, with no node in it, still lowers that side's
// midpoint.
TEST(TessSizeMap, SizesInABallAndABoxReachTheNodesAndMidpointsInside)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  int count = 0;
  VyrQelTessFace* face = plate.support->GetAllFaces(count)[0];
  ASSERT_EQ(count, 1);
  VyrQelMathSphere ball;
  ASSERT_EQ(ball.Build(VyrMathPoint(50.0, 25.0, 0.0), 15.0), S_OK);
  VyrQelMathCuboid box;
  ASSERT_EQ(box.Build(VyrMathPoint(-1.0, -1.0, -1.0), VyrMathVector(21.0, 0.0, 0.0), VyrMathVector(0.0, 52.0, 0.0),
                      VyrMathVector(0.0, 0.0, 2.0)),
            S_OK);
  // Inside the ball, or more than the ramp from 1 to 4 (about 7.3 at the speed sqrt 2) outside it.
  const auto inBall = [](const VyrMathVector& p) { return (p - VyrMathVector(50.0, 25.0, 0.0)).Norm() <= 15.0; };
  const auto farFromBall = [](const VyrMathVector& p) { return (p - VyrMathVector(50.0, 25.0, 0.0)).Norm() > 23.0; };
  const auto inBox = [](const VyrMathVector& p) { return p[0] <= 20.0; };
  const auto farFromBox = [](const VyrMathVector& p) { return p[0] > 28.0; };
  struct Case
  {
    const char* name;
    bool ball;
    double size;
    bool (*inside)(const VyrMathVector&);
    bool (*far)(const VyrMathVector&);
  };
  const Case cases[] = {{"ball", true, 1.0, +inBall, +farFromBall}, {"box", false, 1.0, +inBox, +farFromBox}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 4.0, 0.0, 0.0);
    ASSERT_EQ(c.ball ? map->SetSizeOnSphere(&ball, c.size) : map->SetSizeOnCuboid(&box, c.size), S_OK);
    int inside = 0;
    int far = 0;
    for (int k = 0; k < face->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = face->GetNodes()[k];
      double size = 0.0;
      ASSERT_EQ(map->GetSizeOnNode(node.number, size), S_OK);
      if (c.inside(node.Position()))
      {
        ++inside;
        EXPECT_NEAR(size, c.size, 1e-5) << k;
      }
      else if (c.far(node.Position()))
      {
        ++far;
        EXPECT_NEAR(size, 4.0, 1e-5) << k;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(far, 0);
    map->Release();
  }

  // A ball a tenth of a side across about the middle of the first triangle's first side.
  const VyrQelTessTriangle& triangle = face->GetTriangles()[0];
  const VyrMathVector a = triangle.nodes[0]->Position();
  const VyrMathVector b = triangle.nodes[1]->Position();
  VyrQelMathSphere small;
  ASSERT_EQ(small.Build(VyrMathPoint(0.5 * (a + b)), 0.05 * (b - a).Norm()), S_OK);
  for (int k = 0; k < face->GetNumberOfNodes(); ++k)
    ASSERT_FALSE(small.IsContaining(VyrMathPoint(face->GetNodes()[k].Position())));
  auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 4.0, 0.0, 0.0);
  ASSERT_EQ(map->SetSizeOnSphere(&small, 1.0), S_OK);
  ASSERT_EQ(map->UpdateMap(nullptr), S_OK);
  double smallest = 0.0;
  ASSERT_EQ(map->GetMinSize(smallest), S_OK);
  EXPECT_NEAR(smallest, 1.0, 1e-5);
  double atNode = 0.0;
  ASSERT_EQ(map->GetSizeOnNode(triangle.nodes[0]->number, atNode), S_OK);
  EXPECT_GT(atNode, 1.0);
  EXPECT_LT(atNode, 4.0);
  EXPECT_EQ(map->SetSizeOnSphere(nullptr, 1.0), E_INVALIDARG);
  EXPECT_EQ(map->SetSizeOnCuboid(nullptr, 1.0), E_INVALIDARG);
  map->Release();
}

// A size along one side of the plate: every node of the side takes it (raised to the minimum when it is
// smaller) and is marked imposed; the nodes far from the side keep the mesh size.
TEST(TessSizeMap, ASizeAlongACurveReachesEveryNodeOfIt)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  int faceCount = 0;
  VyrQelTessFace* face = plate.support->GetAllFaces(faceCount)[0];
  int curveCount = 0;
  VyrQelTessCurve** curves = plate.support->GetAllCurves(curveCount);
  ASSERT_GT(curveCount, 0);
  const VyrQelTessCurve* curve = curves[0];
  double* raw = nullptr;
  const int pointCount = curve->GetCompactedCoordinates(raw, nullptr);
  const std::unique_ptr<double[]> points(raw);
  ASSERT_GE(pointCount, 2);
  const auto distanceToCurve = [&](const VyrMathVector& p) {
    double best = 1e30;
    for (int i = 0; i < pointCount; ++i)
      best = std::min(best, (p - VyrMathVector(points[3 * i], points[3 * i + 1], points[3 * i + 2])).Norm());
    return best;
  };
  struct Case
  {
    double size;
    double minSize;
    double expected;
  };
  const Case cases[] = {{1.0, -1.0, 1.0}, {0.2, 0.5, 0.5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 4.0, 0.0, 0.0);
    ASSERT_EQ(map->SetSizeOnCurve(curve, c.size, 0.0, 0.0, c.minSize), S_OK);
    int onCurve = 0;
    int far = 0;
    for (int k = 0; k < face->GetNumberOfNodes(); ++k)
    {
      const VyrQelTessNode& node = face->GetNodes()[k];
      const double distance = distanceToCurve(node.Position());
      int flag = 0;
      ASSERT_EQ(map->GetImposedSizeOnNode(node.number, flag), S_OK);
      double size = 0.0;
      ASSERT_EQ(map->GetSizeOnNode(node.number, size), S_OK);
      if (distance < 1e-9)
      {
        ++onCurve;
        EXPECT_EQ(flag, 1) << k;
        EXPECT_NEAR(size, c.expected, 1e-5) << k;
      }
      else if (distance > 12.0)
      {
        ++far;
        EXPECT_EQ(flag, 0) << k;
        EXPECT_NEAR(size, 4.0, 1e-5) << k;
      }
    }
    EXPECT_EQ(onCurve, pointCount);
    EXPECT_GT(far, 0);
    map->Release();
  }
  auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 4.0, 0.0, 0.0);
  EXPECT_EQ(map->SetSizeOnCurve(nullptr, 1.0, 0.0, 0.0, -1.0), E_INVALIDARG);
  map->Release();
}

// Asked for the size map interface, a size map on the tessellation answers itself with one more
// reference, and the sizes read through the answer are its own.
TEST(TessSizeMap, AnswersTheSizeMapInterfaceWithItself)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 2.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelTessSizeMap(plate.support.get(), 0.1, 10.0, 0.0, 0.0);
  const VyrQel2DPointOnSupport centre = Located(plate.support.get(), 50, 25);
  ASSERT_EQ(map->SetSizeOnPoint(&centre, 1.0, -1.0), S_OK);
  void* found = nullptr;
  ASSERT_EQ(map->QueryInterface(IID_VyrIQelSizeMap, &found), S_OK);
  auto* asked = static_cast<VyrIQelSizeMap*>(found);
  ASSERT_EQ(asked, static_cast<VyrIQelSizeMap*>(map));
  double size = 0.0;
  double own = -1.0;
  ASSERT_EQ(asked->GetSize(&centre, size), S_OK);
  ASSERT_EQ(map->GetSize(&centre, own), S_OK);
  EXPECT_EQ(size, own);
  EXPECT_NEAR(size, 1.0, 1e-6);
  EXPECT_EQ(asked->Release(), 1u);  // the map's own reference is left
  map->Release();
}

// The common base of the size maps has no form of its own to build its values into: alone it stays
// empty, so every size it is given or asked for fails, and it imposes nothing on a shape.
TEST(SizeMapAdaptor, AloneItCannotLeaveItsEmptyState)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.05, 5.0);
  ASSERT_EQ(plate.built, S_OK);
  auto* map = new VyrQelSizeMapAdaptor(plate.support.get(), 0.5, 4.0);
  EXPECT_STREQ(map->IsA(), "VyrQelSizeMapAdaptor");
  double size = -1.0;
  EXPECT_EQ(map->SetSizeOnNode(0, 2.0), E_NOTIMPL);
  EXPECT_EQ(map->GetSizeOnNode(0, size), E_NOTIMPL);
  EXPECT_EQ(map->Reset(), E_NOTIMPL);
  const VyrQel2DPointOnSupport centre = Located(plate.support.get(), 50, 25);
  EXPECT_EQ(map->SetSizeOnPoint(&centre, 2.0, -1.0), E_FAIL);
  EXPECT_EQ(map->GetSize(&centre, size), E_FAIL);

  int count = 0;
  VyrQelTessFace* face = plate.support->GetAllFaces(count)[0];
  VyrQelMathSphere ball;
  ASSERT_EQ(ball.Build(VyrMathPoint(50.0, 25.0, 0.0), 15.0), S_OK);
  VyrQelMathCuboid box;
  ASSERT_EQ(box.Build(VyrMathPoint(0.0, 0.0, -1.0), VyrMathVector(10.0, 0.0, 0.0), VyrMathVector(0.0, 10.0, 0.0),
                      VyrMathVector(0.0, 0.0, 2.0)),
            S_OK);
  EXPECT_EQ(map->SetSizeOnFace(face, 1.0, 0.0, 0.0, 0.0), E_NOTIMPL);
  EXPECT_EQ(map->SetSizeOnTria(&face->GetTriangles()[0], 1.0, 0.0, 0.0, 0.0), E_NOTIMPL);
  EXPECT_EQ(map->SetSizeOnSphere(&ball, 1.0), E_NOTIMPL);
  EXPECT_EQ(map->SetSizeOnCuboid(&box, 1.0), E_NOTIMPL);
  EXPECT_EQ(map->UpdateMap(nullptr), E_NOTIMPL);
  map->SetCurrent(nullptr);  // nothing is current in a map
  map->Release();
}
