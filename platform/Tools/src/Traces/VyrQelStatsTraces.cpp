/*
 * Collects values into named tables of columns, each column combining its values by sum, average,
 * root mean square, minimum or maximum. Writes update running totals, and the result is worked out
 * only when a column is read. WriteStats prints the tables in order of first use and then empties
 * everything, so values must be read before it.
 */
#include "VyrQelStatsTraces.h"

#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
bool IsKnownAggregation(const char* aggregation)
{
  for (const char* known : {"SUM", "AVERAGE", "RSQAVERAGE", "MIN", "MAX"})
    if (std::strcmp(aggregation, known) == 0)
      return true;
  return false;
}
}  // namespace

VyrQelStatsTraces::VyrQelStatsTraces() = default;

HRESULT VyrQelStatsTraces::AddColumnAttrValue(const char* table, int column, const char* attribute,
                                              double value, const char* aggregation, const char* weightColumn,
                                              int mode, bool flag)
{
  if (!table || !*table || column == 0 || column < kUnnumbered || !aggregation || !IsKnownAggregation(aggregation))
    return E_INVALIDARG;
  // In any other state the value is dropped, and S_FALSE tells the caller so without counting as a
  // failure.
  if (_state != 1)
    return S_FALSE;
  auto [tableEntry, newTable] = _tables.try_emplace(table);
  // First use is noted apart from the table map, to fix the printing order.
  if (newTable)
    _tableOrder.emplace_back(table);
  if (column == kUnnumbered)
  {
    // Columns without a number live below 0, one key for each attribute name.
    const std::string name = attribute ? attribute : "";
    const Table& columns = tableEntry->second;
    // The first key is the lowest, so a new name goes just below it: with keys -2, -1, 3 it gets
    // -3. With no negative key yet it gets -1.
    column = columns.empty() || columns.begin()->first > 0 ? -1 : columns.begin()->first - 1;
    // A name already present keeps its key, so its values gather in one column.
    for (const auto& [key, existing] : columns)
      if (key < 0 && existing.attribute == name)
      {
        column = key;
        break;
      }
  }
  // Only an average is weighed: a sum adds its values as they come. The weight is the value last
  // written under the named attribute in this table, whatever column took it, so that a section whose
  // rows take new columns for each mesh part weighs every part by its own count.
  const std::string_view kind(aggregation);
  // Stays 1 for a sum, a minimum or a maximum, and for an average whose weight column has no value
  // yet.
  double w = 1.0;
  if ((kind == "AVERAGE" || kind == "RSQAVERAGE") && weightColumn && *weightColumn)
  {
    // Several columns may bear the attribute; the one with the highest write number wins. If
    // column 2 took 10 and column 5 later took 30, the weight is 30.
    const Column* weighing = nullptr;
    for (const auto& [key, existing] : tableEntry->second)
      if (existing.count > 0 && existing.attribute == weightColumn &&
          (!weighing || existing.written > weighing->written))
        weighing = &existing;
    if (weighing)
      w = std::max(0.0, weighing->latest);
  }
  auto [columnEntry, newColumn] = tableEntry->second.try_emplace(column);
  Column& target = columnEntry->second;
  // Name, aggregation and mode are fixed by the first write; later calls to the same column do not
  // change them. Minimum and maximum start from the first value rather than from 0.
  if (newColumn)
  {
    target.attribute = attribute ? attribute : "";
    target.aggregation = aggregation;
    target.weightColumn = weightColumn ? weightColumn : "";
    target.mode = mode;
    target.flag = flag;
    target.minimum = value;
    target.maximum = value;
  }
  target.latest = value;
  target.written = ++_writes;
  // All totals are kept whatever the aggregation. Values 2 and 4 with weights 1 and 3 give a sum
  // of 14, squares of 52 and weights of 4: an average of 3.5 and a root mean square of about 3.61.
  target.sum += value * w;
  target.squares += value * value * w;
  target.weights += w;
  target.minimum = std::min(target.minimum, value);
  target.maximum = std::max(target.maximum, value);
  ++target.count;
  return S_OK;
}

HRESULT VyrQelStatsTraces::SumColumnAttrValue(const char* table, int column, const char* attribute,
                                              double value, const char* aggregation, const char* weightColumn,
                                              int mode)
{
  return AddColumnAttrValue(table, column, attribute, value, aggregation ? aggregation : "SUM", weightColumn,
                            mode, true);
}

int VyrQelStatsTraces::GetMaxColumnNumber(const char* table) const
{
  const auto found = _tables.find(table ? table : "");
  // The last key is the highest; the clamp to 0 hides columns without a number, whose keys are
  // negative.
  return found == _tables.end() || found->second.empty() ? 0 : std::max(0, found->second.rbegin()->first);
}

HRESULT VyrQelStatsTraces::AddMeshpartSupportAttribute(const char* supportName)
{
  if (!supportName)
    return E_INVALIDARG;
  _support = supportName;
  return S_OK;
}

// On failure `value` and `count` are left untouched. An average whose weights total 0 reads as 0
// instead of dividing by it.
HRESULT VyrQelStatsTraces::GetColumnValue(const char* table, int column, double& value, int* count) const
{
  const auto found = _tables.find(table ? table : "");
  if (found == _tables.end())
    return E_FAIL;
  const auto columnFound = found->second.find(column);
  if (columnFound == found->second.end())
    return E_FAIL;
  const Column& c = columnFound->second;
  if (c.aggregation == "SUM")
    value = c.sum;
  else if (c.aggregation == "AVERAGE")
    value = c.weights > 0.0 ? c.sum / c.weights : 0.0;
  else if (c.aggregation == "RSQAVERAGE")
    value = c.weights > 0.0 ? std::sqrt(c.squares / c.weights) : 0.0;
  else if (c.aggregation == "MIN")
    value = c.minimum;
  else
    value = c.maximum;
  if (count)
    *count = c.count;
  return S_OK;
}

HRESULT VyrQelStatsTraces::GetColumnValue(const char* table, const char* attribute, double& value, int* count) const
{
  const auto found = _tables.find(table ? table : "");
  if (found == _tables.end() || !attribute)
    return E_FAIL;
  // Keys are visited in ascending order, so a column without a number is found before a numbered
  // one of the same attribute.
  for (const auto& [number, column] : found->second)
    if (column.attribute == attribute)
      return GetColumnValue(table, number, value, count);
  return E_FAIL;
}

HRESULT VyrQelStatsTraces::WriteStats()
{
  VyrTrace* channel = VyrQelTraceServices::_Print;
  if (channel->IsActive())
  {
    if (!_support.empty())
      channel->TraPrint("Statistics of %s\n", _support.c_str());
    for (const std::string& name : _tableOrder)
    {
      channel->TraPrint("%s\n", name.c_str());
      for (const auto& [number, column] : _tables[name])
      {
        double value = 0.0;
        GetColumnValue(name.c_str(), number, value);
        // The negative keys are internal, so such columns print a dash.
        const std::string shown = number > 0 ? std::to_string(number) : std::string("-");
        channel->TraPrint("  %3s %-30s %-8s %g %s\n", shown.c_str(), column.attribute.c_str(),
                          column.aggregation.c_str(), value, column.weightColumn.c_str());
      }
    }
  }
  // Done even when the channel is inactive, so that one report's values do not run into the next.
  Reset();
  return S_OK;
}

void VyrQelStatsTraces::Reset()
{
  _tableOrder.clear();
  _tables.clear();
  _support.clear();
  // Write numbers are compared only within a table, and the tables are gone, so counting may
  // restart.
  _writes = 0;
}
