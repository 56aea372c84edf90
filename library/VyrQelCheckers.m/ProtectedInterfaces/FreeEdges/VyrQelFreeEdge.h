// One free edge of the free edge checker: its two end nodes (mid-side nodes are not recorded) and
// its connected component, -1 until `VyrQelFreeEdgeChecker::GetComponents` numbers it.
#pragma once

#include <cstdint>

class VyrQelNode;

struct VyrQelFreeEdge
{
  VyrQelNode* node1 = nullptr;
  VyrQelNode* node2 = nullptr;
  std::int32_t component = -1;
};
