// A group of sub-geometries that the sub-geometry engine found together.
#pragma once

#include "VyrQelList.h"

class VyrQelStSubGeometry;

struct VyrQelStSubGeometrySet
{
  VyrQelList<VyrQelStSubGeometry> _Members;
  int _Identifier = 0;
};
