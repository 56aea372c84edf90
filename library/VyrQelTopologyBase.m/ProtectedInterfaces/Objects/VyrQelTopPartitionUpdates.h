// What the topology's operators ask of the partition manager that a studio keeps over a topology:
// bringing the partitions up to date before a mesh is copied into them, the update left pending
// while the topology changes under a mesh, and the partition of an edge. The studio's partition manager of a topology implements it
// beside `VyrIQelStPartitionManager`; a `dynamic_cast` to it answers null for a partition manager of
// any other kind, which has none of this to do.
#pragma once

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrQelMapUIntToPtr;
class VyrQelTopEdge;

class VyrQelTopPartitionUpdates
{
public:
  virtual ~VyrQelTopPartitionUpdates() = default;

  // Brings partitions, phase-2 rules, strips and points up to date; S_FALSE when nothing was left
  // to do.
  virtual HRESULT Update() = 0;
  // The creation pass without removal. E_UNEXPECTED without studio or topology manager, E_FAIL when
  // a creation fails.
  virtual HRESULT UpdatePartitions(VyrQelMapUIntToPtr* map) = 0;

  // A pending update of the partitions after the topology changed under a mesh (post-mesh work).
  virtual void ClearUpdateRequest() = 0;
  virtual void RequestUpdate() = 0;
  // S_FALSE while synchronization is off, S_OK when no update is pending; otherwise the partitions
  // are synchronized with the topology again and the result is that of the synchronization.
  virtual HRESULT ApplyUpdateRequest() = 0;

  // Found or created, with its fathers; owned by the studio; null when something is missing.
  virtual VyrIQelStPartition* CreatePartition1D(VyrQelTopEdge* edge) = 0;
};
