// The mesh flow around holes: recognised hole loops of the front get washers whose quadrangles are
// imposed on the front mesher, so that the mesh around a hole is regular. The optimiser owns its
// washers, descriptors and imposed elements.
#pragma once

#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQelExtIStPartition2D;
class VyrQelF2DCandQuad;
class VyrQelF2DFront;
class VyrQelF2DFrontComp;
class VyrQelF2DFrontEdge;
class VyrQelF2DFrontNode;
class VyrQelF2DGrid;
class VyrQelF2DHole;
class VyrQelF2DMesh;

// Kinds of hole the front hands over.
enum VyrQelF2DHoleKind : int {
  VyrQelF2DRegularCircularHole = 1,
  VyrQelF2DOblongHoleKind = 2,
  VyrQelF2DOtherCircularHole = 5,
};

struct VyrQelF2DHoleDescriptor
{
  int Type = 0;
  int NodeCount = 0;
  int Anchors[2] = {-1, -1};
  int ShapeParameter = 0;
  double Positions[24][3] = {};
};

struct VyrQelF2DImposedElement
{
  int NodeCount = 4;
  VyrQelF2DFrontNode* Nodes[4] = {nullptr, nullptr, nullptr, nullptr};
};

class VyrQelF2DHolesMeshFlowOptimizer
{
public:
  VyrQelF2DHolesMeshFlowOptimizer();
  virtual ~VyrQelF2DHolesMeshFlowOptimizer();
  VyrQelF2DHolesMeshFlowOptimizer(const VyrQelF2DHolesMeshFlowOptimizer&) = delete;
  VyrQelF2DHolesMeshFlowOptimizer& operator=(const VyrQelF2DHolesMeshFlowOptimizer&) = delete;

  // Keeps the mesher's structures and the studio's mesh sizes; E_INVALIDARG for a missing argument,
  // E_FAIL when the front has no loop or the partition no studio.
  HRESULT Init(VyrQelExtIStPartition2D* partition, VyrQelF2DFront* front, VyrQelF2DMesh* mesh,
               VyrQelF2DGrid* grid);
  // Records a hole loop for the mesh flow: its start nodes take the descriptor's tag, and its
  // positions are the nodes pushed outward by `offset`.
  HRESULT AddHoleDescriptor(VyrQelF2DFrontComp* loop, VyrQelF2DFrontEdge* firstEdge, int type, double offset,
                            VyrQelF2DFrontEdge* anchor0, VyrQelF2DFrontEdge* anchor1, int shapeParameter);
  // `imposed` is 1 when at least one element is imposed afterwards.
  int ComputeImposedElements(int& imposed);
  // Builds, tests and matches one washer per run of hole nodes and creates their outer nodes; 0, or 1
  // when it is refused.
  int BuildHoles(int runCount, const int* offsets, VyrQelF2DFrontNode** nodes);
  // The descriptor index that a node's tag names, or -1.
  int DescriptorOf(const VyrQelF2DFrontNode* node) const;
  // Takes a node that no element uses off the grid, the front and the mesh, and deletes it.
  void DestroyNode(VyrQelF2DFrontNode* node);

  int CreateImposedElements(VyrQelF2DHole* washer, int count, VyrQelF2DFrontNode** table);
  // 0 when the quadrangle may be imposed, else the refusal code.
  int CheckImposedElement(VyrQelF2DFrontNode* const nodes[4]);
  // 1 when exactly one imposed element has the edge's nodes in its order; else 0, with no element.
  int FindImposedElement(VyrQelF2DFrontEdge* edge, VyrQelF2DImposedElement*& element, int& position,
                         int& index);
  // A new candidate (owned by the caller), or null; `imposed` 1 when none of its nodes is shared.
  VyrQelF2DCandQuad* GetImposedElement(VyrQelF2DFrontEdge* edge, int& imposed);
  void ClearImposedElements();
  int RemoveImposedElementsOfNode(VyrQelF2DFrontNode* node);
  int ShowImposedElements();

  double Size = -1.0;
  double MinSize = -1.0;
  double MaxSize = 0.0;
  VyrQelHashPTab ElementNodes;
  VyrQelHashPTab SharedNodes;
  VyrQelHashPTab NewNodes;
  VyrQelMapPtrToPtr NodeWashers;
  std::vector<std::unique_ptr<VyrQelF2DImposedElement>> ImposedElements;
  std::vector<std::unique_ptr<VyrQelF2DHoleDescriptor>> Descriptors;
  int DescriptorCapacity = 0;
  // One entry per accepted run: its washer (null for a hole type without shape), the index of its
  // descriptor, and the side matched with another washer (-1 when none).
  std::vector<std::unique_ptr<VyrQelF2DHole>> Washers;
  std::vector<int> WasherDescriptors;
  std::vector<int> MatchedSides;
  VyrQelExtIStPartition2D* Partition = nullptr;
  VyrQelF2DFront* Front = nullptr;
  VyrQelF2DMesh* Mesh = nullptr;
  VyrQelF2DGrid* Grid = nullptr;
};
