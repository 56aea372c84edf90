// A penetration found by the penetration checker: its depth, its unit direction (the penetration
// vector is depth x direction) and the third value the interference operator gives with them,
// kept as it comes. Everything is 0 for a new record.
#pragma once

#include "VyrListPtr.h"

struct VyrQelPenetrationData
{
  double depth = 0.0;
  double direction[3] = {0.0, 0.0, 0.0};
  double other[3] = {0.0, 0.0, 0.0};
};

using VyrListPtrVyrQelPenetrationData = VyrListPtr<VyrQelPenetrationData>;
