// A map from pointer to integer in insertion order (VyrQelOrderedMap.h says how it behaves).
#pragma once

#include "VyrQelOrderedMap.h"

class VyrQelMapPtrToInt : public VyrQelOrderedMap<void*, int>
{
public:
  using VyrQelOrderedMap::VyrQelOrderedMap;
};
