// The bead computation: not written yet.
#include "VyrQelStBeadComputation.h"

#include "VyrResult.h"

VyrQelStBeadComputation::~VyrQelStBeadComputation() = default;

HRESULT VyrQelStBeadComputation::Init(VyrIQelStudio*, VyrIQelStPartition*, double, VyrString,
                                      VyrQelStListOfPartitions&, int, int)
{
  return VYR_NOT_YET("bead computation: initialisation");
}

HRESULT VyrQelStBeadComputation::Compute()
{
  return VYR_NOT_YET("bead computation: the cut of a bead face");
}

HRESULT VyrQelStBeadComputation::GetPeakNodes(VyrQelStNode*& node0, VyrQelStNode*& node1)
{
  node0 = nullptr;
  node1 = nullptr;
  return VYR_NOT_YET("bead computation: the peak nodes");
}
