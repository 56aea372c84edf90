// The subset manager of a studio: it meshes the subsets of the studio (pieces of partitions cut out
// and meshed in a work studio of their own) and brings the result back.
#pragma once

#include "VyrBaseUnknown.h"

class VyrQelStListOfPartitions;

class VyrQelStudioSubsetManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStudioSubsetManager)

public:
  VyrQelStudioSubsetManager() = default;

  // Meshes the subsets that touch the partitions (all of them for null).
  virtual HRESULT Mesh(VyrQelStListOfPartitions* partitions);
};
