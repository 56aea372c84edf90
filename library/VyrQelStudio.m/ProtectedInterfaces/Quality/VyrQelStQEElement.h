// One element loaded into a quality evaluator: its rating by the criteria set, the engine that
// measures it and the node-table indices of its nodes. The evaluator owns the records (its element
// table) and reuses them, engine included, across `Init` calls.
#pragma once

#include <cstdint>
#include <vector>

class VyrIQelConnectivity;
class VyrIQelStPartition;
class VyrQelGeometricalEngine;
class VyrQelStObject;

struct VyrQelStQEElement
{
  double _Quality = 0.0;  // the criteria set's quality value; larger is worse
  double _Second = 0.0;   // the second value of the criteria record
  VyrIQelStPartition* _Partition = nullptr;
  const VyrIQelConnectivity* _Connectivity = nullptr;
  VyrQelGeometricalEngine* _Engine = nullptr;  // owned by the evaluator, kept with the connectivity
  VyrQelStObject* _Object = nullptr;            // null for an element given by connectivity and nodes
  std::vector<int> _NodeIndices;                // index of each node in the evaluator's node table
  std::int32_t _NbNodes = 0;
  std::int32_t _Bad = 0;        // criteria in error; non-zero marks a bad element
  std::int32_t _Warning = 0;    // criteria in warning
  std::int32_t _Third = 0;      // the record's fourth count is positive
  std::int32_t _Fourth = 0;     // the record's fifth count equals its criteria count
  std::int32_t _Evaluated = 0;  // the ratings above are current
  std::int32_t _Shifted = 0;    // a trial moved the engine since the ratings were taken
};
