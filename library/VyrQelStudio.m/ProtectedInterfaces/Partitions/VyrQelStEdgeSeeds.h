// The seed record of an edge partition: its number of elements before and after the balancing of
// seeds, its variable in the balancing integer program (-1 = none), whether its seeds are locked and
// its role in a local sweep. Copied by value; `Reset` gives the values of a fresh partition.
#pragma once

#include "VyrQelStLocalSweepEdgeType.h"

#include <cstdint>

struct VyrQelStEdgeSeeds
{
  double InitialNumElems = 0.0;
  std::int32_t FinalNumElems = 0;
  std::int32_t IntproInitialVar = -1;
  std::uint8_t Locked = 0;
  VyrQelStLocalSweepEdgeType LocalSweepType = VyrQelStLocalSweepNone;

  void Reset() { *this = VyrQelStEdgeSeeds(); }
};
