/*
 * Runs the meshability engine over the regions of a topology manager and keeps what depends on its
 * results in step: the tags stored on the mesh part, the flags on edges around interfaces whose
 * compatibility changed, and the cached table of source edges. The topology manager is either
 * given at construction or taken from a memory topology built from a body, and must be there
 * before a computation. One engine is made by the first computation and emptied for the later
 * ones; until it exists, operations on techniques answer with an error or do nothing. Technique
 * changes such as applying or removing a user technique run inside ChangeTechniques, which
 * compares the incompatible interfaces before and after. Stored tags can stand in for a
 * computation, with a full computation as the fallback.
 */
#include "VyrQelMsbMeshabilityMgr.h"

#include "VyrBody.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate_var.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTessSupport.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbEngineHelpers.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopologyServices.h"
#include "VyrTyped.h"

#include <new>
#include <string_view>
#include <vector>

// With the topology manager given, BuildTopology is not needed. The manager is only referred to:
// the destructor drops the pointer without releasing it.
VyrQelMsbMeshabilityMgr::VyrQelMsbMeshabilityMgr(VyrQelTopManager* topManager, unsigned char fastCalculation,
                                                 double targetMeshSize)
    : _TopManager(topManager),
      _TargetMeshSize(targetMeshSize),
      _FastCalculation(fastCalculation)
{}

// No topology manager is set here, so BuildTopology has to succeed before a computation can run.
VyrQelMsbMeshabilityMgr::VyrQelMsbMeshabilityMgr(const VyrBody* body, unsigned char fastCalculation)
    : _Body(body),
      _FastCalculation(fastCalculation)
{}

// The result is a separate object that takes nothing over from this one, not even its mesh part.
// It is null when the allocation fails, so the caller has to test it.
VyrQelTopMeshability* VyrQelMsbMeshabilityMgr::CreateAnalysis(VyrQelTopManager* manager,
                                                              unsigned char fastCalculation,
                                                              double targetMeshSize) const
{
  return new (std::nothrow) VyrQelMsbMeshabilityMgr(manager, fastCalculation, targetMeshSize);
}

using VyrQelMsbEngineHelpers::PartitionOf;

namespace
{

// Reading and writing the tags both go through these names, and tags already stored can be found
// only as long as the names stay the same.
constexpr std::string_view kTagsGroup = "Mesh";
constexpr std::string_view kVersionName = "MeshabilityVersion";
constexpr std::string_view kTagsName = "MeshabilityTags";
constexpr double kMemoryTopologySize = 1000000.0;  // the size given to the memory topology of a body
constexpr int kModifiedEdgeFlag = 0x4;             // the mesh along the edge must be redone

// Only the fully meshed state counts. A region in another state, or without a partition, is
// treated as unmeshed by UpdateMeshabilityPartiallyMeshed.
bool IsFullyMeshed(const VyrQelTopRegion* region)
{
  VyrIQelStPartition* partition = PartitionOf(region);
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

}  // namespace

// Remove comes before Release because the pointer may no longer be used once the reference is
// given up. The memory topology goes before the tessellation support that was handed to its
// creation.
VyrQelMsbMeshabilityMgr::~VyrQelMsbMeshabilityMgr()
{
  if (_Topology)
  {
    _Topology->Remove();
    _Topology->Release();
    _Topology = nullptr;
  }
  if (_TessSupport)
  {
    _TessSupport->RemoveSupport();
    _TessSupport->Release();
    _TessSupport = nullptr;
  }
  _ActiveSourceEdges.reset();
  _Engine.reset();
  _MeshPart = nullptr;
  _Body = nullptr;
  _TopManager = nullptr;
}

HRESULT VyrQelMsbMeshabilityMgr::BuildTopology(VyrQelPath* path)
{
  if (!_Body)
    return E_UNEXPECTED;
  if (!path)
    return E_INVALIDARG;
  // The topology is kept in the member before its manager is checked, so the destructor still
  // removes it when the next step fails.
  _Topology = VyrQelTopologyServices::CreateMemoryTopology(path, kMemoryTopologySize, _TessSupport);
  if (!_Topology)
    return VYR_FAIL("no memory topology could be made of the body");
  _TopManager = _Topology->GetTopologyManager();
  if (!_TopManager)
    return VYR_FAIL("the memory topology has no topology manager");
  return S_OK;
}

// Without an engine the setting is dropped; it is not kept for an engine made later.
void VyrQelMsbMeshabilityMgr::SetRespectTopology(unsigned char respectTopology)
{
  if (_Engine)
    _Engine->SetRespectTopology(respectTopology);
}

// A new computation starts from an empty engine, made on the first one and reset afterwards.
HRESULT VyrQelMsbMeshabilityMgr::PrepareEngine()
{
  if (_Engine)
  {
    // A reused engine is given the target size again after its reset, where a new one gets it from
    // the constructor, so both branches leave with the same size.
    _Engine->Reset();
    _Engine->SetTargetMeshSize(_TargetMeshSize);
  }
  else
    _Engine = std::make_unique<VyrQelMsbMeshabilityEngine>(_FastCalculation, _TargetMeshSize);
  // The cached source edges describe the result that has just been emptied.
  ClearActiveSourceEdges();
  _Engine->SetTopManager(_TopManager);
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityMgr::ComputeMeshability(unsigned char respectTopology,
                                                    VyrQelListOfTopologicalObject& sweepRegions,
                                                    VyrQelListOfTopologicalObject& structuredRegions,
                                                    unsigned char storeTags)
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VYR_TRY(PrepareEngine());
  // The mark is lowered before the engine runs, so a failed computation leaves the tags counted as
  // out of date.
  _TagsUpToDate = 0;
  const HRESULT computed = _Engine->ComputeMeshability(respectTopology, sweepRegions, structuredRegions);
  if (FAILED(computed))
    return computed;
  // Recorded only after success, so it describes the last computation that went through.
  _ComputedWithRespectTopology = respectTopology;
  // With a mesh part and storeTags set, the caller gets the result of writing the tags, so a
  // failed write shows as a failure though the computation itself succeeded.
  if (_MeshPart && storeTags)
    return SetMeshabilityAttributes();
  return computed;
}

// When the topology is respected, the stored tags sort the regions by their former technique, and
// the computation starts from these preferences. Without a mesh part, an engine or stored tags the
// lists stay empty.
HRESULT VyrQelMsbMeshabilityMgr::ComputeMeshability(unsigned char respectTopology, unsigned char storeTags)
{
  VyrQelListOfTopologicalObject sweepRegions;
  VyrQelListOfTopologicalObject structuredRegions;
  if (respectTopology)
    SortRegionsByActiveTechFromTags(sweepRegions, structuredRegions);
  return ComputeMeshability(respectTopology, sweepRegions, structuredRegions, storeTags);
}

// Fills the engine from the stored tags when they can be read, and computes otherwise; fromTags
// tells the caller which of the two happened. Without a mesh part the computation stores no tags,
// as there is nowhere to put them.
HRESULT VyrQelMsbMeshabilityMgr::ComputeMeshabilityFromAttributes(unsigned char& fromTags,
                                                                  unsigned char respectTopology)
{
  fromTags = 0;
  ClearActiveSourceEdges();
  if (!_MeshPart)
    return ComputeMeshability(respectTopology, 0);
  const VyrIQelMeshPartPrivate_var part(_MeshPart);
  if (!part)
    return VYR_FAIL("the mesh part has no private interface to read its tags from");
  VYR_TRY(PrepareEngine());

  int version = 0;
  std::vector<int> stored;
  const bool read = SUCCEEDED(part->GetParameter(kTagsGroup, kVersionName, version)) &&
                    SUCCEEDED(part->GetParameter(kTagsGroup, kTagsName, stored));
  // Tags from a version above kTagsVersion are not tried. An equal or older version goes to the
  // engine together with its number, so that ReadTags can tell which layout it has.
  if (read && !stored.empty() && version <= kTagsVersion)
  {
    const VyrRawCollint tags(std::move(stored));
    if (SUCCEEDED(_Engine->ReadTags(tags, version)))
    {
      fromTags = 1;
      // The interfaces are finalized only after all the tags were read successfully.
      _Engine->FinalizeInterfaces();
      return S_OK;
    }
  }
  // Whatever a failed ReadTags left in the engine does not matter, because this computation
  // prepares the engine again. Its result is stored, so that the next call can read it back.
  return ComputeMeshability(respectTopology, 1);
}

HRESULT VyrQelMsbMeshabilityMgr::GetMeshabilityAttributes(VyrRawCollint& tags) const
{
  if (!_Engine)
    return E_UNEXPECTED;
  return _Engine->GetMeshabilityAttributes(tags);
}

// Without a mesh part or an engine there is nothing to write, and S_FALSE says so. It is a success
// code, so an operation on a manager without mesh part does not fail for lack of tags.
HRESULT VyrQelMsbMeshabilityMgr::SetMeshabilityAttributes()
{
  if (!_MeshPart || !_Engine)
    return S_FALSE;
  VyrRawCollint tags;
  VYR_TRY(_Engine->GetMeshabilityAttributes(tags));
  const VyrIQelMeshPartPrivate_var part(_MeshPart);
  if (!part)
    return VYR_FAIL("the mesh part has no private interface to keep the tags");
  VYR_TRY(part->SetParameter(kTagsGroup, kVersionName, kTagsVersion));
  std::vector<int> values;
  values.reserve(static_cast<std::size_t>(tags.Size()));
  // The collection counts from 1 and the vector from 0: with three tags, tags[1] to tags[3] become
  // values[0] to values[2].
  for (int i = 1; i <= tags.Size(); ++i)
    values.push_back(tags[i]);
  const HRESULT written = part->SetParameter(kTagsGroup, kTagsName, values);
  // Version and values are both written by now; a failure of either leaves the mark as it was.
  if (SUCCEEDED(written))
    _TagsUpToDate = 1;
  return written;
}

// Spares a second write when the tags on the mesh part already match the last result.
HRESULT VyrQelMsbMeshabilityMgr::SetMeshabilityTagsIfNeeded()
{
  return _TagsUpToDate ? S_OK : SetMeshabilityAttributes();
}

// The lists are preferences, not results, so a missing part, engine or parameter simply leaves
// them as they were passed.
void VyrQelMsbMeshabilityMgr::SortRegionsByActiveTechFromTags(
    VyrQelListOfTopologicalObject& sweepRegions, VyrQelListOfTopologicalObject& structuredRegions) const
{
  if (!_MeshPart || !_Engine)
    return;
  const VyrIQelMeshPartPrivate_var part(_MeshPart);
  std::vector<int> stored;
  if (!part || FAILED(part->GetParameter(kTagsGroup, kTagsName, stored)))
    return;
  const VyrRawCollint tags(std::move(stored));
  VyrQelListOfTopologicalObject mapped;
  VyrQelListOfTopologicalObject midpoint;
  // A walk that stops at a bad entry still prefers the kinds of the entries before it, for the
  // structured regions as for the sweeps.
  _Engine->SortRegionsByActiveTechFromTags(tags, sweepRegions, mapped, midpoint);
  // The computation knows a single structured kind, so both lists are joined, mapped first: two
  // mapped regions and one midpoint region give three structured ones, in that order.
  structuredRegions.Append(mapped);
  structuredRegions.Append(midpoint);
}

HRESULT VyrQelMsbMeshabilityMgr::GetInterfaceTags(VyrRawCollint& tags) const
{
  if (!_Engine)
    return E_UNEXPECTED;
  return _Engine->GetInterfaceTags(tags);
}

// Here empty tags give S_FALSE and a missing engine is an error, while SetInterfacesFromTags
// answers S_OK to both and does nothing.
HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityFromTags(const VyrRawCollint& tags)
{
  ClearActiveSourceEdges();
  if (!_Engine)
    return E_UNEXPECTED;
  if (tags.IsEmpty())
    return S_FALSE;
  return _Engine->UpdateMeshabilityFromTags(tags);
}

HRESULT VyrQelMsbMeshabilityMgr::SetInterfacesFromTags(const VyrRawCollint& tags)
{
  if (tags.IsEmpty() || !_Engine)
    return S_OK;
  return _Engine->SetInterfacesFromTags(tags);
}

// The frame of the operations that change techniques: the engine operation between the incompatible
// interfaces before and after, then the tags; a failed operation writes nothing and marks nothing.
template <class Operation>
HRESULT VyrQelMsbMeshabilityMgr::ChangeTechniques(bool dropCache, Operation&& operation)
{
  if (!_Engine)
    return E_UNEXPECTED;
  if (dropCache)
    ClearActiveSourceEdges();
  // The list has to be taken before the operation runs; afterwards the old incompatibilities can
  // no longer be asked for.
  VyrQelListOfTopologicalObject before;
  _Engine->GetIncompatibleInterfaces(before);
  VYR_TRY(operation());
  // The result of the write is held back until the edges are marked: the techniques have changed
  // in any case, so a failed write must not keep the mesh along those edges from being redone.
  const HRESULT written = SetMeshabilityAttributes();
  VyrQelListOfTopologicalObject after;
  _Engine->GetIncompatibleInterfaces(after);
  SetModifiedBndr(before, after);
  return written;
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyUserTechniques()
{
  return ChangeTechniques(true, [this] { return _Engine->ApplyUserTechniques(); });
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyUserTech(VyrQelListOfTopologicalObject& regions)
{
  if (!_Engine || regions.IsEmpty())
    return E_UNEXPECTED;
  // The whole list runs in one frame, so the tags are written once and the interfaces are compared
  // over the combined change, not region by region.
  return ChangeTechniques(true, [&] {
    for (VyrQelTopRegion* object : VyrTyped<VyrQelTopRegion>(regions))
    {
      if (!object)
        return VYR_FAIL("a region to apply its user technique to is null");
      VYR_TRY(_Engine->ApplyUserTech(object));
    }
    return S_OK;
  });
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyUserTech(VyrQelTopRegion* region)
{
  if (!_Engine || !region)
    return E_UNEXPECTED;
  return ChangeTechniques(true, [&] { return _Engine->ApplyUserTech(region); });
}

HRESULT VyrQelMsbMeshabilityMgr::ApplySweepTech(VyrQelTopRegion* region,
                                                VyrQelListOfTopologicalObject& sources,
                                                VyrQelListOfTopologicalObject& targets,
                                                unsigned char& reversed)
{
  // The sweep is built as the region's user technique and then applied within the same frame. If
  // building fails, nothing is applied and the frame ends without tags or marks.
  return ChangeTechniques(true, [&] {
    VYR_TRY(_Engine->BuildSweepTech(region, sources, targets, reversed));
    return _Engine->ApplyUserTech(region);
  });
}

HRESULT VyrQelMsbMeshabilityMgr::ApplyFreeUserTech(VyrQelListOfTopologicalObject& regions)
{
  return ChangeTechniques(true, [&] { return _Engine->ApplyFreeUserTech(regions); });
}

// Goes straight to the engine, outside ChangeTechniques: no tags are written, no edges are marked
// and the cached source edges stay. The other Build methods work the same way, and applying the
// technique is a separate call.
HRESULT VyrQelMsbMeshabilityMgr::BuildSweepTech(VyrQelTopRegion* region,
                                                VyrQelListOfTopologicalObject& sources,
                                                VyrQelListOfTopologicalObject& targets,
                                                unsigned char& reversed)
{
  return _Engine ? _Engine->BuildSweepTech(region, sources, targets, reversed) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::BuildSweepTech(VyrQelTopRegion* region,
                                                VyrQelListOfTopologicalObject& sources, unsigned char& flag)
{
  return _Engine ? _Engine->BuildSweepTech(region, sources, flag) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::BuildStructureTech(VyrQelTopRegion* region)
{
  return _Engine ? _Engine->BuildStructureTech(region) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::BuildFreeUserTech(VyrQelTopRegion* region)
{
  return _Engine ? _Engine->BuildFreeUserTech(region) : E_UNEXPECTED;
}

HRESULT VyrQelMsbMeshabilityMgr::RemoveUserTech(VyrQelTopRegion* region)
{
  if (!_Engine || !region)
    return E_UNEXPECTED;
  return ChangeTechniques(true, [&] { return _Engine->RemoveUserTech(region); });
}

HRESULT VyrQelMsbMeshabilityMgr::SetActiveTechAsUserTech(VyrQelTopRegion* region)
{
  return _Engine ? _Engine->SetActiveTechAsUserTech(region) : E_UNEXPECTED;
}

VyrQelMsbMeshableVol* VyrQelMsbMeshabilityMgr::GetUserMeshTech(VyrQelTopRegion* region) const
{
  return _Engine ? _Engine->GetUserMeshTech(region) : nullptr;
}

unsigned char VyrQelMsbMeshabilityMgr::SameActiveSweepTech(VyrQelTopRegion* region,
                                                           VyrQelListOfTopologicalObject& sources,
                                                           VyrQelListOfTopologicalObject& targets,
                                                           unsigned char& reversed) const
{
  return _Engine && _Engine->SameActiveSweepTech(region, sources, targets, reversed) ? 1 : 0;
}

HRESULT VyrQelMsbMeshabilityMgr::DeleteInactiveUserTech(VyrQelHashPTab& activeRegions)
{
  if (!_Engine)
    return E_UNEXPECTED;
  // This runs without the frame of ChangeTechniques: the cache is dropped and the tags are
  // written, but no edges are marked.
  ClearActiveSourceEdges();
  unsigned char changed = 0;
  VYR_TRY(_Engine->DeleteInactiveUserTech(activeRegions, changed));
  return SetMeshabilityAttributes();
}

// Without an engine there is no result to update, so everything is computed and the list of
// regions plays no part.
HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshability(VyrQelListOfTopologicalObject& regions,
                                                   unsigned char respectTopology)
{
  if (!_Engine)
    return ComputeMeshability(respectTopology, 1);
  _TagsUpToDate = 0;
  return ChangeTechniques(true, [&] {
    VYR_TRY(_Engine->UpdateMeshability(regions, respectTopology));
    // The specifications are replayed inside the operation, so that what they change is included
    // in the tags and in the comparison of interfaces that follow it.
    ExecuteMeshTechSpecs(regions);
    _ComputedWithRespectTopology = respectTopology;
    return S_OK;
  });
}

HRESULT VyrQelMsbMeshabilityMgr::UpdateUnMeshedRegions(VyrQelListOfTopologicalObject& regions)
{
  if (!_Engine)
    return E_UNEXPECTED;
  _TagsUpToDate = 0;
  // The cached source edges are kept here; UpdateMeshabilityPartiallyMeshed drops them itself
  // before it calls this.
  return ChangeTechniques(false, [&] { return _Engine->UpdateUnMeshedRegions(regions); });
}

// Regions the engine reports as uncomputed are updated with the topology respected; if there are
// none, no tags are written and no edges are marked.
HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityOfFreeVolumes()
{
  if (!_Engine)
    return E_UNEXPECTED;
  ClearActiveSourceEdges();
  VyrQelListOfTopologicalObject freeRegions;
  _Engine->GetUncomputedRegions(freeRegions);
  return freeRegions.IsEmpty() ? S_OK : UpdateMeshability(freeRegions, 1);
}

// Acts only on a mixed state. With five active regions of which two are meshed, the other three
// are updated; with none or all five meshed nothing happens. Inactive regions count on neither
// side.
HRESULT VyrQelMsbMeshabilityMgr::UpdateMeshabilityPartiallyMeshed()
{
  if (!_Engine || !_TopManager)
    return E_UNEXPECTED;
  ClearActiveSourceEdges();
  bool anyMeshed = false;
  VyrQelListOfTopologicalObject unmeshed;
  for (VyrQelTopRegion* region = _TopManager->GetFirstRegion(); region; region = region->GetNext())
  {
    if (!region->HasStatus(VyrQelTopStatus::Active))
      continue;
    if (IsFullyMeshed(region))
      anyMeshed = true;
    else if (FAILED(unmeshed.Append(region)))
      return E_OUTOFMEMORY;
  }
  if (anyMeshed && !unmeshed.IsEmpty())
    return UpdateUnMeshedRegions(unmeshed);
  return S_OK;
}

// Nothing to do unless the mesh had made interfaces incompatible; no tags are written.
HRESULT VyrQelMsbMeshabilityMgr::UpdateAfterGlobalMeshDeletion()
{
  if (!_Engine)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject before;
  _Engine->GetIncompatibleInterfaces(before);
  // This list must be taken before the engine call below, which may change the interfaces it
  // names.
  if (before.IsEmpty())
    return S_OK;
  if (FAILED(_Engine->UpdateAfterGlobalMeshDeletion()))
    return S_OK;
  VyrQelListOfTopologicalObject after;
  _Engine->GetIncompatibleInterfaces(after);
  SetModifiedBndr(before, after);
  return S_OK;
}

// Carries conflicts found by the surface mesh back into the engine: an active domain whose mesh
// state is invalid becomes a conflict between its two regions.
HRESULT VyrQelMsbMeshabilityMgr::SetConflictInterfacesFromMesh()
{
  if (!_Engine || !_TopManager)
    return E_UNEXPECTED;
  for (VyrQelTopDomain* domain = _TopManager->GetFirstDomain(); domain;
       domain = static_cast<VyrQelTopDomain*>(domain->GetNext()))
  {
    if (!domain->HasStatus(VyrQelTopStatus::Active))
      continue;
    VyrIQelStPartition* partition = PartitionOf(domain);
    if (!partition || partition->GetMeshState() != VyrQelStMeshInvalid)
      continue;
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    // A domain with fewer than two regions has no second side to be in conflict with, and a domain
    // is passed over as soon as one of its regions is meshed with tetrahedra and pyramids.
    if (domain->GetRegions(regions) != 2 || !regions[0] || !regions[1] ||
        VyrQelMsbServices::IsTetPyrMeshed(regions[0]) || VyrQelMsbServices::IsTetPyrMeshed(regions[1]))
      continue;
    // Edges are marked only where the engine reports that it marked the domain.
    if (_Engine->MarkConflictFromMesh(domain))
      SetModifiedBndr(domain);
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityMgr::SetTopEntFromVyrEnt(VyrQelPath* path)
{
  // The cached table is keyed by topological edges, which the rebinding may replace, so it goes
  // first.
  ClearActiveSourceEdges();
  if (!_Engine)
    return S_OK;
  const HRESULT rebound = _Engine->SetTopEntFromVyrEnt(path);
  if (FAILED(rebound))
    return rebound;
  SetMeshabilityAttributes();  // the tags follow when they can; the rebinding stands either way
  return rebound;
}

namespace
{

// The order of the array is the order of replay, so the place of a new type in it matters.
constexpr const char* kTechSpecTypes[] = {"VyrQelStudioPHMSweepTechSpec", "VyrQelStudioPHMStructureTechSpec",
                                          "VyrQelStudioPHMFreeTechSpec"};

}  // namespace

// The specifications of the hex mesher's techniques, replayed on the given partitions: sweeps first,
// then structured blocks, then free volumes.
HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs(const VyrQelStListOfPartitions& partitions)
{
  VyrIQelStudio* studio = _TopManager ? _TopManager->GetStudio() : nullptr;
  VyrQelStSpecsManager* specsManager = studio ? studio->GetSpecManager() : nullptr;
  if (!specsManager)
    return E_UNEXPECTED;
  for (const char* type : kTechSpecTypes)
  {
    VyrQelList<VyrIQelStSpec> specs;
    // A type whose specifications cannot be fetched is passed over, and the remaining types still
    // run.
    if (FAILED(specsManager->GetSpecs(specs, type)))
      continue;
    for (int i = 0; i < specs.Size(); ++i)
    {
      VyrIQelStSpec* spec = specs[i];
      if (!spec || !spec->IsActive())
        continue;
      VyrQelStListOfPartitions specPartitions;
      spec->GetPartitions(specPartitions);
      // One shared partition is enough, and the search stops there so that a specification runs
      // once. With specification partitions P1, P2, P3 and P2, P3 given, it stops at P2. The
      // specification is then executed as a whole, including its part on P1.
      bool concerned = false;
      for (int k = 0; k < specPartitions.GetNumberOf() && !concerned; ++k)
        concerned = partitions.IsIn(specPartitions[k]) != 0;
      if (concerned)
        specsManager->ExecuteSpec(spec);
    }
  }
  return S_OK;
}

HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs()
{
  if (!_TopManager)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject regions;
  for (VyrQelTopRegion* region = _TopManager->GetFirstRegion(); region; region = region->GetNext())
    if (region->HasStatus(VyrQelTopStatus::Active))
      regions.Append(region);
  return ExecuteMeshTechSpecs(regions);
}

// Regions are translated to their partitions, which is what specifications refer to; a region
// without a partition drops out.
HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs(VyrQelListOfTopologicalObject& regions)
{
  VyrQelStListOfPartitions partitions;
  for (const VyrQelTopologicalObject* region : regions)
    if (VyrIQelStPartition* partition = PartitionOf(region))
      partitions.Add(partition);
  return ExecuteMeshTechSpecs(partitions);
}

// A null region gives an empty list, for which no specification is concerned.
HRESULT VyrQelMsbMeshabilityMgr::ExecuteMeshTechSpecs(VyrQelTopRegion* region)
{
  VyrQelListOfTopologicalObject regions;
  if (region)
    regions.Append(region);
  return ExecuteMeshTechSpecs(regions);
}

// Marks the domains found in just one of the lists, those that became compatible or stopped being
// so. With D1, D2 before and D2, D3 after, D1 and D3 are marked, while D2 keeps its mesh.
HRESULT VyrQelMsbMeshabilityMgr::SetModifiedBndr(VyrQelListOfTopologicalObject& before,
                                                 VyrQelListOfTopologicalObject& after)
{
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(before))
    if (!after.Contains(domain))
      SetModifiedBndr(domain);
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(after))
    if (!before.Contains(domain))
      SetModifiedBndr(domain);
  return S_OK;
}

// The mark is put on the edges of the domain, not on the domain itself. The partition manager is
// invalidated before the flag is set, and an edge without a topology manager is still flagged.
HRESULT VyrQelMsbMeshabilityMgr::SetModifiedBndr(VyrQelTopDomain* domain)
{
  if (!domain)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject edges;
  domain->GetEdges(edges, 1, 2);
  for (VyrQelTopologicalObject* edge : edges)
  {
    if (VyrQelTopManager* manager = edge->GetTopManager())
      manager->InvalidatePartitionManager();
    edge->SetFlag(kModifiedEdgeFlag);
  }
  return S_OK;
}
