// A chain of studio edges between two vertex records (equal for a closed chain), with its nodes: the
// common head of the junctions of the shell topology and of their sides.
#pragma once

#include "VyrQelInflate3DJunctionType.h"
#include "VyrResult.h"

#include <vector>

class VyrQelInflate3DVertex;
class VyrQelInflate3DVertexRecord;
class VyrQelStEdge;
class VyrQelStNode;

class VyrQelInflate3DEdgeChain
{
public:
  VyrQelInflate3DEdgeChain() = default;
  virtual ~VyrQelInflate3DEdgeChain() = default;
  VyrQelInflate3DEdgeChain(const VyrQelInflate3DEdgeChain&) = delete;
  VyrQelInflate3DEdgeChain& operator=(const VyrQelInflate3DEdgeChain&) = delete;

  // Stores the edges oriented from `start` to `end` and derives the nodes (one more than the edges,
  // `start` first). E_INVALIDARG for a missing node, a mid-side node or no edge; E_FAIL when neither
  // end is on the first edge or the chain is broken.
  HRESULT SetEdges(const std::vector<VyrQelStEdge*>& edges, VyrQelStNode* start, VyrQelStNode* end);
  // Frees the edges and nodes and forgets both records.
  void Reset();

  // The node after the first one when the record's node is the first node, else the one before the
  // last; null for a null record or no nodes.
  VyrQelStNode* GetNextNode(const VyrQelInflate3DVertexRecord* record) const;
  // The second node for the first one, the last but one for the last one; null otherwise.
  VyrQelStNode* GetNeighbourNode(const VyrQelStNode* node) const;
  // The first edge when the record's node is one of its ends, else the last edge when it is one of
  // its ends; null otherwise.
  VyrQelStEdge* GetEndEdge(const VyrQelInflate3DVertexRecord* record) const;
  // The start record when its node is `node`, else the end record when its node is `node`.
  VyrQelInflate3DVertexRecord* GetEndVertex(const VyrQelStNode* node) const;
  // The node of the end record whose topology vertex is `vertex`; null without both records.
  VyrQelStNode* GetEndNodeAt(const VyrQelInflate3DVertex* vertex) const;
  // Prints the coordinates of both end nodes on the print and mesh-reference channels.
  void Dump() const;

  VyrQelInflate3DVertexRecord* GetStart() const { return _start; }
  VyrQelInflate3DVertexRecord* GetEnd() const { return _end; }
  void SetRecords(VyrQelInflate3DVertexRecord* start, VyrQelInflate3DVertexRecord* end)
  {
    _start = start;
    _end = end;
  }
  const std::vector<VyrQelStEdge*>& GetEdges() const { return _edges; }
  // Puts another studio edge at a place of the chain (an unzipped edge for the one it replaced); the
  // nodes stay. False outside the chain.
  bool ReplaceEdgeAt(std::size_t index, VyrQelStEdge* edge)
  {
    if (index >= _edges.size())
      return false;
    _edges[index] = edge;
    return true;
  }
  const std::vector<VyrQelStNode*>& GetNodes() const { return _nodes; }
  VyrQelInflate3DJunctionType GetType() const { return _type; }
  void SetType(VyrQelInflate3DJunctionType type) { _type = type; }

protected:
  VyrQelInflate3DVertexRecord* _start = nullptr;  // borrowed
  VyrQelInflate3DVertexRecord* _end = nullptr;    // borrowed; the start record for a closed chain
  std::vector<VyrQelStEdge*> _edges;              // from the start node to the end node
  std::vector<VyrQelStNode*> _nodes;              // the edges' nodes, the start node first
  VyrQelInflate3DJunctionType _type = VyrQelInflate3DJunctionType::Unclassified;
};
