// The local repair of interfering elements of a studio: groups of intersecting triangles are
// removed by swaps, splits and condensations, pass after pass, while the count of interfering
// elements falls. Made on the stack by the surface mesher; it does not own part or studio.
#pragma once

#include "VyrResult.h"

#include <memory>

class VyrIQelMeshPart;
class VyrIQelStudio;
class VyrQelArrayOfPtr;
class VyrQelElement;
class VyrQelInterferenceChecker;

class VyrQelStInterferenceCleaner
{
public:
  VyrQelStInterferenceCleaner(VyrIQelMeshPart* part, VyrIQelStudio* studio);
  virtual ~VyrQelStInterferenceCleaner();

  // Runs up to `passes` passes over groups of at most `maxGroupSize` elements.
  HRESULT Run(int passes, int maxGroupSize);
  // The elements of one group (null for those gone); S_OK, or the first failure of an operation.
  HRESULT CleanGroup(VyrQelArrayOfPtr& elements);
  // Three triangles around a node: the swap, split and condensation that may remove them. 0 when
  // an operation was kept, 1 when none applied, a failure otherwise.
  HRESULT CleanTriangleFan(VyrQelArrayOfPtr& outer, VyrQelArrayOfPtr& inner);
  // Mode 0 swaps, 1 splits the edge at the 0-based `index` of the sorted list: 0 when the operation
  // is kept, 1 when it did not run or was undone, a failure otherwise. An operation that leaves a
  // flat triangle is undone whatever the count.
  HRESULT TryEdgeOperator(int mode, int index, VyrQelArrayOfPtr& edges);
  // Collapses the edge at `index` onto one of its nodes: 0 when kept (both lists are then empty),
  // 1 when refused or undone, a failure otherwise.
  HRESULT CondenseEdge(int index, VyrQelArrayOfPtr& edges, VyrQelArrayOfPtr& otherEdges);
  void SortEdgesByLength(VyrQelArrayOfPtr& edges);
  // Exports the studio so that the checker sees the last operation; `gain` is how far the count of
  // interfering elements fell below `countBefore`. E_UNEXPECTED without studio or checker,
  // E_INVALIDARG for a count below 1.
  HRESULT MeasureImprovement(int countBefore, int& gain);

  double Tolerance = 0.0;
  VyrIQelMeshPart* MeshPart = nullptr;
  VyrIQelStudio* Studio = nullptr;
  std::unique_ptr<VyrQelInterferenceChecker> Checker;
  int Pass = 0;
  int OtherCount = 0;
  int TotalCount = 0;
  int GroupCount = 0;
  int PassCount = 0;
};
