// Helpers shared by the sources of the edge-splitting operator: the length of an edge.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"

namespace VyrQelStSplitEdgeLocal
{
// The straight distance between the edge's end nodes; 0 for an edge that lacks one.
inline double Length(const VyrQelStEdge* edge)
{
  VyrQelStNode* start = edge->GetStartNode();
  VyrQelStNode* end = edge->GetEndNode();
  if (!start || !end)
    return 0.0;
  const double* a = start->GetCoordinates();
  const double* b = end->GetCoordinates();
  return VyrMathPoint(a).DistanceTo(b);
}
}  // namespace VyrQelStSplitEdgeLocal
