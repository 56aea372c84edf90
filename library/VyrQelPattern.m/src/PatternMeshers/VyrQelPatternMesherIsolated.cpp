// The isolated vertices of a mapped face: where grid lines must start on its sides so that they
// pass through them, and the condensation of a mesh node onto each after meshing.
#include "VyrQelPatternMesher.h"

HRESULT VyrQelPatternMesher::ComputePositionOnBoundary(VyrIQelStPartition*, VyrQelStListOfPartitions&, double,
                                                       double*& points, int counts[4])
{
  points = nullptr;
  for (int k = 0; k < 4; ++k)
    counts[k] = 0;
  return VYR_NOT_YET("grid lines through the vertices imposed inside a mapped face");
}

// Every mapped mesh passes here: without the condensation its nodes stay where the grid put them.
HRESULT VyrQelPatternMesher::CondenseElements(VyrIQelStPartition*, int* nbCondensed)
{
  if (nbCondensed)
    *nbCondensed = 0;
  VYR_NOT_YET("mesh nodes condensed onto the vertices imposed inside a mapped face");
  return S_OK;
}
