// The moving top surface of one side of the laminate: its faces and nodes, the layer nodes around a
// shell node, and the inflation directions.
#include "VyrQelCHMLayer.h"

#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerNode.h"

VyrQelCHMLayer::VyrQelCHMLayer() = default;

VyrQelCHMLayer::~VyrQelCHMLayer() = default;

HRESULT VyrQelCHMLayer::Initialize(VyrQelStudioOfMesh*, const VyrQelHashPTab&, int)
{
  return VYR_NOT_YET("layers: the faces and nodes of a layer");
}

VyrQelCHMLayerFace* VyrQelCHMLayer::GetLayerFace(const VyrQelStFace*) const
{
  VYR_NOT_YET("layers: the layer face of a shell face");
  return nullptr;
}

HRESULT VyrQelCHMLayer::GetLayerFacesAtNode(const VyrQelCHMLayerNode*,
                                            std::vector<VyrQelCHMLayerFace*>&) const
{
  return VYR_NOT_YET("layers: the layer faces at a node");
}

HRESULT VyrQelCHMLayer::GetLayerNodesAtShellNode(VyrQelStNode*, std::vector<VyrQelCHMLayerNode*>&) const
{
  return VYR_NOT_YET("layers: the layer nodes of a shell node");
}

HRESULT VyrQelCHMLayer::GetSiblingNodes(const VyrQelCHMLayerNode*, std::vector<VyrQelCHMLayerNode*>&) const
{
  return VYR_NOT_YET("layers: the siblings of a layer node");
}

HRESULT VyrQelCHMLayer::GetShellSiblingNodes(const VyrQelCHMLayerNode*,
                                             std::vector<VyrQelCHMLayerNode*>&) const
{
  return VYR_NOT_YET("layers: the shell siblings of a layer node");
}

HRESULT VyrQelCHMLayer::GetEdgeNeighbourNodes(const VyrQelCHMLayerNode*,
                                              std::vector<VyrQelCHMLayerNode*>&) const
{
  return VYR_NOT_YET("layers: the edge neighbours of a layer node");
}

VyrQelCHMLayerFace* VyrQelCHMLayer::GetNeighbourLayerFace(VyrQelStEdge*, const VyrQelCHMLayerFace*) const
{
  VYR_NOT_YET("layers: the neighbour of a layer face");
  return nullptr;
}

HRESULT VyrQelCHMLayer::SetFaceDirections(const VyrQelCHMStackingMgr&, bool)
{
  return VYR_NOT_YET("layers: the directions of the faces");
}

HRESULT VyrQelCHMLayer::ComputeNodeDirections() { return VYR_NOT_YET("layers: the directions of the nodes"); }

HRESULT VyrQelCHMLayer::UpdateFaceDirections(const std::vector<VyrQelCHMLayerFace*>&)
{
  return VYR_NOT_YET("layers: the later directions of the faces");
}

HRESULT VyrQelCHMLayer::UpdateNodeDirections(const std::vector<VyrQelCHMLayerFace*>&)
{
  return VYR_NOT_YET("layers: the later directions of the nodes");
}

void VyrQelCHMLayer::SetTransitionLengths(double length)
{
  for (const auto& node : _nodes)
    node->SetTransitionLength(length);
}
