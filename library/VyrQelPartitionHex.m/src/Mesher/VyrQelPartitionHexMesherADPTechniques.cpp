// One volume meshed by its technique through the specs manager: a structured block, a sweep, or the
// free volumes together. A volume whose hexahedral technique fails joins the free volumes.
#include "VyrQelPartitionHexMesherADP.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrSwitch.h"

#include <memory>

namespace
{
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
  explicit DefaultSpecKeeper(VyrQelStSpecsManager* manager) : _Manager(manager)
  {
    _Saved = manager ? manager->GetDefaultSpec() : nullptr;
    if (_Saved)
      _Saved->AddRef();
  }
  ~DefaultSpecKeeper()
  {
    Restore();
    if (_Saved)
      _Saved->Release();
  }
  DefaultSpecKeeper(const DefaultSpecKeeper&) = delete;
  DefaultSpecKeeper& operator=(const DefaultSpecKeeper&) = delete;

  bool HasDefault() const { return _Saved != nullptr; }
  void Restore()
  {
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

HRESULT VyrQelPartitionHexMesherADP::MeshWithStructuredTech(VyrQelMsbStructuredVol* technique, int order,
                                                            VyrQelArrayOfPtr& succeeded, VyrQelArrayOfPtr& failed)
{
  VyrIQelStudio* studio = GetStudio();
  if (!technique || !studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return E_FAIL;
  VyrQelTopRegion* region = technique->GetRegion();
  // A volume that cannot even be started is still counted and handed to the free technique.
  auto handOver = [&](HRESULT result)
  {
    if (region)
    {
      (void)failed.Append(region);
      (void)_FreeRegions.Append(region);
    }
    ++_Counters[StructuredVolumesFailed];
    return result;
  };

  VyrIQelStSpec* created = nullptr;
  (void)manager->CreateSpec(technique->IsMidpoint() ? "VyrQelMidpoint3DSpecObj" : "VyrQelMapped3DSpecObj", created);
  const SpecHandle spec(created);
  const DefaultSpecKeeper keeper(manager);
  if (!spec || !keeper.HasDefault())
    return handOver(E_FAIL);
  VyrIQelStPartition* volume = PartitionOf(region);
  if (!region || !volume)
    return handOver(E_UNEXPECTED);
  const HRESULT copied = CopyExportableSurfaceMesh(region);
  if (FAILED(copied))
    return handOver(copied);

  const StudioSizes sizes = StudioSizes::Of(studio);
  (void)SetMeshSizesSpec(sizes.size, sizes.minimum, sizes.maximum);
  (void)ReleaseMeshAtIncompatibilities(region);
  HRESULT result = SetStructuredStSpecs(spec.get(), technique);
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

HRESULT VyrQelPartitionHexMesherADP::MeshWithSweepTech(VyrQelMsbSweepVol* technique,
                                                       const VyrQelPHMIntproSweepVol* sweep, int order,
                                                       VyrQelArrayOfPtr& succeeded, VyrQelArrayOfPtr& failed)
{
  VyrIQelStudio* studio = GetStudio();
  if (!technique || !studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  if (!manager)
    return E_FAIL;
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
    const bool wedgesFromHere = !(_AllHex && _UnwantedWedges);
    keeper.Restore();
    studio->SetDimension(2);
    VyrQelArrayOfPtr regions;
    (void)regions.Append(region);
    VyrQelHashPTab noEdges(8, 8);
    const HRESULT surface = Mesh2D(sources, sweep, regions, 1, 1, 1, 0, 0, noEdges);
    studio->SetDimension(3);

    static const VyrSwitch skipVolume("VyrQelSkip3DMesh");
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

HRESULT VyrQelPartitionHexMesherADP::MeshWithFreeTech(VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: meshing the free volumes");
}

HRESULT VyrQelPartitionHexMesherADP::Mesh2D(VyrQelStListOfPartitions&, const VyrQelPHMIntproSweepVol*,
                                            VyrQelArrayOfPtr&, unsigned char, unsigned char, unsigned char,
                                            unsigned char, unsigned char, VyrQelHashPTab&)
{
  return VYR_NOT_YET("partition hex: surface meshing before a volume");
}

HRESULT VyrQelPartitionHexMesherADP::ReleaseMeshAtIncompatibilities(const VyrQelTopRegion* region)
{
  for (int d = 0; d < _IncompatibleInterfaces.Size(); ++d)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(_IncompatibleInterfaces.GetFastAt(d));
    if (!domain)
      continue;
    VyrQelTopRegion* regions[2] = {};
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
