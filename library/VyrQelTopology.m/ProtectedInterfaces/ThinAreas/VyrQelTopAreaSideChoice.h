// Which side of a thin area an operator keeps or moves, as the angle and fillet classification of the
// area decides it.
#pragma once

#include <cstdint>

enum class VyrQelTopAreaSideChoice : std::int32_t {
  None = 0,   // no choice
  Sharp = 1,  // the faces of the two sides meet at a sharp angle, or both sides lie on one face
  Side1 = 2,  // side 1 (also: the seam vertex of a small cylinder is to be inactivated)
  Side2 = 3,  // side 2
};
