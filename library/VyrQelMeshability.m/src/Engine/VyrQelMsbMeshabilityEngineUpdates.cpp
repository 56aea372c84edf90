// The engine after the first computation: incremental updates when regions change, the user's
// techniques applied and removed, the binding again to a rebuilt topology, the interfaces over
// meshed domains, and the edges that bound incompatible interfaces.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

namespace
{

using State = VyrQelMsbInterfaceState;

constexpr int kIncompatibleEdgeRoom = 16;  // the first room of the incompatible-edge set
constexpr int kEdgeActiveOnly = 1;         // the domain's edges: active ones,
constexpr int kEdgeMask = 2;               // and those the analysis may use

// The index counts from zero while the array counts from one, so index 0 reads entry 1. Loops here
// run from 0 to Size() - 1 and leave the shift to this function.
VyrQelMsbInterface* InterfaceAt(const VyrQelArrayOfPtr& interfaces, int index)
{
  return static_cast<VyrQelMsbInterface*>(interfaces[index + 1]);
}

// Gives null both for a null region and for a region the map does not hold, which the map reports
// with a negative result. Callers can therefore pass a region straight from a list and test only
// the record. The cast drops const because the map takes plain void pointers as keys; the region
// itself is not touched.
VyrQelMsbRegionMeshability* Lookup(const VyrQelMapPtrToPtr& map, const void* region)
{
  void* found = nullptr;
  return region && map.Lookup(const_cast<void*>(region), found) >= 0
             ? static_cast<VyrQelMsbRegionMeshability*>(found)
             : nullptr;
}

}  // namespace

// Takes the interface out of the record's list without deleting it; the caller does that
// afterwards. A null argument or an interface that is not in the list changes nothing, since a
// position found counts from one.
void VyrQelMsbMeshabilityEngine::UnregisterInterface(VyrQelMsbRegionMeshability* record,
                                                     VyrQelMsbInterface* interface)
{
  if (!record || !interface)
    return;
  const int position = record->_Interfaces.Locate(interface);
  if (position > 0)
    record->_Interfaces.RemovePosition(position);
}

// Deletes the records of the given regions together with every interface they share with
// neighbours. Regions without a record are skipped, so a region listed twice does no harm: its
// second lookup finds nothing.
HRESULT VyrQelMsbMeshabilityEngine::RemoveRecords(VyrQelListOfTopologicalObject& regions)
{
  for (int r = 0; r < regions.Size(); ++r)
  {
    VyrQelTopologicalObject* region = regions.GetFastAt(r);
    VyrQelMsbRegionMeshability* record = Lookup(_RecordMap, region);
    if (!record)
      continue;
    // The record's own list keeps its length during this walk, because the interface is
    // unregistered from the neighbour's list. Removing entries from the list being walked would
    // shift the next one onto the current index and skip it.
    for (int i = 0; i < record->_Interfaces.Size(); ++i)
    {
      VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
      if (!interface)
        continue;
      // The neighbour and the engine's array must both let go of the interface before it is
      // deleted, or they would hold a dangling pointer.
      UnregisterInterface(interface->GetOtherRecord(record), interface);
      _Interfaces.RemoveValue(interface);
      delete interface;
    }
    // The list now names deleted interfaces, so it is emptied before the record itself goes.
    record->_Interfaces.RemoveAll();
    _Records.RemoveValue(record);
    _RecordMap.Remove(region);
    // The pass map must not keep a record that is gone.
    if (Lookup(_PassMap, region) == record)
      _PassMap.Remove(region);
    delete record;
  }
  // The wire ends of deleted sweeps must not stay in the vertex set. It is emptied and filled
  // again from the sweeps still active among the remaining records.
  _VertexSet.Reset();
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
  {
    const VyrQelMsbMeshableVol* active = entry->GetActiveTechnique();
    if (active && active->IsSweep())
      active->RegisterWireEnds(_VertexSet);
  }
  return S_OK;
}

// Computes again after the given regions changed. Their records are deleted, so the walk below
// finds none for them and sends them through AddRegion; a surviving record is reduced to its
// active technique and decided from that. With regions A, B and C and only B changed, A and C take
// the first branch of the loop and B the second.
HRESULT VyrQelMsbMeshabilityEngine::UpdateMeshability(VyrQelListOfTopologicalObject& regions,
                                                      unsigned char respectTopology)
{
  if (!_TopManager)
    return E_UNEXPECTED;
  _RespectTopology = respectTopology;
  _UpdatePass = 1;
  // The pass map starts empty and gains a surviving record when its turn comes in the order, so it
  // tells the regions already treated in this pass from those still waiting.
  _PassMap.Reset();
  // The set of edges is a cache over the interface states. Dropping it is enough: the next call of
  // BoundsIncompatibleInterface builds it again from the states of that moment.
  _IncompatibleEdges.reset();

  VYR_TRY(RemoveRecords(regions));
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    entry->KeepOnlyActive();
  // Every interface goes, also those between two unchanged regions, since CreateInterfaces makes
  // them again during the walk. The records drop their pointers before each delete, and the
  // engine's array is emptied after the loop so that the iteration is not disturbed.
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    if (!interface)
      continue;
    UnregisterInterface(interface->_StartRecord, interface);
    UnregisterInterface(interface->_EndRecord, interface);
    delete interface;
  }
  _Interfaces.RemoveAll();

  VyrQelArrayOfPtr order;
  VYR_TRY(OrderRegions(order));
  // The order may grow while it is walked: a sweep pulls its neighbours forward.
  for (int i = 0; i < order.Size(); ++i)
  {
    auto* region = static_cast<VyrQelTopRegion*>(order[i + 1]);
    if (VyrQelMsbRegionMeshability* record = Lookup(_RecordMap, region))
    {
      _PassMap.Add(region, record);
      record->_RespectTopology = respectTopology;
      // A record left without a technique gets no interfaces in this pass. One whose technique is
      // not meshable gets its interfaces, but they are not evaluated.
      VyrQelMsbMeshableVol* technique = record->ComputeActiveTechnique(_VertexSet, 0, 0);
      if (!technique)
        continue;
      VYR_TRY(CreateInterfaces(record));
      if (technique->IsMeshable())
        VYR_TRY(EvaluateInterfaces(record, 1));
      continue;
    }
    VYR_TRY(AddRegion(region, respectTopology, 0, 0));
    // The reordering looks the record up by region: in an update pass the new record is the last of
    // the array, not the one at this position.
    VYR_TRY(ReorderAfterSweep(order, i));
  }
  return FinalizeInterfaces();
}

// Brings the interface states of the given regions up to date and decides again only those regions
// that have a conflict. Regions without a record or an active technique are passed over, and an
// empty list leaves the cached edges as they are.
HRESULT VyrQelMsbMeshabilityEngine::UpdateUnMeshedRegions(VyrQelListOfTopologicalObject& regions)
{
  if (regions.IsEmpty())
    return S_OK;
  _IncompatibleEdges.reset();
  for (int r = 0; r < regions.Size(); ++r)
  {
    VyrQelMsbRegionMeshability* record = Lookup(_RecordMap, regions.GetFastAt(r));
    if (!record || !record->GetActiveTechnique())
      continue;
    int conflicts = 0;
    for (int i = 0; i < record->_Interfaces.Size(); ++i)
    {
      VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
      VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
      if (!interface)
        return VYR_FAIL("a region's interface list holds a null interface");
      if (!other)
        return VYR_FAIL("an interface of the region has lost its other record");
      // The techniques are passed as start and end of the interface, not as this record and its
      // neighbour, so the result does not depend on which side asks.
      interface->_State =
          ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                                interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
      // The comparison adds 1 or 0: states Independent, Conflict, Conflict give 2, and the region
      // is decided again. A count of 0 keeps its technique.
      conflicts += interface->_State == State::Conflict;
    }
    if (conflicts == 0)
      continue;
    // Decided again from its first candidate, its other candidates, then the neighbours'; the
    // search tries each candidate once, so a propagation that fails moves on to the next.
    VyrQelMsbMeshableVol* first = record->ComputeActiveTechnique(_VertexSet, 0, 0);
    if (!first || !first->IsMeshable())
      continue;
    VYR_TRY(EvaluateInterfaces(record, 1));
  }
  return S_OK;
}

// Puts the region's requested technique in force and then settles its interfaces. Success comes
// back early when the region ends without an active technique or when no interface is in conflict;
// only a conflict leads to the neighbours being changed.
HRESULT VyrQelMsbMeshabilityEngine::ApplyUserTech(VyrQelTopRegion* region)
{
  if (!region)
    return E_INVALIDARG;
  _IncompatibleEdges.reset();
  // With the update pass off, neighbours are looked up among all records and not just those of the
  // last pass.
  _UpdatePass = 0;
  VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
  if (!record)
    return VYR_FAIL("no record can be made for the region of a user technique");
  VYR_TRY(record->ApplyUserTechnique(_VertexSet));
  VYR_TRY(CreateInterfaces(record));
  if (!record->GetActiveTechnique())
    return S_OK;

  int conflicts = 0;
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    if (!interface)
      return VYR_FAIL("a region's interface list holds a null interface");
    VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
    if (!other)
      return VYR_FAIL("an interface of the region has lost its other record");
    // A neighbour without a technique has nothing to compare, so its interface keeps the state it
    // has and does not count as a conflict.
    if (!other->GetActiveTechnique())
      continue;
    interface->_State =
        ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                              interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
    conflicts += interface->_State == State::Conflict;
  }
  if (conflicts == 0)
    return S_OK;
  // The user's technique stays; the neighbours adapt to it.
  const HRESULT resolved = ResolveConflicts(record);
  // The code is kept and returned at the end, so a success value other than S_OK also reaches the
  // caller.
  if (FAILED(resolved))
    return resolved;
  FinalizeInterfaces();
  return resolved;
}

// Goes through the regions in computation order and applies the request of each active one that
// has it. Bit 0 of the status marks an active region; inactive ones are skipped before a record
// would be made for them.
HRESULT VyrQelMsbMeshabilityEngine::ApplyUserTechniques()
{
  if (!_TopManager)
    return E_UNEXPECTED;
  _IncompatibleEdges.reset();
  if (_TopManager->GetNumberOfVolume() <= 0)
    return E_UNEXPECTED;
  VyrQelArrayOfPtr order;
  VYR_TRY(OrderRegions(order));
  for (VyrQelTopRegion* region : VyrTyped<VyrQelTopRegion>(order))
  {
    if (!region || !(region->GetStatus() & 0x1))
      continue;
    VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
    if (!record)
      return VYR_FAIL("no record can be made for an active region");
    // A request that cannot be applied leaves the region as the computation made it.
    if (record->HasUserTechnique())
      ApplyUserTech(region);
  }
  return S_OK;
}

// Works in two rounds: first every listed region loses its user technique and its interfaces
// become Independent, then each record applies what is left. Doing both in one round would let an
// early region be applied while a later one still holds its old request.
HRESULT VyrQelMsbMeshabilityEngine::ApplyFreeUserTech(VyrQelListOfTopologicalObject& regions)
{
  if (regions.IsEmpty())
    return E_INVALIDARG;
  _IncompatibleEdges.reset();
  _UpdatePass = 0;
  std::vector<VyrQelMsbRegionMeshability*> records;
  for (int r = 0; r < regions.Size(); ++r)
  {
    auto* region = static_cast<VyrQelTopRegion*>(regions.GetFastAt(r));
    VyrQelMsbRegionMeshability* record = region ? GetOrCreateRecord(region) : nullptr;
    if (!record)
      continue;
    record->RemoveUserTechnique();
    for (VyrQelMsbInterface* entry : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
      if (entry)
        entry->_State = State::Independent;
    records.push_back(record);
  }
  for (VyrQelMsbRegionMeshability* record : records)
    VYR_TRY(record->ApplyUserTechnique(_VertexSet));
  return S_OK;
}

// The last two arguments of the record's method are outputs here; the first of them is dropped and
// only the reversed flag reaches the caller.
HRESULT VyrQelMsbMeshabilityEngine::BuildSweepTech(VyrQelTopRegion* region,
                                                   VyrQelListOfTopologicalObject& sources,
                                                   VyrQelListOfTopologicalObject& targets,
                                                   unsigned char& reversed)
{
  if (!region)
    return E_INVALIDARG;
  VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
  if (!record)
    return VYR_FAIL("no record can be made for the region of a user sweep");
  unsigned char prepared = 0;
  return record->BuildSweepUserTechnique(sources, targets, prepared, reversed);
}

// The variant without targets: the caller's flag is passed on to the record, and the second value
// is discarded.
HRESULT VyrQelMsbMeshabilityEngine::BuildSweepTech(VyrQelTopRegion* region,
                                                   VyrQelListOfTopologicalObject& sources,
                                                   unsigned char& flag)
{
  if (!region)
    return E_INVALIDARG;
  VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
  if (!record)
    return VYR_FAIL("no record can be made for the region of a user sweep");
  unsigned char second = 0;
  return record->BuildSweepUserTechnique(sources, flag, second);
}

// Unlike the sweeps, the block receives the map of all records, which gives it access to the
// records of other regions.
HRESULT VyrQelMsbMeshabilityEngine::BuildStructureTech(VyrQelTopRegion* region)
{
  if (!region)
    return E_INVALIDARG;
  VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
  if (!record)
    return VYR_FAIL("no record can be made for the region of a user block");
  return record->BuildStructuredUserTechnique(_RecordMap);
}

// Removes the request without applying anything or resetting interface states, which
// ApplyFreeUserTech does for a whole list.
HRESULT VyrQelMsbMeshabilityEngine::BuildFreeUserTech(VyrQelTopRegion* region)
{
  if (!region)
    return E_INVALIDARG;
  if (VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region))
    record->RemoveUserTechnique();
  return S_OK;
}

// Clears the user techniques of regions missing from the active set and computes those regions
// again. The regions are collected first because UpdateMeshability deletes records from the very
// array walked here. The changed flag is set only when at least one region was collected.
HRESULT VyrQelMsbMeshabilityEngine::DeleteInactiveUserTech(VyrQelHashPTab& activeRegions,
                                                           unsigned char& changed)
{
  _IncompatibleEdges.reset();
  changed = 0;
  VyrQelListOfTopologicalObject collected;
  for (VyrQelMsbRegionMeshability* record : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
  {
    if (!record->_UserApplied || activeRegions.Locate(record->_Region))
      continue;
    collected.Append(record->_Region);
    record->ClearUserTechnique();
  }
  if (collected.IsEmpty())
    return S_OK;
  changed = 1;
  return UpdateMeshability(collected, 1);
}

// Binds techniques and interfaces to the rebuilt topology, then removes interfaces that have come
// to share a domain. If the interfaces at positions 3 and 7 now lie on the same domain, 3 stays
// and 7 is deleted, whichever of the two is being visited.
HRESULT VyrQelMsbMeshabilityEngine::SetTopEntFromVyrEnt(VyrQelPath* path)
{
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    VYR_TRY(entry->RebindTechnique(_TopManager, path));
  std::vector<VyrQelMsbInterface*> changedInterfaces;
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    if (!interface)
      continue;
    unsigned char changed = 0;
    VYR_TRY(interface->RebindFromCells(_TopManager, path, changed));
    if (changed)
      changedInterfaces.push_back(interface);
  }
  // Two interfaces whose domains merged into one leave a single interface: the first in the array.
  // A changed interface may be gone already, deleted as the second of an earlier pair.
  for (VyrQelMsbInterface* interface : changedInterfaces)
  {
    // The membership test compares pointers alone and must come first: reading the domain of an
    // interface already deleted would touch freed memory.
    if (!_Interfaces.Contains(interface) || !interface->_Domain)
      continue;
    VyrQelMsbInterface* first = nullptr;
    VyrQelMsbInterface* second = nullptr;
    for (VyrQelMsbInterface* other : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    {
      if (!other || other->_Domain != interface->_Domain)
        continue;
      if (!first)
        first = other;
      else if (!second)
        second = other;
    }
    if (!second)
      continue;
    // The search above has finished, so the array can be changed here; both records release the
    // interface before it is deleted.
    _Interfaces.RemoveValue(second);
    UnregisterInterface(second->_StartRecord, second);
    UnregisterInterface(second->_EndRecord, second);
    delete second;
  }
  return FinalizeInterfaces();
}

// Returns true only when the state really changes, so a second call for the same domain returns
// false. A domain without exactly two regions, or whose regions lack records or a shared interface
// on it, is left alone.
bool VyrQelMsbMeshabilityEngine::MarkConflictFromMesh(VyrQelTopDomain* domain)
{
  if (!domain)
    return false;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  if (domain->GetRegions(regions) != 2)
    return false;
  VyrQelMsbRegionMeshability* first = Lookup(_RecordMap, regions[0]);
  VyrQelMsbRegionMeshability* second = Lookup(_RecordMap, regions[1]);
  if (!first || !second || first->_Interfaces.IsEmpty())
    return false;
  VyrQelMsbInterface* interface = first->FindInterface(second, domain);
  if (!interface || interface->_State == State::Conflict)
    return false;
  interface->_State = State::Conflict;
  _IncompatibleEdges.reset();  // the interface is incompatible now, its edges with it
  return true;
}

// Asks the record on each side of the domain and merges the answers. A null domain, or one whose
// regions have no record, counts as consistent with all three flags at zero.
bool VyrQelMsbMeshabilityEngine::ConsistentSurfaceMesh(VyrQelTopDomain* domain, unsigned char tolerateFree,
                                                       unsigned char& lateral, unsigned char& target,
                                                       unsigned char& mapped)
{
  lateral = target = mapped = 0;
  if (!domain)
    return true;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  bool consistent = true;
  for (int i = 0; i < count && i < 2; ++i)
  {
    const VyrQelMsbRegionMeshability* record = Lookup(_RecordMap, regions[i]);
    if (!record)
      continue;
    unsigned char sideLateral = 0, sideTarget = 0, sideMapped = 0;
    // The call stands to the left of the &&, so the second side is still checked after the first
    // has failed; the other way round its flags would be lost.
    consistent =
        record->CheckSurfaceMeshSide(domain, tolerateFree, sideLateral, sideTarget, sideMapped) && consistent;
    // A flag is set when either side sets it: lateral from the first region and target from the
    // second give both.
    lateral |= sideLateral;
    target |= sideTarget;
    mapped |= sideMapped;
  }
  return consistent;
}

// Collects the edges of the domains with incompatible interfaces, an edge shared by several
// domains being stored once. The set is filled in a local and moved to the member at the end, so a
// failure halfway leaves no partial set behind.
HRESULT VyrQelMsbMeshabilityEngine::BuildIncompatibleEdgeSet()
{
  auto edges = std::make_unique<VyrQelHashPTab>(kIncompatibleEdgeRoom);
  VyrQelListOfTopologicalObject domains;
  GetIncompatibleInterfaces(domains);
  for (int d = 0; d < domains.Size(); ++d)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(d));
    if (!domain)
      continue;
    VyrQelListOfTopologicalObject domainEdges;
    domain->GetEdges(domainEdges, kEdgeActiveOnly, kEdgeMask);
    for (int e = 0; e < domainEdges.Size(); ++e)
      if (domainEdges.GetFastAt(e) && edges->FindOrAdd(domainEdges.GetFastAt(e)) < 0)
        return E_OUTOFMEMORY;
  }
  _IncompatibleEdges = std::move(edges);
  return S_OK;
}

// Builds the set on the first question after a reset and answers later ones from it. An empty set
// is still a set, so a mesh without incompatible interfaces does not trigger a new build each
// time. If the build fails the answer is false, and the next call tries again.
bool VyrQelMsbMeshabilityEngine::BoundsIncompatibleInterface(const VyrQelTopEdge* edge)
{
  if (!edge)
    return false;
  if (!_IncompatibleEdges && FAILED(BuildIncompatibleEdgeSet()))
    return false;
  return _IncompatibleEdges->Locate(edge);
}
