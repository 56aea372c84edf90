// The references between the entities of a STEP file, read from its text alone. Private.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>

// Two entities of a chain of references that comes back to where it started: `entity` is reached
// again from `through` (the same entity when it refers to itself).
struct VyrStepCycle
{
  std::int64_t entity = 0;
  std::int64_t through = 0;
};

// The first chain of references that closes on itself and that an entity no other names leads to,
// from those entities in the order they are written, or none. The kernel follows the parts of a curve, a surface or an edge by recursion while it reads
// and checks them, so such a chain would never end there. Strings and comments are skipped;
// references to entities that are not in the text are ignored.
std::optional<VyrStepCycle> VyrFindStepCycle(std::istream& text);
