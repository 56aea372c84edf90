// Shortest paths in a studio: nodes along mesh edges (best first, with the distance to the end as
// an optional estimate) and edges across faces (turning inside a quadrangle costs ten times more).
//
// Both searches keep the tentative cost of every object met in one ordered map and mark an object
// settled by negating its cost, so that no closed set is needed; the next object is the cheapest
// unsettled one, the first in map order on ties. A heap ordered by value and map index finds it
// without scanning the map; entries left behind by a lowered or settled cost are dropped when they
// surface. Should a value ever be NaN, the search falls back to the scan, whose choice the heap
// could not reproduce.
#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStFilterNodes.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{
constexpr double kQuadrangleTurnFactor = 10.0;

// The costs and predecessors of a search. The start is recorded with the cost 0 and counts as
// settled from the beginning.
class SearchState
{
public:
  explicit SearchState(const VyrQelStObject* start) : _start(start) { _costs.Add(const_cast<VyrQelStObject*>(start), 0.0); }

  bool IsSettled(const VyrQelStObject* object) const
  {
    if (object == _start)
      return true;
    double cost = 0.0;
    return _costs.Lookup(const_cast<VyrQelStObject*>(object), cost) >= 0 && std::signbit(cost);
  }
  double CostOf(const VyrQelStObject* object) const
  {
    double cost = 0.0;
    _costs.Lookup(const_cast<VyrQelStObject*>(object), cost);
    return std::fabs(cost);
  }
  // Records the object reached from `from` at `cost`, or lowers its cost.
  void Offer(VyrQelStObject* object, VyrQelStObject* from, double cost)
  {
    double known = 0.0;
    const int index = _costs.Lookup(object, known);
    if (index < 0)
    {
      _pending.push_back(_costs.Add(object, cost));
      _predecessors.Add(object, from);
    }
    else if (cost < known)
    {
      _costs.ModifyValueAt(index, cost);
      _predecessors.ModifyValue(object, from);
      _pending.push_back(index);
    }
  }
  void Settle(VyrQelStObject* object)
  {
    if (object != _start)
      _costs.ModifyValue(object, -CostOf(object));
  }
  // The unsettled object of the smallest cost plus estimate, the first in map order on ties.
  // The estimate of an object must not change during the search.
  template <class Estimate>
  VyrQelStObject* Cheapest(Estimate estimate)
  {
    if (!_scan)
    {
      for (const int index : _pending)
      {
        void* key = nullptr;
        double cost = 0.0;
        if (!_costs.GetElement(index, key, cost) || std::signbit(cost) || key == _start)
          continue;
        auto* object = static_cast<VyrQelStObject*>(key);
        const double value = cost + estimate(object);
        if (std::isnan(value))
        {
          _scan = true;
          break;
        }
        _queue.push_back(Queued{value, index, cost, object});
        std::push_heap(_queue.begin(), _queue.end(), Later);
      }
      _pending.clear();
    }
    if (!_scan)
    {
      while (!_queue.empty())
      {
        const Queued& top = _queue.front();
        void* key = nullptr;
        double cost = 0.0;
        if (_costs.GetElement(top.index, key, cost) && !std::signbit(cost) && cost == top.cost)
          return top.object;
        std::pop_heap(_queue.begin(), _queue.end(), Later);
        _queue.pop_back();
      }
      return nullptr;
    }
    VyrQelStObject* best = nullptr;
    double bestValue = 0.0;
    for (const auto& entry : _costs)
    {
      auto* object = static_cast<VyrQelStObject*>(entry.key);
      if (object == _start || std::signbit(entry.value))
        continue;
      const double value = entry.value + estimate(object);
      if (!best || value < bestValue)
      {
        best = object;
        bestValue = value;
      }
    }
    return best;
  }
  VyrQelStObject* PredecessorOf(const VyrQelStObject* object) const
  {
    void* from = nullptr;
    _predecessors.Lookup(const_cast<VyrQelStObject*>(object), from);
    return static_cast<VyrQelStObject*>(from);
  }
  // The objects from the end's predecessor back to the start, both ends excluded.
  void ReadBack(const VyrQelStObject* end, VyrQelStListOfObjects& path) const
  {
    for (VyrQelStObject* object = PredecessorOf(end); object && object != _start; object = PredecessorOf(object))
      path.Add(object);
  }

private:
  // A cost as it was offered, with its value (cost plus estimate) and the object's map index.
  struct Queued
  {
    double value;
    int index;
    double cost;
    VyrQelStObject* object;
  };
  // Heap order: the smallest value on top, the smaller map index on ties.
  static bool Later(const Queued& a, const Queued& b)
  {
    return a.value > b.value || (a.value == b.value && a.index > b.index);
  }

  const VyrQelStObject* _start;
  VyrQelMapPtrToDouble _costs;
  VyrQelMapPtrToPtr _predecessors;
  std::vector<int> _pending;  // map indices offered or lowered since the last choice
  std::vector<Queued> _queue;
  bool _scan = false;
};

double Distance(const double* a, const double* b)
{
  return VyrMathPoint(a).DistanceTo(VyrMathPoint(b));
}

void AddSons(const VyrQelStObject* object, int dimension, VyrQelStListOfObjects& list)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == dimension)
      list.Add(sons[i]);
}

void AddTriangles(const VyrQelStNode* node, VyrQelStListOfObjects& triangles)
{
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  for (VyrQelStObject* face : faces)
    if (face->GetNbOfFathers() == 3)
      triangles.FindOrAdd(face);
}

// Whether the filter lets the search onto `node`, wherever it comes from. Nothing a search reads
// changes while it runs, so the answer is kept for each node.
bool NodePasses(const VyrQelStFilterNodes& filter, VyrQelStNode* node, const VyrQelStListOfObjects& endTriangles,
                VyrQelStListOfObjects& faces)
{
  if (filter._SkipFrozen && node->IsFrozen())
    return false;
  if (filter._SkipLockedEdges)
  {
    VyrIQelStPartition* partition = node->GetPartition();
    if (partition && partition->GetDimension() == 1 && !partition->IsTopoOpimizable() && !partition->IsSmoothable())
      return false;
  }
  if (!filter._EndTrianglesOnly && !filter._RegularOnly)
    return true;
  faces.Reset();
  node->GetLinkedFaces(faces, nullptr);
  if (filter._EndTrianglesOnly)
    for (VyrQelStObject* face : faces)
      if (face->GetNbOfFathers() == 3 && !endTriangles.IsIn(face))
        return false;
  if (filter._RegularOnly && faces.GetNumberOf() != VyrQelMath::ComputeDegree(node->GetAngle(), 0))
    return false;
  return true;
}

// Whether the filter lets the search step from `current` onto `node`.
bool StepPasses(const VyrQelStFilterNodes& filter, VyrQelStNode* current, VyrQelStNode* node)
{
  if (filter._SkipFrozenSteps)
  {
    VyrQelStObject* ends[2] = {current, node};
    if (VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr))
    {
      short n = 0;
      VyrQelStObject** sons = edge->GetSons(n);
      bool open = false;
      for (int i = 0; sons && i < n && !open; ++i)
        open = sons[i] && sons[i]->GetDimension() == 2 && !sons[i]->IsFrozen();
      if (!open)
        return false;
    }
  }
  return true;
}
}  // namespace

HRESULT VyrQelStudioOfMeshServices::ComputeShortestNodePath(VyrQelStNode* start, VyrQelStNode* end,
                                                            VyrQelStListOfObjects& nodes,
                                                            const VyrQelStFilterNodes* filter, int maxExpansions,
                                                            bool heuristic)
{
  nodes.Reset();
  if (!start || !end || start == end)
    return E_INVALIDARG;
  SearchState state(start);
  VyrQelStListOfObjects endTriangles(10);
  if (filter && filter->_EndTrianglesOnly)
  {
    AddTriangles(start, endTriangles);
    AddTriangles(end, endTriangles);
  }
  const double* target = end->GetCoordinates();
  if (!target)
    return E_FAIL;
  const auto estimate = [&](VyrQelStObject* object) {
    const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
    return heuristic && xyz ? Distance(xyz, target) : 0.0;
  };

  std::unordered_map<VyrQelStNode*, bool> verdicts;
  VyrQelStListOfObjects linked(10);
  VyrQelStListOfObjects faces(10);
  VyrQelStNode* current = start;
  int expansions = 0;
  for (;;)
  {
    const double* from = current->GetCoordinates();
    if (!from)
      return E_FAIL;
    const double cost = state.CostOf(current);
    current->GetLinkedNodes(linked);
    for (VyrQelStObject* object : linked)
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      if (!node || !node->GetCoordinates())
        return E_FAIL;
      if (state.IsSettled(node))
        continue;
      if (filter && node != end)
      {
        const auto verdict = verdicts.try_emplace(node, false);
        if (verdict.second)
          verdict.first->second = NodePasses(*filter, node, endTriangles, faces);
        if (!verdict.first->second || !StepPasses(*filter, current, node))
          continue;
      }
      state.Offer(node, current, cost + Distance(from, node->GetCoordinates()));
    }
    state.Settle(current);

    auto* next = static_cast<VyrQelStNode*>(state.Cheapest(estimate));
    if (!next)
      return E_FAIL;
    if (next == end)
    {
      state.ReadBack(end, nodes);
      return S_OK;
    }
    ++expansions;
    if (maxExpansions >= 0 && expansions >= maxExpansions)
      return E_FAIL;
    current = next;
  }
}

HRESULT VyrQelStudioOfMeshServices::ComputeShortestEdgePath(VyrQelStEdge* start, VyrQelStObject* target,
                                                            VyrQelStObject* avoided, VyrQelStListOfObjects& edges,
                                                            double& cost)
{
  edges.Reset();
  cost = 0.0;
  if (!start || !target || static_cast<VyrQelStObject*>(start) == target)
    return E_INVALIDARG;
  SearchState state(start);

  VyrQelStListOfObjects targets(6);
  switch (target->GetDimension())
  {
  case 0:
    AddSons(target, 1, targets);
    break;
  case 1:
    targets.Add(target);
    break;
  case 2:
    target->GetEdges(targets);
    break;
  default:
    return E_INVALIDARG;
  }
  VyrQelStObject* avoidedFace = nullptr;
  if (avoided && FAILED(GetCommonFace(start, avoided, avoidedFace)))
    avoidedFace = nullptr;

  VyrQelStListOfObjects turns(20);
  VyrQelStObject* current = start;
  for (;;)
  {
    VyrQelStListOfObjects ends(2);
    if (FAILED(current->GetComposition(ends)) || ends.GetNumberOf() != 2 || !ends[0] || !ends[1])
      return E_FAIL;
    VyrQelStListOfObjects faces(4);
    AddSons(current, 2, faces);
    if (faces.GetNumberOf() == 0)
      return E_FAIL;
    double centre[3];
    current->GetCenter(centre);
    const double reached = state.CostOf(current);
    VyrQelStListOfObjects neighbours(8);
    for (VyrQelStObject* face : faces)
    {
      if (face == avoidedFace)
        continue;
      VyrQelStListOfObjects around(4);
      face->GetEdges(around);
      const bool quadrangle = around.GetNumberOf() == 4;
      for (VyrQelStObject* edge : around)
      {
        if (!edge)
          break;
        if (edge == current)
          continue;
        if (quadrangle && (edge->IsAFather(ends[0]) || edge->IsAFather(ends[1])))
          turns.FindOrAdd(edge);
        neighbours.Add(edge);
      }
    }
    for (VyrQelStObject* edge : neighbours)
    {
      if (state.IsSettled(edge))
        continue;
      double other[3];
      edge->GetCenter(other);
      const double step = Distance(centre, other) * (turns.IsIn(edge) ? kQuadrangleTurnFactor : 1.0);
      state.Offer(edge, current, reached + step);
    }
    state.Settle(current);

    VyrQelStObject* next = state.Cheapest([](VyrQelStObject*) { return 0.0; });
    if (!next)
      return E_FAIL;
    if (targets.IsIn(next))
    {
      state.ReadBack(next, edges);
      edges.Invert();
      cost = state.CostOf(next);
      return S_OK;
    }
    current = next;
  }
}
