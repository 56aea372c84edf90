#include "VyrQelTopologyServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopStudioServices.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace
{
// The print channel while the topology prints, else null.
VyrTrace* TopologyPrint() { return VyrQelTopPrint::Get() ? VyrQelTraceServices::_Print : nullptr; }

// The count of the elements found in a partition, and the line under it.
void PrintCount(int count, const VyrIQelStPartition* partition)
{
  if (VyrTrace* print = TopologyPrint())
  {
    print->TraPrint(" | %d Bad Elements found in partition: %d    \n", count,
                    static_cast<int>(partition->GetTag()));
    print->TraPrint(" |------------------------------------------ \n");
  }
}

// The elements of one face partition that lie in the thin areas of its domain go to the result;
// the partition's work list is emptied for the next one.
HRESULT FlushPartition(VyrQelTopStudioServices& studio, VyrQelTopAreaManagerSimplification& areas,
                       VyrIQelStPartition* partition, VyrQelStListOfObjects& work, VyrQelStListOfObjects& result)
{
  PrintCount(studio.ListSize(work), partition);
  VYR_TRY(areas.GetListOfBadHeightElements(partition, work, result));
  studio.ResetList(work);
  return S_OK;
}
}  // namespace

HRESULT VyrQelTopologyServices::GetListOfBadHeightElements(VyrIQelTopology* topology, int,
                                                           VyrQelStListOfObjects& work,
                                                           VyrQelStListOfObjects& result)
{
  VyrQelTopStudioServices& studioServices = *VyrQelTopStudioServices::Get();
  studioServices.ResetList(work);
  studioServices.ResetList(result);
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  if (!manager || !algorithms)
    return VYR_FAIL("no topology, or one without manager or algorithms");
  VyrIQelStPartitionManager* partitions = nullptr;
  if (FAILED(
          topology->QueryInterface(IID_VyrIQelStPartitionManager, reinterpret_cast<void**>(&partitions))) ||
      !partitions)
    return VYR_FAIL("the topology answers no partition manager");
  VyrIQelStudio* studio = partitions->GetStudio();
  partitions->Release();
  if (!studio)
    return VYR_FAIL("the topology's partition manager has no studio");

  // The studio's elements below the minimum height; the worst height of each partition is kept in
  // one slot a partition, so the array is never smaller than the studio's partitions.
  VyrQelStListOfPartitions small(10);
  std::vector<VyrQelStObject*> bad;
  const std::size_t slots =
      std::max<std::size_t>({studio->GetNumberOf(VyrQelStTypeNode),
                             studio->GetNumberOfPartitions(0) + studio->GetNumberOfPartitions(1) +
                                 studio->GetNumberOfPartitions(2) + studio->GetNumberOfPartitions(3),
                             std::size_t{1}});
  std::vector<double> heights(slots, 0.0);
  VYR_TRY(studioServices.BadHeightElements(studio, small, bad, heights.data()));
  if (bad.empty())
    return S_OK;

  // The thin areas alone, without any step of the simplification.
  VyrQelTopAreaManagerSimplification areas(algorithms);
  VyrQelListOfTopologicalObject excluded(1);
  VYR_TRY(areas.Initialize());
  VYR_TRY(areas.Simplify(&excluded, 1));

  if (VyrTrace* print = TopologyPrint())
  {
    print->TraPrint("\n |---------------------------------------- \n");
    print->TraPrint(" |    Dump Bad Elements in ThinArea         \n");
    print->TraPrint(" |----------------------------------------- \n");
  }
  // The elements come partition after partition: each run of one face partition is classified
  // against the thin areas of its domain.
  VyrIQelStPartition* current = nullptr;
  for (VyrQelStObject* element : bad)
  {
    VyrIQelStPartition* partition = studioServices.GetPartition(element);
    if (!partition || partition->GetDimension() != 2)
      continue;
    if (current && partition != current)
      VYR_TRY(FlushPartition(studioServices, areas, current, work, result));
    current = partition;
    studioServices.AddToList(work, element);
  }
  if (current)
  {
    VYR_TRY(areas.GetListOfBadHeightElements(current, work, result));
    PrintCount(studioServices.ListSize(work), current);
  }
  return S_OK;
}

bool VyrQelTopologyServices::IsEligibleForWasher(const VyrQelGeometricFeature* feature,
                                                 const VyrIQelStPartition* partition, int flag)
{
  constexpr double kRadianToDegree = 57.29577951308232;
  constexpr double kFoldLimit = 80.0;  // degrees between the faces of a hole's edge
  if (!feature || !partition || feature->GetVariant() == 1)
    return false;
  if (flag < 1)
    return true;
  auto* hole = dynamic_cast<VyrQelTopContour*>(partition->IsInTopologicalHole());
  if (!hole)
    return true;
  if (!hole->GetTopManager() || hole->GetNumberOfComponents() == 0)
    return false;
  // A hole whose every edge is folded sharply between its faces (a flanged hole) takes no washer.
  for (int i = 0; i < hole->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = hole->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (edge && edge->GetAngleBetweenFaces() * kRadianToDegree <= kFoldLimit)
      return true;
  }
  if (VyrTrace* print = TopologyPrint())
    print->TraPrint("\nVyrQelTopologyServices::IsEligibleForWasher: support %u invalid for washer \n",
                    partition->GetTag());
  return false;
}
