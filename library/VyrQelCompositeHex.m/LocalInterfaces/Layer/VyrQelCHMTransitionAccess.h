// The reads of studio objects that the drop-off transition and its zone share: a node's edges as a
// typed range, an edge's other end and a node's position.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrTyped.h"

namespace VyrQelCHMTransitionAccess
{
// The edges of a node (its sons); empty for a mid-side node.
inline VyrTypedRange<VyrQelStEdge, VyrQelStObject**> EdgesOf(const VyrQelStNode* node)
{
  short count = 0;
  VyrQelStObject** sons = node ? node->GetSons(count) : nullptr;
  return VyrTypedRange<VyrQelStEdge, VyrQelStObject**>(sons, sons ? sons + count : sons);
}

// The end of `edge` that is not `node`; null when `node` is no end of it.
inline VyrQelStNode* OtherEnd(const VyrQelStEdge* edge, const VyrQelStNode* node)
{
  if (!edge)
    return nullptr;
  if (edge->GetStartNode() == node)
    return edge->GetEndNode();
  return edge->GetEndNode() == node ? edge->GetStartNode() : nullptr;
}

// A node without position counts as the origin.
inline VyrMathPoint PointOf(const VyrQelStNode* node)
{
  const double* xyz = node ? node->GetCoordinates() : nullptr;
  return xyz ? VyrMathPoint(xyz) : VyrMathPoint();
}
}  // namespace VyrQelCHMTransitionAccess
