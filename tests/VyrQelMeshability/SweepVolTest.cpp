// The guides and lateral domains of sweep techniques on solids whose sweep is known: a box along its
// height, blocks turned about an axis by a quarter and by a half turn.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

// Waits for the sweep technique's computation (Compute, FinishCompute and the sweep identification).
TEST(SweepVol, DISABLED_ABoxSweptAlongItsHeightKeepsFourStraightGuidesAndFourLateralDomains)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  ASSERT_EQ(sweep.GetGuides().Size(), 4);
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(sweep.GetGuides()))
  {
    EXPECT_EQ(guide->GetNbEdge(), 1);
    const double length = guide->GetLength();
    EXPECT_TRUE(std::fabs(length - 10.0) < 1e-6 || std::fabs(length - 20.0) < 1e-6 || std::fabs(length - 30.0) < 1e-6);
  }
  EXPECT_EQ(sweep.GetLateralDomains().Size(), 4);
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(sweep.GetLateralDomains()))
    EXPECT_EQ(domain->GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
  EXPECT_FALSE(sweep.CheckGuideAngles());
}

// Waits for the sweep technique's computation (Compute, FinishCompute and the sweep identification).
TEST(SweepVol, DISABLED_GuidesTurningAQuarterPassAndHalfATurnIsTooMuch)
{
  const std::vector<std::array<double, 3>> section{{20, 0, 0}, {30, 0, 0}, {30, 0, 10}, {20, 0, 10}};
  struct Case
  {
    const char* name;
    double angle;
    bool turnsTooMuch;
  };
  for (const Case& c : {Case{"quarter turn", std::numbers::pi / 2.0, false}, Case{"half turn", std::numbers::pi, true}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology block{VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, c.angle)};
    ASSERT_EQ(block.built, S_OK);
    VyrQelMsbSweepVol sweep(&block.Manager(), block.Region(), 0, 0, 0, 4.0);
    ASSERT_EQ(sweep.Compute(), S_OK);
    ASSERT_FALSE(sweep.GetGuides().IsEmpty());
    EXPECT_EQ(sweep.CheckGuideAngles(), c.turnsTooMuch);
  }
}
