// A chain of studio edges between two vertex records, with its nodes.
#include "VyrQelInflate3DEdgeChain.h"

#include "VyrQelInflate3DVertexRecord.h"

HRESULT VyrQelInflate3DEdgeChain::SetEdges(const std::vector<VyrQelStEdge*>&, VyrQelStNode*, VyrQelStNode*)
{
  return VYR_NOT_YET("inflate: edge chains");
}

void VyrQelInflate3DEdgeChain::Reset()
{
  _edges.clear();
  _nodes.clear();
  _start = nullptr;
  _end = nullptr;
}

VyrQelStNode* VyrQelInflate3DEdgeChain::GetNextNode(const VyrQelInflate3DVertexRecord*) const
{
  VYR_NOT_YET("inflate: edge chains");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DEdgeChain::GetNeighbourNode(const VyrQelStNode*) const
{
  VYR_NOT_YET("inflate: edge chains");
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DEdgeChain::GetEndEdge(const VyrQelInflate3DVertexRecord*) const
{
  VYR_NOT_YET("inflate: edge chains");
  return nullptr;
}

VyrQelInflate3DVertexRecord* VyrQelInflate3DEdgeChain::GetEndVertex(const VyrQelStNode*) const
{
  VYR_NOT_YET("inflate: edge chains");
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DEdgeChain::GetEndNodeAt(const VyrQelInflate3DVertex*) const
{
  VYR_NOT_YET("inflate: edge chains");
  return nullptr;
}

void VyrQelInflate3DEdgeChain::Dump() const { VYR_NOT_YET("inflate: edge chain print"); }
