// The statistics tables that the topology rules fill, and the choice of the domain grouping.

#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelExtITopology.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"

#include <gtest/gtest.h>

TEST(TopologyStatistics, DeclareEveryColumnOfTheRuleTables)
{
  // Statistics are switched on before the tables are fetched, and off again at the end so that
  // later tests do not inherit them.
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  ASSERT_TRUE(stats);
  stats->Reset();
  VyrQelExtITopology::ResetStats();
  const std::pair<const char*, int> tables[] = {
      {"RECOGNIZE_FILLET", 13}, {"RECOGNIZE_FILLET_RIB", 10}, {"RECOGNIZE_RECTANGLE", 5}, {"AUTOMAP", 8},
      {"RECOGNIZE_DISC", 2},    {"RECOGNIZE_DART", 15},       {"RECOGNIZE_BEAD", 12}};
  int total = 0;
  for (const auto& [table, columns] : tables)
  {
    EXPECT_EQ(stats->GetMaxColumnNumber(table), columns) << table;
    total += columns;
    double value = -1.0;
    // Asking for the column whose number equals the count reaches the last one. The value starts
    // at -1, so the 0 below must have been written by the call.
    EXPECT_EQ(stats->GetColumnValue(table, columns, value), S_OK) << table;
    EXPECT_EQ(value, 0.0);
  }
  // 13 + 10 + 5 + 8 + 2 + 15 + 12 = 65.
  EXPECT_EQ(total, 65);
  stats->Reset();
  VyrQelTraceServices::SetStatisticsActive(false);
}

TEST(TopologyStatistics, NewGroupingNeedsAMeshPartThatIsNeitherOneDimensionalNorAConnection)
{
  // A null mesh part is answered with false.
  EXPECT_FALSE(VyrQelExtITopology::IsNewGroupingActive(nullptr));
}
