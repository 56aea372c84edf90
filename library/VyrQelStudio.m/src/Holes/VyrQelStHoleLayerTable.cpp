// The washer layers of the holes of a studio, looked up by the hole contour's tag.
#include "VyrQelStHoleLayerTable.h"

int VyrQelStHoleLayerTable::FindHoleInd(unsigned int tag) const
{
  for (int i = 0; i < NbHoles && HoleTags; ++i)
    if (HoleTags[i] == tag)
      return i;
  return -1;
}
