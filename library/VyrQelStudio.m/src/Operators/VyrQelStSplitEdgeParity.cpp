// The parity splits of face contours before meshing: every contour even, and at higher levels every
// boundary partition even and every contour of at least six edges.
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSplitEdgeLocal.h"

#include <cmath>
#include <memory>

using VyrQelStSplitEdgeLocal::Length;

namespace
{
// Fewest edges wanted in a contour at parity level 3 and above.
constexpr int kSmallestContour = 6;

// The edge's partition bounds only unmeshed partitions of higher dimension.
bool BoundsOnlyEmpty(VyrIQelStPartition* partition)
{
  // A son counts as meshed when it holds objects of its own dimension, such as faces in a face
  // partition. An edge beside such a son is not split, so existing elements are left alone.
  unsigned int n = 0;
  VyrIQelStPartition** sons = partition->GetSons(n);
  for (unsigned int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() > partition->GetDimension() &&
        sons[i]->GetNumberOf(sons[i]->GetDimension()) > 0)
      return false;
  return true;
}

// Sums the edges found by following the partition's chain; a partition without edges gives 0.
double PartitionLength(VyrIQelStPartition* partition)
{
  double length = 0.0;
  for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    length += Length(static_cast<VyrQelStEdge*>(edge));
  return length;
}
}  // namespace

// Makes up to nbAttempts splits, choosing an edge afresh for each. The count is added to, not
// reset, so callers start it at 0. S_FALSE means that no eligible edge was left; S_OK does not
// promise a split, only the count tells.
HRESULT VyrQelStSplitEdge::SplitLongestEdge(VyrQelStSplitEdge* split, VyrQelStListOfObjects& edges, int nbAttempts,
                                            short& count)
{
  if (!split)
    return E_INVALIDARG;
  for (int attempt = 0; attempt < nbAttempts; ++attempt)
  {
    VyrQelStEdge* longest = nullptr;
    double longestLength = -1.0;
    VyrQelStEdge* single = nullptr;
    double singleLength = -1.0;
    for (VyrQelStObject* object : edges)
    {
      if (!object || object->GetDimension() != 1 || object->IsFrozen())
        continue;
      VyrIQelStPartition* partition = object->GetPartition();
      if (!partition || !partition->IsTopoOpimizable() || !BoundsOnlyEmpty(partition))
        continue;
      auto* edge = static_cast<VyrQelStEdge*>(object);
      const double length = Length(edge);
      if (length > longestLength)
      {
        longest = edge;
        longestLength = length;
      }
      unsigned int n = 0;
      // Called only to fill n, the number of partitions that this one bounds.
      partition->GetSons(n);
      if (n == 1 && length > singleLength)
      {
        single = edge;
        singleLength = length;
      }
    }
    // An edge whose partition bounds a single partition wins even when shorter, since its split
    // changes the contour of no neighbour: a single one of length 2 is taken before a shared one
    // of length 5.
    VyrQelStEdge* chosen = single ? single : longest;
    if (!chosen)
      return S_FALSE;
    // Removed before the attempt, so a refused edge is not tried again. The new halves are not
    // added to the list, and a refused split still uses up one attempt.
    edges.Remove(chosen);
    split->SetObject(chosen, nullptr);
    if (split->TopologicalStatus() >= VyrQelStOpTopologicallyValid && SUCCEEDED(split->Execute()))
      ++count;
  }
  return S_OK;
}

// Treats the contours one after the other: odd boundaries first, then contours that are too short,
// then a contour whose total is still odd. Below level 2 only the last step acts. The count
// returned covers all the splits done.
HRESULT VyrQelStSplitEdge::SplitForParity(VyrIQelStPartition* partition, short& count, int parityLevel)
{
  count = 0;
  if (!partition)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions contours;
  int* starts = nullptr;
  const int nbContours = partition->GetContours(contours, starts, 0);
  // Takes ownership of the array at once, so that it is released on the early return too.
  std::unique_ptr<int[]> owned(starts);
  if (nbContours <= 0 || !starts)
    return S_OK;
  VyrQelStSplitEdge split(partition->GetStudio(), VyrQelStOperatorModeOptimization);

  VyrQelStListOfObjects edges(10);
  for (int c = 0; c < nbContours; ++c)
  {
    int total = 0;
    VyrIQelStPartition* longestPartition = nullptr;
    double longestLength = -1.0;
    // Contour c occupies the entries from starts[c] up to, but not including, starts[c + 1]. With
    // starts 0, 3, 5 contour 1 is made of entries 3 and 4.
    for (int i = starts[c]; i < starts[c + 1]; ++i)
    {
      VyrIQelStPartition* boundary = contours[i];
      if (!boundary)
        continue;
      edges.Reset();
      boundary->GetComposition(VyrQelStTypeEdge, edges);
      const int nbEdges = edges.GetNumberOf();
      // At level 2 a boundary of 5 edges gets one split but a boundary of a single edge is left;
      // from level 3 the single edge is split too.
      if (parityLevel >= 2 && nbEdges % 2 == 1 && (nbEdges > 1 || parityLevel >= 3))
      {
        short done = 0;
        SplitLongestEdge(&split, edges, 1, done);
        count = static_cast<short>(count + done);
      }
      // Read again after the split so that the total includes the new edge.
      total += boundary->GetNumberOf(VyrQelStTypeEdge);
      const double length = PartitionLength(boundary);
      // Starting from -1 lets even a boundary of length 0 be chosen.
      if (length > longestLength)
      {
        longestLength = length;
        longestPartition = boundary;
      }
    }
    // A contour of 4 edges asks for 6 - 4 = 2 splits, all on its longest boundary; only the splits
    // that succeed are added to the total.
    if (parityLevel >= 3 && total < kSmallestContour && longestPartition)
    {
      edges.Reset();
      longestPartition->GetComposition(VyrQelStTypeEdge, edges);
      short done = 0;
      SplitLongestEdge(&split, edges, kSmallestContour - total, done);
      total += done;
      count = static_cast<short>(count + done);
    }
    // Reached with an odd total when boundaries were not split above, or when a split was refused.
    // The edges of the whole contour now compete for the one split.
    if (total % 2 == 1)
    {
      edges.Reset();
      VyrQelStListOfObjects one(10);
      for (int i = starts[c]; i < starts[c + 1]; ++i)
      {
        if (!contours[i])
          continue;
        one.Reset();
        contours[i]->GetComposition(VyrQelStTypeEdge, one);
        edges.Add(one);
      }
      short done = 0;
      SplitLongestEdge(&split, edges, 1, done);
      count = static_cast<short>(count + done);
    }
  }
  return S_OK;
}
