// An arc of a topological graph: one edge between two nodes, weighted by the edge's length on the
// tessellation (0 without edge). The constructor lists the arc on both nodes (once for a loop).
#pragma once

class VyrQelTopEdge;
class VyrQelTopGraph;
class VyrQelTopGraphNode;

class VyrQelTopGraphArc
{
public:
  VyrQelTopGraphArc(VyrQelTopGraph* graph, VyrQelTopEdge* edge, VyrQelTopGraphNode* first,
                    VyrQelTopGraphNode* second);
  VyrQelTopGraphArc(const VyrQelTopGraphArc&) = delete;
  VyrQelTopGraphArc& operator=(const VyrQelTopGraphArc&) = delete;
  virtual ~VyrQelTopGraphArc();

  // The node at the other end from node (node itself for a loop).
  VyrQelTopGraphNode* GetOther(const VyrQelTopGraphNode* node) const;

  double _Weight = 0.0;
  VyrQelTopGraphNode* _FirstNode = nullptr;
  VyrQelTopGraphNode* _SecondNode = nullptr;
  VyrQelTopGraph* _Graph = nullptr;
  VyrQelTopGraphArc* _Next = nullptr;
  VyrQelTopEdge* _Edge = nullptr;
};
