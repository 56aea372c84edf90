/*
 * Passes calls on to partition managers, partitions, specifications and the meshability analysis,
 * and gives a fixed answer when the object is null. Callers can thus use these links without
 * testing for a missing object first. No state is kept here, and references are counted only by
 * Hold and Release, which have to be paired by the caller.
 */
#include "VyrQelTopOutsideLinks.h"

#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopMeshability.h"

// The meshability analysis is handed to the data model by the partition hex meshing; without one,
// each of its calls answers "none". The composite data come from the host, through the mesh part's
// "Topology" component.

namespace VyrQelTopOutside
{
void Hold(VyrIQelStPartitionManager* partitionManager)
{
  if (partitionManager)
    partitionManager->AddRef();
}

void Release(VyrIQelStPartitionManager* partitionManager)
{
  if (partitionManager)
    partitionManager->Release();
}

HRESULT Invalidate(VyrIQelStPartitionManager* partitionManager)
{
  // S_FALSE tells a caller that there was no manager to invalidate; it still passes a SUCCEEDED
  // test.
  return partitionManager ? partitionManager->Invalidate() : S_FALSE;
}

VyrIQelStudio* StudioOf(VyrIQelStPartitionManager* partitionManager)
{
  return partitionManager ? partitionManager->GetStudio() : nullptr;
}

VyrIQelStPartition* PartitionOf(VyrIQelStPartitionManager* partitionManager, unsigned tag)
{
  return partitionManager ? partitionManager->GetPartition(tag) : nullptr;
}

// Only a positive answer counts as frozen, so zero and negative values both give false.
bool IsFrozen(VyrIQelStPartition* partition) { return partition && partition->IsFrozen() > 0; }

int MeshState(VyrIQelStPartition* partition) { return partition ? static_cast<int>(partition->GetMeshState()) : 0; }

// The out parameter is always written, and it is null exactly when the result is. A volatile
// specification is treated as none.
VyrBaseUnknown* ActiveOwnSpec(VyrIQelStPartition* partition, VyrIQelStSpec*& spec)
{
  spec = partition ? partition->GetActiveSpec() : nullptr;
  if (spec && spec->IsVolatile())
    spec = nullptr;
  return spec;  // the spec object answers for the class that implements it
}

void Add(VyrQelStListOfPartitions& partitions, VyrIQelStPartition* partition) { partitions.Add(partition); }
void Clear(VyrQelStListOfPartitions& partitions) { partitions.Reset(); }
void RemoveDuplicates(VyrQelStListOfPartitions& partitions) { partitions.RemoveDuplicates(); }

bool IsCompositeData(VyrBaseUnknown* component)
{
  // The handle is tested before use, so a component that yields no such interface answers false.
  VyrIQelCompositeDataInfo_var info(component);
  return info && info->IsCompositeData();
}

bool SourceFlag(const VyrQelTopMeshability* meshability)
{
  return meshability && meshability->ColorActiveSource();
}

bool IsActiveSourceEdge(const VyrQelTopMeshability* meshability, const VyrQelTopEdge* edge)
{
  return meshability && meshability->IsActiveSourceEdge(edge, 0);
}

bool BoundsIncompatibleInterface(const VyrQelTopMeshability* meshability, const VyrQelTopEdge* edge)
{
  return meshability && meshability->BoundsIncompatibleInterface(edge);
}

unsigned char Apply3DHoleFeature(const VyrQelTopMeshability* meshability, VyrQelTopSkin& skin)
{
  // Without an analysis the answer is 1 and not 0, so a nonzero result does not show that one was
  // consulted.
  return meshability ? meshability->Apply3DHoleFeature(skin) : 1;
}
}  // namespace VyrQelTopOutside
