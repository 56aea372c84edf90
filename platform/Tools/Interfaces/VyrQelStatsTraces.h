// Statistics tables of a meshing request: named tables of numbered columns, each column an attribute
// whose values are aggregated (sum, average, minimum or maximum) over the values it is given.
//
// The tables exist only when the host switches statistics on (VyrQelTraceServices::_Stats is then
// not null and its state is 1). `WriteStats` prints every table on the statistics trace channel.
#pragma once

#include "VyrResult.h"

#include <map>
#include <string>
#include <vector>

class VyrTrace;

class VyrQelStatsTraces
{
public:
  static constexpr int kUnnumbered = -1;  // the column number of a column without a number

  VyrQelStatsTraces();

  // 1 when active (values are recorded), 0 when suspended.
  int GetState() const { return _state; }
  void SetState(int state) { _state = state; }
  bool IsActive() const { return _state == 1; }

  // Records a value in column `column` (from 1) of a table, creating the column with its attribute
  // name and aggregation ("SUM", "AVERAGE", "RSQAVERAGE" the root of the mean square, "MIN", "MAX") when it
  // does not exist. `weightColumn`, when not empty, names the attribute of the same table whose value last
  // written weighs this value in an average (a part's element count for a percentage of its elements); a
  // name that no column has weighs it 1, and a sum, a minimum or a maximum is never weighed. `mode` and
  // `flag` are kept with the column as the caller gives them; they change no value. Column -1 is a column
  // without a number, found by its attribute name: it takes no part in `GetMaxColumnNumber`. E_INVALIDARG for
  // an empty table name, a column of 0 or below -1, or an unknown aggregation.
  HRESULT AddColumnAttrValue(const char* table, int column, const char* attribute, double value,
                             const char* aggregation, const char* weightColumn, int mode, bool flag);
  // Adds a value to a column that sums, creating it as AddColumnAttrValue does.
  HRESULT SumColumnAttrValue(const char* table, int column, const char* attribute, double value,
                             const char* aggregation, const char* weightColumn, int mode);
  // The largest column number of a table, 0 for a table without columns.
  int GetMaxColumnNumber(const char* table) const;
  // Names the mesh part support that the next values are about (shown in the written tables).
  HRESULT AddMeshpartSupportAttribute(const char* supportName);

  // The aggregated value of a column and its number of values; E_FAIL when the column does not exist.
  HRESULT GetColumnValue(const char* table, int column, double& value, int* count = nullptr) const;
  // The same for the first column of a table with that attribute name, numbered or not.
  HRESULT GetColumnValue(const char* table, const char* attribute, double& value, int* count = nullptr) const;

  // Writes every table to the statistics channel, then empties the tables.
  HRESULT WriteStats();
  void Reset();

private:
  struct Column
  {
    std::string attribute;
    std::string aggregation;
    std::string weightColumn;
    double sum = 0.0;
    double squares = 0.0;
    double weights = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double latest = 0.0;
    long long written = 0;  // the rank of the write that gave the column its latest value
    int count = 0;
    int mode = 0;
    bool flag = true;
  };
  using Table = std::map<int, Column>;  // columns without a number have keys below 0

  int _state = 1;
  std::vector<std::string> _tableOrder;  // tables in order of creation
  std::map<std::string, Table> _tables;
  std::string _support;
  long long _writes = 0;  // values recorded since the last reset
};
