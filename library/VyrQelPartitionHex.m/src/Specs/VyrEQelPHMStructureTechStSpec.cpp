/*
 * Gives a group of regions a structured technique, mapped or midpoint, and checks which of them
 * accept it. ComputeState tries the build on each region and settles whether the specification is
 * valid, without applying anything as the user's choice. UpdateMesh applies the technique and then
 * counts the regions again, since ApplyTechnique passes over those that cannot be built. The
 * manager of the first region is used for all, so the group is expected to share one.
 */
#include "VyrEQelPHMStructureTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPHMStructureTechStSpec, VyrQelPHMMeshTechStSpec, "VyrQelStudioPHMStructureTechSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelPHMStructureTechStSpec);

namespace
{
// Judges by the technique that is active now, not by what was requested. A null manager or a
// region without a technique counts as not structured, so callers can pass either without a test
// of their own.
bool IsStructured(const VyrQelMsbMeshabilityMgr* manager, VyrQelTopologicalObject* region)
{
  const VyrQelMsbMeshableVol* tech =
      manager ? manager->GetActiveMeshTech(static_cast<VyrQelTopRegion*>(region)) : nullptr;
  return tech && (tech->GetKind() == VyrQelMsbTechKind::Mapped || tech->GetKind() == VyrQelMsbTechKind::Midpoint);
}
}  // namespace

VyrEQelPHMStructureTechStSpec::VyrEQelPHMStructureTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPHMStructureTechStSpec");
}

VyrEQelPHMStructureTechStSpec::~VyrEQelPHMStructureTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPHMStructureTechStSpec");
}

// Applies the technique to the whole group, hence the refusal of a single partition, and succeeds
// when every region ends up structured.
HRESULT VyrEQelPHMStructureTechStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return E_INVALIDARG;
  if (!GetStudio())
    return E_UNEXPECTED;
  const HRESULT applied = ApplyTechnique();
  if (FAILED(applied))
  {
    Report("AssignStructureTechERR_0002", 2);
    return applied;
  }
  // Success of ApplyTechnique does not mean that each region was built, because it skips those
  // that fail. The active techniques are therefore read back and counted.
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  int structured = 0;
  for (int i = 0; i < regions.Size(); ++i)
    if (IsStructured(manager, regions.GetFastAt(i)))
      ++structured;
  // An empty group cannot slip through as 0 == 0, because ApplyTechnique has already failed for
  // want of a manager.
  if (structured == regions.Size())
    return S_OK;
  // Two different messages: with three regions, none structured gives the 0002 code and two
  // structured gives the 0003 code. Both cases return a failure.
  Report(structured == 0 ? "AssignStructureTechERR_0002" : "AssignStructureTechERR_0003", 2);
  return VYR_FAIL("not every region of the technique is structured");
}

HRESULT VyrEQelPHMStructureTechStSpec::ComputeState(VyrQelStSpecState& state)
{
  if (!GetStudio())
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject regions;
  const HRESULT read = GetRegions(regions);
  if (FAILED(read))
  {
    state = VyrQelStSpecInvalid;
    SetState(state);
    return read;
  }
  // This test has to precede ManagerOf below, which takes the first region of the list.
  if (regions.Size() < 1)
  {
    Report("AssignStructureTechERR_0001", 2);
    state = VyrQelStSpecInvalid;
    SetState(state);
    return VYR_FAIL("the structure technique has no regions");
  }
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(regions.GetFastAt(0));
  if (!manager)
  {
    state = VyrQelStSpecInvalid;
    SetState(state);
    return VYR_FAIL("the first region has no meshability manager");
  }
  VyrQelListOfTopologicalObject failed;
  for (int i = 0; i < regions.Size(); ++i)
  {
    auto* region = static_cast<VyrQelTopRegion*>(regions.GetFastAt(i));
    // A null entry is collected as failed before the manager sees it, and the loop goes on so that
    // all failures are known before the outcome is chosen.
    if (!region || FAILED(manager->BuildStructureTech(region)))
      failed.Append(region);
  }
  if (failed.Size() == 0)
  {
    // Valid and not meshed: the techniques have been built here, but applying them is left to
    // UpdateMesh.
    state = VyrQelStSpecValid;
    SetState(state);
    return S_OK;
  }
  if (failed.Size() == regions.Size())
  {
    Report("AssignStructureTechERR_0002", 2);
    return VYR_FAIL("no region of the structure technique is structured");
  }
  // A mixed result drops the regions that failed and keeps the others. With five regions and two
  // failures, those two are removed, yet this call still reports the specification as invalid
  // because the group it was given has changed.
  RemoveRegions(failed);
  Report("AssignStructureTechERR_002a", 2);
  state = VyrQelStSpecInvalid;
  SetState(state);
  return VYR_FAIL("some regions of the structure technique are not structured");
}

HRESULT VyrEQelPHMStructureTechStSpec::ComputeMeshState(VyrQelStMeshState& meshState)
{
  if (!GetStudio())
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  int structured = 0;
  for (int i = 0; i < regions.Size(); ++i)
    if (IsStructured(manager, regions.GetFastAt(i)))
      ++structured;
  // None is tested before all, so an empty group reads as empty and not as meshed, where 0 == 0
  // would put it.
  if (structured == 0)
    meshState = VyrQelStMeshEmpty;
  else if (structured == regions.Size())
    meshState = VyrQelStMeshMeshed;
  else
    meshState = VyrQelStMeshIncomplete;
  return S_OK;
}

// Finds the region that belongs to the partition and keeps its mesh when that region is
// structured. If the regions cannot be read, or none of them belongs to the partition, the answer
// is to empty it.
bool VyrEQelPHMStructureTechStSpec::MustEmptyPartition(VyrIQelStPartition* partition)
{
  if (!partition)
    return false;
  VyrQelListOfTopologicalObject regions;
  if (FAILED(GetRegions(regions)))
    return true;
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  for (int i = 0; i < regions.Size(); ++i)
  {
    VyrQelTopologicalObject* region = regions.GetFastAt(i);
    if (region && region->GetStudioPartition() == partition)
      return !IsStructured(manager, region);
  }
  return true;
}

// Builds each region and applies the successful ones in a single call. A region that refuses the
// build is left out without an error, and UpdateMesh finds it by counting afterwards.
HRESULT VyrEQelPHMStructureTechStSpec::ApplyTechnique()
{
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  if (!manager)
    return VYR_FAIL("no region or the first region has no meshability manager");
  VyrQelListOfTopologicalObject built;
  for (int i = 0; i < regions.Size(); ++i)
  {
    auto* region = static_cast<VyrQelTopRegion*>(regions.GetFastAt(i));
    // A null entry ends the method before ApplyUserTech, so none of the regions built so far is
    // applied.
    if (!region)
      return VYR_FAIL("a region of the structure technique is null");
    if (SUCCEEDED(manager->BuildStructureTech(region)))
      built.Append(region);
  }
  return manager->ApplyUserTech(built);
}
