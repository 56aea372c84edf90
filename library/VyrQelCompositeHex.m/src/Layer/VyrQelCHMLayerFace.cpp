// One shell face in a layer of the laminate.
#include "VyrQelCHMLayerFace.h"

#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"

#include <algorithm>

// Holds the corners of one shell face and the face that is now its top, which starts as the shell
// face itself. Corners fill a fixed array from the front and the first null ends them, so the
// methods that walk them go through GetNodes.
VyrQelCHMLayerFace::VyrQelCHMLayerFace(VyrQelStFace* shellFace) : _current(shellFace), _shell(shellFace) {}

int VyrQelCHMLayerFace::GetNodeCount() const
{
  const auto empty = std::find(_nodes.begin(), _nodes.end(), nullptr);
  return static_cast<int>(empty - _nodes.begin());
}

std::span<VyrQelCHMLayerNode* const> VyrQelCHMLayerFace::GetNodes() const
{
  // A view into the member array, not a copy: a later SetNodes shows through it.
  return {_nodes.data(), static_cast<std::size_t>(GetNodeCount())};
}

void VyrQelCHMLayerFace::SetNodes(std::span<VyrQelCHMLayerNode* const> nodes)
{
  // An unusable list leaves the present corners untouched.
  if (nodes.empty() || nodes.size() > _nodes.size())
    return;
  // Clearing first keeps no stale fourth corner when three replace four.
  _nodes.fill(nullptr);
  std::copy(nodes.begin(), nodes.end(), _nodes.begin());
}

HRESULT VyrQelCHMLayerFace::GetNodesOnShellEdge(VyrQelStEdge* edge, VyrQelCHMLayerNode*& first,
                                                VyrQelCHMLayerNode*& second) const
{
  first = nullptr;
  second = nullptr;
  if (!edge)
    return E_UNEXPECTED;
  for (VyrQelCHMLayerNode* node : GetNodes())
    if (node->GetShellNode() == edge->GetStartNode() || node->GetShellNode() == edge->GetEndNode())
      (first ? second : first) = node;
  return first && second ? S_OK : E_FAIL;
}

// The edge is one of the current face's: its ends are current nodes, or shell nodes while the current
// face is still the shell face.
VyrQelStEdge* VyrQelCHMLayerFace::GetShellEdge(VyrQelStEdge* edge, VyrQelCHMLayerNode*& first,
                                               VyrQelCHMLayerNode*& second) const
{
  first = nullptr;
  second = nullptr;
  if (!edge)
    return nullptr;
  const auto pick = [&](auto nodeOf) {
    // Reset on each attempt, so a single match among current nodes cannot mix with the shell nodes
    // tried next.
    first = nullptr;
    second = nullptr;
    for (VyrQelCHMLayerNode* node : GetNodes())
      if (nodeOf(node) == edge->GetStartNode() || nodeOf(node) == edge->GetEndNode())
      {
        if (!first)
          first = node;
        else if (!second)
          second = node;
      }
    return first && second;
  };
  if (!pick([](const VyrQelCHMLayerNode* node) { return node->GetCurrentNode(); }) &&
      !pick([](const VyrQelCHMLayerNode* node) { return node->GetShellNode(); }))
    return nullptr;
  return first->FindShellEdge(*second);
}

void VyrQelCHMLayerFace::SaveCurrentNodes()
{
  // Taken before the corners rise, because AddMidSideNode later needs the nodes below.
  for (VyrQelCHMLayerNode* node : GetNodes())
    node->SetSavedNode(node->GetCurrentNode());
}

void VyrQelCHMLayerFace::SetLayerState(VyrQelCHMLayerNode::LayerState state)
{
  for (VyrQelCHMLayerNode* node : GetNodes())
    node->SetLayerState(state);
}
