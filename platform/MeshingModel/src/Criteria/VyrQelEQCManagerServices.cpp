/*
 * Reports a manager's element quality, as text to the print trace or as columns of a statistics
 * table. Both functions first run `Compute` if the manager has no results yet and pass on its
 * failure, even when there is no active trace to write to.
 */
#include "VyrQelEQCManagerServices.h"

#include "VyrQelEQCManager.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

HRESULT VyrQelEQCManagerServices::Dump(VyrQelEQCManager& manager)
{
  if (!manager.IsComputed())
  {
    const HRESULT computed = manager.Compute();
    if (FAILED(computed))
      return computed;
  }
  VyrTrace* trace = VyrQelTraceServices::_Print;
  // Having nowhere to print counts as success here, whereas `WriteSurfaceStat` answers S_FALSE.
  if (!trace || !trace->IsActive())
    return S_OK;
  trace->TraPrint("Element quality: %d elements, %d rated, %d in warning, %d in error, worst %.3f, mean %.3f\n",
                  manager.GetNumberOfElements(), manager.GetNumberRated(), manager.GetNumberInWarning(),
                  manager.GetNumberInError(), manager.GetWorstQuality(), manager.GetMeanQuality());
  for (const VyrQelEQCManager::CriterionCounts& counts : manager.GetCriterionCounts())
    trace->TraPrint("  %-28s rated %8d  warning %8d  error %8d  worst %g\n", counts.Name.c_str(), counts.Rated,
                    counts.InWarning, counts.InError, counts.Worst);
  return S_OK;
}

HRESULT VyrQelEQCManagerServices::WriteSurfaceStat(VyrQelEQCManager& manager)
{
  if (!manager.IsComputed())
  {
    const HRESULT computed = manager.Compute();
    if (FAILED(computed))
      return computed;
  }
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  // S_FALSE still passes SUCCEEDED, so callers must compare with it to learn that nothing was
  // written.
  if (!stats || !stats->IsActive())
    return S_FALSE;
  const char* table = "ELEMENT_QUALITY";
  HRESULT result = S_OK;
  // Counts are widened to double so that they share one value type with the quality. Counts add up
  // across entries, but a worst value has to combine by maximum.
  const struct
  {
    const char* Name;
    double Value;
    const char* Aggregation;
  } columns[] = {
    {"NbElements", static_cast<double>(manager.GetNumberOfElements()), "SUM"},
    {"NbRated", static_cast<double>(manager.GetNumberRated()), "SUM"},
    {"NbWarning", static_cast<double>(manager.GetNumberInWarning()), "SUM"},
    {"NbError", static_cast<double>(manager.GetNumberInError()), "SUM"},
    {"WorstQuality", manager.GetWorstQuality(), "MAX"},
  };
  int column = 1;
  for (const auto& entry : columns)
  {
    const HRESULT added = stats->AddColumnAttrValue(table, column++, entry.Name, entry.Value, entry.Aggregation, "", 1, true);
    // A failed column doesn't stop the rest, and numbering runs on from 1 to 5 regardless. If
    // several fail, the last failure is returned.
    if (FAILED(added))
      result = added;
  }
  return result;
}
