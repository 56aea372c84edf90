// One corner of a layer face.
#include "VyrQelCHMLayerNode.h"

#include "VyrResult.h"

VyrQelCHMLayerNode::VyrQelCHMLayerNode(VyrQelStNode* shellNode) : _current(shellNode), _shell(shellNode) {}

void VyrQelCHMLayerNode::Reset()
{
  _transition = Transition::Untouched;
  _link = nullptr;
  _transitionLength = 0.0;
  _boundaryDistance = 0.0;
  _reachedDistance = 0.0;
  _layerState = LayerState::Waiting;
}

VyrQelStEdge* VyrQelCHMLayerNode::FindShellEdge(const VyrQelCHMLayerNode&) const
{
  VYR_NOT_YET("layers: the shell edge of two layer nodes");
  return nullptr;
}
