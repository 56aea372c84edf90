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
  HRESULT CleanGroup(VyrQelArrayOfPtr& elements);
  HRESULT CleanTriangleFan(VyrQelArrayOfPtr& outer, VyrQelArrayOfPtr& inner);
  // Mode 0 swaps, 1 splits the edge at `index`.
  HRESULT TryEdgeOperator(int mode, int index, VyrQelArrayOfPtr& edges);
  HRESULT CondenseEdge(int index, VyrQelArrayOfPtr& edges, VyrQelArrayOfPtr& otherEdges);
  void SortEdgesByLength(VyrQelArrayOfPtr& edges);
  // Whether the last operation lowered the count below `countBefore`; `gain` is the drop.
  bool MeasureImprovement(int countBefore, int& gain);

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
