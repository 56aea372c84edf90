// The number of vertex numbers that an element of the mesher core carries, by its type code:
// 1 → 2, 2 → 3, 3 → 3, 4 → 6, 5 → 4, 6 → 9, 7 → 4, 8 → 10, 9 → 8, 10 → 27, 11 → 6, 12 → 18,
// 13 → 5, 14 → 14; 0 for any other code.
#pragma once

#include <cstdint>

int VyrQelGetNumberOfElementNodes(std::int64_t type);
