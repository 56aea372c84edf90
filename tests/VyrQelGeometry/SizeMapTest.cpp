// Size maps on the tessellation: imposed sizes, the transition speed kept by the smoothing, and the
// minimum read in either state.
#include "GeometryFixtures.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelProximitySizeMap.h"
#include "VyrQelTessSizeMap.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
  VyrQel2DPointOnSupport point(nullptr, xyz);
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
