// What the topology asks of the studio built over it: copies of partitions, the length of an edge
// partition and the corners of a face partition, points of its face mesh, the studio's elements below
// a height, and what the topology reads of the studio's elements and lists of them. The studio implements it and registers its
// implementation when it is loaded, so that the topology includes nothing of the module above it.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStListOfObjects;
class VyrQelStObject;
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
  // The corners of a face partition, found as the studio's face partitions find theirs.
  virtual HRESULT ComputeCorners(VyrIQelStPartition* partition, int count, double step,
                                 VyrQelStListOfPartitions& corners, int reportErrors) = 0;
  // The positions of every step-th face of a partition's chain, from its first, until `samples`
  // holds `wanted` points (x, y, z each). E_FAIL when the partition has no work point to place them.
  virtual HRESULT SampleFaces(VyrIQelStPartition* partition, int wanted, int step,
                              std::vector<double>& samples) = 0;
  // The faces of the studio below the minimum height, their partitions, and the worst height of
  // each partition in `worstHeights`.
  virtual HRESULT BadHeightElements(VyrIQelStudio* studio, VyrQelStListOfPartitions& partitions,
                                    std::vector<VyrQelStObject*>& faces, double* worstHeights) = 0;

  // The studio's elements and lists of them. `ListItems` copies a list in its order; `GetPartition`
  // answers null for a null element.
  virtual int ListSize(const VyrQelStListOfObjects& list) = 0;
  virtual std::vector<VyrQelStObject*> ListItems(const VyrQelStListOfObjects& list) = 0;
  virtual HRESULT AddToList(VyrQelStListOfObjects& list, VyrQelStObject* object) = 0;
  virtual void ResetList(VyrQelStListOfObjects& list) = 0;
  virtual VyrIQelStPartition* GetPartition(const VyrQelStObject* element) = 0;
  // The centre and the corners of a face element of three or four nodes, and the number of its
  // corners; 0, with nothing written, for a null element, another element, or one whose nodes
  // cannot be read.
  virtual int GetFaceCorners(VyrQelStObject* element, double centre[3], double corners[4][3]) = 0;
};
