// Helpers shared by the sources of the recombination walk: triangles and the edge joining two
// faces, the few faces, edges and nodes of an object, and what the walk may change.
#pragma once

#include "VyrQelConnectivityServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace VyrQelStRecombineTriasLocal
{
inline bool IsTriangle(const VyrQelStObject* face) { return face && face->GetNbOfFathers() == 3; }

inline VyrQelStEdge* Joining(VyrQelStObject* a, VyrQelStObject* b)
{
  if (!a || !b)
    return nullptr;
  VyrQelStObject* ends[2] = {a, b};
  return VyrQelStEdge::Find(2, ends, nullptr);
}

// A few objects next to one object (the faces of an edge, the sides or corners of a face), held
// in place up to the usual count and on the heap beyond it: the walk and its dry runs ask for them
// at every step, and a heap block each time costs more than the answer.
class Few
{
public:
  void push_back(VyrQelStObject* object)
  {
    if (_count < kInPlace)
      _inPlace[_count] = object;
    else
    {
      if (_count == kInPlace)
        _more.assign(_inPlace.begin(), _inPlace.end());
      _more.push_back(object);
    }
    ++_count;
  }
  VyrQelStObject* const* begin() const { return _count <= kInPlace ? _inPlace.data() : _more.data(); }
  VyrQelStObject* const* end() const { return begin() + _count; }
  std::size_t size() const { return _count; }
  VyrQelStObject* operator[](std::size_t i) const { return begin()[i]; }

private:
  static constexpr std::size_t kInPlace = 8;
  std::array<VyrQelStObject*, kInPlace> _inPlace{};
  std::vector<VyrQelStObject*> _more;
  std::size_t _count = 0;
};

// The faces (sons) of an edge, in order.
inline Few FacesOf(const VyrQelStObject* edge)
{
  Few faces;
  short n = 0;
  VyrQelStObject** sons = edge ? edge->GetSons(n) : nullptr;
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == 2)
      faces.push_back(sons[i]);
  return faces;
}

inline Few EdgesOf(const VyrQelStObject* face)
{
  Few edges;
  short n = 0;
  VyrQelStObject** fathers = face ? face->GetFathers(n) : nullptr;
  for (int i = 0; fathers && i < n; ++i)
    edges.push_back(fathers[i]);
  return edges;
}

// The nodes of the object in its own order, read into `list` (emptied first).
inline void ReadNodes(const VyrQelStObject* object, VyrQelStListOfObjects& list)
{
  list.Reset();
  if (object)
    object->GetComposition(list);
}

// One list per thread for the composition of the objects asked about, so that it grows once.
inline VyrQelStListOfObjects& CompositionList()
{
  thread_local VyrQelStListOfObjects list(4);
  return list;
}

inline Few NodesOf(const VyrQelStObject* object)
{
  Few nodes;
  // An edge's composition is its two ends, those it has.
  if (object && object->GetDimension() == 1)
  {
    const auto* edge = static_cast<const VyrQelStEdge*>(object);
    for (VyrQelStNode* end : {edge->GetStartNode(), edge->GetEndNode()})
      if (end)
        nodes.push_back(end);
    return nodes;
  }
  VyrQelStListOfObjects& list = CompositionList();
  ReadNodes(object, list);
  for (VyrQelStObject* node : list)
    nodes.push_back(node);
  return nodes;
}

inline bool Holds(const VyrQelStObject* object, const VyrQelStObject* node)
{
  if (!object || !node)
    return false;
  if (object->GetDimension() == 1)
  {
    const auto* edge = static_cast<const VyrQelStEdge*>(object);
    return edge->GetStartNode() == node || edge->GetEndNode() == node;
  }
  VyrQelStListOfObjects& list = CompositionList();
  ReadNodes(object, list);
  return std::find(list.begin(), list.end(), node) != list.end();
}

// Whether the face lies around the node: a face (son) of one of its edges (sons).
inline bool FacesAround(VyrQelStNode* node, const VyrQelStObject* face)
{
  if (!face)
    return false;
  short nbEdges = 0;
  VyrQelStObject** edges = node->GetSons(nbEdges);
  for (int i = 0; edges && i < nbEdges; ++i)
  {
    short nbFaces = 0;
    VyrQelStObject** around = edges[i] ? edges[i]->GetSons(nbFaces) : nullptr;
    for (int j = 0; around && j < nbFaces; ++j)
      if (around[j] == face)
        return true;
  }
  return false;
}

inline bool IsOptimisable(const VyrQelStObject* object)
{
  const VyrIQelStPartition* partition = object ? object->GetPartition() : nullptr;
  return partition && partition->IsTopoOpimizable();
}
}  // namespace VyrQelStRecombineTriasLocal
