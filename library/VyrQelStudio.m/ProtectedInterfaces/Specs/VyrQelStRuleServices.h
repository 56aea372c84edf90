// Services of the meshing rules on studio partitions.
#pragma once

class VyrIQelStPartition;

class VyrQelStRuleServices
{
public:
  // The number of washer layers kept on a face that is not planar, with their widths, or -1.
  static int UpdateWasherOnNonPlanarSupport(VyrIQelStPartition* face, int numberOfLayers, double* widths);
};
