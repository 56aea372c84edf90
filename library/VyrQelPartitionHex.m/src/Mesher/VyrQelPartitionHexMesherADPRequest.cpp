// The partition hex mesher's request: the host entry points, the build of topology, studio and
// meshability (restored from the part's streams when they are usable), the global mesh and the
// global unmesh with its undo record.
#include "VyrQelPartitionHexMesherADP.h"

#include <new>
#include <string_view>

#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelList.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPath.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStreamStatus.h"
#include "VyrQelTieServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

namespace
{
constexpr int kVolumeObjects = 3;

// Only vertices, edges and faces are meshed, no volume: a switch of the developers' runs, read when
// the library loads.
const VyrSwitch oneAndTwoDimensionsOnly("VyrQelMesh1DSpecs");

bool MeshOneAndTwoDimensionsOnly() { return oneAndTwoDimensionsOnly.IsOn(); }

// The text goes through a "%s" format, so a percent sign in it prints as it stands. Without a
// print trace the call does nothing.
void Print(const char* text)
{
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("%s", text);
}

// Empties the part's mesh and tells the host that it changed.
void ResetMeshPart(VyrIQelMeshPart* part)
{
  part->Clear(1);
  part->Update();
}

// The match is on the whole name: "TE10" passes, while an empty name or any other element type
// gives false.
bool IsTetOrPyramid(std::string_view name)
{
  return name == "TE4" || name == "TE10" || name == "PY5" || name == "PY13";
}
}  // namespace

// Tears down in the order the pointers need: the topology manager lets go of the meshability
// manager before it is deleted, and the base class removal comes last, while the topology could
// still be reached above it.
HRESULT VyrQelPartitionHexMesherADP::Remove()
{
  if (_MeshabilityMgr)
  {
    // The topology may be null here, for instance after an initialisation that failed; the
    // meshability manager is deleted all the same, because the mesher owns it.
    VyrIQelTopology* topology = GetTopology();
    if (VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr)
      manager->SetMeshabilityMgr(nullptr);
    delete _MeshabilityMgr;
    _MeshabilityMgr = nullptr;
  }
  // The face captures switched off by this request are specs of the studio that goes now; the next
  // request must not switch them on again.
  _DeactivatedFaceCaptures.RemoveAll();
  return VyrQelExtIRulesMesher::Remove();
}

// Tells whether the part holds a mesh after a request. A part without one is reported both in the
// print trace and as a failure code.
HRESULT VyrQelPartitionHexMesherADP::Check(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  if (part->HasMesh())
    return S_OK;
  Print("Partition Hex Mesher failed!\n\n");
  return VYR_FAIL("the mesh part has no mesh");
}

// Runs a whole request: errors cleared, support built, mesh made, edition closed, mesher emptied.
// A failure skips the steps that depend on it, but the closing and the removal at the end are
// reached in either case.
HRESULT VyrQelPartitionHexMesherADP::Mesh(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  VyrQelErrorServices::RemoveErrors(part, 0, 0);
  HRESULT result = Init(part);
  if (SUCCEEDED(result))
  {
    // BuildSupport reads _StreamReplayAllowed itself, so this call still works with the value from
    // before the line below; the flag is raised only once a build has succeeded.
    result = BuildSupport(1, 0);
    if (SUCCEEDED(result))
      _StreamReplayAllowed = 1;
  }
  // BuildSupport switches this mode on and may return early with it still on, so it is switched
  // off here whatever the result.
  if (VyrIQelTopology* topology = GetTopology())
    topology->SetBuildMeshabilityBasedTop(false);
  if (SUCCEEDED(result))
    result = GlobalMesh();
  // The edition is closed before Remove. Its code is kept apart so that an earlier failure wins:
  // if meshing fails and closing succeeds, the caller still sees the meshing failure.
  const HRESULT closed = CloseEdition();
  Remove();
  return FAILED(result) ? result : closed;
}

HRESULT VyrQelPartitionHexMesherADP::Initialize()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  return VyrQelExtIRulesMesher::Initialize();
}

// The list of free regions is emptied before the base class sets the studio up, so none is carried
// over from the previous studio.
HRESULT VyrQelPartitionHexMesherADP::InitializeStudio()
{
  if (!_studio)
    return E_UNEXPECTED;
  _FreeRegions.RemoveAll();
  return VyrQelExtIRulesMesher::InitializeStudio();
}

// Loads the initial topology without building or simplifying it. The tessellation parameters are
// set first, after Initialize, whose topology is checked before use.
HRESULT VyrQelPartitionHexMesherADP::LoadInitTopology()
{
  if (!_meshPart)
    return E_UNEXPECTED;
  VYR_TRY(Initialize());
  if (!_topology)
    return E_UNEXPECTED;
  if (FAILED(SetTesselationParameters(0)))
    return VYR_FAIL("the tessellation parameters could not be set");
  return _topology->LoadInitTopology();
}

HRESULT VyrQelPartitionHexMesherADP::RewireMeshSpecsStudio()
{
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  specs->RewireMeshSpecsStudio();
  return S_OK;
}

// The meshability manager is the mesher's; the topology manager only points at it. A build whose
// topology no longer fits the analysis destroys that manager itself and installs a new one (or none,
// when the new one cannot be made): the mesher takes over what the topology manager now holds and
// does not delete the old one a second time.
void VyrQelPartitionHexMesherADP::TakeMeshabilityMgr()
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  // Without a topology manager _MeshabilityMgr keeps its value. Otherwise it becomes what the
  // manager holds, and null when that is nothing or an object of another class, so callers must
  // test it before use.
  if (!manager)
    return;
  _MeshabilityMgr = dynamic_cast<VyrQelMsbMeshabilityMgr*>(manager->GetMeshabilityMgr());
}

// Replaces the meshability manager with a new one that holds no results yet; callers fill it
// afterwards with a compute or an update call. Pointers to the previous manager are dead after
// this call.
HRESULT VyrQelPartitionHexMesherADP::SetMeshabilityMgr()
{
  if (!_meshPart || !_topology)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = _topology->GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  if (_MeshabilityMgr)
  {
    // The topology manager's pointer is cleared only when it is the object about to be deleted; a
    // different manager installed there is left alone until the new one replaces it below.
    if (manager->GetMeshabilityMgr() == _MeshabilityMgr)
      manager->SetMeshabilityMgr(nullptr);
    delete _MeshabilityMgr;
    _MeshabilityMgr = nullptr;
  }
  // The size starts at -1.0 so that a call that succeeds without writing a value is caught as
  // well. A size of 0.0 passes this test.
  double size = -1.0;
  if (FAILED(GetGlobalMeshSize(size)) || size < 0.0)
    return VYR_FAIL("no global mesh size");
  _MeshabilityMgr = new (std::nothrow) VyrQelMsbMeshabilityMgr(manager, 0, size);
  if (!_MeshabilityMgr)
    return E_OUTOFMEMORY;
  _MeshabilityMgr->SetMeshPart(_meshPart);
  manager->SetMeshabilityMgr(_MeshabilityMgr);
  return S_OK;
}

// Carries the meshability over from the part's support into the current manager instead of
// computing it afresh. Callers take a failure as the signal to install a new manager and compute.
HRESULT VyrQelPartitionHexMesherADP::UpdateMeshabilityFromVyr(VyrIQelMeshPart* part)
{
  if (!part)
    return E_INVALIDARG;
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  VyrQelPath* path = part->GetSupport(1);
  if (!path)
    return VYR_FAIL("the mesh part has no support");
  // The result is held in a variable so that the path is released on success and on failure alike.
  const HRESULT result = _MeshabilityMgr->SetTopEntFromVyrEnt(path);
  path->Release();
  return result;
}

// Prepares all that GlobalMesh needs: topology, meshability, basic specs, studio and replayed
// specs. With replay at 1 and _StreamReplayAllowed set, it first tries the recorded topology; if
// that is not usable, it clears the part's mesh and builds the topology anew.
HRESULT VyrQelPartitionHexMesherADP::BuildSupport(unsigned char replay, unsigned char)
{
  if (!_meshPart)
    return VYR_FAIL("the mesher has no part to mesh");
  VYR_TRY(Initialize());
  if (!_topology || !_studio)
    return VYR_FAIL("the mesher has no topology or no studio");
  _topology->SetBuildMeshabilityBasedTop(true);
  VyrQelTopManager* manager = _topology->GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->SetTopologyDimension(3);

  VyrQelStreamStatus topologyStatus = VyrQelStreamNone;
  // Only the restored path hands this flag out to be filled. After a fresh build it stays 0, so
  // the partially meshed update at the end runs.
  unsigned char partiallyMeshed = 0;
  if (_StreamReplayAllowed && replay == 1)
  {
    if (FAILED(UnstreamTopology(topologyStatus)))
      return VYR_FAIL("the recorded topology cannot be read back");
  }
  // The status stays at VyrQelStreamNone when no reading was tried, so that case takes the build
  // path too. A reading that returns a failure code ends the request instead of falling back to a
  // build.
  const bool restored = topologyStatus == VyrQelStreamUsable;
  if (restored)
  {
    VYR_TRY(SetMeshabilityMgr());
    VYR_TRY(_MeshabilityMgr->ComputeMeshabilityFromAttributes(partiallyMeshed, 1));
  }
  else
  {
    ResetMeshPart(_meshPart);
    // With this status the mesher is initialised again before the build, and the topology manager
    // is fetched anew, so that nothing below rests on the pointer taken before Initialize.
    if (topologyStatus == VyrQelStreamReading)
    {
      VYR_TRY(Initialize());
      manager = _topology ? _topology->GetTopologyManager() : nullptr;
      if (!manager)
        return E_UNEXPECTED;
    }
    if (FAILED(SetTesselationParameters(0)))
      return VYR_FAIL("the tessellation parameters cannot be set");
    // Set a second time because the manager may be another object than the one given the dimension
    // above.
    manager->SetTopologyDimension(3);
    VYR_TRY(SetMeshabilityMgr());
    const HRESULT built = _topology->Build();
    // Must come before the test of the result: even a failed build may have destroyed the old
    // manager, and returning with the stale pointer would make Remove delete it twice.
    TakeMeshabilityMgr();
    if (FAILED(built))
      return built;
    VYR_TRY(ReplayTopoSpecs(1));
    // The replayed specs of this first group have changed what the build analysed, so the
    // meshability is computed again before Simplify works on the topology.
    if (HasTopoSpecs(1))
    {
      VYR_TRY(SetMeshabilityMgr());
      VYR_TRY(_MeshabilityMgr->ComputeMeshability(1, 1));
    }
    const HRESULT simplified = _topology->Simplify();
    TakeMeshabilityMgr();
    if (FAILED(simplified))
      return simplified;
    if (!_MeshabilityMgr)
      return VYR_FAIL("the simplified topology has no meshability manager");

    VyrQelListOfTopologicalObject sweepRegions;
    VyrQelListOfTopologicalObject structuredRegions;
    // The regions are collected now because SetMeshabilityMgr below deletes the manager that knows
    // them. Both lists are then handed to the new manager's computation, here and again after the
    // second group of specs.
    _MeshabilityMgr->GetRegionByActiveTech(sweepRegions, structuredRegions);
    // A failure here is not an error of the request: the update is dropped and a new manager
    // computes the meshability from the two region lists.
    if (FAILED(UpdateMeshabilityFromVyr(_meshPart)))
    {
      VYR_TRY(SetMeshabilityMgr());
      VYR_TRY(_MeshabilityMgr->ComputeMeshability(1, sweepRegions, structuredRegions, 1));
    }
    else
      VYR_TRY(UpdateMeshabilityOfFreeVolumes());
    VYR_TRY(ReplayTopoSpecs(0));
    if (HasTopoSpecs(0))
    {
      VYR_TRY(SetMeshabilityMgr());
      VYR_TRY(_MeshabilityMgr->ComputeMeshability(1, sweepRegions, structuredRegions, 1));
    }
  }

  VYR_TRY(SetBasicSpecs(false));

  if (restored)
  {
    // The mixed order is set before the studio is read, and only when the tetrahedra already in
    // the part are quadratic.
    if (_ElementOrder == 1 && _NonHexShapeAndOrder == 2 && HasQuadraticTet())
      _studio->SetMixElementOrder(1);
    VyrQelStreamStatus studioStatus = VyrQelStreamNone;
    if (FAILED(UnstreamStudio(studioStatus)))
      return VYR_FAIL("the recorded studio cannot be read back");
    // The comparison relies on the order of the status values: VyrQelStreamDomainsChanged and
    // whatever ranks below it discard the recorded studio and the part's mesh. The restored
    // topology and its meshability are kept, and the studio starts empty.
    if (studioStatus <= VyrQelStreamDomainsChanged)
    {
      ResetMeshPart(_meshPart);
      _studio->UnFreeze();
      _studio->Remove();
      VYR_TRY(InitializeStudio());
    }
    else
    {
      // The reloaded faces come back exportable, where the request that stored them had left only
      // those with an element of the host's mesh so: clear the others first, or a replay would add
      // the surface mesh of every volume to the part.
      VyrQelArrayOfPtr noRegions;
      VYR_TRY(SkipExport2DMesh(noRegions));
      SetExportedFlagOn2DElements();
      SetQuadraticPartitionsLinearOrder();
    }
  }

  // From here both paths join: the specs replay onto a studio that was either read back or newly
  // set up, and the user techniques are applied after that, once ReplayMeshSpecs has deleted the
  // inactive ones.
  RemoveRulesForTopoConstruction();
  const HRESULT replayed = ReplayMeshSpecs();
  if (FAILED(replayed))
    return replayed;
  if (_MeshabilityMgr)
  {
    _MeshabilityMgr->ApplyUserTechniques();
    _MeshabilityMgr->SetConflictInterfacesFromMesh();
    _MeshabilityMgr->SetRespectTopology(1);
    if (!partiallyMeshed)
      _MeshabilityMgr->UpdateMeshabilityPartiallyMeshed();
  }
  return replayed;
}

// Gets topology and meshability ready without touching the mesh specs or meshing. A usable stream
// ends the work early; otherwise the topology is rebuilt, and simplified only if there are
// topology specs to replay.
HRESULT VyrQelPartitionHexMesherADP::LoadStreamedTopology()
{
  if (!_meshPart)
    return VYR_FAIL("no mesh part");
  VYR_TRY(Initialize());
  if (!_topology || !_studio)
    return VYR_FAIL("no topology or no studio after the initialisation");
  VyrQelTopManager* manager = _topology->GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  manager->SetTopologyDimension(3);
  _topology->SetBuildMeshabilityBasedTop(false);
  _StreamReplayAllowed = 1;

  VyrQelStreamStatus status = VyrQelStreamNone;
  if (FAILED(UnstreamTopology(status)))
    return VYR_FAIL("the streamed topology could not be read");
  if (status == VyrQelStreamUsable)
  {
    VYR_TRY(SetMeshabilityMgr());
    unsigned char partiallyMeshed = 0;
    return _MeshabilityMgr->ComputeMeshabilityFromAttributes(partiallyMeshed, 1);
  }

  // The stream proved unusable, so the flag is lowered again and a later BuildSupport on this
  // mesher will build rather than read the same stream.
  _StreamReplayAllowed = 0;
  ResetMeshPart(_meshPart);
  if (status == VyrQelStreamReading)
  {
    VYR_TRY(Initialize());
    manager = _topology ? _topology->GetTopologyManager() : nullptr;
    if (!manager)
      return E_UNEXPECTED;
  }
  if (FAILED(SetTesselationParameters(0)))
    return VYR_FAIL("the tessellation parameters could not be set");
  manager->SetTopologyDimension(3);
  VYR_TRY(SetMeshabilityMgr());
  _topology->SetBuildMeshabilityBasedTop(true);
  const HRESULT built = _topology->Build();
  TakeMeshabilityMgr();
  if (FAILED(built))
    return built;

  // With no topology specs in either group the built topology is final, and the meshability
  // manager that came out of Build is kept as it is.
  if (!HasTopoSpecs(1) && !HasTopoSpecs(0))
    return built;
  VYR_TRY(ReplayTopoSpecs(1));
  const HRESULT simplified = _topology->Simplify();
  TakeMeshabilityMgr();
  if (FAILED(simplified))
    return simplified;
  // If the second group has specs, updating the free volumes is enough for now, since the
  // meshability is computed in full after their replay. Otherwise it is carried over from the
  // part's support, with a full computation when that fails.
  if (HasTopoSpecs(0))
    VYR_TRY(UpdateMeshabilityOfFreeVolumes());
  else if (FAILED(UpdateMeshabilityFromVyr(_meshPart)))
  {
    VYR_TRY(SetMeshabilityMgr());
    VYR_TRY(_MeshabilityMgr->ComputeMeshability(1, 1));
  }

  const HRESULT replayed = ReplayTopoSpecs(0);
  if (FAILED(replayed))
    return replayed;
  if (!HasTopoSpecs(0) && !HasTopoSpecs(1))
    return replayed;
  VYR_TRY(SetMeshabilityMgr());
  return _MeshabilityMgr->ComputeMeshability(1, 1);
}

HRESULT VyrQelPartitionHexMesherADP::ReplayMeshSpecs()
{
  if (!_studio || !_MeshabilityMgr)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  // The face captures of the studio are off while the stored specs replay, so that the other specs
  // are weighed against the mesh the captures left. The replay switches no spec on: a capture is
  // switched on again below only when it is active after the replay.
  VyrQelList<VyrIQelStSpec> captures;
  specs->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec");
  for (VyrIQelStSpec* capture : captures)
    if (capture && capture->IsActive())
    {
      capture->SetState(VyrQelStSpecMeshed);
      capture->Deactivate();
    }
  VYR_TRY(VyrQelExtIRulesMesher::ReplayMeshSpecs(1));
  for (VyrIQelStSpec* capture : captures)
    if (capture && capture->IsActive())
    {
      capture->SetState(VyrQelStSpecMeshed);
      capture->Activate();
    }
  // After the replay the regions that carry a user technique are gathered, and the meshability
  // manager uses that table to delete the techniques that are no longer active.
  VyrQelHashPTab regions(32, 8);
  VYR_TRY(GetRegionsWithUserTech(regions));
  return _MeshabilityMgr->DeleteInactiveUserTech(regions);
}

// The first tetrahedron met decides: for the sequence PY5, TE10, TE4 the answer is true, because
// PY5 is passed over and TE10 ends the search. A mesh without either tetrahedron gives false.
bool VyrQelPartitionHexMesherADP::HasQuadraticTet()
{
  if (!_meshPart || !_meshPart->HasMesh())
    return false;
  VyrQelMeshPartElementIter elements(_meshPart);
  for (VyrQelElement* element = elements.First(); element; element = elements.Next())
  {
    const VyrIQelConnectivity* connectivity = element->GetConnectivity();
    const std::string_view name = connectivity ? connectivity->GetName() : std::string_view();
    if (name == "TE10")
      return true;
    if (name == "TE4")
      return false;
  }
  return false;
}

// Appends the active regions whose partition is not meshed. The list should come in empty, since
// allUnmeshed is judged by its size: with 5 active regions, 2 appended give 0 and 5 appended give
// 1.
HRESULT VyrQelPartitionHexMesherADP::GetUnMeshedRegions(VyrQelListOfTopologicalObject& regions,
                                                        unsigned char& allUnmeshed)
{
  allUnmeshed = 0;
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager || !_studio)
    return E_UNEXPECTED;
  int active = 0;
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
  {
    if (!region->IsActive())
      continue;
    ++active;
    VyrIQelStPartition* partition = _studio->GetPartition(region->GetTag());
    // An active region without a partition is counted but not appended, so its presence alone
    // makes allUnmeshed 0.
    if (partition && partition->GetMeshState() != VyrQelStMeshMeshed && regions.Locate(region) <= 0)
      VYR_TRY(regions.Append(region));
  }
  allUnmeshed = regions.Size() < active ? 0 : 1;
  return S_OK;
}

// Finds the meshed regions that share a face with an unmeshed one and whose first volume element
// is a tetrahedron or a pyramid. GlobalMesh adds them to the local meshing set beside the unmeshed
// regions.
HRESULT VyrQelPartitionHexMesherADP::GetNgbrMeshedFreeRegions(VyrQelListOfTopologicalObject& unmeshed,
                                                              VyrQelListOfTopologicalObject& neighbours)
{
  if (!_studio)
    return E_UNEXPECTED;
  const int mixed = _studio->MixElementOrder();
  // Mixed order is on only for the scan and gets its former value back at the end. That is why a
  // failed Append is kept in result and stops the loops' work instead of returning at once.
  _studio->SetMixElementOrder(1);
  HRESULT result = S_OK;
  for (VyrQelTopologicalObject* object : unmeshed)
  {
    auto* region = dynamic_cast<VyrQelTopRegion*>(object);
    if (!region)
      continue;
    for (int i = 0; i < region->GetNumberOfDomains() && SUCCEEDED(result); ++i)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(i, orientation);
      VyrQelTopRegion* sides[2] = {nullptr, nullptr};
      // Only a face between two different regions has a neighbour to offer; outer faces and faces
      // with the same region on both sides are passed over.
      if (!domain || domain->GetRegions(sides) != 2 || !sides[0] || !sides[1] || sides[0] == sides[1])
        continue;
      VyrQelTopRegion* other = sides[0] == region ? sides[1] : sides[0];
      VyrIQelStPartition* partition = _studio->GetPartition(other->GetTag());
      if (!partition || partition->GetMeshState() != VyrQelStMeshMeshed)
        continue;
      // One element stands for the whole partition, so a meshed region is judged by the first
      // volume element alone.
      const VyrQelStObject* element = partition->GetFirst(kVolumeObjects);
      const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
      if (connectivity && IsTetOrPyramid(connectivity->GetName()) && neighbours.Locate(other) <= 0)
        result = neighbours.Append(other);
    }
  }
  _studio->SetMixElementOrder(mixed ? 1 : 0);
  return result;
}

// Rebuilds the set of partitions touched by distribution or propagation specs from nothing, so
// partitions of an earlier run do not linger in it.
HRESULT VyrQelPartitionHexMesherADP::IdentifyPartitionsWithDistribution()
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return E_UNEXPECTED;
  _DistributionPartitions.Reset();
  for (const char* type : {"VyrQelStudioDistributionSpec", "VyrQelStudioPropagationSpec"})
  {
    VyrQelStListOfPartitions partitions;
    specs->GetPartitionsFromSpecType(type, partitions);
    for (VyrIQelStPartition* partition : partitions)
      if (partition && FAILED(_DistributionPartitions.Insert(partition)))
        return E_OUTOFMEMORY;
  }
  return S_OK;
}

void VyrQelPartitionHexMesherADP::ActivateAllDiscreteReps() const
{
  if (!_studio)
    return;
  for (VyrQelTopologicalObject* object : _IncompatibleInterfaces)
    if (object)
      if (VyrIQelStPartition* partition = _studio->GetPartition(object->GetTag()))
        partition->ActivateAllDiscrtReps();
}

// Meshes the regions that are not meshed yet, exports the result to the part and builds the ties.
// It needs the studio and specs that BuildSupport has prepared.
HRESULT VyrQelPartitionHexMesherADP::GlobalMesh()
{
  if (!_studio || !_meshPart)
    return E_UNEXPECTED;
  _LocalMeshSupportValid = 1;
  _LocalUnMeshSupportValid = 1;
  VYR_TRY(Check2DMesh());
  for (const char* counter : {"NbSurfFailures", "NbSweepFailures", "NbStructuredFailures", "NbFreeFailures",
                              "NbTieFailures", "NbTies", "NbSeedViolations", "UnwantedWedges"})
    _meshPart->SetParameter("Mesh", counter, 0);
  // The counts are taken before any meshing, so they hold what the studio already contained, such
  // as a mesh read back from the streams.
  _NodesBefore = static_cast<int>(_studio->GetNumberOf(0));
  _VolumeElementsBefore = static_cast<int>(_studio->GetNumberOf(3));
  _ReportMarker = -1;

  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return E_UNEXPECTED;
  _studio->SetSizeMap(nullptr);
  CreateSizeMap();
  ResetIdlePartitions();
  RemoveRulesAndSpecsBeforeMeshing();
  IdentifyPartitionsWithDistribution();

  VyrQelListOfTopologicalObject unmeshed;
  unsigned char allUnmeshed = 0;
  VYR_TRY(GetUnMeshedRegions(unmeshed, allUnmeshed));
  // Nothing is left to mesh, so the existing mesh stands: no export and no new ties follow.
  if (unmeshed.Size() == 0)
    return S_OK;
  // Some regions are already meshed, so the work is limited to the unmeshed ones and their
  // tetrahedral or pyramid neighbours. When all are unmeshed, no local limits are set.
  if (!allUnmeshed)
  {
    VyrQelListOfTopologicalObject local;
    VYR_TRY(GetNgbrMeshedFreeRegions(unmeshed, local));
    // No duplicate test is needed: the neighbours are all in the meshed state and the regions
    // appended here are not, so the two lists cannot overlap.
    for (VyrQelTopologicalObject* region : unmeshed)
      VYR_TRY(local.Append(region));
    VYR_TRY(SetLocalMeshingSpecs(local));
    VYR_TRY(SetIdlePartitions());
  }

  HRESULT result = specs->MeshSpecifications();
  if (FAILED(result))
  {
    ResetIdlePartitions();
    return result;
  }
  if (MeshOneAndTwoDimensionsOnly())
  {
    ResetIdlePartitions();
    _studio->Export(1);
    return result;
  }

  _MeshingAttempt = 1;
  result = Mesh3D();
  // The qualified call runs the base class unmesh alone: this class's own GlobalUnMesh would also
  // reset _UnwantedWedges, remove the ties and write an undo record between the two attempts. The
  // second attempt's result replaces the first.
  if (_RemeshForWedges)
  {
    Print("\n\nAllHex Meshing: Remesh with smaller size to reduce the number of wedges...\n\n");
    VYR_TRY(VyrQelExtIRulesMesher::GlobalUnMesh());
    _MeshingAttempt = 2;
    result = Mesh3D();
  }

  // The limits of local meshing are lifted before the result is looked at, so a failed attempt
  // does not leave them on the studio.
  ResetIdlePartitions();
  specs->ResetLocalMeshingPartitions();
  specs->SetLocalMeshing(0);
  ActivateAllDiscreteReps();

  if (FAILED(result))
  {
    FlagIsolatedNodes();
    // After an abort the failure code is kept and no errors are posted; otherwise the code
    // returned by PostErrors becomes the result.
    if (!_Aborted)
      result = PostErrors();
  }
  else if (_Counters[SeedViolations] || _UnwantedWedges || _Check2DFlags[AllHexSweepEndWithTriangles] ||
           _Check2DFlags[OddParity])
    PostErrors();

  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelPartitionHexMesherADP::GlobalMesh HR:%d \n", static_cast<int>(result));
  // Export runs after a failed meshing too, so the part receives what was meshed. A failed export
  // takes precedence over the meshing result.
  const HRESULT exported = Export();
  CleanElement2D(0, 1);
  if (FAILED(exported))
  {
    DumpStatistics(1);
    return exported;
  }
  DumpStatistics(FAILED(result) ? 1 : 0);
  if (FAILED(result))
    return result;
  const HRESULT tied = BuildTieConstraints();
  return FAILED(tied) ? tied : result;
}

// Removes the ties and the mesh, then brings the meshability in line with the empty part. The
// attributes are read before and after that update so that undo and redo can each restore their
// own state.
HRESULT VyrQelPartitionHexMesherADP::GlobalUnMesh()
{
  _LocalMeshSupportValid = 1;
  _LocalUnMeshSupportValid = 1;
  _UnwantedWedges = 0;
  VyrQelTieServices::RemoveAllTies(_meshPart);
  const HRESULT result = VyrQelExtIRulesMesher::GlobalUnMesh();
  if (FAILED(result) || !_MeshabilityMgr)
    return result;
  VyrRawCollint tagsBefore;
  VyrRawCollint interfacesBefore;
  _MeshabilityMgr->GetMeshabilityAttributes(tagsBefore);
  _MeshabilityMgr->GetInterfaceTags(interfacesBefore);
  _MeshabilityMgr->UpdateAfterGlobalMeshDeletion();
  if (VyrTrace* trace = VyrQelTraceServices::_MshRef)
  {
    trace->TraPrint("VyrQelPartitionHexMesherADP::GlobalUnMesh\n");
    _MeshabilityMgr->PrintData();
  }
  VyrRawCollint tagsAfter;
  VyrRawCollint interfacesAfter;
  _MeshabilityMgr->GetMeshabilityAttributes(tagsAfter);
  _MeshabilityMgr->GetInterfaceTags(interfacesAfter);
  SetUndoRedoMeshability(tagsBefore, tagsAfter, interfacesBefore, interfacesAfter);
  return result;
}

// Hands the change to the current topology memento. The four lists belong to the caller and may
// come back emptied; a missing memento is not an error.
HRESULT VyrQelPartitionHexMesherADP::SetUndoRedoMeshability(VyrRawCollint& tagsBefore, VyrRawCollint& tagsAfter,
                                                            VyrRawCollint& interfacesBefore,
                                                            VyrRawCollint& interfacesAfter) const
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!_topology || !_MeshabilityMgr || !manager)
    return E_UNEXPECTED;
  const bool sameTags = tagsBefore == tagsAfter;
  const bool sameInterfaces = interfacesBefore == interfacesAfter;
  if (sameTags && sameInterfaces)
    return S_OK;
  // A pair that did not change is emptied, so the memento gets only the real difference. For
  // example, tags 4, 7 turning into 4, 0 with equal interfaces leaves both interface lists empty;
  // if both pairs differ, all four go in full.
  if (sameInterfaces)
  {
    interfacesBefore.RemoveAll();
    interfacesAfter.RemoveAll();
  }
  else if (sameTags)
  {
    tagsBefore.RemoveAll();
    tagsAfter.RemoveAll();
  }
  if (VyrQelTopologyMemento* memento = manager->GetCurrentMemento())
    memento->SetPHMMeshabilityTags(tagsBefore, tagsAfter, interfacesBefore, interfacesAfter);
  return S_OK;
}
