// A weighted graph over a set of topological edges: a node per vertex, an arc per edge weighted by
// the edge's length on the tessellation. ComputeShortestPath gives the edges of the shortest walk
// between two vertices. The graph owns its nodes and arcs, not the topological objects.
#pragma once

#include "VyrQelMapPtrToPtr.h"
#include "VyrResult.h"

class VyrQelListOfTopologicalObject;
class VyrQelTopGraphArc;
class VyrQelTopGraphNode;
class VyrQelTopManager;
class VyrQelTopVertex;

class VyrQelTopGraph
{
public:
  VyrQelTopGraph();
  VyrQelTopGraph(const VyrQelTopGraph&) = delete;
  VyrQelTopGraph& operator=(const VyrQelTopGraph&) = delete;
  virtual ~VyrQelTopGraph();

  // E_INVALIDARG for a missing or empty list; E_FAIL when an object is not an edge.
  HRESULT Build(VyrQelListOfTopologicalObject* edges);
  // Fills path with the edges from from to to.
  HRESULT ComputeShortestPath(VyrQelTopVertex* from, VyrQelTopVertex* to,
                              VyrQelListOfTopologicalObject* path);

  // Chains of the graph, newest first, for the nodes and arcs to link themselves.
  void AddNode(VyrQelTopGraphNode* node);
  void AddArc(VyrQelTopGraphArc* arc);
  VyrQelTopManager* GetManager() const { return _Manager; }

private:
  HRESULT ComputeDistances(VyrQelTopGraphNode* start, VyrQelTopGraphNode* target);

  VyrQelMapPtrToPtr _ObjectMap;  // vertex -> node, edge -> arc
  VyrQelTopGraphArc* _FirstArc = nullptr;
  VyrQelTopGraphNode* _FirstNode = nullptr;
  VyrQelTopManager* _Manager = nullptr;
};
