// A vertex of the shell topology: its edges, their order and its kind.
#include "VyrQelInflate3DVertex.h"

#include "VyrMathConstants.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelInflate3DVertexKind.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

namespace
{
using Type = VyrQelInflate3DJunctionType;

constexpr std::size_t kFirstRoom = 8;             // edges or copies, before the array doubles
constexpr double kStraightDeviation = VyrPI / 4;  // a pair further from straight is no pair
constexpr std::int32_t kUndecided = 10;           // no configuration fits the edges

// The kinds a classification gives; the topology's own are in VyrQelInflate3DVertexKind.
constexpr std::int32_t kTee = 0;
constexpr std::int32_t kStraight = 1;
constexpr std::int32_t kFork = 2;
constexpr std::int32_t kCrossing = 3;
constexpr std::int32_t kForkAndThrough = 4;
constexpr std::int32_t kOneSided = 5;
constexpr std::int32_t kLoop = 9;

// Takes the item by value so that move-only items such as a unique_ptr can be stored too, and
// turns a failed allocation into E_OUTOFMEMORY, so that the callers can hand back a plain HRESULT.
template <class T>
HRESULT Append(std::vector<T>& items, T item)
{
  try
  {
    // The room is made before the push, which then has nothing left to allocate. An empty array
    // gets 8 places, then 16, then 32; one trimmed to 5 by SetEdges goes to 10.
    if (items.size() == items.capacity())
      items.reserve(std::max(kFirstRoom, 2 * items.capacity()));
    items.push_back(std::move(item));
    return S_OK;
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
}

using Edges = std::vector<VyrQelInflate3DJunction*>;

// How many of the edges are of one of the types.
int Count(const Edges& edges, std::initializer_list<Type> types)
{
  // A null entry matches no type, so the counts over several types can add up to less than the
  // array's size. The classification relies on this when it compares such sums with the number of
  // edges.
  return static_cast<int>(std::count_if(edges.begin(), edges.end(), [&](const VyrQelInflate3DJunction* edge) {
    return edge && std::find(types.begin(), types.end(), edge->GetType()) != types.end();
  }));
}

// The edges of one of the types, in array order.
Edges Select(const Edges& edges, std::initializer_list<Type> types)
{
  Edges selected;
  for (VyrQelInflate3DJunction* edge : edges)
    if (edge && std::find(types.begin(), types.end(), edge->GetType()) != types.end())
      selected.push_back(edge);
  return selected;
}

// The best straight pair among the edges not yet used: the smallest deviation from pi, below the
// threshold, scanning i then j ascending and replacing only on a strictly smaller deviation.
std::optional<std::pair<std::size_t, std::size_t>>
FindStraightPair(const std::vector<std::vector<double>>& deviation, const std::vector<bool>& used)
{
  std::optional<std::pair<std::size_t, std::size_t>> best;
  // The comparison is strict, so an angle of exactly 135 degrees, which deviates by pi/4, makes no
  // pair. With candidates at 150 and 170 degrees the second wins, as it deviates by 10 degrees
  // against 30. On equal deviations the pair met first stays, so the result depends on the array
  // order.
  double smallest = kStraightDeviation;
  for (std::size_t i = 0; i < deviation.size(); ++i)
    for (std::size_t j = i + 1; j < deviation.size(); ++j)
      if (!used[i] && !used[j] && deviation[i][j] < smallest)
      {
        smallest = deviation[i][j];
        best = std::make_pair(i, j);
      }
  return best;
}
}  // namespace

VyrQelInflate3DVertex::VyrQelInflate3DVertex(VyrQelStNode* node)
    : VyrQelInflate3DVertexRecord(node, VyrQelInflate3DVertexKind::kToClassify)
{}

VyrQelInflate3DVertex::~VyrQelInflate3DVertex()
{
  // The copies are owned and are deleted here. The edges are plain pointers, so clearing their
  // array leaves the junctions alive.
  _copies.clear();
  _edges.clear();
  _node = nullptr;
}

HRESULT VyrQelInflate3DVertex::AddEdge(VyrQelInflate3DJunction* edge)
{
  if (!edge)
    return E_INVALIDARG;
  return Append(_edges, edge);
}

HRESULT VyrQelInflate3DVertex::AddCopy(VyrQelInflate3DVertexCopy* copy)
{
  if (!copy)
    return E_INVALIDARG;
  // The vertex owns the copy from here on, so the caller must not delete it.
  return Append(_copies, std::unique_ptr<VyrQelInflate3DVertexCopy>(copy));
}

HRESULT VyrQelInflate3DVertex::RemoveEdge(VyrQelInflate3DJunction* edge)
{
  // An array that has no storage answers E_INVALIDARG, whereas one that has storage but lacks the
  // edge gives the failure below.
  if (!edge || _edges.capacity() == 0)
    return E_INVALIDARG;
  const auto found = std::find(_edges.begin(), _edges.end(), edge);
  if (found == _edges.end())
    return VYR_FAIL("the edge to remove does not meet at the vertex");
  // Only the first occurrence goes, and the remaining edges keep their order, which carries
  // meaning once the vertex is classified.
  _edges.erase(found);
  return S_OK;
}

void VyrQelInflate3DVertex::SetEdges(std::vector<VyrQelInflate3DJunction*> edges)
{
  _edges = std::move(edges);
  _edges.shrink_to_fit();
}

// Works by the number of edges and then by how many there are of each type. The outcome is left in
// _kind, and for several configurations _edges is reordered as well. Each return gives S_OK, so a
// caller learns of an undecided vertex from the kind, not from the result.
HRESULT VyrQelInflate3DVertex::Classify(const VyrQelHashPTab& openBoundaryNodes)
{
  const Edges& edges = _edges;
  const std::size_t n = edges.size();
  if (n < 1 || n > 6)
  {
    _kind = kUndecided;
    return S_OK;
  }
  // A classification that pairs the edges gives up on the configuration when they do not pair.
  const auto pairOr = [this](std::int32_t failed) {
    // PairEdges may lower _kind itself while succeeding, so the callers with four or more edges
    // set the best kind first and give only the fallback here.
    if (FAILED(PairEdges()))
      _kind = failed;
  };

  if (n == 1)
  {
    if (!_node)
      return S_OK;
    const VyrQelInflate3DJunction* edge = edges[0];
    // The open boundary is asked first, so a closed edge whose node lies on it counts as an open
    // end, not as a loop.
    if (openBoundaryNodes.IsIn(_node))
      _kind = VyrQelInflate3DVertexKind::kOpenEnd;
    else if (edge && edge->GetStart() == this && edge->GetEnd() == this)
      _kind = kLoop;
    else
      _kind = kUndecided;
    return S_OK;
  }
  if (n == 2)
  {
    _kind = Count(edges, {Type::Free}) == 0 ? kStraight : kTee;
    return S_OK;
  }
  if (n == 3)
  {
    if (Count(edges, {Type::Tee, Type::Cross, Type::Sharp}) < 2)
      _kind = kUndecided;
    else
      pairOr(kTee);
    return S_OK;
  }
  if (n == 4)
  {
    ClassifyFour();
    return S_OK;
  }

  const int k0 = Count(edges, {Type::Tee});
  const int k013 = Count(edges, {Type::Tee, Type::Cross, Type::Sharp});
  const int k01 = Count(edges, {Type::Tee, Type::Cross});
  const int k5 = Count(edges, {Type::OneSided});
  const int k6 = Count(edges, {Type::Smooth});
  if (n == 5)
  {
    const Edges free = Select(edges, {Type::Free});
    // The tests run in order and the first that fits decides. Two open forks, for example, need
    // the other three edges to be tee, cross or sharp; if they are not, the vertex is undecided
    // and the later cases are not tried.
    if (Count(edges, {Type::OpenFork}) == 2)
      _kind = k013 == 3 ? kForkAndThrough : kUndecided;
    else if (k5 == 1)
      _kind = k013 == 4 ? kOneSided : kUndecided;
    else if (k0 == 4 && k6 == 1)
    {
      _kind = kStraight;
      pairOr(kUndecided);
    }
    else if (k013 == 3 && free.size() == 2)
    {
      // The three other edges come first in their present order and the two free ones last. Both
      // lists hold copies of the pointers, so replacing _edges loses nothing, and 3 + 2 accounts
      // for all five edges.
      Edges order;
      for (VyrQelInflate3DJunction* edge : edges)
        if (edge && edge->GetType() != Type::Free)
          order.push_back(edge);
      order.insert(order.end(), free.begin(), free.end());
      _edges = std::move(order);
      _kind = kTee;
    }
    else
    {
      _kind = kFork;
      pairOr(kUndecided);
    }
    return S_OK;
  }

  // Six edges that could all run through are tried as three straight pairs; PairEdges lowers the
  // kind if it finds fewer.
  if (k013 + k6 == 6)
  {
    _kind = kCrossing;
    pairOr(kUndecided);
  }
  else if (k5 == 2 && k01 == 3)
    _kind = kOneSided;
  else
    _kind = kUndecided;
  return S_OK;
}

// Sorts four edges by type and matches the counts against fixed patterns. Where a pattern gives an
// explicit order, its counts add up to four, so no edge is dropped when _edges is replaced.
void VyrQelInflate3DVertex::ClassifyFour()
{
  const Edges lines = Select(_edges, {Type::Tee, Type::Cross});
  const Edges forks = Select(_edges, {Type::OpenFork});
  const Edges sharps = Select(_edges, {Type::Sharp});
  const Edges frees = Select(_edges, {Type::Free});
  const std::size_t c01 = lines.size();
  const std::size_t c2 = forks.size();
  const std::size_t c3 = sharps.size();
  const std::size_t c6 = static_cast<std::size_t>(Count(_edges, {Type::Smooth}));
  const std::size_t c7 = frees.size();
  // The patterns that use this edge allow at most one free edge, so the last one is also the only
  // one.
  VyrQelInflate3DJunction* lastFree = frees.empty() ? nullptr : frees.back();
  const auto take = [this](std::int32_t kind, Edges order) {
    _kind = kind;
    _edges = std::move(order);
  };

  if (c2 != 1)
  {
    if (c01 == 2 && c2 == 2)
      take(kForkAndThrough, {forks[0], forks[1], lines[0], lines[1]});
    else if (c01 == 2 && c3 == 2)
      take(kStraight, {sharps[0], sharps[1], lines[0], lines[1]});
    else if (c3 == 3 && c7 == 1)
      take(kTee, {sharps[0], sharps[1], sharps[2], lastFree});
    else if (c3 + c01 == 3 && c7 == 1)
    {
      // The sharp edges first (two at most), then the lines, three in all, then the free edge.
      Edges order(sharps.begin(), sharps.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(c3, 2)));
      // With one sharp edge and two lines the order becomes sharp, line, line, free; with no sharp
      // edge it is three lines and the free edge.
      for (std::size_t i = 0; order.size() < 3 && i < c01; ++i)
        order.push_back(lines[i]);
      order.push_back(lastFree);
      take(kTee, std::move(order));
    }
    else if (c3 + c6 + c01 == 4)
    {
      _kind = kFork;
      if (FAILED(PairEdges()))
        _kind = kUndecided;
    }
    else
      _kind = kUndecided;
    return;
  }

  // In these patterns the open fork comes first, then lines, then sharp edges, and a free edge
  // last. Where lastFree is null the counts guarantee the sharp edge used instead: one line and no
  // free edge, for example, means two sharp edges, so sharps[1] exists.
  if (c01 == 3)
    take(kForkAndThrough, {forks[0], lines[0], lines[1], lines[2]});
  else if (c01 == 2 && c3 + c7 == 1)
    take(kForkAndThrough, {forks[0], lines[0], lines[1], lastFree ? lastFree : sharps[0]});
  else if (c01 == 1 && c3 + c7 == 2 && c3 >= 1)
    take(kForkAndThrough, {forks[0], lines[0], sharps[0], lastFree ? lastFree : sharps[1]});
  else if (c7 == 1 && c3 == 2)
    take(kForkAndThrough, {forks[0], sharps[0], sharps[1], lastFree});
}

// Picks straight pairs greedily, the straightest first, and moves them to the front of _edges. A
// failure returns before _edges is touched, so the old order survives it.
HRESULT VyrQelInflate3DVertex::PairEdges()
{
  const std::size_t n = _edges.size();
  if (n < 3)
    return S_OK;

  std::vector<VyrQelStEdge*> ends(n, nullptr);
  for (std::size_t i = 0; i < n; ++i)
  {
    // A null edge ends the method here, which is why the loops below can use _edges[i] without
    // asking again.
    ends[i] = _edges[i] ? _edges[i]->GetEndEdge(this) : nullptr;
    if (!ends[i])
      return VYR_FAIL("a topology edge has no studio edge at its vertex");
  }

  // Deviation from straight of every pair; a free edge or an angle that fails pairs with nothing
  // straight (its angle counts as 0).
  std::vector<std::vector<double>> deviation(n, std::vector<double>(n, VyrPI));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
    {
      double angle = 0.0;
      if (_edges[i]->GetType() == Type::Free || _edges[j]->GetType() == Type::Free ||
          FAILED(VyrQelInflate3DServices::ComputeEdgeAngle(ends[i], ends[j], angle)))
        angle = 0.0;
      // An angle of 0 gives a deviation of pi, far above the pi/4 threshold, so such a pair is
      // never chosen.
      deviation[i][j] = deviation[j][i] = std::fabs(VyrPI - angle);
    }

  std::vector<bool> used(n, false);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  const auto findPair = [&] {
    const auto pair = FindStraightPair(deviation, used);
    if (pair)
    {
      used[pair->first] = used[pair->second] = true;
      pairs.push_back(*pair);
    }
    return pair.has_value();
  };

  if (!findPair())
    return VYR_FAIL("no two edges of the vertex run on straight");
  // Three edges hold one pair at most, so there is nothing more to look for.
  if (n > 3)
  {
    // The kind follows the number of pairs found: one gives kStraight, and two out of six edges
    // give kFork. If all the pairs sought are found, the kind set by the caller stays. The third
    // search runs only after the second has succeeded.
    if (!findPair())
      _kind = kStraight;
    else if (n > 5 && !findPair())
      _kind = kFork;
  }

  Edges order;
  order.reserve(n);
  for (const auto& [first, second] : pairs)
  {
    order.push_back(_edges[first]);
    order.push_back(_edges[second]);
  }
  // Unpaired edges follow in their old order. With five edges and the pairs (1,3) and (0,4) the
  // new order is 1, 3, 0, 4, 2.
  for (std::size_t i = 0; i < n; ++i)
    if (!used[i])
      order.push_back(_edges[i]);
  _edges = std::move(order);
  return S_OK;
}
