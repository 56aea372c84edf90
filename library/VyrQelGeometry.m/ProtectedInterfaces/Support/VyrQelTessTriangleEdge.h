// One side of one triangle: side i joins node i to node (i + 1) mod 3.
#pragma once

#include <cstdint>

struct VyrQelTessTriangle;

struct VyrQelTessTriangleEdge
{
  VyrQelTessTriangle* triangle;
  std::int32_t side;  // 0 to 2
};
