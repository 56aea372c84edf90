// Whether regions and domains already carry a mesh, and the average normal of a region's boundary.
#include "VyrQelMsbServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelStMeshState.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelHashPTab.h"
#include "VyrQelList.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

namespace {

// The studio object types that the tests count.
constexpr int kNode = 0;
constexpr int kFaceElement = 2;
constexpr int kMappedValence = 4;  // the nodes and faces of a mapped mesh have four neighbours
constexpr int kVolumeElement = 3;

// Finds the mesh partition through the object's tag. A null object, or one without a manager,
// gives null, which lets the tests below pass their argument on unchecked.
VyrIQelStPartition* PartitionOf(const VyrQelTopologicalObject* object)
{
  const VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

bool HoldsVolumeElement(const VyrQelTopRegion* region)
{
  const VyrIQelStPartition* partition = PartitionOf(region);
  // The first element is enough to decide, so the cost does not grow with the size of the mesh.
  return partition && partition->GetFirst(kVolumeElement);
}

}  // namespace

// Adds up the normals at the vertex of the faces around it that bound the region, then normalizes
// the sum. There is no division by the number of faces, since only the direction is kept: (1,0,0)
// and (0,1,0) add up to (1,1,0) and give about (0.707,0.707,0).
HRESULT VyrQelMsbServices::GetAverageDomainNormal(VyrQelTopVertex* vertex, VyrQelTopRegion* region, double normal[3])
{
  if (!normal)
    return E_INVALIDARG;
  // Cleared before the other arguments are checked, so that an early failure leaves a zero vector
  // and not old values.
  normal[0] = normal[1] = normal[2] = 0.0;
  if (!vertex || !region)
    return E_INVALIDARG;
  VyrQelTopVolume* volume = region->GetVolume();
  if (!volume)
    return VYR_FAIL("the region has no volume to orient its normals");
  VyrQelListOfTopologicalObject domains;
  VYR_TRY(vertex->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0));
  for (const VyrQelTopDomain* domain : VyrTyped<const VyrQelTopDomain>(domains))
  {
    if (!domain)
      continue;
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    const int count = domain->GetRegions(regions);
    for (int side = 0; side < count && side < 2; ++side)
    {
      if (regions[side] != region)
        continue;  // a domain with the region on both sides counts twice
      for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(domain->GetFaces()))
      {
        VyrQelTopEdgeUse* use = GetEdgeUse(vertex, face);
        double faceNormal[3] = {0.0, 0.0, 0.0};
        // A face that does not use the vertex, or whose normal cannot be computed, adds nothing
        // and does not stop the sum.
        if (use && SUCCEEDED(GetFaceNormal(vertex, use, volume, faceNormal)))
          for (int k = 0; k < 3; ++k)
            normal[k] += faceNormal[k];
      }
    }
  }
  return VyrQelMath::Normalize(normal);
}

bool VyrQelMsbServices::IsMeshed(VyrQelTopRegion* region)
{
  return HoldsVolumeElement(region);
}

// Judges by the region's first volume element alone, accepting tetrahedra of 4 or 10 nodes and
// pyramids of 5 or 13. An unmeshed region gives false.
bool VyrQelMsbServices::IsTetPyrMeshed(VyrQelTopRegion* region)
{
  const VyrIQelStPartition* partition = PartitionOf(region);
  const VyrQelStObject* element = partition ? partition->GetFirst(kVolumeElement) : nullptr;
  const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
  if (!connectivity)
    return false;
  const std::string_view name = connectivity->GetName();
  return name == "TE4" || name == "TE10" || name == "PY5" || name == "PY13";
}

// Tests the connections of the mesh, not its geometry: each node needs exactly four sons in this
// partition and each face exactly four fathers.
bool VyrQelMsbServices::IsMapMeshPattern2D(VyrIQelStPartition* partition)
{
  if (!partition || partition->GetDimension() != 2 || partition->GetMeshState() != VyrQelStMeshMeshed)
    return false;
  for (const VyrQelStObject* node = partition->GetFirst(kNode); node; node = node->GetNext())
  {
    short count = 0;
    VyrQelStObject** sons = node->GetSons(count);
    int inPartition = 0;
    // Sons in other partitions are not counted. A node with four sons here and one next door
    // passes, while one with three here and one next door fails.
    for (short i = 0; sons && i < count; ++i)
      if (sons[i] && sons[i]->GetPartition() == partition)
        ++inPartition;
    if (inPartition != kMappedValence)
      return false;
  }
  for (const VyrQelStObject* face = partition->GetFirst(kFaceElement); face; face = face->GetNext())
    if (face->GetNbOfFathers() != kMappedValence)
      return false;
  return true;
}

bool VyrQelMsbServices::IsMapMeshPattern2D(VyrQelTopDomain* domain)
{
  return IsMapMeshPattern2D(PartitionOf(domain));
}

// True only for a domain that has face elements while no region beside it has volume elements, so
// a surface mesh next to a volume mesh does not count.
bool VyrQelMsbServices::IsMeshed2D(VyrQelTopDomain* domain)
{
  const VyrIQelStPartition* partition = PartitionOf(domain);
  // This return also covers a null domain, for which PartitionOf gives null, so the domain can be
  // used below.
  if (!partition || !partition->GetFirst(kFaceElement))
    return false;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  for (int i = 0; i < count && i < 2; ++i)
    if (HoldsVolumeElement(regions[i]))
      return false;
  return true;
}

bool VyrQelMsbServices::IsMidpointMeshPattern2D(VyrQelTopDomain* domain, int sideCount)
{
  VyrIQelStPartition* partition = PartitionOf(domain);
  return partition && VyrQelExtIStPartition2D::IsMidPtMesh(partition, sideCount);
}

// Collects the face partitions named by the active capture specifications, then appends the
// region's domains that lie on them. A region without a partition is a success that adds nothing.
HRESULT VyrQelMsbServices::GetDomainsWithFaceCaptureSpecs(VyrQelTopRegion* region,
                                                          VyrQelListOfTopologicalObject& domains)
{
  if (!region)
    return E_UNEXPECTED;
  VyrIQelStPartition* partition = PartitionOf(region);
  if (!partition)
    return S_OK;
  VyrIQelStudio* studio = partition->GetStudio();
  VyrQelStSpecsManager* specsManager = studio ? studio->GetSpecManager() : nullptr;
  if (!specsManager)
    return E_UNEXPECTED;
  VyrQelList<VyrIQelStSpec> specs;
  VYR_TRY(specsManager->GetSpecs(specs, "VyrQelStudioFaceCaptureSpec"));
  VyrQelHashPTab captured;
  for (int i = 0; i < specs.Size(); ++i)
  {
    VyrIQelStSpec* spec = specs[i];
    if (!spec || !spec->IsActive())
      continue;
    VyrQelStListOfPartitions partitions;
    spec->GetPartitions(partitions);
    // A negative result from the insertion is treated as a failure to store the partition and ends
    // the call before any domain is appended.
    for (int k = 0; k < partitions.GetNumberOf(); ++k)
      if (VyrIQelStPartition* face = partitions[k]; face && face->GetDimension() == 2 && captured.Insert(face) < 0)
        return E_OUTOFMEMORY;
  }
  const int count = region->GetNumberOfDomains();
  // Walking the region's domains and not the specifications gives the output the region's order,
  // and a domain named by two specifications is not added once for each.
  for (int i = 0; i < count; ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    const VyrIQelStPartition* domainPartition = PartitionOf(domain);
    // Only a unique list is searched first; domains already in it are skipped.
    if (domainPartition && captured.IsIn(domainPartition) && (!domains.IsUnique() || !domains.Contains(domain)))
      domains.Append(domain);
  }
  return S_OK;
}
