// Whether a thin area runs along a fillet, from the curvature radii across its sides.
#pragma once

#include <cstdint>

enum class VyrQelTopAreaFilletStatus : std::int32_t {
  Sharp = 0,      // every measured radius is below the simplification size / sqrt 2
  Fillet = 1,     // a radius lies between that and 10 x the topology size
  Flat = 2,       // every measured radius exceeds 100 x the topology size
  Undecided = 3,  // missing data, a deleted or point area, or radii in between
};
