// The statistics of a grouping written by the topology services into the "GROUPING" table: the
// share of constrained edge length (and, once the grouping optimiser rates it, the grouping quality).

#include "VyrIQelTopology.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

namespace
{
constexpr const char* kGroupingTable = "GROUPING";
constexpr const char* kAverage = "AVERAGE";
constexpr int kActiveExternal = static_cast<int>(VyrQelTopStatus::Active) | static_cast<int>(VyrQelTopStatus::External);

// The statistics tables when they record, else null.
VyrQelStatsTraces* ActiveStatistics()
{
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  return statistics && statistics->IsActive() ? statistics : nullptr;
}

HRESULT AddToNextColumn(VyrQelStatsTraces& statistics, const char* attribute, double value)
{
  const int column = statistics.GetMaxColumnNumber(kGroupingTable) + 1;
  return statistics.AddColumnAttrValue(kGroupingTable, column, attribute, value, kAverage, "", 1, false);
}
}  // namespace

HRESULT VyrQelTopologyServices::ComputeConstrainCriteria(VyrIQelTopology* topology)
{
  VyrQelStatsTraces* statistics = ActiveStatistics();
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
  const double value = total > 0.0 ? 100.0 * constrained / total : 0.0;
  AddToNextColumn(*statistics, "% EdConstr", value);
  return S_OK;
}

// Waits for the grouping optimiser's global quality, which is not built yet.
HRESULT VyrQelTopologyServices::ComputeGroupingQuality(VyrIQelTopology*, const VyrUnicodeString&)
{
  return VYR_NOT_YET("grouping quality statistics");
}
