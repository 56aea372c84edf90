// The specs manager: set-up, the table of registered specs, loading the persistent specifications of
// the mesh part and the supports left by a replay. Placing, standby and removing specs live in
// VyrQelStSpecsManagerPlacing.cpp.
#include "VyrQelStSpecsManager.h"

#include "VyrIQelBoundaryMesh.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelStudioSpecVisuManager.h"
#include "VyrListValVyrBaseUnknown_var.h"
#include "VyrObject.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelSort.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStSpecsManagerLocal.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <new>
#include <vector>

using namespace VyrQelStSpecsManagerLocal;

namespace
{
// Holds the specs of one studio in two places: a slot table of registered specs that grows on
// demand, and a standby list. Both own a reference on the specs they hold. Initialize comes first,
// as it ties the manager to its studio and mesh part; LoadSpecs then sends the persistent specs to
// the table or to standby. A registered spec finds its slot through its internal tag, the slot
// index plus one. _Supports carries partition tags from GetSpecsSupports or SetSpecsSupports to
// CleanUpSupports. Remove gives up the whole set-up, while RemoveAllSpecs leaves the manager tied
// to its studio.
constexpr std::uint32_t kTableGrowth = 10;

// Swaps a counted reference held in a field. The AddRef comes before the Release so that setting
// the same object again cannot destroy it in between. A null value just clears the field.
template <class T>
void Replace(T*& field, T* value)
{
  if (value)
    value->AddRef();
  if (field)
    field->Release();
  field = value;
}
}  // namespace

// Shared with the compatibility and meshing sources ----------------------------------------------

bool VyrQelStSpecsManager::IsLocalSpecification(VyrIQelStSpec* spec)
{
  // A spec counts as local when it answers to the VyrIQelLocalSpecification interface.
  const VyrIQelLocalSpecification_var local(spec);
  return local != nullptr;
}

bool VyrQelStSpecsManager::SameComponent(VyrBaseUnknown* a, VyrBaseUnknown* b)
{
  // Two interface pointers to one object can differ, so the implementations are compared as well.
  // Null matches nothing, not even another null.
  return a && b && (a == b || a->GetImpl() == b->GetImpl());
}

HRESULT VyrQelStSpecsManager::ListLocalSpecifications(VyrIQelMeshPart* part, const char* component,
                                                      const char* type, VyrListValVyrBaseUnknown_var& specs)
{
  if (!part)
    return E_UNEXPECTED;
  const VyrIQelLocalSpecificationAccess_var access(part->GetComponent(component));
  // A component without this access is no error: S_FALSE comes back and the list stays as it was.
  if (!access)
    return S_FALSE;
  return access->GetSpecifications(type ? type : "", specs);
}

// Construction ----------------------------------------------------------------------------------

VyrQelStSpecsManager::VyrQelStSpecsManager()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStSpecsManager");
}

VyrQelStSpecsManager::~VyrQelStSpecsManager()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStSpecsManager");
  // Relies on Remove being repeatable: after an explicit call the fields are null and the lists
  // empty, so nothing is released twice.
  Remove();
}

// Set-up and accessors --------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::Initialize(VyrIQelStudio* studio)
{
  if (!studio)
    return VYR_QEL_LOG_ERROR("\"Failed to initialize Spec Manager: No Studio Found\"", E_UNEXPECTED);
  // The studio must be in place before StudioBase is asked for, as that reads _Studio.
  Replace(_Studio, studio);
  _OnClose = 0;
  _OnStream = 0;
  _LocalSpecsModified = 0;
  if (VyrQelStudioBase* base = StudioBase())
    base->SetSpecManager(this);
  const VyrHandle<VyrIQelMeshPart> part(studio->GetBase());
  Replace<VyrIQelMeshPart>(_MeshPart, part);
  // A second Initialize changes the studio and the mesh part but keeps the visualization manager
  // already found.
  if (!_VisuManager)
  {
    const VyrIQelStudioSpecVisuManager_var visu(studio);
    Replace<VyrIQelStudioSpecVisuManager>(_VisuManager, visu);
  }
  return S_OK;
}

VyrQelStudioBase* VyrQelStSpecsManager::StudioBase() const
{
  // Null without a studio, or when the studio's implementation is not a VyrQelStudioBase; callers
  // have to test for it.
  return _Studio ? dynamic_cast<VyrQelStudioBase*>(_Studio->GetImpl()) : nullptr;
}

HRESULT VyrQelStSpecsManager::SetCaptureManager(VyrQelStCaptureSpecManager* manager)
{
  // The first capture manager stays until Remove clears it, and a later one is refused.
  // SetFilletSpecManager keeps the same rule, whereas Set1DMesherManager replaces freely and
  // accepts null.
  if (!manager || _CaptureManager)
    return E_UNEXPECTED;
  Replace(_CaptureManager, manager);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::SetFilletSpecManager(VyrQelStFilletSpecManager* manager)
{
  if (!manager || _FilletSpecManager)
    return E_UNEXPECTED;
  Replace(_FilletSpecManager, manager);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::Set1DMesherManager(VyrQelSt1DMesherManager* manager)
{
  Replace(_1DMesherManager, manager);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::SetBoundaryMesh(VyrIQelBoundaryMesh* boundaryMesh)
{
  if (SameComponent(_BoundaryMesh, boundaryMesh))
    return S_FALSE;
  if (_BoundaryMesh)
  {
    // The old boundary mesh is reset while the manager still holds its reference, then released.
    _BoundaryMesh->Reset();
    _BoundaryMesh->Release();
    _BoundaryMesh = nullptr;
  }
  if (!boundaryMesh)
    return S_OK;
  Replace(_BoundaryMesh, boundaryMesh);
  _BoundaryMesh->SetStudio(_Studio);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::SetDefaultSpec(VyrIQelStSpec* spec)
{
  Replace(_DefaultSpec, spec);
  // Null clears the default spec, yet the call reports E_UNEXPECTED.
  if (!spec)
    return E_UNEXPECTED;
  spec->SetStudio(_Studio);
  // Tag 0 marks a spec that has no slot in the table, where tags start at 1.
  spec->SetInternalTag(0);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::SetDedicatedSpec(VyrIQelStSpec* spec)
{
  Replace(_DedicatedSpec, spec);
  // Clearing the dedicated spec is allowed and answers S_FALSE, unlike SetDefaultSpec.
  if (!spec)
    return S_FALSE;
  spec->SetImpactMode(0);
  return S_OK;
}

void VyrQelStSpecsManager::SetDedicatedMode(int mode)
{
  // Stored in 16 bits, so just values from -32768 to 32767 come back unchanged from the getter.
  _DedicatedMode = static_cast<std::int16_t>(mode);
}

int VyrQelStSpecsManager::GetDedicatedMode() const
{
  return _DedicatedMode;
}

void VyrQelStSpecsManager::SetStripOptimization(int on)
{
  _StripOptimization = on;
}

int VyrQelStSpecsManager::GetStripOptimization() const
{
  return _StripOptimization;
}

void VyrQelStSpecsManager::SetResilientMode(int mode)
{
  _ResilientMode = static_cast<std::int16_t>(mode);
}

int VyrQelStSpecsManager::GetResilientMode() const
{
  return _ResilientMode;
}

int VyrQelStSpecsManager::WithUndo() const
{
  return 1;
}

HRESULT VyrQelStSpecsManager::SetModifiedSpec(VyrIQelStSpec* spec)
{
  Replace(_ModifiedSpec, spec);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::SetCapturedMeshParts(VyrQelListOfMeshPart* parts)
{
  // The old list goes before the new one is allocated, so a failed allocation leaves no captured
  // mesh parts. The manager owns the copy, and the caller keeps its own list.
  delete _CapturedMeshParts;
  _CapturedMeshParts = nullptr;
  if (!parts)
    return S_OK;
  auto* copy = new (std::nothrow) VyrQelListOfMeshPart();
  if (!copy)
    return E_OUTOFMEMORY;
  for (VyrIQelMeshPart* part : *parts)
    copy->Append(part);
  _CapturedMeshParts = copy;
  return S_OK;
}

void VyrQelStSpecsManager::SetLocalMeshingPartitions(const VyrQelStListOfPartitions& partitions)
{
  // An empty list is ignored and the former partitions stay, while SetListOfPartitionsForSizeMap
  // takes an empty list as a way to clear.
  if (partitions.GetNumberOf() == 0)
    return;
  _LocalMeshingPartitions.Reset();
  for (VyrIQelStPartition* partition : partitions)
    _LocalMeshingPartitions.Add(partition);
}

void VyrQelStSpecsManager::SetListOfPartitionsForSizeMap(const VyrQelStListOfPartitions& partitions)
{
  _SizeMapPartitions.Reset();
  for (VyrIQelStPartition* partition : partitions)
    _SizeMapPartitions.Add(partition);
}

HRESULT VyrQelStSpecsManager::CreateSpec(const char* type, VyrIQelStSpec*& spec)
{
  spec = nullptr;
  auto* host = new (std::nothrow) VyrObject(type ? type : "", "VyrQelStudioSpecObj");
  if (!host)
    return E_OUTOFMEMORY;
  void* found = nullptr;
  const HRESULT queried = host->QueryInterface(IID_VyrIQelStSpec, &found);
  // The reference obtained by the query keeps the object alive and passes to the caller. If the
  // query failed, this Release gives up the creation reference.
  host->Release();
  if (FAILED(queried))
    return queried;
  spec = static_cast<VyrIQelStSpec*>(found);
  if (!spec)
    return VYR_FAIL("the new host is not a spec");
  spec->SetStudio(_Studio);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::GetSpecs(VyrQelList<VyrIQelStSpec>& specs, const char* type)
{
  // Without a type, all specs are wanted; GetPartitionsFromSpecType, in contrast, finds nothing
  // for a null type.
  const auto wanted = [type](VyrIQelStSpec* spec) { return !type || spec->GetImpl()->IsAKindOf(type); };
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
    if (VyrIQelStSpec* spec = _Registered[slot]; spec && wanted(spec))
      specs.Append(spec);
  // Registered specs come in slot order, standby ones by rank. The sort reorders the member list
  // itself, not a copy. The results are appended, so what the caller's list already holds stays.
  SortSpecs(_Standby);
  for (int i = 0; i < _Standby.Size(); ++i)
  {
    VyrIQelStSpec* spec = _Standby[i];
    if (!spec)
      break;
    if (wanted(spec))
      specs.Append(spec);
  }
  return S_OK;
}

HRESULT VyrQelStSpecsManager::GetPartitionsFromSpecType(const char* type, VyrQelStListOfPartitions& partitions)
{
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
  {
    VyrIQelStSpec* spec = _Registered[slot];
    if (!spec || !type || !spec->GetImpl()->IsAKindOf(type))
      continue;
    VyrQelStListOfPartitions own(10);
    spec->GetPartitions(own);
    for (VyrIQelStPartition* partition : own)
      partitions.Add(partition);
  }
  return S_OK;
}

HRESULT VyrQelStSpecsManager::GetPartitionsToRemesh(VyrQelStListOfPartitions& partitions)
{
  VyrQelStudioBase* base = StudioBase();
  if (!base)
    return E_UNEXPECTED;
  for (VyrIQelStPartition* partition : base->GetListToRemesh())
    partitions.Add(partition);
  return S_OK;
}

bool VyrQelStSpecsManager::IsInLocalMeshingPartitions(VyrIQelStPartition* partition) const
{
  if (!partition || _LocalMeshingPartitions.GetNumberOf() == 0 || !_LocalMeshingPartitions[0])
    return false;
  // The first partition speaks for the whole list, which is taken to be of one dimension.
  const int dimension = _LocalMeshingPartitions[0]->GetDimension();
  const int own = partition->GetDimension();
  if (own == dimension)
    return _LocalMeshingPartitions.IsIn(partition) != 0;
  // The search climbs from a partition to its sons of higher dimension and stops above the
  // dimension of the list. With faces in the list, an edge is in when one of its faces is, and a
  // vertex when one of its edges is.
  if (own > dimension)
    return false;
  unsigned int count = 0;
  VyrIQelStPartition** sons = partition->GetSons(count);
  for (unsigned int i = 0; i < count; ++i)
    if (sons[i] && IsInLocalMeshingPartitions(sons[i]))
      return true;
  return false;
}

bool VyrQelStSpecsManager::IsInLocalMeshingPartitions(const VyrQelStListOfPartitions& partitions) const
{
  for (VyrIQelStPartition* partition : partitions)
    if (IsInLocalMeshingPartitions(partition))
      return true;
  return false;
}

// The table of registered specs -------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::AppendSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  // The first free slot is reused, so slot order need not be the order of registration.
  std::uint32_t slot = 0;
  while (slot < _Capacity && _Registered[slot])
    ++slot;
  if (slot == _Capacity)
  {
    // The trailing parentheses zero the new slots, which is what marks them as free. An eleventh
    // spec in a full table of 10 lands in slot 10 with tag 11, and the capacity becomes 20.
    auto* grown = new (std::nothrow) VyrIQelStSpec*[_Capacity + kTableGrowth]();
    if (!grown)
      return E_OUTOFMEMORY;
    for (std::uint32_t i = 0; i < _Capacity; ++i)
      grown[i] = _Registered[i];
    delete[] _Registered;
    _Registered = grown;
    _Capacity += kTableGrowth;
  }
  _Registered[slot] = spec;
  ++_NbRegistered;
  spec->SetInternalTag(slot + 1);
  spec->SetRank(static_cast<int>(_NbRegistered));
  if (Contains(_Standby, spec))
    _Standby.Remove(spec);  // its standby reference becomes the table's
  else
    spec->AddRef();
  return S_OK;
}

HRESULT VyrQelStSpecsManager::UnAppendSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  const std::uint32_t tag = spec->GetInternalTag();
  // The tag alone is not enough: the slot must hold this very spec, otherwise nothing changes and
  // S_FALSE comes back.
  if (tag == 0 || tag > _Capacity || _Registered[tag - 1] != spec)
    return S_FALSE;
  --_NbRegistered;
  // The slot and the tag are cleared before the spec is removed and its display updated, so the
  // table no longer shows it during those calls.
  _Registered[tag - 1] = nullptr;
  spec->SetInternalTag(0);
  if (IsLocalSpecification(spec))
    spec->Remove();
  const HRESULT shown = UpdateVisuSpec(spec);
  // Comes last because the table's reference may be the final one, and the spec is used up to
  // here.
  spec->Release();
  return shown;
}

HRESULT VyrQelStSpecsManager::SortSpecs(VyrQelList<VyrIQelStSpec>& specs)
{
  int count = 0;
  // The list ends at its first null entry; whatever stands behind it is not sorted and is gone
  // after the refill.
  while (count < specs.Size() && specs[count])
    ++count;
  if (count == 0)
    return S_FALSE;
  std::vector<double> ranks;
  std::vector<int> order;
  std::vector<VyrIQelStSpec*> sorted;
  try
  {
    // Memory is taken before the list is touched, so a failure here or in the sort leaves the list
    // as it was.
    ranks.resize(static_cast<std::size_t>(count));
    order.resize(static_cast<std::size_t>(count));
    sorted.reserve(static_cast<std::size_t>(count));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < count; ++i)
    ranks[static_cast<std::size_t>(i)] = specs[i]->GetRank();
  VYR_TRY(VyrQelSort::SortTab(count, ranks.data(), order.data(), VyrQelSort::Ascending));
  // The sort fills `order` with positions in the old list. Ranks 3, 1, 2 give positions 1, 2, 0.
  for (int i = 0; i < count; ++i)
    sorted.push_back(specs[order[static_cast<std::size_t>(i)]]);
  specs.RemoveAll();
  for (VyrIQelStSpec* spec : sorted)
    specs.Append(spec);
  return S_OK;
}

// Loading ---------------------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::LoadSpecs(int minDimension, int maxDimension)
{
  if (!_Studio || !_MeshPart)
    return E_UNEXPECTED;
  // The partitions are built first, before the specs that refer to them are loaded.
  VYR_TRY(BuildPartitions());
  VyrListValVyrBaseUnknown_var entries;
  // The results of both listings are ignored: a mesh part without one of these components just
  // adds no entries.
  ListLocalSpecifications(_MeshPart, "Mesh", "", entries);
  VyrListValVyrBaseUnknown_var topology;
  ListLocalSpecifications(_MeshPart, "Topology", "", topology);
  entries.Append(topology);
  // Stays raised while specs are loaded and placed, and is lowered after the loop even when an
  // error ended it.
  _OnStream = 1;

  HRESULT result = S_OK;
  for (int i = 1; i <= entries.Size() && SUCCEEDED(result); ++i)
  {
    const VyrIQelStSpec_var spec(entries[i].Get());
    const VyrHandle<VyrIQelLocalSpecificationPrivate> persistent(entries[i].Get());
    if (!spec || !persistent || !IsPersistent(spec))
      continue;
    // Both limits are included, so a call with 1 and 2 takes specs on edges and faces and leaves
    // the others unloaded.
    const int dimension = spec->GetSupportDimension();
    if (dimension < minDimension || dimension > maxDimension)
      continue;
    spec->SetStudio(_Studio);
    int conflicts = 0;
    if (SUCCEEDED(spec->Load()) && SUCCEEDED(ComputeCompatibility(spec, conflicts)) && conflicts == 0)
    {
      // A spec saved as meshed is added with AddSpec; in another state it is just registered.
      const HRESULT placed = spec->GetState() == VyrQelStSpecMeshed ? AddSpec(spec) : RegisterSpec(spec);
      if (SUCCEEDED(placed))
      {
        // A placed spec without a tag is in no slot, although placing it reported success. This is
        // the one case that ends the loop with an error.
        if (spec->GetInternalTag() == 0)
          result = VYR_QEL_LOG_ERROR("\"Load spec failed\"", E_FAIL);
        continue;
      }
    }
    // Second chance for a spec that could not be loaded, conflicted or was not placed: its
    // computation is declared invalid and the check is repeated. If it still cannot be registered,
    // it waits in standby and loading goes on.
    spec->InvalidComputation();
    conflicts = 0;
    if (SUCCEEDED(ComputeCompatibility(spec, conflicts)) && conflicts == 0 && SUCCEEDED(RegisterSpec(spec)))
      continue;
    AddStandbySpec(spec);
  }
  _OnStream = 0;
  return result;
}

HRESULT VyrQelStSpecsManager::RewireMeshSpecsStudio()
{
  if (_Standby.Size() == 0)
    return S_FALSE;
  // The loop walks a copy, so a change to _Standby during Load or UpdateVisuSpec cannot shift it.
  // Specs that already have a studio are left alone.
  const VyrQelList<VyrIQelStSpec> copy(_Standby);
  for (int i = 0; i < copy.Size(); ++i)
  {
    VyrIQelStSpec* spec = copy[i];
    if (!spec || spec->GetStudio())
      continue;
    spec->SetStudio(_Studio);
    spec->Load();
    UpdateVisuSpec(spec);
  }
  return S_OK;
}

// Supports --------------------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::GetSpecsSupports(unsigned int& count, unsigned int*& tags, int rebuild)
{
  count = 0;
  tags = nullptr;
  // Without `rebuild`, the tags stored earlier are handed out as they are.
  if (rebuild)
  {
    _Supports.RemoveAll();
    for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
    {
      VyrIQelStSpec* spec = _Registered[slot];
      if (!spec)
        continue;
      const bool persistent = IsPersistent(spec);
      // Local specifications that are not persistent leave no support.
      if (!persistent && IsLocalSpecification(spec))
        continue;
      VyrQelStListOfPartitions partitions(10);
      if (FAILED(spec->GetPartitions(partitions)))
        break;
      const VyrQelStSpecCompatibility* codes = spec->GetCompatibility();
      if (!codes)
        continue;
      // The codes run parallel to the partitions. Just those where the spec stands alone count,
      // and a persistent spec enters its tag twice: alone on partition 12, it adds 12, 12.
      for (int i = 0; i < partitions.GetNumberOf(); ++i)
        if (partitions[i] && codes[i] == VyrQelStSpecAlone)
        {
          _Supports.Append(static_cast<int>(partitions[i]->GetTag()));
          if (persistent)
            _Supports.Append(static_cast<int>(partitions[i]->GetTag()));
        }
    }
  }
  count = static_cast<unsigned int>(_Supports.Size());
  if (count == 0)
    return S_FALSE;
  // The caller owns this array and frees it with delete[]. Nothing is allocated when there are no
  // supports.
  tags = new (std::nothrow) unsigned int[count];
  if (!tags)
  {
    count = 0;
    return E_OUTOFMEMORY;
  }
  // _Supports counts from 1, the array from 0.
  for (unsigned int i = 0; i < count; ++i)
    tags[i] = static_cast<unsigned int>(_Supports[static_cast<int>(i) + 1]);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::SetSpecsSupports(unsigned int count, const unsigned int* tags)
{
  if (count == 0 || !tags)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Supports.RemoveAll();
  HRESULT result = S_OK;
  // Unknown tags are dropped and turn the result into E_FAIL, but the known ones are still kept
  // for CleanUpSupports.
  for (unsigned int i = 0; i < count; ++i)
    if (_Studio->GetPartition(tags[i]))
      _Supports.Append(static_cast<int>(tags[i]));
    else
      result = E_FAIL;
  if (static_cast<unsigned int>(_Supports.Size()) != count)
    result = E_FAIL;
  return result;
}

HRESULT VyrQelStSpecsManager::CleanUpSupports()
{
  if (!_Studio)
    return E_FAIL;
  if (_Supports.Size() && _Studio->GetVerboseMode() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("Warning: mesh specifications are lost on %d partitions\n",
                                          _Supports.Size());
  // Partitions that the studio no longer has are passed over. The list is emptied afterwards, so a
  // second call does nothing.
  for (int i = 1; i <= _Supports.Size(); ++i)
    if (VyrIQelStPartition* partition = _Studio->GetPartition(static_cast<unsigned int>(_Supports[i])))
      partition->EmptyWithSpec(1, 1, 1);
  _Supports.RemoveAll();
  return S_OK;
}

// Removal ---------------------------------------------------------------------------------------

void VyrQelStSpecsManager::RemoveStandbySpecs(bool show)
{
  for (int i = 0; i < _Standby.Size(); ++i)
  {
    VyrIQelStSpec* spec = _Standby[i];
    if (!spec)
      break;
    spec->Remove();
    if (show)
      UpdateVisuSpec(spec);
    // The list's reference goes after the last use of the spec; RemoveAll below then drops the
    // pointers.
    spec->Release();
  }
  _Standby.RemoveAll();
}

void VyrQelStSpecsManager::RemoveRegisteredSpecs(bool show)
{
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
  {
    VyrIQelStSpec* spec = _Registered[slot];
    if (!spec)
      continue;
    // The spec is disconnected and removed while its slot still holds the reference, which is
    // given up afterwards.
    DisconnectSpec(spec, 0);
    spec->Remove();
    if (show)
      UpdateVisuSpec(spec);
    spec->Release();
    _Registered[slot] = nullptr;
  }
  // With the capacity back at 0, the next AppendSpec allocates a fresh table.
  delete[] _Registered;
  _Registered = nullptr;
  _NbRegistered = 0;
  _Capacity = 0;
  _Deferred.RemoveAll();
}

HRESULT VyrQelStSpecsManager::Remove()
{
  SetModifiedSpec(nullptr);
  // Raised before the specs go, so that code called during their removal can tell a closing from a
  // plain removal. Initialize lowers it again.
  _OnClose = 1;
  _LocalSpecsModified = 0;
  // Both spec removals refresh the display, so they run while the visualization manager and the
  // studio are still held. The studio is released last of all.
  RemoveStandbySpecs(/*show=*/true);
  Replace<VyrQelSt1DMesherManager>(_1DMesherManager, nullptr);
  if (_BoundaryMesh)
  {
    _BoundaryMesh->Reset();
    Replace<VyrIQelBoundaryMesh>(_BoundaryMesh, nullptr);
  }
  Replace<VyrIQelStSpec>(_DefaultSpec, nullptr);
  Replace<VyrIQelStSpec>(_DedicatedSpec, nullptr);
  RemoveRegisteredSpecs(/*show=*/true);
  Replace<VyrIQelMeshPart>(_MeshPart, nullptr);
  Replace<VyrIQelStudioSpecVisuManager>(_VisuManager, nullptr);
  Replace<VyrQelStCaptureSpecManager>(_CaptureManager, nullptr);
  delete _CapturedMeshParts;
  _CapturedMeshParts = nullptr;
  Replace<VyrQelStFilletSpecManager>(_FilletSpecManager, nullptr);
  Replace<VyrIQelStudio>(_Studio, nullptr);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::RemoveAllSpecs()
{
  SetModifiedSpec(nullptr);
  _LocalSpecsModified = 0;
  // The display is not refreshed here and the closing flag stays as it was. The default and
  // dedicated specs also remain.
  RemoveStandbySpecs(/*show=*/false);
  RemoveRegisteredSpecs(/*show=*/false);
  // The capture and fillet managers are reset, not released, and go on serving the specs added
  // next.
  if (_CaptureManager)
    _CaptureManager->Reset();
  if (_FilletSpecManager)
    _FilletSpecManager->Reset();
  return S_OK;
}
