// Orders CAD edges into wires: chains of edges through vertices that two edges share (or through
// narrow gaps between free ends that continue each other), each oriented end to end, closed or not.
#include "VyrQelGeomOperCreateWire.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrGeoFactory.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQelGeomWire.h"
#include "VyrQelPath.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
// This is the cosine between two unit tangents; -0.9 is a turn of about 154 degrees, so even a
// sharp corner across a gap still joins and only a near reversal is refused.
constexpr double kOppositeTangents = -0.9;  // free ends whose tangents fold back further are not joined

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

// The edges that end at one vertex.
struct VertexEntry
{
  VyrVertex* vertex = nullptr;
  std::vector<int> edges;
};

// Merges both edge lists without duplicates and leaves the same result in each: {1} and {4} become
// {1, 4} twice. The lists are copies, so a later change to one entry does not reach the other.
void Unite(VertexEntry& a, VertexEntry& b)
{
  for (int e : b.edges)
    if (std::find(a.edges.begin(), a.edges.end(), e) == a.edges.end())
      a.edges.push_back(e);
  b.edges = a.edges;
}

// A null vertex matches nothing, not even another null, so edges without vertices are not taken as
// meeting.
bool SameCell(const VyrVertex* a, const VyrVertex* b)
{
  return a && b && (a == b || a->IsEqual(b));
}
}  // namespace

VyrQelGeomOperCreateWire::VyrQelGeomOperCreateWire() : _vertexPaths(32, 100) {}

VyrQelGeomOperCreateWire::~VyrQelGeomOperCreateWire()
{
  Remove();
}

// Gives back the one reference held on each edge and wire and on the configuration. No reference
// is taken on the paths, so they are just dropped. Initialize calls this first, so wires from an
// earlier Compute go away with the old edges.
void VyrQelGeomOperCreateWire::Remove()
{
  for (int i = 1; i <= _edges.Size(); ++i)
    if (_edges[i])
      _edges[i]->Release();
  _edges.RemoveAll();
  _paths.RemoveAll();
  for (int i = 1; i <= _wires.Size(); ++i)
    if (auto* wire = static_cast<VyrQelGeomWire*>(_wires[i]))
      wire->Release();
  _wires.RemoveAll();
  _numberOfWires = 0;
  // The map points at paths of the list just emptied, so it has to be cleared with it.
  _vertexPaths.Initialize(32, 100);
  if (_configuration)
    _configuration->Release();
  _configuration = nullptr;
}

// Keeps the edges, with a reference on each, and their paths as two parallel lists. Lists of
// different sizes are refused after the old content is already gone.
HRESULT VyrQelGeomOperCreateWire::Initialize(VyrListPtrVyrCell& edges, VyrQelListOfPath& paths,
                                             VyrSoftwareConfiguration* configuration)
{
  Remove();
  if (edges.Size() != paths.Size())
    return E_INVALIDARG;
  for (int i = 1; i <= edges.Size(); ++i)
  {
    VyrCell* cell = edges[i];
    VyrQelPath* path = paths[i];
    // An entry that is null, not one-dimensional or without a path is skipped in both lists, so
    // index i still pairs an edge with its path. Indices can therefore differ from the caller's:
    // with entry 2 of 3 skipped, entry 3 is stored at 2.
    if (!cell || cell->GetDimension() != 1 || !path)
      continue;
    cell->AddRef();
    _edges.Append(cell);
    _paths.Append(path);
    auto* edge = static_cast<VyrEdge*>(cell);
    // Both end vertices are mapped to the path because GetCoordinates is given a vertex alone and
    // needs the path's transformation.
    for (int end = 0; end < 2; ++end)
      if (VyrVertex* vertex = edge->GetVertex(end))
        _vertexPaths.Add(vertex, path);
  }
  // Both branches leave a reference for Remove to release.
  if (configuration)
    configuration->AddRef();
  else
    configuration = new VyrSoftwareConfiguration();
  _configuration = configuration;
  return S_OK;
}

HRESULT VyrQelGeomOperCreateWire::Compute(double tolerance)
{
  VyrListPtrVyrCell cells;
  VyrQelListOfPath paths;
  VyrRawCollint orientations;
  VyrRawCollint wireStarts;
  VyrRawCollint loops;
  const HRESULT ordered = OrderEdges(tolerance, cells, paths, orientations, wireStarts, loops);
  if (FAILED(ordered))
    return ordered;
  // wireStarts holds one more entry than there are chains, and its values are zero-based while the
  // lists count from 1. With starts 0, 3, 5 the first wire takes cells 1 to 3 and the second cells
  // 4 and 5.
  for (int k = 1; k < wireStarts.Size(); ++k)
  {
    VyrListPtrVyrCell chainCells;
    VyrQelListOfPath chainPaths;
    VyrRawCollint chainOrientations;
    for (int position = wireStarts[k]; position < wireStarts[k + 1]; ++position)
    {
      chainCells.Append(cells[position + 1]);
      chainPaths.Append(paths[position + 1]);
      chainOrientations.Append(orientations[position + 1]);
    }
    auto* wire = new VyrQelGeomWire();
    if (FAILED(wire->Initialize(chainCells, chainPaths, chainOrientations, loops[k], nullptr)))
    {
      // A wire that cannot be initialized is dropped and the others are still built, so the index
      // given to GetWireAt may differ from the chain's number.
      wire->Release();
      continue;
    }
    _wires.Append(wire);
    ++_numberOfWires;
  }
  return S_OK;
}

// The index is zero-based, unlike the list behind it. No reference is added: a caller that keeps
// the wire beyond the next Remove must take its own.
VyrQelGeomWire* VyrQelGeomOperCreateWire::GetWireAt(int i) const
{
  if (i < 0 || i >= _numberOfWires)
    return nullptr;
  return static_cast<VyrQelGeomWire*>(_wires[i + 1]);
}

HRESULT VyrQelGeomOperCreateWire::GetCoordinates(VyrVertex* vertex, double* xyz) const
{
  if (!vertex || !xyz)
    return E_INVALIDARG;
  double local[3];
  if (!vertex->GetPoint(local))
    return VYR_FAIL("the vertex has no point");
  // Stays null for a vertex that has no path, and the point is then returned in its own frame,
  // untransformed.
  void* found = nullptr;
  _vertexPaths.Lookup(vertex, found);
  if (auto* path = static_cast<VyrQelPath*>(found))
    path->GetTransformation().ApplyToPoint(local, xyz);
  else
    for (int k = 0; k < 3; ++k)
      xyz[k] = local[k];
  return S_OK;
}

// Works in stages that build on each other: a table of vertices with their edges, merging of equal
// vertices, joining of free ends across gaps, grouping into chains, then a walk through each chain
// that fixes order and orientation. The output lists are emptied first and describe the chains
// through zero-based starts.
HRESULT VyrQelGeomOperCreateWire::OrderEdges(double tolerance, VyrListPtrVyrCell& cells, VyrQelListOfPath& paths,
                                             VyrRawCollint& orientations, VyrRawCollint& wireStarts,
                                             VyrRawCollint& loops)
{
  cells.RemoveAll();
  paths.RemoveAll();
  orientations.RemoveAll();
  wireStarts.RemoveAll();
  loops.RemoveAll();
  const int count = _edges.Size();
  if (count == 0)
    return VYR_FAIL("no edges to order");
  // With a single edge there is nothing to order: it is one chain from 0 to 1 in its own
  // direction.
  if (count == 1)
  {
    cells.Append(_edges[1]);
    paths.Append(_paths[1]);
    orientations.Append(1);
    wireStarts.Append(0);
    wireStarts.Append(1);
    loops.Append(0);
    return S_OK;
  }

  try
  {
    std::vector<VyrEdge*> edges(static_cast<std::size_t>(count));
    for (int e = 0; e < count; ++e)
      edges[static_cast<std::size_t>(e)] = static_cast<VyrEdge*>(_edges[e + 1]);
    auto vertexOf = [&edges](int e, int end) { return edges[static_cast<std::size_t>(e)]->GetVertex(end); };
    auto bothVertices = [&vertexOf](int e) { return vertexOf(e, 0) && vertexOf(e, 1); };

    // The vertex table, and which entry each end of each edge belongs to.
    std::vector<VertexEntry> table;
    // Slot 2 * e + end gives the table entry of that end, so end 1 of edge 3 is slot 7; -1 marks
    // an end without a vertex.
    std::vector<int> entryOf(static_cast<std::size_t>(2 * count), -1);
    for (int e = 0; e < count; ++e)
      for (int end = 0; end < 2; ++end)
      {
        VyrVertex* vertex = vertexOf(e, end);
        if (!vertex)
          continue;
        int found = -1;
        // This first pass compares pointers only; equal vertices held as different objects get
        // separate entries, which are united further down.
        for (int t = 0; t < static_cast<int>(table.size()) && found < 0; ++t)
          if (table[static_cast<std::size_t>(t)].vertex == vertex)
            found = t;
        if (found < 0)
        {
          found = static_cast<int>(table.size());
          table.push_back({vertex, {}});
        }
        std::vector<int>& list = table[static_cast<std::size_t>(found)].edges;
        // An edge that starts and ends at the same vertex is listed once, so a list of two means
        // two different edges.
        if (std::find(list.begin(), list.end(), e) == list.end())
          list.push_back(e);
        entryOf[static_cast<std::size_t>(2 * e + end)] = found;
      }
    // The returned pointer goes into the table, which does not grow any more from here on.
    auto entryAt = [&](int e, int end) -> VertexEntry* {
      const int t = entryOf[static_cast<std::size_t>(2 * e + end)];
      return t < 0 ? nullptr : &table[static_cast<std::size_t>(t)];
    };
    std::unique_ptr<VyrPvqTopMathEvalToolKit> toolKit(
      VyrPvqCreateTopMathEvalToolKit(edges[0]->GetFactory(), _configuration));
    std::vector<std::uint32_t> tags(static_cast<std::size_t>(count));
    for (int e = 0; e < count; ++e)
      tags[static_cast<std::size_t>(e)] = edges[static_cast<std::size_t>(e)]->GetTag();

    // Entries of one vertex met under two objects share their edges.
    for (std::size_t i = 0; i < table.size(); ++i)
      for (std::size_t j = i + 1; j < table.size(); ++j)
        if (SameCell(table[i].vertex, table[j].vertex))
          Unite(table[i], table[j]);

    // The gap tolerance is capped by the shortest run of edges around any edge.
    std::vector<double> lengths(static_cast<std::size_t>(count));
    for (int e = 0; e < count; ++e)
      lengths[static_cast<std::size_t>(e)] =
        VyrQelWdnServices::GetLength(edges[static_cast<std::size_t>(e)], _configuration);
    double shortest = std::numeric_limits<double>::max();
    for (int e = 0; e < count; ++e)
    {
      if (!bothVertices(e))
        continue;
      // The run is the edge's length plus that of its neighbour at each end where exactly two
      // edges meet. An edge of 0.3 between edges of 2 and 5 has a run of 7.3; a free end or a
      // branching adds nothing.
      double run = lengths[static_cast<std::size_t>(e)];
      for (int end = 0; end < 2; ++end)
      {
        const VertexEntry* entry = entryAt(e, end);
        if (entry && entry->edges.size() == 2)
          for (int other : entry->edges)
            if (other != e)
              run += lengths[static_cast<std::size_t>(other)];
      }
      shortest = std::min(shortest, run);
    }
    // Without this cap a gap could be as wide as the whole piece it joins. With a tolerance of 0.1
    // and a shortest run of 0.04, gaps must stay below 0.02.
    const double gap = tolerance > 0.0 && shortest <= tolerance ? shortest / 2.0 : tolerance;

    // Free ends that nearly meet and continue each other become one junction.
    if (tolerance > 0.0)
    {
      struct FreeEnd
      {
        int edge = -1;
        int first = 0;
        VyrMathVector tangent;
        double position[3] = {0, 0, 0};
      };
      auto freeEnd = [&](std::size_t t, FreeEnd& end) {
        const VertexEntry& entry = table[t];
        // Only a vertex with a single edge is free. Uniting the ends of two different edges gives
        // both entries two edges, so neither is offered for another gap afterwards.
        if (entry.edges.size() != 1 || !bothVertices(entry.edges[0]))
          return false;
        end.edge = entry.edges[0];
        VyrEdge* edge = edges[static_cast<std::size_t>(end.edge)];
        // 1 when the free end is the edge's start, 0 when it is its end; this also selects the
        // parameter, 0 or 1, where the tangent is evaluated.
        end.first = SameCell(entry.vertex, edge->GetVertex(0)) ? 1 : 0;
        end.tangent = VyrMathVector(1, 0, 0);
        double derivative[3];
        if (toolKit && SUCCEEDED(toolKit->EvalFirstDerivative(edge, end.first ? 0.0 : 1.0, derivative)))
        {
          VyrMathVector tangent(derivative);
          if (tangent.Norm() > 0.0)
            end.tangent = tangent / tangent.Norm();
        }
        GetCoordinates(entry.vertex, end.position);
        return true;
      };
      for (std::size_t i = 0; i < table.size(); ++i)
      {
        FreeEnd a;
        if (!freeEnd(i, a))
          continue;
        // Squared, to compare with squared distances. The test below is strict, so a distance
        // equal to the gap does not join, and the bound shrinks to the nearest accepted end.
        double best = gap * gap;
        std::size_t candidate = table.size();
        for (std::size_t j = i + 1; j < table.size(); ++j)
        {
          FreeEnd b;
          if (!freeEnd(j, b))
            continue;
          // Tangents follow the edges' own directions. Where an end meets a start, a smooth
          // passage gives +1 directly; where two starts or two ends meet it gives -1, so the sign
          // is turned. Without a tool kit distance alone decides.
          const double dot = toolKit ? (a.tangent * b.tangent) * (a.first != b.first ? 1.0 : -1.0) : 1.0;
          const double d2 = (VyrMathVector(a.position) - VyrMathVector(b.position)).SquareNorm();
          if (d2 >= best)
            continue;
          if (dot >= kOppositeTangents)
          {
            candidate = j;
            best = d2;
          }
          else if (VyrTrace* print = Print())
            print->TraPrint("VyrQelGeomOperCreateWire::OrderEdges: Opposite tangent between edge=%u and edge=%u, "
                            "pscal=%f \n",
                            tags[static_cast<std::size_t>(a.edge)], tags[static_cast<std::size_t>(b.edge)], dot);
        }
        if (candidate < table.size())
          Unite(table[i], table[candidate]);
      }
    }

    // Chains: edges reached through vertices of fewer than three edges.
    std::vector<int> chainOf(static_cast<std::size_t>(count), -1);
    std::vector<std::vector<int>> chains;
    for (int e = 0; e < count; ++e)
    {
      if (chainOf[static_cast<std::size_t>(e)] >= 0)
        continue;
      const int k = static_cast<int>(chains.size());
      chains.push_back({e});
      chainOf[static_cast<std::size_t>(e)] = k;
      // The chain grows while it is being scanned, so its size and its content are read again on
      // each pass instead of being held by reference.
      for (std::size_t q = 0; q < chains.back().size(); ++q)
      {
        const int current = chains.back()[q];
        for (int end = 0; end < 2; ++end)
        {
          const VertexEntry* entry = entryAt(current, end);
          // Three or more edges at a vertex are a branching with no single way on, so the chain
          // stops there.
          if (!entry || entry->edges.size() >= 3)
            continue;
          for (int other : entry->edges)
            if (chainOf[static_cast<std::size_t>(other)] < 0)
            {
              chainOf[static_cast<std::size_t>(other)] = k;
              chains.back().push_back(other);
            }
        }
      }
    }

    // Orientation: walk each chain from an end (or, closed, from its edge of the largest tag).
    std::vector<int> orientationOf(static_cast<std::size_t>(count), 0);
    std::vector<char> visited(static_cast<std::size_t>(count), 0);
    for (const std::vector<int>& chain : chains)
    {
      int start = -1;
      int startEnd = 0;
      for (int e : chain)
      {
        for (int end = 0; end < 2 && start < 0; ++end)
        {
          const VertexEntry* entry = entryAt(e, end);
          // An end qualifies when its vertex does not join exactly two edges, which covers free
          // ends and branchings.
          if (vertexOf(e, end) && (!entry || entry->edges.size() != 2))
          {
            start = e;
            startEnd = end;
          }
        }
        if (start >= 0)
          break;
      }
      // No such end means the chain runs round. Starting from the largest tag makes the start
      // depend on the tags instead of the input order; between equal tags the first one met stays.
      if (start < 0)
      {
        start = chain.front();
        for (int e : chain)
          if (tags[static_cast<std::size_t>(e)] > tags[static_cast<std::size_t>(start)])
            start = e;
        startEnd = 0;
      }
      // Noted before the walk appends anything, so it is the zero-based position of the chain's
      // first edge.
      wireStarts.Append(cells.Size());
      int current = start;
      // The vertex through which the walk enters the current edge; the opposite vertex becomes the
      // way out.
      VyrVertex* arrival = vertexOf(start, startEnd);
      while (current >= 0 && !visited[static_cast<std::size_t>(current)])
      {
        VyrVertex* a = vertexOf(current, 0);
        VyrVertex* b = vertexOf(current, 1);
        VyrVertex* next = nullptr;
        if (SameCell(arrival, a))
          next = b;
        else if (SameCell(arrival, b))
          next = a;
        else if (a && b)
        {
          // Across a closed gap: the far end of this edge.
          double from[3];
          double pa[3];
          double pb[3];
          GetCoordinates(arrival, from);
          GetCoordinates(a, pa);
          GetCoordinates(b, pb);
          // After a gap the entry vertex belongs to the previous edge and matches neither end. The
          // nearer end touches the gap, so the farther one is the way out: from x = 0, with ends
          // at 0.01 and 5, it is the end at 5.
          next = (VyrMathVector(pa) - VyrMathVector(from)).SquareNorm() >
                     (VyrMathVector(pb) - VyrMathVector(from)).SquareNorm()
                   ? a
                   : b;
        }
        else
          next = b;
        // Leaving by vertex 1 means the edge is followed in its own direction, hence 1; leaving by
        // vertex 0 gives -1.
        orientationOf[static_cast<std::size_t>(current)] = SameCell(next, b) ? 1 : -1;
        visited[static_cast<std::size_t>(current)] = 1;
        cells.Append(_edges[current + 1]);
        paths.Append(_paths[current + 1]);
        orientations.Append(orientationOf[static_cast<std::size_t>(current)]);
        if (!a || !b)
          break;
        const VertexEntry* entry = entryAt(current, SameCell(next, a) ? 0 : 1);
        if (!entry || entry->edges.size() != 2)
          break;
        const int other = entry->edges[0] == current ? entry->edges[1] : entry->edges[0];
        // A visited neighbour means a closed chain has come back to its start.
        if (visited[static_cast<std::size_t>(other)] || !bothVertices(other))
          break;
        arrival = next;
        current = other;
      }
    }
    // Closing entry, so that the last chain also has an end to read.
    wireStarts.Append(cells.Size());

    // A chain is closed when it ends where it starts, or within the tolerance of it.
    for (int k = 1; k < wireStarts.Size(); ++k)
    {
      const int firstPosition = wireStarts[k] + 1;
      const int lastPosition = wireStarts[k + 1];
      int loop = 0;
      if (lastPosition >= firstPosition)
      {
        auto* first = static_cast<VyrEdge*>(cells[firstPosition]);
        auto* last = static_cast<VyrEdge*>(cells[lastPosition]);
        // With orientation 1 the chain enters its first edge at vertex 0; reversed, at vertex 1.
        // The last edge is read the other way round.
        VyrVertex* begin = first->GetVertex(orientations[firstPosition] == 1 ? 0 : 1);
        VyrVertex* end = last->GetVertex(orientations[lastPosition] == 1 ? 1 : 0);
        if (SameCell(begin, end))
          loop = 1;
        else if (begin && end)
        {
          double p[3];
          double q[3];
          // Compared with the full tolerance, not the capped gap. With a tolerance of 0.1, ends
          // 0.05 apart close the chain; with 0, only a shared vertex does.
          if (SUCCEEDED(GetCoordinates(begin, p)) && SUCCEEDED(GetCoordinates(end, q)) &&
              (VyrMathVector(p) - VyrMathVector(q)).SquareNorm() < tolerance * tolerance)
            loop = 1;
        }
      }
      loops.Append(loop);
    }
  }
  catch (const std::bad_alloc&)
  {
    // The lists may hold part of a chain when memory runs out, so they are emptied before the
    // failure is returned.
    cells.RemoveAll();
    paths.RemoveAll();
    orientations.RemoveAll();
    wireStarts.RemoveAll();
    loops.RemoveAll();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
