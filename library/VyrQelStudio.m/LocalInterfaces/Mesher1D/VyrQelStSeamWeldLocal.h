// Helpers shared by the sources of the seam-weld distribution: the nodes of a partition's composition.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelStListOfObjects.h"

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
}  // namespace VyrQelStSeamWeldLocal
