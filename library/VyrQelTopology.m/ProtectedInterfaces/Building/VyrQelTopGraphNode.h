// A node of a topological graph: one vertex, its arcs, and the state of the current path search.
#pragma once

#include "VyrQelList.h"
#include "VyrResult.h"

class VyrQelTopGraph;
class VyrQelTopGraphArc;
class VyrQelTopVertex;

class VyrQelTopGraphNode
{
public:
  VyrQelTopGraphNode(VyrQelTopGraph* graph, VyrQelTopVertex* vertex);
  VyrQelTopGraphNode(const VyrQelTopGraphNode&) = delete;
  VyrQelTopGraphNode& operator=(const VyrQelTopGraphNode&) = delete;
  virtual ~VyrQelTopGraphNode();

  // E_INVALIDARG for no arc; S_OK also when it is already listed.
  HRESULT AddArc(VyrQelTopGraphArc* arc);
  // Appends the node at the other end of each arc (itself for a loop), counting them, and copies
  // the arcs; neighbours[i] and arcs[i] correspond.
  void GetNeighbours(int& count, VyrQelList<VyrQelTopGraphNode>& neighbours,
                     VyrQelList<VyrQelTopGraphArc>& arcs) const;

  double _Distance = 0.0;
  VyrQelTopGraph* _Graph = nullptr;
  VyrQelTopGraphNode* _Next = nullptr;
  VyrQelList<VyrQelTopGraphArc> _Arcs;
  VyrQelTopGraphNode* _Predecessor = nullptr;
  VyrQelTopVertex* _Vertex = nullptr;
};
