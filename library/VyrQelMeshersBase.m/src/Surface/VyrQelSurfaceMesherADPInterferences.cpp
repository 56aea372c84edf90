// Cleaning of interferences between elements: the local repair of small groups of interfering
// triangles, then the remeshing of the partitions around what still intersects with smaller sizes
// imposed at its nodes, and the boxes around those elements where the topology may change.
#include "VyrQelSurfaceMesherADP.h"

#include "VyrHandle.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelElement.h"
#include "VyrQelElementServices.h"
#include "VyrQelInterferenceChecker.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelNode.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStInterferenceCleaner.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
constexpr int kTriangles = 1;
constexpr int kRemeshPasses = 2;
constexpr int kRemeshGroupSize = 100;
// Iterations 0 to 3 impose sizes at the nodes of the intersecting elements; 4 to 6 lower the mesh
// size of the default spec instead.
constexpr int kMaxIterations = 7;
constexpr int kLastNodeIteration = 3;
constexpr double kDefaultRemeshSpeed = 1.2;

// Tells by the class of its implementation whether the spec is one of the two triangle ones; a
// null spec or one without an implementation counts as no.
bool IsTriangleDefault(VyrIQelStSpec* spec)
{
  VyrBaseUnknown* impl = spec ? spec->GetImpl() : nullptr;
  return impl && (impl->IsAKindOf("VyrQelStudioFrontTriaSpecObj") || impl->IsAKindOf("VyrQelStBestMeshSpecTriaObj"));
}
}  // namespace

// On success the caller owns the returned array and frees it with delete[]. The outputs are
// cleared first, so a switched-off cleaning (S_FALSE) or a mesh of another shape (S_OK) reports no
// intersections, which does not mean that none exist.
HRESULT VyrQelSurfaceMesherADP::CleanInterferences(double tolerance, int& count, VyrQelElement**& elements,
                                                   int passes, int maxGroupSize)
{
  count = 0;
  elements = nullptr;
  static const VyrSwitch noCleaning("VyrQelNoCleanInterferences");
  if (noCleaning.IsOn())
    return S_FALSE;
  const VyrHandle<VyrIQelParameterAccess> access(static_cast<VyrBaseUnknown*>(this));
  if (!access)
    return E_FAIL;
  int shape = kTriangles;
  access->GetParameter("ElementShape", shape);
  // Local repair works on triangle meshes only.
  if (shape != kTriangles)
    return S_OK;
  VyrQelStInterferenceCleaner cleaner(_meshPart, _studio);
  cleaner.Tolerance = tolerance;
  // What the repair achieved is read from the checker, whatever the repair returned.
  cleaner.Run(passes, maxGroupSize);
  if (cleaner.Checker)
    cleaner.Checker->GetIntersectionElements(count, elements, 3);
  return S_OK;
}

// Groups the boxes by partition: three elements, two of them in the same partition, give two map
// entries, one with two boxes and one with a single box. Elements without a domain, a partition or
// a box are skipped. Nothing is freed here, so the arrays and boxes are left to whoever holds the
// map.
HRESULT VyrQelSurfaceMesherADP::GetListOfPartitionsBoundingBox(int count, VyrQelElement** elements,
                                                               VyrQelMapPtrToPtr& boxes)
{
  if (count <= 0)
    return S_OK;
  if (!elements || !_studio)
    return E_FAIL;
  for (int i = 0; i < count; ++i)
  {
    VyrQelElement* element = elements[i];
    VyrQelMeshDomain* domain = element ? element->GetMeshDomain() : nullptr;
    VyrIQelStPartition* partition = domain ? _studio->FindStPartition(domain) : nullptr;
    if (!partition)
      continue;
    VyrMathBox box;
    if (FAILED(VyrQelElementServices::ComputeElementBox(element, box)))
      continue;
    // Each partition's boxes are an array of box pointers, as the topology's domain update reads them.
    void* held = nullptr;
    // A negative result means that the partition has no entry yet, so its array is made on its
    // first element and reused for the later ones.
    if (boxes.Lookup(partition, held) < 0)
    {
      held = new VyrQelArrayOfPtr();
      boxes.Add(partition, held);
    }
    static_cast<VyrQelArrayOfPtr*>(held)->Append(new VyrMathBox(box));
  }
  return S_OK;
}

// Remeshes around the intersecting elements with ever smaller sizes until none are left or seven
// iterations are done. The array passed in must come from new[], since the loop deletes it and
// puts its own result in its place.
HRESULT VyrQelSurfaceMesherADP::RemeshDomainsOfIntersectingElements(double tolerance, int count,
                                                                    VyrQelElement**& elements, int& remeshed)
{
  remeshed = 0;
  if (!_studio || count < 1 || !elements)
    return E_INVALIDARG;
  const double minSize = _studio->GetMinMeshSize(1);
  const double meshSize = _studio->GetMeshSize();
  double localSize = meshSize * 0.5;
  // Half the mesh size must not fall below the minimum: with sizes of 10 and 6, the first step of
  // 5 is already too small and nothing is remeshed.
  if (localSize < minSize)
    return S_FALSE;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  VyrIQelStSpec* defaultSpec = specs->GetDefaultSpec();
  if (!IsTriangleDefault(defaultSpec))
    return S_FALSE;

  // The map in place comes back at the end; the remesh imposes its sizes on a map of its own.
  const VyrHandle<VyrIQelSizeMap> kept(_studio->GetSizeMap());
  const VyrQelStMesherParameters& p = _parameters;
  // A sag whose flag is off is passed as 0.0, so its default of -1.0 does not get into the map.
  auto* made = new (std::nothrow)
      VyrQelTessSizeMap(_studio->GetGeomSupport(), minSize, meshSize, p.AbsoluteSag ? p.AbsoluteSagValue : 0.0,
                        p.ProportionalSag ? p.ProportionalSagValue : 0.0);
  if (!made)
    return VYR_FAIL("the size map of the remesh could not be made");
  VyrHandle<VyrIQelSizeMap> map;
  map.Attach(made);
  map->SetSizeImposed(1);
  // A progression of 1.4 is used as it is; with the flag off, or a value of 1.0 or less, the speed
  // is 1.2.
  map->SetTransitionSpeed(p.SizeProgression && p.SizeProgressionValue > 1.0 ? p.SizeProgressionValue
                                                                             : kDefaultRemeshSpeed);
  _studio->SetSizeMap(map.Get());

  // The partitions still unmeshed are emptied and counted.
  auto emptyFailed = [this] {
    VyrQelStListOfPartitions failed(10);
    _studio->GetUnMeshed(failed);
    int failedCount = 0;
    for (VyrIQelStPartition* partition : failed)
      if (partition)
      {
        partition->EmptyWithSpec(1, 1, 0);
        if (partition->GetDimension() == 2)
          ++failedCount;
      }
    if (failedCount > 0 && VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("\nMesh failed for %d domains\n", failedCount);
    // Adds 1 for each call that found failed domains, however many there were. Partitions of other
    // dimensions are emptied above but not counted.
    if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
      stats->SumColumnAttrValue("SURFACE_CRITICAL", 4, "NbRattrap", failedCount > 0 ? 1 : 0, "SUM", "", 1);
  };

  VyrQelStListOfPartitions setAside(10);
  HRESULT cleaned = S_OK;
  int iterations = 0;
  for (int it = 0;; ++it)
  {
    if (it <= kLastNodeIteration)
    {
      VyrQelStListOfPartitions toRemesh(10);
      for (int e = 0; e < count; ++e)
      {
        VyrQelElement* element = elements[e];
        if (!element)
          continue;
        for (int n = 0; n < element->GetNumberOfNodes(); ++n)
        {
          VyrQelStNode* node = _studio->FindStNode(static_cast<void*>(element->GetNode(n)));
          VyrIQelStPartition* partition = node ? node->GetPartition() : nullptr;
          if (!partition)
            continue;
          // A partition with an active spec is not remeshed, though the size is still imposed at
          // its node.
          if (!partition->GetActiveSpec())
            toRemesh.Add(partition);
          if (auto* point = dynamic_cast<VyrQel2DPointOnSupport*>(node->GetPosition()))
            map->SetSizeOnPoint(point, localSize, -1.0);
          VyrQelStListOfObjects linked;
          node->GetLinkedNodes(linked);
          for (VyrQelStObject* other : linked)
          {
            VyrIQelStPartition* otherPartition = other ? other->GetPartition() : nullptr;
            // Partitions of another dimension that share the node are remeshed with it, such as
            // the faces along a curve; linked ones of the same dimension are not added here.
            if (otherPartition && !otherPartition->GetActiveSpec() &&
                otherPartition->GetDimension() != partition->GetDimension())
              toRemesh.Add(otherPartition);
          }
        }
      }
      toRemesh.RemoveDuplicates();
      // The surface partitions of the last node iteration are remembered, because the later
      // iterations empty and remesh just these.
      if (it == kLastNodeIteration)
        for (VyrIQelStPartition* partition : toRemesh)
          if (partition && partition->GetDimension() == 2)
            setAside.Add(partition);
      for (VyrIQelStPartition* partition : toRemesh)
        if (partition)
          partition->Empty(0);
    }
    else
    {
      for (VyrIQelStPartition* partition : setAside)
        if (partition)
          partition->Empty(0);
      // The halving starts over for the default spec. With a mesh size of 10 and a minimum of 1,
      // the node iterations use 5, 2.5, 1.25 and 1, and the remaining three use 5, 2.5 and 1.25.
      if (it == kLastNodeIteration + 1)
        localSize = meshSize * 0.5;
      defaultSpec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &localSize);
    }

    specs->UpdateMesh(_meshPart, 0);
    emptyFailed();
    _studio->Export(0);
    ++iterations;

    localSize = std::max(localSize * 0.5, minSize);
    // The remesh has replaced elements that the old array points to, so it is dropped and the
    // search starts afresh.
    delete[] elements;
    elements = nullptr;
    count = 0;
    cleaned = CleanInterferences(tolerance, count, elements, kRemeshPasses, kRemeshGroupSize);
    if (!(it + 1 < kMaxIterations && SUCCEEDED(cleaned) && count > 0 && elements))
      break;
  }
  if (VyrQelStatsTraces* stats = VyrQelTraceServices::_Stats; stats && stats->IsActive())
  {
    stats->AddColumnAttrValue("REMESH_INTERFERENCES", 1, "NbIter", iterations, "AVERAGE", "", 1, true);
    stats->AddColumnAttrValue("REMESH_INTERFERENCES", 2, "RemainingInter", count, "SUM", "", 1, true);
  }

  HRESULT result = cleaned;
  if (SUCCEEDED(cleaned))
  {
    VyrQelStListOfPartitions unmeshed(10);
    _studio->GetUnMeshed(unmeshed);
    // Set as soon as a partition is found unmeshed, whether or not the remesh below succeeds.
    if (unmeshed.GetNumberOf() > 0)
      remeshed = 1;
    result = ReMeshFailedDomains(0);
    emptyFailed();
  }
  // There is no return between the change of the size map and this point, so the mesh size and the
  // map are put back even after a failed cleaning. A return added in between would leave the
  // studio with the reduced sizes.
  double restored = meshSize;
  defaultSpec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &restored);
  _studio->SetSizeMap(kept.Get());
  _studio->Export(1);
  return result;
}
