// The nodes of a square grid of quadrangles (as VyrTestStudio::MakeQuadGrid makes it, row by row) in
// the order a sweep takes a source face: the boundary loop counterclockwise from the first corner,
// then the interior nodes row by row.
#pragma once

#include "VyrQelStNode.h"

#include <cstddef>
#include <vector>

struct VyrTestGridSweepOrder
{
  VyrTestGridSweepOrder(const std::vector<VyrQelStNode*>& grid, int cells)
  {
    auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (cells + 1) + i)]; };
    for (int i = 0; i < cells; ++i)
      order.push_back(at(i, 0));
    for (int j = 0; j < cells; ++j)
      order.push_back(at(cells, j));
    for (int i = cells; i > 0; --i)
      order.push_back(at(i, cells));
    for (int j = cells; j > 0; --j)
      order.push_back(at(0, j));
    boundary = static_cast<int>(order.size());
    for (int j = 1; j < cells; ++j)
      for (int i = 1; i < cells; ++i)
        order.push_back(at(i, j));
  }

  std::vector<VyrQelStNode*> order;
  int boundary = 0;  // the nodes of the loop, first in the order
};
