// The technique specifications of the volumes: the attributes that the sweep, mapped and midpoint
// volume meshers read, and the partition lists and measures they are made of.
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

namespace
{
constexpr double kReducedAttemptRatio = 0.8;  // the size of the attempt that reduces wedges
constexpr int kListRoom = 128;

// The studio partition of a topological object, from its own manager and tag.
VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

void AppendPartitions(const VyrQelListOfTopologicalObject& objects, VyrQelStListOfPartitions& partitions)
{
  for (const VyrQelTopologicalObject* object : VyrTyped<const VyrQelTopologicalObject>(objects))
    if (VyrIQelStPartition* partition = PartitionOf(object))
      partitions.Add(partition);
}

double SideArea(const VyrQelListOfTopologicalObject& side)
{
  double area = 0.0;
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(side))
    if (domain)
      area += domain->GetArea();
  return area;
}
}  // namespace

HRESULT VyrQelPartitionHexMesherADP::GetGlobalMeshSize(double& size) const
{
  VyrBaseUnknown* component = _meshPart ? _meshPart->GetComponent("Mesh") : nullptr;
  if (!component)
    return E_UNEXPECTED;
  VyrIQelMesherParameterAccess* access = nullptr;
  if (FAILED(
          component->QueryInterface(IID_VyrIQelMesherParameterAccess, reinterpret_cast<void**>(&access))) ||
      !access)
    return E_UNEXPECTED;
  // An unread size stays -1, which the callers refuse.
  size = -1.0;
  access->GetGlobalSpecification(_meshPart, "MeshSize", size);
  access->Release();
  if (_MeshingAttempt == 2)
    size *= kReducedAttemptRatio;
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::SetFreeMesherStSpecs(VyrIQelStSpec* spec, VyrQelTopRegion* region)
{
  if (!spec || !region)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specification manager");
  specs->SetDefaultSpec(spec);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetSwpSrcPartitionForMesh2D(VyrQelStListOfPartitions& partitions)
{
  if (!_MeshabilityMgr)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject domains;
  domains.SetSize(0, kListRoom);
  VYR_TRY(_MeshabilityMgr->GetSwpSrcDomainsForMesh2D(domains));
  AppendPartitions(domains, partitions);
  partitions.RemoveDuplicates();
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitions(const VyrQelListOfTopologicalObject* objects,
                                                   VyrQelStListOfPartitions& partitions)
{
  if (!objects)
    return E_INVALIDARG;
  AppendPartitions(*objects, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetPartitionsFromDomains(const VyrQelTopRegion* region,
                                                              VyrQelListOfTopologicalObject& domains,
                                                              VyrQelStListOfPartitions& partitions)
{
  if (!region)
    return E_INVALIDARG;
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(domains))
  {
    VyrQelTopRegion* sides[2] = {nullptr, nullptr};
    if (!domain)
      continue;
    domain->GetRegions(sides);
    if (sides[0] != region && sides[1] != region)
      continue;
    if (VyrIQelStPartition* partition = PartitionOf(domain))
      partitions.Add(partition);
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::SetSweepStSpecs(VyrIQelStSpec*, VyrQelMsbSweepVol*,
                                                     VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::SetStructuredStSpecs(VyrIQelStSpec*, VyrQelMsbStructuredVol*)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitions(VyrQelMsbMeshableVol* volume,
                                                         VyrQelStListOfPartitions& partitions)
{
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepSourceSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep source side");
  AppendPartitions(*side, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetTargetPartitions(VyrQelMsbMeshableVol* volume,
                                                         VyrQelStListOfPartitions& partitions)
{
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepTargetSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep target side");
  AppendPartitions(*side, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetLateralPartitions(VyrQelMsbMeshableVol* volume,
                                                          VyrQelStListOfPartitions& partitions)
{
  VyrQelListOfTopologicalObject entities;
  entities.SetSize(0, kListRoom);
  VyrQelMsbServices::GetSweepLateralSideEnts(volume, entities);
  if (entities.Size() == 0)
    return VYR_FAIL("the sweep has no lateral side");
  AppendPartitions(entities, partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitionsForMeshing(VyrQelMsbMeshableVol* volume,
                                                                   VyrQelStListOfPartitions& partitions)
{
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepSourceSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep source side");
  for (const VyrQelTopologicalObject* domain : VyrTyped<const VyrQelTopologicalObject>(*side))
  {
    if (!domain)
      continue;
    VyrIQelStPartition* partition = PartitionOf(domain);
    if (!partition)
      return VYR_FAIL("a source domain has no studio partition");
    if (partition->GetMeshState() < VyrQelStMeshMeshed)
      partitions.Add(partition);
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetMinMaxThickness(VyrQelMsbMeshableVol* volume, double& minThickness,
                                                        double& maxThickness)
{
  if (!volume || !volume->IsSweep())
    return E_INVALIDARG;
  if (SUCCEEDED(static_cast<VyrQelMsbSweepVol*>(volume)->GetMinMaxThickness(minThickness, maxThickness)))
    return S_OK;
  double size = -1.0;
  if (FAILED(GetGlobalMeshSize(size)) || size < 0.0)
    return VYR_FAIL("no global mesh size to bound the sweep thickness with");
  minThickness = 0.01 * size;
  maxThickness = 100.0 * size;
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::ComputeSourceArea(VyrQelMsbMeshableVol* volume, double& area) const
{
  area = 0.0;
  if (!volume)
    return E_INVALIDARG;
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepSourceSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep source side");
  area = SideArea(*side);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::ComputeTargetArea(VyrQelMsbMeshableVol* volume, double& area) const
{
  area = 0.0;
  if (!volume)
    return E_INVALIDARG;
  const VyrQelListOfTopologicalObject* side = VyrQelMsbServices::GetSweepTargetSide(volume);
  if (!side)
    return VYR_FAIL("the technique has no sweep target side");
  area = SideArea(*side);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetGuidePartitionsForSmoothing(VyrQelMsbMeshableVol* volume,
                                                                    VyrQelStListOfPartitions& guides,
                                                                    VyrQelStListOfPartitions& masterGuide)
{
  // A lateral side shared with another volume must keep its mesh as it is: no guide smoothing.
  VyrQelListOfTopologicalObject laterals;
  VyrQelMsbServices::GetSweepLateralSidesDomains(volume, laterals);
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(laterals))
    if (domain && domain->IsShared())
      return S_OK;

  VyrQelListOfTopologicalObject edges;
  VyrQelMsbServices::GetSingleEdgeGuides(volume, edges);
  if (edges.Size() < 2)
    return S_OK;
  VyrQelStListOfPartitions found;
  AppendPartitions(edges, found);
  int count = 0;
  VyrIQelStPartition** table = found.GetTable(count);
  VyrIQelStPartition* master = nullptr;
  int candidates = 0;
  for (int i = 0; i < count; ++i)
    if (table[i] && _DistributionPartitions.IsIn(table[i]))
    {
      master = table[i];
      ++candidates;
    }
  // Two guides with user distributions could disagree: then none guides the smoothing.
  if (candidates >= 2)
    return S_OK;
  guides.Add(found);
  if (candidates == 1)
    masterGuide.Add(master);
  return S_OK;
}
