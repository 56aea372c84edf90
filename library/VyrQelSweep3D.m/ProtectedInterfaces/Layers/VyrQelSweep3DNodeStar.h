// The star of one layer node: the faces around it as corner triples, the triangles of its
// relaxation and the corner angles and warp it has in the source.
#pragma once

#include "VyrQelSweep3DStarTriangle.h"
#include "VyrRawCollint.h"

#include <vector>

struct VyrQelSweep3DNodeStar
{
  unsigned char noTriangle = 0;  // no valid relaxation triangle (also set while building)
  unsigned char dirty = 0;       // moved in the previous relaxation pass
  int triangleCount = 0;
  std::vector<VyrQelSweep3DStarTriangle> triangles;
  // Three node indices per face around the node: the two nodes joined to it by edges of that face,
  // then the node opposite it in a quadrangle, or -1 for a triangle (or an opposite node that is not
  // a source node).
  VyrRawCollint corners;
  double referenceSmallestAngle = 3.14159265358979323846;
  double referenceLargestAngle = 0.0;
  double referenceSmallestWarp = 1.0;
  unsigned char referenceInverted = 0;
};
