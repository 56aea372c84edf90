// The radii that the fillet grouping measures along a domain's border: a disc set into a plate is
// bounded by a whole circle that it shares with the plate, so its border turns far enough to be
// measured, but its radius is the same all round and gives the disc no characteristic point.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletGrouping.h"

#include <gtest/gtest.h>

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
