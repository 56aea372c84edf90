// Helpers shared by the sources of the seam-weld distribution: the nodes of a partition's composition,
// the kinds of imposed abscissas, and the length of a curve.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTessCurve.h"

namespace VyrQelStSeamWeldLocal
{
inline int CountCompositionNodes(VyrIQelStPartition* partition, VyrQelStListOfObjects* into)
{
  VyrQelStListOfObjects nodes;
  if (!partition || FAILED(partition->GetComposition(VyrQelStTypeNode, nodes)))
    return 0;
  if (into)
    for (int i = 0; i < nodes.GetNumberOf(); ++i)
      into->Add(nodes[i]);
  return nodes.GetNumberOf();
}

constexpr double kDuplicateRatio = 0.01;     // of the mesh size
enum Kind : int { Point = 0, RangeStart = 1, RangeEnd = 2 };

inline double Length(const VyrQelTessCurve* curve)
{
  const int n = curve ? curve->GetNumberOfPoints() : 0;
  return n > 0 ? curve->GetAbscissa()[n - 1] : 0.0;
}
}  // namespace VyrQelStSeamWeldLocal
