// The specs manager meshes the studio: the mesh rules in their two phases, the registered specs,
// the subsets, the 1D mesher manager, the default spec on every partition no spec meshes and the
// dedicated spec on what is left; it keeps the size map and mesh sizes in line with the specs and
// lets the host's debugger and progress bar stop the work at fixed steps. The meshing of partitions
// and the updates of the mesh live in VyrQelStSpecsManagerPartitions.cpp.
#include "VyrQelStSpecsManager.h"

#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelSizeMapManager.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudioSpecVisuManager.h"
#include "VyrIQelLocalSpecificationPrivate.h"
#include "VyrMsgCatalog.h"
#include "VyrQelDebugger.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelProgressManager.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelStSpecsManagerLocal.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cmath>

using namespace VyrQelStSpecsManagerLocal;

bool VyrQelStSpecsManager::IsVerbose() const
{
  return _Studio && _Studio->GetVerboseMode() != 0;
}

// Publishes the current step to the debugger, then asks whether the user wants to stop. The
// options are read before they are written, so that everything except the mode and the step name
// goes back as it was. Without a studio or a debugger the answer is false and the work goes on.
bool VyrQelStSpecsManager::DebuggerStep(int mode, const char* stepName) const
{
  VyrQelDebugger* debugger = _Studio ? _Studio->GetDebugger() : nullptr;
  if (!debugger)
    return false;
  VyrQelDebugOptions options;
  debugger->GetState(options);
  options.Mode = mode;
  // A null name keeps the step name that GetState returned.
  if (stepName)
    options.StepName = stepName;
  debugger->SetState(options);
  // The options are cleared and read again so that StopRequested is the debugger's answer to this
  // step, not the value just sent to it.
  options.Clear();
  debugger->GetState(options);
  return options.StopRequested != 0;
}

// Either option is enough. ExecuteSpec asks this before it empties the partitions of a failed spec
// that stays registered.
bool VyrQelStSpecsManager::KeepsFailedMeshes() const
{
  VyrQelDebugger* debugger = _Studio ? _Studio->GetDebugger() : nullptr;
  if (!debugger)
    return false;
  VyrQelDebugOptions options;
  debugger->GetState(options);
  return options.KeepFailedMeshes != 0 || options.KeepInvalidMeshes != 0;
}

HRESULT VyrQelStSpecsManager::ShowProgress(int percent) const
{
  const VyrUnicodeString message = VyrMsgCatalog::BuildMessage("VyrQelErrorPanel", "VyrQelCmdMeshProgression");
  return VyrQelProgressManager::UpdateProgressBar(_MeshPart, message, percent, 1);
}

// Rules -----------------------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::ExecuteRules(VyrQelRuleProcessPhase phase)
{
  if (!_Studio)
    return E_UNEXPECTED;
  // Once the studio reports itself post-processed, a further call for phase 2 does nothing and
  // still succeeds.
  if (phase == VyrQelRuleProcessPhase(2) && _Studio->IsPostProcessed())
    return S_OK;
  VyrQelRulesSet* rules = _Studio->GetRulesSet();
  if (!rules)
    return S_FALSE;
  // Phase 1 brings partitions, standby specs and subsets up to date before any rule runs, so the
  // rules work on the current studio. A failure here ends the phase with no rule executed.
  if (phase == VyrQelRuleProcessPhase(1))
    if (VyrIQelStPartitionManager* partitions = _Studio->GetPartitionManager())
    {
      VYR_TRY(UpdatePartitions());
      VYR_TRY(RegisterStandbySpec(nullptr, 0));
      const HRESULT completed = partitions->UpdateSubsets();
      if (FAILED(completed))
        return completed;
      ResetStat();
    }

  VyrQelRuleFilter filter;
  filter.Initialize();
  filter.Component = "Mesh";
  filter.Active = 1;
  VyrQelList<VyrIQelRule> listed;
  rules->GetRules(listed, filter);
  int ok = 0;
  int failed = 0;
  for (int i = 0; i < listed.Size(); ++i)
  {
    VyrIQelRule* rule = listed[i];
    // A null entry ends the walk instead of being skipped, so rules listed after it do not run.
    if (!rule)
      break;
    const HRESULT executed = rule->Execute(_Studio, phase);
    // A failing rule is counted and the walk goes on; the method still returns S_OK at the end. A
    // rule that returns another success code enters neither count: S_OK, S_FALSE, E_FAIL, S_OK
    // gives Ok: 2 and Failed: 1 out of 4 rules.
    if (FAILED(executed))
    {
      ++failed;
      if (IsVerbose())
      {
        Printf("VyrQelStSpecsManager::ExecuteRules: Failed execute rule: %d\n", i);
        rule->Dump();
      }
    }
    else if (executed == S_OK)
      ++ok;
    // Running out of memory is the one rule failure that is passed to the caller. It returns
    // before PostProcessed, so phase 2 is not marked as done by this call.
    if (executed == E_OUTOFMEMORY)
      return E_OUTOFMEMORY;
    if (_Studio->IsExitRequested())
      break;
  }
  if (IsVerbose())
    Printf("VyrQelStSpecsManager::ExecuteRules Phase:%d Mesh Rules: %d Ok: %d Failed: %d\n",
           static_cast<int>(phase), listed.Size(), ok, failed);
  if (phase == VyrQelRuleProcessPhase(2))
    _Studio->PostProcessed();
  return S_OK;
}

// Specs -----------------------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::MeshSpecifications()
{
  if (!_DefaultSpec || !_Studio)
    return E_UNEXPECTED;
  if (_Studio->GetPartitionManager())
  {
    VYR_TRY(UpdatePartitions());
    VYR_TRY(RegisterStandbySpec(nullptr, 0));
  }
  if (_CaptureManager)
  {
    // The captures' rejects are unregistered before the size map is updated, because UpdateSizeMap
    // and CheckMeshSizes both walk the registered specs.
    VyrQelList<VyrIQelStSpec> toDrop;
    VYR_TRY(_CaptureManager->CheckAllCapture(toDrop));
    for (int i = 0; i < toDrop.Size(); ++i)
      if (VyrIQelStSpec* spec = toDrop[i])
        UnRegisterSpec(spec, 1, 1);
  }
  // The size map comes first because CheckMeshSizes reads its smallest size. S_FALSE, returned
  // when there is no map, is not a failure and meshing continues.
  const HRESULT sized = UpdateSizeMap();
  if (FAILED(sized))
    return sized;
  const HRESULT checked = CheckMeshSizes();
  if (FAILED(checked))
    return checked;

  // The table may change while specs run (a failed spec is unregistered): walk it by slot.
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
    if (VyrIQelStSpec* spec = _Registered[slot]; spec && !spec->IsVolatile() && spec->IsActive())
      ExecuteSpec(spec);
  // Subsets are meshed after the active lasting specs and before the volatile ones. The results of
  // ExecuteSpec are not tested in either loop, so one failed spec does not keep the next from
  // running.
  if (VyrQelStudioSubsetManager* subsets = SubsetManager(_Studio))
    subsets->Mesh(nullptr);
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
    if (VyrIQelStSpec* spec = _Registered[slot]; spec && spec->IsVolatile())
      ExecuteSpec(spec);

  if (!_DedicatedMode)
    return checked;
  // The unmeshed partitions are collected only now, so that the list holds what specs and subsets
  // have left.
  VyrQelStListOfPartitions unmeshed(10);
  _Studio->GetUnMeshed(unmeshed);
  return MeshAutoDedicated(unmeshed);
}

// Returns S_FALSE when the spec is deferred or lies outside the local meshing, S_OK when its mesh
// is there already or has just been made, and an error otherwise. Volatile specs are handed to
// FurtiveExecuteSpec.
HRESULT VyrQelStSpecsManager::ExecuteSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  if (Contains(_Deferred, spec))
    return S_FALSE;
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  if (_LocalMeshing && !IsInLocalMeshingPartitions(partitions))
  {
    // A volatile spec outside the local meshing is dropped, whereas a lasting one stays registered
    // for a later run.
    if (spec->IsVolatile())
      UnRegisterSpec(spec, 0, 0);
    return S_FALSE;
  }
  if (spec->IsVolatile())
    return FurtiveExecuteSpec(spec);

  // A spec whose mesh state cannot be computed is left as it is: only a failed meshing is handled
  // below (dumped, reset, maybe unregistered).
  const VyrQelStSpecState state = spec->GetState();
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  // The tests rely on the order of the state values. An invalid or failed spec skips this block
  // and is refused inside the lambda, so it goes through the same failure handling as a failed
  // meshing.
  if (state >= VyrQelStSpecValid && state != VyrQelStSpecFailed)
  {
    VYR_TRY(spec->ComputeMeshState(meshState));
    if (meshState == VyrQelStMeshMeshed)
      return S_OK;
  }

  spec->AddRef();  // a failure may unregister it
  // The lambda confines the early exits: whichever way the meshing fails, control comes back here
  // for the failure handling and the Release that pairs with AddRef.
  const HRESULT result = [&]() -> HRESULT {
    if (state < VyrQelStSpecValid || state == VyrQelStSpecFailed)
      return VYR_FAIL("the spec is not valid or has failed");
    HRESULT updated = spec->UpdateMesh(nullptr);
    for (VyrIQelStPartition* partition : partitions)
      if (partition)
        RecordMethod(_Studio, spec, partition);
    if (SUCCEEDED(updated))
    {
      // A successful UpdateMesh is not enough: if the mesh state is still below meshed, the run
      // counts as a failure.
      VYR_TRY(spec->ComputeMeshState(meshState));
      if (meshState < VyrQelStMeshMeshed)
        updated = E_FAIL;
    }
    spec->SetState(FAILED(updated) ? VyrQelStSpecFailed : VyrQelStSpecMeshed);
    UpdateVisuSpec(spec);
    return updated;
  }();

  if (FAILED(result))
  {
    spec->Dump(0, nullptr);
    spec->SetState(VyrQelStSpecInvalid);
    // The spec stays registered only if it asks to be kept and the manager is not in resilient
    // mode; in resilient mode even a spec with KeepOnFailure is unregistered.
    if (!spec->GetKeepOnFailure() || _ResilientMode)
      UnRegisterSpec(spec, 1, 0);
    else
    {
      spec->SetState(VyrQelStSpecFailed);
      // Only partitions where this spec is the active one and which are not idle are emptied, so a
      // mesh held by another spec is untouched.
      if (!KeepsFailedMeshes())
        for (VyrIQelStPartition* partition : partitions)
          if (partition && partition->IsActiveSpec(spec) && !partition->IsIdle())
            partition->EmptyWithSpec(1, 1, 0);
    }
  }
  spec->Release();
  return result;
}

// Runs a volatile spec a single time and then unregisters it, whether the meshing succeeded or
// not. A failed meshing shows only in the second argument of UnRegisterSpec; the value returned is
// that of the unregistering.
HRESULT VyrQelStSpecsManager::FurtiveExecuteSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  VYR_TRY(spec->ComputeMeshState(meshState));
  if (meshState == VyrQelStMeshMeshed)
    return UnRegisterSpec(spec, 0, 0);
  if (spec->GetState() != VyrQelStSpecValid)
    return VYR_FAIL("the spec is not valid");

  // The reference keeps the spec alive through UnRegisterSpec below. The exits above come before
  // it and so need no Release.
  spec->AddRef();
  HRESULT meshed = spec->UpdateMesh(nullptr);
  VyrQelStListOfPartitions partitions(10);
  spec->GetPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    if (partition)
      RecordMethod(_Studio, spec, partition);
  if (SUCCEEDED(meshed))
  {
    meshed = spec->ComputeMeshState(meshState);
    if (SUCCEEDED(meshed) && meshState < VyrQelStMeshMeshed)
      meshed = E_FAIL;
  }
  static const VyrSwitch skipQualityCheck("VyrQelAutoMapSkipRemeshByQuality");
  if (SUCCEEDED(meshed) && !skipQualityCheck.IsOn())
  {
    VyrQelStQualityFilter filter;
    filter._Mode = VyrQelStQualityFilter::Bad;
    filter._Threshold = 1.0;
    bool ok = true;
    // The no-simplex setting is tested first and gives 2; otherwise simplex-only gives 0 and a
    // studio with neither setting gives 1.
    const int mode = _Studio->IsNoSimplex() ? 2 : (_Studio->IsSimplexOnly() ? 0 : 1);
    const HRESULT checked = spec->CheckMeshQuality(&filter, ok, mode);
    // A check that cannot be carried out counts like a bad mesh.
    if (FAILED(checked) || !ok)
      meshed = E_FAIL;
  }
  const HRESULT unregistered = UnRegisterSpec(spec, FAILED(meshed) ? 2 : 0, 0);
  spec->Release();
  return FAILED(unregistered) ? unregistered : S_OK;
}

// Sizes -----------------------------------------------------------------------------------------

HRESULT VyrQelStSpecsManager::UpdateSizeMap()
{
  if (!_Studio)
    return E_UNEXPECTED;
  VyrIQelSizeMap* sizeMap = _Studio->GetSizeMap();
  if (!sizeMap)
    return S_FALSE;
  // The state is taken before the possible Reset and compared once specs and edges have
  // contributed, so a drop from either cause is noticed.
  int before = 0;
  sizeMap->GetState(before);
  if (_LocalSpecsModified)
    sizeMap->Reset();
  const double start = VyrQelTimer(0);

  // Volatile specs do not contribute to the size map.
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
    if (VyrIQelStSpec* spec = _Registered[slot]; spec && !spec->IsVolatile())
      spec->UpdateSizeMap(sizeMap, nullptr);
  for (VyrIQelStPartition* partition : _SizeMapPartitions)
    if (auto* edge = partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr)
      edge->UpdateSizeMap(sizeMap);

  int after = 0;
  sizeMap->GetState(after);
  // A lower state, say from 2 to 1, has the map built again; an equal or higher one does not. The
  // pointer is fetched anew since the build may have replaced the map.
  if (after < before)
  {
    const VyrIQelSizeMapManager_var builder(_Studio);
    if (builder)
      builder->BuildSizeMap();
    sizeMap = _Studio->GetSizeMap();
    if (!sizeMap)
      return S_FALSE;
  }
  const HRESULT result = sizeMap->UpdateMap(_Studio->GetBase());
  _LocalSpecsModified = 0;

  double smallest = 0.0;
  sizeMap->GetMinSize(smallest);
  const double current = _Studio->GetMinMeshSize(1);
  // The studio's minimum is only ever lowered here. With a current value of 2.0, a smallest size
  // of 0.5 replaces it, while 3.0 or 0.0 leaves it alone.
  if (smallest > 0.0 && smallest < current)
  {
    if (VyrQelStudioBase* base = StudioBase())
      base->SetMinMeshSizeInternal(smallest);
    if (IsVerbose())
      Printf("MinMeshSize has been modified !!! Current: %4.3f  New: %4.3f \n", current, smallest);
  }
  if (IsVerbose())
    Perfo("VyrQelStSpecManager::UpdateSizeMap Cpu: %f HRESULT:%d \n", VyrQelTimer(0) - start,
          static_cast<int>(result));
  return result;
}

HRESULT VyrQelStSpecsManager::CheckMeshSizes()
{
  if (!_Studio)
    return E_FAIL;
  // The studio's sizes are reset first, so that the checks below start afresh instead of adding to
  // those of an earlier call.
  if (VyrQelStudioBase* base = StudioBase())
    base->ResetMeshSizes();
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
  {
    VyrIQelStSpec* spec = _Registered[slot];
    // The handle is empty when the spec does not offer this interface, so only local
    // specifications are checked.
    const VyrHandle<VyrIQelLocalSpecificationPrivate> local(spec);
    if (!spec || !local)
      continue;
    VYR_TRY(spec->CheckMeshSizes(_Studio));
  }
  if (_CaptureManager)
    _CaptureManager->CheckMeshSizes(_Studio);
  if (VyrIQelSizeMap* sizeMap = _Studio->GetSizeMap())
  {
    double smallest = 0.0;
    sizeMap->GetMinSize(smallest);
    if (smallest > 0.0)
    {
      const double meshSize = _Studio->GetMeshSize();
      _Studio->CheckMeshSizes(meshSize, smallest, meshSize, nullptr);
    }
  }
  return S_OK;
}

// Display, captures, statistics -----------------------------------------------------------------

HRESULT VyrQelStSpecsManager::UpdateVisuSpec(VyrIQelStSpec* spec)
{
  if (!spec)
    return E_INVALIDARG;
  if (!_Studio)
    return E_UNEXPECTED;
  if (!_VisuManager)
    return S_OK;
  return _VisuManager->UpdateSpec(spec);
}

HRESULT VyrQelStSpecsManager::WriteCapturedMeshParts()
{
  if (!_MeshPart)
    return E_UNEXPECTED;
  // A list obtained from the capture manager belongs to this method and is deleted on both ways
  // out. The manager's own _CapturedMeshParts takes priority and is not deleted here.
  VyrQelListOfMeshPart* supplied = nullptr;
  if (!_CapturedMeshParts && _CaptureManager)
    _CaptureManager->GetCapturedMeshParts(supplied);
  const VyrQelListOfMeshPart* parts = _CapturedMeshParts ? _CapturedMeshParts : supplied;
  if (!parts || parts->IsEmpty())
  {
    delete supplied;
    // Writing an empty list replaces what the mesh part held from an earlier capture.
    _MeshPart->SetCapturedMeshParts(VyrQelListOfMeshPart());
    return S_FALSE;
  }
  // The list is written before the delete, as parts may point to supplied.
  const HRESULT written = _MeshPart->SetCapturedMeshParts(*parts);
  delete supplied;
  return written;
}

void VyrQelStSpecsManager::ResetStat()
{
  VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats;
  if (!stats || !stats->IsActive())
    return;
  struct Column
  {
    const char* attribute;
    int column;
    const char* name;
  };
  // The same name sits in different columns depending on the attribute: nbStFeature is column 7
  // for fillets but 6 for rectangles.
  static constexpr Column kColumns[] = {
      {"RECOGNIZE_FILLET", 7, "nbStFeature"},   {"RECOGNIZE_FILLET", 8, "nbStFeatInScope"},
      {"RECOGNIZE_FILLET", 9, "NbStFilletSpecs"}, {"RECOGNIZE_RECTANGLE", 6, "nbStFeature"},
      {"RECOGNIZE_RECTANGLE", 7, "nbStFeatInScope"}, {"RECOGNIZE_RECTANGLE", 8, "NbStRectangleSpecs"},
  };
  for (const Column& column : kColumns)
    stats->AddColumnAttrValue(column.attribute, column.column, column.name, 0.0, "SUM", "", 1, true);
}

void VyrQelStSpecsManager::DumpStatistics() const
{
  if (!VyrQelTraceServices::IsTraceActive(6))
    return;
  // The first spec that fails to dump ends the whole dump, standby specs included.
  for (std::uint32_t slot = 0; slot < _Capacity; ++slot)
    if (VyrIQelStSpec* spec = _Registered[slot])
      if (FAILED(spec->DumpStatistics()))
        return;
  // A copy is sorted, so the dump leaves the order of _Standby unchanged.
  VyrQelList<VyrIQelStSpec> standby(_Standby);
  const_cast<VyrQelStSpecsManager*>(this)->SortSpecs(standby);
  for (int i = 0; i < standby.Size(); ++i)
  {
    VyrIQelStSpec* spec = standby[i];
    if (!spec || FAILED(spec->DumpStatistics()))
      return;
  }
}
