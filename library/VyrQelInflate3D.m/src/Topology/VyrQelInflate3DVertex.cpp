// A vertex of the shell topology: its edges, their order and its kind.
#include "VyrQelInflate3DVertex.h"

#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelInflate3DVertexKind.h"

VyrQelInflate3DVertex::VyrQelInflate3DVertex(VyrQelStNode* node)
    : VyrQelInflate3DVertexRecord(node, VyrQelInflate3DVertexKind::kToClassify)
{}

VyrQelInflate3DVertex::~VyrQelInflate3DVertex() = default;

HRESULT VyrQelInflate3DVertex::AddEdge(VyrQelInflate3DJunction*)
{
  return VYR_NOT_YET("inflate: vertex edges");
}

HRESULT VyrQelInflate3DVertex::AddCopy(VyrQelInflate3DVertexCopy*)
{
  return VYR_NOT_YET("inflate: vertex copies");
}

HRESULT VyrQelInflate3DVertex::RemoveEdge(VyrQelInflate3DJunction*)
{
  return VYR_NOT_YET("inflate: vertex edges");
}

void VyrQelInflate3DVertex::SetEdges(std::vector<VyrQelInflate3DJunction*> edges)
{
  _edges = std::move(edges);
}

HRESULT VyrQelInflate3DVertex::Classify(const VyrQelHashPTab&)
{
  return VYR_NOT_YET("inflate: vertex kinds");
}

HRESULT VyrQelInflate3DVertex::PairEdges() { return VYR_NOT_YET("inflate: vertex edge pairs"); }
