// The isometric distribution of an edge partition handed to the 1D mesher: an element size, a number
// of edges used only when the size is not positive, and a lower bound of the number of edges.
#pragma once

#include <cstdint>

struct VyrQelStIsoDistribution
{
  double Size = 0.0;
  std::int32_t NbEdges = 0;     // read only when `Size` is not positive
  std::int32_t MinNbEdges = 0;  // lower bound of the count

  void Reset() { *this = VyrQelStIsoDistribution(); }
};
