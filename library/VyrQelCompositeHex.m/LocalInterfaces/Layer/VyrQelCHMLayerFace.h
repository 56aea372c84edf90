// One shell face in a layer of the laminate: the studio face that currently closes its stack (the
// shell face at first, then the outer face of the last solid built on it), its inflation direction
// and its three or four layer nodes in the shell face's node order.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <span>

class VyrQelStEdge;
class VyrQelStFace;

class VyrQelCHMLayerFace
{
public:
  static constexpr int kMaxNodes = 4;

  explicit VyrQelCHMLayerFace(VyrQelStFace* shellFace);

  // The filled slots, up to the first empty one.
  std::span<VyrQelCHMLayerNode* const> GetNodes() const;
  int GetNodeCount() const;
  // Stores `nodes` when it holds 1 to 4; nothing otherwise.
  void SetNodes(std::span<VyrQelCHMLayerNode* const> nodes);
  // The two layer nodes on the shell nodes of `edge`, in slot order.
  HRESULT GetNodesOnShellEdge(VyrQelStEdge* edge, VyrQelCHMLayerNode*& first,
                              VyrQelCHMLayerNode*& second) const;
  // The layer nodes on the ends of `edge` (by current node, else by shell node) and the shell edge
  // joining their shell nodes; null when a node or that edge is missing.
  VyrQelStEdge* GetShellEdge(VyrQelStEdge* edge, VyrQelCHMLayerNode*& first,
                             VyrQelCHMLayerNode*& second) const;
  void SaveCurrentNodes();
  void SetLayerState(VyrQelCHMLayerNode::LayerState state);

  VyrQelStFace* GetCurrentFace() const { return _current; }
  void SetCurrentFace(VyrQelStFace* face) { _current = face; }
  VyrQelStFace* GetShellFace() const { return _shell; }
  const VyrMathVector& GetDirection() const { return _direction; }
  void SetDirection(const VyrMathVector& direction) { _direction = direction; }
  bool IsInVirtualPly() const { return _inVirtualPly != 0; }
  void SetInVirtualPly() { _inVirtualPly = 1; }
  // False for a shell face whose element carries no stack.
  bool IsStacked() const { return _stacked != 0; }
  void SetStacked(bool stacked) { _stacked = stacked ? 1 : 0; }
  bool HasStackOnSide() const { return _hasStackOnSide != 0; }
  void SetHasStackOnSide(bool has) { _hasStackOnSide = has ? 1 : 0; }
  // The sum of the mean heights of the solids built on the face.
  double GetAccumulatedThickness() const { return _accumulatedThickness; }
  void AddThickness(double height) { _accumulatedThickness += height; }

private:
  VyrQelStFace* _current = nullptr;
  VyrQelStFace* _shell = nullptr;
  VyrMathVector _direction;
  std::array<VyrQelCHMLayerNode*, kMaxNodes> _nodes{};
  std::int32_t _inVirtualPly = 0;
  std::uint8_t _stacked = 1;
  std::uint8_t _hasStackOnSide = 0;
  double _accumulatedThickness = 0.0;
};
