/*
 * Hands a group of regions to the free meshing technique and reports how far they carry it. The
 * regions come from the base class, and the meshability manager of the first one serves the whole
 * group, so the regions are expected to share a manager. ComputeState and ApplyTechnique both
 * assign the technique through that manager, UpdateMesh goes through ApplyTechnique, and
 * ComputeMeshState reads the active techniques back.
 */
#include "VyrEQelPHMFreeTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPHMFreeTechStSpec, VyrQelPHMMeshTechStSpec, "VyrQelStudioPHMFreeTechSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelPHMFreeTechStSpec);

VyrEQelPHMFreeTechStSpec::VyrEQelPHMFreeTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPHMFreeTechStSpec");
}

VyrEQelPHMFreeTechStSpec::~VyrEQelPHMFreeTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPHMFreeTechStSpec");
}

// The technique is applied to the whole group at once, so a request for a single partition is
// refused and null is the one accepted argument.
HRESULT VyrEQelPHMFreeTechStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return E_INVALIDARG;
  return ApplyTechnique();
}

HRESULT VyrEQelPHMFreeTechStSpec::ComputeState(VyrQelStSpecState& state)
{
  VyrQelListOfTopologicalObject regions;
  const HRESULT read = GetRegions(regions);
  if (FAILED(read))
  {
    state = VyrQelStSpecInvalid;
    SetState(state);
    return read;
  }
  // An empty list leaves the manager null, which sends it down the same failure branch as a region
  // without a manager.
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  if (!manager)
  {
    state = VyrQelStSpecInvalid;
    SetState(state);
    return E_FAIL;
  }
  manager->ApplyFreeUserTech(regions);
  // The free technique is assigned directly, with no separate build step, so the state goes
  // straight to meshed.
  state = VyrQelStSpecMeshed;
  SetState(state);
  return S_OK;
}

HRESULT VyrEQelPHMFreeTechStSpec::ComputeMeshState(VyrQelStMeshState& meshState)
{
  if (!GetStudio())
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  int free = 0;
  for (int i = 0; i < regions.Size(); ++i)
  {
    const VyrQelMsbMeshableVol* tech =
        manager ? manager->GetActiveMeshTech(static_cast<VyrQelTopRegion*>(regions.GetFastAt(i))) : nullptr;
    // A region with no active technique counts as free, and so does each region when there is no
    // manager.
    if (!tech || tech->IsTechKind4())
      ++free;
  }
  // Zero is tested first because an empty list also satisfies free == regions.Size() and would
  // otherwise pass as meshed. With three regions of which two are free the state is incomplete.
  if (free == 0)
    meshState = VyrQelStMeshEmpty;
  else if (free == regions.Size())
    meshState = VyrQelStMeshMeshed;
  else
    meshState = VyrQelStMeshIncomplete;
  return S_OK;
}

// Any real partition has to be emptied, whatever technique its region has at the time.
bool VyrEQelPHMFreeTechStSpec::MustEmptyPartition(VyrIQelStPartition* partition)
{
  return partition != nullptr;
}

HRESULT VyrEQelPHMFreeTechStSpec::ApplyTechnique()
{
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  VyrQelMsbMeshabilityMgr* manager = regions.Size() > 0 ? ManagerOf(regions.GetFastAt(0)) : nullptr;
  if (!manager)
    return E_FAIL;
  return manager->ApplyFreeUserTech(regions);
}

HRESULT VyrEQelPHMFreeTechStSpec::UpdateTopoVisualization()
{
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  if (regions.Size() < 1)
    return E_FAIL;
  RefreshTopology(regions.GetFastAt(0));
  return S_OK;
}
