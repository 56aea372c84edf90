// One shell face in a layer of the laminate.
#include "VyrQelCHMLayerFace.h"

#include <algorithm>

VyrQelCHMLayerFace::VyrQelCHMLayerFace(VyrQelStFace* shellFace) : _current(shellFace), _shell(shellFace) {}

int VyrQelCHMLayerFace::GetNodeCount() const
{
  const auto empty = std::find(_nodes.begin(), _nodes.end(), nullptr);
  return static_cast<int>(empty - _nodes.begin());
}

std::span<VyrQelCHMLayerNode* const> VyrQelCHMLayerFace::GetNodes() const
{
  return {_nodes.data(), static_cast<std::size_t>(GetNodeCount())};
}

void VyrQelCHMLayerFace::SetNodes(std::span<VyrQelCHMLayerNode* const> nodes)
{
  if (nodes.empty() || nodes.size() > _nodes.size())
    return;
  _nodes.fill(nullptr);
  std::copy(nodes.begin(), nodes.end(), _nodes.begin());
}

HRESULT VyrQelCHMLayerFace::GetNodesOnShellEdge(VyrQelStEdge*, VyrQelCHMLayerNode*& first,
                                                VyrQelCHMLayerNode*& second) const
{
  first = second = nullptr;
  return VYR_NOT_YET("layers: the layer nodes of a shell edge");
}

VyrQelStEdge* VyrQelCHMLayerFace::GetShellEdge(VyrQelStEdge*, VyrQelCHMLayerNode*& first,
                                               VyrQelCHMLayerNode*& second) const
{
  first = second = nullptr;
  VYR_NOT_YET("layers: the shell edge of a layer edge");
  return nullptr;
}

void VyrQelCHMLayerFace::SaveCurrentNodes()
{
  for (VyrQelCHMLayerNode* node : GetNodes())
    node->SetSavedNode(node->GetCurrentNode());
}

void VyrQelCHMLayerFace::SetLayerState(VyrQelCHMLayerNode::LayerState state)
{
  for (VyrQelCHMLayerNode* node : GetNodes())
    node->SetLayerState(state);
}
