// The grouping statistics that the topology services write into the "GROUPING" table: the quality of
// the grouping and the share of the edge length that stays constrained.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

#include <gtest/gtest.h>

TEST(GroupingStatistics, TheGroupingQualityGoesIntoTheNextColumnUnderTheGivenName)
{
  EXPECT_EQ(VyrQelTopologyServices::ComputeGroupingQuality(nullptr, "Quality"), E_FAIL);

  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.Manager().SetNumberOfExternalContours(1);  // a sheet with its border
  // Without statistics nothing is rated or written.
  EXPECT_EQ(VyrQelTopologyServices::ComputeGroupingQuality(&plate.topology, "Quality"), S_OK);

  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  ASSERT_NE(statistics, nullptr);
  const int before = statistics->GetMaxColumnNumber("GROUPING");
  EXPECT_EQ(VyrQelTopologyServices::ComputeGroupingQuality(&plate.topology, "Quality"), S_OK);
  EXPECT_EQ(statistics->GetMaxColumnNumber("GROUPING"), before + 1);
  double written = 0.0;
  ASSERT_EQ(statistics->GetColumnValue("GROUPING", before + 1, written), S_OK);
  VyrQelTopGrouping grouping(&plate.algorithms);
  grouping.Initialize(28, nullptr);
  EXPECT_DOUBLE_EQ(written, grouping.GetOrComputeGlobalQuality(1));

  // A closed surface has no grouping to rate.
  plate.Manager().SetNumberOfExternalContours(0);
  EXPECT_EQ(VyrQelTopologyServices::ComputeGroupingQuality(&plate.topology, "Quality"), S_OK);
  EXPECT_EQ(statistics->GetMaxColumnNumber("GROUPING"), before + 1);
  VyrQelTraceServices::SetStatisticsActive(false);
}

TEST(GroupingStatistics, TheShareOfConstrainedEdgeLengthGoesIntoTheNextColumn)
{
  // Two 30 × 30 squares: every edge of the CAD outline is an active external edge, 210 long in all.
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  EXPECT_EQ(VyrQelTopologyServices::ComputeConstrainCriteria(&plate.topology), S_OK);  // no statistics: nothing

  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  ASSERT_NE(statistics, nullptr);
  EXPECT_EQ(VyrQelTopologyServices::ComputeConstrainCriteria(nullptr), E_FAIL);
  const int before = statistics->GetMaxColumnNumber("GROUPING");
  ASSERT_EQ(VyrQelTopologyServices::ComputeConstrainCriteria(&plate.topology), S_OK);
  ASSERT_EQ(statistics->GetMaxColumnNumber("GROUPING"), before + 1);
  double share = 0.0;
  ASSERT_EQ(statistics->GetColumnValue("GROUPING", before + 1, share), S_OK);
  EXPECT_NEAR(share, 100.0, 1e-9);

  // The shared side inactivated: 180 of the 210 stay.
  VyrQelTopEdge* shared = LastSharedEdge(plate.Manager());
  ASSERT_NE(shared, nullptr);
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(shared, domain, 0, true, nullptr), S_OK);
  ASSERT_EQ(VyrQelTopologyServices::ComputeConstrainCriteria(&plate.topology), S_OK);
  ASSERT_EQ(statistics->GetColumnValue("GROUPING", before + 2, share), S_OK);
  EXPECT_NEAR(share, 100.0 * 180.0 / 210.0, 1e-6);
  VyrQelTraceServices::SetStatisticsActive(false);
}
