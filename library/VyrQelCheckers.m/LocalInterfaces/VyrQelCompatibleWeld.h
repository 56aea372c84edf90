// One weld record of the compatible weld checker: the entries of every mesh part that welds on one
// wire. Entry k is made of the k-th element of the first seven members; the first entry's wire, mesh
// part and specification are the record's reference ones, and every entry's coordinates lie on the
// reference wire's curve.
#pragma once

#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrRawCollint.h"

#include <cstdint>

struct VyrQelCompatibleWeld
{
  VyrQelArrayOfPtr wires;                  // VyrQelGeomWire, one reference each
  VyrQelListOfMeshPart meshParts;
  VyrListValVyrBaseUnknown_var specifications;
  VyrQelListOfPath paths;
  VyrQelArrayOfPtr feEntities;             // owned VyrQelListOfFEEntities; null for target entries
  VyrQelArrayOfPtr coordinates;            // owned VyrQelArrayOfPtr of owned VyrRawColldouble
  VyrQelArrayOfPtr sharedAbscissas;        // owned VyrRawColldouble; null for simulated entries
  VyrQelArrayOfPtr overlappingCoordinates; // owned VyrRawColldouble, one per overlap found
  VyrRawCollint overlappingWelds;          // the record index of each overlap
  std::int32_t compatible = 1;

  void Clear();
  // Releases and deletes what the record holds, then clears it.
  void Destroy();
  int NumberOfEntries() const { return wires.Size(); }
};
