// What the topology asks of the studio built over it: copies of partitions, the length of an edge
// partition, points of its face mesh and the studio's elements below a height. The studio implements it and registers its
// implementation when it is loaded, so that the topology includes nothing of the module above it.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;

class VyrQelTopStudioServices
{
public:
  virtual ~VyrQelTopStudioServices() = default;

  // The registered services; null until the studio is loaded.
  static VyrQelTopStudioServices* Get();
  // Makes services the registered ones; the caller keeps them alive for the process.
  static void Register(VyrQelTopStudioServices* services);

  // Partitions.
  virtual HRESULT CopyPartitions(VyrQelStListOfPartitions& sources, VyrQelStListOfPartitions& targets,
                                 unsigned char withMesh) = 0;
  virtual HRESULT ComputeLength(const VyrIQelStPartition* edge, double& length) = 0;
  // The positions of every step-th face of a partition's chain, from its first, until `samples`
  // holds `wanted` points (x, y, z each). E_FAIL when the partition has no work point to place them.
  virtual HRESULT SampleFaces(VyrIQelStPartition* partition, int wanted, int step,
                              std::vector<double>& samples) = 0;
  // The faces of the studio below the minimum height, their partitions, and the worst height of
  // each partition in `worstHeights`.
  virtual HRESULT BadHeightElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                    VyrQelStListOfObjects& faces, double* worstHeights) = 0;
};
