// The parameter block of a live face record of the cell database, owned by the record: a work
// parameter on the face's surface, whether the surface is a plane, and the face's parameter
// limits as the face gives them (unset when the face has none).
#pragma once

#include "VyrSurLimits.h"
#include "VyrSurParam.h"

struct VyrQelBDTopoFaceBlock
{
  VyrSurParam work;
  int planar = 0;
  VyrSurLimits limits;
  bool hasLimits = false;
};
