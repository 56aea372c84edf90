// One group of the duplicate node checker: distinct nodes at one place, in the checker's order (the
// units of the cluster one after the other). The checker owns the record and its array.
#pragma once

#include <cstdint>

class VyrQelNode;

struct VyrQelDuplicateNode
{
  VyrQelNode** nodes = nullptr;
  std::uint32_t count = 0;
  std::uint8_t shown = 0;  // 1 when a member is used by an element of a shown part
};
