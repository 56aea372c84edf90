// One corner of a layer face.
#include "VyrQelCHMLayerNode.h"

#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"

VyrQelCHMLayerNode::VyrQelCHMLayerNode(VyrQelStNode* shellNode) : _current(shellNode), _shell(shellNode) {}

// Leaves the current and shell nodes as they are; zone classification skips any node that is not
// Untouched, so a stale state would survive.
void VyrQelCHMLayerNode::Reset()
{
  _transition = Transition::Untouched;
  _link = nullptr;
  _transitionLength = 0.0;
  _boundaryDistance = 0.0;
  // Classification only raises this through a maximum, so it must restart from zero.
  _reachedDistance = 0.0;
  _layerState = LayerState::Waiting;
}

VyrQelStEdge* VyrQelCHMLayerNode::FindShellEdge(const VyrQelCHMLayerNode& other) const
{
  if (!_shell || !other._shell)
    return nullptr;
  short count = 0;
  VyrQelStObject** edges = _shell->GetSons(count);  // the edges at the shell node
  for (int e = 0; edges && e < count; ++e)
  {
    auto* edge = static_cast<VyrQelStEdge*>(edges[e]);
    // An edge may run either way between the two shell nodes.
    if (edge && (edge->GetStartNode() == other._shell || edge->GetEndNode() == other._shell))
      return edge;
  }
  return nullptr;
}
