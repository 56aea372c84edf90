// The midpoint volume specification ("VyrQelMidpoint3DSpecObj"): a volume whose logical sides may
// have any number of corners is split into one hexahedral block per logical vertex, meeting at the
// volume's centre. Each side is meshed by the midpoint (or, with four corners, the mapped) face
// specification; the side offsets give the element layers between each side and the centre.
#pragma once

#include <memory>
#include <vector>

#include "VyrQelStructured3DStSpec.h"

class VyrMathVector;
class VyrQelStNode;
class VyrQelStStructuredGrid3D;

class VyrEQelMidpoint3DStSpec : public VyrQelStructured3DStSpec
{
  VYR_DECLARE_CLASS(VyrEQelMidpoint3DStSpec)

public:
  VyrEQelMidpoint3DStSpec();
  ~VyrEQelMidpoint3DStSpec() override;

  HRESULT ComputeState(VyrQelStSpecState& state) override;
  HRESULT ResetComputation() override;
  HRESULT MeshSides() override;
  HRESULT BuildVolumeNodes() override;
  HRESULT CreateVolumeElements() override;

private:
  // Logical topology and sides.
  HRESULT ComputeDefaultSideOffsets();
  HRESULT MeshMidpointSides();
  HRESULT MeshMappedSides();
  HRESULT SideOffset2D(VyrIQelStPartition* domain, const VyrQelStListOfPartitions& loop, const int* starts, int k,
                       int& value);
  HRESULT FindOppositeEdge(int domain, VyrIQelStPartition* edge, VyrIQelStPartition*& opposite, int& count);
  // The logical side at end 0 or 1 of a logical edge, or -1.
  int GetOppositeSide(int edge, int end);
  // The sum of the offsets of the edge's two end faces; -1 when the tables do not give them.
  int GetEdgeElementCount(int edge);
  void ReleaseMidpointArrays();
  // Gives back the work integers that MeshSides set on the volume's partitions.
  void ResetWorkIntegers();

  // Volume nodes.
  HRESULT BuildTopologyTables();
  HRESULT FindEdgeVertices();
  HRESULT FindSideVertices();
  HRESULT FindEdgeSidesAndVertexTriples();
  HRESULT AdjustPrismOffsets();
  HRESULT CollectEdgeNodes();
  HRESULT OrientVertexTriples();
  HRESULT GetEdgeDirection(int edge, int vertex, VyrMathVector& direction);
  HRESULT CreateBlocks();
  HRESULT PlaceBlockEdgeNodes();
  HRESULT PlaceBlockSideNodes();
  HRESULT CreateCentreNode();
  HRESULT CreateSideCentreLines();
  HRESULT CreateEdgeMidplanes();

  std::vector<int> _CornersPerDomain;    // "NumCornersPerDomain"
  std::vector<int> _SideOffsets;         // "SideOffsets3D"
  std::vector<int> _DomainCornerStart;   // index in the domain corners of each domain's first corner
  std::vector<int> _DomainSide;          // the logical side of each side domain
  std::vector<int> _EdgeOfEdgePartition;  // the logical edge of each edge partition
  std::vector<int> _CornersPerSide;
  std::vector<int> _EdgePartitionSides;  // two per edge partition
  std::vector<int> _VertexEdges;         // three per logical vertex: entry j gives block axis j
  std::vector<int> _VertexSides;         // three per logical vertex: between vertex edges j and j + 1
  std::vector<int> _EdgeVertices;        // two per logical edge
  std::vector<std::vector<int>> _SideVertices;
  std::vector<std::vector<VyrQelStNode*>> _EdgeNodes;  // from the first to the last vertex
  std::vector<std::unique_ptr<VyrQelStStructuredGrid3D>> _Blocks;  // one per logical vertex
};
