// Small reads that the engine's queries share: the records and interfaces of its zero-based arrays,
// a region's record, the kinds of a technique, a region's volume cell, the mesh state of an object's
// studio partition, and the appending of an object to a caller's list.
#pragma once

#include "VyrCell.h"
#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVolume.h"
#include "VyrVolume.h"

namespace VyrQelMsbEngineAccess
{

inline VyrQelMsbRegionMeshability* RecordAt(const VyrQelArrayOfPtr& records, int index)
{
  return static_cast<VyrQelMsbRegionMeshability*>(records[index + 1]);
}

inline VyrQelMsbInterface* InterfaceAt(const VyrQelArrayOfPtr& interfaces, int index)
{
  return static_cast<VyrQelMsbInterface*>(interfaces[index + 1]);
}

// The record of a region in a map from regions to records, or null.
inline VyrQelMsbRegionMeshability* RecordOf(const VyrQelMapPtrToPtr& map, const void* region)
{
  void* found = nullptr;
  if (!region || map.Lookup(const_cast<void*>(region), found) < 0)
    return nullptr;
  return static_cast<VyrQelMsbRegionMeshability*>(found);
}

inline VyrQelMsbSweepVol* AsSweep(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsSweep() ? static_cast<VyrQelMsbSweepVol*>(technique) : nullptr;
}

inline VyrQelMsbStructuredVol* AsStructured(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsStructured() ? static_cast<VyrQelMsbStructuredVol*>(technique) : nullptr;
}

// A technique that meshes with hexahedra: a sweep or a block.
inline bool IsHexTechnique(const VyrQelMsbMeshableVol* technique)
{
  return technique && (technique->IsSweep() || technique->IsStructured());
}

// The geometric volume of a region's topological volume, or null.
inline VyrCell* VolumeCellOf(const VyrQelTopRegion* region)
{
  const VyrQelTopVolume* volume = region ? region->GetVolume() : nullptr;
  return volume ? volume->GetVyrVolume() : nullptr;
}

inline VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  const VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// Whether the studio partition of the object holds its finished mesh.
inline bool IsMeshed(const VyrQelTopologicalObject* object)
{
  VyrIQelStPartition* partition = PartitionOf(object);
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

// Appends an object to a caller's list: a list that refuses duplicates skips one it holds, which is
// no failure; a list that cannot grow gives E_OUTOFMEMORY.
inline HRESULT AppendTo(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (list.IsUnique() && list.Contains(object))
    return S_OK;
  return FAILED(list.Append(object)) ? E_OUTOFMEMORY : S_OK;
}

}  // namespace VyrQelMsbEngineAccess
