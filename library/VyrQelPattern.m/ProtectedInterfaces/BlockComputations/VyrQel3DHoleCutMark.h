// A height at which the wall of a hole is cut by a circle around its axis, with the block types of
// the regions below and above the cut. Heap records, owned by the array that receives them.
#pragma once

struct VyrQel3DHoleCutMark
{
  double Point[3] = {};  // a point of the wall at the height of the cut
  int LowerType = 0;
  int UpperType = 0;
};
