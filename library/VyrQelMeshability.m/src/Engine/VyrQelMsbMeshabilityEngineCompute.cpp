// The full computation of the engine: the visiting order, the records and interfaces, the state rule
// between two techniques, and the conflict search over the neighbours' candidates.
#include "VyrQelMsbMeshabilityEngine.h"

#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

using State = VyrQelMsbInterfaceState;

constexpr int kMinTableSize = 100;         // the least room given to the maps and the pending stack
constexpr int kMapSize = 8;                // the maps' first room; they grow by the table size
constexpr int kInterfacesPerVolume = 4;    // room reserved for the interfaces, per volume
constexpr int kVerticesPerRegion = 16;     // room reserved for the fixed vertices, per region
constexpr int kFirstPendingCapacity = 8;   // the pending stack's room when it starts again

VyrQelMsbInterface* InterfaceAt(const VyrQelArrayOfPtr& interfaces, int index)
{
  return static_cast<VyrQelMsbInterface*>(interfaces[index + 1]);
}

VyrQelMsbSweepVol* AsSweep(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsSweep() ? static_cast<VyrQelMsbSweepVol*>(technique) : nullptr;
}

VyrQelMsbStructuredVol* AsStructured(VyrQelMsbMeshableVol* technique)
{
  return technique && technique->IsStructured() ? static_cast<VyrQelMsbStructuredVol*>(technique) : nullptr;
}

int FaceCount(const VyrQelMsbSideDomain* side)
{
  const VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  return faces ? faces->Size() : 0;
}

bool SideHolds(const VyrQelMsbSideDomain* side, const VyrQelTopDomain* domain)
{
  const VyrQelListOfTopologicalObject* faces = side ? side->GetDomains() : nullptr;
  return faces && domain && faces->Contains(domain);
}

bool SameEntries(const VyrQelListOfTopologicalObject& first, const VyrQelListOfTopologicalObject& second)
{
  if (first.Size() != second.Size())
    return false;
  for (void* entry : first)
    if (!second.Contains(entry))
      return false;
  return true;
}

bool AllIn(const VyrQelListOfTopologicalObject& entries, const VyrQelListOfTopologicalObject& within)
{
  for (void* entry : entries)
    if (!within.Contains(entry))
      return false;
  return true;
}

// The corner vertices of the structured domain of a block technique that holds the domain.
void StructuredCorners(VyrQelMsbStructuredVol* block, VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& out)
{
  block->GetFaceDomainCorners(domain, &out);
}

// The topological domains of the block's structured side that holds the domain.
void StructuredSideDomains(VyrQelMsbStructuredVol* block, VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& out)
{
  const int count = block->GetNumberOfSides();
  for (int i = 0; i < count; ++i)
  {
    const VyrQelMsbStructuredSide* side = block->GetSide(i);
    if (!side)
      continue;
    VyrQelListOfTopologicalObject faces;
    side->GetFaces(faces);
    if (faces.Contains(domain))
    {
      out.Append(faces);
      return;
    }
  }
}

VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  const VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

}  // namespace

void VyrQelMsbMeshabilityEngine::Reset()
{
  for (void* record : _Records)
    delete static_cast<VyrQelMsbRegionMeshability*>(record);
  _Records.RemoveAll();
  for (void* interface : _Interfaces)
    delete static_cast<VyrQelMsbInterface*>(interface);
  _Interfaces.RemoveAll();
  std::vector<VyrQelMsbPendingEntry>().swap(_Pending);
  _IncompatibleEdges.reset();
  _NeighbourMapDomains.reset();
}

void VyrQelMsbMeshabilityEngine::SetTopManager(VyrQelTopManager* topManager)
{
  if (!topManager)
    return;
  _TopManager = topManager;
  const int volumes = std::max(topManager->GetNumberOfVolume(), 0);
  const int regions = topManager->GetNumberOfRegion();
  const int tableSize = std::max(kMinTableSize, volumes);
  _Records.Reserve(volumes);
  _Interfaces.Reserve(kInterfacesPerVolume * volumes);
  _RecordMap.Initialize(kMapSize, tableSize);
  _PassMap.Initialize(kMapSize, tableSize);
  _Pending.clear();
  _Pending.reserve(static_cast<std::size_t>(2 * tableSize));
  _VertexSet.Initialize(regions > 0 ? kVerticesPerRegion * regions : 1, 0);
}

void VyrQelMsbMeshabilityEngine::SetRespectTopology(unsigned char respectTopology)
{
  _RespectTopology = respectTopology;
  for (void* record : _Records)
    static_cast<VyrQelMsbRegionMeshability*>(record)->_RespectTopology = respectTopology;
}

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
    auto* region = static_cast<VyrQelTopRegion*>(order[i + 1]);
    const bool preferSweep = sweepRegions.Contains(region);
    const bool preferStructured = !preferSweep && structuredRegions.Contains(region);
    VYR_TRY(AddRegion(region, respectTopology, preferSweep, preferStructured));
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
  if (VyrQelMsbServices::GetNumSharedDomains(seed) == 0)
  {
    for (VyrQelTopRegion* region = _TopManager->GetFirstRegion(); region; region = region->GetNext())
      if (region->HasStatus(VyrQelTopStatus::Active))
        VYR_TRY(order.Append(region));
    return S_OK;
  }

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
        marked.FindOrAdd(other);
        if (order.Size() > volumes)
          return VYR_FAIL("the visiting order holds more regions than the topology has volumes");
      }
    }
    if (order.Size() >= volumes)
      return S_OK;
    seed = nextSeed();
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::AddRegion(VyrQelTopRegion* region, unsigned char respectTopology,
                                              unsigned char preferSweep, unsigned char preferStructured)
{
  if (!region)
    return E_INVALIDARG;
  auto* record = new VyrQelMsbRegionMeshability(region, _FastCalculation, _TargetMeshSize, respectTopology);
  if (FAILED(_Records.Append(record)))
  {
    delete record;
    return VYR_FAIL("the record array cannot grow");
  }
  _RecordMap.Add(region, record);
  if (_UpdatePass)
    _PassMap.Add(region, record);

  VyrQelMsbMeshableVol* technique = record->ComputeActiveTechnique(_VertexSet, preferSweep, preferStructured);
  if (!technique || !technique->IsMeshable())
    return S_OK;
  VYR_TRY(CreateInterfaces(record));
  return EvaluateInterfaces(record, 1);
}

HRESULT VyrQelMsbMeshabilityEngine::CreateInterfaces(VyrQelMsbRegionMeshability* record)
{
  if (!record)
    return E_INVALIDARG;
  VyrQelTopRegion* region = record->_Region;
  if (!region)
    return E_UNEXPECTED;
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
        known->_State = State::Undecided;
        continue;
      }
    if (!neighbour->_Computed)
      continue;
    auto* interface = new VyrQelMsbInterface(neighbour, record, domain, State::Undecided);
    if (FAILED(_Interfaces.Append(interface)))
    {
      neighbour->_Interfaces.RemoveValue(interface);
      record->_Interfaces.RemoveValue(interface);
      delete interface;
      return VYR_FAIL("the interface array cannot grow");
    }
  }
  return S_OK;
}

namespace {

// The steps of VyrQelMsbMeshabilityEngine::ComputeInterfaceState over one domain between the
// technique of the start region and that of the end region.
class InterfaceStateRule
{
public:
  InterfaceStateRule(const VyrQelMapPtrToPtr& records, int recordCount, unsigned char respectTopology)
    : _Records(records), _RecordCount(recordCount), _RespectTopology(respectTopology)
  {
  }

  State Compute(VyrQelMsbMeshableVol* start, VyrQelMsbMeshableVol* end, VyrQelTopDomain* domain)
  {
    if (!start || !end || !domain)
      return State::Undecided;
    if (start->IsIncompatibleDomain(domain) || end->IsIncompatibleDomain(domain))
      return State::Conflict;
    ReadMeshStates(start, end, domain);
    VyrQelMsbSweepVol* startSweep = AsSweep(start);
    VyrQelMsbSweepVol* endSweep = AsSweep(end);
    VyrQelMsbStructuredVol* startBlock = AsStructured(start);
    VyrQelMsbStructuredVol* endBlock = AsStructured(end);
    if (startSweep && endSweep)
      return SweepSweep(startSweep, endSweep, domain);
    if (startSweep)
      return endBlock ? SweepStructured(startSweep, _HexStart, endBlock, _HexEnd, domain) : State::Undecided;
    if (startBlock && endSweep)
    {
      const State state = SweepStructured(endSweep, _HexEnd, startBlock, _HexStart, domain);
      return state == State::StartDependent ? State::EndDependent : state;
    }
    if (startBlock && endBlock)
    {
      VyrQelListOfTopologicalObject first;
      VyrQelListOfTopologicalObject second;
      StructuredCorners(startBlock, domain, first);
      StructuredCorners(endBlock, domain, second);
      return SameEntries(first, second) ? State::Independent : State::Conflict;
    }
    return State::Undecided;
  }

  // Whether the target of the sweep meets the other technique badly on the domain.
  bool TargetMismatch(VyrQelMsbSweepVol* sweep, VyrQelMsbMeshableVol* other, VyrQelTopDomain* domain)
  {
    VyrQelListOfTopologicalObject offered;
    VyrQelListOfTopologicalObject guides;
    bool walked = true;
    if (!MismatchLists(sweep, other, domain, offered, guides, walked))
      return true;
    return !AllIn(offered, guides);
  }

  // K, what the other technique offers on the domain, and G, the guide entities of the sweep's
  // source chain; false when the rule answers a mismatch without them. `walked` tells whether the
  // chain walks all succeeded.
  bool MismatchLists(VyrQelMsbSweepVol* sweep, VyrQelMsbMeshableVol* other, VyrQelTopDomain* domain,
                     VyrQelListOfTopologicalObject& offered, VyrQelListOfTopologicalObject& guides, bool& walked)
  {
    walked = true;
    VyrQelMsbRegionMeshability* sweepRecord = RecordOf(sweep);
    VyrQelMsbRegionMeshability* otherRecord = RecordOf(other);
    VyrQelMsbSideDomain* source = sweep->GetSourceSide();
    if (!sweepRecord || !otherRecord || !source || !SideHolds(sweep->GetTargetSide(), domain) ||
        FaceCount(source) != 1)
      return false;
    if (VyrQelMsbStructuredVol* block = AsStructured(other))
      StructuredCorners(block, domain, offered);
    else if (VyrQelMsbSweepVol* otherSweep = AsSweep(other))
    {
      if (otherSweep->IsSourceFace(domain))
        return false;
      if (otherSweep->IsTargetFace(domain))
      {
        if (FaceCount(otherSweep->GetSourceSide()) == 1)
        {
          VyrQelListOfTopologicalObject sweepChain;
          VyrQelListOfTopologicalObject otherChain;
          int counter = 0;
          walked = CollectSingleSourceChain(sweepRecord, sweep, counter, sweepChain);
          counter = 0;
          walked = walked && CollectSingleSourceChain(otherRecord, otherSweep, counter, otherChain);
          if (walked)
          {
            sweep->GetGuideWires(sweepChain, offered);
            otherSweep->GetGuideWires(otherChain, guides);
          }
        }
        return true;
      }
      otherSweep->GetLateralCorners(domain, offered, 0);
    }
    VyrQelListOfTopologicalObject chain;
    int counter = 0;
    walked = CollectSingleSourceChain(sweepRecord, sweep, counter, chain);
    if (walked)
      sweep->GetGuideWires(chain, guides);
    return true;
  }

  // What lies behind the single source face of the record's sweep, one neighbour after the other.
  bool CollectSingleSourceChain(VyrQelMsbRegionMeshability* record, VyrQelMsbSweepVol* sweep, int& counter,
                                VyrQelListOfTopologicalObject& out)
  {
    VyrQelMsbInterface* behind = nullptr;
    for (void* entry : record->_Interfaces)
    {
      auto* interface = static_cast<VyrQelMsbInterface*>(entry);
      if (interface && SideHolds(sweep->GetSourceSide(), interface->_Domain))
      {
        behind = interface;
        break;
      }
    }
    VyrQelMsbRegionMeshability* other = behind ? behind->GetOtherRecord(record) : nullptr;
    if (!other || ++counter >= _RecordCount)
      return false;
    VyrQelTopDomain* domain = behind->_Domain;
    VyrQelMsbMeshableVol* active = other->GetActiveTechnique();
    if (VyrQelMsbStructuredVol* block = AsStructured(active))
    {
      StructuredCorners(block, domain, out);
      return true;
    }
    VyrQelMsbSweepVol* otherSweep = AsSweep(active);
    if (!otherSweep || otherSweep->IsSourceFace(domain))
      return false;
    if (otherSweep->IsTargetFace(domain))
    {
      VyrQelListOfTopologicalObject inner;
      if (!CollectSingleSourceChain(other, otherSweep, counter, inner))
        return false;
      otherSweep->GetGuideWires(inner, out);
      return true;
    }
    otherSweep->GetLateralCorners(domain, out, 0);
    return true;
  }

private:
  VyrQelMsbRegionMeshability* RecordOf(const VyrQelMsbMeshableVol* technique) const
  {
    void* found = nullptr;
    if (!technique || _Records.Lookup(technique->GetRegion(), found) < 0)
      return nullptr;
    return static_cast<VyrQelMsbRegionMeshability*>(found);
  }

  void ReadMeshStates(const VyrQelMsbMeshableVol* start, const VyrQelMsbMeshableVol* end, VyrQelTopDomain* domain)
  {
    VyrQelTopRegion* startRegion = start->GetRegion();
    VyrQelTopRegion* endRegion = end->GetRegion();
    const bool startMeshed = startRegion && VyrQelMsbServices::IsMeshed(startRegion);
    const bool endMeshed = endRegion && VyrQelMsbServices::IsMeshed(endRegion);
    _HexStart = startMeshed && !VyrQelMsbServices::IsTetPyrMeshed(startRegion);
    _HexEnd = endMeshed && !VyrQelMsbServices::IsTetPyrMeshed(endRegion);
    if (_HexStart && _HexEnd)
      _HexStart = _HexEnd = false;  // two hex-meshed regions are judged as if neither were meshed
    _MapPattern = (startMeshed || endMeshed) && VyrQelMsbServices::IsMapMeshPattern2D(domain);
  }

  enum class Place { Source, Target, Lateral };

  static Place PlaceOf(const VyrQelMsbSweepVol* sweep, const VyrQelTopDomain* domain)
  {
    if (sweep->IsSourceFace(domain))
      return Place::Source;
    return sweep->IsTargetFace(domain) ? Place::Target : Place::Lateral;
  }

  State SweepSweep(VyrQelMsbSweepVol* first, VyrQelMsbSweepVol* second, VyrQelTopDomain* domain)
  {
    const Place a = PlaceOf(first, domain);
    const Place b = PlaceOf(second, domain);
    if (a == Place::Target)
    {
      if (b == Place::Source)
        return _HexEnd ? State::Conflict : State::EndDependent;
      if (b == Place::Target)
        return State::Conflict;
      if (!TargetMismatch(first, second, domain))
        return State::Independent;
      return _MapPattern && _HexStart ? State::EndDependent : State::Conflict;
    }
    if (a == Place::Source)
    {
      if (b == Place::Source)
        return State::Independent;
      if (b == Place::Target)
        return _HexStart ? State::Conflict : State::StartDependent;
      return !_HexStart || _MapPattern ? State::StartDependent : State::Conflict;
    }
    if (b == Place::Source)
      return !_HexEnd || _MapPattern ? State::EndDependent : State::Conflict;
    if (b == Place::Target)
      return TargetMismatch(second, first, domain) ? State::Conflict : State::Independent;
    return LateralCorners(first, second, domain);
  }

  State LateralCorners(VyrQelMsbSweepVol* first, VyrQelMsbSweepVol* second, VyrQelTopDomain* domain)
  {
    const unsigned char anyDomain = _RespectTopology ? 0 : 1;
    VyrQelListOfTopologicalObject mine;
    VyrQelListOfTopologicalObject theirs;
    first->GetLateralCorners(domain, mine, anyDomain);
    second->GetLateralCorners(domain, theirs, anyDomain);
    if (mine.Size() != theirs.Size())
    {
      const bool emptyAgainstTwo = (mine.IsEmpty() && theirs.Size() == 2) || (theirs.IsEmpty() && mine.Size() == 2);
      return emptyAgainstTwo ? State::Independent : State::Conflict;
    }
    for (void* vertex : mine)
    {
      if (theirs.Contains(vertex))
        continue;
      if (_RespectTopology)
        return State::Conflict;
      const VyrQelMsbMappedDomain* own = first->GetLateralDomainOfFace(domain);
      if (!own)
        return State::Conflict;
      if (own->GetFaces().Size() == 1)
      {
        const VyrQelMsbMappedDomain* other = second->GetLateralDomainOfFace(domain);
        if (!other || other->GetFaces().Size() <= 1)
          return State::Conflict;
      }
    }
    return State::Independent;
  }

  State SweepStructured(VyrQelMsbSweepVol* sweep, bool hexSweep, VyrQelMsbStructuredVol* block, bool hexBlock,
                        VyrQelTopDomain* domain)
  {
    if (sweep->IsSourceFace(domain))
      return hexSweep ? State::Conflict : State::StartDependent;
    if (sweep->IsTargetFace(domain))
    {
      if (TargetMismatch(sweep, block, domain))
        return State::Conflict;
      return !sweep->CheckGuideAngles() || hexBlock ? State::Conflict : State::Independent;
    }
    VyrQelListOfTopologicalObject lateral;
    VyrQelListOfTopologicalObject structured;
    sweep->GetLateralCorners(domain, lateral, _RespectTopology ? 0 : 1);
    StructuredCorners(block, domain, structured);
    if (lateral.Size() != structured.Size())
      return State::Conflict;
    if (lateral.IsEmpty())
      return State::Independent;
    for (void* vertex : lateral)
    {
      if (structured.Contains(vertex))
        continue;
      if (_RespectTopology)
        return State::Conflict;
      const VyrQelMsbMappedDomain* own = sweep->GetLateralDomainOfFace(domain);
      if (!own)
        return State::Conflict;
      VyrQelListOfTopologicalObject sideDomains;
      StructuredSideDomains(block, domain, sideDomains);
      if (own->IsConsistentlyShared() && own->GetFaces().Size() == sideDomains.Size() &&
          AllIn(own->GetFaces(), sideDomains))
      {
        VyrQelListOfTopologicalObject sideCorners;
        block->GetCornersOfSidesWithFace(domain, sideCorners);
        if (sideCorners.Size() != 4 || !AllIn(lateral, sideCorners))
          return State::Conflict;
      }
      if (own->GetFaces().Size() == 1 && sideDomains.Size() == 1)
        return State::Conflict;
    }
    return State::Independent;
  }

  const VyrQelMapPtrToPtr& _Records;
  int _RecordCount;
  unsigned char _RespectTopology;
  bool _HexStart = false;
  bool _HexEnd = false;
  bool _MapPattern = false;
};

}  // namespace

VyrQelMsbInterfaceState VyrQelMsbMeshabilityEngine::ComputeInterfaceState(VyrQelMsbMeshableVol* startTechnique,
                                                                          VyrQelMsbMeshableVol* endTechnique,
                                                                          VyrQelTopDomain* domain)
{
  InterfaceStateRule rule(_RecordMap, _Records.Size(), _RespectTopology);
  return rule.Compute(startTechnique, endTechnique, domain);
}

namespace {

// The state of an interface with the techniques under trial on both sides.
State TrialState(VyrQelMsbMeshabilityEngine& engine, const VyrQelMsbInterface* interface)
{
  if (!interface->_StartRecord || !interface->_EndRecord)
    return State::Undecided;
  return engine.ComputeInterfaceState(interface->_StartRecord->GetSavedTechnique(),
                                      interface->_EndRecord->GetSavedTechnique(), interface->_Domain);
}

State ActiveState(VyrQelMsbMeshabilityEngine& engine, const VyrQelMsbInterface* interface)
{
  if (!interface->_StartRecord || !interface->_EndRecord)
    return State::Undecided;
  return engine.ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                                      interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
}

}  // namespace

HRESULT VyrQelMsbMeshabilityEngine::EvaluateInterfaces(VyrQelMsbRegionMeshability* record,
                                                       unsigned char resolveNeighbours)
{
  if (!record)
    return E_INVALIDARG;
  VyrQelMsbMeshableVol* technique = record->ComputeActiveTechnique(_VertexSet, 0, 0);
  if (!technique || !technique->IsMeshable())
    return S_OK;
  VYR_TRY(record->SetActiveIndex(0, _VertexSet));

  int conflicts = 0;
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
    if (!other)
      return VYR_FAIL("an interface of the region has lost its other record");
    if (!other->GetActiveTechnique())
      continue;
    interface->_State = ActiveState(*this, interface);
    conflicts += interface->_State == State::Conflict;
  }
  if (conflicts == 0)
    return S_OK;

  // The record's other candidates, each judged with the neighbours' active techniques.
  HRESULT result = S_OK;
  VyrQelHashPTab tried;
  tried.FindOrAdd(technique);
  for (VyrQelMsbMeshableVol* next = record->GetNextTechnique(technique, _VertexSet); next && !tried.Locate(next);
       next = record->GetNextTechnique(next, _VertexSet))
  {
    tried.FindOrAdd(next);
    result = S_OK;
    int trialConflicts = 0;
    for (int i = 0; i < record->_Interfaces.Size() && SUCCEEDED(result); ++i)
    {
      VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
      VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
      if (!other)
      {
        result = VYR_FAIL("an interface met during a trial has lost its other record");
        break;
      }
      const bool starts = interface->_StartRecord == record;
      VyrQelMsbMeshableVol* theirs = other->GetActiveTechnique();
      interface->_PreviousState =
        ComputeInterfaceState(starts ? next : theirs, starts ? theirs : next, interface->_Domain);
      trialConflicts += interface->_PreviousState == State::Conflict;
    }
    if (FAILED(result) || trialConflicts >= conflicts)
      continue;
    conflicts = trialConflicts;
    VYR_TRY(record->SetActiveTechnique(next, _VertexSet));
    record->RestoreInterfaceStates();
    if (conflicts == 0)
      return S_OK;
  }
  if (resolveNeighbours)
    return ResolveConflicts(record);
  return result;
}

HRESULT VyrQelMsbMeshabilityEngine::ResolveConflicts(VyrQelMsbRegionMeshability* record)
{
  if (!record)
    return E_INVALIDARG;
  int bestAll = CountConflicts();
  int bestOwn = record->CountConflictInterfaces();
  SaveActiveTechniques();
  VyrQelMsbMeshableVol* candidate = record->ComputeActiveTechnique(_VertexSet, 0, 0);
  if (!candidate)
    return S_OK;

  // A candidate whose propagation fails is given up and the next one tried; none is tried twice.
  VyrQelHashPTab tried;
  for (; candidate && !tried.Locate(candidate); candidate = record->GetNextTechnique(candidate, _VertexSet))
  {
    tried.FindOrAdd(candidate);
    for (void* entry : _Records)
    {
      auto* each = static_cast<VyrQelMsbRegionMeshability*>(entry);
      each->_OnPath = 0;
      each->_SavedIndex = each->_ActiveIndex;
    }
    for (void* entry : _Interfaces)
    {
      auto* interface = static_cast<VyrQelMsbInterface*>(entry);
      interface->_PreviousState = interface->_State;
    }
    if (FAILED(record->SetSavedTechnique(candidate)))
      continue;

    if (SUCCEEDED(PropagateTechnique(record, candidate)) && record->CountPreviousConflictInterfaces() < bestOwn)
    {
      for (void* entry : _Interfaces)
      {
        auto* interface = static_cast<VyrQelMsbInterface*>(entry);
        interface->_State = interface->_PreviousState;
      }
      VYR_TRY(record->SetActiveTechnique(candidate, _VertexSet));
      const int own = record->CountConflictInterfaces();
      const int all = CountConflicts();
      if (own == 0 && all <= bestAll)
        return S_OK;
      if (own > 0 && all <= bestAll)
      {
        SaveActiveTechniques();
        bestOwn = own;
        bestAll = all;
      }
    }

    // Back to the best configuration found so far.
    for (void* entry : _Records)
    {
      auto* each = static_cast<VyrQelMsbRegionMeshability*>(entry);
      each->SetActiveIndex(each->_PreviousIndex, _VertexSet);
    }
    for (void* entry : _Interfaces)
    {
      auto* interface = static_cast<VyrQelMsbInterface*>(entry);
      const bool bothMeshed = interface->_StartRecord && interface->_EndRecord &&
                              VyrQelMsbServices::IsMeshed(interface->_StartRecord->_Region) &&
                              VyrQelMsbServices::IsMeshed(interface->_EndRecord->_Region);
      if (!bothMeshed || interface->_State == State::Undecided)
        interface->_State = ActiveState(*this, interface);
    }
  }
  return S_OK;
}

namespace {

bool IsPending(const std::vector<VyrQelMsbPendingEntry>& pending, const VyrQelMsbInterface* interface)
{
  return std::any_of(pending.begin(), pending.end(),
                     [interface](const VyrQelMsbPendingEntry& entry) { return entry.interface == interface; });
}

}  // namespace

HRESULT VyrQelMsbMeshabilityEngine::PropagateTechnique(VyrQelMsbRegionMeshability* record,
                                                       VyrQelMsbMeshableVol* technique)
{
  if (!record || !technique)
    return E_INVALIDARG;
  _Pending.clear();
  record->_OnPath = 1;
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    if (!interface)
      return VYR_FAIL("a null interface is registered with the region");
    VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
    if (!interface->_StartRecord || !interface->_EndRecord || !other)
    {
      interface->_PreviousState = State::Undecided;
      continue;
    }
    interface->_PreviousState = TrialState(*this, interface);
    if (interface->_PreviousState == State::Conflict && !IsPending(_Pending, interface))
      PushPending(record, other, interface, other->CountPreviousConflictInterfaces());
  }

  // The scan of a record's interfaces from the entry's next index: the first one that turns into a
  // conflict with the trial is pushed, and the entry moves past it so that it is not pushed again.
  const auto pushNextConflict = [this](std::size_t top, bool writeTrial) {
    VyrQelMsbPendingEntry& entry = _Pending[top];
    VyrQelMsbRegionMeshability* changed = entry.to;
    for (int j = entry.nextInterface; j < changed->_Interfaces.Size(); ++j)
    {
      VyrQelMsbInterface* interface = InterfaceAt(changed->_Interfaces, j);
      VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(changed) : nullptr;
      if (!interface || interface == entry.interface || !other || other->_OnPath)
        continue;
      const State trial = TrialState(*this, interface);
      if (writeTrial)
        interface->_PreviousState = trial;
      if (trial == State::Conflict && interface->_State != State::Conflict && !IsPending(_Pending, interface))
      {
        entry.nextInterface = j + 1;
        const int conflicts = changed->CountPreviousConflictInterfaces();
        PushPending(changed, other, interface, conflicts);
        return true;
      }
    }
    entry.nextInterface = changed->_Interfaces.Size();
    return false;
  };

  bool ok = true;
  while (!_Pending.empty())
  {
    const std::size_t top = _Pending.size() - 1;
    VyrQelMsbPendingEntry& entry = _Pending[top];
    if (!entry.from || !entry.to || !entry.interface)
      return VYR_FAIL("a pending step of the propagation has lost its records");
    VyrQelMsbRegionMeshability* changed = entry.to;
    if (entry.interface->_PreviousState == State::Conflict || !ok)
    {
      int state = 0;
      VyrQelMsbMeshableVol* compatible = changed->FindCompatibleCandidate(*this, entry, state);
      changed->_OnPath = 1;
      ok = true;
      if (!compatible)
      {
        changed->_SavedIndex = changed->_ActiveIndex;
        changed->_OnPath = 0;
        EvaluateTrialStates(changed);  // a record without trial candidate has nothing to write
        ok = false;
        _Pending.pop_back();
        continue;
      }
      VYR_TRY(changed->SetSavedTechnique(compatible));
      _Pending[top].nextInterface = 0;
      VYR_TRY(EvaluateTrialStates(changed));
      if (pushNextConflict(top, true))
        continue;
      VYR_TRY(changed->SetActiveTechnique(compatible, _VertexSet));
      changed->_OnPath = 0;
      _Pending.pop_back();
      continue;
    }
    VYR_TRY(changed->SetActiveIndex(changed->_SavedIndex, _VertexSet));
    if (!pushNextConflict(top, false))
      _Pending.pop_back();
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::EvaluateTrialStates(VyrQelMsbRegionMeshability* record)
{
  if (!record)
    return E_INVALIDARG;
  if (!record->GetSavedTechnique())
    return VYR_FAIL("the region has no technique under trial");
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    VyrQelMsbRegionMeshability* other = interface ? interface->GetOtherRecord(record) : nullptr;
    if (!other)
      return VYR_FAIL("an interface of the region under trial has lost its other record");
    if (other->GetSavedTechnique())
      interface->_PreviousState = TrialState(*this, interface);
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::PushPending(VyrQelMsbRegionMeshability* from, VyrQelMsbRegionMeshability* to,
                                                VyrQelMsbInterface* interface, int conflicts)
{
  VyrQelMsbPendingEntry entry;
  entry.from = from;
  entry.to = to;
  entry.interface = interface;
  entry.nextCandidate = to ? to->ComputeActiveTechnique(_VertexSet, 0, 0) : nullptr;
  entry.nextInterface = 0;
  entry.conflicts = conflicts;
  try
  {
    if (_Pending.capacity() == 0)
      _Pending.reserve(kFirstPendingCapacity);
    _Pending.push_back(entry);
  }
  catch (const std::bad_alloc&)
  {
    return S_FALSE;  // the step is dropped: the search goes on without it
  }
  return S_OK;
}

int VyrQelMsbMeshabilityEngine::CountConflicts() const
{
  int count = 0;
  for (void* entry : _Interfaces)
    count += static_cast<VyrQelMsbInterface*>(entry)->_State == State::Conflict;
  return count;
}

void VyrQelMsbMeshabilityEngine::SaveActiveTechniques()
{
  for (void* entry : _Records)
  {
    auto* record = static_cast<VyrQelMsbRegionMeshability*>(entry);
    record->_PreviousIndex = record->_ActiveIndex;
  }
}

// The record is that of the region at the position in the order, looked up by region: during an
// update pass the records are not made in visiting order, so their array position says nothing.
HRESULT VyrQelMsbMeshabilityEngine::ReorderAfterSweep(VyrQelArrayOfPtr& order, int position)
{
  if (position < 0 || position >= order.Size())
    return S_OK;
  auto* region = static_cast<VyrQelTopRegion*>(order[position + 1]);
  void* found = nullptr;
  if (!region || (_UpdatePass ? _PassMap : _RecordMap).Lookup(region, found) < 0 || !found)
    return S_OK;
  auto* record = static_cast<VyrQelMsbRegionMeshability*>(found);
  VyrQelMsbSweepVol* sweep = AsSweep(record->GetActiveTechnique());
  if (!record->_Region || !sweep || !sweep->GetSourceSide() || !sweep->GetTargetSide())
    return S_OK;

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
    for (VyrQelTopologicalObject* object : *domains)
    {
      auto* domain = static_cast<VyrQelTopDomain*>(object);
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      if (!domain || domain->GetRegions(regions) != 2)
        continue;
      VyrQelTopRegion* other = regions[0] == record->_Region ? regions[1] : regions[0];
      if (!other || placed.Locate(other))
        continue;
      VYR_TRY(reordered.Append(other));
      placed.FindOrAdd(other);
      pulled = true;
    }
  }
  VYR_TRY(CollectNeighbourMapDomains());
  if (!pulled)
    return S_OK;
  for (int i = position + 1; i < order.Size(); ++i)
    if (!placed.Locate(order[i + 1]))
    {
      VYR_TRY(reordered.Append(order[i + 1]));
      placed.FindOrAdd(order[i + 1]);
    }
  order = std::move(reordered);
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::CollectNeighbourMapDomains()
{
  if (_NeighbourMapDomains)
    _NeighbourMapDomains->RemoveAll();
  for (void* entry : _Interfaces)
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
    if (interface->_State != State::IndependentNgbrMap || !interface->_Domain)
      continue;
    if (!_NeighbourMapDomains)
      _NeighbourMapDomains = std::make_unique<VyrQelListOfTopologicalObject>();
    VYR_TRY(_NeighbourMapDomains->Append(interface->_Domain));
  }
  return S_OK;
}

namespace {

// The steps of VyrQelMsbMeshabilityEngine::FinalizeInterfaces that accept a conflict between two
// sweeps, or a sweep and another technique, when the chains behind their sources agree.
class ConflictRelaxation
{
public:
  ConflictRelaxation(const VyrQelMapPtrToPtr& records, int recordCount, unsigned char respectTopology)
    : _RecordCount(recordCount), _Rule(records, recordCount, respectTopology)
  {
  }

  void RelaxTargetConflicts(const VyrQelArrayOfPtr& interfaces)
  {
    for (void* entry : interfaces)
    {
      auto* interface = static_cast<VyrQelMsbInterface*>(entry);
      if (interface->_State != State::Conflict || !interface->_StartRecord || !interface->_EndRecord)
        continue;
      VyrQelMsbSweepVol* first = AsSweep(interface->_StartRecord->GetActiveTechnique());
      VyrQelMsbSweepVol* second = AsSweep(interface->_EndRecord->GetActiveTechnique());
      VyrQelTopDomain* domain = interface->_Domain;
      if (!first || !second || !domain || !TargetsMeet(first, second, domain))
        continue;
      VyrQelHashPTab visited(_RecordCount + 1);
      int counter = 0;
      VyrQelListOfTopologicalObject firstChain;
      VyrQelListOfTopologicalObject secondChain;
      if (CollectSourceChain(interface->_StartRecord, visited, counter, firstChain) &&
          CollectSourceChain(interface->_EndRecord, visited, counter, secondChain) &&
          SameEntries(firstChain, secondChain))
        Fix(interface, State::Independent);
    }
  }

  void RelaxSingleSourceConflicts(const VyrQelArrayOfPtr& interfaces)
  {
    for (void* entry : interfaces)
    {
      auto* interface = static_cast<VyrQelMsbInterface*>(entry);
      if (interface->_State != State::Conflict || !interface->_StartRecord || !interface->_EndRecord)
        continue;
      VyrQelMsbMeshableVol* start = interface->_StartRecord->GetActiveTechnique();
      VyrQelMsbMeshableVol* end = interface->_EndRecord->GetActiveTechnique();
      VyrQelTopDomain* domain = interface->_Domain;
      if (!start || !end || !domain)
        continue;
      if (ChainsAgree(AsSweep(start), end, domain) || ChainsAgree(AsSweep(end), start, domain))
        Fix(interface, State::Independent);
    }
  }

private:
  static bool SingleFace(const VyrQelMsbSideDomain* side) { return FaceCount(side) == 1; }

  static bool TargetsMeet(VyrQelMsbSweepVol* first, VyrQelMsbSweepVol* second, VyrQelTopDomain* domain)
  {
    const bool firstSingle = SingleFace(first->GetTargetSide()) && first->IsTargetFace(domain);
    const bool secondSingle = SingleFace(second->GetTargetSide()) && second->IsTargetFace(domain);
    return (firstSingle && secondSingle) || (firstSingle && second->IsLateralDomain(domain)) ||
           (secondSingle && first->IsLateralDomain(domain));
  }

  bool ChainsAgree(VyrQelMsbSweepVol* sweep, VyrQelMsbMeshableVol* other, VyrQelTopDomain* domain)
  {
    if (!sweep || !SingleFace(sweep->GetSourceSide()) || !sweep->IsTargetFace(domain))
      return false;
    VyrQelListOfTopologicalObject offered;
    VyrQelListOfTopologicalObject guides;
    bool walked = true;
    return _Rule.MismatchLists(sweep, other, domain, offered, guides, walked) && walked && AllIn(offered, guides);
  }

  // The source domains that the record's sweep takes through the sweeps behind its source, which
  // take their sources from further behind, and so on.
  bool CollectSourceChain(VyrQelMsbRegionMeshability* record, VyrQelHashPTab& visited, int& counter,
                          VyrQelListOfTopologicalObject& out)
  {
    VyrQelMsbSweepVol* sweep = AsSweep(record->GetActiveTechnique());
    if (!sweep)
      return false;
    VyrQelHashPTab entered;
    int behind = 0;
    for (void* entry : record->_Interfaces)
    {
      auto* interface = static_cast<VyrQelMsbInterface*>(entry);
      if (!interface || !SideHolds(sweep->GetSourceSide(), interface->_Domain))
        continue;
      ++behind;
      VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
      if (!other || visited.Locate(other))
        return false;
      if (!entered.Locate(other))
      {
        entered.FindOrAdd(other);
        if (++counter > _RecordCount)
          return false;
      }
      VyrQelMsbSweepVol* otherSweep = AsSweep(other->GetActiveTechnique());
      bool passed = false;
      if (otherSweep && otherSweep->IsSourceFace(interface->_Domain))
      {
        out.Append(interface->_Domain);
        passed = true;
      }
      else if (otherSweep && otherSweep->IsTargetFace(interface->_Domain))
        passed = CollectSourceChain(other, visited, counter, out);
      if (!passed)
      {
        visited.FindOrAdd(other);
        return false;
      }
    }
    return behind == FaceCount(sweep->GetSourceSide());
  }

  static void Fix(VyrQelMsbInterface* interface, State state)
  {
    interface->_State = state;
    interface->_Fixed = 1;
  }

  int _RecordCount;
  InterfaceStateRule _Rule;
};

}  // namespace

HRESULT VyrQelMsbMeshabilityEngine::FinalizeInterfaces()
{
  for (void* entry : _Records)
  {
    unsigned char fromLateral = 0;
    if (VyrQelMsbInterface* breaking = static_cast<VyrQelMsbRegionMeshability*>(entry)->FindSourceCycle(fromLateral))
    {
      breaking->_State = fromLateral ? State::IndependentNgbrMap : State::Independent;
      breaking->_Fixed = 1;
    }
  }
  ConflictRelaxation relaxation(_RecordMap, _Records.Size(), _RespectTopology);
  relaxation.RelaxTargetConflicts(_Interfaces);
  relaxation.RelaxSingleSourceConflicts(_Interfaces);
  return CollectNeighbourMapDomains();
}

void VyrQelMsbMeshabilityEngine::ResetConstraining()
{
  for (void* entry : _Records)
    static_cast<VyrQelMsbRegionMeshability*>(entry)->_Constraining = 1;
}

HRESULT VyrQelMsbMeshabilityEngine::AddMeshedDependent(VyrQelMsbRegionMeshability* record, VyrQelTopDomain* domain,
                                                       VyrQelArrayOfPtr& records)
{
  if (!record || !domain)
    return E_INVALIDARG;
  if (!record->IsSweep())
    return S_OK;
  VyrQelMsbInterface* across = nullptr;
  for (void* entry : record->_Interfaces)
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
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
  other->_Visited = 1;
  VyrIQelStPartition* partition = _TopManager && other->_Region ? PartitionOf(other->_Region) : nullptr;
  if (!partition)
    return VYR_FAIL("the region across the sweep has no studio partition");
  if (partition->GetMeshState() != VyrQelStMeshMeshed)
    return S_OK;
  if (other->IsFree())
    return records.Append(other);
  if (across->_State != State::StartDependent && across->_State != State::EndDependent)
    return S_OK;
  return records.Contains(other) ? S_OK : records.Append(other);
}
