// The sag at which a weld's wire is tessellated for positions, from the seed of its specification.
#pragma once

#include "VyrQelGeomWire.h"

#include <cmath>

constexpr double kWeldSagRatio = 0.005;        // of the element size
constexpr double kWeldNoSeedSagRatio = 0.01;   // of the wire's length, for a seed of 0

inline double VyrQelCompatibleWeldSag(double seed, const VyrQelGeomWire& wire)
{
  if (seed > 0.0)
    return kWeldSagRatio * seed;
  if (seed < 0.0)
    return kWeldSagRatio * wire.GetLength() / std::fabs(seed);
  return kWeldNoSeedSagRatio * wire.GetLength();
}
