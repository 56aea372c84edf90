// The grouping statistics that the topology services write into the "GROUPING" table.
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
