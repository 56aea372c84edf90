/*
 * Turns a list of edges into a graph of vertices and finds the shortest chain of edges between two
 * of them with Dijkstra's algorithm, using tessellated edge lengths as weights. Build has to come
 * first: it creates one node per vertex and one arc per edge, and each arc registers itself with
 * its end nodes. ComputeShortestPath then seeds the distances, lets ComputeDistances settle them
 * and walks the predecessors back from the target. Settled nodes are recorded by the current key
 * of their vertices, which is reserved from the topology manager for the search. The graph owns
 * its nodes and arcs through two linked lists.
 */
#include "VyrQelTopGraph.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGraphArc.h"
#include "VyrQelTopGraphNode.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <limits>

namespace
{
constexpr double kFar = std::numeric_limits<double>::max();
}

// --- Nodes and arcs -----------------------------------------------------------------------------

VyrQelTopGraphNode::VyrQelTopGraphNode(VyrQelTopGraph* graph, VyrQelTopVertex* vertex)
    : _Graph(graph),
      _Vertex(vertex)
{}

VyrQelTopGraphNode::~VyrQelTopGraphNode() { _Arcs.RemoveAll(); }

HRESULT VyrQelTopGraphNode::AddArc(VyrQelTopGraphArc* arc)
{
  if (!arc)
    return E_INVALIDARG;
  // An arc already in the list is accepted silently, so adding it again is harmless.
  for (int i = _Arcs.Size() - 1; i >= 0; --i)
    if (_Arcs[i] == arc)
      return S_OK;
  _Arcs.Append(arc);
  return S_OK;
}

// The count and the neighbours are added to what the caller passes in, while the arcs are
// replaced. A neighbour reached by two arcs appears twice.
void VyrQelTopGraphNode::GetNeighbours(int& count, VyrQelList<VyrQelTopGraphNode>& neighbours,
                                       VyrQelList<VyrQelTopGraphArc>& arcs) const
{
  for (int i = 0; i < _Arcs.Size(); ++i)
  {
    VyrQelTopGraphArc* arc = _Arcs[i];
    if (!arc)
      break;
    neighbours.Append(arc->GetOther(this));
    ++count;
  }
  arcs = _Arcs;
}

VyrQelTopGraphArc::VyrQelTopGraphArc(VyrQelTopGraph* graph, VyrQelTopEdge* edge, VyrQelTopGraphNode* first,
                                     VyrQelTopGraphNode* second)
    : _Weight(edge ? edge->GetLengthOnTess() : 0.0),
      _FirstNode(first),
      _SecondNode(second),
      _Graph(graph),
      _Edge(edge)
{
  if (_FirstNode)
    _FirstNode->AddArc(this);
  // A closed edge has the same node at both ends and must be registered there only once.
  if (_SecondNode && _SecondNode != _FirstNode)
    _SecondNode->AddArc(this);
}

VyrQelTopGraphArc::~VyrQelTopGraphArc() = default;

// The node must be an end of the arc: any node other than the first is answered with the first.
// For a closed edge the result is the node itself.
VyrQelTopGraphNode* VyrQelTopGraphArc::GetOther(const VyrQelTopGraphNode* node) const
{
  return node == _FirstNode ? _SecondNode : _FirstNode;
}

// --- The graph ----------------------------------------------------------------------------------

VyrQelTopGraph::VyrQelTopGraph() { _ObjectMap.Initialize(104, 100); }

VyrQelTopGraph::~VyrQelTopGraph()
{
  for (VyrQelTopGraphArc* arc = _FirstArc; arc;)
  {
    // The link is read before the delete, since it lives in the object being freed.
    VyrQelTopGraphArc* next = arc->_Next;
    delete arc;
    arc = next;
  }
  for (VyrQelTopGraphNode* node = _FirstNode; node;)
  {
    VyrQelTopGraphNode* next = node->_Next;
    delete node;
    node = next;
  }
  _FirstArc = nullptr;
  _FirstNode = nullptr;
  _ObjectMap.Reset();
}

void VyrQelTopGraph::AddNode(VyrQelTopGraphNode* node)
{
  node->_Next = _FirstNode;
  _FirstNode = node;
}

void VyrQelTopGraph::AddArc(VyrQelTopGraphArc* arc)
{
  arc->_Next = _FirstArc;
  _FirstArc = arc;
}

HRESULT VyrQelTopGraph::Build(VyrQelListOfTopologicalObject* edges)
{
  if (!edges || edges->Size() == 0)
    return E_INVALIDARG;
  // The whole list is checked before anything is added, so a wrong object leaves the graph
  // unchanged.
  for (const VyrQelTopologicalObject* object : *edges)
    if (object && object->GetDimension() != VyrQelTopologicalDimension::Edge)
      return VYR_FAIL("an object of the list is not an edge");
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*edges))
  {
    if (!edge)
      continue;
    if (!_Manager)
      _Manager = edge->GetTopManager();
    void* known = nullptr;
    // One map holds both kinds of keys, edges leading to arcs and vertices to nodes. An edge
    // already known is skipped, so duplicates are harmless and a later call can extend the graph.
    if (_ObjectMap.Lookup(edge, known) >= 0)
      continue;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      continue;
    VyrQelTopGraphNode* nodes[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
      void* found = nullptr;
      if (_ObjectMap.Lookup(ends[i], found) >= 0)
        nodes[i] = static_cast<VyrQelTopGraphNode*>(found);
      else
      {
        nodes[i] = new VyrQelTopGraphNode(this, ends[i]);
        AddNode(nodes[i]);
        // The node enters the map at once, so that the second end of a closed edge finds it
        // instead of creating another.
        _ObjectMap.Add(ends[i], nodes[i]);
      }
    }
    auto* arc = new VyrQelTopGraphArc(this, edge, nodes[0], nodes[1]);
    AddArc(arc);
    _ObjectMap.Add(edge, arc);
  }
  return S_OK;
}

HRESULT VyrQelTopGraph::ComputeDistances(VyrQelTopGraphNode* /*start*/, VyrQelTopGraphNode* /*target*/)
{
  int count = 0;
  for (VyrQelTopGraphNode* node = _FirstNode; node; node = node->_Next)
    ++count;
  // The start node is settled by the caller, so count - 1 rounds cover the others. Distances are
  // computed for all reachable nodes, without stopping at the target.
  for (int iteration = 0; iteration < count - 1; ++iteration)
  {
    VyrQelTopGraphNode* selected = nullptr;
    double best = kFar;
    // The comparison is strict, so a node still at the far distance is never selected; when only
    // such nodes remain, the rounds pass without effect.
    for (VyrQelTopGraphNode* node = _FirstNode; node; node = node->_Next)
      if (node->_Vertex && !node->_Vertex->HasCurrentKey() && node->_Distance < best)
      {
        best = node->_Distance;
        selected = node;
      }
    if (!selected)
      continue;
    selected->_Vertex->SetCurrentKey();
    for (int i = 0; i < selected->_Arcs.Size(); ++i)
    {
      VyrQelTopGraphArc* arc = selected->_Arcs[i];
      if (!arc)
        break;
      VyrQelTopGraphNode* neighbour = arc->GetOther(selected);
      if (!neighbour || !neighbour->_Vertex || neighbour->_Vertex->HasCurrentKey())
        continue;
      const double alternative = selected->_Distance + arc->_Weight;
      // With arcs start-A of 3, A-B of 2 and start-B of 6, B drops from 6 to 5 when A is settled
      // and takes A as predecessor. On a tie the earlier route stays.
      if (alternative < neighbour->_Distance)
      {
        neighbour->_Distance = alternative;
        neighbour->_Predecessor = selected;
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelTopGraph::ComputeShortestPath(VyrQelTopVertex* from, VyrQelTopVertex* to,
                                            VyrQelListOfTopologicalObject* path)
{
  if (!from || !to || from == to || !path || !_Manager)
    return E_INVALIDARG;
  // The path is emptied before the lookups, so it is empty after a failed one too. The lookups in
  // turn precede the key reservation, which therefore never has to be undone.
  path->RemoveAll();
  void* found = nullptr;
  if (_ObjectMap.Lookup(from, found) < 0)
    return VYR_FAIL("the start vertex is not in the graph");
  auto* start = static_cast<VyrQelTopGraphNode*>(found);
  if (_ObjectMap.Lookup(to, found) < 0)
    return VYR_FAIL("the end vertex is not in the graph");
  auto* target = static_cast<VyrQelTopGraphNode*>(found);

  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  for (VyrQelTopGraphNode* node = _FirstNode; node; node = node->_Next)
  {
    node->_Distance = kFar;
    // The start is everyone's default predecessor, so seeding its neighbours below only has to set
    // their distance.
    node->_Predecessor = start;
  }
  start->_Distance = 0.0;
  start->_Predecessor = nullptr;
  from->SetCurrentKey();
  // The start carries the key and is never selected in ComputeDistances, so its arcs are relaxed
  // here. Among parallel arcs the shortest one counts.
  for (int i = 0; i < start->_Arcs.Size(); ++i)
  {
    VyrQelTopGraphArc* arc = start->_Arcs[i];
    if (!arc)
      break;
    VyrQelTopGraphNode* neighbour = arc->GetOther(start);
    if (neighbour != start && arc->_Weight < neighbour->_Distance)
      neighbour->_Distance = arc->_Weight;
  }

  if (SUCCEEDED(ComputeDistances(start, target)))
  {
    VyrQelTopGraphNode* node = target;
    // A target that cannot be reached still has the start as predecessor, but no arc links the
    // two: nothing is appended and the call succeeds with an empty path.
    for (VyrQelTopGraphNode* previous = node->_Predecessor; previous && node != start;
         node = previous, previous = previous->_Predecessor)
    {
      // Only the predecessor node was stored, so the arc is searched again, taking the shortest of
      // parallel edges as the distances did.
      VyrQelTopGraphArc* shortest = nullptr;
      double best = kFar;
      for (int i = 0; i < previous->_Arcs.Size(); ++i)
      {
        VyrQelTopGraphArc* arc = previous->_Arcs[i];
        if (arc && arc->GetOther(previous) == node && arc->_Weight < best)
        {
          best = arc->_Weight;
          shortest = arc;
        }
      }
      if (shortest && (!path->IsUnique() || !path->Contains(shortest->_Edge)))
        path->Append(shortest->_Edge);
    }
  }
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
  // The walk went from the target to the start; the caller gets the edges from start to end.
  path->Reverse();
  return S_OK;
}
