// Clean-up around volume meshing: exported surface elements that now bound meshed volumes leave the
// host mesh, the face and edge meshes left by a failed volume are emptied or meshed again, and nodes
// that no volume element uses stop being exported.
#include "VyrQelPartitionHexMesherADP.h"

#include <unordered_set>
#include <vector>

#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStObject.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrResult.h"
#include "VyrSwitch.h"

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch debug("VyrQelDebugPHM");

// Keeps the meshes of failed volumes and the isolated nodes in sight, for debugging.
bool DebugKeepsMeshes()
{
  return debug.IsOn();
}

// The host mesh drops the elements one by one; the removal mode of a batched removal has no
// counterpart in it.
HRESULT RemoveHostElements(VyrIQelMesh* mesh, const std::vector<VyrQelElement*>& elements)
{
  // One failed deletion does not stop the others. The result is the last failure met, or S_OK when
  // there was none.
  HRESULT result = S_OK;
  for (VyrQelElement* element : elements)
    if (HRESULT hr = mesh->DeleteElement(element); FAILED(hr))
      result = hr;
  return result;
}

// Only the first edge is examined and stands for the whole partition. A partition without edges
// gives false, so callers do not empty what is already empty.
bool UsedByNoFace(const VyrIQelStPartition* edges)
{
  const VyrQelStObject* edge = edges->GetFirst(VyrQelStTypeEdge);
  return edge && edge->GetNbOfSons() == 0;
}

}  // namespace

// Works in two steps: it gathers the host elements exported from the faces around the regions and
// cuts their links, then deletes them from the host mesh. With all at 0, only regions whose volume
// is meshed take part. With any other value the state of the volume is not looked at.
HRESULT VyrQelPartitionHexMesherADP::CleanElement2D(VyrQelArrayOfPtr& regions, unsigned char all, int mode)
{
  (void)mode;
  if (!GetStudio() || !_meshPart)
    return E_UNEXPECTED;
  VyrIQelMesh* mesh = _meshPart->GetMesh();
  if (!mesh)
    return VYR_FAIL("the mesh part has no mesh");

  // The list grows with what it collects: the part's element count is no bound for the faces
  // exported around the regions.
  std::vector<VyrQelElement*> collected;
  try
  {
    for (int r = 1; r <= regions.Size(); ++r)
    {
      const auto* region = static_cast<const VyrQelTopRegion*>(regions[r]);
      if (!region)
        continue;
      if (!all)
      {
        VyrIQelStPartition* volume = region->GetStudioPartition();
        if (!volume || volume->GetMeshState() != VyrQelStMeshMeshed)
          continue;
      }
      const int count = region->GetNumberOfDomains();
      for (int i = 0; i < count; ++i)
      {
        short orientation = 0;
        const VyrQelTopDomain* domain = region->GetDomain(i, orientation);
        VyrIQelStPartition* partition = domain && domain->GetTopManager() ? domain->GetStudioPartition() : nullptr;
        if (!partition)
          continue;
        for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
        {
          if (face->GetNbOfFathers() <= 0 || !face->GetExported())
            continue;
          collected.push_back(static_cast<VyrQelElement*>(face->GetExported()));
          // Cutting the link at once also prevents duplicates. When the region on the other side
          // reaches the same face, it finds nothing exported, so no element is collected and
          // deleted twice.
          face->SetExported(nullptr);
        }
      }
    }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  RemoveHostElements(mesh, collected);
  return S_OK;
}

// Applies the clean-up to the active regions of the whole topology. The other overload does the
// work and still decides, through all, which of them count.
HRESULT VyrQelPartitionHexMesherADP::CleanElement2D(unsigned char all, int mode)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  VyrQelArrayOfPtr regions(0, 1);
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
    if (region->IsActive())
      VYR_TRY(regions.Append(region));
  return CleanElement2D(regions, all, mode);
}

// A region that fails does not keep the others from being cleaned. The last failure code is
// returned.
HRESULT VyrQelPartitionHexMesherADP::CleanMesh3D(VyrQelArrayOfPtr& regions)
{
  HRESULT result = S_OK;
  for (int r = 1; r <= regions.Size(); ++r)
    if (const auto* region = static_cast<const VyrQelTopRegion*>(regions[r]))
      if (HRESULT hr = CleanMesh3D(region); FAILED(hr))
        result = hr;
  return result;
}

// Undoes what a failed volume left on its boundary, from faces down to edges: it empties faces
// that no volume element uses, then edges that no face uses, and then meshes the bare edges again
// with their earlier edge count. In this studio model the fathers of a partition are the
// lower-dimensional ones that bound it, and its sons are those it bounds.
HRESULT VyrQelPartitionHexMesherADP::CleanMesh3D(const VyrQelTopRegion* region)
{
  if (DebugKeepsMeshes())
    return S_OK;
  if (!GetStudio() || !region || !region->GetTopManager())
    return E_UNEXPECTED;
  VyrIQelStPartition* volume = region->GetStudioPartition();
  if (!volume)
    return E_UNEXPECTED;
  unsigned int nbFaces = 0;
  VyrIQelStPartition** faces = volume->GetFathers(nbFaces);
  if (!faces)
    return E_UNEXPECTED;

  VyrQelStListOfPartitions edges;
  for (unsigned int f = 0; f < nbFaces; ++f)
  {
    VyrIQelStPartition* face = faces[f];
    // Faces listed in _SurfaceMeshedPartitions keep their mesh. Their edges are not collected
    // through them either, but may still be through a neighbouring face.
    if (!face || _SurfaceMeshedPartitions.IsIn(face))
      continue;
    const VyrQelStObject* first = face->GetFirst(VyrQelStTypeFace);
    unsigned int nbEdges = 0;
    VyrIQelStPartition** fathers = face->GetFathers(nbEdges);
    // The first face stands for all: without a son, no volume element rests on this partition and
    // its whole mesh can go. A partition that fails this test but is in the invalid state loses
    // only its non-bounding objects, along with those of its edges.
    if (first && first->GetNbOfSons() == 0)
    {
      face->Empty(1);
    }
    else if (face->GetMeshState() == VyrQelStMeshInvalid)
    {
      face->EmptyNonBoundingObjects();
      for (unsigned int e = 0; fathers && e < nbEdges; ++e)
        if (fathers[e])
          fathers[e]->EmptyNonBoundingObjects();
    }
    for (unsigned int e = 0; fathers && e < nbEdges; ++e)
      if (fathers[e] && !_DistributionPartitions.IsIn(fathers[e]))
        VYR_TRY(edges.Add(fathers[e]));
  }
  // Neighbouring faces share edges, so the list holds repeats. The 6 faces of a block with 4 edges
  // each give 24 entries, of which 12 remain.
  VYR_TRY(edges.RemoveDuplicates());

  // This has to wait until the faces are dealt with, because an edge counts as unused only once
  // the faces built on it are gone.
  for (VyrIQelStPartition* edge : edges)
    if (UsedByNoFace(edge))
      edge->Empty(1);
  for (VyrIQelStPartition* edge : edges)
  {
    if (edge->GetMeshState() >= VyrQelStMeshMeshed)
      continue;
    auto* partition1D = dynamic_cast<VyrQelExtIStPartition1D*>(edge);
    // The count comes from the distribution that the partition itself holds. An edge partition
    // without one, or with a count of 0, is left unmeshed.
    const int n = partition1D ? partition1D->GetDistribution().NbEdges : 0;
    if (n <= 0)
      continue;
    VyrQelStIsoDistribution distribution;
    distribution.Size = -1.0;
    distribution.NbEdges = n;
    distribution.MinNbEdges = 1;
    VyrQelStMesher1D::Mesh(edge, distribution, 0);
  }

  for (int i = 0; i < _IncompatibleInterfaces.Size(); ++i)
  {
    auto* domain = static_cast<VyrQelTopDomain*>(_IncompatibleInterfaces.GetFastAt(i));
    VyrQelTopRegion* bounded[2] = {nullptr, nullptr};
    // Only an interface between exactly two regions, one of them the region being cleaned, is
    // treated. An outer domain reports a single region and is skipped. GetFastAt counts from 0,
    // unlike the subscript used on the region lists.
    if (!domain || domain->GetRegions(bounded) != 2 || (bounded[0] != region && bounded[1] != region))
      continue;
    if (VyrIQelStPartition* partition = domain->GetStudioPartition())
      partition->ActivateAllDiscrtReps();
  }
  return S_OK;
}

// Empties the edge meshes around the regions that no face uses. Each level yields null when the
// one above is missing, and the loops then simply do not run, so incomplete regions need no error
// path.
void VyrQelPartitionHexMesherADP::CleanPartition1D(VyrQelArrayOfPtr& regions)
{
  for (int r = 1; r <= regions.Size(); ++r)
  {
    const auto* region = static_cast<const VyrQelTopRegion*>(regions[r]);
    VyrIQelStPartition* volume = region ? region->GetStudioPartition() : nullptr;
    unsigned int nbFaces = 0;
    VyrIQelStPartition** faces = volume ? volume->GetFathers(nbFaces) : nullptr;
    for (unsigned int f = 0; faces && f < nbFaces; ++f)
    {
      unsigned int nbEdges = 0;
      VyrIQelStPartition** edges = faces[f] ? faces[f]->GetFathers(nbEdges) : nullptr;
      for (unsigned int e = 0; edges && e < nbEdges; ++e)
        if (edges[e] && UsedByNoFace(edges[e]))
          edges[e]->Empty(1);
    }
  }
}

// Marks as not exportable the nodes on points, curves and surfaces that belong to no volume
// element. It first gathers the nodes of all volume elements, then the face capture partitions to
// spare, and last walks the remaining partitions. If an earlier step fails, no node has been
// touched yet.
HRESULT VyrQelPartitionHexMesherADP::FlagIsolatedNodes()
{
  if (DebugKeepsMeshes())
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (!studio || !_topology)
    return E_UNEXPECTED;
  if (studio->GetNumberOf(VyrQelStTypeNode) == 0)
    return S_OK;

  VyrQelHashPTab used(1024, 1024);
  VyrQelStListOfObjects nodes;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() != 3)
      continue;
    for (VyrQelStObject* element = partition->GetFirst(VyrQelStTypeRegion); element; element = element->GetNext())
    {
      // The list is reused for each element, so it must be emptied first or it would still carry
      // the nodes of the one before.
      nodes.Reset();
      if (FAILED(element->GetComposition(nodes)))
        return VYR_FAIL("a volume element gives no nodes");
      // Neighbouring elements share nodes, so the same node is inserted many times. Only a
      // negative result counts as a failure.
      for (int i = 0; i < nodes.GetNumberOf(); ++i)
        if (used.Insert(nodes[i]) < 0)
          return E_OUTOFMEMORY;
    }
  }

  VyrQelStListOfPartitions captures;
  if (FAILED(GetFaceCapturePartitions(captures, 0)))
    return VYR_FAIL("the face capture partitions could not be listed");
  // Nodes of captured faces stay exportable even when no volume element uses them.
  VyrQelHashPTab kept(32, 8);
  for (VyrIQelStPartition* partition : captures)
    if (kept.Insert(partition) < 0)
      return E_OUTOFMEMORY;

  // Partitions of dimension 3 are passed over here. A surface around a volume that got no elements
  // loses the export of all its nodes, except those that a neighbouring volume uses.
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
  {
    if (partition->GetDimension() > 2 || kept.IsIn(partition))
      continue;
    // The volume elements list their corner nodes only, so corner nodes are the ones judged here: a
    // mid-edge node would never be found among them.
    for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
      if (!used.IsIn(node))
        node->Exportable(0);
  }
  return S_OK;
}

// Reaches only the edges stored in this partition, not those of the partitions that bound it. A
// partition without edges is a success.
HRESULT VyrQelPartitionHexMesherADP::FreezeStEdges(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_UNEXPECTED;
  for (VyrQelStObject* edge = partition->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
    edge->Freeze(0);
  return S_OK;
}

// The value of type is used twice: as the connectivity dimension that selects the host elements,
// and as the kind of studio object whose links are cut. Outside the range from node to region, no
// studio link is looked at.
HRESULT VyrQelPartitionHexMesherADP::CleanMesh(VyrIQelMeshPart* part, short type)
{
  if (!part)
    return E_INVALIDARG;
  VyrIQelMesh* mesh = part->GetMesh();
  if (!mesh)
    return VYR_FAIL("the mesh part has no mesh");
  // An element's kind is told by the dimension of its connectivity.
  std::vector<VyrQelElement*> collected;
  try
  {
    VyrQelMeshPartElementIter it(_meshPart);
    for (VyrQelElement* element = it.First(); element; element = it.Next())
      if (element->GetConnectivity() && element->GetConnectivity()->GetDimension() == type)
        collected.push_back(element);
    // The studio objects exported to those elements lose their link, as the faces of CleanElement2D
    // do: a later export or association would otherwise reach elements the part no longer holds.
    if (_studio && type >= VyrQelStTypeNode && type <= VyrQelStTypeRegion && !collected.empty())
    {
      // The set makes the test for each studio object a single lookup, so the walk over all
      // partitions does not scan the collected elements again and again. Pointers are only
      // compared, never followed.
      const std::unordered_set<const void*> removed(collected.begin(), collected.end());
      for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
        for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
          if (object->GetExported() && removed.contains(object->GetExported()))
            object->SetExported(nullptr);
    }
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // Deletion comes last, after the element iterator has finished and the links are cut, so that
  // neither meets an element that is already gone.
  RemoveHostElements(mesh, collected);
  return S_OK;
}
