// The geometric type of a record of the cell database (bits 0-5 of its type word).
#pragma once

#include <cstdint>

enum VyrQelGeomType : std::uint32_t
{
  VyrQelGeomSuppressed = 0,
  VyrQelGeomVertex = 11,
  VyrQelGeomEdge = 13,
  VyrQelGeomFace = 17,
  VyrQelGeomVolume = 20,
};
