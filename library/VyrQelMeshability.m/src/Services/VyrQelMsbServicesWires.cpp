// Wires of topological edges for the meshability analysis: copied, oriented, closed, walked between
// two vertices, and read from or skipped in the meshability tags.
#include "VyrQelMsbServices.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kWalkCapacity = 4;      // a wire walked between two vertices starts with room for four edges
constexpr int kReversedCapacity = 5;  // the reversed copy of an oriented wire

// Assumes that the vertex is an end of the edge: otherwise the start vertex is returned as if it
// were the far end. An edge closed on itself gives the same vertex back.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start == vertex ? end : start;
}

bool HasEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A null vertex never matches, even when the edge has a null end.
  return vertex && (start == vertex || end == vertex);
}

// A new wire of the edges in the given order, null edges skipped; null when an edge is refused.
VyrQelTopWire* WireOf(const std::vector<VyrQelTopEdge*>& edges, int capacity, unsigned char unique)
{
  // The unique_ptr frees the partial wire when an edge is refused. On success the caller owns the
  // result, and a list with no usable edge gives null.
  std::unique_ptr<VyrQelTopWire> wire;
  for (VyrQelTopEdge* edge : edges)
  {
    if (!edge)
      continue;
    if (!wire)
      wire = std::make_unique<VyrQelTopWire>(edge, capacity, unique);
    else if (wire->AddEdge(edge, 0) != VyrQelTopWire::Added)
      return nullptr;
  }
  return wire.release();
}

std::vector<VyrQelTopEdge*> EdgesOf(const VyrQelTopWire* wire)
{
  std::vector<VyrQelTopEdge*> edges;
  const int count = wire->GetNbEdge();
  // Null entries are kept so that positions agree with those in the wire; callers decide whether
  // to skip or refuse them.
  for (int i = 0; i < count; ++i)
    edges.push_back(wire->GetEdge(i, nullptr));
  return edges;
}

// Reads the next integer at the one-based cursor; false past the end.
bool ReadTag(const VyrRawCollint& tags, int& cursor, int& value)
{
  // On failure the cursor and the value are left untouched.
  if (cursor < 1 || cursor > tags.Size())
    return false;
  value = tags[cursor];
  ++cursor;
  return true;
}

// The usable edge that a stream number names, or null.
VyrQelTopEdge* EdgeOfTag(VyrQelTopManager* manager, int tag)
{
  // Tested before the cast, since a negative number would turn into a large unsigned stream
  // number.
  if (tag <= 0)
    return nullptr;
  VyrQelTopologicalObject* object = manager->GetObjectFromStreamNumber(static_cast<unsigned>(tag));
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Edge || !VyrQelMsbWalks::IsUsable(object))
    return nullptr;
  return static_cast<VyrQelTopEdge*>(object);
}

}  // namespace

// Copies an open or closed wire so that it starts at the vertex. The result is a new wire owned by
// the caller, even when the order does not change; null means that the vertex is at neither end.
VyrQelTopWire* VyrQelMsbServices::BuildWire(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  if (!wire || !vertex || wire->GetNbEdge() < 1)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  if (start != vertex)
  {
    if (end != vertex)
      return nullptr;
    // The wire ends at the vertex, so the edges are taken backwards: AB, BC, CD asked from D
    // becomes CD, BC, AB.
    std::reverse(edges.begin(), edges.end());
  }
  return WireOf(edges, wire->GetNbEdge(), 1);
}

// Walks from edge to edge until it reaches the end vertex. From A with edge AB to D, it goes to B,
// takes BC to C, then CD to D and stops. The first edge must touch start, which is not checked,
// and the caller owns the wire.
VyrQelTopWire* VyrQelMsbServices::BuildWire(const VyrQelTopVertex* start, VyrQelTopEdge* edge,
                                            const VyrQelTopVertex* end)
{
  if (!start || !edge || !end)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(edge, kWalkCapacity, 1);
  VyrQelTopEdge* walked = edge;
  VyrQelTopVertex* current = OtherEnd(edge, start);
  // Each step appends an edge not yet in the wire, so the walk ends within the topology's edges.
  while (true)
  {
    // Tested before the return to start, so that a walk with the same start and end vertex closes
    // the loop and succeeds instead of failing on the next test.
    if (current == end)
      return wire.release();
    if (!current || current == start)
      return nullptr;
    VyrQelListOfTopologicalObject connected;
    current->GetConnected(VyrQelTopologicalDimension::Edge, connected, 3, 0);
    VyrQelTopEdge* chosen = nullptr;
    for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(connected))
    {
      // The first suitable edge is taken and never reconsidered, so at a vertex with several ways
      // on, a wrong turn gives null even if another path leads to the end.
      if (candidate && candidate != walked && HasEnd(candidate, current))
      {
        chosen = candidate;
        break;
      }
    }
    // Meeting an edge already in the wire means the walk is going round in a circle without
    // reaching the end.
    if (!chosen || chosen == edge || wire->IsIn(chosen) >= 0)
      return nullptr;
    if (wire->AddEdge(chosen, 0) != VyrQelTopWire::Added)
      return nullptr;
    walked = chosen;
    current = OtherEnd(chosen, current);
  }
}

// Rotates a loop so that it begins at the vertex, keeping its direction. The caller owns the new
// wire; a wire that is not a loop, or does not pass through the vertex, gives null.
VyrQelTopWire* VyrQelMsbServices::BuildClosedWire(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  if (!wire || !vertex || wire->GetNbEdge() < 1 || !wire->IsLoop())
    return nullptr;
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  const int count = static_cast<int>(edges.size());
  int first = -1;
  for (int i = 0; i < count && first < 0; ++i)
    if (edges[static_cast<std::size_t>(i)] && HasEnd(edges[static_cast<std::size_t>(i)], vertex))
      first = i;
  if (first < 0)
    return nullptr;
  // Two neighbouring edges touch the vertex, and the loop must start with the later one. At
  // position 0 the neighbour before is the last edge, hence the wrap.
  const VyrQelTopEdge* before = edges[static_cast<std::size_t>(first == 0 ? count - 1 : first - 1)];
  // For AB, BC, CD, DA and vertex C, the first hit is BC at 1; AB before it lacks C, so the start
  // is 2 and the order is CD, DA, AB, BC. For vertex A the hit is 0, DA before it has A, and the
  // start stays 0.
  const int start = before && HasEnd(before, vertex) ? first : (first + 1) % count;
  std::vector<VyrQelTopEdge*> ordered;
  for (int k = 0; k < count; ++k)
  {
    VyrQelTopEdge* edge = edges[static_cast<std::size_t>((start + k) % count)];
    if (!edge)
      return nullptr;
    ordered.push_back(edge);
  }
  return WireOf(ordered, count, 1);
}

// Gives a wire that begins at the vertex, building one only when the order must be reversed. The
// result may thus be the argument itself, so the caller must compare the two pointers before
// deleting either.
VyrQelTopWire* VyrQelMsbServices::GetOrientedWire(VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  if (!wire || !vertex || wire->GetNbEdge() < 1)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  // A single edge has no order to reverse, so it is returned without checking that the vertex
  // belongs to it.
  if (wire->GetNbEdge() == 1 || start == vertex)
    return wire;
  if (end != vertex)
    return nullptr;
  std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  std::reverse(edges.begin(), edges.end());
  return WireOf(edges, kReversedCapacity, 1);
}

// Reads a block made of an edge count and that many edge stream numbers. A block 2, 17, 18 at
// cursor 1 leaves the cursor at 4. After a failure the cursor may stand inside the block, so
// reading cannot go on from there.
VyrQelTopWire* VyrQelMsbServices::BuildWireFromTags(VyrQelTopManager* topManager, const VyrRawCollint& tags,
                                                    int& cursor)
{
  if (!topManager)
    return nullptr;
  int count = 0;
  if (!ReadTag(tags, cursor, count) || count < 1)
    return nullptr;
  // The count must fit in what is left of the list before anything is made from it.
  if (count > tags.Size() - cursor + 1)
    return nullptr;
  int tag = 0;
  if (!ReadTag(tags, cursor, tag))
    return nullptr;
  // The wire is constructed from its first edge, so this one is resolved before the loop.
  VyrQelTopEdge* first = EdgeOfTag(topManager, tag);
  if (!first)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(first, count, 0);
  for (int i = 1; i < count; ++i)
  {
    if (!ReadTag(tags, cursor, tag))
      return nullptr;
    VyrQelTopEdge* edge = EdgeOfTag(topManager, tag);
    if (!edge)
      return nullptr;
    wire->AddEdge(edge, 0);  // a refused edge leaves the wire as it was
  }
  return wire.release();
}

// Steps over the block that BuildWireFromTags reads, without resolving its edges; both must agree
// on the layout.
HRESULT VyrQelMsbServices::IncrementWireMeshabilityTags(const VyrRawCollint& tags, int& cursor)
{
  int count = 0;
  if (!ReadTag(tags, cursor, count))
    return VYR_FAIL("a wire block starts past the end of the tags");
  // The cursor is already past the count. With 6 tags and the cursor now at 4, 6 - 4 + 1 = 3
  // integers remain, so a count of 3 fits and moves the cursor to 7, just past the end.
  if (count < 1 || count > tags.Size() - cursor + 1)
    return VYR_FAIL("a wire block's edge count does not fit in the tags");
  cursor += count;
  return S_OK;
}

// Compares the edges alone, not their order or direction. Equal counts let a one-way search
// suffice as long as no wire repeats an edge; two empty wires are the same.
bool VyrQelMsbServices::SameWire(const VyrQelTopWire* first, const VyrQelTopWire* second)
{
  if (!first || !second || first->GetNbEdge() != second->GetNbEdge())
    return false;
  for (VyrQelTopEdge* edge : EdgesOf(first))
    if (!edge || second->IsIn(edge) < 0)
      return false;
  return true;
}

// Sums the edge lengths from start to end along the wire. For AB, BC, CD of lengths 2, 3, 4, from
// B to D gives 7. It does not wrap round, and -1.0 means that end was not reached after start.
double VyrQelMsbServices::GetWireLength(const VyrQelTopWire* wire, const VyrQelTopVertex* start,
                                        const VyrQelTopVertex* end)
{
  if (!wire || !start || !end)
    return -1.0;
  const int count = wire->GetNbEdge();
  bool started = false;
  double length = 0.0;
  for (int i = 0; i < count; ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
    if (!edge)
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    edge->GetCurrentVertices(first, second);
    if (!first || !second)
      continue;
    // The edge lies backwards in the wire, so its ends are swapped to follow the direction of
    // travel; otherwise the start would be looked for at the wrong end.
    if (orientation < 0)
      std::swap(first, second);
    if (!started)
    {
      if (first != start)
        continue;
      started = true;
    }
    length += edge->GetLength(0);
    // Tested after the edge is added, so equal start and end vertices measure a whole loop instead
    // of returning zero.
    if (second == end)
      return length;
  }
  return -1.0;
}

void VyrQelMsbServices::GetClosestVertices(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                           VyrQelTopVertex*& onFirst, VyrQelTopVertex*& onSecond)
{
  onFirst = nullptr;
  if (!first || !second)
    return;
  VyrQelListOfTopologicalObject firstVertices;
  VyrQelListOfTopologicalObject secondVertices;
  if (FAILED(first->GetAllVertices(firstVertices, 3)) || FAILED(second->GetAllVertices(secondVertices, 3)))
    return;
  double best = -1.0;
  for (VyrQelTopVertex* a : VyrTyped<VyrQelTopVertex>(firstVertices))
  {
    if (!a)
      continue;
    double pa[3];
    a->GetCoor(pa);
    for (VyrQelTopVertex* b : VyrTyped<VyrQelTopVertex>(secondVertices))
    {
      if (!b)
        continue;
      double pb[3];
      b->GetCoor(pb);
      // Squared distances order pairs just as distances do, so no square root is needed: offsets
      // 3, 4, 0 give 25.
      const double d = (pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                       (pa[2] - pb[2]) * (pa[2] - pb[2]);
      // A negative best means no pair yet. The strict comparison keeps the first pair found when
      // several are equally close.
      if (best < 0.0 || d < best)
      {
        best = d;
        onFirst = a;
        onSecond = b;
      }
    }
  }
}

// Finds where the domain's contour leaves the wire: the first contour edge outside the wire that
// has an end on it. The shared vertex comes back in vertex, which is null when there is no such
// edge.
VyrQelTopEdge* VyrQelMsbServices::GetStartEdgeFromWire(VyrQelTopDomain* domain, const VyrQelTopWire* wire,
                                                       VyrQelTopVertex*& vertex)
{
  vertex = nullptr;
  if (!domain || !wire)
    return nullptr;
  VyrQelListOfTopologicalObject vertices;
  wire->GetAllVertices(vertices, 0);
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    // Edges of the wire itself touch its vertices too, so they must be ruled out first.
    if (!edge || wire->IsIn(edge) >= 0)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The start vertex is tried first, so it is the one reported when both ends lie on the wire.
    for (VyrQelTopVertex* candidate : {start, end})
      if (candidate && vertices.Contains(candidate))
      {
        vertex = candidate;
        return edge;
      }
  }
  return nullptr;
}
