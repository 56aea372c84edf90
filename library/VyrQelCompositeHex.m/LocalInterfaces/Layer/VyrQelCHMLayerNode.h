// One corner of one layer face while a side of the laminate is built: the studio node at the top of
// the stack there, the inflation direction, and the bookkeeping of the layer being built and of ply
// drop-offs. A shell node shared by k faces has k layer nodes, which part where a ply drops off.
#pragma once

#include "VyrMathVector.h"

#include <cstdint>

class VyrQelStEdge;
class VyrQelStNode;

class VyrQelCHMLayerNode
{
public:
  // Where the node stands in a drop-off transition.
  enum class Transition : std::int32_t { Boundary = 1, Fixed = 2, Inside = 3, Untouched = 5 };
  // Its part in the layer being built.
  enum class LayerState : std::int32_t { Out = -1, Waiting = 0, Raised = 1 };

  explicit VyrQelCHMLayerNode(VyrQelStNode* shellNode);

  // Untouched, no link node, lengths and distances 0, waiting.
  void Reset();
  // The studio edge among the fathers of the shell node that holds `other`'s shell node; null when none.
  VyrQelStEdge* FindShellEdge(const VyrQelCHMLayerNode& other) const;

  VyrQelStNode* GetCurrentNode() const { return _current; }
  void SetCurrentNode(VyrQelStNode* node) { _current = node; }
  VyrQelStNode* GetLinkNode() const { return _link; }
  void SetLinkNode(VyrQelStNode* node) { _link = node; }
  VyrQelStNode* GetShellNode() const { return _shell; }
  VyrQelStNode* GetFirstLevelNode() const { return _firstLevel; }
  void SetFirstLevelNode(VyrQelStNode* node) { _firstLevel = node; }
  VyrQelStNode* GetTargetNode() const { return _target; }
  void SetTargetNode(VyrQelStNode* node) { _target = node; }
  VyrQelStNode* GetSavedNode() const { return _saved; }
  void SetSavedNode(VyrQelStNode* node) { _saved = node; }
  Transition GetTransitionState() const { return _transition; }
  void SetTransitionState(Transition state) { _transition = state; }
  double GetTransitionLength() const { return _transitionLength; }
  void SetTransitionLength(double length) { _transitionLength = length; }
  double GetBoundaryDistance() const { return _boundaryDistance; }
  void SetBoundaryDistance(double distance) { _boundaryDistance = distance; }
  double GetReachedDistance() const { return _reachedDistance; }
  void SetReachedDistance(double distance) { _reachedDistance = distance; }
  // Not a unit vector: a move of one along it is about one along each face direction.
  const VyrMathVector& GetDirection() const { return _direction; }
  void SetDirection(const VyrMathVector& direction) { _direction = direction; }
  LayerState GetLayerState() const { return _layerState; }
  void SetLayerState(LayerState state) { _layerState = state; }

private:
  VyrQelStNode* _current = nullptr;
  VyrQelStNode* _link = nullptr;
  VyrQelStNode* _shell = nullptr;
  VyrQelStNode* _firstLevel = nullptr;
  VyrQelStNode* _target = nullptr;
  VyrQelStNode* _saved = nullptr;
  Transition _transition = Transition::Untouched;
  double _transitionLength = 0.0;
  double _boundaryDistance = 0.0;
  double _reachedDistance = 0.0;
  VyrMathVector _direction;
  LayerState _layerState = LayerState::Waiting;
};
