// Helpers shared by the sources of the boxes around holes: the most layers, the trace lines, a
// vector made unit, and the first son of a partition.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelStHoleLayerTable.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace VyrQelStBoxAroundHoleLocal
{
constexpr int kMaxLayers = VyrQelStHoleLayerTable::kMaxLayers;

inline void Print(const char* text)
{
  VyrQelTraceServices::_Print->TraPrint("%s", text);
}

inline void Print(const char* format, int value)
{
  VyrQelTraceServices::_Print->TraPrint(format, value);
}

inline void Normalise(double v[3])
{
  const double n = VyrMathVector(v).Norm();
  if (n > 0.0)
    for (int k = 0; k < 3; ++k)
      v[k] /= n;
}

inline VyrIQelStPartition* FirstSon(VyrIQelStPartition* partition)
{
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition ? partition->GetSons(n) : nullptr;
  return n > 0 && sons ? sons[0] : nullptr;
}
}  // namespace VyrQelStBoxAroundHoleLocal
