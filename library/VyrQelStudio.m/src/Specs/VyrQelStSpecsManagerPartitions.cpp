// The specs manager meshes partitions: a list of them or one, the dedicated spec on what is left,
// the update of the mesh after changes, the remeshing and optimisation of the specs, and the work
// after an update.
#include "VyrQelStSpecsManager.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrQelDebugger.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStSpecsManagerLocal.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTimer.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cmath>

using namespace VyrQelStSpecsManagerLocal;

// Partitions ------------------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::Mesh(VyrQelStListOfPartitions& partitions)
{
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelDebugger* debugger = _Studio->GetDebugger();
  const double start = VyrQelTimer(0);

  VyrQelStListOfPartitions withoutSpec(10);
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition)
      continue;
    // Only a partition below VyrQelStMeshMeshed gets UnOptimized; one that is already meshed goes
    // through this loop untouched.
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      partition->UnOptimized();
    // The active spec is read here, before any spec has run. The list built now is what the
    // dedicated spec and then the default spec work through later, so both have to test the mesh
    // state again.
    if (!partition->GetActiveSpec())
      withoutSpec.Add(partition);
  }
  HRESULT result = S_OK;
  // Both checks run even when the first one fails, and neither failure stops the meshing. The code
  // of CheckMeshSizes wins over that of UpdateSizeMap when both fail.
  const HRESULT sized = UpdateSizeMap();
  const HRESULT checked = CheckMeshSizes();
  if (FAILED(checked))
    result = checked;
  else if (FAILED(sized))
    result = sized;

  VyrQelList<VyrIQelStSpec> specs;
  // Several partitions can share one active spec. AddUnique keeps such a spec once, so three
  // unmeshed partitions under the same spec lead to one ExecuteSpec call and not three.
  for (VyrIQelStPartition* partition : partitions)
    if (partition && partition->GetMeshState() != VyrQelStMeshMeshed)
      if (VyrIQelStSpec* active = partition->GetActiveSpec(); active && active->IsActive())
        specs.AddUnique(active);
  VyrQelStSpecsManager* manager = _Studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no spec manager");
  manager->SortSpecs(specs);
  // A spec that fails does not stop those after it in the sorted order; result keeps the code of
  // the last one that failed.
  for (int i = 0; i < specs.Size(); ++i)
    if (VyrIQelStSpec* spec = specs[i])
      if (const HRESULT executed = ExecuteSpec(spec); FAILED(executed))
        result = executed;

  if (VyrQelStudioSubsetManager* subsets = SubsetManager(_Studio))
    subsets->Mesh(&partitions);
  // The dedicated spec gets the partitions without an active spec first. What it leaves unmeshed
  // falls to the default spec in the loop further down, so these two steps cannot change places.
  if (const HRESULT dedicated = MeshAutoDedicated(withoutSpec); FAILED(dedicated))
    result = dedicated;
  if (_1DMesherManager)
  {
    _1DMesherManager->SetSupport(partitions);
    result = _1DMesherManager->Mesh1D();
    // A stop asked for through the debugger leaves before the default spec has run and before the
    // clean-up of failed partitions.
    if (debugger && StopRequested(debugger))
      return S_FALSE;
  }

  VyrQelStListOfPartitions failed(10);
  for (VyrIQelStPartition* partition : withoutSpec)
  {
    // No null test is needed, because the first loop puts only non-null partitions in withoutSpec.
    if (partition->GetMeshState() == VyrQelStMeshMeshed)
      continue;
    // Without a default spec each partition still unmeshed counts as failed with E_UNEXPECTED, and
    // so takes part in the clean-up below.
    const HRESULT updated = _DefaultSpec ? _DefaultSpec->UpdateMesh(partition) : E_UNEXPECTED;
    if (FAILED(updated))
    {
      if (IsVerbose())
        Printf("VyrQelStSpecsManager::Mesh Update DefaultSpec Failed: %d\n", static_cast<int>(updated));
      failed.Add(partition);
      result = updated;
    }
    if (_DefaultSpec)
      RecordMethod(_Studio, _DefaultSpec, partition);
  }
  // Unless failed meshes are to be kept, a partition on which the default spec failed is emptied
  // rather than left with a partial mesh.
  if (!KeepsFailedMeshes())
  {
    // A caller may pass the same partition twice, which would put it in this list twice; it must
    // be dumped and emptied once.
    failed.RemoveDuplicates();
    for (VyrIQelStPartition* partition : failed)
    {
      // The dump comes before the emptying, so that it still shows the mesh as the failure left
      // it.
      partition->Dump(0);
      partition->EmptyWithSpec(1, 1, 0);
    }
    Perfo(" Studio Mesh Cpu: %f HRESULT:%d \n", VyrQelTimer(0) - start, static_cast<int>(result));
  }
  return result;
}

// Common entry check of the single-partition Mesh and of UpdateMesh. Both use _Studio and
// _DefaultSpec afterwards without testing them, which holds only because this returned success
// first. The start time is taken after the partitions are synchronised, so the reported time
// leaves that work out; on failure start is not written.
HRESULT VyrQelStSpecsManager::StartMeshing(double& start)
{
  if (!_DefaultSpec || !_Studio)
    return E_UNEXPECTED;
  if (_Studio->IsOutOfMemory())
    return E_OUTOFMEMORY;
  VYR_TRY(UpdatePartitions());
  start = VyrQelTimer(0);
  if (IsVerbose())
    Printf("VyrQelStSpecsManager::UpdateMesh Number of Local Specs:%d \n", static_cast<int>(_NbRegistered));
  return S_OK;
}

HRESULT VyrQelStSpecsManager::Mesh(VyrIQelStPartition* partition, unsigned char showProgress, int index,
                                   unsigned char withSpecs)
{
  if (!partition)
    return E_INVALIDARG;
  double start = 0.0;
  VYR_TRY(StartMeshing(start));
  VyrQelDebugger* debugger = _Studio->GetDebugger();
  _Studio->SizeOf(0);

  // The default spec's success is not written to result. A call without withSpecs in which nothing
  // fails therefore returns S_FALSE, which still passes a SUCCEEDED test.
  HRESULT result = S_FALSE;
  bool reports = false;
  int percent = 0;
  if (showProgress)
  {
    const int count = static_cast<int>(_Studio->GetNumberOfPartitions(_Studio->GetDimension()));
    // Progress is shown for about one partition in twenty. With 30 partitions, ceil(30 / 20.0)
    // gives a step of 2, so index 8 reports and its percentage is 26.67 cut to 26. With 10
    // partitions the step is 1 and each index reports.
    const int step = std::max(1, static_cast<int>(std::ceil(count / 20.0)));
    if (count > 0 && index % step == 0)
    {
      reports = true;
      percent = static_cast<int>(index * 100.0 / count);
    }
  }
  if (withSpecs)
    result = MeshSpecifications();
  if (debugger && DebuggerStep(1))
    return S_FALSE;

  // The lambda captures by reference, so it logs and returns the value result has when finish is
  // called, not the one it had here. The debugger stops return S_FALSE directly and skip it.
  const auto finish = [&] {
    _Studio->SizeOf(0);
    if (IsVerbose())
      Perfo(" VyrQelStSpecsManager Mesh Cpu: %f HRESULT:%d \n", VyrQelTimer(0) - start, static_cast<int>(result));
    return result;
  };
  if (FAILED(result))
    return finish();

  VyrUnicodeString name;
  _DefaultSpec->GetName(name);
  if (IsVerbose())
  {
    Printf("VyrQelStSpecsManager::UpdateMesh Default Spec: %s \n", name.Str().c_str());
    Printf("\n    0%% Partitions meshed\n");
  }
  if (partition->GetMeshState() < VyrQelStMeshMeshed)
  {
    partition->UnOptimized();
    VyrIQelStSpec* active = partition->GetActiveSpec();
    // An active spec that does not mesh still leaves the partition to the default spec. UpdateMesh
    // is stricter: there, an active spec of either kind keeps the default spec away.
    if (!active || !active->IsMeshingSpec())
    {
      const HRESULT updated = _DefaultSpec->UpdateMesh(partition);
      if (FAILED(updated))
      {
        result = updated;
        if (IsVerbose())
        {
          Printf("VyrQelStSpecsManager::UpdateMesh DefaultSpec Failed: %d\n", static_cast<int>(updated));
          partition->Dump(0);
        }
        // Running out of memory ends the call at once. Other failures stay in result and let the
        // progress report below go ahead.
        if (updated == E_OUTOFMEMORY)
          return finish();
      }
    }
  }
  if (reports)
  {
    if (IsVerbose())
      Printf("  %3d%% Partitions meshed\n", percent);
    const HRESULT shown = ShowProgress(percent);
    if (shown < 0)
    {
      // A negative answer from ShowProgress ends the call, but it must not hide a meshing failure
      // already held in result.
      if (!FAILED(result))
        result = shown;
      return finish();
    }
    if (debugger && DebuggerStep(4))
      return S_FALSE;
  }
  return finish();
}

HRESULT VyrQelStSpecsManager::MeshAutoDedicated(VyrQelStListOfPartitions& partitions)
{
  // S_FALSE is not a failure, so the caller's FAILED test passes over a studio where the dedicated
  // mode is off.
  if (!_DedicatedMode)
    return S_FALSE;
  if (!_DedicatedSpec)
    return E_UNEXPECTED;
  for (VyrIQelStPartition* partition : partitions)
  {
    // Partitions of dimension 0 and 1 are left alone. The active spec and the mesh state are
    // tested afresh, since the specs have been executed since the caller built the list.
    if (!partition || partition->GetDimension() < 2 || partition->GetActiveSpec() ||
        partition->GetMeshState() == VyrQelStMeshMeshed)
      continue;
    _DedicatedSpec->UpdateMesh(partition);
    // The state of the partition decides, not the return code of UpdateMesh. A partition that did
    // not reach the meshed state is emptied before the default spec gets its turn.
    if (partition->GetMeshState() != VyrQelStMeshMeshed)
      partition->EmptyWithSpec(1, 0, 0);
  }
  return S_OK;
}

HRESULT VyrQelStSpecsManager::UpdateMesh(VyrBaseUnknown* progressOwner, int withSpecs)
{
  double start = 0.0;
  VYR_TRY(StartMeshing(start));
  VyrQelDebugger* debugger = _Studio->GetDebugger();
  if (IsVerbose())
    _Studio->SizeOf(0);
  const int dimension = _Studio->GetDimension();
  const int count = static_cast<int>(_Studio->GetNumberOfPartitions(dimension));
  // With 25 partitions the step is ceil(2.5) = 3, so progress is shown after 3, 6 and so on up to
  // 24, which is 96 percent. The closing 100 percent line after the loops covers the remainder.
  const int step = std::max(1, static_cast<int>(std::ceil(count / 10.0)));

  HRESULT result = withSpecs ? MeshSpecifications() : S_OK;
  if (debugger && DebuggerStep(1))
    return S_FALSE;

  if (SUCCEEDED(result))
  {
    // A null list means that nothing is selected and the whole studio is meshed. The same list
    // limits the support of the 1D mesher and the loops below, so both see the same partitions.
    const VyrRawCollint* selected = _Studio->GetListOfSelectedPartitions();
    if (_1DMesherManager)
    {
      VyrQelStListOfPartitions support(10);
      if (selected)
        support.Add(_Studio, *selected, 0);
      else
        _Studio->GetAllPartitions(support);
      _1DMesherManager->SetSupport(support);
      result = _1DMesherManager->Mesh1D();
      if (debugger && StopRequested(debugger))
        return S_FALSE;
    }
    VyrUnicodeString name;
    _DefaultSpec->GetName(name);
    if (IsVerbose())
    {
      Printf("VyrQelStSpecsManager::UpdateMesh Default Spec: %s \n", name.Str().c_str());
      Printf("\n    0%% Partitions meshed\n");
    }

    int counter = 0;
    int shownPercent = 0;
    bool leave = false;
    // Each pass walks the whole chain of partitions and takes those of one dimension, from 4 down
    // to 0. The flag leave stands in both loop conditions because a break would end only the inner
    // loop.
    for (int d = 4; d >= 0 && !leave; --d)
      for (VyrIQelStPartition* partition = _Studio->GetFirstPartition(); partition && !leave;
           partition = partition->GetNext())
      {
        if (partition->GetDimension() != d)
          continue;
        if (selected && !selected->Contains(static_cast<int>(partition->GetTag())))
          continue;
        if (partition->GetMeshState() < VyrQelStMeshMeshed)
        {
          partition->UnOptimized();
          if (!partition->GetActiveSpec())
          {
            const HRESULT updated = _DefaultSpec->UpdateMesh(partition);
            if (FAILED(updated))
            {
              result = updated;
              if (IsVerbose())
                Printf("VyrQelStSpecsManager::UpdateMesh DefaultSpec Failed for support: %d\n",
                       static_cast<int>(partition->GetTag()));
              // Out of memory ends all passes; after another failure the loop goes on with the
              // next partition and result keeps the last code.
              if (updated == E_OUTOFMEMORY)
              {
                leave = true;
                break;
              }
            }
            RecordMethod(_Studio, _DefaultSpec, partition);
          }
        }
        // progressOwner serves only as a flag here. Without it, or without verbose mode,
        // ShowProgress is not called in this loop and so cannot interrupt the meshing. Only
        // partitions of the studio's own dimension are counted, to match count.
        if (progressOwner && d == dimension && IsVerbose())
        {
          ++counter;
          if (counter % step == 0)
          {
            shownPercent = static_cast<int>(counter * 100.0 / count);
            Printf("  %3d%% Partitions meshed\n", shownPercent);
            const HRESULT shown = ShowProgress(shownPercent);
            if (shown < 0)
            {
              result = shown;
              leave = true;
            }
          }
        }
      }
    if (!leave)
    {
      if (shownPercent < 100 && IsVerbose())
        Printf("  100%% Partitions meshed\n");
      if (debugger && DebuggerStep(4))
        return S_FALSE;
    }
  }
  _Studio->SizeOf(0);
  if (IsVerbose())
    Perfo(" VyrQelStSpecsManager Mesh Cpu: %f HRESULT:%d \n", VyrQelTimer(0) - start, static_cast<int>(result));
  return result;
}

HRESULT VyrQelStSpecsManager::ReMesh()
{
  if (!_Studio)
    return E_UNEXPECTED;
  VYR_TRY(UpdatePartitions());
  static const VyrSwitch withRules("VyrQelForceRemeshWithRules");
  if (withRules.IsOn())
    ExecuteRules(VyrQelRuleProcessPhase(1));
  VyrQelStudioBase* base = StudioBase();
  if (!base)
    return E_UNEXPECTED;
  VyrQelStListOfPartitions& toRemesh = base->GetListToRemesh();
  // Partitions can be queued for remeshing more than once; the duplicates go before the list is
  // handed to Mesh.
  VYR_TRY(toRemesh.RemoveDuplicates());
  // A null spec means that all waiting specs are tried. An empty standby list gives S_FALSE, which
  // is not a failure in the final check.
  const HRESULT registered = RegisterStandbySpec(nullptr, 0);
  HRESULT meshed = registered;
  if (base->GetNumberOfSpecRegistrations() != 0)
  {
    // Mesh works on a copy, so changes made to the base's own list during the meshing do not
    // disturb its loops.
    VyrQelStListOfPartitions partitions(toRemesh);
    meshed = Mesh(partitions);
  }
  // The list is reset whether or not the meshing ran or succeeded, so a failed partition is not
  // queued again from here.
  base->ResetToRemesh();
  const HRESULT optimized = _Studio->Optimize(0, nullptr, 1);
  const HRESULT ruled = ExecuteRules(VyrQelRuleProcessPhase(2));
  // All steps have run by now; this loop only chooses which failure to report. If both the meshing
  // and the rules failed, the code of the rules is returned, as it comes first.
  for (const HRESULT step : {ruled, optimized, meshed, registered})
    if (FAILED(step))
      return step;
  return S_OK;
}

HRESULT VyrQelStSpecsManager::OptimizeSpecifications(int mode)
{
  if (!_Studio)
    return E_UNEXPECTED;
  HRESULT result = S_OK;
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
  {
    VyrIQelStSpec* spec = _Registered[slot];
    if (!spec || spec->IsOptimized() || spec->GetState() < VyrQelStSpecValid)
      continue;
    // Only a spec whose mesh state comes out as meshed is optimised. A state that cannot be
    // computed skips the spec without changing result.
    VyrQelStMeshState meshState = VyrQelStMeshToCompute;
    if (FAILED(spec->ComputeMeshState(meshState)) || meshState != VyrQelStMeshMeshed)
      continue;
    if (const HRESULT optimized = spec->OptimizeMesh(mode); FAILED(optimized))
      result = optimized;
  }
  if (VyrQelDebugger* debugger = _Studio->GetDebugger())
  {
    VyrQelDebugOptions options;
    // The options are read before they are changed, so that SetState gives back the other settings
    // as they were. They are read again afterwards because the stop request can only be known once
    // the step has been announced.
    debugger->GetState(options);
    options.Mode = 5;
    options.StepName = "Optim_Specs";
    debugger->SetState(options);
    options.Clear();
    debugger->GetState(options);
    _Studio->ExitRequested(options.StopRequested);
    if (_Studio->IsExitRequested())
      result = S_FALSE;
  }
  return result;
}

HRESULT VyrQelStSpecsManager::AfterUpdate()
{
  // The transformation specs are handled first. Those still in the exact state VyrQelStSpecValid
  // are updated and set to VyrQelStSpecMeshed, so the general pass below finds them already
  // advanced.
  VyrQelList<VyrIQelStSpec> transformations;
  GetSpecs(transformations, "VyrQelStudioNodeTransformationSpec");
  for (int i = 0; i < transformations.Size(); ++i)
  {
    VyrIQelStSpec* spec = transformations[i];
    VyrQelStMeshState meshState = VyrQelStMeshToCompute;
    if (!spec || spec->GetState() != VyrQelStSpecValid || FAILED(spec->ComputeMeshState(meshState)) ||
        meshState != VyrQelStMeshMeshed)
      continue;
    spec->UpdateMesh(nullptr);
    spec->SetState(VyrQelStSpecMeshed);
  }
  HRESULT result = S_OK;
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
  {
    VyrIQelStSpec* spec = _Registered[slot];
    VyrQelStMeshState meshState = VyrQelStMeshToCompute;
    // This pass accepts each state from VyrQelStSpecValid upwards, unlike the one above, and so
    // takes in the transformation specs that have just been moved on.
    if (!spec || spec->GetState() < VyrQelStSpecValid || FAILED(spec->ComputeMeshState(meshState)) ||
        meshState != VyrQelStMeshMeshed)
      continue;
    if (const HRESULT after = spec->AfterUpdate(); FAILED(after))
      result = after;
  }
  return result;
}
