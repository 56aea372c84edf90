// The moving top surface of one side of the laminate while it is built ply by ply: one layer face a
// shell face and one layer node a face corner, with the queries that find the layer nodes sharing a
// shell node and the computation of the inflation directions.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrResult.h"

#include <memory>
#include <vector>

class VyrQelCHMLayerFace;
class VyrQelCHMLayerNode;
class VyrQelCHMStackingMgr;
class VyrQelHashPTab;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStNode;
class VyrQelStudioOfMesh;

class VyrQelCHMLayer
{
public:
  VyrQelCHMLayer();
  ~VyrQelCHMLayer();
  VyrQelCHMLayer(const VyrQelCHMLayer&) = delete;
  VyrQelCHMLayer& operator=(const VyrQelCHMLayer&) = delete;

  // A layer face for every face of the shell partitions, unstacked when it is in `exteriorFaces`.
  HRESULT Initialize(VyrQelStudioOfMesh* studio, const VyrQelHashPTab& exteriorFaces, int faceCount);

  const std::vector<std::unique_ptr<VyrQelCHMLayerFace>>& GetLayerFaces() const { return _faces; }
  const std::vector<std::unique_ptr<VyrQelCHMLayerNode>>& GetLayerNodes() const { return _nodes; }
  // Null for a null face or one without layer face.
  VyrQelCHMLayerFace* GetLayerFace(const VyrQelStFace* shellFace) const;
  HRESULT GetLayerFacesAtNode(const VyrQelCHMLayerNode* node, std::vector<VyrQelCHMLayerFace*>& faces) const;
  HRESULT GetLayerNodesAtShellNode(VyrQelStNode* shellNode, std::vector<VyrQelCHMLayerNode*>& nodes) const;
  // The layer nodes of the other faces around the shell node that share the node's current node.
  HRESULT GetSiblingNodes(const VyrQelCHMLayerNode* node, std::vector<VyrQelCHMLayerNode*>& siblings) const;
  // The same, sharing the shell node.
  HRESULT GetShellSiblingNodes(const VyrQelCHMLayerNode* node,
                               std::vector<VyrQelCHMLayerNode*>& siblings) const;
  // The layer nodes at the other ends of the current faces' edges from the node's current node.
  HRESULT GetEdgeNeighbourNodes(const VyrQelCHMLayerNode* node,
                                std::vector<VyrQelCHMLayerNode*>& neighbours) const;
  // The layer face of the first face of `shellEdge` other than `face`; null when none.
  VyrQelCHMLayerFace* GetNeighbourLayerFace(VyrQelStEdge* shellEdge, const VyrQelCHMLayerFace* face) const;
  // The stacks of one side give their faces their direction, reversed on the top side.
  HRESULT SetFaceDirections(const VyrQelCHMStackingMgr& stacking, bool top);
  // The directions of the nodes from those of the faces, on the first layer of a side.
  HRESULT ComputeNodeDirections();
  // On every later layer when the directions are not kept: the faces' main normals, then the nodes.
  HRESULT UpdateFaceDirections(const std::vector<VyrQelCHMLayerFace*>& faces);
  HRESULT UpdateNodeDirections(const std::vector<VyrQelCHMLayerFace*>& faces);
  void SetTransitionLengths(double length);

private:
  std::vector<std::unique_ptr<VyrQelCHMLayerFace>> _faces;
  std::vector<std::unique_ptr<VyrQelCHMLayerNode>> _nodes;
  VyrQelMapPtrToInt _faceIndex;  // shell face to its position in `_faces`
};
