// Which studio partitions reach the host's mesh part, in which element order, and the exportable
// bits of studio faces around the volumes being meshed.
#include "VyrQelPartitionHexMesherADP.h"

#include <vector>

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelList.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrResult.h"
#include "VyrSwitch.h"

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch balanced1D("VyrQelBalanced1DMesh");
}  // namespace

namespace {

// A null partition counts as not meshed, so callers hand over the result of a lookup without
// testing it first.
bool IsFullMeshed(VyrIQelStPartition* partition)
{
  return partition && partition->GetMeshState() == VyrQelStMeshMeshed;
}

// A face partition whose first face carries a host element.
bool HasExportedFirstFace(const VyrIQelStPartition* partition)
{
  // The first face stands for the whole partition: the faces behind it are not looked at, and a
  // partition without faces gives false.
  const VyrQelStObject* face = partition ? partition->GetFirst(VyrQelStTypeFace) : nullptr;
  return face && face->GetExported();
}

// Adds the partition of each domain of the region to the set.
HRESULT AddDomainPartitions(const VyrQelTopRegion* region, VyrQelHashPTab& set)
{
  const int count = region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    const VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    VyrIQelStPartition* partition = domain ? domain->GetStudioPartition() : nullptr;
    // A negative return from the insertion is reported as lack of memory. Domains without a studio
    // partition are passed over without an error.
    if (partition && set.Insert(partition) < 0)
      return E_OUTOFMEMORY;
  }
  return S_OK;
}

// The faces of a partition, in chain order.
std::vector<VyrQelStObject*> FacesOf(const VyrIQelStPartition* partition)
{
  // The chain is copied into a vector because callers then create or remove faces in the same
  // partition, which would change the chain under a loop that is still walking it.
  std::vector<VyrQelStObject*> faces;
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    faces.push_back(face);
  return faces;
}

// True when no region bounded by the domain has a volume partition carrying a mesh.
bool NoMeshedVolumeBeside(const VyrQelTopDomain* domain)
{
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int n = domain->GetRegions(regions);
  for (int i = 0; i < n && i < 2; ++i)
  {
    VyrIQelStPartition* volume = regions[i] ? regions[i]->GetStudioPartition() : nullptr;
    // A volume that is only partly meshed counts as well: every state other than empty makes the
    // answer false.
    if (volume && volume->GetMeshState() != VyrQelStMeshEmpty)
      return false;
  }
  return true;
}

}  // namespace

// Rebuilds the set from nothing: a partition enters when its own mesh is complete and the volumes
// on its sides are empty. A domain between a meshed and an unmeshed region therefore stays out,
// since the meshed volume already stands on it.
void VyrQelPartitionHexMesherADP::SetPartitionsWithSurfMesh(VyrQelListOfTopologicalObject& regions)
{
  _SurfaceMeshedPartitions.Reset();
  for (int r = 0; r < regions.Size(); ++r)
  {
    const auto* region = static_cast<const VyrQelTopRegion*>(regions.GetFastAt(r));
    if (!region)
      continue;
    const int count = region->GetNumberOfDomains();
    for (int i = 0; i < count; ++i)
    {
      short orientation = 0;
      const VyrQelTopDomain* domain = region->GetDomain(i, orientation);
      VyrIQelStPartition* partition = domain ? domain->GetStudioPartition() : nullptr;
      if (IsFullMeshed(partition) && NoMeshedVolumeBeside(domain))
        _SurfaceMeshedPartitions.Insert(partition);
    }
  }
}

// Runs the other overload on the active regions of the topology. Without a topology manager it
// returns before the reset, so the set keeps its earlier content.
void VyrQelPartitionHexMesherADP::SetPartitionsWithSurfMesh()
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return;
  VyrQelListOfTopologicalObject regions(1);
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
    if (region->IsActive())
      regions.Append(region);
  SetPartitionsWithSurfMesh(regions);
}

// Sorts the surface meshes that must be exported in their own right, because no fully meshed
// volume carries them, into the two lists. It adds to the lists and does not clear them, so a
// caller that reuses them has to reset them first.
HRESULT VyrQelPartitionHexMesherADP::GetMeshedSurfaces(VyrQelStListOfPartitions& linear,
                                                       VyrQelStListOfPartitions& quadratic)
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* specsManager = studio ? studio->GetSpecManager() : nullptr;
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!studio || !_topology || !specsManager || !manager)
    return E_UNEXPECTED;

  // This must come before the emptiness test below, which reads the set filled here.
  SetPartitionsWithSurfMesh();
  VyrQelList<VyrIQelStSpec> captures;
  VYR_TRY(specsManager->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec"));
  if (captures.Size() == 0 && _SurfaceMeshedPartitions.IsEmpty())
    return S_OK;

  // With every volume meshed, the surface meshes go out with the volumes; a captured face outside
  // them still has to reach the host, or its mesh would be lost.
  bool allMeshed = true;
  // Inactive regions and regions without a volume partition do not count against the result. The
  // loop ends at the first volume whose mesh is not complete.
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region && allMeshed; region = region->GetNext())
    if (VyrIQelStPartition* volume = region->IsActive() ? region->GetStudioPartition() : nullptr)
      allMeshed = IsFullMeshed(volume);
  if (allMeshed && captures.Size() == 0)
    return S_OK;

  // The surfaces that the meshed volumes carry already.
  VyrQelHashPTab carried(32, 8);
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
    if (region->IsActive() && IsFullMeshed(region->GetStudioPartition()))
      VYR_TRY(AddDomainPartitions(region, carried));

  // Filters and sorts one partition. Anything that is not a surface, has no faces or is carried by
  // a meshed volume is dropped with success, and so is a partition already listed, because a
  // captured face can also be in the set of surface meshes.
  auto take = [&](VyrIQelStPartition* partition) -> HRESULT {
    if (!partition || partition->GetDimension() != 2 || carried.IsIn(partition) ||
        partition->GetNumberOf(VyrQelStTypeFace) <= 0)
      return S_OK;
    if (linear.IsIn(partition) || quadratic.IsIn(partition))
      return S_OK;
    // One intermediate node is enough to make a partition quadratic; a surface with none goes to
    // the linear list.
    VyrQelStListOfPartitions& list = partition->GetNumberOf(VyrQelStTypeIntNode) > 0 ? quadratic : linear;
    return list.Add(partition);
  };
  for (int i = 0; i < captures.Size(); ++i)
  {
    VyrIQelStSpec* spec = captures[i];
    if (!spec || !spec->IsActive())
      continue;
    VyrQelStListOfPartitions partitions;
    spec->GetPartitions(partitions);
    for (VyrIQelStPartition* partition : partitions)
      VYR_TRY(take(partition));
  }
  // Captures have been taken by now. When all volumes are meshed, the remaining surface meshes are
  // left to the export of those volumes.
  if (allMeshed)
    return S_OK;
  for (int i = 0; i < _SurfaceMeshedPartitions.Size(); ++i)
    VYR_TRY(take(static_cast<VyrIQelStPartition*>(_SurfaceMeshedPartitions.Get(i))));
  return S_OK;
}

// Gathers what goes out and leaves the writing to the overload with two lists. The surfaces are
// put in the lists first, then the volumes are added according to the element order of the
// request.
HRESULT VyrQelPartitionHexMesherADP::Export()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  // This switch bypasses the sorting by order: the whole studio is exported in one call.
  if (balanced1D.IsOn())
    return studio->Export(1);

  VyrQelStListOfPartitions linear;
  VyrQelStListOfPartitions quadratic;
  VYR_TRY(GetMeshedSurfaces(linear, quadratic));
  if (_ElementOrder == 1)
  {
    VYR_TRY(GetRegionsByMeshOrder(linear, quadratic));
  }
  else
  {
    // For a request that is not linear, each volume partition joins the quadratic list, whatever
    // its mesh state.
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
      if (partition->GetDimension() == 3)
        VYR_TRY(quadratic.Add(partition));
  }
  return Export(linear, quadratic);
}

// Writes the lists in one or two passes. With order 1 and both lists filled, say three linear and
// two quadratic partitions, the three go out at order 1 with a second argument of 0, then the two
// at order 2 with 1, and the studio returns to order 1.
HRESULT VyrQelPartitionHexMesherADP::Export(VyrQelStListOfPartitions& linear, VyrQelStListOfPartitions& quadratic)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  const int nbLinear = linear.GetNumberOf();
  const int nbQuadratic = quadratic.GetNumberOf();
  if (nbLinear == 0 && nbQuadratic == 0)
    return S_OK;

  // The quadratic partitions and the mixed-order flag of an earlier export are dropped first,
  // since the branches below set them again just where they need them.
  studio->ClearQuadraticPartitions();
  studio->SetMixElementOrder(false);
  VyrQelStListOfPartitions restored;
  HRESULT hr = S_OK;
  if (_ElementOrder == 1 && nbLinear > 0 && nbQuadratic > 0)
  {
    studio->SetElementOrder(1);
    hr = studio->Export(linear, 0);
    if (FAILED(hr))
      return hr;
    studio->SetMixElementOrder(true);
    for (VyrIQelStPartition* partition : quadratic)
    {
      VYR_TRY(studio->AddQuadraticPartition(partition));
      // The complete partitions are noted before the export, so that their state can be set back
      // to meshed after it.
      if (IsFullMeshed(partition))
        VYR_TRY(restored.Add(partition));
    }
    studio->SetElementOrder(2);
    hr = studio->Export(quadratic, 1);
    // The order is put back before the result is examined, so a failed quadratic pass does not
    // leave a linear request at order 2.
    studio->SetElementOrder(1);
  }
  else if (_ElementOrder == 1 && nbQuadratic > 0)
  {
    studio->SetElementOrder(2);
    studio->SetMixElementOrder(true);
    // With no linear partition there is a single pass, and just the fully meshed partitions are
    // registered as quadratic, though the whole list is exported.
    for (VyrIQelStPartition* partition : quadratic)
      if (IsFullMeshed(partition))
        VYR_TRY(studio->AddQuadraticPartition(partition));
    hr = studio->Export(quadratic, 1);
    studio->SetElementOrder(1);
  }
  else if (_ElementOrder == 1)
  {
    hr = studio->Export(linear, 1);
  }
  else
  {
    // A quadratic request exports its quadratic list alone.
    for (VyrIQelStPartition* partition : quadratic)
    {
      VYR_TRY(studio->AddQuadraticPartition(partition));
      if (IsFullMeshed(partition))
        VYR_TRY(restored.Add(partition));
    }
    studio->SetElementOrder(2);
    // The list can be empty here when only linear partitions were given; nothing is written then
    // and the result stays S_OK.
    if (nbQuadratic > 0)
      hr = studio->Export(quadratic, 1);
  }
  if (SUCCEEDED(hr))
    for (VyrIQelStPartition* partition : restored)
      partition->SetMeshState(VyrQelStMeshMeshed);
  return hr;
}

// Handles each domain once although two regions may share it: two boxes of six domains with one in
// common lead to eleven calls, not twelve. The first failure ends the loop, and domains treated
// before it keep their copies.
HRESULT VyrQelPartitionHexMesherADP::CopyExportableSurfaceMesh(VyrQelArrayOfPtr& regions)
{
  VyrQelHashPTab seen(32, 8);
  HRESULT hr = S_OK;
  for (int r = 1; r <= regions.Size(); ++r)
  {
    const auto* region = static_cast<const VyrQelTopRegion*>(regions[r]);
    if (!region)
      continue;
    const int count = region->GetNumberOfDomains();
    for (int i = 0; i < count; ++i)
    {
      short orientation = 0;
      const VyrQelTopDomain* domain = region->GetDomain(i, orientation);
      if (!domain || seen.IsIn(domain))
        continue;
      if (seen.Insert(domain) < 0)
        return E_OUTOFMEMORY;
      hr = CopyExportableSurfaceMesh(domain);
      if (FAILED(hr))
        return hr;
    }
  }
  return hr;
}

// A missing domain or partition is an error here, whereas the overload for several regions skips
// null domains before it calls this one.
HRESULT VyrQelPartitionHexMesherADP::CopyExportableSurfaceMesh(const VyrQelTopDomain* domain)
{
  if (!domain)
    return E_UNEXPECTED;
  VyrIQelStPartition* partition = domain->GetTopManager() ? domain->GetStudioPartition() : nullptr;
  if (!partition)
    return VYR_FAIL("the domain has no studio partition");
  return ReplaceExportedFaces(partition);
}

// Swaps faces that already carry a host element for copies on the same edges with the exportable
// bit off. The copies are made before the originals go, so a failure can still be undone and the
// partition is not left without its surface.
HRESULT VyrQelPartitionHexMesherADP::ReplaceExportedFaces(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_UNEXPECTED;
  // A partition that is not fully meshed, or whose first face has no host element, needs no swap
  // and is left as it is.
  if (!IsFullMeshed(partition) || !HasExportedFirstFace(partition))
    return S_OK;

  std::vector<VyrQelStObject*> faces;
  try
  {
    faces = FacesOf(partition);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = CopyStFaces(partition, faces.data(), static_cast<int>(faces.size()), 0);
  if (FAILED(hr))
  {
    // A copy that stopped part-way would leave originals and copies side by side: take the
    // copies out again so that the partition holds its exported faces only.
    VyrQelHashPTab originals(static_cast<int>(faces.size()) + 1, 8);
    for (VyrQelStObject* face : faces)
      if (originals.Insert(face) < 0)
        return E_OUTOFMEMORY;
    std::vector<VyrQelStObject*> copies;
    // The chain now holds originals and copies together, so a face missing from the table of
    // originals must be a copy.
    for (VyrQelStObject* face : FacesOf(partition))
      if (!originals.IsIn(face))
        copies.push_back(face);
    for (VyrQelStObject* copy : copies)
      VyrQelStObject::Remove(copy);
    return hr;
  }
  for (VyrQelStObject* face : faces)
    VyrQelStObject::Remove(face);
  return S_OK;
}

// Stops at the first domain that fails. Shared domains need no table here, as a single region is
// treated.
HRESULT VyrQelPartitionHexMesherADP::CopyExportableSurfaceMesh(const VyrQelTopRegion* region)
{
  if (!region)
    return E_UNEXPECTED;
  const int count = region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    VYR_TRY(CopyExportableSurfaceMesh(region->GetDomain(i, orientation)));
  }
  return S_OK;
}

// Rebuilds each face from its own edges, so a copy shares edges and nodes with its original. Null
// entries are skipped. Copies made before a failure stay in the partition, which is why
// ReplaceExportedFaces takes them out again.
HRESULT VyrQelPartitionHexMesherADP::CopyStFaces(VyrIQelStPartition* partition, VyrQelStObject** faces, int count,
                                                 int flag)
{
  if (!partition || !faces)
    return E_UNEXPECTED;
  for (int i = 0; i < count; ++i)
  {
    VyrQelStObject* face = faces[i];
    if (!face)
      continue;
    short n = 0;
    VyrQelStObject** fathers = face->GetFathers(n);
    if (!fathers)
      return VYR_FAIL("a face to copy has no fathers");
    VyrQelStObject* edges[4] = {};
    int nbEdges = 0;
    for (int k = 0; k < n; ++k)
    {
      // The fathers may include objects other than edges; these are left out, and the edges keep
      // their order.
      if (!fathers[k] || fathers[k]->GetType() != VyrQelStTypeEdge)
        continue;
      // The array has four places, for a triangle or a quadrangle. The test comes before the
      // write, so a fifth edge ends in an error and not in a write past the end.
      if (nbEdges == 4)
        return VYR_FAIL("a face to copy has more than four edges");
      edges[nbEdges++] = fathers[k];
    }
    if (nbEdges < 3)
      return VYR_FAIL("a face to copy has fewer than three edges");
    VyrQelStObject* copy = partition->CreateObject(VyrQelStTypeFace, nbEdges, edges);
    if (!copy)
      return VYR_FAIL("the partition made no copy of the face");
    copy->Exportable(flag);
  }
  return S_OK;
}

// Adds copies beside the originals and keeps both. The caller must have collected the originals
// beforehand if it wants to remove them later, as Remove3DElemKeepActiveSource does. Domains
// without a partition are skipped.
HRESULT VyrQelPartitionHexMesherADP::DuplicateStudioFaces(VyrQelListOfTopologicalObject& domains, int flag)
{
  for (int i = 0; i < domains.Size(); ++i)
  {
    VyrQelTopologicalObject* domain = domains.GetFastAt(i);
    VyrIQelStPartition* partition = domain ? domain->GetStudioPartition() : nullptr;
    if (!partition)
      continue;
    std::vector<VyrQelStObject*> faces;
    try
    {
      faces = FacesOf(partition);
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
    VYR_TRY(CopyStFaces(partition, faces.data(), static_cast<int>(faces.size()), flag));
  }
  return S_OK;
}

// Turns off the exportable bit of the studio's faces, except on surfaces that do not bound the
// given regions and whose first face has a host element.
HRESULT VyrQelPartitionHexMesherADP::SkipExport2DMesh(VyrQelArrayOfPtr& regions)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  VyrQelHashPTab bounding(32, 8);
  // The table has to be complete before the walk over the studio, because a surface is spared only
  // if none of the regions is bounded by it.
  for (int r = 1; r <= regions.Size(); ++r)
    if (const auto* region = static_cast<const VyrQelTopRegion*>(regions[r]))
      VYR_TRY(AddDomainPartitions(region, bounding));

  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() == 2 && !bounding.IsIn(partition) && HasExportedFirstFace(partition))
      continue;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
      face->Exportable(0);
  }
  return S_OK;
}

// Turns the exportable bit on for faces that carry a host element, then follows each face to its
// edges and each edge to its nodes, so that what the face is built on is marked with it.
void VyrQelPartitionHexMesherADP::SetExportedFlagOn2DElements()
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() != 2)
      continue;
    for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    {
      if (!face->GetExported())
        continue;
      face->Exportable(1);
      short n = 0;
      VyrQelStObject** fathers = face->GetFathers(n);
      for (int k = 0; fathers && k < n; ++k)
      {
        VyrQelStObject* edge = fathers[k];
        if (!edge || edge->GetType() != VyrQelStTypeEdge)
          continue;
        short m = 0;
        VyrQelStObject** nodes = edge->GetFathers(m);
        for (int j = 0; nodes && j < m; ++j)
          if (nodes[j] && nodes[j]->GetExported() && !nodes[j]->IsExported())
            nodes[j]->Exportable(1);
        // The inner object of an edge is fetched separately from the fathers walked above, and is
        // marked under the same condition of having a host element.
        if (VyrQelStObject* inner = edge->GetInter(); inner && inner->GetExported())
          inner->Exportable(1);
      }
    }
  }
}
