// A chain of mesh nodes along mesh edges, built edge by edge: its end nodes in order and, for
// quadratic edges, the mid node of each edge between them.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrQelFEEntities;
class VyrQelNode;
class VyrQelPath;

class VyrQelPathOfNodes
{
public:
  VyrQelPathOfNodes() = default;
  ~VyrQelPathOfNodes();
  VyrQelPathOfNodes(const VyrQelPathOfNodes&) = delete;
  VyrQelPathOfNodes& operator=(const VyrQelPathOfNodes&) = delete;

  // The path that the node set names (one reference held).
  void SetPath(VyrQelPath* path);
  // Appends the edge from `from` to `to` (mid node or null). The first edge starts the chain; a later
  // one must start where the chain ends: E_FAIL otherwise, or for a null end node.
  HRESULT AddEdge(VyrQelNode* from, VyrQelNode* mid, VyrQelNode* to);
  // Drops the mid nodes, leaving the end nodes of the edges.
  void RemoveMidNodes();
  int GetNumberOfNodes() const { return static_cast<int>(_nodes.size()); }
  const std::vector<VyrQelNode*>& GetNodes() const { return _nodes; }
  // The nodes in chain order as a node set on the path (one reference for the caller).
  VyrQelFEEntities* GetNodeSet() const;

private:
  std::vector<VyrQelNode*> _nodes;
  std::vector<bool> _mid;  // parallel to _nodes
  VyrQelPath* _path = nullptr;
};
