// The position code of a surface parameter against a face, as the cell database reports it:
// -1 inside the face, 0 on its boundary, 1 outside.
#pragma once

#include "VyrPvqTopologicalOperator.h"

inline int VyrQelBDTopoPositionCode(VyrTopPosition position)
{
  switch (position)
  {
  case VyrTopPositionInside:
    return -1;
  case VyrTopPositionOnBoundary:
    return 0;
  default:
    return 1;
  }
}
