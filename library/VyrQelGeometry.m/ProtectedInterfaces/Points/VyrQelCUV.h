// The result of a projection on the CAD geometry: the CAD cell (a face) and its surface parameters.
// A blank record is (null cell, -1, -1).
#pragma once

#include "VyrQelUV.h"

class VyrCell;

struct VyrQelCUV
{
  VyrCell* cell;
  VyrQelUV uv;
};
