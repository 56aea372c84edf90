// A map from unsigned integer to pointer in insertion order (VyrQelOrderedMap.h says how it behaves).
#pragma once

#include "VyrQelOrderedMap.h"

class VyrQelMapUIntToPtr : public VyrQelOrderedMap<unsigned int, void*>
{
public:
  using VyrQelOrderedMap::VyrQelOrderedMap;
};
