// What the specs of the outside meshers share: the studio debugger's switches, the statistics block
// they print, and the short reads of their local specifications.
#pragma once

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrIQelStSpec;
class VyrIQelStudio;

class VyrQelOutsideSpecServices
{
public:
  // The debugger's switches: the statistics trace and the skipping of the optimisation; 0 without
  // a debugger.
  static bool IsStatisticsTraceOn(VyrIQelStudio* studio);
  static bool IsOptimizationSkipped(VyrIQelStudio* studio);
  // Analyses the partition and prints the header (the mesher's line) with Sigma, Lambda, Delta and
  // the number of bad elements; 1 when the partition holds no element, else 0.
  static int PrintStatistics(VyrIQelStudio* studio, VyrIQelStPartition* partition, const char* header);
  // One value of a local specification; false when it cannot be read.
  static bool ReadDouble(VyrIQelStSpec* spec, const char* name, double& value);
  static bool ReadInt(VyrIQelStSpec* spec, const char* name, int& value);
  // The number of values of a local specification (0 when it cannot be read).
  static int CountValues(VyrIQelStSpec* spec, const char* name);
};
