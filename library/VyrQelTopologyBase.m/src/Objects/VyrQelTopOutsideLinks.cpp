#include "VyrQelTopOutsideLinks.h"

#include "VyrIQelCompositeDataInfo.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTop2DHoleProperties.h"
#include "VyrQelTopFaceContour.h"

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

bool IsFrozen(VyrIQelStPartition* partition) { return partition && partition->IsFrozen() > 0; }

int MeshState(VyrIQelStPartition* partition) { return partition ? partition->GetMeshState() : 0; }

VyrBaseUnknown* ActiveOwnSpec(VyrIQelStPartition* partition, VyrIQelStSpec*& spec)
{
  spec = partition ? partition->GetActiveSpec() : nullptr;
  if (spec && spec->IsVolatile())
    spec = nullptr;
  return spec ? spec->GetImpl() : nullptr;
}

void Add(VyrQelStListOfPartitions& partitions, VyrIQelStPartition* partition) { partitions.Add(partition); }
void Clear(VyrQelStListOfPartitions& partitions) { partitions.RemoveAll(); }
void RemoveDuplicates(VyrQelStListOfPartitions& partitions) { partitions.RemoveDuplicates(); }

bool IsCompositeData(VyrBaseUnknown* component)
{
  VyrIQelCompositeDataInfo* composite = nullptr;
  if (!component ||
      FAILED(component->QueryInterface(VyrIQelCompositeDataInfo::ClassId(), reinterpret_cast<void**>(&composite))) ||
      !composite)
    return false;
  const bool isComposite = composite->IsCompositeData();
  composite->Release();
  return isComposite;
}

bool SourceFlag(const VyrQelMsbMeshabilityMgr* meshability) { return meshability && meshability->GetSourceFlag(); }

bool IsActiveSourceEdge(const VyrQelMsbMeshabilityMgr* meshability, const VyrQelTopEdge* edge)
{
  return meshability && meshability->IsActiveSourceEdge(edge, 0);
}

bool BoundsIncompatibleInterface(const VyrQelMsbMeshabilityMgr* meshability, const VyrQelTopEdge* edge)
{
  return meshability && meshability->BoundsIncompatibleInterface(edge);
}

unsigned char Apply3DHoleFeature(const VyrQelMsbMeshabilityMgr* meshability, VyrQelTopSkin& skin)
{
  return meshability ? meshability->Apply3DHoleFeature(skin) : 1;
}
}  // namespace VyrQelTopOutside

void VyrQelTopHolePropertiesDeleter::operator()(VyrQelTop2DHoleProperties* properties) const { delete properties; }
