// The isometric distribution of an edge partition handed to the 1D mesher: an element size and a
// minimal number of elements; with `Minimal` set a size that is not positive is ignored.
#pragma once

#include <cstdint>

struct VyrQelStIsoDistribution
{
  double Size = 0.0;
  std::int32_t Minimal = 0;  // when set, a size that is not positive is ignored
  std::int32_t NbElements = 0;

  void Reset() { *this = VyrQelStIsoDistribution(); }
};
