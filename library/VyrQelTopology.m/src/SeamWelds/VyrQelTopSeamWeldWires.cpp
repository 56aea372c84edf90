// A seam weld's wires once its cells are ordered: their ends, the groups of topological edges that
// stand for each wire, the wires' vertices, lengths and data, and the studio partitions.
#include "VyrQelTopSeamWeld.h"

#include "VyrEdge.h"
#include "VyrIQelStPartition.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPath.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopSeamWeldLocal.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopWireData.h"
#include "VyrQelWdnServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

using namespace VyrQelTopSeamWeldLocal;

namespace
{
// A null cell answers false, so callers can test and filter in one step.
bool IsEdgeCell(const VyrCell* cell) { return cell && cell->GetDimension() == 1; }
}  // namespace

// Null entries are dropped, so a position in the result may differ from the cell's index in
// _Cells, which counts from 1.
HRESULT VyrQelTopSeamWeld::GetAllCells(VyrListPtrVyrCell& cells) const
{
  cells.RemoveAll();
  for (int i = 1; i <= _Cells.Size(); ++i)
    if (_Cells[i])
      cells.Append(_Cells[i]);
  return S_OK;
}

// Answers 1 when no cell of the wire has a multiplicity below Guide. Null cells are passed over,
// so a wire without cells also answers 1.
unsigned char VyrQelTopSeamWeld::HasMultipleProjection(int wire) const
{
  if (wire < 0 || wire >= _WireCount)
    return 0;
  // Wire w owns _Cells from _WireStarts[w] + 1 to _WireStarts[w + 1], counted from 1. With starts
  // 0, 3, 5, wire 1 owns cells 4 and 5. _Paths and _Orientations follow the same index.
  for (int i = _WireStarts[wire] + 1; i <= _WireStarts[wire + 1]; ++i)
  {
    VyrCell* cell = _Cells[i];
    if (!cell)
      continue;
    int multiplicity = 0;
    // A negative lookup means the cell is not in that map. The second map is asked only if the
    // first lacks the cell, and a cell in neither is tested as 0.
    if (_MultiplicityOfCell[0].Lookup(cell, multiplicity) < 0 && _MultiplicityOfCell[1].Lookup(cell, multiplicity) < 0)
      multiplicity = 0;
    if (multiplicity < Guide)
      return 0;
  }
  return 1;
}

unsigned char VyrQelTopSeamWeld::AreEqual(VyrVertex* first, VyrVertex* second, double tolerance)
{
  if (!first || !second)
    return 0;
  return CloseVertices(first, second, tolerance) ? 1 : 0;
}

// The ends are read from the first and last cells, each taken in its direction along the wire. The
// outputs are cleared first, so a rejected wire number leaves null vertices and closed at 0.
HRESULT VyrQelTopSeamWeld::GetExtremities(int wire, double tolerance, VyrVertex*& start, VyrVertex*& end,
                                          unsigned char& closed)
{
  start = end = nullptr;
  closed = 0;
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  if (last < first || !HasBothVertices(_Cells[first]) || !HasBothVertices(_Cells[last]))
    return VYR_FAIL("the wire is empty or an end cell lacks its vertices");
  start = WireStartVertex(_Cells[first], _Orientations[first]);
  end = WireEndVertex(_Cells[last], _Orientations[last]);
  if (!start || !end)
    return VYR_FAIL("the wire lacks its start or end vertex");
  closed = AreEqual(start, end, tolerance);
  return S_OK;
}

// An unknown tag still returns S_OK, with wire and position at -1, so callers must test those. The
// search does not stop at a match: if several edge cells share the tag, the last one is reported.
HRESULT VyrQelTopSeamWeld::GetGroupOfEdgesFromTag(int tag, int& wire, int& position)
{
  wire = position = -1;
  for (int w = 0; w < _WireCount; ++w)
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
      if (IsEdgeCell(_Cells[i]) && static_cast<int>(_Cells[i]->GetTag()) == tag)
      {
        wire = w;
        // The position counts from 0 within the wire: with starts 0, 3, 5, cell 5 is position 1 of
        // wire 1.
        position = i - 1 - _WireStarts[w];
      }
  return S_OK;
}

// Appends two entries, start then end, for each wire that has cells. An entry may be null when its
// vertex cannot be found, and a wire without cells adds no entry, so pair numbers can differ from
// wire numbers.
HRESULT VyrQelTopSeamWeld::ComputeExtremityVertices(VyrQelListOfTopologicalObject& vertices)
{
  vertices.RemoveAll();
  const double size = TopologySize(_Manager);
  if (size < 0.0)
    return E_UNEXPECTED;
  // The closing distance grows with the size of the topology instead of being a fixed length.
  const double tolerance = size * kCoincidenceRatio;
  for (int w = 0; w < _WireCount; ++w)
  {
    const int first = _WireStarts[w] + 1;
    const int last = _WireStarts[w + 1];
    if (last < first)
      continue;
    VyrVertex* start = nullptr;
    VyrVertex* end = nullptr;
    VyrQelTopVertex* topStart = nullptr;
    VyrQelTopVertex* topEnd = nullptr;
    if (IsEdgeCell(_Cells[first]) && _Paths[first])
      if ((start = WireStartVertex(_Cells[first], _Orientations[first])))
        topStart = _Manager->GetTopVertex(start, _Paths[first], 0, 1);
    if (IsEdgeCell(_Cells[last]) && _Paths[last])
      if ((end = WireEndVertex(_Cells[last], _Orientations[last])))
        topEnd = _Manager->GetTopVertex(end, _Paths[last], 0, 1);
    const bool closed = start && end && CloseVertices(start, end, tolerance);
    VyrQelTopVertex* currentStart = topStart ? topStart->GetCurrentVertex() : nullptr;
    VyrQelTopVertex* currentEnd = topEnd ? topEnd->GetCurrentVertex() : nullptr;
    // On a closed wire both ends are the same place, so a topological vertex found at one end
    // stands in for the other.
    if (closed && !currentStart)
      currentStart = currentEnd;
    if (closed && !currentEnd)
      currentEnd = currentStart;
    vertices.Append(currentStart);
    vertices.Append(currentEnd);
  }
  return S_OK;
}

// Unlike ComputeExtremityVertices, this takes the ends of each External basic edge, so a wire
// projected several times gives several starts and ends. With two projections, a wire of one cell
// yields start, end, start, end, while a longer wire yields both starts before both ends.
HRESULT VyrQelTopSeamWeld::ComputeExtremityVerticesForMultipleProjection(VyrQelListOfTopologicalObject& vertices,
                                                                         unsigned char& multiple)
{
  vertices.RemoveAll();
  multiple = 0;
  if (!_Manager)
    return E_UNEXPECTED;
  // The map is shared by the successive GetBasicTopEdges calls of this run, over all wires.
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  for (int w = 0; w < _WireCount; ++w)
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
    {
      VyrCell* cell = _Cells[i];
      if (!IsEdgeCell(cell) || !_Paths[i])
        continue;
      VyrQelListOfTopologicalObject basic;
      _Manager->GetBasicTopEdges(static_cast<VyrEdge*>(cell), _Paths[i], basic, 1, &basicEdgeMap);
      const int orientation = _Orientations[i];
      for (int j = 0; j < basic.Size(); ++j)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(j));
        if (!edge || !edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
          continue;
        VyrQelTopVertex* v0 = nullptr;
        VyrQelTopVertex* v1 = nullptr;
        edge->GetVertices(v0, v1);
        // Two separate tests, because a wire's single cell is both its first and its last.
        if (i == _WireStarts[w] + 1)
          if (VyrQelTopVertex* start = orientation > 0 ? v0 : v1)
            vertices.Append(start->GetCurrentVertex());
        if (i == _WireStarts[w + 1])
          if (VyrQelTopVertex* end = orientation > 0 ? v1 : v0)
            vertices.Append(end->GetCurrentVertex());
      }
      // One cell with more than one basic edge is enough to set the flag for the whole weld.
      if (basic.Size() > 1)
        multiple = 1;
    }
  return S_OK;
}

// Groups the wire's current edges into topological wires, then trims those that run past the
// weld's ends. The groups are allocated objects that the caller must delete. A slot may also be
// null, which callers have to allow for.
HRESULT VyrQelTopSeamWeld::ComputeGroupOfEdges(int wire, VyrQelArrayOfPtr& groups, VyrQelMapPtrToPtr& basicEdgeMap)
{
  groups.RemoveAll();
  if (wire < 0 || wire >= _WireCount)
    return E_INVALIDARG;
  if (!_Manager)
    return E_UNEXPECTED;

  // Remembers for a current edge the rank j of the basic edge it came from. Like nbMin and nbMax,
  // it serves the trace messages and does not influence the groups.
  VyrQelMapPtrToInt projectionOf(152, 100);
  VyrQelListOfTopologicalObject allEdges;
  std::vector<VyrQelTopVertex*> starts, ends;
  int nbMin = 100, nbMax = -1;
  const int first = _WireStarts[wire] + 1;
  const int last = _WireStarts[wire + 1];
  for (int i = first; i <= last; ++i)
  {
    VyrCell* cell = _Cells[i];
    if (!IsEdgeCell(cell) || !_Paths[i])
      continue;
    VyrQelListOfTopologicalObject basic;
    _Manager->GetBasicTopEdges(static_cast<VyrEdge*>(cell), _Paths[i], basic, 1, &basicEdgeMap);
    nbMin = std::min(nbMin, basic.Size());
    nbMax = std::max(nbMax, basic.Size());
    // A cell without basic edges still records a null at the wire's end, which later makes the
    // trimming skip the group compared with it.
    if (basic.IsEmpty())
    {
      if (i == first)
        starts.push_back(nullptr);
      if (i == last)
        ends.push_back(nullptr);
      continue;
    }
    const int orientation = _Orientations[i];
    VyrQelTopVertex* previousStart = nullptr;
    VyrQelTopVertex* previousEnd = nullptr;
    for (int j = 0; j < basic.Size(); ++j)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(j));
      if (!edge)
        continue;
      VyrQelListOfTopologicalObject current;
      // A basic edge may have been split or replaced, so the edges now in the topology are what
      // gets grouped.
      edge->GetCurrentEdges(0, current, nullptr);
      for (int c = 0; c < current.Size(); ++c)
      {
        int index = 0;
        projectionOf.FindOrAdd(current.GetAt(c), j, index);
        allEdges.Append(current.GetAt(c));
      }
      // Edges of other kinds have already joined allEdges, but give no extremity.
      if (!edge->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External)))
        continue;
      VyrQelTopVertex* v0 = nullptr;
      VyrQelTopVertex* v1 = nullptr;
      edge->GetVertices(v0, v1);
      if (i == first)
      {
        VyrQelTopVertex* v = orientation > 0 ? v0 : v1;
        // When the edge gives no vertex here, the one found for the previous basic edge of the
        // same cell is reused, or null if there was none.
        VyrQelTopVertex* found = v ? v->GetCurrentVertex() : previousStart;
        starts.push_back(found);
        previousStart = found;
      }
      if (i == last)
      {
        VyrQelTopVertex* v = orientation > 0 ? v1 : v0;
        VyrQelTopVertex* found = v ? v->GetCurrentVertex() : previousEnd;
        ends.push_back(found);
        previousEnd = found;
      }
    }
  }

  // Several cells can lead to the same current edge, which must enter the grouping once.
  allEdges.RemoveDuplicate();
  VYR_TRY(VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(allEdges, groups, 0, 1));
  VyrTrace* print = Print();
  if (print && (nbMax != nbMin || groups.Size() != nbMin))
    print->TraPrint("VyrQelTopSeamWeld::ComputeWires: nbWires=%i, nbMax-nbMin=%i, nb=%i \n", groups.Size(),
                    nbMax - nbMin, nbMin);

  for (int g = 0; g < groups.Size(); ++g)
  {
    // groups is indexed from 1 with brackets, whereas g and the starts and ends vectors count from
    // 0.
    auto* group = static_cast<VyrQelTopWire*>(groups[g + 1]);
    if (!group)
      continue;
    int ipMin = 100, ipMax = -1;
    for (int e = 0; e < group->GetNbEdge(); ++e)
    {
      int projection = -1;
      if (projectionOf.Lookup(group->GetEdges().GetAt(e), projection) >= 0)
      {
        ipMin = std::min(ipMin, projection);
        ipMax = std::max(ipMax, projection);
      }
    }
    if (print && (ipMax != ipMin || g != ipMin || group->GetNbEdge() == 0))
      print->TraPrint("VyrQelTopSeamWeld::ComputeWires: numWire=%i, ipMax-ipMin=%i, numEdge=%i \n", g,
                      ipMax - ipMin, ipMin);

    VyrQelTopVertex* gs = nullptr;
    VyrQelTopVertex* ge = nullptr;
    group->GetCurrentVertices(gs, ge);
    // Ends are paired with groups by rank: group g is compared with the g-th start and end that
    // were collected.
    VyrQelTopVertex* s = g < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(g)] : nullptr;
    VyrQelTopVertex* e = g < static_cast<int>(ends.size()) ? ends[static_cast<std::size_t>(g)] : nullptr;
    const bool closedGroup = gs && gs == ge;
    // A group may run against the weld, so its ends are accepted in either order. Groups that
    // already match, that are closed, that have at most one edge or that lack a known end are left
    // as they are.
    const bool sameEnds = (gs == s && ge == e) || (gs == e && ge == s);
    if (group->GetNbEdge() <= 1 || closedGroup || !s || !e || sameEnds)
      continue;

    // Trim the edges that lie mostly outside the weld's extremities.
    std::vector<int> marked;
    // abscissa is the length walked along the group. a and b are where the first and second weld
    // extremities are met, with -1 meaning not met yet.
    double abscissa = 0.0, a = -1.0, b = -1.0;
    int edgeOfB = -1;
    for (int i = 0; i < group->GetNbEdge(); ++i)
    {
      int o = 0;
      VyrQelTopEdge* edge = group->GetEdge(i, &o);
      if (!edge)
        continue;
      bool mark = false;
      const double length = edge->GetLengthOnTess();
      double walked = 0.0;
      const int n = edge->GetNumberOfComponents();
      for (int c = 0; c < n; ++c)
      {
        // An edge walked backwards has its components visited from the last to the first, so that
        // walked grows in the group's direction.
        const int index = o > 0 ? c : n - 1 - c;
        VyrQelTopEdge* component = nullptr;
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        int co = 1;
        if (FAILED(edge->GetComponentAt(index, component, first, second, co)) || !component)
          continue;
        // va is the vertex where the walk enters the component; opposite directions of edge and
        // component cancel out. An extremity at the far end of an edge is thus met on entering the
        // next edge.
        VyrQelTopVertex* va = o * co < 0 ? second : first;
        const bool extremity = va && (va == s || va == e);
        if (a >= 0.0 && b < 0.0 && extremity)
        {
          b = abscissa;
          edgeOfB = i;
          // The second extremity is met here and more of the edge lies after it than before, so
          // the edge goes. For a length of 10 and an extremity 3 along it, 7 would stick out. Met
          // at the very start of an edge, the whole edge lies outside.
          if (length - walked > walked)
            mark = true;
        }
        else if (a < 0.0 && extremity)
        {
          a = abscissa;
          // For the first extremity the part before it counts: on an edge of length 10 met after
          // 7, 7 lies outside and 3 inside, so the edge goes.
          if (walked > length - walked)
            mark = true;
        }
        const double componentLength = component->GetLengthOnTess();
        walked += componentLength;
        abscissa += componentLength;
      }
      // Edges passed entirely before the first extremity, or lying after the edge that holds the
      // second, are outside as a whole. If the second is never met, nothing is cut at that side.
      if (a < 0.0 || (b > 0.0 && edgeOfB >= 0 && edgeOfB < i))
        mark = true;
      if (mark)
        marked.push_back(i);
    }
    // Marking every edge would leave no wire, so the group is kept untrimmed.
    if (static_cast<int>(marked.size()) == group->GetNbEdge())
    {
      if (print)
        print->TraPrint("VyrQelTopSeamWeld::ComputeWires: Keep wire edge[0] = %u from wire\n",
                        group->GetEdges().GetAt(0) ? group->GetEdges().GetAt(0)->GetTag() : 0u);
      continue;
    }
    // The edge pointers are copied out because the group that lists them is deleted below.
    std::vector<VyrQelTopEdge*> remaining;
    for (int i = 0; i < group->GetNbEdge(); ++i)
      remaining.push_back(static_cast<VyrQelTopEdge*>(group->GetEdges().GetAt(i)));
    // Edges to remove are noted by pointer, since the indices in marked no longer fit once the
    // first one has been erased.
    std::vector<VyrQelTopEdge*> removed;
    for (int r : marked)
      removed.push_back(remaining[static_cast<std::size_t>(r)]);
    for (std::size_t r = 0; r < marked.size(); ++r)
    {
      VyrQelTopEdge* gone = removed[r];
      // This erases every entry equal to the edge, so an edge listed twice goes altogether. That
      // is how remaining can run empty and the group become null.
      std::erase(remaining, gone);
      delete group;
      group = remaining.empty() ? nullptr : new VyrQelTopWire(remaining.front(), 5, 1);
      if (group)
        for (std::size_t i = 1; i < remaining.size(); ++i)
          group->AddEdge(remaining[i], 0);
      // The slot is updated in each round, because the wire it pointed to has just been deleted.
      groups[g + 1] = group;
      if (print)
        print->TraPrint("VyrQelTopSeamWeld::ComputeWires: Remove edge[%i] = %u from wire\n", marked[r],
                        gone ? gone->GetTag() : 0u);
    }
  }
  return S_OK;
}

// Appends to groups and vertices without emptying them first. The wires in groups pass to the
// caller, who must delete them. A weld wire whose grouping fails is passed over and the others are
// still handled.
HRESULT VyrQelTopSeamWeld::ComputeWires(VyrQelArrayOfPtr& groups, VyrQelListOfTopologicalObject& vertices)
{
  if (!_Manager)
    return E_UNEXPECTED;
  // The vertex key is held until SetKeyReleased below. No return lies between the two calls, and a
  // new one would have to release the key first.
  _Manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  VyrQelListOfTopologicalObject extremities(1);
  for (int w = 0; w < _WireCount; ++w)
  {
    VyrQelArrayOfPtr wireGroups;
    if (FAILED(ComputeGroupOfEdges(w, wireGroups, basicEdgeMap)))
      continue;
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(wireGroups))
    {
      if (!group)
        continue;
      groups.Append(group);
      VyrQelTopVertex* gs = nullptr;
      VyrQelTopVertex* ge = nullptr;
      group->GetCurrentVertices(gs, ge);
      // The ends are set aside until every wire has been walked, because one wire's end may be an
      // inner vertex of another and the key test must see the marks of all of them.
      if (gs)
        extremities.Append(gs);
      if (ge)
        extremities.Append(ge);
      VyrQelListOfTopologicalObject all;
      group->GetAllVertices(all, 0);
      for (int i = 0; i < all.Size(); ++i)
      {
        VyrQelTopologicalObject* vertex = all.GetAt(i);
        // A group's own ends are not marked here, so they stay apart from its inner vertices.
        if (!vertex || vertex == gs || vertex == ge || !vertex->GetTopManager())
          continue;
        // The test comes before the mark, so it reflects earlier visits and not this one.
        // Reversing the two steps would change which vertices are kept.
        if (vertex->HasCurrentKey() > 0)
          vertices.Append(vertex);
        vertex->SetCurrentKey();
      }
    }
  }
  for (int i = 0; i < extremities.Size(); ++i)
    if (VyrQelTopologicalObject* vertex = extremities.GetAt(i))
      if (vertex->HasCurrentKey() > 0)
        vertices.Append(vertex);
  _Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
  // Extremities are not marked when appended, so a vertex shared by two wires could otherwise
  // appear twice.
  vertices.RemoveDuplicate();
  return S_OK;
}

// Turns the wires into partitions laid end to end: wire w covers entries starts[w] to starts[w +
// 1] - 1. The caller frees starts with delete[]. orientations and vertexPartitions are appended to
// without being emptied, so the offsets fit orientations only if it arrives empty.
HRESULT VyrQelTopSeamWeld::ComputeWires(int& wireCount, VyrQelStListOfPartitions& partitions, int*& starts,
                                        VyrRawCollint& orientations, VyrQelStListOfPartitions& vertexPartitions)
{
  wireCount = 0;
  starts = nullptr;
  VyrQelArrayOfPtr groups;
  VyrQelListOfTopologicalObject vertices;
  if (FAILED(ComputeWires(groups, vertices)) || groups.IsEmpty())
  {
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
      delete group;
    return VYR_FAIL("the cells give no wire");
  }
  // One offset per group plus the closing one is the most that can be needed; groups without
  // partitions leave the tail unused.
  starts = new (std::nothrow) int[static_cast<std::size_t>(groups.Size()) + 1];
  if (!starts)
  {
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
      delete group;
    return E_OUTOFMEMORY;
  }
  starts[0] = 0;
  partitions.Reset();
  for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
  {
    int n = 0;
    for (int e = 0; group && e < group->GetNbEdge(); ++e)
    {
      int o = 0;
      VyrQelTopEdge* edge = group->GetEdge(e, &o);
      VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
      VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(edge->GetTag()) : nullptr;
      if (!partition)
        continue;
      // The partition and its orientation are added together, so that both lists keep the same
      // order.
      partitions.Add(partition);
      orientations.Append(o);
      ++n;
    }
    delete group;
    // Groups without partitions are not counted. Groups giving 3, 0 and 2 partitions produce
    // starts 0, 3, 5 and a wireCount of 2.
    if (n > 0)
    {
      starts[wireCount + 1] = starts[wireCount] + n;
      ++wireCount;
    }
  }
  for (int i = 0; i < vertices.Size(); ++i)
  {
    VyrQelTopologicalObject* vertex = vertices.GetAt(i);
    VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
    if (VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(vertex->GetTag()) : nullptr)
      vertexPartitions.FindOrAdd(partition);
  }
  return S_OK;
}

// Finds the weld wire that has a group whose edges are all among the objects. In mode 0 the
// objects are topological edges, in mode 1 partitions. The grouping is rebuilt for every wire at
// each call, so the cost grows with the weld.
HRESULT VyrQelTopSeamWeld::GetNumWire(VyrQelArrayOfPtr& objects, int mode, int& wire)
{
  wire = -1;
  if (objects.IsEmpty() || mode > 1)
    return E_INVALIDARG;
  // The objects go into a hash set, as they are looked up for every edge of every group.
  VyrQelHashPTab set(100, 8);
  for (void* object : objects)
    if (object)
      set.FindOrAdd(object);
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  int bestDifference = -1;
  for (int w = 0; w < _WireCount; ++w)
  {
    VyrQelArrayOfPtr groups;
    if (FAILED(ComputeGroupOfEdges(w, groups, basicEdgeMap)))
      continue;
    bool matched = false;
    int n = 0;
    for (int g = 1; g <= groups.Size() && !matched; ++g)
    {
      auto* group = static_cast<VyrQelTopWire*>(groups[g]);
      if (!group || group->GetNbEdge() == 0)
      {
        // An existing group without edges counts as a match of size 0, and so does a null one in
        // the last slot. A null slot before that is passed over.
        if (group || g == groups.Size())
        {
          matched = true;
          n = 0;
        }
        continue;
      }
      bool all = true;
      for (int e = 0; e < group->GetNbEdge() && all; ++e)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(group->GetEdges().GetAt(e));
        if (mode == 0)
          all = edge && set.Locate(edge);
        else
        {
          VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
          VyrIQelStPartition* partition = manager ? manager->GetPartitionFromTag(edge->GetTag()) : nullptr;
          // An edge without a partition does not speak against the group.
          if (partition)
            all = set.Locate(partition);
        }
      }
      if (all)
      {
        matched = true;
        n = group->GetNbEdge();
      }
    }
    // The groups are only needed for the comparison and are freed before the next wire, matched or
    // not.
    for (VyrQelTopWire* group : VyrTyped<VyrQelTopWire>(groups))
      delete group;
    if (!matched)
      continue;
    const int difference = std::abs(objects.Size() - n);
    // The match whose edge count is closest to the number of objects wins, the earlier one on a
    // tie. For 4 objects, a match of 3 edges has difference 1 and gives way to one of 4 edges. A
    // match of size 0 is taken only while nothing else has been found.
    if (wire < 0 || (n != 0 && difference < bestDifference))
    {
      wire = w;
      bestDifference = difference;
    }
  }
  return wire >= 0 ? S_OK : E_FAIL;
}

// Collects the partitions of the current edges behind all the weld's cells, without regard to
// wires or direction.
HRESULT VyrQelTopSeamWeld::ComputePartitions(VyrQelStListOfPartitions& partitions)
{
  partitions.Reset();
  if (!_Manager)
    return E_UNEXPECTED;
  VyrQelListOfTopologicalObject current;
  VyrQelMapPtrToPtr basicEdgeMap(32, 100);
  for (int i = 1; i <= _Cells.Size(); ++i)
  {
    if (!IsEdgeCell(_Cells[i]) || !_Paths[i])
      continue;
    VyrQelListOfTopologicalObject basic;
    _Manager->GetBasicTopEdges(static_cast<VyrEdge*>(_Cells[i]), _Paths[i], basic, 1, &basicEdgeMap);
    for (int j = 0; j < basic.Size(); ++j)
      if (auto* edge = static_cast<VyrQelTopEdge*>(basic.GetAt(j)))
      {
        VyrQelListOfTopologicalObject edges;
        edge->GetCurrentEdges(0, edges, nullptr);
        current.Append(edges);
      }
  }
  // Duplicates are removed while these are still edges, so that an edge reached from two cells is
  // converted once.
  current.RemoveDuplicate();
  for (int i = 0; i < current.Size(); ++i)
  {
    VyrQelTopologicalObject* edge = current.GetAt(i);
    if (!edge || edge->GetDimension() != VyrQelTopologicalDimension::Edge || !edge->GetTopManager())
      continue;
    // Tags are resolved by the edge's own manager, which is asked for separately and not assumed
    // to be _Manager.
    if (VyrIQelStPartition* partition = edge->GetTopManager()->GetPartitionFromTag(edge->GetTag()))
      partitions.Add(partition);
  }
  return S_OK;
}

// Gives one length per cell of the wire that GetNumWire finds for the objects, in wire order, and
// not one per object. A cell that is not an edge stops the call, leaving the lengths gathered so
// far in the list.
HRESULT VyrQelTopSeamWeld::ComputeLengths(VyrQelArrayOfPtr& objects, int mode, VyrRawColldouble& lengths)
{
  lengths.RemoveAll();
  if (!_Manager)
    return E_UNEXPECTED;
  int wire = -1;
  VYR_TRY(GetNumWire(objects, mode, wire));
  if (wire < 0)
    return VYR_FAIL("no wire holds the objects");
  for (int i = _WireStarts[wire] + 1; i <= _WireStarts[wire + 1]; ++i)
  {
    if (!IsEdgeCell(_Cells[i]))
      return VYR_FAIL("a cell of the wire is not an edge");
    lengths.Append(VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(_Cells[i]), _Manager->GetSoftwareConfig()));
  }
  return S_OK;
}

// Copies the edge cells that have a path and an entry in map. A weld without wires returns S_OK
// and leaves data untouched.
HRESULT VyrQelTopSeamWeld::ComputeWireData(VyrQelMapPtrToInt& map, VyrQelTopWireData& data)
{
  if (_WireCount == 0)
    return S_OK;
  data.wireCount = _WireCount;
  data.wireOffsets.Append(0);
  int appended = 0;
  for (int w = 0; w < _WireCount; ++w)
  {
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
    {
      VyrCell* cell = _Cells[i];
      int value = 0;
      if (!IsEdgeCell(cell) || !_Paths[i] || map.Lookup(cell, value) < 0)
        continue;
      // data keeps the cell, so a reference is taken for it. The four lists are then appended
      // together and stay aligned by index.
      cell->AddRef();
      data.cells.Append(cell);
      data.cellPaths.Append(_Paths[i]);
      data.cellShapeTags.Append(value);
      data.cellIntegers.Append(_Orientations[i]);
      ++appended;
    }
    data.wireOffsets.Append(_WireStarts[w + 1]);
  }
  data.cellCount = appended;
  return S_OK;
}

// Restricts the data to the smooth stretch around the given edge: the cells of its wire between
// the nearest sharp junctions on either side. A wire of one cell returns S_FALSE, while a stretch
// of one cell returns S_OK; both leave data unchanged.
HRESULT VyrQelTopSeamWeld::ComputeWireData(VyrEdge* edge, VyrQelPath* path, VyrQelMapPtrToInt& map,
                                           VyrQelTopWireData& data)
{
  if (!edge || !path)
    return E_INVALIDARG;
  if (_WireCount == 0)
    return S_OK;
  const VyrQelTopGlobalSpecifications* specs = _Manager ? _Manager->GetMeshSpecs() : nullptr;
  // A null _Manager also ends here, so it can be used without a test below.
  if (!specs)
    return E_UNEXPECTED;
  const double cosMax = std::cos(specs->GetMaxVertexTangencyAngle());
  const double tolerance = specs->GetMaxSize() * kCoincidenceRatio;

  int wire = -1;
  int k0 = -1;
  for (int w = 0; w < _WireCount && wire < 0; ++w)
    for (int i = _WireStarts[w] + 1; i <= _WireStarts[w + 1]; ++i)
    {
      VyrCell* cell = _Cells[i];
      // Cell and path must both match, by pointer or by IsEqual, as the same edge can occur under
      // different paths.
      if ((cell == edge || (cell && cell->IsEqual(edge))) && (_Paths[i] == path || (_Paths[i] && _Paths[i]->IsEqual(path))))
      {
        wire = w;
        // From here on indices count from 0, hence the + 1 on each access to _Cells, _Paths and
        // _Orientations.
        k0 = i - 1;
        break;
      }
    }
  if (wire < 0)
    return VYR_FAIL("no wire holds the edge on its path");
  const int firstIndex = _WireStarts[wire];  // 0-based
  const int lastIndex = _WireStarts[wire + 1] - 1;
  if (lastIndex == firstIndex)
    return S_FALSE;
  VyrVertex* start = WireStartVertex(_Cells[firstIndex + 1], _Orientations[firstIndex + 1]);
  VyrVertex* end = WireEndVertex(_Cells[lastIndex + 1], _Orientations[lastIndex + 1]);
  if (!start || !end)
    return VYR_FAIL("the wire lacks its start or end vertex");
  int previous = -1;
  // On a closed wire the last cell comes before the first. The stretch still does not wrap around:
  // a sharp seam merely sets subStart to the first cell, where it already is.
  if (AreEqual(start, end, tolerance))
    previous = lastIndex;
  // No length is known before the first cell, and this value lets it pass the test for short
  // cells.
  double previousLength = DBL_MAX;
  int subStart = firstIndex;
  int subEnd = lastIndex + 1;
  for (int i = firstIndex; i <= lastIndex; ++i)
  {
    VyrCell* cell = _Cells[i + 1];
    if (!HasBothVertices(cell))
      continue;
    const double length = VyrQelWdnServices::GetLength(static_cast<VyrEdge*>(cell), _Manager->GetSoftwareConfig());
    // Cells below a tenth of the tolerance are too short for their direction to be compared, so
    // their junctions are not judged.
    bool applies = previous >= 0 && previousLength >= 0.1 * tolerance && length >= 0.1 * tolerance;
    // The wire's first and last cells face a stricter limit: if shorter than the whole tolerance,
    // they cannot create a sharp junction with their neighbour.
    if (i == firstIndex + 1 && previousLength < tolerance)
      applies = false;
    if (i == lastIndex && length < tolerance)
      applies = false;
    bool evaluated = true;
    if (applies)
    {
      const bool sharp = IsSharpJunction(_Cells[previous + 1], _Orientations[previous + 1], cell,
                                         _Orientations[i + 1], cosMax, evaluated);
      // For cells 0 to 6 with the edge at 3 and sharp junctions at the entry of 2 and 5, subStart
      // ends at 2 and subEnd at 5, so cells 2, 3 and 4 are kept. The search stops at the first
      // sharp junction after the edge.
      if (sharp && i > k0)
      {
        subEnd = i;
        break;
      }
      if (sharp)
        subStart = i;
    }
    // If the junction could not be evaluated, the next cell is compared with the same previous
    // cell again.
    if (evaluated)
    {
      previous = i;
      previousLength = length;
    }
  }
  if (subEnd - subStart <= 1)
    return S_OK;
  int appended = 0;
  for (int i = subStart; i < subEnd; ++i)
  {
    VyrCell* cell = _Cells[i + 1];
    int value = 0;
    if (!IsEdgeCell(cell) || !_Paths[i + 1] || map.Lookup(cell, value) < 0)
      continue;
    cell->AddRef();
    data.cells.Append(cell);
    data.cellPaths.Append(_Paths[i + 1]);
    data.cellShapeTags.Append(value);
    data.cellIntegers.Append(_Orientations[i + 1]);
    ++appended;
  }
  // Counts the cells added by this call. Cells without a path or an entry in map are left out, so
  // it can be less than subEnd - subStart.
  data.cellCount = appended;
  return S_OK;
}
