#include "VyrQelTopFilletPartitioning.h"

HRESULT VyrQelTopFilletPartitioning::Initialize(VyrQelTopManagerAlgorithms* algorithms,
                                                const VyrQelListOfTopologicalObject*)
{
  _Algorithms = algorithms;
  return VYR_NOT_YET("fillet partitioning");
}

HRESULT VyrQelTopFilletPartitioning::Compute() { return VYR_NOT_YET("fillet partitioning"); }
