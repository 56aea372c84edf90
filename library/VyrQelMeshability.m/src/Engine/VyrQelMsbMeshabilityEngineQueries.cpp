// What the hex mesher, the topology layer and the host ask the engine once every region has its
// record: the techniques by region and by kind, the meshing order, the incompatible interfaces and
// the short edges, the entities to control, the dump, and the few record operations of the same
// family (records made on demand, user techniques kept or removed, conflicts after mesh deletion).
#include "VyrQelMsbEngineAccess.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMidpointVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelStObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <vector>

using namespace VyrQelMsbEngineAccess;

namespace
{

using State = VyrQelMsbInterfaceState;

constexpr int kReferenceChannel = 5;     // the trace channel of the mesh references
// Both ratios multiply _TargetMeshSize when the queries run: a mesh size of 8 gives a limit of 4
// for merging and 2 for collapsing. A mesh size of zero or less makes both queries return before
// the product is formed.
constexpr double kMergeRatio = 0.5;      // of the mesh size: edges that a hex mesh may merge away
constexpr double kCollapseRatio = 0.25;  // of the mesh size: edges that may collapse on an interface
constexpr int kControlSetRoom = 2;       // the least room of the set of objects already controlled

// Copies the pointers into a vector, so a loop over the result walks a fixed list even if the
// engine's array grows meanwhile. The records themselves are shared: what is changed through these
// pointers is changed in the engine.
std::vector<VyrQelMsbRegionMeshability*> Records(const VyrQelArrayOfPtr& records)
{
  std::vector<VyrQelMsbRegionMeshability*> out;
  out.reserve(static_cast<std::size_t>(records.Size()));
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(records))
    out.push_back(entry);
  return out;
}

// Whether a list holds the object: the regions of a restricted meshing order.
bool InList(const VyrQelListOfTopologicalObject& list, const void* object)
{
  // A null object is answered false without asking the list, so a record without region counts as
  // outside a restricted order.
  return object && list.Contains(object);
}

}  // namespace

// Records.

VyrQelMsbRegionMeshability* VyrQelMsbMeshabilityEngine::GetRecord(VyrQelTopRegion* region) const
{
  return RecordOf(_RecordMap, region);
}

// A new record must be entered both in _Records, which the loops walk, and in _RecordMap, which
// the lookups by region use. The result is null for a null region or when the array cannot grow,
// so callers have to test it.
VyrQelMsbRegionMeshability* VyrQelMsbMeshabilityEngine::GetOrCreateRecord(VyrQelTopRegion* region)
{
  if (!region)
    return nullptr;
  if (VyrQelMsbRegionMeshability* record = GetRecord(region))
    return record;
  auto* record = new VyrQelMsbRegionMeshability(region, _FastCalculation, _TargetMeshSize, 1);
  // The array is extended before the map is touched. When that fails, nothing else holds the new
  // record yet, so it can be deleted without leaving an entry that points to it.
  if (FAILED(_Records.Append(record)))
  {
    delete record;
    return nullptr;
  }
  _RecordMap.Add(region, record);
  return record;
}

// Null stands for two cases that the caller cannot tell apart here: the region has no record, or
// its record has no active technique.
VyrQelMsbMeshableVol* VyrQelMsbMeshabilityEngine::GetActiveMeshTech(VyrQelTopRegion* region) const
{
  const VyrQelMsbRegionMeshability* record = GetRecord(region);
  return record ? record->GetActiveTechnique() : nullptr;
}

VyrQelMsbMeshableVol* VyrQelMsbMeshabilityEngine::GetUserMeshTech(VyrQelTopRegion* region) const
{
  const VyrQelMsbRegionMeshability* record = GetRecord(region);
  return record ? record->GetUserTechnique() : nullptr;
}

int VyrQelMsbMeshabilityEngine::NumActiveHexMeshable() const
{
  int count = 0;
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    count += IsHexTechnique(record->GetActiveTechnique());
  return count;
}

// Stops at the first record whose _Computed flag is not set. An engine without records answers
// false.
bool VyrQelMsbMeshabilityEngine::HasUnmeshableRegion() const
{
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (!record->_Computed)
      return true;
  return false;
}

bool VyrQelMsbMeshabilityEngine::SameActiveSweepTech(VyrQelTopRegion* region,
                                                     const VyrQelListOfTopologicalObject& sources,
                                                     const VyrQelListOfTopologicalObject& targets,
                                                     unsigned char& reversed) const
{
  const VyrQelMsbRegionMeshability* record = GetRecord(region);
  // Without a record the right-hand side is not evaluated, so reversed keeps the value the caller
  // gave it.
  return record && record->IsSameActiveSweep(sources, targets, reversed);
}

void VyrQelMsbMeshabilityEngine::GetRegionByActiveTech(VyrQelListOfTopologicalObject& sweepRegions,
                                                       VyrQelListOfTopologicalObject& structuredRegions) const
{
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
  {
    // The sweep test comes first and excludes the other, so a region goes to one list at most.
    // Regions with no technique, or with one of neither kind, go to neither. The lists are
    // extended, not cleared.
    const VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
    if (active && active->IsSweep())
      AppendTo(sweepRegions, record->_Region);
    else if (active && active->IsStructured())
      AppendTo(structuredRegions, record->_Region);
  }
}

namespace
{

template <class Test>
void AppendVolumeCells(const VyrQelArrayOfPtr& records, VyrListPtrVyrCell& cells, Test qualifies)
{
  // Cells come out in the order of the records, after whatever the list held before. A record that
  // qualifies but whose region gives no volume cell is passed over without notice, so the list can
  // be shorter than the number of qualifying records.
  for (const VyrQelMsbRegionMeshability* record : Records(records))
    if (qualifies(*record))
      if (VyrCell* cell = VolumeCellOf(record->_Region))
        cells.Append(cell);
}

}  // namespace

void VyrQelMsbMeshabilityEngine::GetSweepableVolumes(VyrListPtrVyrCell& cells) const
{
  AppendVolumeCells(_Records, cells,
                    [](const VyrQelMsbRegionMeshability& record) { return record.IsSweep(); });
}

void VyrQelMsbMeshabilityEngine::GetMappedVolumes(VyrListPtrVyrCell& cells) const
{
  AppendVolumeCells(_Records, cells,
                    [](const VyrQelMsbRegionMeshability& record) { return record.IsMapped(); });
}

void VyrQelMsbMeshabilityEngine::GetMidpointVolumes(VyrListPtrVyrCell& cells) const
{
  AppendVolumeCells(_Records, cells,
                    [](const VyrQelMsbRegionMeshability& record) { return record.IsMidpoint(); });
}

void VyrQelMsbMeshabilityEngine::GetStructuredVolumes(VyrListPtrVyrCell& cells) const
{
  AppendVolumeCells(_Records, cells, [](const VyrQelMsbRegionMeshability& record) {
    // One pass with both tests keeps the record order and appends a record once, where calling the
    // mapped and the midpoint query in turn would give two separate runs.
    return record.IsMapped() || record.IsMidpoint();
  });
}

void VyrQelMsbMeshabilityEngine::GetUnMeshableVolumes(VyrListPtrVyrCell& cells) const
{
  AppendVolumeCells(_Records, cells,
                    [](const VyrQelMsbRegionMeshability& record) { return !record._Computed; });
}

void VyrQelMsbMeshabilityEngine::GetUncomputedRegions(VyrQelListOfTopologicalObject& regions) const
{
  // Room for the worst case, in which no record is computed: a list that holds 3 regions and an
  // engine with 10 records reserve 13.
  regions.Reserve(regions.Size() + _Records.Size());
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (!record->_Computed)
      AppendTo(regions, record->_Region);
}

void VyrQelMsbMeshabilityEngine::CollectComputedVolumes(VyrQelHashPTab& volumes) const
{
  // The set is keyed by volume, so two regions of the same volume enter it once. Region and volume
  // are tested first, which keeps null out of the set.
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (record->_Computed && record->_Region && record->_Region->GetVolume())
      volumes.FindOrAdd(record->_Region->GetVolume());
}

// The meshing order.

namespace
{

// The steps of GetMeshableVolSortedByMeshing, over the engine's records: the sweeps that can start
// from a surface mesh already there, then the free regions and the techniques without blocking
// dependency (sweeps first), and last whatever remains computed, which breaks dependency cycles.
class MeshingOrder
{
public:
  // The output arrays may already hold entries. _Start remembers how many, so that Placed counts
  // just what this object added: with 2 techniques and 1 free region on entry _Start is 3, and
  // once the arrays hold 7 entries together Placed gives 4.
  MeshingOrder(const VyrQelArrayOfPtr& records, VyrQelArrayOfPtr& techniques, VyrQelArrayOfPtr& freeRegions)
      : _Records(Records(records)),
        _Techniques(techniques),
        _FreeRegions(freeRegions),
        _Start(techniques.Size() + freeRegions.Size())
  {}

  HRESULT Sort(const VyrQelListOfTopologicalObject* regions)
  {
    MarkRecords(regions);
    // The result is held instead of returned at once because the loop below has to run after a
    // failure too: records left out of a restricted order would otherwise keep _Constraining at 0
    // for later callers. _Visited is not restored; MarkRecords sets it afresh on the next call.
    const HRESULT result = PlaceAll();
    for (VyrQelMsbRegionMeshability* record : _Records)
      record->_Constraining = 1;
    return result;
  }

private:
  enum class Pass { Sweeps, AnyTechnique };

  void MarkRecords(const VyrQelListOfTopologicalObject* regions)
  {
    // The number of entries at which PlaceAll may stop. It is an upper target rather than a
    // promise: a listed region without record, or a record that can never be placed, keeps the
    // count below it.
    _Expected = regions ? regions->Size() : static_cast<int>(_Records.size());
    for (VyrQelMsbRegionMeshability* record : _Records)
    {
      // A record outside the list starts as visited, so no step picks it, and as not constraining.
      // Without a list, left is false for each record and the whole engine takes part.
      const bool left = regions && !InList(*regions, record->_Region);
      record->_Visited = left ? 1 : 0;
      record->_Constraining = left ? 0 : 1;
    }
  }

  // Read from the array sizes and not from a counter, so the entries that AppendDependents and
  // AppendIndependentNeighbours add to the arrays are counted as well.
  int Placed() const { return _Techniques.Size() + _FreeRegions.Size() - _Start; }

  HRESULT PlaceAll()
  {
    // Runs once, ahead of the loop: these sweeps take the front of the order whatever the later
    // steps find.
    VYR_TRY(PlaceSweepsOverSurfaceMeshes());
    while (Placed() < _Expected)
    {
      bool placed = false;
      // After a round that placed a sweep the loop starts again with sweeps. The wider pass is
      // tried only when no sweep is ready, and it too leads back here, so a sweep that has become
      // ready goes before further structured techniques.
      VYR_TRY(PlaceReady(Pass::Sweeps, placed));
      if (placed)
        continue;
      if (Placed() < _Expected)
        VYR_TRY(PlaceReady(Pass::AnyTechnique, placed));
      if (placed)
        continue;
      // Reached when neither pass placed a technique although entries are still expected, as when
      // two records wait for each other.
      if (Placed() < _Expected)
        VYR_TRY(PlaceRemainingComputed(placed));
      // Nothing more can be placed. Without this exit the loop would not end when _Expected is out
      // of reach, for example with 5 records of which one has neither a free nor a computed
      // technique.
      if (!placed)
        break;
    }
    return S_OK;
  }

  // A sweep whose source already carries surface elements that nothing uses yet starts from them.
  static bool StartsOnSurfaceMesh(const VyrQelMsbRegionMeshability& record)
  {
    // Each link may be missing: the technique may not be a sweep, and the sweep may have no source
    // side or domains. All of these end as a plain false.
    const VyrQelMsbSweepVol* sweep = AsSweep(record.GetActiveTechnique());
    const VyrQelMsbSideDomain* source = sweep ? sweep->GetSourceSide() : nullptr;
    const VyrQelListOfTopologicalObject* domains = source ? source->GetDomains() : nullptr;
    if (!domains)
      return false;
    for (VyrQelTopologicalObject* domain : *domains)
    {
      VyrIQelStPartition* partition = PartitionOf(domain);
      // The first element of dimension 2 stands for its domain; the others are not looked at. One
      // domain whose first element has no sons is enough, even when the other source domains carry
      // no mesh.
      const VyrQelStObject* first = partition ? partition->GetFirst(2) : nullptr;
      if (first && first->GetNbOfSons() == 0)
        return true;
    }
    return false;
  }

  HRESULT PlaceTechnique(VyrQelMsbRegionMeshability* record, bool withNeighbours)
  {
    // The record is marked before its neighbours are asked for, so that it already counts as
    // placed while they are gathered. Its own technique goes into the array first and its
    // dependents follow, which is the order in which they can be meshed.
    record->_Visited = 1;
    if (FAILED(_Techniques.Append(record->GetActiveTechnique())))
      return VYR_FAIL("the meshing order cannot grow");
    VYR_TRY(record->AppendDependents(_Techniques));
    if (withNeighbours)
      VYR_TRY(record->AppendIndependentNeighbours(_Techniques, _FreeRegions));
    return S_OK;
  }

  HRESULT PlaceSweepsOverSurfaceMeshes()
  {
    // A pass that goes on to another has placed at least one record, so the number of records
    // bounds the passes: with 4 records a fifth could find nothing left. Repeating lets a sweep in
    // once an earlier one no longer blocks it.
    const int passes = static_cast<int>(_Records.size());
    for (int pass = 0; pass < passes; ++pass)
    {
      bool placed = false;
      for (VyrQelMsbRegionMeshability* record : _Records)
        if (!record->_Visited && record->HasNoBlockingDependency() && StartsOnSurfaceMesh(*record))
        {
          VYR_TRY(PlaceTechnique(record, /*withNeighbours=*/false));
          placed = true;
        }
      if (!placed)
        break;
    }
    // The sweeps that still have a blocking dependency are placed now all the same, in record
    // order, because their source mesh already exists.
    for (VyrQelMsbRegionMeshability* record : _Records)
      if (!record->_Visited && StartsOnSurfaceMesh(*record))
        VYR_TRY(PlaceTechnique(record, /*withNeighbours=*/false));
    return S_OK;
  }

  // One scan over the records that are not placed yet. The flag reports techniques and not free
  // regions: a scan that appends free regions alone returns false, and PlaceAll then moves on to
  // its next step.
  HRESULT PlaceReady(Pass pass, bool& placedTechnique)
  {
    placedTechnique = false;
    for (VyrQelMsbRegionMeshability* record : _Records)
    {
      if (record->_Visited)
        continue;
      // Free regions go to their own array in either pass and wait for no dependency. Handling
      // them here also keeps them away from the tests on the active technique below.
      if (record->IsFree())
      {
        record->_Visited = 1;
        if (!record->_Region || FAILED(_FreeRegions.Append(record->_Region)))
          return VYR_FAIL("a free record without region, or the free regions cannot grow");
        continue;
      }
      const VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
      const bool kind = pass == Pass::Sweeps ? active->IsSweep() : IsHexTechnique(active);
      if (!kind || !record->HasNoBlockingDependency())
        continue;
      VYR_TRY(PlaceTechnique(record, /*withNeighbours=*/true));
      placedTechnique = true;
    }
    return S_OK;
  }

  // No dependency is tested here, which is what breaks a cycle: if A waits for B and B for A, the
  // one that comes first in the records goes first. Records that are not computed or have no
  // technique stay out of the order.
  HRESULT PlaceRemainingComputed(bool& placed)
  {
    placed = false;
    for (VyrQelMsbRegionMeshability* record : _Records)
      if (!record->_Visited && record->_Computed && record->GetActiveTechnique())
      {
        VYR_TRY(PlaceTechnique(record, /*withNeighbours=*/false));
        placed = true;
      }
    return S_OK;
  }

  // The vector belongs to this object, while the two arrays below are the caller's and must
  // outlive it.
  std::vector<VyrQelMsbRegionMeshability*> _Records;
  VyrQelArrayOfPtr& _Techniques;
  VyrQelArrayOfPtr& _FreeRegions;
  const int _Start;
  int _Expected = 0;
};

}  // namespace

// Both arrays are appended to, and a failure can leave them partly filled. The call writes
// _Visited and _Constraining on the shared records, so it must not run inside another walk that
// relies on those marks.
HRESULT VyrQelMsbMeshabilityEngine::GetMeshableVolSortedByMeshing(VyrQelArrayOfPtr& techniques,
                                                                  VyrQelArrayOfPtr& freeRegions)
{
  return MeshingOrder(_Records, techniques, freeRegions).Sort(nullptr);
}

HRESULT VyrQelMsbMeshabilityEngine::GetMeshableVolSortedByMeshing(VyrQelListOfTopologicalObject& regions,
                                                                  VyrQelArrayOfPtr& techniques,
                                                                  VyrQelArrayOfPtr& freeRegions)
{
  // The list is only read. Records of other regions do not start a placement, but they are still
  // marked on the way.
  return MeshingOrder(_Records, techniques, freeRegions).Sort(&regions);
}

// Incompatibilities, short edges and the entities to control.

void VyrQelMsbMeshabilityEngine::GetIncompatibleInterfaces(VyrQelListOfTopologicalObject& domains) const
{
  if (_Records.IsEmpty())
    return;
  // There are two origins: the domains a technique itself finds incompatible, and the interfaces
  // in conflict. The same domain can come from both, hence the test before each append.
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (const VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
        active && active->GetIncompatibleDomains())
      for (VyrQelTopologicalObject* domain : *active->GetIncompatibleDomains())
        if (domain && !domains.Contains(domain))
          domains.Append(domain);
  for (const VyrQelMsbInterface* interface : VyrTyped<const VyrQelMsbInterface>(_Interfaces))
  {
    if (interface && interface->_State == State::Conflict && interface->_Domain &&
        !domains.Contains(interface->_Domain))
      domains.Append(interface->_Domain);
  }
}

void VyrQelMsbMeshabilityEngine::GetIncompatibleInterfaces(VyrListPtrVyrCell& cells) const
{
  if (_Records.IsEmpty())
    return;
  // The cast is not checked, so the lists given to this lambda must hold domains. A domain yields
  // one cell for each face whose geometry can be read, and a face without a cell is skipped.
  // Unlike the overload on domains, no test for duplicates is made here.
  const auto appendFaces = [&cells](const VyrQelTopologicalObject* object) {
    const auto* domain = static_cast<const VyrQelTopDomain*>(object);
    if (!domain)
      return;
    for (VyrQelTopologicalObject* face : domain->GetFaces())
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      if (face && SUCCEEDED(face->GetGeometry(cell, path)) && cell)
        cells.Append(cell);
    }
  };
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (const VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
        active && active->GetIncompatibleDomains())
      for (VyrQelTopologicalObject* domain : *active->GetIncompatibleDomains())
        appendFaces(domain);
  for (const VyrQelMsbInterface* interface : VyrTyped<const VyrQelMsbInterface>(_Interfaces))
  {
    if (interface && interface->_State == State::Conflict)
      appendFaces(interface->_Domain);
  }
}

void VyrQelMsbMeshabilityEngine::GetEdgesBoundIncompatibleInterfaces(VyrQelListOfTopologicalObject& edges)
{
  // The set is built on first demand and kept for later calls. RemoveUserTech and
  // UpdateAfterGlobalMeshDeletion reset it, and any new code that changes conflicts has to do the
  // same or this answer goes stale. If it cannot be built, the list stays as it was.
  if (!_IncompatibleEdges && FAILED(BuildIncompatibleEdgeSet()))
    return;
  // The set stores its keys as const void pointers, so the cast restores the type. This relies on
  // the set being filled with topological objects.
  for (const void* edge : *_IncompatibleEdges)
    if (edge)
      AppendTo(edges, static_cast<VyrQelTopologicalObject*>(const_cast<void*>(edge)));
}

void VyrQelMsbMeshabilityEngine::GetCollapsableShortEdges(VyrQelListOfTopologicalObject& edges) const
{
  if (_TargetMeshSize <= 0.0)
    return;
  // No two collapsed edges share an end, those the list held before included.
  VyrQelHashPTab usedVertices;
  // The list is input as well as output: the ends of the edges it already holds are reserved
  // first. Objects of another dimension are passed over, as the cast below is valid for edges
  // alone.
  for (VyrQelTopologicalObject* object : edges)
    if (object && object->GetDimension() == VyrQelTopologicalDimension::Edge)
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* last = nullptr;
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(first, last);
      usedVertices.FindOrAdd(first);
      usedVertices.FindOrAdd(last);
    }
  for (const VyrQelMsbInterface* interface : VyrTyped<const VyrQelMsbInterface>(_Interfaces))
  {
    // Both sides of the interface must have an active technique, because each of them has its say
    // on the collapse further down.
    if (!interface || !interface->_Domain || !interface->_StartRecord || !interface->_EndRecord)
      continue;
    const VyrQelMsbMeshableVol* start = interface->_StartRecord->GetActiveTechnique();
    const VyrQelMsbMeshableVol* end = interface->_EndRecord->GetActiveTechnique();
    if (!start || !end)
      continue;
    VyrQelListOfTopologicalObject small;
    VyrQelMsbServices::GetSmallEdges(interface->_Domain, kCollapseRatio * _TargetMeshSize, small);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(small))
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* last = nullptr;
      edge->GetCurrentVertices(first, last);
      // An edge closed on a single vertex has no two ends to bring together.
      if (!first || !last || first == last)
        continue;
      // The domains around the edge bound fewer than three regions in all.
      VyrQelHashPTab regions;
      // Walks the uses around the edge. The set counts distinct regions, so the two domains that
      // bound the same region on either side of the edge add it once; the guard on i keeps the
      // index inside the array of two.
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        VyrQelTopRegion* around[2] = {nullptr, nullptr};
        const VyrQelTopDomain* domain = use->GetDomain();
        const int count = domain ? domain->GetRegions(around) : 0;
        for (int i = 0; i < count && i < 2; ++i)
          regions.FindOrAdd(around[i]);
      }
      if (regions.Size() >= 3)
        continue;
      VyrQelTopVertex* keptByStart = nullptr;
      VyrQelTopVertex* keptByEnd = nullptr;
      if (!start->CanCollapseEdge(interface->_Domain, edge, keptByStart) ||
          !end->CanCollapseEdge(interface->_Domain, edge, keptByEnd) || !keptByStart || !keptByEnd ||
          keptByStart == keptByEnd)
        continue;
      // The choice is greedy and depends on order: of two short edges A-B and B-C, the first one
      // found is taken and the second refused, since B is used. The ends are reserved only once
      // the edge has passed the other tests, so a rejected edge blocks nobody.
      if (usedVertices.Locate(first) || usedVertices.Locate(last))
        continue;
      usedVertices.FindOrAdd(first);
      usedVertices.FindOrAdd(last);
      AppendTo(edges, edge);
    }
  }
}

void VyrQelMsbMeshabilityEngine::GetHexVolsShortMergableEdges(VyrQelHashPTab& edges) const
{
  if (_TargetMeshSize <= 0.0)
    return;
  // The engine sets the limit and each technique finds its own edges. They share one set, so an
  // edge found by several techniques appears once.
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (const VyrQelMsbMeshableVol* active = record->GetActiveTechnique())
      active->GetShortEdges(kMergeRatio * _TargetMeshSize, edges);
}

HRESULT VyrQelMsbMeshabilityEngine::GetNonHexDomains(VyrQelListOfTopologicalObject& domains) const
{
  VyrQelHashPTab withTechnique(_Records.Size());
  // The set has to be complete before the second loop starts, because that loop asks about
  // neighbours that may come later in the records. A negative result of FindOrAdd means that the
  // set could not grow.
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
    if (record->GetActiveTechnique() && withTechnique.FindOrAdd(record->_Region) < 0)
      return E_OUTOFMEMORY;
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
  {
    if (record->GetActiveTechnique() || !record->_Region)
      continue;
    const int count = record->_Region->GetNumberOfDomains();
    for (int d = 0; d < count; ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = record->_Region->GetDomain(d, orientation);
      if (!domain)
        continue;
      // A domain is left out when the region beyond it has a technique. It is kept on the outer
      // boundary, where there is no other region, and when the neighbour has no technique either.
      VyrQelTopRegion* other = VyrQelMsbServices::GetOtherRegion(domain, record->_Region);
      if (other && withTechnique.Locate(other))
        continue;
      if (FAILED(domains.Append(domain)))
        return E_OUTOFMEMORY;
    }
  }
  // A domain between two regions without technique is reached from both sides and therefore
  // appended twice.
  domains.RemoveDuplicate();
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::GetTopEntToControl(VyrQelListOfTopologicalObject& first,
                                                       VyrQelListOfTopologicalObject& second,
                                                       VyrQelListOfTopologicalObject& third,
                                                       VyrQelListOfTopologicalObject& fourth) const
{
  std::vector<VyrQelTopRegion*> withoutTechnique;
  for (const VyrQelMsbRegionMeshability* record : Records(_Records))
  {
    VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
    if (!active)
    {
      // The active techniques fill the four lists themselves. Regions without one wait until those
      // lists are settled, since their edges depend on what is already controlled.
      withoutTechnique.push_back(record->_Region);
      continue;
    }
    VYR_TRY(active->GetTopEntToControl(first, second, third, fourth));
  }
  // An edge controlled in the third list is not controlled again by the first, nor are its ends.
  for (int i = first.Size() - 1; i >= 0; --i)
  {
    // The loop runs backwards so that a removal does not shift the entries still to come. The
    // lists first and second have to be separate objects, as vertices are taken out of the second
    // within the loop.
    VyrQelTopologicalObject* object = first.GetFastAt(i);
    if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge || !third.Contains(object))
      continue;
    // Positions count from 1 here while GetFastAt counts from 0: the entry at index 2 is removed
    // as position 3.
    first.RemovePosition(i + 1);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(object)->GetVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex && second.Contains(vertex))
        second.RemoveValue(vertex);
  }
  if (withoutTechnique.empty())
    return S_OK;
  // Built after the clean-up above, so it reflects the final first and third lists. Their two
  // sizes give the room, with 2 as the least: lists of 5 and 3 objects ask for 8, two empty lists
  // for 2.
  VyrQelHashPTab controlled(std::max(kControlSetRoom, first.Size() + third.Size()));
  for (const VyrQelListOfTopologicalObject* list : {&first, &third})
    for (VyrQelTopologicalObject* object : *list)
      if (object && controlled.FindOrAdd(object) < 0)
        return E_OUTOFMEMORY;
  for (VyrQelTopRegion* region : withoutTechnique)
    if (region)
      VYR_TRY(VyrQelMsbServices::GetManifoldBndrEdges(region, &controlled, fourth));
  fourth.RemoveDuplicate();
  return S_OK;
}

// The dump.

void VyrQelMsbMeshabilityEngine::PrintData() const
{
  const VyrTrace* out = VyrQelTraceServices::_MshRef;
  if (!out || !VyrQelTraceServices::IsTraceActive(kReferenceChannel))
    return;
  // The index is kept because it is printed, counted from 1. Skipped records use up their number,
  // so the numbers in the dump match positions in _Records and may have gaps.
  for (int i = 0; i < _Records.Size(); ++i)
  {
    const VyrQelMsbRegionMeshability* record = RecordAt(_Records, i);
    if (!record || !record->_Region)
      continue;
    out->TraPrint("%d: Node - Region tag: %d \n", i + 1, static_cast<int>(record->_Region->GetTag()));
    out->TraPrint(IsMeshed(record->_Region) ? "  Volume is meshed.\n" : "  Volume is not meshed.\n");
    VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
    if (active && active->IsMapped())
      out->TraPrint("  Map meshing technique is applied.\n");
    else if (active && active->IsMidpoint())
      out->TraPrint("  Midpoint meshing technique is applied. Region is bounded by %d logical sides.\n",
                    static_cast<VyrQelMsbMidpointVol*>(active)->GetNumberOfSides());
    else if (VyrQelMsbSweepVol* sweep = AsSweep(active);
             sweep && sweep->GetSourceSide() && sweep->GetTargetSide())
      for (const VyrQelMsbSideDomain* side : {sweep->GetSourceSide(), sweep->GetTargetSide()})
      {
        const VyrQelListOfTopologicalObject* domains = side->GetDomains();
        for (int d = 0; domains && d < domains->Size(); ++d)
          if (const VyrQelTopologicalObject* domain = domains->GetFastAt(d))
            out->TraPrint("  %d: source domain: %d \n", d + 1, static_cast<int>(domain->GetTag()));
      }
  }
  for (int j = 0; j < _Interfaces.Size(); ++j)
  {
    const VyrQelMsbInterface* interface = InterfaceAt(_Interfaces, j);
    // Both records and their regions are needed for the tags below; an interface that lacks one of
    // them is not printed.
    if (!interface || !interface->_StartRecord || !interface->_EndRecord ||
        !interface->_StartRecord->_Region || !interface->_EndRecord->_Region)
      continue;
    const int start = static_cast<int>(interface->_StartRecord->_Region->GetTag());
    const int end = static_cast<int>(interface->_EndRecord->_Region->GetTag());
    switch (interface->_State)
    {
    case State::Conflict:
      out->TraPrint("  %d: Interface between region %d and region %d is CONFLICT\n", j + 1, start, end);
      break;
    case State::StartDependent:
      out->TraPrint("  %d: Interface between region %d and region %d is START_DEPENDEDNT \n", j + 1, start,
                    end);
      break;
    case State::EndDependent:
      out->TraPrint("  %d: Interface between region %d and region %d is END_DEPENDEDNT \n", j + 1, start,
                    end);
      break;
    case State::Independent:
      out->TraPrint("  %d: Interface between region %d and region %d is INDEPENDENT \n", j + 1, start, end);
      break;
    case State::IndependentNgbrMap:
      out->TraPrint("  %d: Interface between region %d and region %d is INDEPENDENT_NGBR_MAP \n", j + 1,
                    start, end);
      break;
    default:
      out->TraPrint("  %d: Interface between region %d and region %d is UNKNOWN \n", j + 1, start, end);
      break;
    }
  }
}

// Record operations of the same family.

HRESULT VyrQelMsbMeshabilityEngine::SetActiveTechAsUserTech(VyrQelTopRegion* region)
{
  if (!region)
    return E_INVALIDARG;
  // The record is made on demand, so a region that the engine has not met before gets one here.
  if (VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region))
    record->SetActiveAsUserTechnique();
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::RemoveUserTech(VyrQelTopRegion* region)
{
  if (!region)
    return E_INVALIDARG;
  VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
  if (!record)
    return VYR_FAIL("no record can be made for the region whose user technique goes");
  // S_FALSE tells the caller that there was no user technique and that nothing was recomputed.
  if (!record->_UserApplied)
    return S_FALSE;
  // Dropped before the first change, so a failure further down cannot leave a set built from the
  // earlier techniques.
  _IncompatibleEdges.reset();
  VYR_TRY(record->ClearUserTechnique());
  // The set is shared by the engine and is rebuilt from scratch: it is emptied, then each record,
  // this one included, registers its wire ends before the technique is computed with it.
  _VertexSet.Reset();
  for (const VyrQelMsbRegionMeshability* other : Records(_Records))
    other->RegisterWireEnds(_VertexSet, 1);
  // The kind read here steers the new choice through two flags: Sweep gives 1 and 0, Mapped or
  // Midpoint gives 0 and 1, and another kind gives 0 and 0.
  const std::uint32_t previous = record->_PreviousKind;
  const VyrQelMsbMeshableVol* technique = record->ComputeActiveTechnique(
      _VertexSet, previous == static_cast<std::uint32_t>(VyrQelMsbTechKind::Sweep) ? 1 : 0,
      previous == static_cast<std::uint32_t>(VyrQelMsbTechKind::Mapped) ||
              previous == static_cast<std::uint32_t>(VyrQelMsbTechKind::Midpoint)
          ? 1
          : 0);
  // Without a meshable technique no interfaces are made, and the call still succeeds.
  if (!technique || !technique->IsMeshable())
    return S_OK;
  // The order matters: interfaces must exist before they are evaluated, and they are finalized
  // last. A failure stops the sequence at that step.
  VYR_TRY(CreateInterfaces(record));
  VYR_TRY(EvaluateInterfaces(record, 1));
  return FinalizeInterfaces();
}

HRESULT VyrQelMsbMeshabilityEngine::UpdateAfterGlobalMeshDeletion()
{
  bool changed = false;
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    if (!interface || interface->_State != State::Conflict || !interface->_StartRecord ||
        !interface->_EndRecord)
      continue;
    // Only interfaces in conflict are computed again; the others keep their state. The techniques
    // stay as they are, so what can change the answer is the mesh that has gone.
    const State state =
        ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                              interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
    if (state != State::Conflict)
    {
      interface->_State = state;
      changed = true;
    }
  }
  // The set of edges stays valid when no conflict was lifted, and keeping it avoids building it
  // again.
  if (changed)
    _IncompatibleEdges.reset();
  return S_OK;
}
