// Two edges with the same ends replaced by one merged edge, as the merge of the two sides of a sliver
// leaves them: a use of each, the merged edge carrying the first one's geometry with a use over each
// of theirs, and the merged edge the external one. The object takes the use of the first edge it is
// given and releases the uses with itself.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseMerge.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"

struct VyrTestMergedEdges
{
  VyrTestMergedEdges(VyrQelTopManager& manager, VyrQelTopEdgeUse* firstOne, VyrQelTopEdge* second,
                     unsigned short secondSense, VyrQelTopVertex* start, VyrQelTopVertex* end)
      : firstUse(firstOne)
  {
    VyrQelTopEdge* first = firstUse->GetEdge();
    secondUse = VyrQelTopEdgeUseTopo::Create(nullptr, second, secondSense, nullptr);
    merged = manager.CreateEdgeMerge(
        first, second, static_cast<int>(VyrQelTopEdgeMergeStatus::FirstCarriesGeometry), 0, start, end);
    if (!merged)
      return;
    merged->StoreTessellation(0);
    mergedUses[0] = VyrQelTopEdgeUseMerge::Create(firstUse, merged, 1);
    mergedUses[1] = VyrQelTopEdgeUseMerge::Create(secondUse, merged, 0);
    first->SetNotExternal();
    second->SetNotExternal();
    merged->SetExternal();
  }
  ~VyrTestMergedEdges()
  {
    for (VyrQelTopEdgeUse* use : {mergedUses[0], mergedUses[1], secondUse, firstUse})
      if (use)
        use->Release();
  }
  VyrTestMergedEdges(const VyrTestMergedEdges&) = delete;
  VyrTestMergedEdges& operator=(const VyrTestMergedEdges&) = delete;

  VyrQelTopEdgeUse* firstUse = nullptr;
  VyrQelTopEdgeUse* secondUse = nullptr;
  VyrQelTopEdgeMerge* merged = nullptr;
  VyrQelTopEdgeUse* mergedUses[2] = {nullptr, nullptr};
};
