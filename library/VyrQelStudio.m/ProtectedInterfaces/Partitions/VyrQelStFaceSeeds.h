// The seed record of a face partition: its number of layers before and after the balancing of
// seeds and its variable in the balancing integer program (-1 = none). Copied by value.
#pragma once

#include <cstdint>

struct VyrQelStFaceSeeds
{
  double InitialNumLayers = 0.0;
  std::int32_t FinalNumLayers = 0;
  std::int32_t IntproInitialVar = -1;

  void Reset() { *this = VyrQelStFaceSeeds(); }
};
