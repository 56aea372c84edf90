#include "VyrQelTopOutsideLinks.h"

#include "VyrQelTopFaceContour.h"

// The studio's partitions, the composite data of a mesh part, the meshability analysis and the
// analysis of 2D holes are not part of the library yet: nothing can hand one to the data model, so
// every object below is null in practice and each call answers "none".

namespace VyrQelTopOutside
{
void Hold(VyrIQelStPartitionManager* partitionManager)
{
  if (partitionManager)
    VYR_NOT_YET("partitions of the studio");
}

void Release(VyrIQelStPartitionManager* partitionManager)
{
  if (partitionManager)
    VYR_NOT_YET("partitions of the studio");
}

HRESULT Invalidate(VyrIQelStPartitionManager* partitionManager)
{
  return partitionManager ? VYR_NOT_YET("partitions of the studio") : S_FALSE;
}

VyrIQelStudio* StudioOf(VyrIQelStPartitionManager* partitionManager)
{
  if (partitionManager)
    VYR_NOT_YET("partitions of the studio");
  return nullptr;
}

VyrIQelStPartition* PartitionOf(VyrIQelStPartitionManager* partitionManager, unsigned)
{
  if (partitionManager)
    VYR_NOT_YET("partitions of the studio");
  return nullptr;
}

bool IsFrozen(VyrIQelStPartition* partition)
{
  if (partition)
    VYR_NOT_YET("partitions of the studio");
  return false;
}

int MeshState(VyrIQelStPartition* partition)
{
  if (partition)
    VYR_NOT_YET("partitions of the studio");
  return 0;
}

VyrBaseUnknown* ActiveOwnSpec(VyrIQelStPartition* partition, VyrIQelStSpec*& spec)
{
  spec = nullptr;
  if (partition)
    VYR_NOT_YET("specs of the studio");
  return nullptr;
}

void Add(VyrQelStListOfPartitions&, VyrIQelStPartition*) { VYR_NOT_YET("lists of studio partitions"); }
void Clear(VyrQelStListOfPartitions&) { VYR_NOT_YET("lists of studio partitions"); }
void RemoveDuplicates(VyrQelStListOfPartitions&) { VYR_NOT_YET("lists of studio partitions"); }

bool IsCompositeData(VyrBaseUnknown* component)
{
  if (component)
    VYR_NOT_YET("composite data of a mesh part");
  return false;
}

bool SourceFlag(const VyrQelMsbMeshabilityMgr* meshability)
{
  if (meshability)
    VYR_NOT_YET("meshability analysis");
  return false;
}

bool IsActiveSourceEdge(const VyrQelMsbMeshabilityMgr* meshability, const VyrQelTopEdge*)
{
  if (meshability)
    VYR_NOT_YET("meshability analysis");
  return false;
}

bool BoundsIncompatibleInterface(const VyrQelMsbMeshabilityMgr* meshability, const VyrQelTopEdge*)
{
  if (meshability)
    VYR_NOT_YET("meshability analysis");
  return false;
}

unsigned char Apply3DHoleFeature(const VyrQelMsbMeshabilityMgr* meshability, VyrQelTopSkin&)
{
  if (meshability)
    VYR_NOT_YET("meshability analysis");
  return 1;
}
}  // namespace VyrQelTopOutside

void VyrQelTopHolePropertiesDeleter::operator()(VyrQelTop2DHoleProperties* properties) const
{
  if (properties)
    VYR_NOT_YET("analysis of 2D holes");
}
