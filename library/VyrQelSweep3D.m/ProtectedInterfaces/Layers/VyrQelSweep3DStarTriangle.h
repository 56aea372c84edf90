// One triangle of a node's relaxation star: three node indices of the layer, the barycentric
// coordinates of the centre node's projection on the triangle's plane, and the unit normals of the
// triangle in the source and in the layer last relaxed.
#pragma once

#include "VyrResult.h"

struct VyrQelSweep3DStarTriangle
{
  // The smallest edge, the normals and the coordinates of the projection of centre `p`; E_FAIL for a
  // needle or degenerate triangle, which stays invalid.
  HRESULT ComputeCoordinates(const double* positions, const double* p);
  // Valid when each coordinate lies strictly between −1 and 2.
  void UpdateValidity();

  int vertices[3] = {-1, -1, -1};
  double coordinates[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 0.0};
  double referenceNormal[3] = {0.0, 0.0, 0.0};
  double smallestEdge = 0.0;  // squared, in the source
  unsigned char valid = 1;
};
