// The meshability follows the mesh: after a remesh of some partitions, after a partial mesh, and
// whenever the ties across incompatible meshes are rebuilt.
#include "VyrQelPartitionHexMesherADP.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTieServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
// The topological object of a studio partition: the partition's tag is its stream number.
VyrQelTopologicalObject* ObjectOf(VyrQelTopManager* manager, const VyrIQelStPartition* partition)
{
  // Both callers test the manager and the partition for null before they come here, so neither is
  // tested again.
  return manager->GetObjectFromStreamNumber(partition->GetTag());
}
}  // namespace

// There are three ways through. Without a meshability manager one is set and the meshability of
// the whole part is computed. With `remeshed` set, the region list is rebuilt from the partitions
// the studio wants to remesh. With it at 0, the list goes to the manager as earlier calls left it.
HRESULT VyrQelPartitionHexMesherADP::UpdateMeshability(unsigned char remeshed)
{
  if (!_topology || !_meshPart)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = _topology->GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  if (!_MeshabilityMgr)
  {
    VYR_TRY(SetMeshabilityMgr());
    if (!_MeshabilityMgr)
      return VYR_FAIL("no meshability manager could be set");
    // A first computation covers everything, so neither the region list nor the ties are touched
    // on this path.
    return _MeshabilityMgr->ComputeMeshability(1, 1);
  }

  if (remeshed)
  {
    if (!_studio)
      return E_UNEXPECTED;
    VyrQelStSpecsManager* specs = _studio->GetSpecManager();
    if (!specs)
      return VYR_FAIL("the studio has no specs manager");
    VyrQelStListOfPartitions partitions;
    specs->GetPartitionsToRemesh(partitions);
    // This return has to come before the ties are removed: with nothing to remesh, the rebuild at
    // the end would not be reached.
    if (partitions.GetNumberOf() == 0)
      return S_OK;
    VyrQelTieServices::RemoveAllTies(_meshPart);
    _MeshabilityList.RemoveAll();
    // A face lies between two regions at most, so twice the number of partitions bounds what the
    // loop can append: 5 partitions give 10 regions or fewer.
    _MeshabilityList.SetSize(2 * partitions.GetNumberOf(), -1);
    for (VyrIQelStPartition* partition : partitions)
    {
      if (!partition)
        return E_UNEXPECTED;
      // Only faces lead to the regions on their two sides; partitions of other dimensions add
      // nothing to the list.
      if (partition->GetDimension() != 2)
        continue;
      auto* domain = dynamic_cast<VyrQelTopDomain*>(ObjectOf(manager, partition));
      if (!domain || domain->GetDimension() != VyrQelTopologicalDimension::Domain)
        continue;
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      const int count = domain->GetRegions(regions);
      // The index is held below 2 whatever count comes back, because the array has two places; a
      // side without a region stays null and is skipped.
      for (int i = 0; i < count && i < 2; ++i)
        if (regions[i] && FAILED(_MeshabilityList.Append(regions[i])))
          return E_OUTOFMEMORY;
    }
    // Two remeshed faces of one volume each append that volume, so the repeats are taken out
    // before the manager walks the list.
    _MeshabilityList.RemoveDuplicate();
  }

  const HRESULT updated = _MeshabilityMgr->UpdateMeshability(_MeshabilityList, 1);
  // The ties were removed above: they are rebuilt whatever the update gave, so that a failed
  // update does not leave the incompatible interfaces untied.
  RecomputeAllTies();
  return updated;
}

// This form works from lists instead of the studio's remesh state. The regions found in `changed`
// but not in `kept` are updated as unmeshed ones, and the change is recorded for undo.
HRESULT VyrQelPartitionHexMesherADP::UpdateMeshability(VyrQelStListOfPartitions& kept,
                                                       VyrQelStListOfPartitions& changed) const
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject regions;
  for (VyrIQelStPartition* partition : changed)
  {
    // A partition present in both lists counts as kept, so its region is not treated as unmeshed.
    if (!partition || kept.IsIn(partition))
      continue;
    VyrQelTopologicalObject* object = ObjectOf(manager, partition);
    if (object && object->GetDimension() == VyrQelTopologicalDimension::Region && FAILED(regions.Append(object)))
      return E_OUTOFMEMORY;
  }
  // With no region collected the update is skipped altogether, which also avoids recording an undo
  // step for nothing. The manager is tested here because the called method uses it directly.
  if (_MeshabilityMgr && regions.Size() > 0)
    UpdateUnMeshedRegionsWithUndo(regions, "VyrQelPartitionHexMesherADP::UpdateMeshability\n");
  // The ties are part of the mesh, not of this mesher's state. They come off and are rebuilt when
  // volume elements are left, with the count of the part cleared when none is; the result is not
  // this update's.
  if (_meshPart && _studio)
    const_cast<VyrQelPartitionHexMesherADP*>(this)->RecomputeAllTies();
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshabilityOfFreeVolumes() const
{
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  return _MeshabilityMgr->UpdateMeshabilityOfFreeVolumes();
}

HRESULT VyrQelPartitionHexMesherADP::UpdateMeshabilityPartiallyMeshed()
{
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  // The state for undo has to be copied before the update, since the manager's attributes and
  // interface tags are read anew afterwards to serve as the redo state.
  VyrRawCollint tagsBefore;
  VyrRawCollint interfacesBefore;
  _MeshabilityMgr->GetMeshabilityAttributes(tagsBefore);
  _MeshabilityMgr->GetInterfaceTags(interfacesBefore);
  _MeshabilityMgr->UpdateMeshabilityPartiallyMeshed();
  VyrRawCollint tagsAfter;
  VyrRawCollint interfacesAfter;
  _MeshabilityMgr->GetMeshabilityAttributes(tagsAfter);
  _MeshabilityMgr->GetInterfaceTags(interfacesAfter);
  // The argument order matters: tags before and after, then interfaces before and after.
  SetUndoRedoMeshability(tagsBefore, tagsAfter, interfacesBefore, interfacesAfter);
  return S_OK;
}

// The manager's own incompatible interfaces come first; faces between a free region and one that
// is not free are then added when the elements call for it.
HRESULT VyrQelPartitionHexMesherADP::GetIncompatibleInterfaces(VyrQelListOfTopologicalObject& interfaces) const
{
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  _MeshabilityMgr->GetIncompatibleInterfaces(interfaces);
  // For order 1 the manager's list is the full answer, unless _NonHexShapeAndOrder is 2, which
  // goes on to the free regions whatever the element order.
  if (_ElementOrder == 1 && _NonHexShapeAndOrder != 2)
    return S_OK;
  // Quadratic free volumes beside hexahedra need ties on their common faces too.
  for (int i = 1; i <= _FreeRegions.Size(); ++i)
  {
    auto* region = static_cast<VyrQelTopRegion*>(_FreeRegions[i]);
    if (!region)
      continue;
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      // A face with fewer than two regions lies on the outside of the part and has no neighbour to
      // be tied to.
      if (!domain || domain->GetRegions(sides) != 2 || !sides[0] || !sides[1])
        continue;
      VyrQelTopRegion* other = sides[0] == region ? sides[1] : sides[0];
      // A face with the same region on both sides, or between two free regions, is no border
      // between different kinds of mesh. The array counts from 1, so a position above 0 means the
      // neighbour is free too.
      if (other == region || _FreeRegions.Locate(other) > 0)
        continue;
      // The manager may have listed this face already, and a second entry would present the same
      // interface twice.
      if (interfaces.Locate(domain) <= 0 && FAILED(interfaces.Append(domain)))
        return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

// Needs a meshability manager, which the caller tests. The update is wrapped between two copies of
// the manager's state, so that undo and redo can restore either side of it.
void VyrQelPartitionHexMesherADP::UpdateUnMeshedRegionsWithUndo(VyrQelListOfTopologicalObject& regions,
                                                                const char* traceLine) const
{
  VyrRawCollint tagsBefore;
  VyrRawCollint interfacesBefore;
  _MeshabilityMgr->GetMeshabilityAttributes(tagsBefore);
  _MeshabilityMgr->GetInterfaceTags(interfacesBefore);
  _MeshabilityMgr->UpdateUnMeshedRegions(regions);
  if (VyrTrace* trace = VyrQelTraceServices::_MshRef)
  {
    trace->TraPrint("%s", traceLine);
    _MeshabilityMgr->PrintData();
  }
  VyrRawCollint tagsAfter;
  VyrRawCollint interfacesAfter;
  _MeshabilityMgr->GetMeshabilityAttributes(tagsAfter);
  _MeshabilityMgr->GetInterfaceTags(interfacesAfter);
  SetUndoRedoMeshability(tagsBefore, tagsAfter, interfacesBefore, interfacesAfter);
}
