// The parameters with which CAD geometry is laid onto the topology, filled by the modifier's
// callers and the seam weld and read by the external-edge operators: three reals (the first is a
// distance, a length: the offset of a guide, the maximal distance of boundaries), four integer
// options (row, side and offset counts of a projected curve's rows among them), and up to two
// supports with their paths (not referenced) and shape tags.
#pragma once

class VyrQelPath;

class VyrQelTopConstructData
{
public:
  double firstReal = -1.0;
  double secondReal = -1.0;
  double thirdReal = -1.0;
  int options[4] = {1, 1, 1, 1};
  int supportCount = 0;  // 0 to 2
  VyrQelPath* supportPaths[2] = {nullptr, nullptr};
  int supportShapeTags[2] = {0, 0};
};
