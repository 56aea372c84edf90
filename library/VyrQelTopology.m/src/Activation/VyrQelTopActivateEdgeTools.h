// Small helpers shared by the files of the edge activation.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"

#include <vector>

// The kinds that IsEdgeType and IsVertexType answer.
inline constexpr int kVyrActivationMergeEdge = 3;
inline constexpr int kVyrActivationEdgeOnFace = 4;
inline constexpr int kVyrActivationWireEdge = 5;
inline constexpr int kVyrActivationMergeVertex = 2;

// The pointer a map holds for a key, null when absent.
inline void* VyrActivationLookup(const VyrQelMapPtrToPtr& map, const void* key)
{
  void* value = nullptr;
  map.Lookup(const_cast<void*>(key), value);
  return value;
}

// Sets the value of a key, adding it when absent.
inline void VyrActivationSet(VyrQelMapPtrToPtr& map, const void* key, void* value)
{
  int index = -1;
  if (!map.FindOrAdd(const_cast<void*>(key), value, index))
    map.ModifyValueAt(index, value);
}

namespace VyrQelTopActivateEdgeLocal
{
// Whether a merge edge or a merge vertex bounds the edge.
inline bool IsMergeBounded(VyrQelTopEdge* edge, VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  return edge->IsEdgeType(kVyrActivationMergeEdge) || first->IsVertexType(kVyrActivationMergeVertex) ||
         second->IsVertexType(kVyrActivationMergeVertex);
}

// The current uses of a use, in the order in which the use runs.
inline void CurrentUsesInOrder(VyrQelTopEdgeUse* use, VyrQelArrayOfPtr& current)
{
  VyrQelArrayOfPtr work;
  current.RemoveAll();
  use->GetCurrentEdgeUses(current, work);
  if (!use->IsPositive())
    current.Reverse();
}

// The uses that a contour's use stands for: itself on an external edge, else its current uses in
// its order.
inline void UsesStoodFor(VyrQelTopEdgeUse* use, VyrQelArrayOfPtr& current)
{
  current.RemoveAll();
  if (use->GetEdge()->IsExternal())
    current.Append(use);
  else
    CurrentUsesInOrder(use, current);
}

// The components of a wire edge that have both their ends, in order.
inline std::vector<VyrQelTopEdge*> BoundedComponents(VyrQelTopEdge* edge)
{
  std::vector<VyrQelTopEdge*> components;
  for (int k = 0; k < edge->GetNumberOfComponents(); ++k)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    edge->GetComponentAt(k, component, first, second, orientation);
    if (component && first && second)
      components.push_back(component);
  }
  return components;
}
}  // namespace VyrQelTopActivateEdgeLocal
