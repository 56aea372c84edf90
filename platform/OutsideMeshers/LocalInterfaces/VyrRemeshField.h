// A cross field on a remeshed surface: at each vertex a unit direction in the tangent plane, standing
// for itself and its three turns by right angles, smoothed from vertex to vertex and held along the
// borders and ridges.
#pragma once

#include "VyrMathVector.h"

#include <vector>

class VyrRemeshWork;

struct VyrRemeshField
{
  std::vector<VyrMathVector> directions;  // by vertex of the work mesh
  std::vector<VyrMathVector> normals;

  // `extrinsic`: neighbours' directions compared in space rather than turned into the vertex's
  // tangent plane; `fromPrevious`: each pass reads only the previous pass; `alignToBorders`: the
  // directions along borders and ridges follow them and are held; `extraPasses` beyond the 30 of
  // every field; `seed` turns the start direction.
  static VyrRemeshField Compute(const VyrRemeshWork& work, bool extrinsic, bool fromPrevious, bool alignToBorders,
                                int extraPasses, unsigned int seed);
};
