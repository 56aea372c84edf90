/*
 * Resolves the supports of the ConnectorList attribute to topological regions and uses those
 * regions to reach the meshability manager and the topology's visualization. No region is stored
 * here: removal and display update each read the supports again through GetRegions, which relies
 * on GetObjectsOfAttribute and, for each path, ObjectsOfPath. PostRedo sets the studio, applies
 * the technique and updates the display only if that succeeded.
 */
#include "VyrQelPHMMeshTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisualization.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelError.h"
#include "VyrQelTraceServices.h"
#include "VyrUnicodeString.h"

VYR_DEFINE_CLASS(VyrQelPHMMeshTechStSpec, VyrQelExtIStSpec);

namespace
{
constexpr const char* kConnectors = "ConnectorList";
constexpr int kRegionCode = static_cast<int>(VyrQelTopologicalDimension::Region);

// The objects of dimension code `dimension` that one support path stands for, appended: the path
// ends on a geometry link, which names at least one object, each of that dimension.
HRESULT ObjectsOfPath(VyrIQelLocalSpecification* localSpecification, VyrQelPath* path,
                      VyrQelListOfTopologicalObject& objects, int dimension)
{
  // A null path gives a null link, so it fails in the same test as a path that ends on something
  // else.
  const VyrIQelGeometryLink_var link(path ? path->GetLastObject() : nullptr);
  if (!link)
    return VYR_FAIL("a support of the attribute is no geometry link");
  int count = 0;
  VyrQelTopologicalObject** linked = nullptr;
  const HRESULT listed = link->GetTopologicalObjects(localSpecification, count, linked);
  // A successful call that yields no objects is also a failure, so S_OK from here means that at
  // least one object was appended.
  HRESULT result = (SUCCEEDED(listed) && count > 0 && linked) ? S_OK : E_FAIL;
  for (int k = 0; SUCCEEDED(result) && k < count; ++k)
  {
    VyrQelTopologicalObject* object = linked[k];
    // Objects appended before a bad one stay in the list: with region, face, region and the region
    // code, the first region is appended, the face sets E_FAIL and the loop ends.
    if (!object || static_cast<int>(object->GetDimension()) != dimension)
      result = E_FAIL;
    else
      objects.Append(object);
  }
  // Reached after success and failure alike; it frees only the array, not the objects it points
  // to.
  delete[] linked;
  return result;
}
}  // namespace

VyrQelPHMMeshTechStSpec::VyrQelPHMMeshTechStSpec()
{
  // A technique spec steers the analysis: the specs manager must not run it as a mesher.
  _MeshingSpec = 0;
  _ImpactMode = 1;
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelPHMMeshTechStSpec");
}

VyrQelPHMMeshTechStSpec::~VyrQelPHMMeshTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelPHMMeshTechStSpec");
}

HRESULT VyrQelPHMMeshTechStSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  if (!partition)
    return E_INVALIDARG;
  condition.Initialize();
  condition.Kind = VyrQelStConditionExclusive;
  return S_OK;
}

// The user techniques are withdrawn before the base class removes the specification, because the
// regions are found through its supports. A failed lookup does not stop the removal; the loop then
// handles whatever was gathered.
HRESULT VyrQelPHMMeshTechStSpec::Remove()
{
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  for (int i = 0; i < regions.Size(); ++i)
  {
    // The cast relies on ObjectsOfPath, which lets only objects of the region dimension into the
    // list.
    auto* region = static_cast<VyrQelTopRegion*>(regions.GetFastAt(i));
    VyrQelMsbMeshabilityMgr* manager = ManagerOf(region);
    if (manager)
      manager->RemoveUserTech(region);
  }
  return VyrQelExtIStSpec::Remove();
}

HRESULT VyrQelPHMMeshTechStSpec::UpdateTopoVisualization()
{
  VyrQelListOfTopologicalObject regions;
  GetRegions(regions);
  if (regions.Size() < 1)
    return E_FAIL;
  // The first region alone gives both the manager and the topology. Edges are marked before the
  // refresh, and a null manager does not prevent it.
  InvalidateIncompatibleEdges(ManagerOf(regions.GetFastAt(0)));
  RefreshTopology(regions.GetFastAt(0));
  return S_OK;
}

HRESULT VyrQelPHMMeshTechStSpec::PostRedo(VyrIQelStudio* studio)
{
  if (!studio)
    return E_UNEXPECTED;
  SetStudio(studio);
  HRESULT result = ApplyTechnique();
  if (SUCCEEDED(result))
    result = UpdateTopoVisualization();
  return result;
}

bool VyrQelPHMMeshTechStSpec::MustEmptyPartition(VyrIQelStPartition*)
{
  return false;
}

// E_NOTIMPL is a failure code, so with this body PostRedo returns it and leaves the display alone.
HRESULT VyrQelPHMMeshTechStSpec::ApplyTechnique()
{
  return E_NOTIMPL;
}

HRESULT VyrQelPHMMeshTechStSpec::GetRegions(VyrQelListOfTopologicalObject& regions)
{
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return E_FAIL;
  return GetObjectsOfAttribute(local, VyrUnicodeString(kConnectors), regions, kRegionCode);
}

// Objects are appended in support order without clearing the list or looking for duplicates: two
// supports that both name region A add it twice.
HRESULT VyrQelPHMMeshTechStSpec::GetObjectsOfAttribute(VyrIQelLocalSpecification* localSpecification,
                                                       const VyrUnicodeString& name,
                                                       VyrQelListOfTopologicalObject& objects, int dimension)
{
  if (!localSpecification)
    return E_INVALIDARG;
  VyrQelListOfPath paths;
  VYR_TRY(localSpecification->GetSupports(name.Str().c_str(), paths));
  if (paths.Size() < 1)
    return VYR_FAIL("the attribute has no supports");
  for (VyrQelPath* path : paths)
    VYR_TRY(ObjectsOfPath(localSpecification, path, objects, dimension));
  return S_OK;
}

HRESULT VyrQelPHMMeshTechStSpec::RemoveRegions(VyrQelListOfTopologicalObject& regions)
{
  const VyrIQelLocalSpecification_var local(this);
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrQelListOfPath old;
  local->GetSupports(kConnectors, old);
  // The user's own supports stay for every region they still name. A support is not rebuilt from
  // the topological regions it names: those belong to this request's topology, and a path to them
  // would name nothing in the next request. So a support that names a dropped region beside a kept
  // one stays whole, and the dropped one is refused again.
  VyrQelListOfPath kept;
  for (VyrQelPath* path : old)
  {
    VyrQelListOfTopologicalObject named;
    // A support that cannot be resolved counts as not dropped and is kept. Otherwise the flag
    // survives only while every named region is found in the list: to drop A and B, a support
    // naming A and B goes, while one naming A and C stays.
    bool dropped = SUCCEEDED(ObjectsOfPath(local, path, named, kRegionCode)) && !named.IsEmpty();
    for (int i = 0; dropped && i < named.Size(); ++i)
      dropped = regions.Locate(named.GetFastAt(i)) > 0;
    if (!dropped)
      kept.Append(path);
  }
  // The kept paths are a subset of the old ones, so equal sizes mean nothing is dropped and the
  // attribute is left untouched.
  if (kept.Size() == old.Size())
    return S_OK;
  // All supports are taken off, then the kept ones are put back in their former order. With none
  // kept, the attribute stays empty and a later GetRegions fails.
  VYR_TRY(local->RemoveSupports(kConnectors, old));
  return kept.IsEmpty() ? S_OK : local->AddSupports(kConnectors, kept);
}

HRESULT VyrQelPHMMeshTechStSpec::InvalidateIncompatibleEdges(VyrQelMsbMeshabilityMgr* manager)
{
  if (!manager)
    return E_FAIL;
  VyrQelListOfTopologicalObject edges;
  manager->GetEdgesBoundIncompatibleInterfaces(edges);
  for (int i = 0; i < edges.Size(); ++i)
  {
    VyrQelTopologicalObject* edge = edges.GetFastAt(i);
    if (!edge)
      continue;
    edge->SetFlag(static_cast<int>(VyrQelTopStatus::Modified));
    VyrQelTopManager* topManager = edge->GetTopManager();
    if (topManager && topManager->GetPartitionManager())
      topManager->GetPartitionManager()->Invalidate();
  }
  return S_OK;
}

// Null when the region or its top manager is null, or when the meshability manager is of another
// type; callers must test the result.
VyrQelMsbMeshabilityMgr* VyrQelPHMMeshTechStSpec::ManagerOf(VyrQelTopologicalObject* region)
{
  VyrQelTopManager* topManager = region ? region->GetTopManager() : nullptr;
  return topManager ? dynamic_cast<VyrQelMsbMeshabilityMgr*>(topManager->GetMeshabilityMgr()) : nullptr;
}

HRESULT VyrQelPHMMeshTechStSpec::RefreshTopology(VyrQelTopologicalObject* region)
{
  VyrQelTopManager* topManager = region ? region->GetTopManager() : nullptr;
  const VyrIQelTopologyVisualization_var visualization(topManager ? topManager->GetTopology() : nullptr);
  if (!visualization)
    return E_FAIL;
  visualization->UpdateContents();
  visualization->Refresh(true);
  return S_OK;
}

void VyrQelPHMMeshTechStSpec::Report(const char* key, int severity)
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelError::ReportError(key, "VyrQelPartitionHexMesherError", studio ? studio->GetBase() : nullptr, severity);
}
