// The engine's answers about surface meshes: which domains the active sweeps start from and must be
// meshed first, which meshes stay when a volume mesh goes, the sources and targets of the sweeps,
// the pattern that a domain's mesh must follow and the corners of a sweep's lateral domain.
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMsbEngineAccess.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrTyped.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace VyrQelMsbEngineAccess;

namespace
{

using State = VyrQelMsbInterfaceState;

constexpr int kEdgePartition = 1;  // the dimension of an edge's studio partition
constexpr int kMappedSides = 4;    // a mapped view of a domain counts as four sides

const VyrQelListOfTopologicalObject* DomainsOf(const VyrQelMsbSideDomain* side)
{
  // Passes a missing side on as a null list, so callers test one pointer for both a missing side
  // and a side without domains.
  return side ? side->GetDomains() : nullptr;
}

VyrQelMsbSweepVol* ActiveSweep(const VyrQelMsbRegionMeshability* record)
{
  // Null covers a missing record, a missing technique and a technique of another kind, which lets
  // the callers below use a single test.
  return record ? AsSweep(record->GetActiveTechnique()) : nullptr;
}

// No technique or the free one: the neighbour meshes whatever it is given.
bool HasNoHexTechnique(const VyrQelMsbRegionMeshability* record) { return !record || record->IsFree(); }

// The record's interface over a domain, or null.
VyrQelMsbInterface* InterfaceOn(const VyrQelMsbRegionMeshability* record, const VyrQelTopDomain* domain)
{
  // The record must not be null. The first interface over the domain is returned, and the search
  // is linear, through this record's own interfaces rather than the engine's.
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
  {
    if (interface && interface->_Domain == domain)
      return interface;
  }
  return nullptr;
}

// Whether the record takes the domain's mesh from its neighbour through the interface.
bool DependsThrough(const VyrQelMsbRegionMeshability* record, const VyrQelMsbInterface* interface)
{
  // The side matters as well as the state: for the record at the end of the interface EndDependent
  // gives true and StartDependent gives false, because in the second case it is the neighbour that
  // depends. Neither pointer may be null.
  return (interface->_StartRecord == record && interface->_State == State::StartDependent) ||
         (interface->_EndRecord == record && interface->_State == State::EndDependent);
}

bool IsHoleContourEdge(const VyrQelTopologicalObject* edge)
{
  VyrIQelStPartition* partition = PartitionOf(edge);
  // The dimension is checked before the partition is handed to a function meant for edge
  // partitions.
  if (!partition || partition->GetDimension() != kEdgePartition)
    return false;
  // The call requires these two outputs, but their values are not used; only its result counts.
  bool free = false, circular = false;
  return VyrQelExtIStPartition1D::IsHoleContour(partition, free, circular, nullptr, nullptr, nullptr);
}

bool BoundsHoleDomain(const VyrQelTopologicalObject* edge)
{
  VyrIQelStPartition* partition = PartitionOf(edge);
  unsigned int count = 0;
  VyrIQelStPartition** sons = partition ? partition->GetSons(count) : nullptr;
  // The pointer is tested along with the index, so a missing partition or a missing array of sons
  // ends in false. One son that is a hole domain is enough.
  for (unsigned int i = 0; sons && i < count; ++i)
    if (sons[i] && VyrQelExtIStPartition1D::IsHoleDomain(partition, sons[i]))
      return true;
  return false;
}

}  // namespace

void VyrQelMsbMeshabilityEngine::GetActiveSourceDomains(VyrQelListOfTopologicalObject& domains) const
{
  for (const VyrQelMsbRegionMeshability* record : VyrTyped<const VyrQelMsbRegionMeshability>(_Records))
  {
    // A record contributes here only through a sweep with a source side; regions that are mapped,
    // midpoint or free have no source to report.
    const VyrQelMsbSweepVol* sweep = ActiveSweep(record);
    const VyrQelListOfTopologicalObject* sources = sweep ? DomainsOf(sweep->GetSourceSide()) : nullptr;
    if (!sources)
      continue;
    // A domain that faces a neighbour with a hex technique is settled with the interfaces below.
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*sources))
    {
      // On the outer boundary, or against a neighbour that is free or has no record, nobody else
      // decides on the mesh of the domain, so it is taken at once.
      VyrQelTopRegion* other = domain ? VyrQelMsbServices::GetOtherRegion(domain, record->_Region) : nullptr;
      if (domain && (!other || HasNoHexTechnique(RecordOf(_RecordMap, other))))
        AppendTo(domains, domain);
    }
  }
  for (const VyrQelMsbInterface* interface : VyrTyped<const VyrQelMsbInterface>(_Interfaces))
  {
    // Independent is the one state in which neither side takes the mesh from the other. In the
    // dependent states the mesh comes from the neighbour, and in a conflict there is no common one
    // to start from.
    if (!interface || interface->_State != State::Independent || !interface->_Domain)
      continue;
    const VyrQelMsbSweepVol* start = ActiveSweep(interface->_StartRecord);
    const VyrQelMsbSweepVol* end = ActiveSweep(interface->_EndRecord);
    if (!start || !end)
      continue;
    const VyrQelMsbSideDomain* startSource = start->GetSourceSide();
    const VyrQelMsbSideDomain* endSource = end->GetSourceSide();
    // One of the two sweeps having the domain among its sources is enough. When both do, the
    // single condition still appends it once.
    if ((startSource && startSource->IsIn(interface->_Domain)) ||
        (endSource && endSource->IsIn(interface->_Domain)))
      AppendTo(domains, interface->_Domain);
  }
}

HRESULT VyrQelMsbMeshabilityEngine::GetSwpSrcDomainsForMesh2D(VyrQelListOfTopologicalObject& domains) const
{
  for (const VyrQelMsbRegionMeshability* record : VyrTyped<const VyrQelMsbRegionMeshability>(_Records))
  {
    const VyrQelMsbSweepVol* sweep = ActiveSweep(record);
    const VyrQelListOfTopologicalObject* sources = sweep ? DomainsOf(sweep->GetSourceSide()) : nullptr;
    if (!sources)
      continue;
    for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*sources))
    {
      // The test here is narrower than in GetActiveSourceDomains: a source is dropped only if this
      // record depends on its neighbour. A source without interface, or with one that is
      // independent or in conflict, is kept.
      const VyrQelMsbInterface* interface = InterfaceOn(record, object);
      // Where the region depends on its neighbour, the neighbour's mesh gives the source.
      if (interface && DependsThrough(record, interface))
        continue;
      // Two sweeps can offer the same domain, one from each side; AppendTo decides what becomes of
      // the second offer. A failure to append ends the query with the list partly filled.
      VYR_TRY(AppendTo(domains, object));
    }
  }
  return S_OK;
}

void VyrQelMsbMeshabilityEngine::GetActiveSourceEdges(VyrQelListOfTopologicalObject& edges,
                                                      unsigned char holesOnly) const
{
  // The topology manager gives the number of edges that sizes the set below. Without it the list
  // is left as it was.
  if (!_TopManager)
    return;
  VyrQelListOfTopologicalObject domains;
  GetActiveSourceDomains(domains);
  // Neighbouring source domains share edges. The set has room for each edge of the model, so that
  // it need not grow during the walk.
  VyrQelHashPTab handled(_TopManager->GetNumberOfEdge() + 1);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    if (!domain)
      continue;
    VyrQelListOfTopologicalObject domainEdges;
    domain->GetEdges(domainEdges, 0, 0);
    for (VyrQelTopologicalObject* edge : domainEdges)
    {
      // A result of 1 marks an edge seen for the first time; others are skipped. The edge enters
      // the set before the hole tests, so one that fails them is not tested again from the next
      // domain.
      if (!edge || handled.FindOrAdd(edge) != 1)
        continue;
      // With holesOnly the edge must be a hole contour and also have a hole domain among the sons
      // of its partition. Without it both tests are skipped.
      if (holesOnly && (!edge->GetTopManager() || !IsHoleContourEdge(edge) || !BoundsHoleDomain(edge)))
        continue;
      AppendTo(edges, edge);
    }
  }
}

bool VyrQelMsbMeshabilityEngine::IsActiveSourceEdge(VyrQelTopEdge* edge, VyrListPtrVyrCell& volumeCells,
                                                    unsigned char holesOnly) const
{
  if (!edge)
    return false;
  // This test depends on the edge alone, so it comes before the walk around it.
  if (holesOnly && !IsHoleContourEdge(edge))
    return false;
  // Each region is asked once for each domain around the edge: a region met first through a lateral
  // domain must still be asked about the source domain that the same edge bounds.
  std::vector<std::pair<const VyrQelTopDomain*, const VyrQelTopRegion*>> seen;
  // Goes round the edge and answers true at the first domain that is a source in the sense wanted.
  // False means that the whole turn found none.
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    const int count = domain ? domain->GetRegions(regions) : 0;
    for (int i = 0; i < count && i < 2; ++i)
    {
      VyrQelTopRegion* region = regions[i];
      const std::pair<const VyrQelTopDomain*, const VyrQelTopRegion*> asked{domain, region};
      // Takes an edge that bounds a lateral domain L and a source domain S of region R: the pairs
      // L-R and S-R differ, so both are asked. If only R were remembered, the visit through L
      // would hide S and the answer would be false.
      if (!region || std::find(seen.begin(), seen.end(), asked) != seen.end())
        continue;
      seen.push_back(asked);
      // An empty list of cells means no restriction. Otherwise just the regions whose volume cell
      // is listed are considered.
      if (!volumeCells.IsEmpty() && !volumeCells.Contains(VolumeCellOf(region)))
        continue;
      const VyrQelMsbRegionMeshability* record = RecordOf(_RecordMap, region);
      const VyrQelMsbSweepVol* sweep = ActiveSweep(record);
      if (!sweep || !sweep->GetSourceSide() || !sweep->GetSourceSide()->IsIn(domain))
        continue;
      // The index 1 - i turns 0 into 1 and 1 into 0. It is used only when the domain really has
      // two regions; with one, there is no neighbour.
      VyrQelTopRegion* other = count == 2 ? regions[1 - i] : nullptr;
      if (!other || HasNoHexTechnique(RecordOf(_RecordMap, other)))
        return true;
      const VyrQelMsbInterface* interface = InterfaceOn(record, domain);
      // Here the neighbour has a hex technique, so the domain counts only if the interface leaves
      // both sides independent. Otherwise the walk goes on, since another domain around the edge
      // may still qualify.
      if (interface && interface->_State == State::Independent)
        return true;
    }
  }
  return false;
}

namespace
{

// The steps of GetActiveSourceDomainsAndDepndRgns: from the region whose volume mesh goes, the
// source domains whose surface meshes stay and the regions that must be meshed again with it.
class SourcesAndDependents
{
public:
  // Keeps references to the engine's arrays and to the output list, so it must not outlive the
  // call that makes it.
  SourcesAndDependents(const VyrQelArrayOfPtr& records, const VyrQelMapPtrToPtr& recordMap,
                       VyrQelMsbMeshabilityEngine& engine, VyrQelListOfTopologicalObject& domains)
      : _Records(records),
        _RecordMap(recordMap),
        _Engine(engine),
        _Domains(domains)
  {}

  HRESULT Collect(VyrQelMsbRegionMeshability* start, VyrQelListOfTopologicalObject& regions)
  {
    // The marks may be left over from another walk, the meshing order for instance, and are
    // cleared on all records before the first source is examined.
    for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
      entry->_Visited = 0;
    // The starting region joins the dependents first, so it also heads the list of regions given
    // back.
    VYR_TRY(Join(start));
    _Queue.push_back(start);
    // An index is used and not an iterator because ExamineSource pushes further records to the
    // queue while this loop runs. The loop ends when no new record has been queued.
    for (std::size_t q = 0; q < _Queue.size(); ++q)
      VYR_TRY(ExamineSources(_Queue[q]));
    VYR_TRY(CollectAcrossTargets(start));
    // This list grows as well while it is walked. The pointer is passed by value, so a
    // reallocation of the vector during the call does no harm.
    for (std::size_t d = 0; d < _Dependents.size(); ++d)
      VYR_TRY(CollectAcrossTargets(_Dependents[d]));
    for (VyrQelMsbRegionMeshability* record : _Dependents)
      VYR_TRY(AppendTo(regions, record->_Region));
    return S_OK;
  }

private:
  // Adds the record unless it is already there, which keeps the order of arrival and makes
  // repeated joins harmless. It returns S_OK in both cases, so that it can be used inside VYR_TRY
  // and as a return value.
  HRESULT Join(VyrQelMsbRegionMeshability* record)
  {
    for (VyrQelMsbRegionMeshability* known : _Dependents)
      if (known == record)
        return S_OK;
    _Dependents.push_back(record);
    return S_OK;
  }

  HRESULT Keep(VyrQelTopDomain* domain) { return AppendTo(_Domains, domain); }

  HRESULT ExamineSources(VyrQelMsbRegionMeshability* record)
  {
    // Set even when the record turns out to have no sweep. ExamineSource reads the mark on
    // neighbours to avoid going back to a record whose turn has come.
    record->_Visited = 1;
    VyrQelMsbSweepVol* sweep = ActiveSweep(record);
    if (!sweep)
      return S_OK;
    const VyrQelListOfTopologicalObject* sources = DomainsOf(sweep->GetSourceSide());
    // For an active sweep a missing source side is an error here and stops the whole collection,
    // unlike in the queries above, which pass over it.
    if (!sources)
      return VYR_FAIL("an active sweep has no source side");
    for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*sources))
      VYR_TRY(ExamineSource(record, object));
    return S_OK;
  }

  HRESULT ExamineSource(VyrQelMsbRegionMeshability* record, VyrQelTopDomain* domain)
  {
    if (!domain)
      return S_OK;
    VyrQelTopRegion* other = VyrQelMsbServices::GetOtherRegion(domain, record->_Region);
    // If there is nothing meshed on the other side, the surface mesh of the source is not shared
    // with another volume mesh and simply stays.
    if (!other || !IsMeshed(other))
      return Keep(domain);
    VyrQelMsbRegionMeshability* neighbour = RecordOf(_RecordMap, other);
    if (!neighbour)
      return Keep(domain);
    const VyrQelMsbInterface* interface = InterfaceOn(record, domain);
    // The neighbour has been examined already. The domain is kept only when the interface is
    // fixed, and the neighbour is not queued again, which stops two sweeps from calling each other
    // without end.
    if (neighbour->_Visited)
      return interface && interface->_Fixed ? Keep(domain) : S_OK;
    if (HasNoHexTechnique(neighbour))
    {
      // A meshed neighbour without hex technique is built on this surface mesh: the mesh stays and
      // the neighbour joins the regions to mesh again.
      VYR_TRY(Join(neighbour));
      return Keep(domain);
    }
    if (!interface)
      return S_OK;
    VyrQelMsbSweepVol* theirs = ActiveSweep(neighbour);
    const bool theirSource = theirs && theirs->GetSourceSide() && theirs->GetSourceSide()->IsIn(domain);
    const bool theirTarget = theirs && theirs->GetTargetSide() && theirs->GetTargetSide()->IsIn(domain);
    switch (interface->_State)
    {
    case State::Conflict:
      // The domain itself is not kept in a conflict, and the neighbour does not join here; only
      // the regions beyond its targets are collected.
      return CollectAcrossTargets(neighbour);
    case State::Independent:
      if (!theirs)
      {
        VYR_TRY(Keep(domain));
        return Join(neighbour);
      }
      // The domain is lateral for the neighbour's sweep, so neither the domain nor the neighbour
      // is taken.
      if (!theirSource && !theirTarget)
        return S_OK;
      VYR_TRY(Keep(domain));
      VYR_TRY(Join(neighbour));
      return CollectAcrossTargets(neighbour);
    case State::StartDependent:
    case State::EndDependent:
      if (!theirs)
      {
        VYR_TRY(Keep(domain));
        return Join(neighbour);
      }
      if (theirTarget)
      {
        // The domain is a target of the neighbour, so the neighbour's own sources lie further
        // back. Queueing it carries the walk on to them, and this surface mesh stays only if the
        // interface is fixed.
        VYR_TRY(Join(neighbour));
        _Queue.push_back(neighbour);
        return interface->_Fixed ? Keep(domain) : S_OK;
      }
      if (theirSource)
        return S_OK;
      // What remains is a lateral domain of the neighbour's sweep: its mesh is kept and the
      // neighbour is meshed again.
      VYR_TRY(Keep(domain));
      return Join(neighbour);
    default:
      return S_OK;
    }
  }

  // From a record, then from every record that joined the dependents since: the meshed regions
  // beyond the targets of their sweeps that take their mesh from them.
  HRESULT CollectAcrossTargets(VyrQelMsbRegionMeshability* from)
  {
    // Marks where the dependents found by this call begin. If 2 were known on entry and one more
    // joins, the entry at index 2 is walked too. Those known earlier are not walked from here; the
    // loop at the end of Collect reaches them.
    const std::size_t first = _Dependents.size();
    std::vector<VyrQelMsbRegionMeshability*> walk{from};
    for (std::size_t w = 0; w < walk.size(); ++w)
    {
      // A record without sweep, or whose sweep has no target side, ends its branch without an
      // error.
      VyrQelMsbSweepVol* sweep = ActiveSweep(walk[w]);
      const VyrQelListOfTopologicalObject* targets = sweep ? DomainsOf(sweep->GetTargetSide()) : nullptr;
      if (!targets)
        continue;
      VyrQelArrayOfPtr joined;
      // The engine decides which regions beyond the target count and puts them into an array of
      // their own. They go through Join afterwards, so one that is already known is not entered
      // twice.
      for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*targets))
        VYR_TRY(_Engine.AddMeshedDependent(walk[w], object, joined));
      for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(joined))
        VYR_TRY(Join(entry));
      // The search in walk lets a record in once. As the number of records is finite, a closed
      // ring of sweeps comes to an end too.
      for (std::size_t d = first; d < _Dependents.size(); ++d)
        if (std::find(walk.begin(), walk.end(), _Dependents[d]) == walk.end())
          walk.push_back(_Dependents[d]);
    }
    return S_OK;
  }

  const VyrQelArrayOfPtr& _Records;
  const VyrQelMapPtrToPtr& _RecordMap;
  VyrQelMsbMeshabilityEngine& _Engine;
  VyrQelListOfTopologicalObject& _Domains;
  // _Dependents is the result, without duplicates and in order of arrival; _Queue holds the
  // records whose sources are still to be examined. A neighbour can be in the first without being
  // in the second, as when it has no hex technique.
  std::vector<VyrQelMsbRegionMeshability*> _Dependents;
  std::vector<VyrQelMsbRegionMeshability*> _Queue;
};

}  // namespace

HRESULT
VyrQelMsbMeshabilityEngine::GetActiveSourceDomainsAndDepndRgns(VyrQelTopRegion* region,
                                                               VyrQelListOfTopologicalObject& domains,
                                                               VyrQelListOfTopologicalObject& regions) const
{
  if (!region)
    return E_INVALIDARG;
  VyrQelMsbRegionMeshability* record = GetRecord(region);
  // The question makes sense while the volume mesh is still there: once it has been deleted this
  // returns S_OK with both lists unchanged, so the caller has to ask before deleting.
  if (!IsMeshed(region))
    return S_OK;
  if (!record)
    return VYR_FAIL("a meshed region has no meshability record");
  // A region that is not swept has no source domains, and its lists stay as they are. That is a
  // success and not an error.
  if (!ActiveSweep(record))
    return S_OK;
  // The walk marks records and asks the engine for dependents; it changes no technique.
  auto& engine = const_cast<VyrQelMsbMeshabilityEngine&>(*this);
  return SourcesAndDependents(_Records, _RecordMap, engine, domains).Collect(record, regions);
}

HRESULT VyrQelMsbMeshabilityEngine::GetRegionsToKeep2DMesh(VyrQelListOfTopologicalObject& domains,
                                                           VyrQelListOfTopologicalObject& regions,
                                                           VyrQelListOfTopologicalObject& keep,
                                                           VyrQelListOfTopologicalObject& others) const
{
  if (domains.IsEmpty() || regions.IsEmpty())
    return S_OK;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
  {
    VyrQelTopRegion* around[2] = {nullptr, nullptr};
    // A domain with a single region has no other side whose mesh could be affected, so it is
    // skipped.
    if (!domain || domain->GetRegions(around) != 2)
      continue;
    for (VyrQelTopRegion* region : around)
    {
      const VyrQelMsbRegionMeshability* record = RecordOf(_RecordMap, region);
      if (!record)
        continue;
      const VyrQelMsbSweepVol* sweep = ActiveSweep(record);
      // A region that sweeps from the domain is not put among the others. A region with a record
      // for which the domain is a target, a lateral domain or part of another technique is.
      if (sweep && sweep->GetSourceSide() && sweep->GetSourceSide()->IsIn(domain))
        continue;
      if (!others.Contains(region))
        VYR_TRY(AppendTo(others, region));
    }
  }
  // Runs after all domains, because a later domain can still move a region to the others. With
  // regions R1 and R2, and R2 among the others, R1 alone is kept. What the caller left in others
  // on entry excludes regions too.
  for (VyrQelTopologicalObject* region : regions)
    if (region && !others.Contains(region))
      VYR_TRY(AppendTo(keep, region));
  return S_OK;
}

// Sources and targets of the active sweeps.

HRESULT VyrQelMsbMeshabilityEngine::GetSwpSrcTgtDomains(VyrQelListOfTopologicalObject& sources,
                                                        VyrQelListOfTopologicalObject& targets) const
{
  for (const VyrQelMsbRegionMeshability* entry : VyrTyped<const VyrQelMsbRegionMeshability>(_Records))
  {
    const VyrQelMsbSweepVol* sweep = ActiveSweep(entry);
    if (!sweep)
      continue;
    const VyrQelListOfTopologicalObject* sourceDomains = DomainsOf(sweep->GetSourceSide());
    const VyrQelListOfTopologicalObject* targetDomains = DomainsOf(sweep->GetTargetSide());
    // This query insists on both sides, and what was appended for earlier sweeps remains in the
    // lists when it fails. GetSourceTargetDomains goes through the same sweeps but tolerates a
    // missing side.
    if (!sourceDomains || !targetDomains)
      return VYR_FAIL("an active sweep has lost its source or target side");
    // Two sweeps that share a face give it once to a list that refuses duplicates.
    for (VyrQelTopologicalObject* domain : *sourceDomains)
      VYR_TRY(AppendTo(sources, domain));
    for (VyrQelTopologicalObject* domain : *targetDomains)
      VYR_TRY(AppendTo(targets, domain));
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::GetSwpSrcTgtDomains(VyrQelTopRegion*,
                                                        VyrQelListOfTopologicalObject& sources,
                                                        VyrQelListOfTopologicalObject& targets) const
{
  // The region plays no part in the answer: the sources and targets of all active sweeps are
  // given.
  return GetSwpSrcTgtDomains(sources, targets);
}

namespace
{

// The source and target sides of every active sweep, of the listed regions only when a list is given.
template <class Visit>
void ForEachSweepSide(const VyrQelArrayOfPtr& records, const VyrQelListOfTopologicalObject* regions,
                      Visit visit)
{
  for (const VyrQelMsbRegionMeshability* record : VyrTyped<const VyrQelMsbRegionMeshability>(records))
  {
    const VyrQelMsbSweepVol* sweep = ActiveSweep(record);
    if (!sweep || (regions && !regions->Contains(record->_Region)))
      continue;
    // Either argument may be null when a side is missing, so the visitor has to accept null lists.
    // AppendDomains and AppendFaceCells do so through their loop condition.
    visit(DomainsOf(sweep->GetSourceSide()), DomainsOf(sweep->GetTargetSide()));
  }
}

void AppendDomains(const VyrQelListOfTopologicalObject* domains, VyrQelListOfTopologicalObject& out)
{
  for (int d = 0; domains && d < domains->Size(); ++d)
    AppendTo(out, domains->GetFastAt(d));
}

void AppendFaceCells(const VyrQelListOfTopologicalObject* domains, VyrListPtrVyrCell& out)
{
  for (int d = 0; domains && d < domains->Size(); ++d)
  {
    // The cast is unchecked and relies on the sides of a sweep holding domains.
    const auto* domain = static_cast<const VyrQelTopDomain*>(domains->GetFastAt(d));
    if (!domain)
      continue;
    for (VyrQelTopologicalObject* face : domain->GetFaces())
    {
      VyrCell* cell = nullptr;
      VyrQelPath* path = nullptr;
      // The path is filled because the call demands it and is then dropped. A domain made of 3
      // faces gives up to 3 cells, fewer if the geometry of a face cannot be read.
      if (face && SUCCEEDED(face->GetGeometry(cell, path)) && cell)
        out.Append(cell);
    }
  }
}

}  // namespace

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrQelListOfTopologicalObject& sources,
                                                        VyrQelListOfTopologicalObject& targets) const
{
  ForEachSweepSide(_Records, nullptr, [&](const auto* source, const auto* target) {
    AppendDomains(source, sources);
    AppendDomains(target, targets);
  });
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions,
                                                        VyrQelListOfTopologicalObject& sources,
                                                        VyrQelListOfTopologicalObject& targets) const
{
  // The list is passed by address to turn on the restriction, so an empty list selects no sweep at
  // all, whereas the null pointer of the other overload selects them all.
  ForEachSweepSide(_Records, &regions, [&](const auto* source, const auto* target) {
    AppendDomains(source, sources);
    AppendDomains(target, targets);
  });
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrListPtrVyrCell& sources,
                                                        VyrListPtrVyrCell& targets) const
{
  ForEachSweepSide(_Records, nullptr, [&](const auto* source, const auto* target) {
    AppendFaceCells(source, sources);
    AppendFaceCells(target, targets);
  });
}

void VyrQelMsbMeshabilityEngine::GetSourceTargetDomains(VyrQelListOfTopologicalObject& regions,
                                                        VyrListPtrVyrCell& sources,
                                                        VyrListPtrVyrCell& targets) const
{
  ForEachSweepSide(_Records, &regions, [&](const auto* source, const auto* target) {
    AppendFaceCells(source, sources);
    AppendFaceCells(target, targets);
  });
}

// Patterns and corners of a domain.

HRESULT VyrQelMsbMeshabilityEngine::GetMeshPattern(VyrQelTopDomain* domain, unsigned char& sweepSourceTarget,
                                                   unsigned char& free, unsigned char& mapped,
                                                   unsigned char& midpoint, int& sides) const
{
  // The outputs are reset only after this test, so with S_FALSE they keep the caller's values and
  // must not be read as an answer.
  if (!domain)
    return S_FALSE;
  sweepSourceTarget = free = mapped = midpoint = 0;
  sides = 0;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  // The flags add up over the two regions and do not exclude each other: a domain that is a sweep
  // source on one side and faces a free region on the other returns with both sweepSourceTarget
  // and free set.
  for (int i = 0; i < count && i < 2; ++i)
  {
    const VyrQelMsbRegionMeshability* record = RecordOf(_RecordMap, regions[i]);
    if (!record)
      continue;
    VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
    if (VyrQelMsbSweepVol* sweep = AsSweep(active))
    {
      const bool ends = (sweep->GetSourceSide() && sweep->GetSourceSide()->IsIn(domain)) ||
                        (sweep->GetTargetSide() && sweep->GetTargetSide()->IsIn(domain));
      if (ends)
        sweepSourceTarget = 1;
      else
      {
        mapped = 1;  // a lateral domain of the sweep is mapped
        // A count set by the first region is kept; 4 is filled in only while sides is still 0.
        sides = sides == 0 ? kMappedSides : sides;
      }
      continue;
    }
    // A record without technique is treated like a free one. A region without any record was
    // skipped above and sets no flag.
    if (!active || active->GetKind() == VyrQelMsbTechKind::Free)
    {
      free = 1;
      continue;
    }
    if (active->IsMapped())
    {
      mapped = 1;
      sides = sides == 0 ? kMappedSides : sides;
      continue;
    }
    if (!active->IsMidpoint())
      continue;
    unsigned char viewMapped = 0, viewMidpoint = 0;
    int viewSides = 0;
    // For a midpoint volume the pattern can differ from face to face, so the technique is asked
    // about this domain. The cast is reached only after IsMidpoint has answered true.
    VYR_TRY(static_cast<VyrQelMsbStructuredVol*>(active)->GetFacePattern(domain, viewMapped, viewMidpoint,
                                                                         viewSides));
    if (viewMapped)
    {
      mapped = 1;
      sides = sides == 0 ? kMappedSides : sides;
      continue;
    }
    if (!viewMidpoint)
      continue;
    midpoint = 1;
    // Both regions must mesh the domain in the same way: if the first sees 3 midpoint sides and
    // the second 5, no common pattern exists and the call fails.
    if (sides != 0 && sides != viewSides)
      return VYR_FAIL("the two regions of a domain see another number of midpoint sides");
    sides = viewSides;
  }
  return S_OK;
}

void VyrQelMsbMeshabilityEngine::GetLateralCorners(VyrQelTopDomain* domain,
                                                   VyrQelListOfTopologicalObject& corners,
                                                   VyrQelMsbSweepVol*& sweep) const
{
  // Cleared first, so each early return below leaves a null sweep and not an old pointer.
  sweep = nullptr;
  if (!domain)
    return;
  bool shared = false;
  for (const VyrQelMsbInterface* interface : VyrTyped<const VyrQelMsbInterface>(_Interfaces))
  {
    shared = shared || (interface && interface->_Domain == domain);
  }
  // Only a domain that carries an interface of the engine gets an answer; for others the corners
  // stay untouched.
  if (!shared)
    return;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  for (int i = 0; i < count && i < 2; ++i)
  {
    const VyrQelMsbRegionMeshability* record = RecordOf(_RecordMap, regions[i]);
    if (!record)
      continue;
    VyrQelMsbMeshableVol* active = record->GetActiveTechnique();
    // A record without technique ends the search, even if the second region has not been looked
    // at.
    if (!active)
      return;
    if (VyrQelMsbSweepVol* found = AsSweep(active))
    {
      // Set before the corners are known: the sweep can come back non-null with an empty list. If
      // both regions are swept and the first gives no corners, the second replaces it.
      sweep = found;
      found->GetLateralCorners(domain, corners, /*anyDomain=*/0);
    }
    // The first region that yields corners settles the answer. The test looks at the whole list,
    // so it should be empty on entry; old entries would stop the search before the second region.
    if (!corners.IsEmpty())
      return;
  }
}
