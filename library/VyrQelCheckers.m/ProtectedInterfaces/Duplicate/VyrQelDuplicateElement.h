// One group of the duplicate element checker: elements on one set of nodes. The records of a bucket
// are chained through `next`; the checker owns them.
#pragma once

#include <cstdint>

class VyrQelElement;

struct VyrQelDuplicateElement
{
  VyrQelElement** elements = nullptr;  // `capacity` entries, the first `count` used
  VyrQelDuplicateElement* next = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;  // starts at 2, grows by 2
  std::uint8_t shown = 0;      // 1 when a member lies in a shown part
};
