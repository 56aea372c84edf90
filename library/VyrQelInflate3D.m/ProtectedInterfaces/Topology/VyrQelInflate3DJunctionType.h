// The kinds of an edge of the shell topology (and of a junction side, which copies its edge's kind):
// how many sheets meet along it and how they lie. The values are fixed.
#pragma once

#include <cstdint>

enum class VyrQelInflate3DJunctionType : std::int32_t {
  Tee = 0,           // three faces, exactly one pair nearly flat: a through sheet and a stem
  Cross = 1,         // four faces, two stems on either side of a through sheet
  OpenFork = 2,      // three faces, no single flat pair, angle sum above pi (a Y)
  Sharp = 3,         // two faces folded
  ClosedFork = 4,    // three faces, no single flat pair, angle sum at most pi (a fan)
  OneSided = 5,      // four faces, both stems on one side of the through sheet (a double T)
  Smooth = 6,        // two faces nearly flat
  Free = 7,          // one face: a free boundary chain
  Other = 8,         // one face, or five and more
  Unclassified = 9,  // initial value
};
