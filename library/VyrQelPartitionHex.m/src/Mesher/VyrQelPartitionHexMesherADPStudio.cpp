// The studio around volume meshing: the order settings of the part, the studio sizes, the sizes
// and criteria of the free regions' triangle fronts, idle and local-meshing partitions, the regions
// exported quadratic, and the queries these steps need.
#include "VyrQelPartitionHexMesherADP.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "VyrEQelPHMSweepTechStSpec.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPHMMeshTechStSpec.h"
#include "VyrQelStObject.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"

namespace
{
// Absolute difference up to which two sizes count as equal, so that an unchanged size is not
// written again.
constexpr double kSizeTolerance = 1e-12;
constexpr const char* kDistributionTypes[] = {"VyrQelStudioDistributionSpec", "VyrQelStudioPropagationSpec"};

// The user-distributed partitions, in entry order.
template <class Visit>
void ForEachDistributed(const VyrQelHashPTab& table, Visit&& visit)
{
  for (int i = 0; i < table.Size(); ++i)
    if (auto* partition = static_cast<VyrIQelStPartition*>(table.Get(i)))
      visit(partition);
}

// The value starts at 0, so a specification that leaves it unwritten reads as 0, which the
// callers' tests for "not above 0" turn into a default. `read` is overwritten by each call and
// must be tested before the next one.
double ReadDouble(VyrIQelStSpec* spec, const char* name, HRESULT& read)
{
  double value = 0.0;
  read = spec->GetLocalSpecification(name, 1, &value);
  return value;
}

void WriteDouble(VyrIQelStSpec* spec, const char* name, double value)
{
  spec->SetLocalSpecification(name, 1, &value);
}
}  // namespace

// Reads both settings before changing a member, so a failure leaves the previous orders in place.
HRESULT VyrQelPartitionHexMesherADP::SetBasicSpecs(bool resetFailureCounters)
{
  if (!_meshPart)
    return E_UNEXPECTED;
  VyrBaseUnknown* component = _meshPart->GetComponent("Mesh");
  VyrIQelMesherParameterAccess_var access(component);
  if (!component || !access)
    return E_UNEXPECTED;
  int order = 0;
  // An unreadable order becomes 0 and so takes the same branch as a quadratic part.
  if (FAILED(access->GetGlobalSpecification(_meshPart, "ElementOrder", order)))
    order = 0;
  int nonHex = 0;
  if (FAILED(_meshPart->GetParameter("Mesh", "NonHexShapeAndOrder", nonHex)))
    return VYR_FAIL("the mesh part has no non-hexahedral shape and order");
  // Only an order of exactly 1 looks at `nonHex`: 1 gives 2, 2 gives 1, and anything above 2 gives
  // 3. A value of 0 or less keeps the `_NonHexShapeAndOrder` that was there before.
  if (order == 1)
  {
    _ElementOrder = 1;
    if (nonHex == 1)
      _NonHexShapeAndOrder = 2;
    else if (nonHex == 2)
      _NonHexShapeAndOrder = 1;
    else if (nonHex > 2)
      _NonHexShapeAndOrder = 3;
  }
  else
  {
    // Every other order sets both members to 2, whatever `nonHex` was.
    _ElementOrder = 2;
    _NonHexShapeAndOrder = 2;
  }
  if (resetFailureCounters)
    for (const char* counter : {"NbSurfFailures", "NbSweepFailures", "NbStructuredFailures", "NbFreeFailures",
                                "NbTieFailures"})
      _meshPart->SetParameter("Mesh", counter, 0);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::AssignSpecificAttributesToSpecs(bool act)
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!act || !specs)
    return S_OK;
  VyrQelList<VyrIQelStSpec> discs;
  specs->GetSpecs(discs, "VyrQelStudioDiscSpecObj");
  const int off = 0;
  for (VyrIQelStSpec* disc : discs)
  {
    if (!disc)
      continue;
    // The tag is set to 0 while the two settings are written and then put back, so the spec ends
    // with the tag it had. Keep both writes between the two SetInternalTag calls.
    const unsigned int tag = disc->GetInternalTag();
    disc->SetInternalTag(0);
    disc->SetLocalSpecification("Allow4Elem8PtPattern", 1, &off);
    disc->SetLocalSpecification("CheckMeshQuality", 1, &off);
    disc->SetInternalTag(tag);
  }
  return S_OK;
}

// Compares each size with the studio's own and writes only those that differ. The mesh size also
// goes to the default spec, while the two limits go to the studio alone. A missing studio, manager
// or default spec is not an error.
HRESULT VyrQelPartitionHexMesherADP::SetMeshSizesSpec(double size, double minSize, double maxSize)
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  VyrIQelStSpec* sizeSpec = specs ? specs->GetDefaultSpec() : nullptr;
  if (!sizeSpec)
    return S_OK;
  if (std::fabs(_studio->GetMeshSize() - size) > kSizeTolerance)
  {
    WriteDouble(sizeSpec, "MeshSize", size);
    _studio->SetMeshSize(size);
  }
  if (std::fabs(_studio->GetMinMeshSize(1) - minSize) > kSizeTolerance)
    _studio->SetMinMeshSize(minSize);
  if (std::fabs(_studio->GetMaxMeshSize(1) - maxSize) > kSizeTolerance)
    _studio->SetMaxMeshSize(maxSize);
  return S_OK;
}

// Derives the front's sizes from the global spec, gives them to both the front spec and the
// studio, then rebuilds the criteria from them. Only an unreadable mesh size stops it; the other
// values fall back to what the tests below make of 0.
HRESULT VyrQelPartitionHexMesherADP::SetAdvFrontTriLocalSpecs(VyrIQelStSpec* globalSpec, VyrIQelStSpec* frontSpec)
{
  if (!globalSpec || !frontSpec || !_studio)
    return E_UNEXPECTED;
  HRESULT read = S_OK;
  const double size = ReadDouble(globalSpec, "MeshSize", read);
  if (FAILED(read))
    return read;
  WriteDouble(frontSpec, "MeshSize", size);
  double minSize = ReadDouble(globalSpec, "MinSize", read);
  // The minimum is capped before the default is applied. With size 10, a minimum of 8 becomes 6, 3
  // stays 3, and 0 becomes 1.
  if (minSize > 0.6 * size)
    minSize = 0.6 * size;
  if (minSize <= 0.0)
    minSize = 0.1 * size;
  WriteDouble(frontSpec, "MinSize", minSize);
  double maxSize = ReadDouble(globalSpec, "MaxSize", read);
  // No usable maximum means twice the size: 20 for a size of 10.
  if (maxSize <= 0.0)
    maxSize = 2.0 * size;
  WriteDouble(frontSpec, "MaxSize", maxSize);
  WriteDouble(frontSpec, "ProSag", ReadDouble(globalSpec, "ProSag", read));
  // The studio receives the corrected values, the same ones that fill the length rows of the
  // criteria.
  _studio->SetMeshSizes(size, minSize, maxSize);

  if (VyrIQelCriteriaSet* criteria = _studio->GetCriteriaSet())
  {
    criteria->Reset();
    // For a positive size this is 0.95 of it, so 9.5 for a size of 10.
    const double minLength = std::fmin(0.95 * size, size);
    struct Row
    {
      const char* criterion;
      const char* element;
      double first;
      double second;
      double value;
    };
    // With size 10, minimum 1 and maximum 20, the MinLength rows hold 1, 1.02 and 9.5, and the
    // MaxLength rows hold 20, 18 and 10.5. The angle, shape and aspect rows do not depend on the
    // size.
    const Row rows[] = {
        {"MinAngle", "QD4", 45.0, 55.0, 85.0},
        {"MinAngle", "TR3", 19.0, 20.0, 57.0},
        {"MaxAngle", "QD4", 135.0, 125.0, 95.0},
        {"MaxAngle", "TR3", 135.0, 125.0, 63.0},
        {"MinLength", "QD4", minSize, 1.02 * minSize, minLength},
        {"MinLength", "TR3", minSize, 1.02 * minSize, minLength},
        {"MaxLength", "QD4", maxSize, 0.9 * maxSize, 1.05 * size},
        {"MaxLength", "TR3", maxSize, 0.9 * maxSize, 1.05 * size},
        {"ShapeFactor", "TR3", 0.001, 0.001, 0.9},
        {"AspectRatio", "TR3", 10.0, 10.0, 1.5},
    };
    for (const Row& row : rows)
      VyrQelCriteriaSetServicesPrivate::AddCriterion(
          criteria, VyrQelCriterionServices::GetCriterion(row.criterion),
          VyrQelConnectivityServices::GetConnectivity(row.element), row.first, row.second, &row.value, nullptr,
          &row.value, nullptr);
    // Has to follow the loop, because the geometry set is built from the criteria just filled in.
    if (VyrIQelCriteriaSet* old = _studio->GetCriteriaSetForGeometry())
    {
      // The services build a new set: it takes the studio's place, the old one is not filled in.
      old->Reset();
      VyrIQelCriteriaSet* geometry = nullptr;
      VyrQelStServices::BuildCriteriaSetForGeometry(criteria, geometry);
      if (geometry)
      {
        _studio->SetCriteriaSetForGeometry(geometry);
        geometry->Release();
      }
    }
  }
  // Independent of the rows above: this set is built from the name of an operator. As with the
  // geometry set, it is replaced only if the studio already has one, and the local reference is
  // released after the hand-over.
  if (VyrIQelCriteriaSet* old = _studio->GetCriteriaSetForShape())
  {
    old->Reset();
    VyrIQelCriteriaSet* shape = nullptr;
    VyrQelStServices::BuildCriteriaSet("VyrQelStOperSplitQuadFree", shape, 0);
    if (shape)
    {
      _studio->SetCriteriaSetForShape(shape);
      shape->Release();
    }
  }
  return S_OK;
}

// Takes effect only during local meshing, and only if user distributions were recorded. It reads
// the partitions from the specs rather than from `_DistributionPartitions`, which serves here just
// as a quick test.
HRESULT VyrQelPartitionHexMesherADP::SetIdlePartitions()
{
  if (!_studio)
    return E_UNEXPECTED;
  if (_DistributionPartitions.Size() == 0)
    return S_OK;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return E_UNEXPECTED;
  if (!specs->LocalMeshing())
    return S_OK;
  for (const char* type : kDistributionTypes)
  {
    VyrQelStListOfPartitions partitions;
    specs->GetPartitionsFromSpecType(type, partitions);
    for (VyrIQelStPartition* partition : partitions)
    {
      if (!partition)
        continue;
      // A distribution outside the local meshing partitions goes idle without further tests.
      if (!specs->IsInLocalMeshingPartitions(partition))
      {
        partition->SetIdle(1);
        continue;
      }
      unsigned int count = 0;
      // One inside them goes idle as well as soon as a son already holds two-dimensional elements.
      // The null test on `sons` covers a partition that returns no array.
      VyrIQelStPartition** sons = partition->GetSons(count);
      for (unsigned int i = 0; sons && i < count; ++i)
        if (sons[i] && sons[i]->GetNumberOf(2) > 0)
        {
          partition->SetIdle(1);
          break;
        }
    }
  }
  return S_OK;
}

// Puts idle the distributed partitions that lie outside the given regions and reports them in
// `idled`. An empty region list gives S_FALSE, which still passes a SUCCEEDED test.
HRESULT VyrQelPartitionHexMesherADP::SetIdlePartitions(VyrQelArrayOfPtr& regions, VyrQelStListOfPartitions& idled) const
{
  if (!_studio)
    return E_UNEXPECTED;
  if (regions.Size() == 0)
    return S_FALSE;
  if (_DistributionPartitions.Size() == 0)
    return S_OK;
  ForEachDistributed(_DistributionPartitions, [&](VyrIQelStPartition* partition) {
    // Partitions that were idle already are left out, so `idled` names just those whose state this
    // call changed.
    if (partition->IsIdle())
      return;
    for (int i = 1; i <= regions.Size(); ++i)
    {
      auto* region = static_cast<VyrQelTopologicalObject*>(regions[i]);
      VyrIQelStPartition* owner = region ? _studio->GetPartition(region->GetTag()) : nullptr;
      // A single listed region that the partition does not descend from is enough to put it idle.
      // A region without a partition in the studio decides nothing.
      if (owner && !partition->IsADescendant(owner))
      {
        partition->SetIdle(1);
        idled.Add(partition);
      }
    }
  });
  return S_OK;
}

// The same test against one region that is already a partition, so no lookup by tag is needed; a
// null region is an error here.
HRESULT VyrQelPartitionHexMesherADP::SetIdlePartitions(VyrIQelStPartition* region, VyrQelStListOfPartitions& idled) const
{
  if (!_studio || !region)
    return E_UNEXPECTED;
  ForEachDistributed(_DistributionPartitions, [&](VyrIQelStPartition* partition) {
    if (!partition->IsIdle() && !partition->IsADescendant(region))
    {
      partition->SetIdle(1);
      idled.Add(partition);
    }
  });
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::SetLocalMeshingSpecs(VyrQelArrayOfPtr& objects)
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs || objects.Size() == 0)
    return S_OK;
  VyrQelStListOfPartitions partitions;
  for (int i = 1; i <= objects.Size(); ++i)
  {
    auto* object = static_cast<VyrQelTopologicalObject*>(objects[i]);
    // Each object is resolved through its own topology manager, and one that leads to no partition
    // is skipped.
    VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
    if (VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(object->GetTag()) : nullptr)
      partitions.Add(partition);
  }
  // The mode and the list belong together: SetIdlePartitions first asks whether local meshing is
  // on and then tests membership in this list.
  specs->SetLocalMeshing(1);
  specs->SetLocalMeshingPartitions(partitions);
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::SetLocalMeshingSpecs(VyrIQelStPartition* partition)
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs || !partition)
    return S_OK;
  VyrQelStListOfPartitions partitions;
  partitions.Add(partition);
  specs->SetLocalMeshing(1);
  specs->SetLocalMeshingPartitions(partitions);
  return S_OK;
}

// Sorts the active, meshed regions into two lists by the order they are exported in. Regions that
// are not meshed appear in neither, and the first failed addition ends the walk with the lists
// partly filled.
HRESULT VyrQelPartitionHexMesherADP::GetRegionsByMeshOrder(VyrQelStListOfPartitions& linear,
                                                           VyrQelStListOfPartitions& quadratic)
{
  VyrQelTopManager* manager = _topology ? _topology->GetTopologyManager() : nullptr;
  if (!manager || !_studio)
    return E_UNEXPECTED;
  HRESULT result = S_OK;
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
  {
    if (!region->IsActive())
      continue;
    VyrIQelStPartition* partition = _studio->GetPartition(region->GetTag());
    if (!partition || partition->GetMeshState() != VyrQelStMeshMeshed)
      continue;
    // An element order other than 1 sends every region to `quadratic`. With order 1 and
    // `_NonHexShapeAndOrder` 2, only the free regions go there, so a hexahedral region stays
    // linear beside a quadratic free one. With order 1 and any other value, all are linear.
    bool toQuadratic = _ElementOrder != 1;
    if (_ElementOrder == 1 && _NonHexShapeAndOrder == 2)
      toQuadratic = _FreeRegions.Locate(region) > 0;
    result = toQuadratic ? quadratic.Add(partition) : linear.Add(partition);
    if (FAILED(result))
      return result;
  }
  return result;
}

// Uses only the quadratic half of the sorting and adds to what the studio already holds, without
// clearing it first.
HRESULT VyrQelPartitionHexMesherADP::SetMeshedQuadraticParitions()
{
  if (!_studio)
    return S_OK;
  VyrQelStListOfPartitions linear;
  VyrQelStListOfPartitions quadratic;
  GetRegionsByMeshOrder(linear, quadratic);
  for (VyrIQelStPartition* partition : quadratic)
    if (partition && partition->GetMeshState() == VyrQelStMeshMeshed)
      _studio->AddQuadraticPartition(partition);
  return S_OK;
}

// Applies only to linear hexahedra with quadratic free regions. It judges a region by the mesh it
// holds and not by `_FreeRegions`, so it does not depend on that list being filled.
HRESULT VyrQelPartitionHexMesherADP::SetQuadraticPartitionsLinearOrder()
{
  if (!_meshPart || !_topology || !_studio || _ElementOrder != 1 || _NonHexShapeAndOrder != 2)
    return S_OK;
  VyrQelTopManager* manager = _topology->GetTopologyManager();
  if (!manager)
    return S_OK;
  // The free technique fills a region with tetrahedra and, against the quadrangles of its hexahedral
  // neighbours, pyramids; either may be the region's first element.
  static const VyrIQelConnectivity* const freeElements[] = {
      VyrQelConnectivityServices::GetConnectivity("TE4"), VyrQelConnectivityServices::GetConnectivity("TE10"),
      VyrQelConnectivityServices::GetConnectivity("PY5"), VyrQelConnectivityServices::GetConnectivity("PY13")};
  // Cleared first, so that regions marked by an earlier call do not linger.
  _studio->ClearQuadraticPartitions();
  for (VyrQelTopRegion* region = manager->GetFirstRegion(); region; region = region->GetNext())
  {
    if (!region->IsActive())
      continue;
    VyrIQelStPartition* partition = _studio->GetPartition(region->GetTag());
    if (!partition || partition->GetMeshState() != VyrQelStMeshMeshed)
      continue;
    // Only the first three-dimensional element is examined. A region without one gives a null
    // connectivity and is not added, nor is a region that starts with a hexahedron.
    const VyrQelStObject* element = partition->GetFirst(3);
    const VyrIQelConnectivity* connectivity = element ? element->GetConnectivity() : nullptr;
    if (connectivity && std::find(std::begin(freeElements), std::end(freeElements), connectivity) !=
                            std::end(freeElements))
      _studio->AddQuadraticPartition(partition);
  }
  return S_OK;
}

// Adds to the caller's table without emptying it. A negative answer from Insert is treated as lack
// of memory and stops the search.
HRESULT VyrQelPartitionHexMesherADP::GetRegionsWithUserTech(VyrQelHashPTab& regions) const
{
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  // The table holds topological regions, the keys under which the meshability manager keeps the
  // user techniques; a spec whose picks do not read names no region.
  VyrQelList<VyrIQelStSpec> sweeps;
  specs->GetSpecs(sweeps, "VyrQelStudioPHMSweepTechSpec");
  for (VyrIQelStSpec* spec : sweeps)
  {
    // The cast gives null for an implementation of another class, and such a spec is passed over.
    auto* sweep = spec ? dynamic_cast<VyrEQelPHMSweepTechStSpec*>(spec->GetImpl()) : nullptr;
    VyrQelTopRegion* region = nullptr;
    if (sweep && SUCCEEDED(sweep->GetRegion(region)) && region && regions.Insert(region) < 0)
      return E_OUTOFMEMORY;
  }
  // Unlike a sweep spec, which yields one region, these two kinds can name several, so each is
  // read into a list.
  for (const char* type : {"VyrQelStudioPHMFreeTechSpec", "VyrQelStudioPHMStructureTechSpec"})
  {
    VyrQelList<VyrIQelStSpec> found;
    specs->GetSpecs(found, type);
    for (VyrIQelStSpec* spec : found)
    {
      auto* technique = spec ? dynamic_cast<VyrQelPHMMeshTechStSpec*>(spec->GetImpl()) : nullptr;
      VyrQelListOfTopologicalObject named;
      if (technique)
        technique->GetRegions(named);
      for (VyrQelTopologicalObject* region : named)
        if (region && regions.Insert(region) < 0)
          return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

// A mode above 0 keeps only captures of that mode; 0 or less takes every active one. Results are
// appended to the caller's list.
HRESULT VyrQelPartitionHexMesherADP::GetFaceCapturePartitions(VyrQelStListOfPartitions& partitions, int mode) const
{
  VyrQelStSpecsManager* specs = _studio ? _studio->GetSpecManager() : nullptr;
  if (!specs)
    return S_OK;
  VyrQelList<VyrIQelStSpec> captures;
  specs->GetSpecs(captures, "VyrQelStudioFaceCaptureSpec");
  for (VyrIQelStSpec* capture : captures)
  {
    if (!capture || !capture->IsActive())
      continue;
    if (mode > 0)
    {
      // Starts at 0, so a capture that leaves the mode unwritten matches no positive mode.
      int captureMode = 0;
      capture->GetLocalSpecification("ManualMeshCaptureMode", 1, &captureMode);
      if (captureMode != mode)
        continue;
    }
    VyrQelStListOfPartitions work;
    if (SUCCEEDED(capture->GetPartitions(work)))
      for (VyrIQelStPartition* partition : work)
        partitions.Add(partition);
  }
  return S_OK;
}

HRESULT VyrQelPartitionHexMesherADP::GetDistributionSizeData(VyrQelStListOfPartitions& partitions, double& minSize,
                                                             double& maxSize, double& averageSize)
{
  // -1 marks "nothing measured", and all three results keep it when no partition qualifies.
  minSize = maxSize = averageSize = -1.0;
  double totalLength = 0.0;
  int totalCount = 0;
  bool first = true;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetDimension() != 1 || partition->GetMeshState() != VyrQelStMeshMeshed)
      continue;
    const int count = partition->GetNumberOf(1);
    if (count < 1)
      continue;
    // The length service takes a list, so each partition is measured alone in a list of one.
    VyrQelStListOfPartitions one;
    one.Add(partition);
    double* cumulative = nullptr;
    double length = 0.0;
    const HRESULT measured = VyrQelExtIStPartition1D::ComputeLength(one, cumulative, &length);
    // Freed before the result is tested, so a failed measurement does not leak the array; deleting
    // null is harmless.
    delete[] cumulative;
    if (FAILED(measured))
      continue;
    const double size = count == 1 ? length : length / count;
    // The first size sets both limits, which is why a later one needs testing against the minimum
    // only when it is not above the maximum.
    if (first)
    {
      minSize = maxSize = size;
      first = false;
    }
    else if (size > maxSize)
      maxSize = size;
    else if (size < minSize)
      minSize = size;
    totalLength += length;
    totalCount += count;
  }
  // The average is weighted by elements. An edge of length 10 in 5 elements and one of 12 in 3
  // have sizes 2 and 4, but the average is 22 / 8 = 2.75, not 3.
  if (totalCount > 0)
    averageSize = totalLength / totalCount;
  return S_OK;
}
