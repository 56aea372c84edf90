// Bodies of the edge splits that are declared but not written yet. Every face that the front spec
// meshes passes through them, so they leave the boundary as it is (nothing split, S_FALSE).
#include "VyrQelStSplitEdge.h"

HRESULT VyrQelStSplitEdge::SplitForGeometry(VyrIQelStPartition*, int& examined, int& count, VyrQelStQualityEvaluator*,
                                            VyrQelStSplitEdge*)
{
  examined = count = 0;
  VYR_NOT_YET("VyrQelStSplitEdge::SplitForGeometry");
  return S_FALSE;
}

HRESULT VyrQelStSplitEdge::SplitForGeometry(VyrIQelStudio*, int& examined, int& count)
{
  examined = count = 0;
  VYR_NOT_YET("VyrQelStSplitEdge::SplitForGeometry");
  return S_FALSE;
}
