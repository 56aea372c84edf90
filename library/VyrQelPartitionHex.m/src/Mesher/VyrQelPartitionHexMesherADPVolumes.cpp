// The volume meshing driver of the partition hex mesher: the technique objects in meshing order,
// the seeds balanced on the shared edges, the edges meshed with the balanced counts, every volume
// by its hexahedral technique, and what is left by the free technique.
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMsgCatalog.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMSeedBalancer.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelProgressManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <vector>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch balancedOnly("VyrQelBalanced1DMesh");

constexpr int kAllHexShape = 2;  // the part's "HexShape" of a hexahedra-only request
constexpr int kEdgeElement = 1;  // the studio objects that are edge elements
constexpr int kEmptyWithFathers = 1;
constexpr VyrQelStSpecState kSpecToRedo = static_cast<VyrQelStSpecState>(4);

// Plain headings leave the value at its default. The trace object is tested for null before it is
// asked whether it is active, so a process without tracing can call this freely.
void Print(const char* format, double value = 0.0)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, value);
}

void PrintCount(const char* format, int count)
{
  if (VyrQelTraceServices::_Perfo && VyrQelTraceServices::_Perfo->IsActive())
    VyrQelTraceServices::_Perfo->TraPrint(format, count);
}

// Puts the progress bar at 0 before any volume is meshed. Both Mesh3D requests take a failure here
// as a stop: they set _Aborted and return before the studio is changed.
HRESULT ShowStart(VyrIQelMeshPart* part)
{
  const VyrUnicodeString message =
      VyrMsgCatalog::BuildMessage("VyrQelErrorPanel", "VyrQelCmdMeshProgression");
  return VyrQelProgressManager::UpdateProgressBar(part, message, 0, 1);
}

// A null entry gives false, so the caller can pass the entries of a specification table without
// testing them first.
bool IsDistributionSpec(VyrIQelStSpec* spec)
{
  return spec &&
         (spec->IsAKindOf("VyrQelStudioDistributionSpec") || spec->IsAKindOf("VyrQelStudioPropagationSpec"));
}
}  // namespace

// Turns the shape requested on the part into the 0 or 1 kept in _AllHex: a "HexShape" of 2 gives
// 1, any other integer gives 0. If the parameter cannot be read, _AllHex keeps the value it had.
HRESULT VyrQelPartitionHexMesherADP::SetAllHexFlag()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  int shape = 0;
  if (FAILED(_meshPart->GetParameter("Mesh", "HexShape", shape)))
    return VYR_FAIL("the part has no integer \"HexShape\" in its group \"Mesh\"");
  _AllHex = shape == kAllHexShape ? 1 : 0;
  return S_OK;
}

// Chooses the element counts of the edges, then meshes the edges with them. With global equal to 1
// the edges of the whole studio are meshed, otherwise just those bounding the given volumes. An
// empty array returns S_FALSE before either step, so no edge is meshed then.
HRESULT VyrQelPartitionHexMesherADP::BalanceSeeds(VyrQelArrayOfPtr& volumes,
                                                  const VyrQelPHMSweepVolManager* sweeps, double size,
                                                  unsigned char global)
{
  if (!_meshPart)
    return E_UNEXPECTED;
  _Counters[SeedViolations] = 0;
  if (volumes.Size() == 0)
    return S_FALSE;
  Print("\n\nSeed balancing with global size %5.2f...\n\n", size);
  HRESULT balanced = VyrQelPHMSeedBalancer(size, volumes, sweeps, IsAllHex()).Balance();
  // The all-hex condition may have no solution, so a second balance is tried without it. The false
  // goes to the balancer alone: _AllHex does not change, and later steps still see an all-hex
  // request.
  if (FAILED(balanced) && IsAllHex())
  {
    Print("\n\nSeed balancing via intpro, switching to a hex-dom solution...\n\n");
    balanced = VyrQelPHMSeedBalancer(size, volumes, sweeps, false).Balance();
  }
  // The edges are meshed with whatever counts they carry: a failed balance does not fail the request.
  if (FAILED(balanced))
    Print("\nWARNING: Failed to balance seeds.\n");
  Print("\n\n");
  return global == 1 ? Mesh1D() : Mesh1D(volumes);
}

// Stops at the first edge that fails. Otherwise the result is that of the last edge handled, so
// S_FALSE can come back although earlier edges were meshed, and S_OK comes back when there is no
// edge.
HRESULT VyrQelPartitionHexMesherADP::Mesh1D()
{
  if (!_studio)
    return E_UNEXPECTED;
  _Counters[SeedViolations] = 0;
  VyrQelStListOfPartitions partitions;
  _studio->GetAllPartitions(partitions);
  int count = 0;
  VyrIQelStPartition** table = partitions.GetTable(count);
  HRESULT result = S_OK;
  for (int i = 0; i < count; ++i)
  {
    // The cast below relies on this test: a partition of dimension 1 is taken to be a
    // VyrQelExtIStPartition1D.
    if (!table[i] || table[i]->GetDimension() != 1)
      continue;
    result = Mesh1D(static_cast<VyrQelExtIStPartition1D*>(table[i]));
    if (FAILED(result))
      return result;
  }
  return result;
}

// Reaches the edges from the volumes: region, then its partition, then the fathers of that
// partition, which are the lower-dimension partitions it rests on. Edges come either directly or
// through the faces, and a table of visited partitions keeps an edge shared by several faces or
// volumes from being meshed twice.
HRESULT VyrQelPartitionHexMesherADP::Mesh1D(VyrQelArrayOfPtr& volumes)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  _Counters[SeedViolations] = 0;
  // An upper bound for the partitions that can be visited, used to size the table. A topology
  // without objects has nothing to mesh and returns S_FALSE.
  const int objects = manager->GetNumberOfVertex() + manager->GetNumberOfEdge() + manager->GetNumberOfFace() +
                      manager->GetNumberOfDomain() + manager->GetNumberOfVolume() +
                      manager->GetNumberOfRegion();
  if (objects == 0)
    return S_FALSE;
  VyrQelHashPTab visited;
  if (FAILED(visited.Initialize(objects, objects)))
    return E_OUTOFMEMORY;

  HRESULT result = S_OK;
  // A null entry, a partition that is not an edge, or an edge seen before returns S_OK without
  // touching result. The value returned at the end is therefore that of the last edge really
  // handled.
  const auto meshOnce = [&](VyrIQelStPartition* edge) -> HRESULT {
    if (!edge || edge->GetDimension() != 1 || visited.FindOrAdd(edge) != 1)
      return S_OK;
    result = Mesh1D(static_cast<VyrQelExtIStPartition1D*>(edge));
    return result;
  };
  // VyrQelArrayOfPtr is indexed from 1 to Size(), while the tables given by GetTable start at 0.
  // Both conventions meet in these loops.
  for (int i = 1; i <= volumes.Size(); ++i)
  {
    const auto* volume = static_cast<const VyrQelMsbMeshableVol*>(volumes[i]);
    VyrQelTopRegion* region = volume ? volume->GetRegion() : nullptr;
    VyrIQelStPartition* partition = region ? manager->GetPartitionFromTag(region->GetTag()) : nullptr;
    if (!partition || partition->GetDimension() != 3)
      continue;
    VyrQelStListOfPartitions fathers;
    partition->GetAllFathers(fathers);
    int count = 0;
    VyrIQelStPartition** table = fathers.GetTable(count);
    for (int j = 0; j < count; ++j)
    {
      VyrIQelStPartition* father = table[j];
      if (!father)
        continue;
      if (father->GetDimension() == 1)
        VYR_TRY(meshOnce(father));
      else if (father->GetDimension() == 2)
      {
        VyrQelStListOfPartitions edges;
        father->GetAllFathers(edges);
        int edgeCount = 0;
        VyrIQelStPartition** edgeTable = edges.GetTable(edgeCount);
        for (int k = 0; k < edgeCount; ++k)
          VYR_TRY(meshOnce(edgeTable[k]));
      }
    }
  }
  return result;
}

// Brings one edge to its balanced count. With a count of 10, an edge not yet meshed is meshed with
// 10 elements; one that already has 10 is left alone; one that has 8 and bounds no face is emptied
// and meshed again with 10. A count below 1 returns S_FALSE and leaves the edge as it is.
HRESULT VyrQelPartitionHexMesherADP::Mesh1D(VyrQelExtIStPartition1D* edge)
{
  if (!edge)
    return E_INVALIDARG;
  const int seed = edge->GetEdgeSeedsFinalNumElems();
  if (seed < 1)
    return S_FALSE;
  if (edge->GetMeshState() >= VyrQelStMeshMeshed)
  {
    // An edge that already bounds faces keeps its mesh: remeshing it would tear them off.
    const VyrQelStObject* first = edge->GetFirst(kEdgeElement);
    if (!first || first->GetNbOfSons() > 0)
      return S_OK;
    // A first element was found just above, so a count below 1 contradicts it and is reported as
    // an error instead of being compared with the seed.
    const int elements = edge->GetNumberOf(kEdgeElement);
    if (elements < 1)
      return E_UNEXPECTED;
    if (elements == seed)
      return S_OK;
    edge->Empty(kEmptyWithFathers);
    // Counts the edges whose existing mesh disagreed with the balance, not the edges meshed. The
    // callers that loop over edges set it to zero first, so it covers one pass.
    ++_Counters[SeedViolations];
    unsigned int specCount = 0;
    VyrIQelStSpec** specs = edge->GetSpecs(specCount);
    // The elements these specifications governed have just been removed, so they are marked before
    // the edge is meshed again. Other kinds of specification keep their state.
    for (unsigned int i = 0; specs && i < specCount; ++i)
      if (IsDistributionSpec(specs[i]))
        specs[i]->SetState(kSpecToRedo);
  }
  return VyrQelStMesher1D::Mesh(edge, VyrQelStIsoDistribution{-1.0, seed, 1}, 0);
}

// Rebuilds the list from the present state of the mesh: active regions that are meshed and carry a
// free mesh. The list is emptied first, so without a studio or a topology the result is an empty
// list and S_OK.
HRESULT VyrQelPartitionHexMesherADP::ResetFreeRegionsArray()
{
  _FreeRegions.RemoveAll();
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!_studio || !manager)
    return S_OK;
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
  {
    if (!region->IsActive())
      continue;
    VyrIQelStPartition* partition = manager->GetPartitionFromTag(region->GetTag());
    if (partition && partition->GetMeshState() >= VyrQelStMeshMeshed && MeshedWithFreeTech(region) &&
        !_FreeRegions.Contains(region))
      _FreeRegions.Append(region);
  }
  return S_OK;
}

// The answer comes from the elements found in the region, not from a record of the technique used,
// so it also holds for meshes made by an earlier request.
bool VyrQelPartitionHexMesherADP::MeshedWithFreeTech(const VyrQelTopRegion* region)
{
  return VyrQelMsbServices::IsTetPyrMeshed(const_cast<VyrQelTopRegion*>(region));
}

// Shared by both requests: the counters and flags a volume meshing starts from.
void VyrQelPartitionHexMesherADP::ResetVolumeCounters()
{
  // Clears a contiguous range of the enumeration: a counter inserted between these two names is
  // cleared as well. MeshWithHexTech calls this again after the volumes are ordered, so a value
  // that must survive from the ordering step has to lie outside the range.
  for (int counter = SweepVolumesFailed; counter <= TetFreeSurfaceFailures; ++counter)
    _Counters[counter] = 0;
}

// Meshes all volumes in a fixed order: sort the volumes, remove meshes that stand in the way,
// balance the seeds and mesh the edges, then the hexahedral techniques, then the free one. The
// free technique comes last because MeshWithHexTech can still add regions to _FreeRegions.
HRESULT VyrQelPartitionHexMesherADP::Mesh3D()
{
  if (!_meshPart || !_studio || !_MeshabilityMgr)
    return E_UNEXPECTED;
  _UnwantedWedges = 0;
  _RemeshForWedges = 0;
  _Aborted = 0;
  ResetVolumeCounters();
  _Counters[SurfaceMeshesRemoved] = 0;
  if (FAILED(ShowStart(_meshPart)))
  {
    _Aborted = 1;
    return VYR_FAIL("the progress display could not start");
  }

  _studio->ClearQuadraticPartitions();
  _studio->SetMixElementOrder(0);
  SetMeshedQuadraticParitions();
  SetPartitionsWithSurfMesh();
  // Both lists are filled by the ordering call below, so what an earlier request left in them has
  // to go first.
  _FreeRegions.RemoveAll();
  _IncompatibleInterfaces.RemoveAll();
  VYR_TRY(SetBasicSpecs(true));

  VyrQelArrayOfPtr volumes;
  int ordered = 0;
  VYR_TRY(_MeshabilityMgr->GetMeshableVolSortedByMeshing(volumes, _FreeRegions, _IncompatibleInterfaces, 0,
                                                         ordered));
  _Counters[VolumesReportedByOrdering] = ordered;
  PrintCount(" Number of hex volumes:%d \n", volumes.Size());
  RemoveInconsistentSurfaceMesh(volumes);
  VyrQelArrayOfPtr cleared;
  ClearNgbrFreeVolumeMeshes(volumes, cleared);
  UpdateFaceCaptureSpecs(cleared);

  // The negative start value also catches a call that succeeds without giving a size. A size of
  // zero passes this test.
  double size = -1.0;
  if (FAILED(GetGlobalMeshSize(size)) || size < 0.0)
    return VYR_FAIL("no global mesh size to balance the seeds with");
  // The records follow the order of the volumes, and MeshWithHexTech looks them up by position.
  // The array must not be reordered or shortened between here and that call.
  const VyrQelPHMSweepVolManager sweeps(volumes, size, _AllHex);
  if (!sweeps.IsValid())
    return VYR_FAIL("a sweep volume record could not be built");
  VYR_TRY(BalanceSeeds(volumes, &sweeps, size, 1));
  // With the switch on, the request ends with the edges meshed and no volume started, and still
  // counts as a success.
  if (balancedOnly.IsOn())
    return S_OK;

  // Regions that already hold a free mesh are collected apart and join _FreeRegions after
  // MeshWithFreeTech has run. Added earlier, they would be handed to it as regions still to mesh.
  VyrQelArrayOfPtr meshedFree;
  HRESULT result = MeshWithHexTech(volumes, &sweeps, 1, meshedFree);
  // A stop or a wanted remesh makes the free meshing pointless, so it is skipped. A plain failure
  // of some hexahedral volumes does not end the request: the free regions are still meshed and the
  // failure stays in result.
  if (_Aborted || _RemeshForWedges)
    return result;
  if (FAILED(MeshWithFreeTech(_FreeRegions)))
    result = E_FAIL;
  _FreeRegions.Append(meshedFree);
  for (int i = 1; i <= _DeactivatedFaceCaptures.Size(); ++i)
    if (auto* spec = static_cast<VyrIQelStSpec*>(_DeactivatedFaceCaptures[i]))
      spec->Activate();
  return result;
}

// The same sequence limited to the given regions. Only the edges bounding the ordered volumes are
// meshed, and a remesh because of wedges is not offered.
HRESULT VyrQelPartitionHexMesherADP::Mesh3D(VyrQelListOfTopologicalObject& regions)
{
  if (!_meshPart || !_studio || !_MeshabilityMgr)
    return E_UNEXPECTED;
  _UnwantedWedges = 0;
  _Aborted = 0;
  ResetVolumeCounters();
  _Counters[SurfaceMeshesRemoved] = 0;
  if (FAILED(ShowStart(_meshPart)))
  {
    _Aborted = 1;
    return VYR_FAIL("the progress display could not start");
  }

  _studio->SetMixElementOrder(0);
  _studio->ClearQuadraticPartitions();
  SetMeshedQuadraticParitions();
  SetPartitionsWithSurfMesh(regions);
  _FreeRegions.RemoveAll();
  _IncompatibleInterfaces.RemoveAll();
  VYR_TRY(SetBasicSpecs(true));

  VyrQelArrayOfPtr volumes;
  VYR_TRY(_MeshabilityMgr->GetMeshableVolSortedByMeshing(regions, volumes, _FreeRegions));
  // The ordering call for chosen regions does not take the interface list, so it is fetched
  // separately, after the ordering.
  _MeshabilityMgr->GetIncompatibleInterfaces(_IncompatibleInterfaces);
  PrintCount(" Number of sweep volumes:%d \n", volumes.Size());
  RemoveInconsistentSurfaceMesh(volumes);
  VyrQelArrayOfPtr cleared;
  ClearNgbrFreeVolumeMeshes(volumes, cleared);
  // These neighbours lost their mesh to make room for the hexahedral volumes. Adding them here
  // lets the free technique fill them again, even when they were not among the requested regions.
  _FreeRegions.Append(cleared);

  double size = -1.0;
  if (FAILED(GetGlobalMeshSize(size)) || size < 0.0)
    return VYR_FAIL("no global mesh size to balance the seeds with");
  const VyrQelPHMSweepVolManager sweeps(volumes, size, _AllHex);
  if (!sweeps.IsValid())
    return VYR_FAIL("a sweep volume record could not be built");
  VYR_TRY(BalanceSeeds(volumes, &sweeps, size, 0));
  if (balancedOnly.IsOn())
    return S_OK;

  VyrQelArrayOfPtr meshedFree;
  // The 0 makes WedgesCallForRemesh answer false, which is why only _Aborted is tested afterwards.
  HRESULT result = MeshWithHexTech(volumes, &sweeps, 0, meshedFree);
  if (_Aborted)
    return result;
  if (FAILED(MeshWithFreeTech(_FreeRegions)))
    result = E_FAIL;
  _FreeRegions.Append(meshedFree);
  for (int i = 1; i <= _DeactivatedFaceCaptures.Size(); ++i)
    if (auto* spec = static_cast<VyrIQelStSpec*>(_DeactivatedFaceCaptures[i]))
      spec->Activate();
  _DeactivatedFaceCaptures.RemoveAll();
  return result;
}

// For each volume still to be meshed, empties the neighbours across its faces that hold a free
// mesh, and lists them in cleared. If A is unmeshed and B, meshed with tetrahedra, shares a face
// with it, B is emptied so that its elements no longer hold that face.
HRESULT VyrQelPartitionHexMesherADP::ClearNgbrFreeVolumeMeshes(VyrQelArrayOfPtr& volumes,
                                                               VyrQelArrayOfPtr& cleared)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager || !_studio)
    return E_UNEXPECTED;
  // The setting is changed for the time of the emptying and put back after the loop. The loop
  // leaves an item with continue and has no return; a return added there would leave the studio at
  // 1.
  const int mixed = _studio->MixElementOrder();
  _studio->SetMixElementOrder(1);
  for (int i = 1; i <= volumes.Size(); ++i)
  {
    const auto* volume = static_cast<const VyrQelMsbMeshableVol*>(volumes[i]);
    VyrQelTopRegion* region = volume ? volume->GetRegion() : nullptr;
    VyrIQelStPartition* partition = region ? manager->GetPartitionFromTag(region->GetTag()) : nullptr;
    if (!partition || partition->GetMeshState() >= VyrQelStMeshMeshed)
      continue;
    for (int j = 0; j < region->GetNumberOfDomains(); ++j)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(j, orientation);
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      // A face with one region, or with the same region on both sides, has no neighbour to clear.
      if (!domain || domain->GetRegions(sides) != 2 || sides[0] == sides[1])
        continue;
      VyrQelTopRegion* neighbour = sides[0] != region ? sides[0] : sides[1];
      VyrIQelStPartition* other = manager->GetPartitionFromTag(neighbour->GetTag());
      if (!other || other->GetMeshState() < VyrQelStMeshMeshed || !MeshedWithFreeTech(neighbour))
        continue;
      other->Empty(kEmptyWithFathers);
      // One neighbour can touch several of the volumes, or one volume through several faces, and
      // must still be listed once.
      if (!cleared.Contains(neighbour))
        cleared.Append(neighbour);
    }
  }
  _studio->SetMixElementOrder(static_cast<unsigned char>(mixed));
  return S_OK;
}

// Meshes the volumes in the order given and carries on after one that fails. Regions set aside for
// the free technique go to _FreeRegions, those already holding a free mesh to meshedFree. The
// volumes array is an input that is emptied on the way, so callers cannot count on its first
// content afterwards.
HRESULT VyrQelPartitionHexMesherADP::MeshWithHexTech(VyrQelArrayOfPtr& volumes,
                                                     const VyrQelPHMSweepVolManager* sweeps,
                                                     unsigned char allowWedgeRemesh,
                                                     VyrQelArrayOfPtr& meshedFree)
{
  ResetVolumeCounters();
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!_topology || !_MeshabilityMgr || !sweeps || !manager)
    return E_UNEXPECTED;
  const int regionCount = manager->GetNumberOfRegion();
  // Needs the volumes, so it has to run before the array is emptied below.
  HRESULT result = DisallowSmoothingMapSourceDomains(volumes, sweeps);
  if (FAILED(result))
    return result;

  std::vector<VyrQelTopRegion*> regions;
  regions.reserve(static_cast<std::size_t>(volumes.Size()));
  for (int i = 1; i <= volumes.Size(); ++i)
  {
    const auto* volume = static_cast<const VyrQelMsbMeshableVol*>(volumes[i]);
    // A missing volume is kept as a null entry instead of being dropped: position i must go on
    // matching record i of the sweeps.
    regions.push_back(volume ? volume->GetRegion() : nullptr);
  }
  volumes.RemoveAll();

  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrQelArrayOfPtr succeeded;
  VyrQelArrayOfPtr failed;
  for (int i = 0; i < static_cast<int>(regions.size()); ++i)
  {
    VyrQelTopRegion* region = regions[static_cast<std::size_t>(i)];
    VyrIQelStPartition* partition = region ? manager->GetPartitionFromTag(region->GetTag()) : nullptr;
    if (!partition)
      continue;
    // A volume that is already meshed keeps its mesh. Only a free one is reported, because the
    // caller has to list it among the free regions.
    if (partition->GetMeshState() >= VyrQelStMeshMeshed)
    {
      if (MeshedWithFreeTech(region))
        meshedFree.Append(region);
      continue;
    }
    // The technique is asked for again for each region, as the array that held the volumes has
    // been emptied.
    VyrQelMsbMeshableVol* technique = _MeshabilityMgr->GetActiveMeshTech(region);
    if (!technique)
      continue;
    if (technique->IsTechKind4())
    {
      _FreeRegions.Append(region);
      continue;
    }

    if (specs)
    {
      // Narrows the specifications to the one volume about to be meshed; this is set anew for each
      // volume.
      specs->SetLocalMeshing(1);
      VyrQelStListOfPartitions only;
      only.Add(partition);
      specs->SetLocalMeshingPartitions(only);
    }
    const VyrUnicodeString message =
        VyrMsgCatalog::BuildMessage("VyrQelErrorPanel", "VyrQelCmdMeshProgression");
    // The share of the volumes meshed with a hexahedral technique so far: a failed one does not count.
    const int percent = regionCount > 0 ? _Counters[VolumesMeshed] * 100 / regionCount : 0;
    if (FAILED(VyrQelProgressManager::UpdateProgressBar(_meshPart, message, percent, 1)))
    {
      // Leaves the loop, not the method, so the failed volumes are still cleaned and the results
      // printed. The flag then keeps the callers from starting the free technique.
      _Aborted = 1;
      result = E_FAIL;
      break;
    }

    HRESULT meshed = S_OK;
    if (technique->IsSweep())
    {
      VyrQelStListOfPartitions idled;
      SetIdlePartitions(partition, idled);
      auto* sweep = static_cast<VyrQelMsbSweepVol*>(technique);
      const VyrQelPHMIntproSweepVol* record = sweeps->GetSweepVol(i);
      // Guards the match by position: the record must belong to the technique active now,
      // otherwise its intervals would be applied to another volume. The loop ends here, but
      // _Aborted stays unset.
      if (!record || record->GetTechnique() != sweep)
      {
        result = VyrQelTraceServices::QelLogError(
            __FILE__, __LINE__, "a sweep volume has no interval record of its own", E_UNEXPECTED);
        break;
      }
      // A record without source records is passed as null. The number i + 1 counts volumes from 1.
      meshed = MeshWithSweepTech(sweep, record->GetSourceRecords().Size() > 0 ? record : nullptr, i + 1,
                                 succeeded, failed);
      // Returns at once, past the cleaning and the printed results, since the mesh made so far is
      // to be replaced or an error has to be passed on.
      if (WedgesCallForRemesh(allowWedgeRemesh, sweeps, specs, result))
        return result;
    }
    else if (technique->IsStructured())
    {
      VyrQelStListOfPartitions idled;
      SetIdlePartitions(partition, idled);
      meshed =
          MeshWithStructuredTech(static_cast<VyrQelMsbStructuredVol*>(technique), i + 1, succeeded, failed);
    }
    // Only a failure is stored, so a later success cannot hide it. With several failures the last
    // one is returned.
    if (FAILED(meshed))
      result = meshed;
  }
  CleanMesh3D(failed);
  PrintHexMeshingResults(succeeded, failed, volumes);
  return result;
}

// An all-hex first attempt whose sweep sources came out with triangles is meshed again smaller,
// unless something else explains the wedges: incompatible interfaces, sharp corners, face captures.
bool VyrQelPartitionHexMesherADP::WedgesCallForRemesh(unsigned char allowWedgeRemesh,
                                                      const VyrQelPHMSweepVolManager* sweeps,
                                                      VyrQelStSpecsManager* specs, HRESULT& result)
{
  // All these conditions have to hold for a remesh. The test on _MeshingAttempt bounds the
  // repetition: wedges that appear in a second attempt are accepted. The pointer sweeps is not
  // tested here, so the caller must have done it.
  if (!IsAllHex() || allowWedgeRemesh != 1 || !_UnwantedWedges || _MeshingAttempt != 1 ||
      _IncompatibleInterfaces.Size() != 0 || sweeps->HasSharpCorner())
    return false;
  if (!specs)
  {
    // True means stop here, not mesh again: _RemeshForWedges stays unset and the error travels
    // back through result.
    result = VyrQelTraceServices::QelLogError(
        __FILE__, __LINE__, "no specification manager to look for face captures", E_UNEXPECTED);
    return true;
  }
  VyrQelList<VyrIQelStSpec> captures;
  specs->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec");
  if (captures.Size() != 0)
    return false;
  // Read by Mesh3D, which returns before the free technique when it is set.
  _RemeshForWedges = 1;
  return true;
}
