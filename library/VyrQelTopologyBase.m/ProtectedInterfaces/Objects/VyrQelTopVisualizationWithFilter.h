// The display filter of a topology: a word of flags that the visualisation code reads. Its bits are
// the visualisation's; the manager starts it with every bit set but 0x2000.
#pragma once

#include <cstdint>

union VyrQelTopVisualizationWithFilter
{
  std::uint32_t word;
};

inline constexpr std::uint32_t kVyrQelTopInitialVisualizationFilter = ~std::uint32_t{0x2000};
