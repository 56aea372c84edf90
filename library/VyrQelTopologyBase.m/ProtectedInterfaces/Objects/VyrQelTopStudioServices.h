// What the topology asks of the studio built over it: copies of partitions, the length of an edge
// partition, points of its face mesh, the studio's elements below a height, the strip optimisation of its
// spec manager and the subsets of geometric features. The studio implements it and registers its
// implementation when it is loaded, so that the topology includes nothing of the module above it.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelGeometricFeature;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStSpecsManager;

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

  // The spec manager of a studio.
  virtual int GetStripOptimization(const VyrQelStSpecsManager* specs) = 0;

  // The subset manager of a studio, as the studio hands it out: `IsSubsetManager` is false for
  // null or an object of another kind, and the others then answer E_INVALIDARG.
  virtual bool IsSubsetManager(VyrBaseUnknown* subsets) = 0;
  virtual HRESULT ResetSubsets(VyrBaseUnknown* subsets) = 0;
  virtual HRESULT AddGeometricFeature(VyrBaseUnknown* subsets, VyrQelGeometricFeature* feature) = 0;
  virtual HRESULT UpdateSubsets(VyrBaseUnknown* subsets) = 0;
};
