// The faces of the free volumes whose elements cross one another, meshed again finer around the
// crossing before the volumes are filled: where two faces come closer than the mesh size (a tube
// whose wall is thinner than the chord of its elements, a step lower than the size), each may be
// meshed well alone and still pass through the other, and no volume mesh can fill a surface that
// crosses itself. This is the surface mesher's remeshing of the domains of intersecting elements,
// done on the studio's faces, since the faces of a volume stay out of the export while it is meshed.
#include "VyrQelPartitionHexMesherADP.h"

#include "VyrHandle.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelPHMCrossingFaces.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
// Read when the library loads: setting one afterwards changes nothing in the process.
const VyrSwitch skipOptimizer("VyrQelSkip2DMeshOptimizer");

constexpr int kMaxIterations = 4;             // halvings of the size around the crossing, as the remesh does
constexpr double kDefaultRemeshSpeed = 1.2;   // growth of the sizes away from the crossing

VyrIQelStPartition* PartitionOf(VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  return manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr;
}

// The face partitions of the regions' active domains that carry faces: the surface handed to the
// volume mesher.
std::vector<VyrIQelStPartition*> BoundaryOf(VyrQelArrayOfPtr& regions)
{
  std::vector<VyrIQelStPartition*> faces;
  for (int r = 1; r <= regions.Size(); ++r)  // the array counts from 1
  {
    const auto* region = static_cast<const VyrQelTopRegion*>(regions[r]);
    for (int d = 0; region && d < region->GetNumberOfDomains(); ++d)
    {
      short orientation = 0;
      VyrQelTopDomain* domain = region->GetDomain(d, orientation);
      if (!domain || !domain->IsActive())
        continue;
      VyrIQelStPartition* face = PartitionOf(domain);
      if (face && face->GetFirst(VyrQelStTypeFace) && std::find(faces.begin(), faces.end(), face) == faces.end())
        faces.push_back(face);
    }
  }
  return faces;
}
}  // namespace

HRESULT VyrQelPartitionHexMesherADP::RemeshCrossingFaces(VyrQelStListOfPartitions& faces, VyrQelArrayOfPtr& regions,
                                                         VyrQelHashPTab& freeEdges)
{
  VyrIQelStudio* studio = GetStudio();
  VyrQelStSpecsManager* manager = studio ? studio->GetSpecManager() : nullptr;
  if (!manager)
    return E_UNEXPECTED;
  // The surface mesher's switch of its interference cleaning turns this one off as well.
  static const VyrSwitch noCleaning("VyrQelNoCleanInterferences");
  if (noCleaning.IsOn())
    return S_FALSE;
  const std::vector<VyrIQelStPartition*> boundary = BoundaryOf(regions);
  std::vector<VyrQelPHMCrossingFaces::Pair> crossing = VyrQelPHMCrossingFaces::Find(boundary);
  if (crossing.empty())
    return S_FALSE;
  const double minSize = studio->GetMinMeshSize(1);
  const double meshSize = studio->GetMeshSize();
  double localSize = meshSize * 0.5;
  if (!(localSize >= minSize))
    return S_FALSE;
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint("\nRemesh the faces of %d pairs of crossing elements\n",
                                          static_cast<int>(crossing.size()));

  // The map in place comes back at the end; the remesh imposes its sizes on a map of its own.
  const VyrHandle<VyrIQelSizeMap> kept(studio->GetSizeMap());
  const VyrQelStMesherParameters& p = _parameters;
  auto* made = new (std::nothrow)
      VyrQelTessSizeMap(studio->GetGeomSupport(), minSize, meshSize, p.AbsoluteSag ? p.AbsoluteSagValue : 0.0,
                        p.ProportionalSag ? p.ProportionalSagValue : 0.0);
  if (!made)
    return VYR_FAIL("the size map of the remesh could not be made");
  VyrHandle<VyrIQelSizeMap> map;
  map.Attach(made);
  (void)map->SetSizeImposed(1);
  (void)map->SetTransitionSpeed(p.SizeProgression && p.SizeProgressionValue > 1.0 ? p.SizeProgressionValue
                                                                                   : kDefaultRemeshSpeed);
  (void)studio->SetSizeMap(map.Get());

  HRESULT result = S_OK;
  for (int it = 0; it < kMaxIterations && !crossing.empty() && SUCCEEDED(result); ++it)
  {
    // Only what this surface meshing made may change: its faces, and the free edges between them,
    // whose every volume is a free one still to fill.
    VyrQelStListOfPartitions toEmpty(10);
    for (const auto& [first, second] : crossing)
      for (VyrQelStObject* element : {first, second})
      {
        VyrIQelStPartition* face = element->GetPartition();
        if (!face || !faces.IsIn(face))
          continue;
        (void)toEmpty.FindOrAdd(face);
        VyrQelStListOfObjects nodes(4);
        if (FAILED(element->GetComposition(nodes)))
          continue;
        for (VyrQelStObject* object : nodes)
        {
          auto* node = static_cast<VyrQelStNode*>(object);
          if (!node)
            continue;
          if (auto* point = dynamic_cast<VyrQel2DPointOnSupport*>(node->GetPosition()))
            (void)map->SetSizeOnPoint(point, localSize, -1.0);
          VyrIQelStPartition* edge = node->GetPartition();
          if (edge && edge->GetDimension() == 1 && freeEdges.IsIn(edge))
            (void)toEmpty.FindOrAdd(edge);
        }
      }
    if (toEmpty.GetNumberOf() == 0)
      break;
    // An emptied edge empties the faces it bounds: they are meshed again with it.
    VyrQelStListOfPartitions toMesh(10);
    for (VyrIQelStPartition* partition : toEmpty)
    {
      if (partition->GetDimension() == 2)
      {
        (void)toMesh.FindOrAdd(partition);
        continue;
      }
      unsigned int n = 0;
      VyrIQelStPartition** sons = partition->GetSons(n);
      for (unsigned int s = 0; s < n; ++s)
        if (sons[s] && sons[s]->GetDimension() == 2)
          (void)toMesh.FindOrAdd(sons[s]);
    }
    for (VyrIQelStPartition* partition : toEmpty)
      partition->Empty(0);
    result = manager->Mesh(toMesh);
    for (VyrIQelStPartition* face : toMesh)
      (void)faces.FindOrAdd(face);
    if (!skipOptimizer.IsOn())
      (void)studio->Optimize(0, nullptr, 1);
    localSize = std::max(localSize * 0.5, minSize);
    crossing = VyrQelPHMCrossingFaces::Find(BoundaryOf(regions));
  }
  (void)studio->SetSizeMap(kept.Get());
  if (FAILED(result))
    return result;
  return crossing.empty() ? S_OK : VYR_FAIL("faces of the volume still cross after their remesh");
}
