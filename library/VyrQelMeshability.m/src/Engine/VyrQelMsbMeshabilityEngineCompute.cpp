// The full computation of the engine: the tables sized from the topology, the visiting order of the
// regions, their records and interfaces, and the pull of the regions across a sweep's ends.
#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbEngineHelpers.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

#include <algorithm>
#include <vector>

using namespace VyrQelMsbEngineHelpers;

namespace
{

using State = VyrQelMsbInterfaceState;

constexpr int kMinTableSize = 100;       // the least room given to the maps and the pending stack
constexpr int kMapSize = 8;              // the maps' first room; they grow by the table size
constexpr int kInterfacesPerVolume = 4;  // room reserved for the interfaces, per volume
constexpr int kVerticesPerRegion = 16;   // room reserved for the fixed vertices, per region

}  // namespace

void VyrQelMsbMeshabilityEngine::Reset()
{
  for (VyrQelMsbRegionMeshability* record : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    delete record;
  _Records.RemoveAll();
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
    delete interface;
  _Interfaces.RemoveAll();
  // Swapping with an empty vector gives the memory back, which clear() need not do; the capacity
  // then falls to zero and PushPending reserves a first room again.
  std::vector<VyrQelMsbPendingEntry>().swap(_Pending);
  _IncompatibleEdges.reset();
  _NeighbourMapDomains.reset();
}

void VyrQelMsbMeshabilityEngine::SetTopManager(VyrQelTopManager* topManager)
{
  if (!topManager)
    return;
  _TopManager = topManager;
  // A negative volume count is raised to 0, since it feeds the reserved sizes below.
  const int volumes = std::max(topManager->GetNumberOfVolume(), 0);
  const int regions = topManager->GetNumberOfRegion();
  const int tableSize = std::max(kMinTableSize, volumes);
  _Records.Reserve(volumes);
  _Interfaces.Reserve(kInterfacesPerVolume * volumes);
  _RecordMap.Initialize(kMapSize, tableSize);
  _PassMap.Initialize(kMapSize, tableSize);
  _Pending.clear();
  // With 30 volumes the table size is 100 and the stack gets room for 200 steps; with 250 volumes
  // it is 250 and 500.
  _Pending.reserve(static_cast<std::size_t>(2 * tableSize));
  _VertexSet.Initialize(regions > 0 ? kVerticesPerRegion * regions : 1, 0);
}

// Passes the flag on to the records that already exist; their techniques are not computed again
// here.
void VyrQelMsbMeshabilityEngine::SetRespectTopology(unsigned char respectTopology)
{
  _RespectTopology = respectTopology;
  for (VyrQelMsbRegionMeshability* record : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    record->_RespectTopology = respectTopology;
}

// Visits the regions one by one: each gets its record, its interfaces to the neighbours already
// recorded and a first conflict search, and after that the rest of the order may change. A region
// in both preference lists is treated as a sweep.
HRESULT VyrQelMsbMeshabilityEngine::ComputeMeshability(unsigned char respectTopology,
                                                       VyrQelListOfTopologicalObject& sweepRegions,
                                                       VyrQelListOfTopologicalObject& structuredRegions)
{
  if (!_TopManager)
    return E_UNEXPECTED;
  _RespectTopology = respectTopology;
  _UpdatePass = 0;
  _VertexSet.Reset();
  if (_TopManager->GetNumberOfVolume() < 1)
    return E_UNEXPECTED;
  VyrQelMsbRegionMeshability::ResetBuildCounter();

  VyrQelArrayOfPtr order(_TopManager->GetNumberOfVolume());
  VYR_TRY(OrderRegions(order));
  for (int i = 0; i < order.Size(); ++i)
  {
    // The order array counts from 1 and the loop from 0, hence the shift by one here and in the
    // other loops over it.
    auto* region = static_cast<VyrQelTopRegion*>(order[i + 1]);
    const bool preferSweep = sweepRegions.Contains(region);
    const bool preferStructured = !preferSweep && structuredRegions.Contains(region);
    VYR_TRY(AddRegion(region, respectTopology, preferSweep, preferStructured));
    // Must follow AddRegion, because it reads the technique just chosen. It moves regions behind
    // position i alone, so the loop neither skips nor repeats a region it has passed.
    VYR_TRY(ReorderAfterSweep(order, i));
  }
  return FinalizeInterfaces();
}

// Regions that are not active are never appended: they have no volume to mesh, and counting them
// would push the order past the volume count and fail the whole computation.
HRESULT VyrQelMsbMeshabilityEngine::OrderRegions(VyrQelArrayOfPtr& order)
{
  if (!_TopManager)
    return E_UNEXPECTED;
  const int volumes = _TopManager->GetNumberOfVolume();
  VyrQelHashPTab marked(volumes > 0 ? volumes : 1);
  // Picks the active, unmarked region with the most shared domains. The count starts at -1 so that
  // a region sharing nothing can still be picked, and the strict comparison keeps the first of
  // equals.
  const auto nextSeed = [&]() -> VyrQelTopRegion* {
    VyrQelTopRegion* best = nullptr;
    int bestCount = -1;
    for (VyrQelTopRegion* region = _TopManager->GetFirstRegion(); region; region = region->GetNext())
    {
      if (!region->HasStatus(VyrQelTopStatus::Active) || marked.Locate(region))
        continue;
      const int shared = VyrQelMsbServices::GetNumSharedDomains(region);
      if (shared > bestCount)
      {
        best = region;
        bestCount = shared;
      }
    }
    return best;
  };

  VyrQelTopRegion* seed = nextSeed();
  if (!seed)
    return S_OK;
  // The seed has the highest count, so zero here means that no active region shares a domain and
  // the topology's own order will do.
  if (VyrQelMsbServices::GetNumSharedDomains(seed) == 0)
  {
    for (VyrQelTopRegion* region = _TopManager->GetFirstRegion(); region; region = region->GetNext())
      if (region->HasStatus(VyrQelTopStatus::Active))
        VYR_TRY(order.Append(region));
    return S_OK;
  }

  // The order doubles as the queue of a breadth-first walk: entries before this index have had
  // their neighbours appended. It is kept across seeds. If A touches B and C, and B touches D, the
  // order grows as A, then A B C, then A B C D.
  int expanded = 0;
  while (seed)
  {
    VYR_TRY(order.Append(seed));
    marked.FindOrAdd(seed);
    for (; expanded < order.Size(); ++expanded)
    {
      auto* region = static_cast<VyrQelTopRegion*>(order[expanded + 1]);
      const int count = region->GetNumberOfDomains();
      for (int d = 0; d < count; ++d)
      {
        short orientation = 0;
        VyrQelTopDomain* domain = region->GetDomain(d, orientation);
        VyrQelTopRegion* other = domain ? VyrQelMsbServices::GetOtherRegion(domain, region) : nullptr;
        if (!other || marked.Locate(other) || !other->HasStatus(VyrQelTopStatus::Active))
          continue;
        VYR_TRY(order.Append(other));
        // Marking at the time of appending, not of expanding, keeps a region reached from two
        // neighbours from entering twice.
        marked.FindOrAdd(other);
        if (order.Size() > volumes)
          return VYR_FAIL("the visiting order holds more regions than the topology has volumes");
      }
    }
    if (order.Size() >= volumes)
      return S_OK;
    // Reached when the walk has run dry before the volume count is met; the next seed opens a
    // group of regions not connected to the earlier ones.
    seed = nextSeed();
  }
  return S_OK;
}

// Ends with S_OK and without interfaces when the region has no meshable technique; its record
// stays in the array and the map all the same.
HRESULT VyrQelMsbMeshabilityEngine::AddRegion(VyrQelTopRegion* region, unsigned char respectTopology,
                                              unsigned char preferSweep, unsigned char preferStructured)
{
  if (!region)
    return E_INVALIDARG;
  auto* record = new VyrQelMsbRegionMeshability(region, _FastCalculation, _TargetMeshSize, respectTopology);
  // Until the array accepts the record nobody else owns it, so a failed append has to delete it
  // here.
  if (FAILED(_Records.Append(record)))
  {
    delete record;
    return VYR_FAIL("the record array cannot grow");
  }
  _RecordMap.Add(region, record);
  // During an update pass the neighbours are looked up in this second map, so a record has to be
  // entered in both to be found by the regions that follow.
  if (_UpdatePass)
    _PassMap.Add(region, record);

  VyrQelMsbMeshableVol* technique = record->ComputeActiveTechnique(_VertexSet, preferSweep, preferStructured);
  if (!technique || !technique->IsMeshable())
    return S_OK;
  VYR_TRY(CreateInterfaces(record));
  return EvaluateInterfaces(record, 1);
}

// Joins the record to neighbours that already have one. A neighbour not yet visited is skipped,
// and the interface is made when its own turn comes, so each shared domain is handled from the
// later side.
HRESULT VyrQelMsbMeshabilityEngine::CreateInterfaces(VyrQelMsbRegionMeshability* record)
{
  if (!record)
    return E_INVALIDARG;
  VyrQelTopRegion* region = record->_Region;
  if (!region)
    return E_UNEXPECTED;
  // Read before the loop because every new interface adds itself to the record's list; a record
  // that starts with none can then skip the search for known interfaces.
  const int existing = record->_Interfaces.Size();
  VyrQelMapPtrToPtr& map = _UpdatePass ? _PassMap : _RecordMap;
  const int count = region->GetNumberOfDomains();
  for (int d = 0; d < count; ++d)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(d, orientation);
    VyrQelTopRegion* other = domain ? VyrQelMsbServices::GetOtherRegion(domain, region) : nullptr;
    void* found = nullptr;
    if (!other || map.Lookup(other, found) < 0 || !found)
      continue;
    auto* neighbour = static_cast<VyrQelMsbRegionMeshability*>(found);
    if (existing > 0)
      if (VyrQelMsbInterface* known = record->FindInterface(neighbour, domain))
      {
        // A known interface is used again instead of doubled, and its state is put back to
        // undecided since the techniques may have changed.
        known->_State = State::Undecided;
        continue;
      }
    if (!neighbour->_Computed)
      continue;
    // The neighbour recorded earlier becomes the start and the present record the end; the state
    // functions rely on this order of sides.
    auto* interface = new VyrQelMsbInterface(neighbour, record, domain, State::Undecided);
    if (FAILED(_Interfaces.Append(interface)))
    {
      // The constructor has already registered the interface with both records, so it must leave
      // both lists before it is deleted.
      neighbour->_Interfaces.RemoveValue(interface);
      record->_Interfaces.RemoveValue(interface);
      delete interface;
      return VYR_FAIL("the interface array cannot grow");
    }
  }
  return S_OK;
}

// The record is that of the region at the position in the order, looked up by region: during an
// update pass the records are not made in visiting order, so their array position says nothing.
HRESULT VyrQelMsbMeshabilityEngine::ReorderAfterSweep(VyrQelArrayOfPtr& order, int position)
{
  if (position < 0 || position >= order.Size())
    return S_OK;
  auto* region = static_cast<VyrQelTopRegion*>(order[position + 1]);
  void* found = nullptr;
  // A region without record, or one whose active technique is not a sweep with both source and
  // target sides, leaves the order as it is.
  if (!region || (_UpdatePass ? _PassMap : _RecordMap).Lookup(region, found) < 0 || !found)
    return S_OK;
  auto* record = static_cast<VyrQelMsbRegionMeshability*>(found);
  VyrQelMsbSweepVol* sweep = AsSweep(record->GetActiveTechnique());
  if (!record->_Region || !sweep || !sweep->GetSourceSide() || !sweep->GetTargetSide())
    return S_OK;

  // The new order is the visited part, then the regions across the sweep's source and target, then
  // the remainder in its old sequence. With A B C D E at position 1, if E lies across the source
  // of B, the result is A B E C D.
  VyrQelArrayOfPtr reordered(order.Size());
  VyrQelHashPTab placed(order.Size() + 1);
  for (int i = 0; i <= position; ++i)
  {
    VYR_TRY(reordered.Append(order[i + 1]));
    placed.FindOrAdd(order[i + 1]);
  }
  bool pulled = false;
  for (const VyrQelMsbSideDomain* side : {sweep->GetSourceSide(), sweep->GetTargetSide()})
  {
    const VyrQelListOfTopologicalObject* domains = side->GetDomains();
    if (!domains)
      continue;
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*domains))
    {
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      // A domain without exactly two regions has nothing on its other side to pull forward.
      if (!domain || domain->GetRegions(regions) != 2)
        continue;
      VyrQelTopRegion* other = regions[0] == record->_Region ? regions[1] : regions[0];
      // The visited regions are already placed, so a neighbour handled earlier is not brought
      // back.
      if (!other || placed.Locate(other))
        continue;
      VYR_TRY(reordered.Append(other));
      placed.FindOrAdd(other);
      pulled = true;
    }
  }
  // Runs for a sweep even when no region was pulled, since the states of its interfaces may have
  // changed the list.
  VYR_TRY(CollectNeighbourMapDomains());
  if (!pulled)
    return S_OK;
  for (int i = position + 1; i < order.Size(); ++i)
    if (!placed.Locate(order[i + 1]))
    {
      VYR_TRY(reordered.Append(order[i + 1]));
      placed.FindOrAdd(order[i + 1]);
    }
  // Replaced at the very end, so a failed append on the way leaves the caller's order untouched.
  order = std::move(reordered);
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::CollectNeighbourMapDomains()
{
  if (_NeighbourMapDomains)
    _NeighbourMapDomains->RemoveAll();
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(_Interfaces))
  {
    if (interface->_State != State::IndependentNgbrMap || !interface->_Domain)
      continue;
    // The list is created on first need: a null pointer means that no such domain has been met
    // yet, whereas a later collection without any leaves an empty list.
    if (!_NeighbourMapDomains)
      _NeighbourMapDomains = std::make_unique<VyrQelListOfTopologicalObject>();
    VYR_TRY(_NeighbourMapDomains->Append(interface->_Domain));
  }
  return S_OK;
}

void VyrQelMsbMeshabilityEngine::ResetConstraining()
{
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    entry->_Constraining = 1;
}

// Adds the meshed region across a sweep's domain to the given records. A record that is no sweep,
// or a domain without interface, is no error and adds nothing.
HRESULT VyrQelMsbMeshabilityEngine::AddMeshedDependent(VyrQelMsbRegionMeshability* record,
                                                       VyrQelTopDomain* domain, VyrQelArrayOfPtr& records)
{
  if (!record || !domain)
    return E_INVALIDARG;
  if (!record->IsSweep())
    return S_OK;
  VyrQelMsbInterface* across = nullptr;
  for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(record->_Interfaces))
  {
    if (interface && interface->_Domain == domain)
    {
      across = interface;
      break;
    }
  }
  if (!across)
    return S_OK;
  VyrQelMsbRegionMeshability* other = across->GetOtherRecord(record);
  if (!other)
    return VYR_FAIL("the interface across the sweep's domain has lost its other record");
  if (other->_Visited)
    return S_OK;
  // Set before the tests below, so a neighbour rejected once is not examined again, through this
  // domain or another, until the mark is cleared elsewhere.
  other->_Visited = 1;
  VyrIQelStPartition* partition = _TopManager && other->_Region ? PartitionOf(other->_Region) : nullptr;
  if (!partition)
    return VYR_FAIL("the region across the sweep has no studio partition");
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
    return S_OK;
  // A free neighbour is taken whatever the state of the interface; one that is not free must be
  // joined by a dependent state, on either side.
  if (other->IsFree())
    return records.Append(other);
  if (across->_State != State::StartDependent && across->_State != State::EndDependent)
    return S_OK;
  return records.Contains(other) ? S_OK : records.Append(other);
}
