// Size maps on the tessellation: imposed sizes, the transition speed kept by the smoothing, and the
// minimum read in either state.
#include "GeometryFixtures.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelProximitySizeMap.h"
#include "VyrQelTessSizeMap.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>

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
