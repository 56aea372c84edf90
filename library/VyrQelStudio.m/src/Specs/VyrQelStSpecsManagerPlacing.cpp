// The specs manager: placing specs on their supports and registering them, standby specs, and
// unregistering, disconnecting, removing and deleting specs.
#include "VyrQelStSpecsManager.h"

#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStSpecsManagerLocal.h"
#include "VyrQelStTransaction.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>
#include <new>

using namespace VyrQelStSpecsManagerLocal;

namespace
{
// The mesh-reference record of a change of registration.
void RecordReference(const char* what, VyrIQelStSpec* spec)
{
  // The spec is dumped without a null test, so callers must have checked it. With no active
  // channel nothing is written.
  VyrTrace* channel = VyrQelTraceServices::_MshRef;
  if (!channel || !channel->IsActive())
    return;
  channel->TraPut(what);
  spec->Dump(0, channel);
}
}  // namespace

// Placing and removing specs --------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::BuildPartitions()
{
  // A missing studio or partition manager counts as success: there is nothing to build, and the
  // caller goes on.
  if (VyrIQelStPartitionManager* partitions = _Studio ? _Studio->GetPartitionManager() : nullptr)
  {
    const HRESULT built = partitions->CreatePartitions();
    if (FAILED(built))
      return built;
  }
  return S_OK;
}

// Same rules as BuildPartitions, but it synchronises the partitions instead of creating them. The
// meshing entry points call this one, while the registration of specs calls BuildPartitions.
HRESULT VyrQelStSpecsManager::UpdatePartitions()
{
  if (VyrIQelStPartitionManager* partitions = _Studio ? _Studio->GetPartitionManager() : nullptr)
  {
    const HRESULT updated = partitions->SynchronizePartitions();
    if (FAILED(updated))
      return updated;
  }
  return S_OK;
}

void VyrQelStSpecsManager::RemoveSupports(VyrIQelStSpec* spec)
{
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  const bool persistent = IsPersistent(spec);
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition)
      continue;
    const int tag = static_cast<int>(partition->GetTag());
    _Supports.RemoveValue(tag);
    if (persistent)
      _Supports.RemoveValue(tag);
  }
}

HRESULT VyrQelStSpecsManager::AddSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  // The spec must already point to this studio. RegisterStandbySpec therefore calls SetStudio
  // before it comes here through RegisterSpec.
  if (!_Studio || spec->GetStudio() != _Studio)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(spec->GetPartitions(partitions));
  // The codes run parallel to the spec's partitions: codes[i] belongs to partitions[i]. The list
  // and the codes must therefore come from the same state of the spec.
  const VyrQelStSpecCompatibility* codes = spec->GetCompatibility();
  if (!codes)
    return E_UNEXPECTED;
  const int count = partitions.GetNumberOf();

  bool captureFailed = false;
  // The placing sits in a lambda so that each early return inside it, including those of VYR_TRY,
  // still reaches the shared handling below.
  const HRESULT placed = [&]() -> HRESULT {
    // All codes are checked before the first change, so one incompatible partition refuses the
    // spec while the partitions and the manager are still as they were.
    for (int i = 0; i < count; ++i)
      if (codes[i] < VyrQelStSpecAlone)
        return VYR_FAIL("a partition of the spec is incompatible with it");
    if (IsLocalSpecification(spec))
      _LocalSpecsModified = 1;
    for (VyrIQelStPartition* partition : partitions)
    {
      if (!partition)
        continue;
      // On an exclusive partition an active spec that is exclusive too must give way, unless it
      // belongs to the same component. It is unregistered before the new spec becomes active, and
      // the last argument lets it wait on standby if it is local.
      const bool exclusive = spec->IsExclusivePartition(partition) == 1;
      if (exclusive)
        if (VyrIQelStSpec* active = partition->GetActiveSpec();
            active && active->IsExclusivePartition(partition) == 1 &&
            !SameComponent(active, spec))
          UnRegisterSpec(active, 1, 1);
      auto* own = dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl());
      if (!own)
        return VYR_FAIL("a partition of the spec has no implementation of ours");
      VYR_TRY(own->AddSpec(spec));
      if (exclusive)
        VYR_TRY(own->ActiveSpec(spec));
    }
    VYR_TRY(AppendSpec(spec));
    if (_CaptureManager)
    {
      const HRESULT captured = _CaptureManager->RegisterSpec(spec);
      if (FAILED(captured))
      {
        captureFailed = true;
        return captured;
      }
    }
    // One deferred partition is enough to put the whole spec in _Deferred. RemoveSpec reads that
    // list later to choose how the spec is disconnected.
    for (int i = 0; i < count; ++i)
      if (codes[i] == VyrQelStSpecDeferred)
      {
        _Deferred.AddUnique(spec);
        break;
      }
    return UpdateVisuSpec(spec);
  }();

  // A failed capture registration leaves without a trace and without touching the supports.
  if (captureFailed)
    return placed;
  if (FAILED(placed) && _Studio->GetVerboseMode() && VyrQelTraceServices::_Print)
  {
    VyrUnicodeString name;
    spec->GetName(name);
    VyrQelTraceServices::_Print->TraPrint("VyrQelStSpecsManager::AddSpec %s Tag: %d Spec: %x HR: %d\n",
                                          name.Str().c_str(), static_cast<int>(spec->GetInternalTag()),
                                          static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(spec)),
                                          static_cast<int>(placed));
  }
  RemoveSupports(spec);
  return placed;
}

HRESULT VyrQelStSpecsManager::RegisterSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Studio->OpenEdition();
  // The partitions must exist before AddSpec asks the spec for them.
  VYR_TRY(BuildPartitions());
  VyrQelStudioBase* base = StudioBase();
  if (base)
    base->CountSpecRegistration();
  // A spec that already has an external tag is turned away before it reaches a partition.
  if (spec->GetExternalTag() != 0)
    return E_NOTIMPL;
  VYR_TRY(AddSpec(spec));

  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(spec->GetPartitions(partitions));
  const VyrQelStSpecCompatibility* codes = spec->GetCompatibility();
  if (!codes)
    return VYR_FAIL("the spec has no compatibility codes");
  // Only where the spec stands alone, and where it asks for it itself, is the present mesh of the
  // partition emptied. Partitions with other codes keep theirs.
  for (int i = 0; i < partitions.GetNumberOf(); ++i)
    if (VyrIQelStPartition* partition = partitions[i];
        partition && codes[i] == VyrQelStSpecAlone && spec->RemoveMeshWithRegister(partition))
      partition->EmptyWithSpec(1, 1, 1);
  // The transaction hears of the spec only once the registration has succeeded. UnRegisterSpec
  // does the reverse and tells it before the removal.
  if (base)
    if (VyrQelStTransaction* transaction = base->GetCurrentTransaction())
      transaction->RegisterSpec(spec);
  RecordReference("RegisterSpec\n", spec);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::AddStandbySpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  _Studio->OpenEdition();
  if (Contains(_Standby, spec))
    return S_FALSE;
  // RemoveSupports reads the spec's partitions, so it has to run before ResetSupport.
  RemoveSupports(spec);
  spec->ResetSupport();
  spec->InvalidComputation();
  // This reference goes with the place on the standby list and keeps the spec alive when the one
  // held by UnRegisterSpec is released.
  spec->AddRef();
  _Standby.Append(spec);
  // An internal tag of zero marks a spec that is not registered. RegisterStandbySpec insists on
  // it, and UnRegisterSpec and DeleteSpec branch on it.
  spec->SetInternalTag(0);
  spec->SetStudio(nullptr);
  RecordReference("AddStandbySpec\n", spec);
  return S_OK;
}

HRESULT VyrQelStSpecsManager::RegisterStandbySpec(VyrIQelStSpec* spec, int withPriority)
{
  if (_Standby.Size() == 0)
    return S_FALSE;
  VYR_TRY(BuildPartitions());
  SortSpecs(_Standby);
  // The loop runs over a copy because registering a spec can push another one back to standby and
  // so change _Standby. Specs that arrive that way wait for the next call.
  const VyrQelList<VyrIQelStSpec> copy(_Standby);
  for (int i = 0; i < copy.Size(); ++i)
  {
    VyrIQelStSpec* standby = copy[i];
    if (!standby)
      break;
    // A given spec narrows the loop to that one; null lets all of them through.
    if (spec && standby != spec)
      continue;
    if (standby->GetInternalTag() != 0)
      return VYR_QEL_LOG_ERROR("\"Registred Spec\"", E_UNEXPECTED);
    standby->SetStudio(_Studio);
    // A spec that cannot be loaded, or whose compatibility cannot be computed, is passed over
    // without failing the call. A failure of RegisterSpec, by contrast, ends the loop.
    if (FAILED(standby->Load()))
      continue;
    int conflicts = 0;
    if (FAILED(ComputeCompatibility(standby, conflicts)))
      continue;
    if (conflicts == 0)
    {
      VYR_TRY(RegisterSpec(standby));
      continue;
    }
    // In a conflict only a persistent spec may push others aside; another kind simply goes on
    // waiting. Precedence is tried first, and priority only if the caller allows it and conflicts
    // remain.
    if (!IsPersistent(standby))
      continue;
    RemovingConflictsByPrecedence(standby, conflicts);
    if (withPriority && conflicts)
      RemovingConflictsByPriority(standby, conflicts);
  }
  return S_OK;
}

HRESULT VyrQelStSpecsManager::UnRegisterSpec(VyrIQelStSpec* spec, int mode, int toStandby)
{
  if (!spec)
    return E_INVALIDARG;
  // S_FALSE tells the caller that there was nothing to do. DeleteSpec relies on this not being a
  // failure.
  if (spec->GetInternalTag() == 0)
    return S_FALSE;
  if (!_Studio)
    return E_UNEXPECTED;
  _Studio->OpenEdition();
  if (VyrQelStudioBase* base = StudioBase())
    if (VyrQelStTransaction* transaction = base->GetCurrentTransaction())
      transaction->UnRegisterSpec(spec);
  const bool local = IsLocalSpecification(spec);
  if (local)
    _LocalSpecsModified = 1;
  RecordReference("UnRegisterSpec\n", spec);
  // The removal may give up the manager's hold on the spec, yet AddStandbySpec still needs it
  // afterwards. This reference bridges the gap.
  spec->AddRef();
  HRESULT result = RemoveSpec(spec, mode);
  // Only local specs can go back to standby, and only after a clean removal; for others toStandby
  // has no effect.
  if (SUCCEEDED(result) && toStandby && local)
    result = AddStandbySpec(spec);
  spec->Release();
  return result;
}

HRESULT VyrQelStSpecsManager::RemoveSpec(VyrIQelStSpec* spec, int mode)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  const std::uint32_t tag = spec->GetInternalTag();
  // Tags start at 1 and slots at 0, so tag 5 lies in slot 4. Comparing the slot with the spec also
  // catches a tag that belongs to another registration.
  if (tag == 0 || tag > _Capacity || _Registered[tag - 1] != spec)
    return S_FALSE;
  spec->BeforeRemove();
  // Whether the spec is deferred must be read before it leaves _Deferred. A deferred spec is
  // disconnected with mode 0, which leaves the meshes of its partitions alone.
  const bool deferred = Contains(_Deferred, spec);
  VYR_TRY(DisconnectSpec(spec, deferred ? 0 : mode));
  if (_CaptureManager)
    VYR_TRY(_CaptureManager->UnRegisterSpec(spec));
  _Deferred.Remove(spec);
  return UnAppendSpec(spec);
}

HRESULT VyrQelStSpecsManager::DisconnectSpec(VyrIQelStSpec* spec, int mode)
{
  if (!spec || !_Studio)
    return E_FAIL;
  VyrQelStListOfPartitions partitions(10);
  VYR_TRY(spec->GetPartitions(partitions));
  // The spec is detached from all its partitions before one of them is emptied, because the loop
  // below spares partitions that still have an active spec. Mode 0 stops after this detaching, and
  // mode 2 also spares partitions whose sons are not empty.
  for (VyrIQelStPartition* partition : partitions)
    if (auto* own = partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr)
      own->RemoveSpec(spec, mode);
  if (mode == 0)
    return S_OK;
  const int force = spec->IsVolatile() ? 0 : 1;
  _Studio->OpenEdition();
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetActiveSpec())
      continue;
    if (mode == 2 && !partition->IsSonsEmpty())
      continue;
    partition->EmptyWithSpec(1, force, 0);
  }
  return S_OK;
}

HRESULT VyrQelStSpecsManager::DeleteSpec(VyrIQelStSpec* spec, int mode, int deleteLocalSpecification)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  // A waiting spec is first given the chance to register, so that the removal can work on its
  // partitions. If it stays unregistered, UnRegisterSpec returns S_FALSE and the deletion goes on.
  if (spec->GetInternalTag() == 0)
    RegisterStandbySpec(spec, 0);
  spec->AddRef();
  spec->SetPerpetuity(0);
  // The last argument is 0 because a local spec would otherwise be put on standby just before it
  // is deleted.
  const HRESULT unregistered = UnRegisterSpec(spec, mode, 0);
  if (FAILED(unregistered))
  {
    spec->Release();
    return unregistered;
  }
  spec->Remove();
  if (deleteLocalSpecification)
  {
    // The local specification is looked up from the spec after Remove, so the reference taken
    // above must last until this block is done.
    const VyrIQelLocalSpecificationAccess_var access(_Studio);
    const VyrIQelLocalSpecification_var local(spec);
    if (access && local)
      access->RemoveSpecification(local);
  }
  spec->Release();
  return S_OK;
}
