// The base of the structured volume specifications (mapped and midpoint): reads the logical structure
// of the volume from its attributes (the side domains, logical edges and logical vertices, see the
// structured attribute schema), meshes the sides, places the volume nodes and creates the volume
// elements. The concrete classes supply those three steps.
//
// While the volume nodes are placed, studio nodes carry a work value: 30000 for a node already placed
// in a grid, 10000 + s for a node on logical side s not yet placed, 0 when cleared.
#pragma once

#include <vector>

#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"

class VyrQelStructured3DStSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrQelStructured3DStSpec)

public:
  static constexpr std::int64_t kPlacedNodeMark = 30000;
  static constexpr std::int64_t kSideNodeMark = 10000;  // plus the side's index

  VyrQelStructured3DStSpec();
  ~VyrQelStructured3DStSpec() override;

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;

  virtual HRESULT MeshSides() = 0;
  virtual HRESULT BuildVolumeNodes() = 0;
  virtual HRESULT CreateVolumeElements() = 0;

protected:
  HRESULT CollectPartitions();
  HRESULT MarkSideNodes();
  HRESULT ClearSideNodeMarks();
  void FreezeSideEdges(VyrQelStListOfPartitions& edges);
  void UnfreezePartitions(VyrQelStListOfPartitions& partitions);
  void ReleaseArrays();

  VyrIQelStPartition* _VolumePartition = nullptr;  // not owned; set by UpdateMesh
  VyrQelStListOfPartitions _SidePartitions{10};    // "Partitions2D", side after side
  VyrQelStListOfPartitions _EdgePartitions{10};    // "Partitions1D", logical edge after logical edge
  VyrQelStListOfPartitions _VertexPartitions{10};  // "Partitions0D"
  VyrQelStListOfPartitions _DomainCorners{10};     // "DomainCorners", domain after domain
  int _NumLogicalSides = 0;
  int _NumLogicalEdges = 0;
  int _NumLogicalVertices = 0;
  double _MeshSize = -1.0;
  std::vector<int> _DomainsPerSide;       // "NumDomainsPerLogicalSide"
  std::vector<int> _EdgesPerLogicalEdge;  // "NumEdgesPerLogicalEdge"
  // The volume partition, its 2D fathers, then their 1D fathers (an edge of two sides twice).
  VyrQelStListOfPartitions _AllPartitions{10};
  std::vector<int> _SideStart;  // index in the side partitions of each side's first domain
  std::vector<int> _EdgeStart;  // index in the edge partitions of each logical edge's first partition
};
