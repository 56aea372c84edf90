// Small helpers shared by the files of the edge activation.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"

class VyrQelTopEdgeUse;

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
