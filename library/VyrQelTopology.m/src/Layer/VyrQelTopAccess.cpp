// The edge partitions of a studio that may capture existing meshes, grouped into chains along the
// topology's external edges.
#include "VyrQelTopAccess.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopCaptureServices.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopPartitionUpdates.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologicalObject.h"

#include <new>

namespace
{
constexpr int kListStep = 10;
}  // namespace

VyrQelTopAccess::VyrQelTopAccess() = default;

VyrQelTopAccess::~VyrQelTopAccess() = default;

// Turns the candidate partitions into topology edges, groups those into wires and builds one
// partition list per wire. On success the caller owns the array and the lists in it. S_OK with a
// count of 0 and null lists means there was nothing to group.
long VyrQelTopAccess::ComputeSupportPartitions(VyrIQelStudio* studio, int dimension, int& count,
                                               VyrQelStListOfPartitions**& lists)
{
  count = 0;
  lists = nullptr;
  if (!studio)
    return E_UNEXPECTED;
  VyrIQelStPartitionManager* manager = studio->GetPartitionManager();
  auto* topologyManager = manager ? dynamic_cast<VyrQelTopPartitionUpdates*>(manager->GetImpl()) : nullptr;
  if (!manager)
    return VYR_FAIL("the studio has no partition manager");
  // The partitions are brought up to date before the candidates are read from them.
  if (topologyManager)
  {
    const HRESULT updated = topologyManager->Update();
    if (FAILED(updated))
      return updated;
  }

  VyrQelStListOfPartitions candidates(kListStep);
  VyrQelTopCaptureServices* capture = VyrQelTopCaptureServices::Get();
  if (!capture)
    return VYR_FAIL("there are no capture services");
  const HRESULT found = capture->GetCandidatePartitions(studio, candidates, dimension);
  if (FAILED(found))
    return found;
  if (candidates.GetNumberOf() == 0)
    return S_OK;

  // Both bits must be set: an edge that is active but internal, or external but inactive, is left
  // out.
  constexpr int kActiveExternal = static_cast<int>(VyrQelTopStatus::Active) | static_cast<int>(VyrQelTopStatus::External);
  VyrQelListOfTopologicalObject edges(0);
  for (VyrIQelStPartition* partition : candidates)
  {
    auto* object = partition ? dynamic_cast<VyrQelTopologicalObject*>(partition->GetBase()) : nullptr;
    if (object && (object->GetStatus() & kActiveExternal) == kActiveExternal)
      edges.Append(object);
  }
  // The first edge supplies the manager for the whole group. With no edge kept, it stays null and
  // the method ends with S_OK.
  VyrQelTopManager* topology = edges.Size() > 0 ? edges.GetAt(0)->GetTopManager() : nullptr;
  if (!topology)
    return S_OK;
  // A volume support or a topology without external contours has no free boundary to follow, so
  // the chains continue along the straightest edge instead.
  const short mode = topology->GetSupportDimension() == 3 || topology->GetNumberOfExternalContours() <= 0
                         ? VyrQelTopManagerAlgorithmsServices::FollowStraightest
                         : VyrQelTopManagerAlgorithmsServices::FollowFreeEdges;
  VyrQelArrayOfPtr wires;
  const HRESULT grouped = VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(edges, wires, mode, 0);
  // The wire array is indexed from 1 to Size() inclusive, unlike the edges inside a wire, which
  // start at 0. The wires belong to this method, so the exits after grouping have to release them.
  auto deleteWires = [&wires](int from) {
    for (int i = from; i <= wires.Size(); ++i)
      delete static_cast<VyrQelTopWire*>(wires[i]);
  };
  if (FAILED(grouped))
  {
    deleteWires(1);
    return grouped;
  }
  if (wires.Size() == 0)
    return grouped;
  if (!topologyManager)
  {
    deleteWires(1);
    return VYR_FAIL("the partition manager is not the topology's");
  }

  // The trailing parentheses set all the entries to null, and the array is sized for one list per
  // wire.
  lists = new (std::nothrow) VyrQelStListOfPartitions*[wires.Size()]();
  if (!lists)
  {
    deleteWires(1);
    return E_OUTOFMEMORY;
  }
  for (int w = 1; w <= wires.Size(); ++w)
  {
    auto* wire = static_cast<VyrQelTopWire*>(wires[w]);
    auto* list = new (std::nothrow) VyrQelStListOfPartitions(kListStep);
    if (list && wire)
    {
      for (int e = 0; e < wire->GetNbEdge(); ++e)
        if (VyrQelTopEdge* edge = wire->GetEdge(e, nullptr))
          if (VyrIQelStPartition* partition = topologyManager->CreatePartition1D(edge))
            list->Add(partition);
      // The count advances only when a list is stored, so entries 0 to count - 1 are filled
      // without gaps.
      lists[count++] = list;
    }
    else
      delete list;
    // Each wire is freed as soon as its list is done; the lists keep partitions, not wires.
    delete wire;
  }
  return S_OK;
}
