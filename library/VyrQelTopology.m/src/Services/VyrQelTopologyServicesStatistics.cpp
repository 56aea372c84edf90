// The statistics of a grouping written by the topology services into the "GROUPING" table: the
// share of constrained edge length and the grouping quality that the grouping optimiser rates.

#include "VyrIQelTopology.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

namespace
{
// Each of the two measures is appended to the table as a new column, so repeated calls add columns
// and overwrite none. Both services do nothing and report success while the statistics are not
// recording. The edge share sums tessellated lengths over the edge list, and the quality comes
// from a temporary grouping object built on the topology's algorithms.
constexpr const char* kGroupingTable = "GROUPING";
constexpr const char* kAverage = "AVERAGE";
// The options of the grouping optimiser that rates the grouping.
constexpr int kGroupingQualityOptions = 28;
constexpr int kActiveExternal = static_cast<int>(VyrQelTopStatus::Active) | static_cast<int>(VyrQelTopStatus::External);

// The statistics tables when they record, else null.
VyrQelStatsTraces* ActiveStatistics()
{
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  return statistics && statistics->IsActive() ? statistics : nullptr;
}

HRESULT AddToNextColumn(VyrQelStatsTraces& statistics, const char* attribute, double value)
{
  // The column number is read just before the write: with a highest column of 4, the value goes
  // into column 5.
  const int column = statistics.GetMaxColumnNumber(kGroupingTable) + 1;
  return statistics.AddColumnAttrValue(kGroupingTable, column, attribute, value, kAverage, "", 1, false);
}
}  // namespace

HRESULT VyrQelTopologyServices::ComputeConstrainCriteria(VyrIQelTopology* topology)
{
  VyrQelStatsTraces* statistics = ActiveStatistics();
  // This test comes before the topology is looked at, so a null topology is an error only while
  // statistics record.
  if (!statistics)
    return S_OK;
  const VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_FAIL;
  const double total = GetTotalLength1D(topology);
  double constrained = 0.0;
  for (const VyrQelTopologicalObject* object = manager->GetFirstEdge(); object; object = object->GetNext())
    if ((object->GetStatus() & kActiveExternal) == kActiveExternal)
      constrained += static_cast<const VyrQelTopEdge*>(object)->GetLengthOnTess();
  // A topology without edge length gives 0 instead of a division by zero. With 30 of 120
  // constrained, the value is 25.
  const double value = total > 0.0 ? 100.0 * constrained / total : 0.0;
  AddToNextColumn(*statistics, "% EdConstr", value);
  return S_OK;
}

HRESULT VyrQelTopologyServices::ComputeGroupingQuality(VyrIQelTopology* topology, const VyrUnicodeString& column)
{
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  const VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  if (!algorithms || !manager)
    return E_FAIL;
  VyrQelStatsTraces* statistics = ActiveStatistics();
  // Closed surfaces are left out of the rating. The missing algorithms or manager were already
  // refused above, whether or not statistics record.
  if (!statistics || manager->IsClosedSurfaceTopology())
    return S_OK;
  VyrQelTopGrouping grouping(algorithms);
  grouping.Initialize(kGroupingQualityOptions, nullptr);
  const double quality = grouping.GetOrComputeGlobalQuality(1);
  const int next = statistics->GetMaxColumnNumber(kGroupingTable) + 1;
  statistics->AddColumnAttrValue(kGroupingTable, next, column.ConvertToChar(), quality, kAverage, "", 1, false);
  return S_OK;
}
