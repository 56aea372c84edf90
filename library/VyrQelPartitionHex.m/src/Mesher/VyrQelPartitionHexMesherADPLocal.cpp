// Local meshing and unmeshing: a selection of volumes of a meshed part is meshed together with the
// meshed free neighbours that must follow it, or its volume mesh is removed with the surface mesh
// that no other volume needs. A selection that would cut a face capture in two is refused.
#include "VyrQelPartitionHexMesherADP.h"

#include <string_view>

#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelList.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbServices.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace
{
// These four values name the kind of object asked of a partition, rising from nodes at 0 to
// volumes at 3.
constexpr int kEdges = 1;
constexpr int kFaces = 2;
constexpr int kNodes = 0;
constexpr int kVolumes = 3;
constexpr const char* kFaceCaptureSpec = "VyrQelStudioFaceCaptureSpec";

// Compares whole names, for tetrahedra of 4 or 10 nodes and pyramids of 5 or 13. Any other
// connectivity gives false.
bool IsTetOrPyramid(std::string_view name)
{
  return name == "TE4" || name == "TE10" || name == "PY5" || name == "PY13";
}

bool IsFullyMeshed(VyrIQelStPartition* partition)
{
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

// Keeps the list free of null entries and duplicates; a position of zero or less from Locate means
// that the object is absent.
void Append(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (object && list.Locate(object) <= 0)
    list.Append(object);
}

// Removes from a partition the objects of one kind that nothing else is built on.
void RemoveUnusedObjects(VyrIQelStPartition* partition, int type)
{
  VyrQelStObject* object = partition->GetFirst(type);
  while (object)
  {
    // The successor is read before the removal, because a removed object can no longer be asked
    // for it.
    VyrQelStObject* next = object->GetNext();
    if (object->GetNbOfSons() == 0)
      VyrQelStObject::Remove(object);
    object = next;
  }
}
}  // namespace

// Prepares the studio for a partial run, meshes the selection, then undoes the local settings and
// exports. The meshed free neighbours take part in the specifications, while Mesh3D receives the
// selection alone. Once meshing has been tried, export and cleaning follow even if it failed.
HRESULT VyrQelPartitionHexMesherADP::LocalMesh(VyrQelListOfTopologicalObject& regions)
{
  if (!_studio || !_meshPart || !_MeshabilityMgr)
    return E_UNEXPECTED;
  // Both flags start as valid, and a refusal clears just the one of the operation asked for, so a
  // flag left by an earlier call cannot mislead.
  _LocalMeshSupportValid = 1;
  _LocalUnMeshSupportValid = 1;
  if (!ValidLocalMeshingSupport(regions))
  {
    _LocalMeshSupportValid = 0;
    return VYR_FAIL("the regions are no valid support for local meshing");
  }
  VYR_TRY(Check2DMesh(regions));
  for (const char* counter : {"NbSurfFailures", "NbSweepFailures", "NbStructuredFailures", "NbFreeFailures",
                              "NbTieFailures", "NbTies", "NbSeedViolations", "UnwantedWedges"})
    _meshPart->SetParameter("Mesh", counter, 0);
  // Nodes and volume elements are counted before anything is meshed, which gives the figures of
  // the state before this run.
  _NodesBefore = static_cast<int>(_studio->GetNumberOf(0));
  _VolumeElementsBefore = static_cast<int>(_studio->GetNumberOf(3));

  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return E_UNEXPECTED;
  // The map in place is taken off before a new one is created for this run.
  _studio->SetSizeMap(nullptr);
  CreateSizeMap();
  ResetIdlePartitions();
  RemoveRulesAndSpecsBeforeMeshing();

  // The list joins the neighbours that must follow and the selection itself. It serves the local
  // specifications; the selection stays unchanged for the later steps.
  VyrQelListOfTopologicalObject local;
  GetNgbrMeshedFreeRegions(regions, local);
  for (int i = 0; i < regions.Size(); ++i)
    local.Append(regions.GetFastAt(i));
  SetLocalMeshingSpecs(local);
  IdentifyPartitionsWithDistribution();
  SetIdlePartitions();

  HRESULT result = specs->MeshSpecifications();
  if (FAILED(result))
  {
    // The local state is undone on this early way out too, or the next run would start with idle
    // partitions and local meshing still set. Nothing has been exported at this point.
    specs->SetLocalMeshing(0);
    ResetIdlePartitions();
    specs->ResetLocalMeshingPartitions();
    return result;
  }

  // The flag is read now because Export turns it off; it is set again after the cleaning if it was
  // on.
  const int mixedOrder = _studio->MixElementOrder();
  _MeshingAttempt = 1;
  result = Mesh3D(regions);
  // The local settings end here whether or not the meshing succeeded, before the result is looked
  // at.
  ResetIdlePartitions();
  specs->ResetLocalMeshingPartitions();
  specs->SetLocalMeshing(0);

  if (SUCCEEDED(result))
    UpdateMeshabilityPartiallyMeshed();
  if (VyrTrace* trace = VyrQelTraceServices::_MshRef)
  {
    trace->TraPrint("VyrQelPartitionHexMesherADP::LocalMesh\n");
    _MeshabilityMgr->PrintData();
  }
  ActivateAllDiscreteReps();

  int stillUnmeshed = 0;
  for (int i = 0; i < regions.Size(); ++i)
  {
    VyrQelTopologicalObject* region = regions.GetFastAt(i);
    VyrIQelStPartition* partition = region ? _studio->GetPartition(region->GetTag()) : nullptr;
    // Regions without a partition are not counted. With four regions of which one is incomplete
    // and one has no partition, the count is 1.
    if (partition && !IsFullyMeshed(partition))
      ++stillUnmeshed;
  }
  _ReportMarker = stillUnmeshed;

  if (_DistributionPartitions.Size() > 0 || FAILED(result))
    FlagIsolatedNodes();

  if (FAILED(result))
  {
    // An aborted run keeps its own failure code, while for other failures PostErrors supplies the
    // result.
    if (!_Aborted)
      result = PostErrors();
  }
  else if (_Counters[SeedViolations] || _UnwantedWedges)
    PostErrors();

  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelPArtitionHexMesherADP::LocalMesh HR:%d \n", static_cast<int>(result));
  ResetFreeRegionsArray();
  // A failed export replaces the result, but a successful one does not hide an earlier meshing
  // failure.
  const HRESULT exported = Export();
  if (FAILED(exported))
    result = exported;
  // The export writes the faces of every meshed volume, not only of those meshed here: the faces
  // that volume elements carry come off for all of them, as after a global request, or the
  // neighbours' skins would stay on the part as 2D elements.
  CleanElement2D(0, 1);
  if (mixedOrder)
    _studio->SetMixElementOrder(1);
  DumpStatistics(FAILED(result) ? 1 : 0);
  // Ties are computed again just for a run that succeeded up to here.
  if (SUCCEEDED(result))
    result = RecomputeAllTies();
  return result;
}

// Removes the meshes of the selection in one of two ways. Mode 1 goes region by region and keeps
// the surface mesh of active sources; any other mode deletes all at once, then resets the free
// regions and recomputes the ties.
HRESULT VyrQelPartitionHexMesherADP::LocalUnMesh(VyrQelListOfTopologicalObject& objects, int mode)
{
  if (!_meshPart)
    return E_UNEXPECTED;
  // The counters of a volume meshing pass go, as when a pass starts; the seed violations and the
  // volumes the ordering reported stay with the last mesh, as the report keeps them.
  ResetVolumeCounters();
  _Counters[SurfaceMeshesRemoved] = 0;
  _LocalMeshSupportValid = 1;
  _LocalUnMeshSupportValid = 1;
  _UnwantedWedges = 0;
  if (!ValidLocalMeshingSupport(objects))
  {
    _LocalUnMeshSupportValid = 0;
    return VYR_FAIL("the objects are no valid support for local unmeshing");
  }
  if (mode != 1)
  {
    VYR_TRY(DeleteMesh(objects, 1));
    ResetFreeRegionsArray();
    return RecomputeAllTies();
  }
  HRESULT result = S_OK;
  // Objects that are not regions are skipped, and the first failure ends the loop with the earlier
  // regions already unmeshed.
  for (int i = 0; i < objects.Size() && SUCCEEDED(result); ++i)
    if (auto* region = dynamic_cast<VyrQelTopRegion*>(objects.GetFastAt(i)))
      result = Remove3DElemKeepActiveSource(region);
  return result;
}

// Refuses a selection that holds part of an active face capture. If a capture has three faces and
// the selected regions contain two of them, both marks below become true and the answer is false.
// Captures wholly inside or wholly outside are accepted.
bool VyrQelPartitionHexMesherADP::ValidLocalMeshingSupport(VyrQelListOfTopologicalObject& objects) const
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!_topology || !specs)
    return true;
  VyrQelList<VyrIQelStSpec> captures;
  specs->GetSpecs(captures, kFaceCaptureSpec);
  // Without captures nothing can be cut, so the selection is valid.
  if (captures.Size() == 0 || !_topology->GetTopologyManager())
    return true;

  // The partitions that the selection holds: the faces of its regions and what bounds them.
  VyrQelHashPTab selected(64, 32);
  for (int i = 0; i < objects.Size(); ++i)
  {
    auto* region = dynamic_cast<VyrQelTopRegion*>(objects.GetFastAt(i));
    if (!region)
      continue;
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      VyrIQelStPartition* partition = domain ? domain->GetStudioPartition() : nullptr;
      if (!partition)
        continue;
      selected.Insert(partition);
      // The fathers go in as well because a capture may list edge partitions, which would
      // otherwise look as if they were outside the selection.
      VyrQelStListOfPartitions fathers;
      partition->GetAllFathers(fathers);
      for (VyrIQelStPartition* father : fathers)
        if (father)
          selected.Insert(father);
    }
  }

  for (VyrIQelStSpec* capture : captures)
  {
    if (!capture || !capture->IsActive())
      continue;
    VyrQelStListOfPartitions partitions;
    capture->GetPartitions(partitions);
    bool inside = false;
    bool outside = false;
    for (VyrIQelStPartition* partition : partitions)
    {
      // Just edges and surfaces decide; partitions of another dimension would not be a sign that
      // the capture is cut.
      if (!partition || (partition->GetDimension() != 1 && partition->GetDimension() != 2))
        continue;
      (selected.Locate(partition) ? inside : outside) = true;
    }
    if (inside && outside)
      return false;
  }
  return true;
}

// True when a captured partition bounds one of the candidates: the meshed free neighbours, and the
// selected regions that are fully meshed with tetrahedra or pyramids. Without captures or regions
// it is false.
bool VyrQelPartitionHexMesherADP::LocalMeshingDeactivateUndo(VyrQelListOfTopologicalObject& regions)
{
  if (!_topology || regions.Size() == 0)
    return false;
  VyrQelStListOfPartitions captured;
  GetFaceCapturePartitions(captured, 0);
  if (captured.GetNumberOf() == 0)
    return false;

  VyrQelListOfTopologicalObject candidates;
  GetNgbrMeshedFreeRegions(regions, candidates);
  for (int i = 0; i < regions.Size(); ++i)
  {
    VyrQelTopologicalObject* region = regions.GetFastAt(i);
    VyrIQelStPartition* partition = region && _studio ? _studio->GetPartition(region->GetTag()) : nullptr;
    if (!IsFullyMeshed(partition))
      continue;
    // The first volume element decides for the whole region, so a region is judged without walking
    // its mesh.
    const VyrQelStObject* element = partition->GetFirst(kVolumes);
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (connectivity && IsTetOrPyramid(connectivity->GetName()))
      Append(candidates, region);
  }

  if (!_topology->GetTopologyManager())
    return false;
  VyrQelHashPTab faces(64, 32);
  GetPartition2D(candidates, faces);
  for (VyrIQelStPartition* partition : captured)
    if (partition && faces.Locate(partition))
      return true;
  return false;
}

// Empties the volume of a meshed region, or the surfaces of an unmeshed one, and gathers the
// regions touched so that the meshability manager is told once at the end. The flag is passed on
// to each emptied partition.
HRESULT VyrQelPartitionHexMesherADP::DeleteMesh(VyrQelListOfTopologicalObject& regions, unsigned char flag)
{
  VyrQelListOfTopologicalObject changed;
  for (int i = 0; i < regions.Size(); ++i)
  {
    auto* region = dynamic_cast<VyrQelTopRegion*>(regions.GetFastAt(i));
    if (!region)
      continue;
    if (VyrQelMsbServices::IsMeshed(region))
    {
      Append(changed, region);
      if (VyrIQelStPartition* partition = region->GetStudioPartition())
        partition->Empty(flag);
      continue;
    }
    // An unmeshed region gives up only the surface mesh that no meshed neighbour still stands on.
    VyrQelListOfTopologicalObject others;
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* partition = domain->GetStudioPartition();
      if (!partition || !partition->GetFirst(kFaces))
        continue;
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      if (domain->GetRegions(sides) == 2)
      {
        // A domain with the same region on both sides lies inside it and is left alone.
        if (sides[0] == sides[1])
          continue;
        VyrQelTopRegion* neighbour = sides[0] == region ? sides[1] : sides[0];
        // A meshed neighbour still needs this surface, so it stays. If the neighbour is unmeshed
        // the surface goes, and the neighbour is reported as changed too.
        if (!neighbour || VyrQelMsbServices::IsMeshed(neighbour))
          continue;
        Append(others, neighbour);
      }
      partition->Empty(flag);
    }
    // The region is listed even when none of its surfaces could be emptied.
    Append(changed, region);
    for (int k = 0; k < others.Size(); ++k)
      Append(changed, others.GetFastAt(k));
  }

  if (_MeshabilityMgr)
    UpdateUnMeshedRegionsWithUndo(changed, "VyrQelPartitionHexMesherADP::LocalUnMesh\n");
  return S_OK;
}

// Removes the volume mesh of a region but keeps the surface mesh of its active sources, by putting
// copies of the source faces in place of the originals. The order matters: collect originals,
// duplicate, delete the volumes, clean the dependents, then remove the originals and export.
HRESULT VyrQelPartitionHexMesherADP::Remove3DElemKeepActiveSource(VyrQelTopRegion* region)
{
  if (!region)
    return E_INVALIDARG;
  if (!_MeshabilityMgr || !_topology || !_studio)
    return E_UNEXPECTED;

  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject dependents;
  VYR_TRY(_MeshabilityMgr->GetActiveSourceDomainsAndDepndRgns(region, sources, dependents));
  // A region that feeds no active sweep source has no surface mesh to keep: it is unmeshed plainly,
  // instead of failing on the missing source faces with its mesh left in place.
  if (sources.Size() == 0)
  {
    VyrQelListOfTopologicalObject alone;
    alone.Append(region);
    VYR_TRY(DeleteMesh(alone, 1));
    ResetFreeRegionsArray();
    return RecomputeAllTies();
  }
  VyrQelStListOfPartitions kept;
  for (int i = 0; i < sources.Size(); ++i)
    if (VyrIQelStPartition* partition = sources.GetFastAt(i) ? sources.GetFastAt(i)->GetStudioPartition() : nullptr)
      kept.Add(partition);

  VyrQelListOfTopologicalObject keepRegions;
  VyrQelListOfTopologicalObject deleteRegions;
  // The dependents are split in two groups: one is deleted at once with flag 1, the other after
  // the duplication with flag 0.
  VYR_TRY(_MeshabilityMgr->GetRegionsToKeep2DMesh(sources, dependents, keepRegions, deleteRegions));
  VYR_TRY(DeleteMesh(deleteRegions, 1));

  int count = 0;
  // The originals are collected before the duplication, so the array holds no copies and can be
  // used to remove the originals later. It is owned here and must be released on each way out.
  VyrQelStObject** faces = GetStudioFaces(sources, count);
  if (!faces)
    return VYR_FAIL("the source domains have no studio faces");
  VyrQelStListOfPartitions toEmpty;
  VyrQelStListOfPartitions toClean;
  HRESULT result = DuplicateStudioFaces(sources, 1);
  if (SUCCEEDED(result))
    result = DeleteMesh(keepRegions, 0);
  if (SUCCEEDED(result))
    result = ResetFreeRegionsArray();
  // The source partitions are passed as skipped, which keeps their copied faces out of both lists.
  if (SUCCEEDED(result))
    result = GetPartitions2DToEmpty(dependents, kept, toEmpty, toClean);
  if (FAILED(result))
  {
    delete[] faces;
    return result;
  }

  for (VyrIQelStPartition* partition : toEmpty)
    if (partition)
      partition->Empty(1);
  for (VyrIQelStPartition* partition : toClean)
  {
    if (!partition)
      continue;
    // The order runs from faces to nodes because an object goes only when nothing is built on it:
    // removing a face can free its edges, and removing those can free their nodes.
    RemoveUnusedObjects(partition, kFaces);
    RemoveUnusedObjects(partition, kEdges);
    RemoveUnusedObjects(partition, kNodes);
  }

  // The originals of the duplicated source faces go: the copies carry the kept surface mesh.
  for (int i = 0; i < count; ++i)
    if (faces[i])
      VyrQelStObject::Remove(faces[i]);
  delete[] faces;

  // The copies were built from edges alone, so their orientation is taken from the support again
  // before they are exported.
  for (VyrIQelStPartition* partition : kept)
    if (partition)
      VYR_TRY(VyrQelExtIStPartition2D::OrientMeshFromSupport(partition));

  VyrQelStListOfPartitions linear;
  VyrQelStListOfPartitions quadratic;
  VYR_TRY(GetMeshedSurfaces(linear, quadratic));
  VYR_TRY(Export(linear, quadratic));
  if (quadratic.GetNumberOf() > 0)
  {
    // GetMeshedSurfaces adds to its lists, so they are emptied before they are filled anew from
    // the state after the export.
    linear.Reset();
    quadratic.Reset();
    VYR_TRY(GetMeshedSurfaces(linear, quadratic));
    // The set left by the export is replaced by the surfaces just found, and the loop below adds
    // the meshed volumes of active regions that meet its test.
    _studio->ClearQuadraticPartitions();
    for (VyrIQelStPartition* partition : quadratic)
      if (partition)
        VYR_TRY(_studio->AddQuadraticPartition(partition));
    VyrQelTopManager* manager = _topology->GetTopologyManager();
    if (!manager)
      return E_UNEXPECTED;
    for (VyrQelTopologicalObject* object = manager->GetFirstObject(VyrQelTopologicalDimension::Region); object;
         object = object->GetNext())
    {
      auto* other = dynamic_cast<VyrQelTopRegion*>(object);
      if (!other || !other->IsActive() || !VyrQelMsbServices::IsMeshed(other))
        continue;
      VyrIQelStPartition* partition = other->GetStudioPartition();
      if (partition && partition->GetNumberOf(4) > 0)
        VYR_TRY(_studio->AddQuadraticPartition(partition));
    }
  }
  return BuildTieConstraints();
}

// Sorts the surfaces of the given regions into those to empty whole and those to clean of unused
// objects, the latter being surfaces on which a meshed volume outside the list still stands.
HRESULT VyrQelPartitionHexMesherADP::GetPartitions2DToEmpty(VyrQelListOfTopologicalObject& regions,
                                                            VyrQelStListOfPartitions& skipped,
                                                            VyrQelStListOfPartitions& toEmpty,
                                                            VyrQelStListOfPartitions& toClean) const
{
  for (int i = 0; i < regions.Size(); ++i)
  {
    auto* region = dynamic_cast<VyrQelTopRegion*>(regions.GetFastAt(i));
    if (!region)
      continue;
    for (int d = 0; d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      if (!domain)
        continue;
      VyrIQelStPartition* partition = domain->GetTopManager() ? domain->GetStudioPartition() : nullptr;
      if (!partition)
        return VYR_FAIL("a domain of the region has no studio partition");
      if (skipped.IsIn(partition))
        continue;
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      const int nbRegions = domain->GetRegions(sides);
      bool clean = false;
      // A domain with one region, or with the same region on both sides, has no neighbour to
      // respect and goes to the list to empty.
      if (nbRegions > 1 && sides[0] != sides[1])
      {
        if (nbRegions != 2 || !sides[0] || !sides[1])
          return VYR_FAIL("a domain between two regions does not have exactly two");
        VyrQelTopRegion* neighbour = sides[0] == region ? sides[1] : sides[0];
        VyrIQelStPartition* other = neighbour->GetStudioPartition();
        if (!other)
          return VYR_FAIL("the neighbouring region has no studio partition");
        // If the neighbour is meshed and not in the list, the surface is just cleaned. If it is in
        // the list, or not fully meshed, the surface is emptied.
        clean = IsFullyMeshed(other) && regions.Locate(neighbour) <= 0;
      }
      VyrQelStListOfPartitions& target = clean ? toClean : toEmpty;
      // A domain between two of the regions is met twice, and the test keeps it from being added a
      // second time.
      if (!target.IsIn(partition))
        VYR_TRY(target.Add(partition));
    }
  }
  return S_OK;
}

// Appends the regions whose mesh is not complete. The flag is only ever cleared here, so the
// caller must set it beforehand; with no regions it stays untouched.
HRESULT VyrQelPartitionHexMesherADP::GetUnMeshedRegions(VyrQelListOfTopologicalObject& regions,
                                                        VyrQelListOfTopologicalObject& unmeshed,
                                                        unsigned char& allUnmeshed) const
{
  if (regions.Size() == 0)
    return S_OK;
  int seen = 0;
  int appended = 0;
  for (int i = 0; i < regions.Size(); ++i)
  {
    VyrQelTopologicalObject* region = regions.GetFastAt(i);
    if (!region || !region->GetTopManager())
      continue;
    ++seen;
    VyrIQelStPartition* partition = region->GetStudioPartition();
    if (partition && !IsFullyMeshed(partition) && unmeshed.Locate(region) <= 0)
    {
      unmeshed.Append(region);
      ++appended;
    }
  }
  // With three regions of which one is meshed, seen is 3 and appended 2, so the flag is cleared. A
  // region without a partition, or one already in the list, has the same effect, since it is seen
  // but not appended.
  if (appended < seen)
    allUnmeshed = 0;
  return S_OK;
}
