// A node of a sorted list: its key, the next node, the object and the caller's value (an integer,
// sign-extended, or a pointer). Made by the list, owned by it once inserted.
#pragma once

#include <cstdint>

struct VyrQelTopSortListNode
{
  double key = 0.0;
  VyrQelTopSortListNode* next = nullptr;
  void* object = nullptr;
  std::int64_t value = 0;
};
