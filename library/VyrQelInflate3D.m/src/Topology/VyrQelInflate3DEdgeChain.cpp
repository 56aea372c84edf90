// A chain of studio edges between two vertex records, with its nodes.
#include "VyrQelInflate3DEdgeChain.h"

#include "VyrQelInflate3DVertexRecord.h"
#include "VyrQelStEdge.h"
#include "VyrQelStNode.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <new>

namespace
{
// The end nodes of a studio edge; false unless it has exactly two.
bool EndsOf(const VyrQelStEdge* edge, VyrQelStNode*& first, VyrQelStNode*& second)
{
  // The fathers of an edge are the nodes it is built on. The two outputs are written only when
  // there are exactly two, so they must not be read after a false.
  short count = 0;
  VyrQelStObject** fathers = edge ? edge->GetFathers(count) : nullptr;
  if (!fathers || count != 2)
    return false;
  first = static_cast<VyrQelStNode*>(fathers[0]);
  second = static_cast<VyrQelStNode*>(fathers[1]);
  return true;
}

bool HasEnd(const VyrQelStEdge* edge, const VyrQelStNode* node)
{
  VyrQelStNode* first = nullptr;
  VyrQelStNode* second = nullptr;
  return node && EndsOf(edge, first, second) && (first == node || second == node);
}

void PrintNode(const char* format, const VyrQelStNode* node)
{
  const double* xyz = node ? node->GetCoordinates() : nullptr;
  if (!xyz)
    return;
  // Each position goes to both trace channels, and a channel that is not set is passed over.
  for (const VyrTrace* channel : {VyrQelTraceServices::_Print, VyrQelTraceServices::_MshRef})
    if (channel)
      channel->TraPrint(format, xyz[0], xyz[1], xyz[2]);
}
}  // namespace

// Checks and orders the edges so that the chain runs from start to end, then derives its nodes.
// Equal start and end nodes mean a closed chain. Mid-side nodes are refused as ends. The vertex
// records are not touched here; SetEnds of the junction sets them afterwards.
HRESULT VyrQelInflate3DEdgeChain::SetEdges(const std::vector<VyrQelStEdge*>& edges, VyrQelStNode* start,
                                           VyrQelStNode* end)
{
  if (!start || !end || start->IsInter() || end->IsInter() || edges.empty())
    return E_INVALIDARG;
  VyrQelStNode* first = nullptr;
  VyrQelStNode* second = nullptr;
  if (!EndsOf(edges.front(), first, second))
    return VYR_FAIL("the first edge of a chain has not two end nodes");
  bool hasStart = first == start || second == start;
  bool hasEnd = first == end || second == end;
  if (!hasStart && !hasEnd)
    return VYR_FAIL("the first edge of a chain touches neither end");

  // Reordering happens on a copy, so the caller's list keeps its order and edges.back() below
  // still means the far end as given.
  std::vector<VyrQelStEdge*> ordered;
  try
  {
    ordered = edges;
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  // The other branch is left for an open chain whose first edge already joins both ends, which can
  // only be a chain of one edge.
  if (start == end || !(hasStart && hasEnd))
  {
    // A first edge that touches only the end node: the chain was given backwards.
    if (hasEnd && !hasStart)
      std::reverse(ordered.begin(), ordered.end());
    if (start != end && ordered.size() > 1)
    {
      // The far end of the chain as given must hold the other end node.
      const VyrQelStEdge* last = edges.back();
      // With S the start and E the end, edges given as (E,B), (B,S) are reversed. The last edge as
      // given, (B,S), then supplies the missing start, and the walk below yields the nodes S, B,
      // E.
      for (const auto& [node, found] : {std::pair{start, &hasStart}, std::pair{end, &hasEnd}})
        if (HasEnd(last, node))
        {
          // This end was already found on the first edge, so both extremities of the chain meet at
          // the same node although its ends differ.
          if (*found)
            return VYR_FAIL("an open chain touches one end at both of its ends");
          *found = true;
        }
    }
    if (start != end && !(hasStart && hasEnd))
      return VYR_FAIL("the chain does not join its two ends");
  }
  else if (ordered.size() != 1)
    return VYR_FAIL("the first edge joins both ends of a chain of more edges");

  // Walk the chain from the start node: each edge must hold the node reached so far.
  std::vector<VyrQelStNode*> nodes;
  try
  {
    nodes.reserve(ordered.size() + 1);
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  nodes.push_back(start);
  for (const VyrQelStEdge* edge : ordered)
  {
    VyrQelStNode* a = nullptr;
    VyrQelStNode* b = nullptr;
    if (!EndsOf(edge, a, b) || (a != nodes.back() && b != nodes.back()))
      return VYR_FAIL("a chain edge does not hold the node before it");
    // The node of the edge that is not the one just reached comes next, so n edges give n + 1
    // nodes. In a closed chain the start node is listed again when the walk returns to it.
    nodes.push_back(a == nodes.back() ? b : a);
  }
  // The members change only after every test has passed; a failed call leaves the previous chain
  // in place.
  _edges = std::move(ordered);
  _nodes = std::move(nodes);
  return S_OK;
}

// The records are only forgotten, not deleted.
void VyrQelInflate3DEdgeChain::Reset()
{
  _edges.clear();
  _nodes.clear();
  _start = nullptr;
  _end = nullptr;
}

VyrQelStNode* VyrQelInflate3DEdgeChain::GetNextNode(const VyrQelInflate3DVertexRecord* record) const
{
  if (!record || _nodes.size() < 2)
    return nullptr;
  // A record that is not at the front is taken to be at the back without a test, so pass only
  // records of this chain's ends. With the nodes S, B, E, both ends give B.
  return record->GetNode() == _nodes.front() ? _nodes[1] : _nodes[_nodes.size() - 2];
}

// Unlike GetNextNode, this answers null for a node that is at neither end. In a closed chain the
// front is tested first, so the neighbour on the first edge is returned.
VyrQelStNode* VyrQelInflate3DEdgeChain::GetNeighbourNode(const VyrQelStNode* node) const
{
  if (_nodes.size() < 2 || !_nodes.front() || !_nodes.back())
    return nullptr;
  if (node == _nodes.front())
    return _nodes[1];
  if (node == _nodes.back())
    return _nodes[_nodes.size() - 2];
  return nullptr;
}

VyrQelStEdge* VyrQelInflate3DEdgeChain::GetEndEdge(const VyrQelInflate3DVertexRecord* record) const
{
  if (!record || !record->GetNode() || _edges.empty() || !_edges.front() || !_edges.back())
    return nullptr;
  // The first edge wins when both end edges hold the node, as in a closed chain or one of a single
  // edge.
  if (HasEnd(_edges.front(), record->GetNode()))
    return _edges.front();
  if (HasEnd(_edges.back(), record->GetNode()))
    return _edges.back();
  return nullptr;
}

// Looks the node up in the two records rather than in the node list, so it answers null until the
// records are set.
VyrQelInflate3DVertexRecord* VyrQelInflate3DEdgeChain::GetEndVertex(const VyrQelStNode* node) const
{
  if (_start && _start->GetNode() == node)
    return _start;
  if (_end && _end->GetNode() == node)
    return _end;
  return nullptr;
}

VyrQelStNode* VyrQelInflate3DEdgeChain::GetEndNodeAt(const VyrQelInflate3DVertex* vertex) const
{
  // Both records must be set, even if the first alone could answer. If both belong to the same
  // vertex, the start node is returned.
  if (!_start || !_end)
    return nullptr;
  if (_start->GetInflateVertex() == vertex)
    return _start->GetNode();
  if (_end->GetInflateVertex() == vertex)
    return _end->GetNode();
  return nullptr;
}

void VyrQelInflate3DEdgeChain::Dump() const
{
  if (_start)
    PrintNode("    Start Vertex: %f,  % f, %f\n", _start->GetNode());
  if (_end)
    PrintNode("    End Vertex: %f,  % f, %f\n", _end->GetNode());
}
