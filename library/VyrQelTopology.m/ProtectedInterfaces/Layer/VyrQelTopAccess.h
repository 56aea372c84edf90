// The edge partitions of a studio grouped into wires of partitions, for the mesh capture. A
// service class: never instantiated.
#pragma once

#include "VyrBaseUnknown.h"

class VyrIQelStudio;
class VyrQelStListOfPartitions;

class VyrQelTopAccess : public VyrBaseUnknown
{
public:
  // count and lists are cleared first; on success lists is an array (owned by the caller, as is
  // every list in it) whose first count entries hold one wire each.
  static long ComputeSupportPartitions(VyrIQelStudio* studio, int dimension, int& count,
                                       VyrQelStListOfPartitions**& lists);

  ~VyrQelTopAccess() override;

private:
  VyrQelTopAccess();
};
