// The findings of the penetration checker on one part: per finding its element index, record type,
// zone and penetration data (or null; the data belongs to the checker).
#pragma once

#include "VyrQelPenetrationData.h"
#include "VyrRawCollint.h"

struct VyrQelPenetrationPartResult
{
  int key = 0;
  VyrRawCollint elements;
  VyrRawCollint types;
  VyrRawCollint zones;
  VyrListPtrVyrQelPenetrationData data;
};
