// Small reads that the region records, the engine and the manager share: the typed entries of their
// pointer arrays, the technique behind a kind, the faces of a side, and the studio partition of a
// topological object.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbMidpointVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTyped.h"

#include <memory>

namespace VyrQelMsbEngineHelpers
{

// The entry at a 0-based index of the candidates, null outside them.
inline VyrQelMsbMeshableVol* TechniqueAt(const VyrQelArrayOfPtr& candidates, int index)
{
  if (index < 0 || index >= candidates.Size())
    return nullptr;
  return static_cast<VyrQelMsbMeshableVol*>(candidates[index + 1]);
}

// The position (0-based) of the technique among the candidates, -1 when absent.
inline int PositionOf(const VyrQelArrayOfPtr& candidates, const VyrQelMsbMeshableVol* technique)
{
  return candidates.Locate(technique) - 1;
}

inline VyrQelMsbInterface* InterfaceAt(const VyrQelArrayOfPtr& interfaces, int index)
{
  return static_cast<VyrQelMsbInterface*>(interfaces[index + 1]);
}

inline VyrQelMsbSweepVol* AsSweep(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsSweep() ? static_cast<VyrQelMsbSweepVol*>(technique) : nullptr;
}

inline VyrQelMsbStructuredVol* AsStructured(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsStructured() ? static_cast<VyrQelMsbStructuredVol*>(technique) : nullptr;
}

// Whether the record depends on the other region of the interface: it takes the shared domain's mesh.
inline bool DependsThrough(const VyrQelMsbRegionMeshability* record, const VyrQelMsbInterface* interface)
{
  return (interface->_StartRecord == record &&
          interface->_State == VyrQelMsbInterfaceState::StartDependent) ||
         (interface->_EndRecord == record && interface->_State == VyrQelMsbInterfaceState::EndDependent);
}

inline int FaceCount(const VyrQelMsbSideDomain* side)
{
  const VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  return faces ? faces->Size() : 0;
}

inline bool SideHolds(const VyrQelMsbSideDomain* side, const VyrQelTopDomain* domain)
{
  const VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  return faces && domain && faces->Contains(domain);
}

inline VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  const VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// Deletes every technique of the array but `kept`, and empties it.
inline void DeleteTechniques(VyrQelArrayOfPtr& techniques, const VyrQelMsbMeshableVol* kept = nullptr)
{
  for (VyrQelMsbMeshableVol* technique : VyrTyped<VyrQelMsbMeshableVol>(techniques))
    if (technique != kept)
      delete technique;
  techniques.RemoveAll();
}

// The block technique that the structured analysis found, or null when it found none.
inline std::unique_ptr<VyrQelMsbStructuredVol>
MakeStructured(VyrQelMsbStructuredVolAnalysis::Result result, VyrQelTopManager* manager,
               VyrQelTopRegion* region, unsigned char respectTopology, unsigned char userRequest,
               unsigned char fast, double meshSize)
{
  if (result == VyrQelMsbStructuredVolAnalysis::Result::Mappable)
    return std::make_unique<VyrQelMsbMappedVol>(manager, region, respectTopology, userRequest, fast,
                                                meshSize);
  if (result == VyrQelMsbStructuredVolAnalysis::Result::Midpoint)
    return std::make_unique<VyrQelMsbMidpointVol>(manager, region, respectTopology, userRequest, fast,
                                                  meshSize);
  return nullptr;
}

}  // namespace VyrQelMsbEngineHelpers
