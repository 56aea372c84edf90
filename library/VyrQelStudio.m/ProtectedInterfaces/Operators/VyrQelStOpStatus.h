// The status of a local operator for the object it was given. The topological check computes it
// once per object (1 or 2); the geometrical check at every call (3 or 4). Every operator names it
// `OpStatus`; the values are the same in all of them.
#pragma once

#include <cstdint>

enum VyrQelStOpStatus : std::int32_t
{
  VyrQelStOpNotComputed = 0,
  VyrQelStOpTopologicallyInvalid = 1,
  VyrQelStOpTopologicallyValid = 2,
  VyrQelStOpGeometricallyInvalid = 3,
  VyrQelStOpValid = 4,
};
