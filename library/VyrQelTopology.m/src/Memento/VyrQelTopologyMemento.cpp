/*
 * Records what one topology transaction does, so that it can be undone and redone. While the
 * transaction runs, the Register calls fill lists of objects, specifications and stream records
 * with the state needed to go back. Undo and Redo exchange that saved state with the live one, so
 * the same lists serve both directions in turn. Both end in Finish, which packs the lists, brings
 * tessellation, meshability and display up to date and sets the undone flag. The destructor reads
 * that flag to decide which objects are removed for good.
 */
#include "VyrQelTopologyMemento.h"

#include "VyrIQelTopology.h"
#include "VyrIQelTopologySpecification.h"
#include "VyrIQelTopologyVisualization.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopActivateEdgeAlgorithms.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopMeshability.h"
#include "VyrQelTopOperStream.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopologySpecManager.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

// The meshability manager of partition hex meshing is not built here: the steps that would ask it
// for the edges bound to incompatible interfaces and for the meshability of regions say so.

namespace
{
// Status written into an emptied object entry. The loops test the object pointer and not this
// value.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr int kListGrowth = 10;
constexpr int kSpecificationGrowth = 2;
constexpr int kRegionMapSize = 8;
constexpr int kRegionMapGrowth = 16;

using Attribute = VyrQelTopologicalObject::TransactionAttribute;

int StatusOf(const VyrQelTopologicalObject* object) { return object->GetStatus(); }

// Grows an entry array so that it holds count + growth entries; false when it cannot.
template <class Entry>
bool Grow(Entry*& entries, std::int32_t count, std::int32_t& capacity, int growth)
{
  // Success leaves room past count, so the caller may write entries[count] at once. From an empty
  // list with growth 10, 0 + 10 < 0 fails and 10 entries are allocated.
  if (count + growth < capacity)
    return true;
  const std::int32_t wanted = count + growth;
  // realloc moves the entries as raw bytes, so Entry must stay a plain struct. On failure the old
  // block survives with entries and capacity untouched, and the list stays usable.
  auto* grown = static_cast<Entry*>(std::realloc(static_cast<void*>(entries), sizeof(Entry) * wanted));
  if (!grown)
    return false;
  for (std::int32_t i = count; i < wanted; ++i)
    new (grown + i) Entry{};
  entries = grown;
  capacity = wanted;
  return true;
}

// Packs the non-empty entries in order; true when some remain.
template <class Entry, class IsEmpty, class Kept>
void Pack(Entry*& entries, std::int32_t& count, std::int32_t& capacity, IsEmpty isEmpty, Kept kept)
{
  // Packs in place: packed never runs ahead of i, so no entry is overwritten before it is read.
  // For A, empty, B the B moves to index 1 and count drops from 3 to 2.
  std::int32_t packed = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (!isEmpty(entries[i]))
    {
      kept(entries[i]);
      entries[packed++] = entries[i];
    }
  count = packed;
  if (count == 0)
  {
    // With a null pointer and zero capacity the next Grow starts afresh, since realloc accepts
    // null.
    std::free(entries);
    entries = nullptr;
    capacity = 0;
  }
}
}  // namespace

// Holds a reference on the manager until the destructor. Without a manager the object
// registrations, Undo and Redo return an error.
VyrQelTopologyMemento::VyrQelTopologyMemento(VyrBaseUnknown* owner, VyrQelTopManager* manager)
    : VyrQelMemento(owner)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelTopologyMemento");
  _Manager = manager;
  if (!_Manager)
    return;
  _Manager->AddRef();
  // Without this map, SaveDomainRegions and ReattachRegions do nothing.
  if (_Manager->GetNumberOfVolume() > 0)
    _DomainRegions = std::make_unique<VyrQelMapPtrToPtr>(kRegionMapSize, kRegionMapGrowth);
}

// Objects are removed while the lists still hold references to them, the lists go next, and the
// manager is released last because the earlier steps work with it.
VyrQelTopologyMemento::~VyrQelTopologyMemento()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelTopologyMemento");
  if (!_Manager)
    return;
  VyrQelTopActivateEdgeAlgorithms* activation = nullptr;
  if (VyrIQelTopology* topology = _Manager->GetTopology())
    if (VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms())
      activation = algorithms->GetActivateEdgeAlgorithms();
  if (_DomainRegions)
  {
    // The map stores plain pointers, so the records allocated by SaveDomainRegions are deleted
    // here one by one.
    for (int i = 0; i < _DomainRegions->Size(); ++i)
    {
      void* domain = nullptr;
      void* record = nullptr;
      if (_DomainRegions->GetElement(i, domain, record))
        delete static_cast<RegionRecord*>(record);
    }
    _DomainRegions.reset();
  }
  // What the topology no longer holds goes for good.
  if (!_Undone)
  {
    for (std::int32_t i = 0; i < _DeletedCount; ++i)
      if (_Deleted[i].object)
        _Deleted[i].object->Remove(0);
  }
  else
  {
    // After an undo the created objects are the ones out of the topology; they go in reverse order
    // of creation.
    for (std::int32_t i = _CreatedCount - 1; i >= 0; --i)
      if (_Created[i].object)
        _Created[i].object->Remove(0);
  }
  for (std::int32_t i = 0; i < _SpecificationCount; ++i)
    if (_Specifications[i].specification)
      _Specifications[i].specification->Release();
  if (_Undone)
  {
    // The records that undo cut from the store end the chain.
    VyrQelTopOperStream::DestroyChain(_FirstRecord);
    if (activation)
      activation->Reset();
  }
  ReleaseLists();
  _Manager->Release();
}

// Saves the object with its present status and a reference, and gives the object its index in the
// list, so that later calls find the entry without a search.
HRESULT VyrQelTopologyMemento::RegisterObjectCreation(VyrQelTopologicalObject* object)
{
  if (!_Manager || !object)
    return VYR_FAIL("no manager or no object");
  // Recorded once: a second entry would unchain the object twice on undo and chain it twice on redo.
  const int position = object->GetPositionInCurrentTransaction();
  // The mark is believed only if the entry at its index names this object; a stale index would
  // otherwise hide a creation not yet recorded.
  if (object->IsInCurrentTransaction() == Attribute::Created && position >= 0 && position < _CreatedCount &&
      _Created[position].object == object)
    return S_OK;
  if (!Grow(_Created, _CreatedCount, _CreatedCapacity, kListGrowth))
  {
    VYR_QEL_LOG_ERROR("\"Failed To Allocate Transaction List\"", E_FAIL);
    return E_OUTOFMEMORY;
  }
  _Created[_CreatedCount] = ObjectEntry{object, static_cast<std::uint32_t>(StatusOf(object))};
  object->SetInCurrentTransaction(Attribute::Created, _CreatedCount);
  object->AddRef();
  ++_CreatedCount;
  // Redo restores a created domain and attaches it to its regions again, so they go on record too.
  if (object->GetDimension() == VyrQelTopologicalDimension::Domain)
    SaveDomainRegions(static_cast<VyrQelTopDomain*>(object));
  return S_OK;
}

// Keeps the status from before the first change: later calls find the entry and return. An object
// created in this transaction needs no modified entry, since undo suppresses it whole.
HRESULT VyrQelTopologyMemento::RegisterObjectModification(VyrQelTopologicalObject* object,
                                                          std::int32_t status)
{
  if (!_Manager || !object)
    return VYR_FAIL("no manager or no object");
  const Attribute in = object->IsInCurrentTransaction();
  const int position = object->GetPositionInCurrentTransaction();
  if ((in == Attribute::Created && position >= 0 && position < _CreatedCount &&
       _Created[position].object == object) ||
      (in == Attribute::Modified && position >= 0 && position < _ModifiedCount &&
       _Modified[position].object == object))
    return S_OK;
  if (!Grow(_Modified, _ModifiedCount, _ModifiedCapacity, kListGrowth))
  {
    VYR_QEL_LOG_ERROR("\"Failed To Allocate Transaction List\"", E_FAIL);
    return E_OUTOFMEMORY;
  }
  // A caller that has already changed the object passes the earlier status; a negative value asks
  // for the present one. With 5 given and 7 on the object, 5 is stored.
  const int saved = status >= 0 ? status : StatusOf(object);
  _Modified[_ModifiedCount] = ObjectEntry{object, static_cast<std::uint32_t>(saved)};
  object->SetInCurrentTransaction(Attribute::Modified, _ModifiedCount);
  object->AddRef();
  ++_ModifiedCount;
  return S_OK;
}

// Acts on what the transaction already knows of the object. A created one is dropped at once and
// deleted is set to 1; any other is held by the list and unchained, so that undo can restore it.
HRESULT VyrQelTopologyMemento::RegisterObjectDeletion(VyrQelTopologicalObject* object, unsigned char& deleted)
{
  deleted = 0;
  if (!_Manager || !object)
    return VYR_FAIL("no manager or no object");
  const Attribute in = object->IsInCurrentTransaction();
  const int position = object->GetPositionInCurrentTransaction();
  if (in == Attribute::Created)
  {
    // Created and deleted in the same transaction: nothing of it stays.
    object->AddRef();
    if (position < 0 || position >= _CreatedCount)
    {
      object->Release();
      return E_UNEXPECTED;
    }
    // The entry is emptied in place, because the objects after it hold their index in this list.
    // The reference taken above keeps the object valid through the release below and DeleteObject.
    _Created[position] = ObjectEntry{nullptr, kNone};
    object->SetInCurrentTransaction(Attribute::NotInTransaction, -1);
    object->Release();
    _Manager->DeleteObject(object, 1, 1);
    deleted = 1;
    object->Release();
    return S_OK;
  }
  if (in == Attribute::Modified && (position < 0 || position >= _ModifiedCount))
    return E_UNEXPECTED;
  // Grow before the modified entry is emptied: a failed growth must leave its saved status for the undo.
  if (!Grow(_Deleted, _DeletedCount, _DeletedCapacity, kListGrowth))
  {
    VYR_QEL_LOG_ERROR("\"Failed To Allocate Transaction List\"", E_FAIL);
    return E_OUTOFMEMORY;
  }
  std::uint32_t saved = static_cast<std::uint32_t>(StatusOf(object));
  if (in == Attribute::Modified)
  {
    // Undo must reach the state before the transaction, so the status saved at the first
    // modification wins. An object saved with 3, changed to 7 and then deleted is stored with 3.
    saved = _Modified[position].status;
    _Modified[position] = ObjectEntry{nullptr, kNone};
    object->SetInCurrentTransaction(Attribute::NotInTransaction, -1);
    object->Release();
  }
  _Deleted[_DeletedCount] = ObjectEntry{object, saved};
  object->SetInCurrentTransaction(Attribute::Deleted, _DeletedCount);
  object->AddRef();
  ++_DeletedCount;
  // The regions are read while the domain is still chained.
  if (object->GetDimension() == VyrQelTopologicalDimension::Domain)
    SaveDomainRegions(static_cast<VyrQelTopDomain*>(object));
  return _Manager->UnChainObject(object, 1);
}

// Remembers up to two regions that a domain bounds, with its orientation in each, for
// ReattachRegions. The first record is kept, and a later call returns S_FALSE, which still passes
// SUCCEEDED.
HRESULT VyrQelTopologyMemento::SaveDomainRegions(VyrQelTopDomain* domain)
{
  if (!domain)
    return E_UNEXPECTED;
  if (!_DomainRegions)
    return S_OK;
  if (_DomainRegions->IsIn(domain))
    return S_FALSE;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  // Nothing is stored for a domain without regions, so a later call can still record it.
  if (count <= 0)
    return S_OK;
  auto* record = new (std::nothrow) RegionRecord{};
  if (!record)
    return E_OUTOFMEMORY;
  for (int i = 0; i < 2 && i < count; ++i)
  {
    record->regions[i] = regions[i];
    record->orientations[i] = regions[i] ? domain->GetOrientation(regions[i]) : -1;
  }
  return _DomainRegions->Add(domain, record) >= 0 ? S_OK : E_FAIL;
}

// Notes which part of the record chain belongs to the transaction. The first call fixes the record
// before it and the count; later calls move the end. For records 8, 9 and 10 behind record 7, the
// memento holds 7, 8 and 10.
HRESULT VyrQelTopologyMemento::RegisterStream(VyrQelTopOperStream* preceding, VyrQelTopOperStream* record,
                                              std::uint32_t recordCount)
{
  if (!preceding)
    return E_INVALIDARG;
  if (!_FirstRecord)
  {
    _PrecedingRecord = preceding;
    _FirstRecord = record;
    _RecordCountBefore = recordCount;
  }
  _LastRecord = record;
  return S_OK;
}

// Keeps the first non-zero number. Zero stands for not recorded, and Undo and Redo then skip the
// exchange.
HRESULT VyrQelTopologyMemento::RegisterStreamNumber(std::uint32_t number)
{
  if (_StreamNumberBefore == 0)
    _StreamNumberBefore = number;
  return S_OK;
}

// Mark 0 says that the specification is in the registry now, so the next ApplySpecifications takes
// it out. The reference keeps it alive once the registry has dropped its own.
HRESULT VyrQelTopologyMemento::RegisterSpecification(VyrIQelTopologySpecification* specification)
{
  if (!specification)
    return E_INVALIDARG;
  if (!Grow(_Specifications, _SpecificationCount, _SpecificationCapacity, kSpecificationGrowth))
    return E_OUTOFMEMORY;
  _Specifications[_SpecificationCount++] = SpecificationEntry{specification, 0};
  specification->AddRef();
  return S_OK;
}

// A specification registered earlier in the same transaction cancels out: its entry is emptied,
// and undo and redo pass over it.
HRESULT VyrQelTopologyMemento::UnRegisterSpecification(VyrIQelTopologySpecification* specification)
{
  if (!specification)
    return E_INVALIDARG;
  for (std::int32_t i = 0; i < _SpecificationCount; ++i)
    if (_Specifications[i].specification == specification)
    {
      _Specifications[i] = SpecificationEntry{nullptr, -1};
      specification->Release();
      return S_OK;
    }
  // A specification that was there before the transaction: undo must register it again.
  if (!Grow(_Specifications, _SpecificationCount, _SpecificationCapacity, kSpecificationGrowth))
    return E_OUTOFMEMORY;
  // Mark 1 says that the specification is out of the registry now.
  _Specifications[_SpecificationCount++] = SpecificationEntry{specification, 1};
  specification->AddRef();
  return S_OK;
}

// Finish applies the before lists after an undo and the after lists after a redo.
HRESULT VyrQelTopologyMemento::SetPHMMeshabilityTags(const VyrRawCollint& meshabilityBefore,
                                                     const VyrRawCollint& meshabilityAfter,
                                                     const VyrRawCollint& interfacesBefore,
                                                     const VyrRawCollint& interfacesAfter)
{
  _MeshabilityTagsBefore = meshabilityBefore;
  _MeshabilityTagsAfter = meshabilityAfter;
  _InterfaceTagsBefore = interfacesBefore;
  _InterfaceTagsAfter = interfacesAfter;
  return S_OK;
}

// Returns null for a component that is not a topology. Nothing recorded here is passed on to the
// new memento.
VyrQelMemento* VyrQelTopologyMemento::BuildNewMemento(VyrBaseUnknown* topology)
{
  auto* component = dynamic_cast<VyrIQelTopology*>(topology);
  if (!component)
    return nullptr;
  return new VyrQelTopologyMemento(topology, component->GetTopologyManager());
}

// Writes each list index back onto its object before an undo or redo. Compact clears the marks and
// shifts the entries at the end of the previous pass: an object at index 2 behind one emptied
// entry now gets index 1.
HRESULT VyrQelTopologyMemento::MarkTransactionObjects()
{
  if (!_Manager)
    return E_FAIL;
  const auto mark = [](ObjectEntry* entries, std::int32_t count, Attribute attribute) {
    for (std::int32_t i = 0; i < count; ++i)
      if (entries[i].object)
      {
        entries[i].object->SetInCurrentTransaction(Attribute::NotInTransaction, -1);
        entries[i].object->SetInCurrentTransaction(attribute, i);
      }
  };
  mark(_Created, _CreatedCount, Attribute::Created);
  mark(_Modified, _ModifiedCount, Attribute::Modified);
  mark(_Deleted, _DeletedCount, Attribute::Deleted);
  return S_OK;
}

// Runs on both sides of an undo or redo, before the status words are exchanged and again from
// Finish once the meshability is updated, so that edges at an incompatible interface in either
// state are marked.
HRESULT VyrQelTopologyMemento::InvalidateIncompatibleInterfaceEdges()
{
  VyrQelTopMeshability* meshability = _Manager ? _Manager->GetMeshabilityMgr() : nullptr;
  if (!meshability)
    return S_OK;
  // The mesh along an edge between volumes of incompatible techniques is to be made again.
  VyrQelListOfTopologicalObject edges;
  meshability->GetEdgesBoundIncompatibleInterfaces(edges);
  for (VyrQelTopologicalObject* edge : edges)
  {
    if (!edge)
      continue;
    if (VyrQelTopManager* manager = edge->GetTopManager())
      manager->InvalidatePartitionManager();
    edge->SetFlag(VyrQelTopStatus::Modified);
  }
  return S_OK;
}

namespace
{
// The swap of one entry: the object takes the saved status word and the entry keeps the object's.
void Swap(VyrQelTopologyMemento::ObjectEntry& entry, HRESULT (VyrQelTopologicalObject::*operation)())
{
  VyrQelTopologicalObject* object = entry.object;
  // Read first, so that the entry keeps the status from before Suppress or Restore. With 3 saved
  // and 7 on the object, undo leaves 7 in the entry, ready for the redo.
  const auto kept = static_cast<std::uint32_t>(object->GetStatus());
  if (operation)
    (object->*operation)();
  // Set after the operation, so that the saved word prevails over any status the operation writes.
  object->SetStatus(static_cast<int>(entry.status));
  entry.status = kept;
  if (VyrQelTopManager* manager = object->GetTopManager())
    manager->InvalidatePartitionManager();
  // Set after the saved word, which would otherwise overwrite the flag.
  object->SetFlag(VyrQelTopStatus::Modified);
}
}  // namespace

// Modified objects stayed in the topology, so they trade status words without Suppress or Restore.
HRESULT VyrQelTopologyMemento::SwapModifiedStatus()
{
  for (std::int32_t i = 0; i < _ModifiedCount; ++i)
    if (_Modified[i].object)
      Swap(_Modified[i], nullptr);
  return S_OK;
}

// The direction comes from the mark in each entry, so the flag goes unread.
HRESULT VyrQelTopologyMemento::ApplySpecifications(bool)
{
  if (!_Manager || !_Manager->GetTopology())
    return VYR_FAIL("the memento has no manager or no topology");
  VyrQelTopologySpecManager* registry = _Manager->GetTopology()->GetSpecificationManager();
  if (!registry)
    return E_UNEXPECTED;
  for (std::int32_t i = 0; i < _SpecificationCount; ++i)
  {
    SpecificationEntry& entry = _Specifications[i];
    if (!entry.specification)
      continue;
    // Each application turns the mark over, so that a redo registers again what the undo took out.
    if (entry.mark == 1)
    {
      // The 0 keeps the registry from recording this call in a memento and from calling
      // OnRegister; UnRegister below works alike.
      registry->Register(entry.specification, 0);
      entry.mark = 0;
    }
    else if (entry.mark == 0)
    {
      registry->UnRegister(entry.specification, 0);
      entry.mark = 1;
    }
  }
  return S_OK;
}

// The interface tags are set even if the meshability update fails; the result returned is that of
// the update.
HRESULT VyrQelTopologyMemento::UpdatePHMMeshabilityFromTags(const VyrRawCollint& meshability,
                                                            const VyrRawCollint& interfaces)
{
  VyrQelTopMeshability* manager = _Manager ? _Manager->GetMeshabilityMgr() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  const HRESULT result = manager->UpdateMeshabilityFromTags(meshability);
  manager->SetInterfacesFromTags(interfaces);
  if (VyrTrace* reference = VyrQelTraceServices::_MshRef; reference && VyrQelTraceServices::IsTraceActive(5))
  {
    reference->TraPrint("VyrQelTopologyMemento::UpdatePHMMeshabilityFromTags\n");
    manager->PrintData();
  }
  return result;
}

// Used by Finish when no tags were saved.
HRESULT VyrQelTopologyMemento::UpdateMeshabilityOfRegions()
{
  VyrQelTopMeshability* meshability = _Manager ? _Manager->GetMeshabilityMgr() : nullptr;
  if (!meshability)
    return E_UNEXPECTED;
  // The regions bounded by the domains that the transaction touched.
  VyrQelListOfTopologicalObject regions;
  for (auto [entries, count] : {std::pair{_Modified, _ModifiedCount}, std::pair{_Deleted, _DeletedCount},
                                std::pair{_Created, _CreatedCount}})
    for (std::int32_t i = 0; i < count; ++i)
    {
      VyrQelTopologicalObject* object = entries[i].object;
      if (!object || object->GetDimension() != VyrQelTopologicalDimension::Domain)
        continue;
      VyrQelTopRegion* bounded[2] = {nullptr, nullptr};
      static_cast<VyrQelTopDomain*>(object)->GetRegions(bounded);
      for (VyrQelTopRegion* region : bounded)
        if (region && FAILED(regions.Append(region)))
          return E_OUTOFMEMORY;
    }
  // A region is appended once for each touched domain around it, so three domains of one region
  // give three entries, reduced here to one.
  regions.RemoveDuplicate();
  return meshability->UpdateMeshability(regions, 1);
}

// Drops the references held by the object lists. Those of the specifications must be released
// beforehand, as the destructor does, because their array is simply freed.
void VyrQelTopologyMemento::ReleaseLists()
{
  for (auto [entries, count] : {std::pair{&_Created, &_CreatedCount}, std::pair{&_Modified, &_ModifiedCount},
                                std::pair{&_Deleted, &_DeletedCount}})
  {
    for (std::int32_t i = 0; i < *count; ++i)
      if ((*entries)[i].object)
        (*entries)[i].object->Release();
    std::free(*entries);
    *entries = nullptr;
    *count = 0;
  }
  std::free(_Specifications);
  _Specifications = nullptr;
  _SpecificationCount = 0;
  _CreatedCapacity = _ModifiedCapacity = _DeletedCapacity = _SpecificationCapacity = 0;
}

namespace
{
// Makes a restored domain a father of the regions it bounded when it was recorded.
void ReattachRegions(VyrQelMapPtrToPtr* map, VyrQelTopologicalObject* object)
{
  if (!map || object->GetDimension() != VyrQelTopologicalDimension::Domain)
    return;
  void* found = nullptr;
  if (map->Lookup(object, found) < 0 || !found)
    return;
  const auto* record = static_cast<const VyrQelTopologyMemento::RegionRecord*>(found);
  auto* domain = static_cast<VyrQelTopDomain*>(object);
  HRESULT attached = S_OK;
  // The second region is attached if the first succeeded or if there was none.
  if (record->regions[0])
    attached = record->regions[0]->AddFather(domain, record->orientations[0]);
  if (SUCCEEDED(attached) && record->regions[1])
    record->regions[1]->AddFather(domain, record->orientations[1]);
}
}  // namespace

// Takes the topology back to its state before the transaction. Status words and specifications go
// first, then the stream store is cut back. Objects come last: created ones are suppressed before
// deleted ones are restored, both in reverse order of recording.
HRESULT VyrQelTopologyMemento::Undo()
{
  if (!_Manager)
    return VYR_FAIL("the memento has no manager");
  // The call then reports success but changes nothing, and _Undone keeps its value.
  if (_Manager->IsFlagged(VyrQelTopManagerFlag::RemovalInProgress))
    return S_OK;
  if (_Undone)
  {
    VYR_QEL_LOG_ERROR("\"Failed to Undo already aborted transaction\"", E_FAIL);
    return VYR_FAIL("the transaction is already undone");
  }
  MarkTransactionObjects();
  InvalidateIncompatibleInterfaceEdges();
  if (_ModifiedCount > 0)
    SwapModifiedStatus();
  if (_SpecificationCount > 0)
    ApplySpecifications(false);
  if (VyrQelTopOperatorManager* store = _Manager->GetOperatorManager())
  {
    if (_PrecedingRecord)
    {
      // Cuts the transaction's records off behind the last earlier one. They stay reachable from
      // _FirstRecord for Redo, or for the destructor.
      _PrecedingRecord->SetNext(nullptr);
      store->SetLastRecord(_PrecedingRecord);
      // The two counts change places. If 12 records existed before and 15 do now, undo sets 12 and
      // keeps 15 for the redo.
      const std::uint32_t count = store->GetRecordCount();
      store->SetRecordCount(_RecordCountBefore);
      _RecordCountBefore = count;
    }
    if (_StreamNumberBefore != 0)
    {
      const std::uint32_t number = store->GetMaxStreamNumber();
      store->SetMaxStreamNumber(_StreamNumberBefore);
      _StreamNumberBefore = number;
    }
  }
  // What was created last goes first, so an object built on earlier ones is suppressed before
  // them.
  for (std::int32_t i = _CreatedCount - 1; i >= 0; --i)
    if (_Created[i].object)
      Swap(_Created[i], &VyrQelTopologicalObject::Suppress);
  for (std::int32_t i = _DeletedCount - 1; i >= 0; --i)
    if (_Deleted[i].object)
    {
      Swap(_Deleted[i], &VyrQelTopologicalObject::Restore);
      ReattachRegions(_DomainRegions.get(), _Deleted[i].object);
    }
  return Finish(true);
}

// Mirrors Undo on the same lists and is refused unless the transaction is undone, since the
// entries hold the later state just then. Deletions are replayed before creations, both forward in
// the order of recording.
HRESULT VyrQelTopologyMemento::Redo()
{
  if (!_Manager)
    return VYR_FAIL("the memento has no manager");
  if (_Manager->IsFlagged(VyrQelTopManagerFlag::RemovalInProgress))
    return S_OK;
  if (!_Undone)
  {
    VYR_QEL_LOG_ERROR("\"Failed to Redo no aborted transaction\"", E_FAIL);
    return VYR_FAIL("the transaction to redo was not undone");
  }
  MarkTransactionObjects();
  InvalidateIncompatibleInterfaceEdges();
  if (_ModifiedCount > 0)
    SwapModifiedStatus();
  if (_SpecificationCount > 0)
    ApplySpecifications(true);
  if (VyrQelTopOperatorManager* store = _Manager->GetOperatorManager())
  {
    if (_PrecedingRecord)
    {
      // Hooks the cut chain back behind the preceding record, and the end noted by RegisterStream
      // becomes the last record again.
      _PrecedingRecord->SetNext(_FirstRecord);
      store->SetLastRecord(_LastRecord);
      const std::uint32_t count = store->GetRecordCount();
      store->SetRecordCount(_RecordCountBefore);
      _RecordCountBefore = count;
    }
    if (_StreamNumberBefore != 0)
    {
      const std::uint32_t number = store->GetMaxStreamNumber();
      store->SetMaxStreamNumber(_StreamNumberBefore);
      _StreamNumberBefore = number;
    }
  }
  for (std::int32_t i = 0; i < _DeletedCount; ++i)
    if (_Deleted[i].object)
      Swap(_Deleted[i], &VyrQelTopologicalObject::Suppress);
  for (std::int32_t i = 0; i < _CreatedCount; ++i)
    if (_Created[i].object)
    {
      Swap(_Created[i], &VyrQelTopologicalObject::Restore);
      ReattachRegions(_DomainRegions.get(), _Created[i].object);
    }
  return Finish(false);
}

// Common end of Undo and Redo. The lists are packed first, then the derived data follow the
// exchanged state. _Undone is set last and decides which of the two calls is accepted next.
HRESULT VyrQelTopologyMemento::Finish(bool undone)
{
  Compact();
  _Manager->ActivateAllTessFace(0, nullptr);
  _Manager->UpdateTessellation();
  VyrIQelTopologyVisualization* display = nullptr;
  if (VyrIQelTopology* topology = _Manager->GetTopology())
    display = dynamic_cast<VyrIQelTopologyVisualization*>(topology);
  // Holds the component through the updates below, until the matching Release.
  if (display)
    display->AddRef();
  if (_Manager->GetMeshabilityMgr())
  {
    // One non-empty list is enough to choose the tags; the list then passed may itself be empty.
    const bool tags = !_MeshabilityTagsBefore.IsEmpty() || !_MeshabilityTagsAfter.IsEmpty() ||
                      !_InterfaceTagsBefore.IsEmpty() || !_InterfaceTagsAfter.IsEmpty();
    if (tags)
      UpdatePHMMeshabilityFromTags(undone ? _MeshabilityTagsBefore : _MeshabilityTagsAfter,
                                   undone ? _InterfaceTagsBefore : _InterfaceTagsAfter);
    else
      UpdateMeshabilityOfRegions();
    InvalidateIncompatibleInterfaceEdges();
    if (display)
    {
      display->UpdateGeometry();
      display->UpdateContents();
      display->Refresh(true);
    }
  }
  else if (display)
    display->Refresh(false);
  if (display)
    display->Release();
  _Undone = undone ? 1 : 0;
  return S_OK;
}

// Removes emptied entries and takes the transaction marks off the remaining objects. The indexes
// shift here, so no mark may be relied on until MarkTransactionObjects writes it again.
HRESULT VyrQelTopologyMemento::Compact()
{
  if (!_Manager)
    return E_FAIL;
  const auto emptyObject = [](const ObjectEntry& entry) { return entry.object == nullptr; };
  const auto unmark = [](ObjectEntry& entry) {
    entry.object->SetInCurrentTransaction(Attribute::NotInTransaction, -1);
  };
  Pack(_Created, _CreatedCount, _CreatedCapacity, emptyObject, unmark);
  Pack(_Modified, _ModifiedCount, _ModifiedCapacity, emptyObject, unmark);
  Pack(_Deleted, _DeletedCount, _DeletedCapacity, emptyObject, unmark);
  Pack(
      _Specifications, _SpecificationCount, _SpecificationCapacity,
      [](const SpecificationEntry& entry) { return entry.specification == nullptr; },
      [](SpecificationEntry&) {});
  return S_OK;
}
