// How a selection of nodes, edges or faces grows along a mesh.
#pragma once

#include <cstdint>

enum VyrQelStPropagateMode : std::int32_t
{
  VyrQelStPropagateStraight = 1,  // along straight lines of edges; faces over a smooth surface
  VyrQelStPropagateSharp = 2,     // edges across sharp dihedral angles
  VyrQelStPropagateFree = 3,      // along the free boundary
  VyrQelStPropagateRing = 4,      // one ring of neighbours
};
