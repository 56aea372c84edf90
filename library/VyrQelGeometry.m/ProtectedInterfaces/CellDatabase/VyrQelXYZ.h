// A point or vector of the cell database and its query entry points.
#pragma once

struct VyrQelXYZ
{
  double x;
  double y;
  double z;
};
