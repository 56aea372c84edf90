// The radii that the fillet grouping measures along a domain's border: a disc set into a plate is
// bounded by a whole circle that it shares with the plate, so its border turns far enough to be
// measured, but its radius is the same all round and gives the disc no characteristic point.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrRawColldouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr double kPitch = 40.0;
constexpr double kDiameter = 20.0;
constexpr double kMeshSize = 5.0;
}  // namespace

TEST(FilletGroupingRadii, ACircleOfOneRadiusGivesTheDiscNoCharacteristicPoint)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::RectangleWithDiscGrid(1, kPitch, kDiameter), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* disc = nullptr;
  VyrQelTopDomain* plate = nullptr;
  for (VyrQelTopDomain* domain = part.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive())
      (domain->HasMonoContourActive() ? disc : plate) = domain;
  ASSERT_NE(disc, nullptr);
  ASSERT_NE(plate, nullptr);

  VyrQelTopFilletGrouping grouping;
  ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
  VyrQelListOfTopologicalObject domains;
  domains.Append(disc);
  ASSERT_EQ(grouping.SetDomains(domains), S_OK);
  for (int flag : {0, 1})
  {
    EXPECT_EQ(grouping.ComputeDomainsData(flag), S_OK);
    EXPECT_EQ(grouping.GetCharacteristicPoints().GetCount(), 0);
  }
}

// A half of the ring turned by a quarter ellipse (semi-axes 4 across and 3 up), from its widest
// circle up past the top of the ellipse: it meets the other half along two meridians, each turning
// by some 107 degrees, whose radius is smallest, 3 * 3 / 4, at their foot on the widest circle, an
// end of the edge. Only without the test of the distance to the ends does that give each meridian
// a characteristic point.
TEST(FilletGroupingRadii, APointOfSmallestRadiusAtAnEndOfTheEdgeCountsOnlyWithoutTheEndTest)
{
  constexpr double kDistance = 20.0;
  constexpr double kAcross = 4.0;
  constexpr double kUp = 3.0;
  VyrTestBuiltTopology part(
      VyrBodyBuilder::EllipticRing(kDistance, kAcross, kUp, 0.0, 0.5 * std::numbers::pi + 0.3, 1), 2.0);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* half = nullptr;
  for (VyrQelTopDomain* domain = part.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
  {
    if (!domain->IsActive() || domain->GetNumberOfFaces(1) != 1 || domain->GetIemeFace(0)->IsPlane(0.001))
      continue;
    VyrMathBox box;
    domain->GetIemeFace(0)->Get3DBoundingBox(box, 0.0);
    double x0, x1, y0, y1, z0, z1;
    box.GetLimits(x0, x1, y0, y1, z0, z1);
    if (y0 > -1.0)
      half = domain;
  }
  ASSERT_NE(half, nullptr);
  VyrQelListOfTopologicalObject domains;
  domains.Append(half);
  for (int flag : {0, 1})
  {
    SCOPED_TRACE(flag);
    VyrQelTopFilletGrouping grouping;
    ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
    ASSERT_EQ(grouping.SetDomains(domains), S_OK);
    EXPECT_EQ(grouping.ComputeDomainsData(flag), S_OK);
    const auto& points = grouping.GetCharacteristicPoints();
    ASSERT_EQ(points.GetCount(), flag == 0 ? 0 : 2);
    for (int i = 0; i < points.GetCount(); ++i)
    {
      const VyrQelTopologicalObject* edge = nullptr;
      void* value = nullptr;
      ASSERT_TRUE(points.GetElement(i, edge, value));
      const VyrRawColldouble& values = *static_cast<VyrRawColldouble*>(value);
      EXPECT_NEAR(values[1], kUp * kUp / kAcross, 0.1 * kUp * kUp / kAcross);
      EXPECT_NEAR(std::abs(values[2]), kDistance + kAcross, 0.05);  // on the widest circle, y = z = 0
      EXPECT_NEAR(values[3], 0.0, 0.05);
      EXPECT_NEAR(values[4], 0.0, 0.05);
    }
  }
}
