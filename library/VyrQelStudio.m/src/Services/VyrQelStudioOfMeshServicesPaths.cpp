// Shortest paths in a studio: nodes along mesh edges (best first, with the distance to the end as
// an optional estimate) and edges across faces (turning inside a quadrangle costs ten times more),
// the latter in VyrQelStudioOfMeshServicesEdgePaths.cpp.
//
// Both searches keep the tentative cost of every object met in one ordered map and mark an object
// settled by negating its cost, so that no closed set is needed; the next object is the cheapest
// unsettled one, the first in map order on ties. A heap ordered by value and map index finds it
// without scanning the map; entries left behind by a lowered or settled cost are dropped when they
// surface. Should a value ever be NaN, the search falls back to the scan, whose choice the heap
// could not reproduce.
#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrQelMath.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFilterNodes.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelStudioOfMeshServicesPathsLocal.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace VyrQelStudioOfMeshServicesPathsLocal;

namespace
{
// How a node search ended: the end reached, no way left (or a node without coordinates), or the
// limit on expansions met; and the expansions it had made by then.
struct SearchEnd
{
  enum Kind : unsigned char
  {
    kReached,
    kNoWay,
    kLimit
  };
  Kind kind = kNoWay;
  int expansions = 0;
};

// The filter's verdict on each node met by a node search, in an open-addressing table kept at
// most half full, so that no entry costs an allocation of its own.
class NodeVerdicts
{
public:
  NodeVerdicts() : _keys(kFirstSlots, nullptr), _verdicts(kFirstSlots, 0) {}

  // The slot of the node: its verdict (1 passes, 0 does not) when `known` is set, else a free
  // slot for `Keep`.
  std::size_t Slot(const VyrQelStNode* node, bool& known) const
  {
    const std::size_t mask = _keys.size() - 1;
    std::size_t at = Hash(node) & mask;
    while (_keys[at] && _keys[at] != node)
      at = (at + 1) & mask;
    known = _keys[at] != nullptr;
    return at;
  }
  bool Passes(std::size_t slot) const { return _verdicts[slot] != 0; }
  void Keep(std::size_t slot, const VyrQelStNode* node, bool passes)
  {
    _keys[slot] = node;
    _verdicts[slot] = passes ? 1 : 0;
    if (2 * ++_count < _keys.size())
      return;
    std::vector<const VyrQelStNode*> keys(2 * _keys.size(), nullptr);
    std::vector<unsigned char> verdicts(keys.size(), 0);
    keys.swap(_keys);
    verdicts.swap(_verdicts);
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i])
      {
        bool known = false;
        const std::size_t at = Slot(keys[i], known);
        _keys[at] = keys[i];
        _verdicts[at] = verdicts[i];
      }
  }

private:
  static constexpr std::size_t kFirstSlots = 256;  // a power of two

  std::vector<const VyrQelStNode*> _keys;  // null for a free slot
  std::vector<unsigned char> _verdicts;
  std::size_t _count = 0;
};

void AddTriangles(const VyrQelStNode* node, VyrQelStListOfObjects& triangles)
{
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  for (VyrQelStObject* face : faces)
    if (face->GetNbOfFathers() == 3)
      triangles.FindOrAdd(face);
}

// Whether the node passes the filter's tests of the node alone (frozen, locked edge).
bool OwnTestsPass(const VyrQelStFilterNodes& filter, VyrQelStNode* node)
{
  if (filter._SkipFrozen && node->IsFrozen())
    return false;
  if (filter._SkipLockedEdges)
  {
    VyrIQelStPartition* partition = node->GetPartition();
    if (partition && partition->GetDimension() == 1 && !partition->IsTopoOpimizable() && !partition->IsSmoothable())
      return false;
  }
  return true;
}

// Whether the filter lets the search onto `node`, wherever it comes from. Nothing a search reads
// changes while it runs, so the answer is kept for each node.
bool NodePasses(const VyrQelStFilterNodes& filter, VyrQelStNode* node, const VyrQelStListOfObjects& endTriangles,
                VyrQelStListOfObjects& faces)
{
  if (!OwnTestsPass(filter, node))
    return false;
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

// Nodes in an open-addressing table kept at most half full; the triangles of all nodes lie in one
// array, each node's as one run.
class VyrQelStNodeSearchMemo::Table
{
public:
  struct Known
  {
    int faces = -1;        // faces around the node; -1 not read yet
    int first = 0;         // its first triangle in the run array
    int triangles = 0;     // the number of its triangles
    signed char fits = -1; // whether the face count suits the angle; -1 not asked yet
    signed char own = -1;  // bit 0: frozen; bit 1: of a locked edge partition; -1 not asked yet
    int firstLink = 0;     // its first step in the step array
    int links = -1;        // the number of its steps; -1 not read yet
    bool broken = false;   // a linked node after its steps is null or has no coordinates
  };
  // A step from a node to one of its linked nodes, in the order the node gives them: its length
  // and whether an edge with a face that is not frozen carries it.
  struct Step
  {
    VyrQelStNode* node;
    double length;
    bool open;
  };

  Table() : _keys(kFirstSlots, nullptr), _known(kFirstSlots) {}

  // What one search between two nodes came to, under one filter: how it ended and, when it
  // reached its end, its nodes as one run of the path array.
  struct Outcome
  {
    SearchEnd end;
    int first = 0;
    int count = 0;
  };

  void Clear()
  {
    _keys.assign(kFirstSlots, nullptr);
    _known.assign(kFirstSlots, Known{});
    _triangles.clear();
    _steps.clear();
    _count = 0;
    _outcomes.clear();
    _paths.clear();
  }
  int Count() const { return static_cast<int>(_count); }
  // What is known of the node, with the faces around it, read at their first need.
  Known& Of(VyrQelStNode* node, VyrQelStListOfObjects& faces)
  {
    Known& known = Entry(node);
    if (known.faces >= 0)
      return known;
    faces.Reset();
    node->GetLinkedFaces(faces, nullptr);
    known.faces = faces.GetNumberOf();
    known.first = static_cast<int>(_triangles.size());
    for (VyrQelStObject* face : faces)
      if (face->GetNbOfFathers() == 3)
        _triangles.push_back(face);
    known.triangles = static_cast<int>(_triangles.size()) - known.first;
    return known;
  }
  VyrQelStObject* Triangle(const Known& known, int i) const
  {
    return _triangles[static_cast<std::size_t>(known.first + i)];
  }
  // The node's own tests as `own` keeps them, asked at their first need.
  int OwnOf(VyrQelStNode* node)
  {
    Known& known = Entry(node);
    if (known.own < 0)
    {
      VyrQelStFilterNodes frozen;
      frozen._SkipFrozen = 1;
      VyrQelStFilterNodes locked;
      locked._SkipLockedEdges = 1;
      known.own = static_cast<signed char>((OwnTestsPass(frozen, node) ? 0 : 1) | (OwnTestsPass(locked, node) ? 0 : 2));
    }
    return known.own;
  }
  // What is known of the node, with its steps, read at their first need from the node at `from`.
  // The steps stop at a linked node that is null or has no coordinates, which breaks the node.
  Known& StepsOf(VyrQelStNode* node, const double* from, VyrQelStListOfObjects& linked)
  {
    Known& known = Entry(node);
    if (known.links >= 0)
      return known;
    VyrQelStFilterNodes steps;
    steps._SkipFrozenSteps = 1;
    node->GetLinkedNodes(linked);
    known.firstLink = static_cast<int>(_steps.size());
    for (VyrQelStNode* other : VyrTyped<VyrQelStNode>(linked))
    {
      const double* xyz = other ? other->GetCoordinates() : nullptr;
      if (!xyz)
      {
        known.broken = true;
        break;
      }
      _steps.push_back(Step{other, VyrMathPoint(from).DistanceTo(xyz), StepPasses(steps, node, other)});
    }
    known.links = static_cast<int>(_steps.size()) - known.firstLink;
    return known;
  }
  const Step& StepOf(const Known& known, int i) const { return _steps[static_cast<std::size_t>(known.firstLink + i)]; }

  // The earlier outcome of the search from `start` to `end` under `filter`; null when there is none.
  const Outcome* OutcomeOf(const VyrQelStNode* start, const VyrQelStNode* end, const VyrQelStFilterNodes& filter,
                           bool heuristic) const
  {
    const auto found = _outcomes.find(SearchKey{start, end, FlagsOf(filter, heuristic)});
    return found == _outcomes.end() ? nullptr : &found->second;
  }
  // Keeps how the search ended, with the nodes it gave when it reached its end.
  void KeepOutcome(const VyrQelStNode* start, const VyrQelStNode* end, const VyrQelStFilterNodes& filter,
                   bool heuristic, const SearchEnd& how, const VyrQelStListOfObjects& nodes)
  {
    Outcome& outcome = _outcomes[SearchKey{start, end, FlagsOf(filter, heuristic)}];
    outcome.end = how;
    outcome.first = static_cast<int>(_paths.size());
    outcome.count = 0;
    if (how.kind != SearchEnd::kReached)
      return;
    for (VyrQelStObject* node : nodes)
      _paths.push_back(node);
    outcome.count = nodes.GetNumberOf();
  }
  void ReadPath(const Outcome& outcome, VyrQelStListOfObjects& nodes) const
  {
    for (int i = 0; i < outcome.count; ++i)
      nodes.Add(_paths[static_cast<std::size_t>(outcome.first + i)]);
  }

private:
  static constexpr std::size_t kFirstSlots = 1024;  // a power of two

  std::size_t Slot(const VyrQelStNode* node) const
  {
    const std::size_t mask = _keys.size() - 1;
    std::size_t at = Hash(node) & mask;
    while (_keys[at] && _keys[at] != node)
      at = (at + 1) & mask;
    return at;
  }
  // The node's entry, made empty at its first sight.
  Known& Entry(const VyrQelStNode* node)
  {
    std::size_t at = Slot(node);
    if (_keys[at])
      return _known[at];
    _keys[at] = node;
    _known[at] = Known{};
    if (2 * ++_count >= _keys.size())
    {
      Grow();
      at = Slot(node);
    }
    return _known[at];
  }
  void Grow()
  {
    std::vector<const VyrQelStNode*> keys(2 * _keys.size(), nullptr);
    std::vector<Known> known(keys.size());
    keys.swap(_keys);
    known.swap(_known);
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i])
      {
        const std::size_t at = Slot(keys[i]);
        _keys[at] = keys[i];
        _known[at] = known[i];
      }
  }

  struct SearchKey
  {
    const VyrQelStNode* start;
    const VyrQelStNode* end;
    unsigned flags;
    bool operator==(const SearchKey& other) const
    {
      return start == other.start && end == other.end && flags == other.flags;
    }
  };
  struct SearchKeyHash
  {
    std::size_t operator()(const SearchKey& key) const
    {
      return Hash(key.start) ^ (Hash(key.end) >> 1) ^ key.flags;
    }
  };
  static unsigned FlagsOf(const VyrQelStFilterNodes& filter, bool heuristic)
  {
    return (filter._SkipFrozen ? 1u : 0u) | (filter._EndTrianglesOnly ? 2u : 0u) | (filter._RegularOnly ? 4u : 0u) |
           (filter._SkipLockedEdges ? 8u : 0u) | (filter._SkipFrozenSteps ? 16u : 0u) | (heuristic ? 32u : 0u);
  }

  std::vector<const VyrQelStNode*> _keys;  // null for a free slot
  std::vector<Known> _known;
  std::vector<VyrQelStObject*> _triangles;
  std::vector<Step> _steps;
  std::size_t _count = 0;
  std::unordered_map<SearchKey, Outcome, SearchKeyHash> _outcomes;
  std::vector<VyrQelStObject*> _paths;
};

VyrQelStNodeSearchMemo::VyrQelStNodeSearchMemo() : _Table(std::make_unique<Table>()) {}

VyrQelStNodeSearchMemo::~VyrQelStNodeSearchMemo() = default;

void VyrQelStNodeSearchMemo::Clear() { _Table->Clear(); }

int VyrQelStNodeSearchMemo::GetNumberOf() const { return _Table->Count(); }

namespace
{
// The search itself, from the start settled at cost 0 until the end is the cheapest node left;
// with a filter, `passes` judges a node other than the end before each step onto it.
// `steps(current, from, visit)` hands `visit` each node linked to `current` (at `from`), in the
// node's order, with two calls that give the step's length and the filter's step test, and is false
// when a linked node is null or has no coordinates. `how` tells how the search ended.
template <class Passes, class Steps>
HRESULT SearchNodes(VyrQelStNode* start, VyrQelStNode* end, VyrQelStListOfObjects& nodes,
                    const VyrQelStFilterNodes* filter, int maxExpansions, bool heuristic, Passes passes,
                    Steps steps, SearchEnd& how)
{
  how = SearchEnd{};
  SearchState state(start);
  const double* target = end->GetCoordinates();
  if (!target)
    return VYR_FAIL("the end node has no coordinates");
  const auto estimate = [&](VyrQelStObject* object) {
    const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
    return heuristic && xyz ? VyrMathPoint(xyz).DistanceTo(target) : 0.0;
  };

  VyrQelStNode* current = start;
  int expansions = 0;
  for (;;)
  {
    const double* from = current->GetCoordinates();
    if (!from)
      return VYR_FAIL("a node on the way has no coordinates");
    const double cost = state.CostOf(current);
    const bool whole = steps(current, from, [&](VyrQelStNode* node, const auto& length, const auto& open) {
      // The filter judges a node before the search asks whether it is settled, so that the start
      // too is judged (and its angle asked) when it comes up as a neighbour.
      if (filter && node != end && (!passes(node) || !open()))
        return;
      if (state.IsSettled(node))
        return;
      state.Offer(node, current, cost + length());
    });
    if (!whole)
      return VYR_FAIL("a linked node has no coordinates");
    state.Settle(current);

    auto* next = static_cast<VyrQelStNode*>(state.Cheapest(estimate));
    if (!next)
      return E_FAIL;
    if (next == end)
    {
      state.ReadBack(end, nodes);
      how.kind = SearchEnd::kReached;
      return S_OK;
    }
    how.expansions = ++expansions;
    if (maxExpansions >= 0 && expansions >= maxExpansions)
    {
      how.kind = SearchEnd::kLimit;
      return E_FAIL;
    }
    current = next;
  }
}

// The triangles around the two ends, which alone may lie beside the nodes of a path under the
// end-triangle test.
void AddEndTriangles(const VyrQelStFilterNodes* filter, VyrQelStNode* start, VyrQelStNode* end,
                     VyrQelStListOfObjects& endTriangles)
{
  if (filter && filter->_EndTrianglesOnly)
  {
    AddTriangles(start, endTriangles);
    AddTriangles(end, endTriangles);
  }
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
  VyrQelStListOfObjects endTriangles(10);
  AddEndTriangles(filter, start, end, endTriangles);
  NodeVerdicts verdicts;
  VyrQelStListOfObjects faces(10);
  const auto passes = [&](VyrQelStNode* node) {
    bool known = false;
    const std::size_t slot = verdicts.Slot(node, known);
    if (known)
      return verdicts.Passes(slot);
    const bool passed = NodePasses(*filter, node, endTriangles, faces);
    verdicts.Keep(slot, node, passed);
    return passed;
  };
  VyrQelStListOfObjects linked(10);
  const auto steps = [&](VyrQelStNode* current, const double* from, const auto& visit) {
    current->GetLinkedNodes(linked);
    for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(linked))
    {
      const double* xyz = node ? node->GetCoordinates() : nullptr;
      if (!xyz)
        return false;
      visit(
          node, [&] { return VyrMathPoint(from).DistanceTo(xyz); },
          [&] { return StepPasses(*filter, current, node); });
    }
    return true;
  };
  SearchEnd how;
  return SearchNodes(start, end, nodes, filter, maxExpansions, heuristic, passes, steps, how);
}

HRESULT VyrQelStudioOfMeshServices::ComputeShortestNodePath(VyrQelStNode* start, VyrQelStNode* end,
                                                            VyrQelStListOfObjects& nodes,
                                                            const VyrQelStFilterNodes* filter, int maxExpansions,
                                                            bool heuristic, VyrQelStNodeSearchMemo& memo)
{
  nodes.Reset();
  if (!start || !end || start == end)
    return E_INVALIDARG;
  VyrQelStNodeSearchMemo::Table& table = memo.Known();
  // A search runs the same steps whatever its limit, which only cuts it short: the outcome of an
  // earlier search between the same nodes under the same filter answers this one unless that
  // search met a limit below this one's.
  if (filter)
    if (const VyrQelStNodeSearchMemo::Table::Outcome* earlier = table.OutcomeOf(start, end, *filter, heuristic))
    {
      const SearchEnd& was = earlier->end;
      const bool unlimited = maxExpansions < 0;
      switch (was.kind)
      {
      case SearchEnd::kReached:
        // Reached after `expansions`: a limit stops the search at its first expansion that
        // reaches the limit, which comes first unless the end came up before any expansion.
        if (was.expansions == 0 || unlimited || was.expansions < maxExpansions)
        {
          table.ReadPath(*earlier, nodes);
          return S_OK;
        }
        return E_FAIL;
      case SearchEnd::kNoWay:
        return E_FAIL;
      case SearchEnd::kLimit:
        if (!unlimited && std::max(maxExpansions, 1) <= was.expansions)
          return E_FAIL;
        break;
      }
    }
  VyrQelStListOfObjects endTriangles(10);
  AddEndTriangles(filter, start, end, endTriangles);
  VyrQelStListOfObjects faces(10);
  // The verdict of NodePasses, with what the memo knows of the faces around the node. The angle is
  // asked at the same moments as there, since asking it keeps it on the node; a search answered
  // by an earlier outcome meets only nodes whose angle that search asked.
  const auto passes = [&](VyrQelStNode* node) {
    if (filter->_SkipFrozen || filter->_SkipLockedEdges)
    {
      const int own = table.OwnOf(node);
      if ((filter->_SkipFrozen && (own & 1)) || (filter->_SkipLockedEdges && (own & 2)))
        return false;
    }
    if (!filter->_EndTrianglesOnly && !filter->_RegularOnly)
      return true;
    VyrQelStNodeSearchMemo::Table::Known& known = table.Of(node, faces);
    if (filter->_EndTrianglesOnly)
      for (int i = 0; i < known.triangles; ++i)
        if (!endTriangles.IsIn(table.Triangle(known, i)))
          return false;
    if (filter->_RegularOnly)
    {
      if (known.fits < 0)
        known.fits = known.faces == VyrQelMath::ComputeDegree(node->GetAngle(), 0) ? 1 : 0;
      if (!known.fits)
        return false;
    }
    return true;
  };
  // The steps of each node as the memo keeps them; the entry is copied, since judging a node may
  // grow the table.
  VyrQelStListOfObjects linked(10);
  const auto steps = [&](VyrQelStNode* current, const double* from, const auto& visit) {
    const VyrQelStNodeSearchMemo::Table::Known known = table.StepsOf(current, from, linked);
    for (int i = 0; i < known.links; ++i)
    {
      const VyrQelStNodeSearchMemo::Table::Step& step = table.StepOf(known, i);
      visit(step.node, [&] { return step.length; }, [&] { return !filter->_SkipFrozenSteps || step.open; });
    }
    return !known.broken;
  };
  SearchEnd how;
  const HRESULT found = SearchNodes(start, end, nodes, filter, maxExpansions, heuristic, passes, steps, how);
  if (filter)
    table.KeepOutcome(start, end, *filter, heuristic, how, nodes);
  return found;
}
