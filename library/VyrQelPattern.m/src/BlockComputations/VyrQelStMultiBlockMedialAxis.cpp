// The medial skeleton of a multi-block face: not written yet.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrResult.h"

HRESULT VyrQelStMultiBlockComputation::ComputeMedialAxis(VyrIQelStPartition*)
{
  return VYR_NOT_YET("medial skeleton of a multi-block face");
}
