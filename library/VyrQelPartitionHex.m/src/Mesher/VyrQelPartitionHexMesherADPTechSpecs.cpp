// The technique specifications of the volumes: the attributes that the sweep, mapped and midpoint
// volume meshers read, and the partition lists and measures they are made of.
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStudio.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStListOfPartitions.h"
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

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitions(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetTargetPartitions(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetLateralPartitions(VyrQelMsbMeshableVol*, VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetSourcePartitionsForMeshing(VyrQelMsbMeshableVol*,
                                                                   VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetGuidePartitionsForSmoothing(VyrQelMsbMeshableVol*,
                                                                    VyrQelStListOfPartitions&,
                                                                    VyrQelStListOfPartitions&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::GetMinMaxThickness(VyrQelMsbMeshableVol*, double&, double&)
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::ComputeSourceArea(VyrQelMsbMeshableVol*, double&) const
{
  return VYR_NOT_YET("partition hex: technique specifications");
}

HRESULT VyrQelPartitionHexMesherADP::ComputeTargetArea(VyrQelMsbMeshableVol*, double&) const
{
  return VYR_NOT_YET("partition hex: technique specifications");
}
