// Boundary loops of a hole wall gathered by the heights they span (holes through the wall that lie
// close together), while the cut marks are computed.
#pragma once

#include "VyrQelArrayOfPtr.h"

struct VyrQel3DHoleLoopGroup
{
  VyrQelArrayOfPtr Curves;  // the loop curves (VyrQelTessCurve) of the group
  double LowestHeight = 0.0;
  double LowestPoint[3] = {};
  double HighestHeight = 0.0;
  double HighestPoint[3] = {};
};
