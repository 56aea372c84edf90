// The layer angles of a sweep that is a revolution: the angle of every node of a guide about the
// sweep's axis, and the angles of the node layers averaged over the guides.
#pragma once

#include "VyrResult.h"

class VyrQelMsbSweepVol;
class VyrQelTopWire;

// The revolution angle in radians of each of the `count` nodes of the guide, written to `angles`.
HRESULT ComputeGuideNodeAngles(VyrQelTopWire* guide, VyrQelMsbSweepVol* sweep, int count, double* angles);
// A new array of `count` layer angles in radians, from the source layer to the target layer, or null.
double* ComputeRevolvedLayerAngles(VyrQelMsbSweepVol* sweep, int& count);
