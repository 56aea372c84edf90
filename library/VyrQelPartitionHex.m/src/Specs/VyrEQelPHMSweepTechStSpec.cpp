/*
 * Keeps a sweep technique for one region in step with two attributes, its source faces and its
 * target faces. ComputeState checks these and builds the sweep, UpdateMesh builds and applies it,
 * and ComputeMeshState compares it with the region's active technique. The analysis may exchange
 * the two ends, so a build also returns a flag, and the callers that act on it write the ends
 * back, report it or leave the exchange pending. The attributes can also be filled from the active
 * sweep on the first load, or completed from a picked source alone.
 */
#include "VyrEQelPHMSweepTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartition.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

VYR_DEFINE_EXTENSION(VyrEQelPHMSweepTechStSpec, VyrQelPHMMeshTechStSpec, "VyrQelStudioPHMSweepTechSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelPHMSweepTechStSpec);

namespace
{
// These two names are the keys of the supports in the local specification, for reading as well as
// writing.
constexpr const char* kSource = "Source";
constexpr const char* kTarget = "Target";
// GetObjectsOfAttribute takes the topological dimension as a plain int, so the enumerator is
// converted once here and the supports are asked for as domains.
constexpr int kDomainCode = static_cast<int>(VyrQelTopologicalDimension::Domain);

// The sweep that the meshability analysis holds as the region's active technique, or null.
VyrQelMsbSweepVol* ActiveSweep(const VyrQelMsbMeshabilityMgr* manager, VyrQelTopRegion* region)
{
  // The kind is compared before the cast, and a region without a manager gives null, so callers
  // have a single null test to make.
  VyrQelMsbMeshableVol* tech = manager && region ? manager->GetActiveMeshTech(region) : nullptr;
  return tech && tech->GetKind() == VyrQelMsbTechKind::Sweep ? dynamic_cast<VyrQelMsbSweepVol*>(tech) : nullptr;
}

// The studio partitions that the geometry link of a path list's first object designates.
HRESULT ReadSidePartitions(VyrIQelLocalSpecification* local, const VyrQelListOfPath& paths,
                           VyrQelStListOfPartitions& partitions)
{
  // Paths are indexed from 1 here, unlike the topological lists, whose GetFastAt starts at 0. The
  // list must not be empty, which LoadAttributes checks before it calls.
  VyrBaseUnknown* object = paths[1] ? paths[1]->GetLastObject() : nullptr;
  if (!object)
    return VYR_FAIL("the first path has no object");
  const VyrIQelGeometryLink_var link(object);
  if (!link)
    return VYR_FAIL("the first object of the paths is no geometry link");
  int count = 0;
  VyrIQelStPartition** linked = nullptr;
  const HRESULT listed = link->GetPartitions(local, count, linked);
  // The loop is bounded by the count and also stops at the first null entry, so later entries
  // would not be added. On a failed listing it adds nothing.
  for (int k = 0; SUCCEEDED(listed) && k < count && linked && linked[k]; ++k)
    partitions.Add(linked[k]);
  // The array belongs to this function once the link has filled it. It is freed before the result
  // is tested, so a failed listing does not leak it, and deleting a null pointer does no harm.
  delete[] linked;
  VYR_TRY(listed);
  return S_OK;
}
}  // namespace

VyrEQelPHMSweepTechStSpec::VyrEQelPHMSweepTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPHMSweepTechStSpec");
}

VyrEQelPHMSweepTechStSpec::~VyrEQelPHMSweepTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPHMSweepTechStSpec");
}

// Rebuilds the sweep from the attributes and makes it the user's technique. It works on the whole
// region, so a single partition is refused.
HRESULT VyrEQelPHMSweepTechStSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return E_INVALIDARG;
  VyrQelTopRegion* region = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  GetRegionSourceTarget(region, sources, targets);
  // The result of the read above is not tested; an attribute that could not be read shows up here
  // as an empty target list.
  if (targets.Size() < 1)
    return E_INVALIDARG;
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  if (!region || !manager)
    return VYR_FAIL("no region or no meshability manager");
  unsigned char swapped = 0;
  const HRESULT built = manager->BuildSweepTech(region, sources, targets, swapped);
  // Applying comes after a successful build, and otherwise the build's own failure is returned
  // unchanged.
  const HRESULT result = SUCCEEDED(built) ? manager->ApplyUserTech(region) : built;
  // The analysis may swap the ends before it fails: only a sweep that was built has ends to write back.
  if (SUCCEEDED(built) && swapped)
  {
    // The lists were read before the build, so writing each under the other name exchanges the
    // ends. This happens even if ApplyUserTech failed, since the exchange comes from the build.
    SetAttributeObjects(VyrUnicodeString(kSource), targets);
    SetAttributeObjects(VyrUnicodeString(kTarget), sources);
    Report("AssignSweepTechERR_0009", 3);
  }
  return result;
}

// Goes from the cheap tests to the costly one: missing picks, too many faces on both ends, an
// active sweep that already matches, and at last a new build. Each of these reports its own code
// when it fails.
HRESULT VyrEQelPHMSweepTechStSpec::ComputeState(VyrQelStSpecState& state)
{
  VyrQelTopRegion* region = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  const HRESULT read = GetRegionSourceTarget(region, sources, targets);
  // The first gap wins, in the order region, source, target, so the user is told about one missing
  // pick at a time.
  const char* missing = !region ? "AssignSweepTechERR_0001"
                        : sources.Size() < 1 ? "AssignSweepTechERR_0002"
                        : targets.Size() < 1 ? "AssignSweepTechERR_0003"
                                             : nullptr;
  if (missing || FAILED(read))
  {
    if (missing)
      Report(missing, 2);
    state = VyrQelStSpecInvalid;
    SetState(state);
    // GetRegion succeeds with a null region when the count is not one, so a missing pick can come
    // with a successful read. E_FAIL stands in for that case.
    return FAILED(read) ? read : E_FAIL;
  }
  // Several faces are allowed on one end only: three sources with one target pass, as do one
  // source and three targets, but two and two are refused.
  if (sources.Size() >= 2 && targets.Size() >= 2)
  {
    Report("AssignSweepTechERR_0005", 2);
    state = VyrQelStSpecInvalid;
    SetState(state);
    return VYR_FAIL("the sweep has several sources and several targets");
  }
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  if (!manager)
    return VYR_FAIL("the region has no meshability manager");
  unsigned char reversed = 0;
  // If the active sweep already has these ends in this direction, it is adopted as the user's
  // technique and no rebuild is needed. A reversed match does not count and goes on to the build.
  if (manager->SameActiveSweepTech(region, sources, targets, reversed) && !reversed)
  {
    manager->SetActiveTechAsUserTech(region);
    state = VyrQelStSpecMeshed;
    SetState(state);
    return S_OK;
  }
  unsigned char swapped = 0;
  const HRESULT built = manager->BuildSweepTech(region, sources, targets, swapped);
  if (FAILED(built))
  {
    Report("AssignSweepTechERR_0004", 2);
    state = VyrQelStSpecInvalid;
    SetState(state);
    return built;
  }
  if (swapped)
  {
    Report("AssignSweepTechERR_0009", 3);
    // The attributes are not rewritten at this point. The flag leaves the exchange to
    // ApplyPendingSwap, and the state stays invalid because the stored ends do not agree with the
    // sweep that was built.
    _SwapPending = true;
    state = VyrQelStSpecInvalid;
  }
  else
    state = VyrQelStSpecValid;
  SetState(state);
  return built;
}

HRESULT VyrEQelPHMSweepTechStSpec::ComputeMeshState(VyrQelStMeshState& meshState)
{
  if (!GetStudio())
    return E_UNEXPECTED;
  VyrQelTopRegion* region = nullptr;
  GetRegion(region);
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  if (!region || !manager)
    return VYR_FAIL("no region or no meshability manager");
  // Empty is the answer for each early return below, which are normal outcomes and not errors.
  // There is no incomplete state, as one region either carries the sweep or does not.
  meshState = VyrQelStMeshEmpty;
  if (!ActiveSweep(manager, region))
    return S_OK;
  const VyrIQelLocalSpecification_var local(this);
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  // Both ends are needed for the comparison, so an attribute that is unreadable or empty leaves
  // the state at empty.
  if (FAILED(GetObjectsOfAttribute(local, VyrUnicodeString(kSource), sources, kDomainCode)) || sources.Size() < 1 ||
      FAILED(GetObjectsOfAttribute(local, VyrUnicodeString(kTarget), targets, kDomainCode)) || targets.Size() < 1)
    return S_OK;
  unsigned char reversed = 0;
  // A sweep between the same faces but in the opposite direction is not taken as this one, so the
  // state stays empty.
  if (manager->SameActiveSweepTech(region, sources, targets, reversed) && !reversed)
    meshState = VyrQelStMeshMeshed;
  return S_OK;
}

// Reads the picks from the specification passed in, while the results are written to this object's
// own. With no picks at all on the first call it takes the ends of the active sweep instead.
HRESULT VyrEQelPHMSweepTechStSpec::LoadAttributes(VyrIQelLocalSpecification* localSpecification)
{
  if (!localSpecification)
    return E_INVALIDARG;
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrQelListOfPath sources;
  VyrQelListOfPath targets;
  localSpecification->GetSupports(kSource, sources);
  localSpecification->GetSupports(kTarget, targets);
  // The flag limits the prefill to the first load. Without it, a user who clears both ends on
  // purpose would see them filled again from the active sweep.
  if (sources.Size() < 1 && targets.Size() < 1 && _FirstLoad)
  {
    _FirstLoad = false;
    return FillFromActiveSweep();
  }
  // A first load that brings picks also uses up the prefill, so clearing both ends later leaves
  // them empty.
  _FirstLoad = false;
  // Each side is handled on its own: with a source picked and no target, SourceSide is set and
  // TargetSide is not touched.
  if (sources.Size() > 0)
  {
    VyrQelStListOfPartitions partitions(10);
    VYR_TRY(ReadSidePartitions(localSpecification, sources, partitions));
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("SourceSide"), partitions));
  }
  if (targets.Size() > 0)
  {
    VyrQelStListOfPartitions partitions(10);
    VYR_TRY(ReadSidePartitions(localSpecification, targets, partitions));
    VYR_TRY(SetLocalSpecification(VyrUnicodeString("TargetSide"), partitions));
  }
  return S_OK;
}

// The region and its manager are looked up while the supports are still in place. The user
// technique is withdrawn first, and the attributes and links to the studio are cleared after it.
HRESULT VyrEQelPHMSweepTechStSpec::Remove()
{
  VyrQelTopRegion* region = nullptr;
  GetRegion(region);
  if (VyrQelMsbMeshabilityMgr* manager = ManagerOf(region))
    manager->RemoveUserTech(region);
  ResetSupport();
  ResetComputation();
  DeleteAttributes();
  _Studio = nullptr;
  _InternalTag = 0;
  return S_OK;
}

// The partition itself is just tested for null; the decision is about the region. Its mesh is kept
// when the active sweep matches both ends in the same direction, and an incomplete specification
// means emptying.
bool VyrEQelPHMSweepTechStSpec::MustEmptyPartition(VyrIQelStPartition* partition)
{
  if (!partition)
    return false;
  VyrQelTopRegion* region = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  GetRegionSourceTarget(region, sources, targets);
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  if (!region || !manager || sources.Size() < 1 || targets.Size() < 1)
    return true;
  unsigned char reversed = 0;
  return !(manager->SameActiveSweepTech(region, sources, targets, reversed) && !reversed);
}

// Follows the same build and apply steps as UpdateMesh, but writes nothing back to the attributes.
HRESULT VyrEQelPHMSweepTechStSpec::ApplyTechnique()
{
  VyrQelTopRegion* region = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  GetRegionSourceTarget(region, sources, targets);
  if (targets.Size() < 1)
    return E_INVALIDARG;
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  if (!region || !manager)
    return VYR_FAIL("no region or no meshability manager");
  unsigned char swapped = 0;
  // A failed build returns here, so the manager is not asked to apply a sweep that was not built.
  VYR_TRY(manager->BuildSweepTech(region, sources, targets, swapped));
  return manager->ApplyUserTech(region);
}

HRESULT VyrEQelPHMSweepTechStSpec::UpdateTopoVisualization()
{
  VyrQelTopRegion* region = nullptr;
  GetRegion(region);
  if (!region)
    return E_FAIL;
  // Edges that no longer agree are invalidated before the refresh, so that the display is redrawn
  // from the updated edges.
  InvalidateIncompatibleEdges(ManagerOf(region));
  RefreshTopology(region);
  return S_OK;
}

// Finds the target for a picked source: the build proposes one, and its faces are then read from
// the user technique and stored as the target attribute.
HRESULT VyrEQelPHMSweepTechStSpec::CompleteFromSource()
{
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  // The raw supports are read here, before any build, so that having picked nothing gets its own
  // message and is not confused with a build that failed.
  VyrQelListOfPath picked;
  local->GetSupports(kSource, picked);
  if (picked.Size() < 1)
  {
    Report("AssignSweepTechERR_0006", 2);
    return VYR_FAIL("no source face is picked");
  }
  bool swapped = false;
  const HRESULT built = BuildFromSource(swapped);
  if (FAILED(built))
  {
    Report("AssignSweepTechERR_0007", 2);
    return built;
  }
  VyrQelTopRegion* region = nullptr;
  GetRegion(region);
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  // The sweep is looked up as the user technique, not as the active one that ActiveSweep reads.
  // Anything but a sweep with a target side ends in E_UNEXPECTED.
  VyrQelMsbMeshableVol* tech = manager ? manager->GetUserMeshTech(region) : nullptr;
  auto* sweep = tech && tech->GetKind() == VyrQelMsbTechKind::Sweep ? dynamic_cast<VyrQelMsbSweepVol*>(tech) : nullptr;
  VyrQelListOfTopologicalObject* targetFaces = sweep && sweep->GetTargetSide() ? sweep->GetTargetSideFaces() : nullptr;
  if (!targetFaces)
    return E_UNEXPECTED;
  // In the normal case the picked source stays as it is and the target alone is written.
  if (!swapped)
    return SetAttributeObjects(VyrUnicodeString(kTarget), *targetFaces);
  // After a swap the sweep's own faces replace both attributes, as the pick has become the target.
  // The method then returns a failure although the attributes are already updated, so a caller
  // must not take the failure to mean that nothing changed.
  if (VyrQelListOfTopologicalObject* sourceFaces = sweep->GetSourceSideFaces())
    SetAttributeObjects(VyrUnicodeString(kSource), *sourceFaces);
  SetAttributeObjects(VyrUnicodeString(kTarget), *targetFaces);
  Report("AssignSweepTechERR_0008", 3);
  return VYR_FAIL("the picked source was the target: source and target are swapped");
}

bool VyrEQelPHMSweepTechStSpec::ApplyPendingSwap()
{
  if (_SwapPending)
    SwapSourceTarget();
  return _SwapPending;
}

HRESULT VyrEQelPHMSweepTechStSpec::SwapSourceTarget()
{
  VyrQelTopRegion* region = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  // Both lists are read before either attribute is written, because the first write replaces the
  // faces that the second one needs.
  GetRegionSourceTarget(region, sources, targets);
  // Both ends must have faces: SetAttributeObjects treats an empty list as a request to clear the
  // attribute, so a swap with one empty end would erase a pick.
  if (sources.Size() < 1 || targets.Size() < 1)
    return E_FAIL;
  VYR_TRY(SetAttributeObjects(VyrUnicodeString(kSource), targets));
  return SetAttributeObjects(VyrUnicodeString(kTarget), sources);
}

// Uses the BuildSweepTech overload without targets, which leaves the other end to the analysis.
// The swap flag is copied out even when the build fails, so the result has to be tested first.
HRESULT VyrEQelPHMSweepTechStSpec::BuildFromSource(bool& swapped)
{
  swapped = false;
  VyrQelTopRegion* region = nullptr;
  GetRegion(region);
  VyrQelListOfTopologicalObject sources;
  const VyrIQelLocalSpecification_var local(this);
  if (region)
    GetObjectsOfAttribute(local, VyrUnicodeString(kSource), sources, kDomainCode);
  if (!region || sources.Size() < 1)
    return E_INVALIDARG;
  VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
  if (!manager)
    return VYR_FAIL("the region has no meshability manager");
  unsigned char flag = 0;
  const HRESULT built = manager->BuildSweepTech(region, sources, flag);
  swapped = flag != 0;
  return built;
}

// Having no active sweep, or one without both sides, is not an error: the attributes stay empty
// and the user picks the ends.
HRESULT VyrEQelPHMSweepTechStSpec::FillFromActiveSweep()
{
  VyrQelTopRegion* region = nullptr;
  GetRegion(region);
  VyrQelMsbSweepVol* sweep = ActiveSweep(ManagerOf(region), region);
  if (!sweep || !sweep->GetSourceSide() || !sweep->GetTargetSide())
    return S_OK;
  VyrQelListOfTopologicalObject* sourceFaces = sweep->GetSourceSideFaces();
  VyrQelListOfTopologicalObject* targetFaces = sweep->GetTargetSideFaces();
  if (!sourceFaces || !targetFaces)
    return S_OK;
  VYR_TRY(SetAttributeObjects(VyrUnicodeString(kSource), *sourceFaces));
  return SetAttributeObjects(VyrUnicodeString(kTarget), *targetFaces);
}

// A success code does not promise a region. With zero regions or with two the pointer stays null
// and the result is still S_OK, so callers test the pointer as well.
HRESULT VyrEQelPHMSweepTechStSpec::GetRegion(VyrQelTopRegion*& region)
{
  region = nullptr;
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return E_FAIL;
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  if (regions.Size() == 1)
    region = static_cast<VyrQelTopRegion*>(regions.GetFastAt(0));
  return S_OK;
}

// Leaves at the first failure, so the lists after that point keep what the caller put in them,
// which is why callers pass fresh empty lists. A null region alone does not stop it, and the ends
// are still read.
HRESULT VyrEQelPHMSweepTechStSpec::GetRegionSourceTarget(VyrQelTopRegion*& region,
                                                         VyrQelListOfTopologicalObject& sources,
                                                         VyrQelListOfTopologicalObject& targets)
{
  VYR_TRY(GetRegion(region));
  const VyrIQelLocalSpecification_var local(this);
  VYR_TRY(GetObjectsOfAttribute(local, VyrUnicodeString(kSource), sources, kDomainCode));
  return GetObjectsOfAttribute(local, VyrUnicodeString(kTarget), targets, kDomainCode);
}

// Replaces the whole content of an attribute. An empty object list therefore clears it and returns
// S_OK.
HRESULT VyrEQelPHMSweepTechStSpec::SetAttributeObjects(const VyrUnicodeString& name,
                                                       VyrQelListOfTopologicalObject& objects)
{
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  // All the paths are built before the old supports are touched, so an object without a path
  // leaves the attribute as it was.
  VyrQelListOfPath paths;
  for (int i = 0; i < objects.Size(); ++i)
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(objects.GetFastAt(i), path)) || !path)
      return VYR_FAIL("no path to an object of the attribute");
    paths.Append(path);
    // Gives up the reference obtained from the factory. The path is used again through the list
    // below, so the list has to hold a reference of its own.
    path->Release();
  }
  // The string is kept in a local variable because its characters are needed by three separate
  // calls.
  const std::string key = name.Str();
  VyrQelListOfPath old;
  local->GetSupports(key.c_str(), old);
  // The old supports go first because AddSupports adds to what is there: with two old faces and
  // one new one, skipping this step would leave three.
  if (old.Size() > 0)
    VYR_TRY(local->RemoveSupports(key.c_str(), old));
  return paths.Size() > 0 ? local->AddSupports(key.c_str(), paths) : S_OK;
}
