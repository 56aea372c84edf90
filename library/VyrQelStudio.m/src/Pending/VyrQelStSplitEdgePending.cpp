// Bodies of the edge splits that are declared but not written yet.
#include "VyrQelStSplitEdge.h"

HRESULT VyrQelStSplitEdge::SplitForInterference(VyrIQelStPartition*, double, int& count)
{
  count = 0;
  return VYR_NOT_YET("VyrQelStSplitEdge::SplitForInterference");
}
