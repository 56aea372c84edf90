// The multi-block computation frame: not written yet.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrResult.h"

VyrQelStMultiBlockComputation::~VyrQelStMultiBlockComputation() = default;

HRESULT VyrQelStMultiBlockComputation::ComputeSplitLinePoints(VyrIQelStPartition*, VyrQelArrayOfPtr&,
                                                              VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("multi-block computation: split lines");
}

HRESULT VyrQelStMultiBlockComputation::GetSubPartitions(VyrIQelStPartition*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("multi-block computation: sub-partitions of a block");
}

HRESULT VyrQelStMultiBlockComputation::GetNbElements(VyrIQelStPartition*, int&)
{
  return VYR_NOT_YET("multi-block computation: numbers of elements of the edges");
}
