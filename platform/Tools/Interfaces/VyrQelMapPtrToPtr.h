// A map from pointer to pointer in insertion order (VyrQelOrderedMap.h says how it behaves).
#pragma once

#include "VyrQelOrderedMap.h"

class VyrQelMapPtrToPtr : public VyrQelOrderedMap<void*, void*>
{
public:
  using VyrQelOrderedMap::VyrQelOrderedMap;
};
