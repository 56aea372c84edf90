// A map from pointer to double in insertion order (VyrQelOrderedMap.h says how it behaves).
#pragma once

#include "VyrQelOrderedMap.h"

class VyrQelMapPtrToDouble : public VyrQelOrderedMap<void*, double>
{
public:
  using VyrQelOrderedMap::VyrQelOrderedMap;
};
