// One volume meshed by its technique through the specs manager: a structured block, a sweep, or the
// free volumes together. A volume whose hexahedral technique fails joins the free volumes.
#include "VyrQelPartitionHexMesherADP.h"

#include "VyrHandle.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMsgCatalog.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelProgressManager.h"
#include "VyrQelRuleProcessPhase.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <functional>
#include <memory>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch skipVolume("VyrQelSkip3DMesh");
// When on, AfterMesh leaves out the studio's Optimize call but still does its other steps.
const VyrSwitch skipOptimizer("VyrQelSkip2DMeshOptimizer");
// When on, Mesh2D does not call MapMeshSourceDomains, and the source faces all go to the general
// surface meshing.
const VyrSwitch skipMappedSources("VyrQelSweepSourceSkipMapped");

// Lets a unique_ptr hold a reference-counted spec: the reference received at creation is given
// back with Release, not delete, on each way out of the methods below.
struct SpecRelease
{
  void operator()(VyrIQelStSpec* spec) const
  {
    if (spec)
      spec->Release();
  }
};
using SpecHandle = std::unique_ptr<VyrIQelStSpec, SpecRelease>;

VyrIQelStPartition* PartitionOf(VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// The specs manager's default spec, kept while a volume spec meshes and made the default again when
// it changed.
class DefaultSpecKeeper
{
public:
  // Takes its own reference on the saved spec, so that it stays alive while another spec is the
  // default.
  explicit DefaultSpecKeeper(VyrQelStSpecsManager* manager) : _Manager(manager)
  {
    _Saved = manager ? manager->GetDefaultSpec() : nullptr;
    if (_Saved)
      _Saved->AddRef();
  }
  // Restores first and releases afterwards: the saved spec must still be held when it is handed
  // back to the manager.
  ~DefaultSpecKeeper()
  {
    Restore();
    if (_Saved)
      _Saved->Release();
  }
  // A copy would release the same reference a second time.
  DefaultSpecKeeper(const DefaultSpecKeeper&) = delete;
  DefaultSpecKeeper& operator=(const DefaultSpecKeeper&) = delete;

  bool HasDefault() const { return _Saved != nullptr; }
  void Restore()
  {
    // Does nothing when the saved spec is already the default, so it can be called early and again
    // from the destructor.
    if (_Manager && _Saved && _Manager->GetDefaultSpec() != _Saved)
      (void)_Manager->SetDefaultSpec(_Saved);
  }

private:
  VyrQelStSpecsManager* _Manager;
  VyrIQelStSpec* _Saved = nullptr;
};

// The studio sizes read before a volume and given back after it.
struct StudioSizes
{
  double size = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  static StudioSizes Of(VyrIQelStudio* studio)
  {
    return {studio->GetMeshSize(), studio->GetMinMeshSize(1), studio->GetMaxMeshSize(1)};
  }
};
}  // namespace

// Prepares the spec, makes it the default through SetStructuredStSpecs, then meshes the volume.
// From the moment handOver exists, a failure puts the region in both the failed list and
// _FreeRegions, which is how it reaches the free technique.
HRESULT VyrQelPartitionHexMesherADP::MeshWithStructuredTech(VyrQelMsbStructuredVol* technique, int order,
                                                            VyrQelArrayOfPtr& succeeded, VyrQelArrayOfPtr& failed)
{
  VyrIQelStudio* studio = GetStudio();
  if (!technique || !studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no specs manager");
  VyrQelTopRegion* region = technique->GetRegion();
  // A volume that cannot even be started is still counted and handed to the free technique.
  auto handOver = [&](HRESULT result)
  {
    if (region)
    {
      (void)failed.Append(region);
      (void)_FreeRegions.Append(region);
    }
    // Raised even when there is no region to hand over, so the count covers volumes that appear in
    // no list.
    ++_Counters[StructuredVolumesFailed];
    return result;
  };

  VyrIQelStSpec* created = nullptr;
  (void)manager->CreateSpec(technique->IsMidpoint() ? "VyrQelMidpoint3DSpecObj" : "VyrQelMapped3DSpecObj", created);
  const SpecHandle spec(created);
  // Declared after the spec handle and so destroyed before it: the old default is back in the
  // manager before the reference on the volume spec is dropped.
  const DefaultSpecKeeper keeper(manager);
  if (!spec || !keeper.HasDefault())
    return handOver(E_FAIL);
  VyrIQelStPartition* volume = PartitionOf(region);
  if (!region || !volume)
    return handOver(E_UNEXPECTED);
  const HRESULT copied = CopyExportableSurfaceMesh(region);
  if (FAILED(copied))
    return handOver(copied);

  // Read before the sizes are written, so the call at the end gives the studio back the values it
  // had on entry, whether the volume was meshed or not.
  const StudioSizes sizes = StudioSizes::Of(studio);
  (void)SetMeshSizesSpec(sizes.size, sizes.minimum, sizes.maximum);
  (void)ReleaseMeshAtIncompatibilities(region);
  HRESULT result = SetStructuredStSpecs(spec.get(), technique);
  // Mesh runs with the manager's default spec, which SetStructuredStSpecs has just replaced; if
  // that call failed, meshing would use the wrong spec, so it is left out.
  if (SUCCEEDED(result))
    result = manager->Mesh(volume, 1, order, 1);
  if (SUCCEEDED(result))
  {
    (void)succeeded.Append(region);
    ++_Counters[VolumesMeshed];
  }
  else
    (void)handOver(result);
  (void)SetMeshSizesSpec(sizes.size, sizes.minimum, sizes.maximum);
  return result;
}

// Meshes the source faces first, in dimension 2, and then sweeps the volume from them. A failure
// in either stage hands the region to the free technique, each with its own counter.
HRESULT VyrQelPartitionHexMesherADP::MeshWithSweepTech(VyrQelMsbSweepVol* technique,
                                                       const VyrQelPHMIntproSweepVol* sweep, int order,
                                                       VyrQelArrayOfPtr& succeeded, VyrQelArrayOfPtr& failed)
{
  VyrIQelStudio* studio = GetStudio();
  if (!technique || !studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no specs manager");
  VyrQelTopRegion* region = technique->GetRegion();
  auto handOver = [&](HRESULT result, Counter counter)
  {
    if (region)
    {
      (void)failed.Append(region);
      (void)_FreeRegions.Append(region);
    }
    ++_Counters[counter];
    return result;
  };

  VyrIQelStSpec* created = nullptr;
  (void)manager->CreateSpec("VyrQelGenSweepSpecObj", created);
  const SpecHandle spec(created);
  DefaultSpecKeeper keeper(manager);
  if (!spec || !keeper.HasDefault())
    return handOver(E_FAIL, SweepVolumesFailed);
  if (!region)
    return handOver(E_UNEXPECTED, SweepVolumesFailed);
  const HRESULT copied = CopyExportableSurfaceMesh(region);
  if (FAILED(copied))
    return handOver(copied, SweepVolumesFailed);
  VyrIQelStPartition* volume = PartitionOf(region);
  if (!volume)
    return handOver(E_UNEXPECTED, SweepVolumesFailed);
  const StudioSizes sizes = StudioSizes::Of(studio);
  (void)SetMeshSizesSpec(sizes.size, sizes.minimum, sizes.maximum);
  (void)ReleaseMeshAtIncompatibilities(region);

  HRESULT result = S_OK;
  VyrQelStListOfPartitions sources;
  const HRESULT listed = GetSourcePartitionsForMeshing(technique, sources);
  if (FAILED(listed))
  {
    result = handOver(listed, SweepVolumesFailed);
  }
  else
  {
    // Notes whether the wedge flag was still down before Mesh2D can raise it. If this volume
    // raises it and then fails, the flag is cleared below; if an earlier volume had raised it,
    // this is false and the flag stays.
    const bool wedgesFromHere = !(_AllHex && _UnwantedWedges);
    // The source faces are meshed with the saved default spec; the sweep spec takes its place only
    // in SetSweepStSpecs.
    keeper.Restore();
    // The dimension goes back to 3 right after Mesh2D and before any branch, so no path leaves the
    // studio in dimension 2.
    studio->SetDimension(2);
    VyrQelArrayOfPtr regions;
    (void)regions.Append(region);
    VyrQelHashPTab noEdges(8, 8);
    // The flags switch on sweep mode, the size map and the size adjustment, and switch off the
    // free boundary and the single-son optimization. The edge table can be empty because it is
    // consulted for a free boundary only.
    const HRESULT surface = Mesh2D(sources, sweep, regions, 1, 1, 1, 0, 0, noEdges);
    studio->SetDimension(3);

    // With the volume switch on, the outcome is that of Mesh2D, and the region enters neither
    // list.
    if (skipVolume.IsOn())
      result = surface;
    else if (FAILED(surface))
      result = handOver(surface, SweepSourceFailures);
    else
    {
      result = SetSweepStSpecs(spec.get(), technique, _IncompatibleInterfaces);
      if (SUCCEEDED(result))
        result = manager->Mesh(volume, 1, order, 1);
      if (SUCCEEDED(result))
      {
        (void)succeeded.Append(region);
        ++_Counters[VolumesMeshed];
      }
      else
      {
        (void)handOver(result, SweepVolumesFailed);
        // The wedges came from this volume, which the free technique now meshes.
        if (_AllHex && _UnwantedWedges && wedgesFromHere)
          _UnwantedWedges = 0;
      }
    }
  }
  (void)SetMeshSizesSpec(sizes.size, sizes.minimum, sizes.maximum);
  return result;
}

// Meshes the boundary faces of all the free volumes together, then the volumes one at a time.
// Studio flags, local rules and the default spec change on the way, so each exit has to undo what
// was set up before it.
HRESULT VyrQelPartitionHexMesherADP::MeshWithFreeTech(VyrQelArrayOfPtr& regions)
{
  VyrIQelStudio* studio = GetStudio();
  VyrIQelTopology* topology = GetTopology();
  if (!studio || !_meshPart || !_MeshabilityMgr || !topology)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return VYR_FAIL("the studio has no specs manager");
  // Tested before any studio flag changes, so there is nothing to undo.
  if (regions.IsEmpty())
    return S_OK;

  // The two tests differ at the value 3. Values 1 and 2 use the tetrahedral counters and the front
  // spec, 3 uses the hybrid counters with the front spec, and other values use the hybrid counters
  // without it.
  const bool tetCounters = _NonHexShapeAndOrder == 1 || _NonHexShapeAndOrder == 2;
  const bool frontBoundary = _NonHexShapeAndOrder >= 1 && _NonHexShapeAndOrder <= 3;
  const Counter volumeFailures = tetCounters ? TetFreeVolumesFailed : HybridFreeVolumesFailed;
  const Counter surfaceFailures = tetCounters ? TetFreeSurfaceFailures : HybridFreeSurfaceFailures;

  const int noSimplex = studio->IsNoSimplex();
  const int simplexOnly = studio->IsSimplexOnly();
  studio->SetNoSimplex(0);
  studio->SetSimplexOnly(1);
  studio->SetParityMode(0);
  auto restoreFlags = [&]
  {
    studio->SetNoSimplex(noSimplex);
    studio->SetSimplexOnly(simplexOnly);
  };

  // The studio must not be left open to simplices when the volumes are not even tried.
  const HRESULT copied = CopyExportableSurfaceMesh(regions);
  if (FAILED(copied))
  {
    restoreFlags();
    return copied;
  }
  (void)SetLocalMeshingSpecs(regions);
  VyrQelArrayOfPtr rules;
  (void)SetMeshingRulesForFreeTech(regions, rules);

  DefaultSpecKeeper keeper(manager);
  VyrIQelStSpec* created = nullptr;
  (void)manager->CreateSpec(_NonHexShapeAndOrder == 3 ? "VyrQelHybridMesherSpecObj" : "VyrQelTetMesherSpecObj",
                            created);
  const SpecHandle volumeSpec(created);
  if (!volumeSpec || !keeper.HasDefault())
  {
    (void)RemoveLocalMeshingRules(rules);
    restoreFlags();
    return VYR_FAIL("no volume specification or no default specification");
  }
  // Ends a step that failed before the volumes were tried.
  auto endEarly = [&](HRESULT failure)
  {
    (void)RemoveLocalMeshingRules(rules);
    (void)UpdateDefaultMesh();
    restoreFlags();
    return failure;
  };
  // Declared outside the block because volumesFree makes this spec the default later; the handle
  // has to hold it until the boundary is meshed.
  SpecHandle frontSpec;
  if (frontBoundary)
  {
    VyrIQelStSpec* front = nullptr;
    (void)manager->CreateSpec("VyrQelStudioFrontTriaSpecObj", front);
    frontSpec.reset(front);
    if (!frontSpec)
      return endEarly(E_FAIL);
    // Reads the default spec while it is still the saved one; volumesFree replaces it afterwards.
    const HRESULT sized = SetAdvFrontTriLocalSpecs(manager->GetDefaultSpec(), frontSpec.get());
    if (FAILED(sized))
      return endEarly(sized);
  }
  VyrQelHashPTab freeEdges(64, 64);
  // Collects the edges whose mesh the boundary meshing may still change; FreezeOtherEdges freezes
  // all the others.
  const HRESULT identified = IdentityPartition1DBndrFreeRegions(regions, freeEdges);
  if (FAILED(identified))
    return endEarly(identified);

  // From here the end is always reached.
  HRESULT result = S_OK;
  VyrQelArrayOfPtr succeeded;
  VyrQelArrayOfPtr failed;
  const VyrUnicodeString message = VyrMsgCatalog::BuildMessage("VyrQelErrorPanel", "VyrQelCmdMeshProgression");
  // A lambda, so that its early returns still lead to the cleanup after the call.
  auto volumesFree = [&]() -> HRESULT
  {
    VyrQelStListOfPartitions idled;
    (void)SetIdlePartitions(regions, idled);
    VyrQelStListOfPartitions faces;
    const HRESULT listed = GetUnmeshedBoundary2DPartitions(regions, faces);
    if (FAILED(listed))
    {
      ++_Counters[surfaceFailures];
      return listed;
    }
    (void)CleanElement2D(regions, 1, 0);
    if (frontSpec)
      (void)manager->SetDefaultSpec(frontSpec.get());

    const int volumes = _MeshabilityMgr->GetNumberOfVolumes();
    // The share of volumes already done, with a guard against dividing by zero: 4 of 10 gives 40.
    const int p = volumes > 0 ? (_Counters[VolumesMeshed] * 100) / volumes : 0;
    if (FAILED(VyrQelProgressManager::UpdateProgressBar(_meshPart, message, p, 1)))
    {
      _Aborted = 1;
      return VYR_FAIL("the meshing was cancelled");
    }
    studio->SetDimension(2);
    const HRESULT boundary = Mesh2D(faces, nullptr, regions, 0, 0, 0, 1, 1, freeEdges);
    studio->SetDimension(3);
    const bool boundaryOk = SUCCEEDED(boundary);
    // Starts from the result of the boundary meshing, so a failure there is still returned when
    // the volumes after it succeed.
    HRESULT last = boundary;
    // The boundary takes a fifth of what remains and the volumes share the rest. From 40 it moves
    // to 52, and with four free volumes the second one starts at 52 + 48 / 4 = 64.
    const int p2 = p + (100 - p) / 5;
    if (FAILED(VyrQelProgressManager::UpdateProgressBar(_meshPart, message, p2, 1)))
    {
      (void)CleanMesh3D(regions);
      _Aborted = 1;
      return VYR_FAIL("the meshing was cancelled");
    }

    const int count = regions.Size();
    VyrQelTraceServices::_Perfo->TraPrint(" Number of free volumes:%d \n", count);
    // Continues the numbering of the volumes meshed before: with four done, the first free volume
    // is tried as number 5.
    int order = _Counters[VolumesMeshed];
    bool volumeSpecIsDefault = false;
    for (int i = 0; i < count; ++i)
    {
      const int percent = p2 + (i * (100 - p2)) / count;
      if (FAILED(VyrQelProgressManager::UpdateProgressBar(_meshPart, message, percent, 1)))
      {
        _Aborted = 1;
        break;
      }
      auto* region = static_cast<VyrQelTopRegion*>(regions[i + 1]);  // the array counts from 1
      VyrIQelStPartition* volume = PartitionOf(region);
      // Passed over without being counted, and without using up an order number.
      if (!volume || volume->GetMeshState() == VyrQelStMeshMeshed)
        continue;
      ++order;
      // Limits the local meshing to this one volume while it is tried.
      VyrQelStListOfPartitions only(1);
      (void)only.Add(volume);
      manager->SetLocalMeshing(1);
      manager->SetLocalMeshingPartitions(only);

      // After a failed boundary meshing, a volume with a face still unmeshed is counted as a failed
      // volume at once; it is handed to the volume mesher all the same.
      bool counted = false;
      if (!boundaryOk && !BoundaryFullyMeshed(region))
      {
        ++_Counters[volumeFailures];
        (void)failed.Append(region);
        last = E_FAIL;
        counted = true;
      }
      // Remains the result if the volume spec cannot be made the default; the volume then counts
      // as failed, and the next one tries to set the spec again.
      HRESULT meshed = E_INVALIDARG;
      if (!volumeSpecIsDefault && volumeSpec)
        volumeSpecIsDefault = SUCCEEDED(manager->SetDefaultSpec(volumeSpec.get()));
      if (volumeSpecIsDefault)
      {
        (void)volumeSpec->SetLocalSpecification("WIPRatio", 1, &percent);
        meshed = manager->Mesh(volume, 1, order, 1);
      }
      if (!VyrQelProgressManager::GetContinueStatus())
      {
        _Aborted = 1;
        break;
      }
      if (SUCCEEDED(meshed))
      {
        (void)succeeded.Append(region);
        ++_Counters[VolumesMeshed];
      }
      else
      {
        // A volume already counted for its open boundary is not added to the counter or to the
        // list a second time.
        if (!counted)
        {
          ++_Counters[volumeFailures];
          (void)failed.Append(region);
        }
        last = meshed;
      }
    }
    // Any other success code is turned into S_OK.
    return FAILED(last) ? last : S_OK;
  };
  result = volumesFree();

  (void)UpdateDefaultMesh();
  restoreFlags();
  (void)RemoveLocalMeshingRules(rules);
  // Clears what the failed volumes left behind, on their edges too, after the flags and rules are
  // back.
  if (!failed.IsEmpty())
  {
    (void)CleanMesh3D(failed);
    CleanPartition1D(failed);
  }
  PrintFreeMeshingResults(succeeded, failed);
  keeper.Restore();
  // A cancellation wins over the result of the volumes, because the loop may have stopped with no
  // failure in last.
  return _Aborted ? E_FAIL : result;
}

namespace
{
// The surface mesh of the faces a volume needs first, in named steps over the state they share.
class SurfaceMeshing
{
public:
  // The references must outlive the object. CollectEdges comes first, since smoothing, size
  // adjustment and the size map use the edges it gathers. SaveSizes has to precede
  // FreezeOtherEdges, which restores the sizes when it fails, and Close ends the sequence.
  SurfaceMeshing(VyrQelPartitionHexMesherADP& mesher, VyrIQelStudio* studio, VyrQelStSpecsManager* manager,
                 VyrQelStListOfPartitions& faces, bool sweepMode, bool sizeMap, bool adjustSize, bool freeBoundary,
                 VyrQelHashPTab& freeEdges, const VyrQelHashPTab& distributions)
      : _Mesher(mesher), _Studio(studio), _Manager(manager), _Faces(faces), _SweepMode(sweepMode),
        _SizeMap(sizeMap), _AdjustSize(adjustSize), _FreeBoundary(freeBoundary), _FreeEdges(freeEdges),
        _Distributions(distributions)
  {
  }

  // Fathers are the lower entities that bound a partition and sons the higher ones it bounds, so
  // the edges are the fathers of dimension 1. FindOrAdd keeps an edge shared by two faces once.
  HRESULT CollectEdges()
  {
    for (VyrIQelStPartition* face : _Faces)
    {
      if (!face)
        continue;
      VyrQelStListOfPartitions fathers;
      (void)face->GetFathers(fathers);
      for (VyrIQelStPartition* edge : fathers)
        if (edge && edge->GetDimension() == 1)
          VYR_TRY(_Edges.FindOrAdd(edge));
    }
    return S_OK;
  }

  // Free edges without a distribution and not meshed yet may move with smoothing.
  void AllowSmoothingOfFreeEdges()
  {
    for (VyrIQelStPartition* edge : _Edges)
    {
      if (!edge->IsSmoothable() || _Distributions.IsIn(edge))
        continue;
      unsigned int n = 0;
      VyrIQelStPartition** sons = edge->GetSons(n);
      // The edge qualifies only if all the faces it bounds are empty, as moving its nodes would
      // disturb a face mesh that rests on them. A null son counts as not empty, and an edge
      // without sons qualifies.
      bool empty = true;
      for (unsigned int s = 0; s < n && empty; ++s)
        empty = sons[s] && sons[s]->GetMeshState() == VyrQelStMeshEmpty;
      if (empty)
        edge->SetSmoothable(1, 0);
    }
  }

  void AllowOptimizingSingleSonFaces()
  {
    // One son means that the face bounds a single volume, so no neighbour on the other side
    // depends on its mesh.
    for (VyrIQelStPartition* face : _Faces)
      if (face && face->GetNumberOfSons() == 1)
        face->SetTopoOptimizable(1, 0);
  }

  // Saves the studio sizes, then moves them toward the distributions on the source boundary.
  void SaveSizes(const std::function<void(VyrQelStListOfPartitions&, VyrQelStListOfPartitions&)>& adjust)
  {
    _Size = _Studio->GetMeshSize();
    _MinSize = _Studio->GetMinMeshSize(1);
    _MaxSize = _Studio->GetMaxMeshSize(1);
    // The sizes are saved in any case, but they are changed here, and given back by RestoreSizes,
    // only when the adjustment was asked for.
    if (_AdjustSize)
      adjust(_Faces, _Edges);
  }

  void RestoreSizes()
  {
    if (_AdjustSize)
      (void)_Mesher.SetMeshSizesSpec(_Size, _MinSize, _MaxSize);
  }

  // Only the free boundary edges of free volumes may change; every other edge mesh is frozen.
  HRESULT FreezeOtherEdges()
  {
    VyrQelStListOfPartitions all;
    (void)_Studio->GetAllPartitions(all);
    // Goes through every partition of the studio and not just the faces at hand, so edges far from
    // them are frozen as well.
    for (VyrIQelStPartition* partition : all)
    {
      if (!partition)
      {
        // Mesh2D leaves on this failure without reaching Close, so the sizes are given back here.
        RestoreSizes();
        return E_UNEXPECTED;
      }
      if (partition->GetDimension() != 1)
        continue;
      if (_FreeBoundary && _FreeEdges.IsIn(partition))
      {
        partition->SetTopoOptimizable(1, 0);
        continue;
      }
      // Nodes and edge elements are frozen one by one, and the partition is then closed to
      // topological optimization too.
      for (int type : {VyrQelStTypeNode, VyrQelStTypeEdge})
        for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
          object->Freeze(0);
      partition->SetTopoOptimizable(0, 0);
    }
    return S_OK;
  }

  // `assign` writes the mesher's own attributes on the specs; `removeRules` drops the local rules.
  HRESULT Mesh(const std::function<HRESULT()>& assign, const std::function<void()>& removeRules)
  {
    if (_SizeMap)
    {
      _Studio->SetLimitRatioForSizeMap(2.0);
      _Manager->SetListOfPartitionsForSizeMap(_Edges);
    }
    // Each step runs only if the one before succeeded, and the first failure is the one returned.
    HRESULT result = _Manager->ExecuteRules(VyrQelRulePhaseBeforeMesh);
    if (SUCCEEDED(result))
      result = assign();
    if (SUCCEEDED(result))
      result = _Manager->RegisterStandbySpec(nullptr, 0);
    if (SUCCEEDED(result))
      result = _Manager->MeshSpecifications();
    if (SUCCEEDED(result))
      result = _Manager->Mesh(_Faces);
    // Done after success and failure alike. Outside sweep mode Mesh2D has not filled the rules, so
    // there are none to drop.
    if (_SweepMode)
      removeRules();
    return result;
  }

  // The faces that the generators left unmeshed get the surface mesher's second try, on these faces
  // alone: emptied, then meshed again with its other generators and smaller sizes, first with the
  // specs as they are, then with the specs the mesher made on them released. S_FALSE when every
  // face is meshed, so that the failure came from elsewhere.
  HRESULT RemeshFailedFaces()
  {
    VyrRawCollint tags;
    for (VyrIQelStPartition* face : _Faces)
      if (face && face->GetMeshState() != VyrQelStMeshMeshed)
        tags.Append(static_cast<int>(face->GetTag()));
    if (tags.Size() == 0)
      return S_FALSE;
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("\nRemesh %d domains not meshed\n\n", tags.Size());

    // The studio is pointed at a local list, so the previous selection has to be put back before
    // this method returns and the list is destroyed.
    VyrRawCollint* selected = _Studio->GetListOfSelectedPartitions();
    (void)_Studio->SetListOfSelectedPartitions(&tags);
    VyrQelStListOfPartitions failed(10);
    int count = 0;
    HRESULT result = _Mesher.CleanInvalidMeshes(failed, count, 0);
    // A count of 0 means that no failed face is left, which skips both passes.
    if (SUCCEEDED(result) && count != 0)
    {
      result = _Mesher.ReMeshFailedDomains(1);
      (void)_Mesher.CleanInvalidMeshes(failed, count, 0);
    }
    // The count was refreshed after the first pass, so specs are released only when some faces
    // resisted it.
    if (SUCCEEDED(result) && count != 0)
    {
      ReleaseMesherSpecs(failed);
      (void)_Mesher.CleanInvalidMeshes(failed, count, 0);
      result = _Mesher.ReMeshFailedDomains(0);
      (void)_Mesher.CleanInvalidMeshes(failed, count, 0);
    }
    (void)_Studio->SetListOfSelectedPartitions(selected);
    if (FAILED(result))
      return result;
    return count == 0 ? S_OK : VYR_FAIL("a face stays unmeshed after the second try of its generators");
  }

  // The specs the mesher made on the failed faces and on their edges go, as the surface mesher's own
  // second try lets them go, but not a spec whose release would empty what is meshed already: a
  // released spec empties its partitions and everything they bound, and an edge shared with a face
  // meshed the first time, or with a volume, must keep its nodes for these to stay conforming.
  void ReleaseMesherSpecs(const VyrQelStListOfPartitions& failed)
  {
    // Holds each failed face and its bounding partitions once, so that an edge between two failed
    // faces is not examined twice.
    VyrQelStListOfPartitions candidates(10);
    for (VyrIQelStPartition* face : failed)
    {
      if (!face)
        continue;
      (void)candidates.FindOrAdd(face);
      VyrQelStListOfPartitions fathers(10);
      (void)face->GetFathers(fathers);
      for (VyrIQelStPartition* father : fathers)
        if (father)
          (void)candidates.FindOrAdd(father);
    }
    for (VyrIQelStPartition* partition : candidates)
    {
      VyrIQelStSpec* spec = partition->GetActiveSpec();
      // Three kinds of partition keep what they have: those without an active spec, those whose
      // spec answers to VyrIQelLocalSpecification, and those whose spec HoldsAMesh reports as
      // supporting a mesh.
      if (!spec || VyrHandle<VyrIQelLocalSpecification>(static_cast<VyrBaseUnknown*>(spec)) || HoldsAMesh(spec))
        continue;
      (void)_Manager->UnRegisterSpec(spec, 1, 1);
    }
  }

  // Whether a partition of the spec, or a face or volume that one of them bounds, has a mesh.
  static bool HoldsAMesh(VyrIQelStSpec* spec)
  {
    VyrQelStListOfPartitions partitions(10);
    // If the partitions cannot be listed the answer is yes, which keeps the spec and so cannot
    // empty a mesh.
    if (FAILED(spec->GetPartitions(partitions)))
      return true;
    // Walks upwards by appending the sons of each entry to the list being read: an edge adds its
    // faces, and these add their volumes. An index with a fresh count is needed, because the list
    // grows during the loop.
    for (int i = 0; i < partitions.GetNumberOf(); ++i)  // the list grows with the partitions bounded
    {
      VyrIQelStPartition* partition = partitions[i];
      if (!partition)
        continue;
      // Partitions below dimension 2 are not tested, so nodes on an edge alone do not prevent the
      // release of its spec.
      if (partition->GetDimension() >= 2 && !partition->IsEmpty())
        return true;
      unsigned int n = 0;
      VyrIQelStPartition** sons = partition->GetSons(n);
      // The membership test keeps a volume reached through two faces from being added twice.
      for (unsigned int s = 0; s < n; ++s)
        if (sons[s] && !partitions.IsIn(sons[s]))
          (void)partitions.Add(sons[s]);
    }
    return false;
  }

  HRESULT AfterMesh()
  {
    VyrQelStListOfPartitions all;
    (void)_Studio->GetAllPartitions(all);
    // Volumes that already have some mesh are closed to optimization and smoothing before Optimize
    // runs, since it works on the studio and not on the new faces alone.
    for (VyrIQelStPartition* partition : all)
      if (partition && partition->GetDimension() == 3 && partition->GetMeshState() > VyrQelStMeshEmpty)
      {
        partition->SetTopoOptimizable(0, 1);
        partition->SetSmoothable(0, 1);
      }
    for (VyrIQelStPartition* face : _Faces)
    {
      unsigned int n = 0;
      VyrIQelStPartition** sons = face ? face->GetSons(n) : nullptr;
      for (unsigned int s = 0; s < n; ++s)
        if (sons[s])
          sons[s]->SetTopoOptimizable(1, 0);
    }
    if (!skipOptimizer.IsOn())
      (void)_Studio->Optimize(0, nullptr, 1);
    // The search is made only for a sweep when hexahedra alone are wanted and no wedge has been
    // reported yet. It matters because a triangle on the source face becomes a wedge when swept.
    if (_Mesher.IsAllHex() && !_Mesher.HasUnwantedWedges() && _SweepMode && HasTriangle())
      _FoundTriangle = true;
    return _Manager->ExecuteRules(VyrQelRulePhaseAfterMeshUpdate);
  }

  bool FoundTriangle() const { return _FoundTriangle; }

  // Ends the sequence after success or failure of the meshing, so that the adjusted sizes and the
  // size map do not carry over to the next surface.
  void Close()
  {
    RestoreSizes();
    if (_SizeMap)
      _Manager->ResetListOfPartitionsForSizeMap();
  }

private:
  bool HasTriangle() const
  {
    for (VyrIQelStPartition* face : _Faces)
      for (VyrQelStObject* element = face ? face->GetFirst(VyrQelStTypeFace) : nullptr; element;
           element = element->GetNext())
      {
        // An element with three fathers is a triangle; one is enough to end the search.
        short n = 0;
        (void)element->GetFathers(n);
        if (n == 3)
          return true;
      }
    return false;
  }

  VyrQelPartitionHexMesherADP& _Mesher;
  VyrIQelStudio* _Studio;
  VyrQelStSpecsManager* _Manager;
  VyrQelStListOfPartitions& _Faces;
  bool _SweepMode;
  bool _SizeMap;
  bool _AdjustSize;
  bool _FreeBoundary;
  VyrQelHashPTab& _FreeEdges;
  const VyrQelHashPTab& _Distributions;
  VyrQelStListOfPartitions _Edges{10};
  double _Size = 0.0;
  double _MinSize = 0.0;
  double _MaxSize = 0.0;
  bool _FoundTriangle = false;
};
}  // namespace

HRESULT VyrQelPartitionHexMesherADP::Mesh2D(VyrQelStListOfPartitions& given, const VyrQelPHMIntproSweepVol* sweep,
                                            VyrQelArrayOfPtr& regions, unsigned char sweepMode,
                                            unsigned char sourceSizeMap, unsigned char adjustSourceSize,
                                            unsigned char freeBoundary, unsigned char optimizeSingleSon,
                                            VyrQelHashPTab& freeEdges)
{
  // A copy, because the mapping steps below may shorten the list and the caller's own must stay as
  // it was.
  VyrQelStListOfPartitions faces(given);
  if (faces.GetNumberOf() == 0)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  (void)studio->SetElementOrder(1);

  HRESULT result = S_OK;
  bool meshFaces = true;
  if (sweepMode)
  {
    (void)ApplyMapFromNgbrLateral(faces);
    // Counted again after each mapping step: when no face is left, the general surface meshing is
    // not started.
    meshFaces = faces.GetNumberOf() > 0;
  }
  if (meshFaces && sweep && !skipMappedSources.IsOn())
  {
    VYR_TRY(MapMeshSourceDomains(sweep, faces));
    meshFaces = faces.GetNumberOf() > 0;
  }
  if (meshFaces)
  {
    VyrQelStSpecsManager* manager = studio->GetSpecManager();
    if (!manager)
      return VYR_FAIL("the studio has no specs manager");
    VyrQelArrayOfPtr rules;
    if (sweepMode)
      (void)SetMeshingRulesForSweepTech(faces, rules);
    SurfaceMeshing surface(*this, studio, manager, faces, sweepMode != 0, sourceSizeMap != 0,
                           adjustSourceSize != 0, freeBoundary != 0, freeEdges, _DistributionPartitions);
    VYR_TRY(surface.CollectEdges());
    surface.AllowSmoothingOfFreeEdges();
    if (optimizeSingleSon)
      surface.AllowOptimizingSingleSonFaces();
    surface.SaveSizes([this](VyrQelStListOfPartitions& sources, VyrQelStListOfPartitions& edges)
                      { (void)AdjustMeshSizeOnSource(sources, edges); });
    // The last preparation before meshing: the smoothing and optimization permissions are set, and
    // the sizes are saved, before the edges outside the free boundary are closed.
    VYR_TRY(surface.FreezeOtherEdges());
    result = surface.Mesh([this, sweepMode] { return AssignSpecificAttributesToSpecs(sweepMode != 0); },
                          [this, &rules] { (void)RemoveLocalMeshingRules(rules); });
    // S_FALSE is a success code, so it is compared by value: it says that no face was left
    // unmeshed, and the first failure then stands. Any other answer of the second try replaces it.
    if (FAILED(result))
      if (const HRESULT again = surface.RemeshFailedFaces(); again != S_FALSE)
        result = again;
    if (SUCCEEDED(result))
    {
      result = surface.AfterMesh();
      // The flag is only raised here; MeshWithSweepTech lowers it again if the volume that caused
      // it fails.
      if (surface.FoundTriangle())
        _UnwantedWedges = 1;
    }
    // The boundary of free volumes must not cross itself where its faces come closer than the size;
    // a face that the finer remesh leaves open gets the generators' second try.
    if (SUCCEEDED(result) && freeBoundary && SUCCEEDED(RemeshCrossingFaces(faces, regions, freeEdges)))
      (void)surface.RemeshFailedFaces();
    surface.Close();
  }
  if (skipVolume.IsOn())
    return result;
  return SkipExport2DMesh(regions);
}

// Drops the mesh of the incompatible interfaces around one region before that region is meshed by
// a structured or sweep technique; interfaces elsewhere keep theirs.
HRESULT VyrQelPartitionHexMesherADP::ReleaseMeshAtIncompatibilities(const VyrQelTopRegion* region)
{
  for (int d = 0; d < _IncompatibleInterfaces.Size(); ++d)
  {
    // GetFastAt counts from 0 here, unlike the arrays of regions read with square brackets from 1.
    auto* domain = static_cast<VyrQelTopDomain*>(_IncompatibleInterfaces.GetFastAt(d));
    if (!domain)
      continue;
    VyrQelTopRegion* regions[2] = {};
    // The domain must separate two regions, one of them this one; a domain with a single region is
    // left alone.
    if (domain->GetRegions(regions) != 2 || (regions[0] != region && regions[1] != region))
      continue;
    if (VyrIQelStPartition* partition = PartitionOf(domain))
      (void)partition->ReleaseDiscrtRep();
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::IdentityPartition1DBndrFreeRegions(VyrQelArrayOfPtr& regions,
                                                                        VyrQelHashPTab& edges)
{
  VyrIQelTopology* topology = GetTopology();
  if (regions.IsEmpty() || !topology || !topology->GetTopologyManager())
    return E_UNEXPECTED;
  // Filled for all the regions before any edge is judged. In a single pass, an edge between two
  // free volumes would be refused because the second was not listed yet.
  VyrQelStListOfPartitions unmeshed;
  std::vector<VyrIQelStPartition*> volumes;
  for (int r = 1; r <= regions.Size(); ++r)  // the array counts from 1
  {
    VyrIQelStPartition* volume = PartitionOf(static_cast<VyrQelTopologicalObject*>(regions[r]));
    volumes.push_back(volume);
    if (volume && volume->GetMeshState() < VyrQelStMeshMeshed)
      (void)unmeshed.Add(volume);
  }
  for (VyrIQelStPartition* volume : volumes)
  {
    if (!volume)
      continue;
    VyrQelStListOfPartitions fathers;
    (void)volume->GetAllFathers(fathers);
    for (VyrIQelStPartition* edge : fathers)
    {
      if (!edge || edge->GetDimension() != 1)
        continue;
      VyrQelStListOfPartitions around;
      edge->GetPartitions3D(around);
      bool keep = true;
      // An edge with fewer than two volumes around it is kept without a test. Otherwise each other
      // volume must be in the unmeshed list: two unmeshed free volumes keep their common edge, but
      // a third volume that is meshed or not free rules it out, since its mesh may rest on the
      // edge.
      if (around.GetNumberOf() >= 2)
        for (VyrIQelStPartition* other : around)
          if (other != volume && !unmeshed.IsIn(other))
            keep = false;
      if (keep && edges.Insert(edge) < 0)
        return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}
