// Ordering a chain of edges in walking order, with the orientation of each edge and the chain's
// ends.

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <vector>

namespace
{
void Print(const char* text)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPut(text);
}

// The vertex must be an end of the edge; for any other vertex the start comes back. A closed edge
// gives the same vertex again.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}

bool StartsAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex;
}
}  // namespace

// Rewrites the list in walking order. For each edge placed, orientations holds 1 when it is walked
// from start to end and -1 when walked backwards. On success with a non-empty list the caller owns
// that array and frees it with delete[]. An empty list gives S_FALSE and no array. firstEdge and
// firstVertex are optional wishes for where the walk begins; the call fails when they do not fit
// the list.
HRESULT VyrQelTopManagerAlgorithmsServices::OrderEdges(VyrQelTopEdge* firstEdge, VyrQelTopVertex* firstVertex,
                                                       VyrQelListOfTopologicalObject& edges,
                                                       int*& orientations, short& closed,
                                                       VyrQelTopVertex*& startVertex,
                                                       VyrQelTopVertex*& endVertex)
{
  startVertex = endVertex = nullptr;
  orientations = nullptr;
  closed = 0;
  const int n = edges.Size();
  if (n == 0)
    return S_FALSE;
  // Sized for all listed edges, although fewer entries are filled when edges without both vertices
  // are dropped.
  orientations = new int[static_cast<std::size_t>(n)];
  if (n == 1)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
    if (!edge)
      return VYR_FAIL("the single edge is null");
    orientations[0] = 1;
    edge->GetCurrentVertices(startVertex, endVertex);
    closed = startVertex && startVertex == endVertex ? 1 : 0;
    return S_OK;
  }

  // Frees the array as well, so a caller never receives orientations from a failed chain.
  const auto fail = [&](const char* text) {
    Print(text);
    delete[] orientations;
    orientations = nullptr;
    return VYR_FAIL("the edges, first vertex and first edge do not chain");
  };
  // The edges report their current vertices, so the given vertex must be brought to its current
  // one before pointers are compared.
  if (firstVertex)
    firstVertex = firstVertex->GetCurrentVertex();

  struct Entry
  {
    VyrQelTopEdge* edge;
    VyrQelTopVertex* first;
    VyrQelTopVertex* second;
  };
  // The walk reads from this copy, because the list itself is emptied and refilled. Null edges and
  // edges lacking a vertex are kept here but skipped by each later step.
  std::vector<Entry> copy;
  copy.reserve(static_cast<std::size_t>(n));
  bool firstEdgeListed = false;
  bool firstVertexTouched = false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    Entry entry{edge, nullptr, nullptr};
    if (edge)
      edge->GetCurrentVertices(entry.first, entry.second);
    copy.push_back(entry);
    if (!edge || !entry.first || !entry.second)
      continue;
    const bool touches = firstVertex && (entry.first == firstVertex || entry.second == firstVertex);
    firstVertexTouched = firstVertexTouched || touches;
    // When only a vertex is given, the first listed edge touching it becomes the first edge.
    if (!firstEdge && touches)
      firstEdge = edge;
    if (edge == firstEdge)
    {
      firstEdgeListed = true;
      if (firstVertex && !touches)
        return fail(" OrderEdges  FirstVertex et FirstEdge incoherent \n");
    }
    // The vertices' work integers serve as counters, so values stored there before the call are
    // lost. They are cleared in this pass and counted in a later one, because clearing a shared
    // vertex while counting would wipe its count.
    entry.first->SetWorkAsInt(0);
    entry.second->SetWorkAsInt(0);
  }
  if (firstVertex && !firstVertexTouched)
    return fail(" OrderEdges FirstVertex incoherent \n");
  if (firstEdge && !firstEdgeListed)
    return fail(" OrderEdges FirstEdge incoherent \n");
  for (const Entry& entry : copy)
    if (entry.edge && entry.first && entry.second)
      for (VyrQelTopVertex* vertex : {entry.first, entry.second})
      {
        // Counts the edge ends meeting at each vertex: 1 is a free end, 2 an inner vertex, and 3 a
        // branch, which has no single walking order. A closed edge adds 2 to its vertex.
        vertex->SetWorkAsInt(vertex->GetWorkAsInt() + 1);
        if (vertex->GetWorkAsInt() == 3)
          return fail(" OrderEdges  Chainage non manifold \n");
      }
  int freeEnds = 0;
  VyrQelHashPTab counted(100);
  for (const Entry& entry : copy)
    if (entry.edge && entry.first && entry.second)
      for (VyrQelTopVertex* vertex : {entry.first, entry.second})
        if (counted.Find(vertex) < 0)
        {
          counted.FindOrAdd(vertex);
          if (vertex->GetWorkAsInt() == 1)
            ++freeEnds;
        }
  // Edges A-B, B-C and C-D leave A and D free, giving 2; a ring gives 0. Two separate open chains
  // give 4 and are refused.
  if (freeEnds != 0 && freeEnds != 2)
  {
    if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    {
      VyrQelTraceServices::_Print->TraPrint(" OrderEdges  : Chainage de %d edges non continu \n", n);
      for (int i = 0; i < n; ++i)
      {
        const Entry& entry = copy[static_cast<std::size_t>(i)];
        VyrQelTraceServices::_Print->TraPrint(
            " edge : %d Tag : %u (%u, %u) \n", i, entry.edge ? entry.edge->GetTag() : 0u,
            entry.first ? entry.first->GetTag() : 0u, entry.second ? entry.second->GetTag() : 0u);
      }
    }
    delete[] orientations;
    orientations = nullptr;
    return VYR_FAIL("the edges do not make one continuous chain");
  }

  // Where the walk starts.
  VyrQelTopVertex* start = firstVertex;
  if (!start)
  {
    if (!firstEdge)
    {
      // With nothing given, the walk begins at a free end. If there is none the chain is a ring,
      // and the first usable edge starts it.
      for (const Entry& entry : copy)
        if (entry.edge && entry.first && entry.second &&
            (entry.first->GetWorkAsInt() == 1 || entry.second->GetWorkAsInt() == 1))
        {
          firstEdge = entry.edge;
          start = entry.first->GetWorkAsInt() == 1 ? entry.first : entry.second;
          break;
        }
      if (!firstEdge)
      {
        closed = 1;
        for (const Entry& entry : copy)
          if (entry.edge && entry.first && entry.second)
          {
            firstEdge = entry.edge;
            start = entry.first;
            break;
          }
      }
    }
    else
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      firstEdge->GetCurrentVertices(a, b);
      // Takes the second vertex only when it is a free end and the first is not, so that a first
      // edge at the end of an open chain is walked inwards.
      start = (a && (a->GetWorkAsInt() == 1 || !b || b->GetWorkAsInt() != 1)) ? a : b;
    }
  }
  if (!firstEdge || !start)
    return fail(" firstEdge non trouve \n");
  if (freeEnds == 0)
    closed = 1;

  // No failure return lies beyond this point, so a refused call leaves the caller's list as it
  // was.
  edges.RemoveAll();
  int count = 0;
  VyrQelTopEdge* current = firstEdge;
  // For an edge stored from B to A, a walk starting at A gives -1.
  int orientation = StartsAt(current, start) ? 1 : -1;
  VyrQelTopVertex* next = OtherEnd(current, start);
  std::vector<bool> used(copy.size(), false);
  for (std::size_t i = 0; i < copy.size(); ++i)
    if (copy[i].edge == firstEdge)
    {
      used[i] = true;
      break;
    }
  while (current)
  {
    edges.VyrQelArrayOfPtr::Append(current);
    orientations[count++] = orientation;
    VyrQelTopEdge* found = nullptr;
    // Looks for an unused edge at the vertex just reached. From A, the edges A-B, C-B and C-D get
    // the orientations 1, -1 and 1.
    for (std::size_t i = 0; i < copy.size() && !found; ++i)
    {
      const Entry& entry = copy[i];
      if (used[i] || !entry.edge || !entry.first || !entry.second)
        continue;
      if (entry.first == next || entry.second == next)
      {
        found = entry.edge;
        used[i] = true;
        orientation = entry.first == next ? 1 : -1;
        next = entry.first == next ? entry.second : entry.first;
      }
    }
    if (!found)
      break;
    // The ring is complete, so its last edge is stored here because the loop ends before the next
    // turn would store it.
    if (next == start)
    {
      edges.VyrQelArrayOfPtr::Append(found);
      orientations[count++] = orientation;
      break;
    }
    current = found;
  }
  auto* head = static_cast<VyrQelTopEdge*>(edges.GetFastAt(0));
  auto* tail = static_cast<VyrQelTopEdge*>(edges.GetFastAt(edges.Size() - 1));
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  head->GetCurrentVertices(a, b);
  startVertex = orientations[0] == 1 ? a : b;
  int usable = 0;
  for (const Entry& entry : copy)
    if (entry.edge && entry.first && entry.second)
      ++usable;
  // A list of several pieces is walked on the first one only; its end is then not known.
  if (count == usable)
  {
    // The end is read against the last edge's orientation. For a ring this is the start vertex
    // again.
    tail->GetCurrentVertices(a, b);
    endVertex = orientations[count - 1] == 1 ? b : a;
  }
  return S_OK;
}
