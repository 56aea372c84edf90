// The splitting of large angles is not written yet: a face asked to be split keeps its mesh and
// the specification that asked falls back to the frontal mesher.
#include "VyrQelPatternMesher.h"

HRESULT VyrQelPatternMesher::SplitLargeAngles(VyrIQelStPartition*, bool, bool)
{
  return VYR_NOT_YET("the splitting of large angles");
}
