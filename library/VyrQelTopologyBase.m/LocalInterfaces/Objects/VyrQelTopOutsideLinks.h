// What the data model asks of the modules beside it: the studio's partitions and specs, the mesh
// part's composite data, the meshability analysis of the volumes and the analysis of 2D holes. Only
// VyrQelTopOutsideLinks.cpp sees their classes; every function takes a null object as "none".
#pragma once

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelStPartitionManager;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelTopMeshability;
class VyrQelStListOfPartitions;
class VyrQelTopEdge;
class VyrQelTopSkin;

#include "VyrResult.h"

namespace VyrQelTopOutside
{
// -- Studio ---------------------------------------------------------------------------------------
// The partition manager: one reference taken or given back.
void Hold(VyrIQelStPartitionManager* partitionManager);
void Release(VyrIQelStPartitionManager* partitionManager);
// S_FALSE without partition manager.
HRESULT Invalidate(VyrIQelStPartitionManager* partitionManager);
VyrIQelStudio* StudioOf(VyrIQelStPartitionManager* partitionManager);
VyrIQelStPartition* PartitionOf(VyrIQelStPartitionManager* partitionManager, unsigned tag);

bool IsFrozen(VyrIQelStPartition* partition);
// 0 without partition, else the partition's mesh state (1: not meshed).
int MeshState(VyrIQelStPartition* partition);
// The active spec of the partition when it is not volatile (null otherwise), and its implementation.
VyrBaseUnknown* ActiveOwnSpec(VyrIQelStPartition* partition, VyrIQelStSpec*& spec);

void Add(VyrQelStListOfPartitions& partitions, VyrIQelStPartition* partition);
void Clear(VyrQelStListOfPartitions& partitions);
void RemoveDuplicates(VyrQelStListOfPartitions& partitions);

// -- Mesh part ------------------------------------------------------------------------------------
// Whether the topology component of a mesh part stands for composite (laminate) data.
bool IsCompositeData(VyrBaseUnknown* component);

// -- Meshability ----------------------------------------------------------------------------------
bool SourceFlag(const VyrQelTopMeshability* meshability);
bool IsActiveSourceEdge(const VyrQelTopMeshability* meshability, const VyrQelTopEdge* edge);
bool BoundsIncompatibleInterface(const VyrQelTopMeshability* meshability, const VyrQelTopEdge* edge);
// 1 without meshability analysis.
unsigned char Apply3DHoleFeature(const VyrQelTopMeshability* meshability, VyrQelTopSkin& skin);
}  // namespace VyrQelTopOutside
