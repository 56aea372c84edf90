// The meshability tags of the engine: the list that stores every region's technique on the mesh
// part (its count of entries, then one entry a region: region, user flag, technique code and the
// technique's own block), its readers for a fresh engine and for undo and redo, and the shorter list
// of interface states.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

namespace
{

using State = VyrQelMsbInterfaceState;

constexpr int kTriple = 3;      // index, domain, state: one interface in the interface tags
constexpr int kVersionOne = 1;  // the layout without the user field
constexpr int kStateCount = 6;  // the interface states run from 0 to 5
constexpr std::uint32_t kFreeKind = static_cast<std::uint32_t>(VyrQelMsbTechKind::Free);

VyrQelMsbInterface* InterfaceAt(const VyrQelArrayOfPtr& interfaces, int index)
{
  return static_cast<VyrQelMsbInterface*>(interfaces[index + 1]);
}

// The integer at the cursor, which moves past it; false past the end of the list.
bool Next(const VyrRawCollint& tags, int& cursor, int& value)
{
  if (cursor < 1 || cursor > tags.Size())
    return false;
  value = tags[cursor++];
  return true;
}

// The region that a stream number names, or null for anything else.
VyrQelTopRegion* RegionOf(VyrQelTopManager* manager, int tag)
{
  if (!manager || tag <= 0)
    return nullptr;
  VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
  return object && object->GetDimension() == VyrQelTopologicalDimension::Region
             ? static_cast<VyrQelTopRegion*>(object)
             : nullptr;
}

bool IsTechniqueCode(int code)
{
  return code >= static_cast<int>(VyrQelMsbTechKind::Sweep) &&
         code <= static_cast<int>(VyrQelMsbTechKind::Midpoint);
}

}  // namespace

HRESULT VyrQelMsbMeshabilityEngine::GetMeshabilityAttributes(VyrRawCollint& tags) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  tags.Append(_Records.Size());
  // A record that cannot write its technique's block leaves its entry cut short; the reader refuses
  // such a list and the manager computes again.
  for (VyrQelMsbRegionMeshability* entry : VyrTyped<VyrQelMsbRegionMeshability>(_Records))
    entry->AppendTags(tags);
  return S_OK;
}

// The states of a record's interfaces with the neighbours that already have a technique.
static HRESULT DecideInterfaces(VyrQelMsbMeshabilityEngine& engine, VyrQelMsbRegionMeshability* record)
{
  for (int i = 0; i < record->_Interfaces.Size(); ++i)
  {
    VyrQelMsbInterface* interface = InterfaceAt(record->_Interfaces, i);
    if (!interface)
      return VYR_FAIL("a region's interface list holds a null interface");
    VyrQelMsbRegionMeshability* other = interface->GetOtherRecord(record);
    if (!other)
      return VYR_FAIL("an interface of the region has lost its other record");
    if (!other->GetActiveTechnique() || !interface->_StartRecord || !interface->_EndRecord)
      continue;
    interface->_State =
        engine.ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                                     interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::ReadTags(const VyrRawCollint& tags, int version)
{
  if (!_TopManager)
    return VYR_FAIL("meshability tags are read without a topology");
  if (tags.IsEmpty())
    return VYR_FAIL("the meshability tags are empty");
  Reset();
  // The maps still name the records that the reset deleted, and the vertex set the wire ends of
  // their techniques: they start again empty. The list rebuilds every record, so no earlier replay
  // is under way: the neighbours of the new records are looked up among all of them.
  _RecordMap.Reset();
  _PassMap.Reset();
  _VertexSet.Reset();
  _UpdatePass = 0;
  _FastCalculation = 0;
  const bool versionOne = version == kVersionOne;
  const int expected = tags[1];

  int cursor = 2;
  int entries = 0;
  while (cursor <= tags.Size())
  {
    ++entries;
    int regionTag = 0, user = 0, code = 0;
    if (!Next(tags, cursor, regionTag))
      return VYR_FAIL("a region entry lies past the end of the tags");
    VyrQelTopRegion* region = RegionOf(_TopManager, regionTag);
    if (!region)
      return VYR_FAIL("a region entry names no region of the topology");
    // A region named twice would get two records, and the map would hide one of them.
    if (GetRecord(region))
      return VYR_FAIL("a region has two entries in the tags");
    if (!versionOne && !Next(tags, cursor, user))
      return VYR_FAIL("a region entry ends before its user field");
    if (!Next(tags, cursor, code))
      return VYR_FAIL("a region entry ends before its technique code");
    const bool userApplied = !versionOne && user == 1;

    const bool readsBlock =
        versionOne ? code == static_cast<int>(VyrQelMsbTechKind::Sweep) : IsTechniqueCode(code);
    if (code != 0 && !readsBlock)
    {
      // Version 1 knew codes that it did not store; the current writer makes no other code, so the
      // integers after one are no entry at all.
      if (versionOne)
        continue;
      return VYR_FAIL("a region entry has an unknown technique code");
    }

    VyrQelMsbRegionMeshability* record = GetOrCreateRecord(region);
    if (!record)
      return VYR_FAIL("no record can be made for a region of the tags");
    if (code == 0)
    {
      if (userApplied)
      {
        record->_UserApplied = 1;
        record->_UserKind = kFreeKind;
      }
      record->MarkFailed();
      continue;
    }
    if (userApplied)
    {
      record->_UserApplied = 1;
      record->_UserKind = static_cast<std::uint32_t>(code);
    }
    VyrQelMsbMeshableVol* technique =
        record->BuildTechniqueFromTags(tags, cursor, static_cast<VyrQelMsbTechKind>(code), _VertexSet);
    if (!technique || !technique->IsMeshable())
      return VYR_FAIL("a region's technique cannot be rebuilt from its tags");
    VYR_TRY(record->SetActiveTechnique(technique, _VertexSet));
    VYR_TRY(CreateInterfaces(record));
    VYR_TRY(DecideInterfaces(*this, record));
  }
  if (entries != expected)
    return VYR_FAIL("the tags hold another number of region entries than they announce");
  if (versionOne)
    return S_OK;
  return FinalizeInterfaces();
}

HRESULT VyrQelMsbMeshabilityEngine::SortRegionsByActiveTechFromTags(
    const VyrRawCollint& tags, VyrQelListOfTopologicalObject& sweepRegions,
    VyrQelListOfTopologicalObject& mappedRegions, VyrQelListOfTopologicalObject& midpointRegions) const
{
  if (!_TopManager)
    return E_UNEXPECTED;
  int cursor = 2;
  while (cursor <= tags.Size())
  {
    int regionTag = 0, user = 0, code = 0;
    Next(tags, cursor, regionTag);
    VyrQelTopRegion* region = RegionOf(_TopManager, regionTag);
    if (!region)
      return VYR_FAIL("a region entry names no region of the topology");
    if (!Next(tags, cursor, user) || !Next(tags, cursor, code))
      return VYR_FAIL("a region entry ends before its technique code");
    switch (static_cast<VyrQelMsbTechKind>(code))
    {
    case VyrQelMsbTechKind::Sweep:
      VYR_TRY(VyrQelMsbSweepVol::SkipTags(tags, cursor));
      sweepRegions.Append(region);
      break;
    case VyrQelMsbTechKind::Mapped:
      VYR_TRY(VyrQelMsbStructuredVol::SkipTags(tags, cursor));
      mappedRegions.Append(region);
      break;
    case VyrQelMsbTechKind::Midpoint:
      VYR_TRY(VyrQelMsbStructuredVol::SkipTags(tags, cursor));
      midpointRegions.Append(region);
      break;
    default:
      break;
    }
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::UpdateMeshabilityFromTags(const VyrRawCollint& tags)
{
  if (!_TopManager)
    return VYR_FAIL("meshability tags are replayed without a topology");
  if (tags.IsEmpty())
    return VYR_FAIL("the meshability tags to replay are empty");
  _UpdatePass = 1;
  const int expected = tags[1];
  if (tags.Size() == 1)
    return expected == 0 ? S_OK : VYR_FAIL("the tags announce region entries and hold none");

  int cursor = 2;
  int entries = 0;
  while (cursor <= tags.Size())
  {
    ++entries;
    int regionTag = 0;
    if (!Next(tags, cursor, regionTag))
      return VYR_FAIL("a region entry lies past the end of the tags");
    VyrQelTopRegion* region = RegionOf(_TopManager, regionTag);
    if (!region)
      return VYR_FAIL("a region entry names no region of the topology");
    VyrQelMsbRegionMeshability* record = GetRecord(region);
    if (!record)
      return E_UNEXPECTED;

    // The record's own entry, without its region: when the stored one is the same, nothing changed.
    VyrRawCollint current;
    record->AppendTags(current);
    bool same = current.Size() >= 2 && cursor + current.Size() - 2 <= tags.Size();
    for (int i = 2; same && i <= current.Size(); ++i)
      same = tags[cursor + i - 2] == current[i];
    if (same)
    {
      cursor += current.Size() - 1;
      continue;
    }

    int user = 0, code = 0;
    if (!Next(tags, cursor, user) || !Next(tags, cursor, code))
      return VYR_FAIL("a region entry ends before its technique code");
    if (code == 0)
      record->SetFree(user == 1 ? 1 : 0);
    else if (IsTechniqueCode(code))
      VYR_TRY(record->RestoreFromTags(static_cast<VyrQelMsbTechKind>(code), tags, cursor, _VertexSet,
                                      user == 1 ? 1 : 0));
    else
      continue;  // the record keeps its technique

    // The interfaces are made again with the records of the last pass (those that stay wait for
    // their state), then the neighbours that have a technique give them their states.
    VYR_TRY(CreateInterfaces(record));
    VYR_TRY(DecideInterfaces(*this, record));
  }
  if (entries != expected)
    return VYR_FAIL("the replayed tags hold another number of region entries than they announce");
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::GetInterfaceTags(VyrRawCollint& tags) const
{
  for (int i = 0; i < _Interfaces.Size(); ++i)
  {
    const VyrQelMsbInterface* interface = InterfaceAt(_Interfaces, i);
    if (!interface || !interface->_Domain)
      continue;
    tags.Append(i);
    tags.Append(static_cast<int>(interface->_Domain->GetTag()));
    tags.Append(static_cast<int>(interface->_State));
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityEngine::SetInterfacesFromTags(const VyrRawCollint& tags)
{
  if (!_TopManager)
    return S_OK;
  _IncompatibleEdges.reset();
  if (tags.Size() < kTriple)
    return S_OK;
  for (int first = 1; first + kTriple - 1 <= tags.Size(); first += kTriple)
  {
    const int index = tags[first];
    const int domainTag = tags[first + 1];
    const int state = tags[first + 2];
    if (index < 0)
    {
      VYR_QEL_LOG_ERROR("an interface tag has a negative index", E_INVALIDARG);
      continue;
    }
    // Only the states that the engine knows are taken; anything else would be read as no state.
    if (domainTag <= 0 || index >= _Interfaces.Size() || state < 0 || state >= kStateCount)
      continue;
    VyrQelMsbInterface* interface = InterfaceAt(_Interfaces, index);
    VyrQelTopologicalObject* domain =
        _TopManager->GetObjectFromStreamNumber(static_cast<unsigned>(domainTag));
    if (!interface || !domain || domain->GetDimension() != VyrQelTopologicalDimension::Domain ||
        interface->_Domain != domain)
      continue;
    interface->_State = static_cast<State>(state);
  }
  return S_OK;
}
