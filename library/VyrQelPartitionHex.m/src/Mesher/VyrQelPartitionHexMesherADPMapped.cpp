// The mapped meshing of sweep sources and of faces lateral to one sweep while source of another,
// from four corners that match the volumes around them; the studio sizes moved toward a source's
// distributions; the source boundaries kept out of smoothing.
#include "VyrQelPartitionHexMesherADP.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSourceDomain.h"
#include "VyrQelPHMIntproSweepVol.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int kCorners = 4;
constexpr double kSpreadRatio = 1.414;        // distributed sizes this far from the mesh size move it
constexpr double kWideFaceFactor = 1000.0;    // of the squared height: a face wide for its sweep
constexpr double kSmallestThickness = 0.01;   // of the mesh size, when the sweep cannot tell
constexpr double kLargestThickness = 100.0;   // of the mesh size, when the sweep cannot tell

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

bool IsMeshed(VyrIQelStPartition* partition)
{
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

// The mapped meshing of one face: a mapped specification made for it, given its size and corners,
// run over the face and its boundary with the boundary frozen, and released.
class MappedFace
{
public:
  MappedFace(VyrIQelStudio* studio, VyrIQelStPartition* face) : _Studio(studio), _Face(face) {}

  // A source face: E_FAIL when no spec can be made or no mesh size is set; the result of the
  // meshing otherwise.
  HRESULT MeshSource(const VyrQelStListOfPartitions& corners, double size, HRESULT sizeRead)
  {
    VYR_TRY(Create());
    if (FAILED(sizeRead) || !(size > 0.0))
      return VYR_FAIL("the source face has no mesh size");
    VYR_TRY(_Spec->SetLocalSpecification("SizeValue", 1, &size));
    if (corners.GetNumberOf() == kCorners)
      VYR_TRY(_Spec->SetLocalSpecification("Corners", corners));
    unsigned int count = 0;
    if (!_Face->GetFathers(count))
      return VYR_FAIL("the source face has no boundary");
    const HRESULT meshed = Run();
    if (SUCCEEDED(meshed))
      Unfreeze();  // after a failure the boundary stays frozen, as the caller may retry it
    return meshed;
  }

  // A face lateral to `sweep`, meshed from the four corner vertices; nothing is done when the sweep,
  // the size or the face area gives no ground for it.
  HRESULT MeshLateral(VyrQelTopDomain* domain, VyrQelMsbSweepVol* sweep, VyrQelListOfTopologicalObject& corners,
                      double size, HRESULT sizeRead)
  {
    if (!sweep || sweep->GetKind() != VyrQelMsbTechKind::Sweep)
      return S_FALSE;
    VYR_TRY(Create());
    double smallest = 0.0;
    double largest = 0.0;
    if (FAILED(sweep->GetMinMaxThickness(smallest, largest)))
    {
      if (FAILED(sizeRead) || size < 0.0)
        return S_FALSE;
      smallest = kSmallestThickness * size;
      largest = kLargestThickness * size;
    }
    const int one = 1;
    VYR_TRY(_Spec->SetLocalSpecification("MaxHeight", 1, &largest));
    VYR_TRY(_Spec->SetLocalSpecification("AllowCnstSectSweep", 1, &one));
    VYR_TRY(_Spec->SetLocalSpecification("AllowCnstSectSweepTwoDirs", 1, &one));
    const double area = domain ? domain->GetArea() : 0.0;
    if (!(area > 0.0))
      return S_FALSE;
    const int propagation = area > kWideFaceFactor * largest * largest ? 3 : 1;
    VYR_TRY(_Spec->SetLocalSpecification("PropagationMode", 1, &propagation));
    VYR_TRY(_Spec->SetLocalSpecification("ApplyControlledSmoothing", 1, &one));
    if (FAILED(sizeRead) || !(size > 0.0))
      return S_FALSE;
    VYR_TRY(_Spec->SetLocalSpecification("SizeValue", 1, &size));

    VyrQelStListOfPartitions vertices(kCorners);
    for (int c = 0; c < corners.Size(); ++c)
    {
      VyrIQelStPartition* vertex = PartitionOf(corners.GetFastAt(c));
      if (!vertex || vertex->GetDimension() != 0)
        return S_FALSE;
      VYR_TRY(vertices.Add(vertex));
    }
    VYR_TRY(_Spec->SetLocalSpecification("Corners", vertices));
    const HRESULT meshed = Run();
    Unfreeze();
    return meshed;
  }

  ~MappedFace() = default;

private:
  HRESULT Create()
  {
    VyrQelStSpecsManager* manager = _Studio ? _Studio->GetSpecManager() : nullptr;
    if (!manager)
      return VYR_FAIL("the studio has no specifications manager");
    VyrIQelStSpec* created = nullptr;
    (void)manager->CreateSpec("VyrQelStudioMappedSpecObj", created);
    _Spec.reset(created);
    if (!_Spec)
      return VYR_FAIL("no mapped specification could be made");
    return _Spec->SetImpactMode(0);
  }

  // Freezes the face's free boundary edges, then meshes the face over its boundary.
  HRESULT Run()
  {
    VyrQelStListOfPartitions fathers;
    (void)_Face->GetFathers(fathers);
    for (VyrIQelStPartition* father : fathers)
      if (father && father->GetDimension() == 1 && !father->IsFrozen())
      {
        father->Freeze();
        (void)_Frozen.Add(father);
      }
    VyrQelStListOfPartitions partitions;
    VYR_TRY(partitions.Add(_Face));
    partitions.Add(fathers);
    if (!_Spec)
      return VYR_FAIL("the mapped specification is gone");
    VYR_TRY(_Spec->SetPartitions(partitions));
    // The state tells the specification the shape of its face (four sides, or a ring of two loops
    // without corners) before it counts the boundary's edges; what it answers is the meshing's to say.
    (void)_Spec->GetState();
    return _Spec->UpdateMesh(nullptr);
  }

  void Unfreeze()
  {
    for (VyrIQelStPartition* edge : _Frozen)
      if (edge)
        edge->UnFreeze();
    _Frozen.Reset();
  }

  VyrIQelStudio* _Studio;
  VyrIQelStPartition* _Face;
  SpecHandle _Spec;
  VyrQelStListOfPartitions _Frozen;
};
}  // namespace

HRESULT VyrQelPartitionHexMesherADP::ApplyMapSourceDomain(VyrIQelStPartition* face,
                                                          const VyrQelStListOfPartitions* corners)
{
  if (!face || face->GetDimension() != 2 || !corners || !GetStudio())
    return E_INVALIDARG;
  double size = 0.0;
  const HRESULT sizeRead = GetGlobalMeshSize(size);
  return MappedFace(GetStudio(), face).MeshSource(*corners, size, sizeRead);
}

HRESULT VyrQelPartitionHexMesherADP::MapMeshSourceDomains(const VyrQelPHMIntproSweepVol* sweep,
                                                          VyrQelStListOfPartitions& toMesh)
{
  if (!sweep)
    return E_INVALIDARG;
  if (!sweep->GetTechnique())
    return VYR_FAIL("the sweep has no technique");
  const VyrQelArrayOfPtr& records = sweep->GetSourceRecords();
  if (records.IsEmpty())
    return S_OK;
  HRESULT result = S_OK;
  int meshed = 0;
  for (int r = 1; r <= records.Size(); ++r)  // the array counts from 1
  {
    auto* record = static_cast<VyrQelPHMIntproSourceDomain*>(records[r]);
    VyrQelTopDomain* domain = record ? record->GetDomain() : nullptr;
    if (!domain || !domain->GetTopManager())
      return VYR_FAIL("a source domain record has no domain or no topology manager");
    VyrIQelStPartition* face = PartitionOf(domain);
    if (!face)
      return VYR_FAIL("a source domain has no studio partition");
    if (IsMeshed(face))
      continue;
    result = ApplyMapSourceDomain(face, &record->GetCorners());
    VYR_TRY(result);
    if (IsMeshed(face))
    {
      (void)toMesh.Remove(face, 1);
      ++meshed;
    }
  }
  VyrQelTraceServices::_Print->TraPrint("%d sweep Source domains map meshed.\n", meshed);
  return result;
}

HRESULT VyrQelPartitionHexMesherADP::ApplyMapFromNgbrLateral(VyrQelStListOfPartitions& toMesh)
{
  VyrQelListOfTopologicalObject* cyclic = _MeshabilityMgr ? _MeshabilityMgr->GetCycLateralSrcDomains() : nullptr;
  if (!cyclic || cyclic->Size() == 0)
    return S_OK;
  double size = 0.0;
  const HRESULT sizeRead = GetGlobalMeshSize(size);
  for (int p = 0; p < toMesh.GetNumberOf(); ++p)
  {
    VyrIQelStPartition* face = toMesh[p];
    for (int d = 0; d < cyclic->Size() && face; ++d)
    {
      auto* domain = static_cast<VyrQelTopDomain*>(cyclic->GetFastAt(d));
      if (!domain || PartitionOf(domain) != face)
        continue;
      VyrQelListOfTopologicalObject corners;
      VyrQelMsbSweepVol* sweep = nullptr;
      _MeshabilityMgr->GetLateralCorners(domain, corners, sweep);
      if (corners.Size() == kCorners && sweep && GetStudio() && face->GetDimension() == 2 && !IsMeshed(face))
      {
        VyrQelTraceServices::_MshRef->TraPrint(
            "Domain %d is being mapped mesh using corners from neigboring volume.\n", domain->GetTag());
        (void)MappedFace(GetStudio(), face).MeshLateral(domain, sweep, corners, size, sizeRead);
      }
      if (IsMeshed(face))
      {
        (void)toMesh.Remove(face, 1);
        --p;  // the next partition moved into this place
        face = nullptr;
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::ApplyMapLateral(VyrIQelStPartition* face, VyrQelTopDomain* domain,
                                                     VyrQelMsbSweepVol* sweep,
                                                     VyrQelListOfTopologicalObject& corners)
{
  if (!face || !domain || !sweep || !GetStudio() || face->GetDimension() != 2 || corners.Size() != kCorners ||
      IsMeshed(face))
    return S_OK;
  VyrQelTraceServices::_MshRef->TraPrint("Domain %d is being mapped mesh using corners from neigboring volume.\n",
                                         domain->GetTag());
  double size = 0.0;
  const HRESULT sizeRead = GetGlobalMeshSize(size);
  return MappedFace(GetStudio(), face).MeshLateral(domain, sweep, corners, size, sizeRead);
}

HRESULT VyrQelPartitionHexMesherADP::AdjustMeshSizeOnSource(VyrQelStListOfPartitions&,
                                                            VyrQelStListOfPartitions& edges)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio || edges.GetNumberOf() == 0)
    return S_OK;
  double smallest = -1.0;
  double largest = -1.0;
  double average = -1.0;
  if (FAILED(GetDistributionSizeData(edges, smallest, largest, average)) || smallest < 0.0)
    return S_OK;
  const double current = studio->GetMeshSize();
  if (!(smallest * kSpreadRatio <= current || current * kSpreadRatio <= largest))
    return S_OK;
  // The sizes the studio meshes with, not the ones last asked of it: the new sizes are compared
  // with these when they are written back.
  const double currentMin = studio->GetMinMeshSize(1);
  const double currentMax = studio->GetMaxMeshSize(1);

  double size = current;
  double newMin = currentMin;
  double newMax = currentMax;
  if (largest < current)
  {
    size = 0.6667 * average + 0.333 * current;
    newMin = std::min(0.95 * smallest, 0.5 * size);
    newMax = largest > 2.1 * size ? 1.05 * largest : 2.0 * size;
  }
  else if (smallest > current)
  {
    size = 0.6667 * average + 0.333 * current;
    newMin = 0.95 * (0.5 * size) > smallest ? 0.95 * smallest : 0.5 * size;
    newMax = std::max(1.05 * largest, 2.0 * size);
  }
  else
  {
    bool changed = false;
    if (0.95 * smallest < currentMin)
    {
      newMin = 0.95 * smallest;
      changed = true;
    }
    if (1.05 * largest > currentMax)
    {
      newMax = 1.05 * largest;
      changed = true;
    }
    if (!changed)
      return S_OK;
  }
  return SetMeshSizesSpec(size, newMin, newMax);
}

HRESULT VyrQelPartitionHexMesherADP::DisallowSmoothingMapSourceDomains(VyrQelArrayOfPtr& techniques,
                                                                       const VyrQelPHMSweepVolManager* manager)
{
  if (!manager)
    return E_INVALIDARG;
  for (int t = 1; t <= techniques.Size(); ++t)  // the array counts from 1
  {
    auto* technique = static_cast<VyrQelMsbMeshableVol*>(techniques[t]);
    if (!technique)
      return E_UNEXPECTED;
    if (technique->GetKind() != VyrQelMsbTechKind::Sweep)
      continue;
    const VyrQelPHMIntproSweepVol* sweep = manager->GetSweepVol(t - 1);
    if (!sweep || sweep->GetTechnique() != technique)
      return E_UNEXPECTED;
    for (int r = 0; r < sweep->GetSourceRecords().Size(); ++r)
    {
      VyrIQelStPartition* face = sweep->GetSourceDomainPartition(r);
      if (!face || face->GetDimension() != 2)
        return E_UNEXPECTED;
      VyrQelStListOfPartitions fathers;
      (void)face->GetFathers(fathers);
      for (VyrIQelStPartition* edge : fathers)
        if (edge && edge->GetDimension() == 1)
          edge->SetSmoothable(0, 0);
    }
  }
  return S_OK;
}

bool VyrQelPartitionHexMesherADP::BoundaryFullyMeshed(VyrQelTopRegion* region) const
{
  if (!region)
    return true;
  for (int d = 0; d < region->GetNumberOfDomains(); ++d)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(d, orientation);
    if (!domain || !domain->IsActive())
      continue;
    if (!IsMeshed(PartitionOf(domain)))
      return false;
  }
  return true;
}
