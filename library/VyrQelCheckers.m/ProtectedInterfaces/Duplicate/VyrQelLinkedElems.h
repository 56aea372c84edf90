// The elements that use one duplicate node, for the summaries of the duplicate node checker.
#pragma once

#include <cstdint>

class VyrQelElement;

struct VyrQelLinkedElems
{
  VyrQelElement** elements = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;  // starts at 2, grows by 2
};
