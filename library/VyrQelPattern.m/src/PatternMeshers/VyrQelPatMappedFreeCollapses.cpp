// The mapped-free pattern's transitions: each duplicate pair on a side of the balanced grid (a
// collapse) is carried into the domain by merging the two grid columns that leave it, over a depth
// drawn from a symmetric profile, the mesh sizes and the layer settings.
#include "VyrQelPatMappedFree.h"

#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"
#include "VyrQelMath.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace
{
constexpr double kTargetShare = 0.2;  // of the gap between the size and a size limit
constexpr int kFirstTries = 2;        // depths tried first when two collapses share a cell
constexpr int kMaxCountSteps = 100000;

struct Collapse
{
  int t = 0;           // the pair is (t, t + 1) along the side
  int depth = 0;       // grid lines over which its two columns merge
  int maxLimit = 0;
  int minLimit = -1;   // -1: none
  bool maxFixed = false;
  bool minFixed = false;
};

// The steps of VyrQelPatMappedFree::ResolveCollapses, over the grid and the settings they share.
class CollapseResolution
{
public:
  struct Settings
  {
    int sideCounts[4];
    int duplicateCounts[4];
    int minLayers[2];      // per direction: sides 0 and 2, sides 1 and 3; -1 not set
    int imposedLayers[2];
    double size;
    double maxMeshSize;
    double minMeshSize;
    bool sizeDriven;
  };
  using Condense = std::function<int(int, int)>;

  CollapseResolution(VyrQelStNode** grid, int N, int M, const Settings& settings, Condense condense)
      : _grid(grid),
        _N(N),
        _M(M),
        _settings(settings),
        _condense(std::move(condense))
  {}

  // The side with the fewest duplicates, or -1 when no side has any.
  int FirstSide() const
  {
    const int* counts = _settings.duplicateCounts;
    if (std::all_of(counts, counts + 4, [](int d) { return d == 0; }))
      return -1;
    return static_cast<int>(std::min_element(counts, counts + 4) - counts);
  }

  void Resolve(int first, VyrIQelStudio* studio)
  {
    FindCollapses();
    SetLimits();
    ApplyMinimumLayers();
    for (int k = 0; k < 4; ++k)
      SetProfileAndCornerRuns(k);
    SeparateSharedCells();
    for (int k = 0; k < 4; ++k)
    {
      ClampDepths(k);
      ApplyImposedLayers(k);
    }
    int k = first;
    for (int turn = 0; turn < 4; ++turn, k = VyrQelPatMappedFree::kPrevious[k])
    {
      if (_collapses[k].empty() || _settings.sideCounts[VyrQelPatMappedFree::kPrevious[k]] <= 2)
        continue;
      if (StopRequested(studio))
        continue;
      for (const Collapse& collapse : _collapses[k])
        MergeColumns(k, collapse);
    }
  }

private:
  int Segments(int k) const { return k % 2 == 0 ? _N - 1 : _M - 1; }
  int Across(int k) const { return k % 2 == 0 ? _M - 1 : _N - 1; }
  int Direction(int k) const { return k % 2; }
  int Real(int k) const { return _settings.sideCounts[k] - _settings.duplicateCounts[k]; }

  // The grid entry at position t along side k and l lines into the domain, or -1 outside.
  int Entry(int k, int t, int l) const
  {
    if (t < 0 || t > Segments(k) || l < 0 || l > Across(k))
      return -1;
    const int i = k == 0 ? t : k == 1 ? _N - 1 - l : k == 2 ? _N - 1 - t : l;
    const int j = k == 0 ? l : k == 1 ? t : k == 2 ? _M - 1 - l : _M - 1 - t;
    return j * _N + i;
  }

  void FindCollapses()
  {
    for (int k = 0; k < 4; ++k)
      for (int t = 0; t < Segments(k); ++t)
        if (_grid[Entry(k, t, 0)] == _grid[Entry(k, t + 1, 0)])
        {
          Collapse collapse;
          collapse.t = t;
          collapse.maxLimit = Across(k) + 1;
          _collapses[k].push_back(collapse);
        }
  }

  // The depths that go deepest next to either end of the side.
  std::vector<int> SymmetricProfile(int k) const
  {
    const int d = static_cast<int>(_collapses[k].size());
    const int A = Across(k);
    std::vector<int> depths(static_cast<std::size_t>(d));
    const double h = A / (std::trunc((d + 1) * 0.5) + 1.0);
    for (int i = 0; i < d; ++i)
    {
      const int f = i < d / 2 ? i + 1 : d - i;
      depths[static_cast<std::size_t>(i)] = static_cast<int>(std::trunc(A - f * h));
    }
    const int shorter = std::min(_settings.sideCounts[VyrQelPatMappedFree::kPrevious[k]],
                                 _settings.sideCounts[VyrQelPatMappedFree::kNext[k]]);
    if (d > 2 * shorter)
      for (int start = 0; start < d;)
      {
        int end = start + 1;
        while (end < d && depths[static_cast<std::size_t>(end)] == depths[static_cast<std::size_t>(start)])
          ++end;
        const int R = std::max(1, end - start);
        for (int i = start; i < end; ++i)
        {
          const int p = i - start + 1;
          const int c = i < d / 2 ? p - 1 : R - p;
          int& depth = depths[static_cast<std::size_t>(i)];
          depth += static_cast<int>(std::trunc(c * ((A - depth) / R)));
        }
        start = end;
      }
    return depths;
  }

  // The length of line r parallel to side k, over its consecutive distinct nodes.
  double LineLength(int k, int r) const
  {
    double length = 0.0;
    VyrQelStNode* previous = nullptr;
    for (int t = 0; t <= Segments(k); ++t)
    {
      VyrQelStNode* node = _grid[Entry(k, t, r)];
      if (node && previous && node != previous && node->GetCoordinates() && previous->GetCoordinates())
        length += VyrMathPoint(previous->GetCoordinates()).DistanceTo(VyrMathPoint(node->GetCoordinates()));
      if (node)
        previous = node;
    }
    return length;
  }

  void SetLimits()
  {
    const int* s = _settings.sideCounts;
    const bool sized = _settings.sizeDriven && _settings.size > 0.0 &&
                       _settings.size <= _settings.maxMeshSize && s[0] == s[2] && s[1] == s[3];
    if (!sized)
      return;
    for (int k = 0; k < 4; ++k)
    {
      std::vector<Collapse>& list = _collapses[k];
      if (list.empty())
        continue;
      const std::vector<int> profile = SymmetricProfile(k);
      for (std::size_t i = 0; i < list.size(); ++i)
        list[i].maxLimit = profile[i];
      SetMaximumLimits(k);
      if (_settings.minMeshSize > 0.0 && _settings.minMeshSize < _settings.size)
        SetMinimumLimits(k);
    }
  }

  void SetMaximumLimits(int k)
  {
    std::vector<Collapse>& list = _collapses[k];
    const double target = _settings.maxMeshSize - (_settings.maxMeshSize - _settings.size) * kTargetShare;
    for (int r = 1; r <= Across(k) - 1; ++r)
    {
      const double L = LineLength(k, r);
      int needed = std::max(1, VyrQelMath::ComputeNumberOfNode(L, target) + 1);
      for (int guard = 0; L / needed > target && guard < kMaxCountSteps; ++guard)
        ++needed;
      const int carried =
          Real(k) + static_cast<int>(std::count_if(list.begin(), list.end(), [r](const Collapse& c) {
            return c.maxLimit < r;
          }));
      for (int missing = needed - carried; missing > 0; --missing)
      {
        // The one whose limit lies nearest at or beyond r stops before the line.
        Collapse* nearest = nullptr;
        for (Collapse& c : list)
          if (!c.maxFixed && c.maxLimit >= r && (!nearest || c.maxLimit < nearest->maxLimit))
            nearest = &c;
        if (!nearest)
          break;
        nearest->maxLimit = r - 1;
        nearest->maxFixed = true;
      }
      for (int extra = carried - needed; extra > 0; --extra)
      {
        Collapse* chosen = nullptr;
        for (Collapse& c : list)
          if (!c.maxFixed && c.maxLimit == r)
          {
            chosen = &c;
            break;
          }
        if (!chosen)
          for (Collapse& c : list)
            if (!c.maxFixed && c.maxLimit < r)
              chosen = &c;
        if (!chosen)
          break;
        chosen->maxLimit = r + 1;
      }
    }
  }

  void SetMinimumLimits(int k)
  {
    std::vector<Collapse>& list = _collapses[k];
    const double target = _settings.minMeshSize + (_settings.size - _settings.minMeshSize) * kTargetShare;
    for (int r = 1; r <= Across(k) - 1; ++r)
    {
      const double L = LineLength(k, r);
      int most = std::max(1, VyrQelMath::ComputeNumberOfNode(L, target) + 1);
      // Down to one segment, never to none.
      while (most > 1 && L / most < target)
        --most;
      // Those the profile stops earliest may stop before the line.
      std::vector<std::size_t> candidates;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].minFixed && list[i].maxLimit > r)
          candidates.push_back(i);
      std::stable_sort(candidates.begin(), candidates.end(),
                       [&list](std::size_t a, std::size_t b) { return list[a].maxLimit < list[b].maxLimit; });
      const int allowed = std::clamp(most - Real(k), 0, static_cast<int>(candidates.size()));
      for (int c = 0; c < allowed; ++c)
        list[candidates[static_cast<std::size_t>(c)]].minFixed = true;
      // A collapse whose maximum stops it before the line does not reach it: a minimum of r would
      // lie above its maximum and, applied last, carry it past the lines its maximum guards.
      for (Collapse& c : list)
        if (!c.minFixed && c.maxLimit >= r)
          c.minLimit = r;
    }
  }

  // At least the minimum number of element layers crosses the domain: that many duplicates stay.
  void ApplyMinimumLayers()
  {
    for (int k = 0; k < 4; ++k)
    {
      const int m = _settings.minLayers[Direction(k)];
      if (m < 0 || _settings.imposedLayers[Direction(k)] >= 0)
        continue;
      std::vector<Collapse>& list = _collapses[k];
      const int unresolved = static_cast<int>(
          std::count_if(list.begin(), list.end(), [](const Collapse& c) { return c.maxLimit == 0; }));
      std::vector<std::size_t> order;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].maxLimit > 0)
          order.push_back(i);
      std::stable_sort(order.begin(), order.end(),
                       [&list](std::size_t a, std::size_t b) { return list[a].maxLimit < list[b].maxLimit; });
      const int count = std::clamp(m - Real(k) - unresolved, 0, static_cast<int>(order.size()));
      // A duplicate kept for the layers stays unresolved: a minimum from the sizes would otherwise
      // win over its maximum of 0 when the depths are clamped.
      for (int c = 0; c < count; ++c)
      {
        Collapse& kept = list[order[static_cast<std::size_t>(c)]];
        kept.maxLimit = 0;
        kept.minLimit = -1;
      }
    }
  }

  void ClampToLimits(Collapse& c) const
  {
    if (c.depth > c.maxLimit)
      c.depth = c.maxLimit;
    if (c.minLimit >= 0 && c.depth < c.minLimit)
      c.depth = c.minLimit;
  }

  void SetProfileAndCornerRuns(int k)
  {
    std::vector<Collapse>& list = _collapses[k];
    if (list.empty())
      return;
    const std::vector<int> profile = SymmetricProfile(k);
    for (std::size_t i = 0; i < list.size(); ++i)
      list[i].depth = profile[i];
    const int A = Across(k);
    const int s = Segments(k);
    const int d = static_cast<int>(list.size());
    // Equal entries from the first corner on, and back from the last one.
    int head = 0;
    while (head < s && _grid[Entry(k, head, 0)] == _grid[Entry(k, head + 1, 0)])
      ++head;
    int tail = 0;
    while (tail < s && _grid[Entry(k, s - tail, 0)] == _grid[Entry(k, s - tail - 1, 0)])
      ++tail;
    head = std::min(head, d);
    tail = std::min(tail, d);
    const auto fan = [A](int j, int r) { return A - static_cast<int>(std::trunc((j + 1) * A / (r + 1.0))); };
    for (int j = 0; j < head; ++j)
    {
      list[static_cast<std::size_t>(j)].depth = fan(j, head);
      ClampToLimits(list[static_cast<std::size_t>(j)]);
    }
    for (int j = 0; j < tail; ++j)
    {
      Collapse& c = list[static_cast<std::size_t>(d - 1 - j)];
      c.depth = fan(j, tail);
      ClampToLimits(c);
    }
  }

  std::array<int, 4> Cell(int k, const Collapse& c, int depth) const
  {
    std::array<int, 4> cell = {Entry(k, c.t, depth), Entry(k, c.t + 1, depth), Entry(k, c.t, depth + 1),
                               Entry(k, c.t + 1, depth + 1)};
    std::sort(cell.begin(), cell.end());
    return cell;
  }

  // Moves the collapse's depth in one direction, at most `tries` steps, until its cell leaves `other`.
  bool MoveApart(int k, Collapse& c, const std::array<int, 4>& other, int step, int tries) const
  {
    for (int n = 1; n <= tries; ++n)
    {
      const int depth = c.depth + step * n;
      if (depth < 0 || (step > 0 && (depth > c.maxLimit || depth >= Across(k))))
        return false;
      if (Cell(k, c, depth) != other)
      {
        c.depth = depth;
        return true;
      }
    }
    return false;
  }

  // Two transitions of different sides never end in one cell.
  void SeparateSharedCells()
  {
    const int sides = static_cast<int>(
        std::count_if(_collapses.begin(), _collapses.end(), [](const auto& list) { return !list.empty(); }));
    if (sides < 2)
      return;
    const int wide = std::max(_settings.sideCounts[0], _settings.sideCounts[1]);
    for (int k = 0; k < 4; ++k)
      for (Collapse& mine : _collapses[k])
        for (int other = k + 1; other < 4; ++other)
          for (Collapse& theirs : _collapses[other])
          {
            if (Cell(k, mine, mine.depth) != Cell(other, theirs, theirs.depth))
              continue;
            const auto mineCell = [&] { return Cell(k, mine, mine.depth); };
            const auto theirCell = [&] { return Cell(other, theirs, theirs.depth); };
            MoveApart(other, theirs, mineCell(), -1, kFirstTries) || MoveApart(k, mine, theirCell(), -1, kFirstTries) ||
                MoveApart(other, theirs, mineCell(), -1, wide) || MoveApart(other, theirs, mineCell(), +1, wide) ||
                MoveApart(k, mine, theirCell(), -1, wide) || MoveApart(k, mine, theirCell(), +1, wide);
          }
  }

  void ClampDepths(int k)
  {
    for (Collapse& c : _collapses[k])
      ClampToLimits(c);
  }

  // An imposed number of layers resolves over the whole width exactly the collapses it calls for.
  void ApplyImposedLayers(int k)
  {
    const int L = _settings.imposedLayers[Direction(k)];
    std::vector<Collapse>& list = _collapses[k];
    if (L < 0 || list.empty())
      return;
    const int s = _settings.sideCounts[k];
    const int resolved = L < s ? std::min(s - L, static_cast<int>(list.size())) : 0;
    std::vector<std::size_t> order(list.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&list](std::size_t a, std::size_t b) { return list[a].depth > list[b].depth; });
    for (std::size_t n = 0; n < order.size(); ++n)
      list[order[n]].depth = static_cast<int>(n) < resolved ? Across(k) : 0;
  }

  bool StopRequested(VyrIQelStudio* studio) const
  {
    VyrQelDebugger* debugger = studio ? studio->GetDebugger() : nullptr;
    if (!debugger)
      return false;
    VyrQelDebugEvent record;  // no name, two empty boxes
    debugger->Poll(record);
    return (record.Flags & VyrQelDebugger::StopAnswer) != 0;
  }

  bool Same(int a, int b) const { return a >= 0 && b >= 0 && _grid[a] == _grid[b]; }

  // Condenses the two nodes of column t on lines l and l + 1 when the column is inside the grid.
  void CondenseColumn(int k, int t, int l, bool onlyWhenDifferent)
  {
    const int a = Entry(k, t, l);
    const int b = Entry(k, t, l + 1);
    if (a < 0 || b < 0 || (onlyWhenDifferent && _grid[a] == _grid[b]))
      return;
    _condense(a, b);
  }

  void MergeColumns(int k, const Collapse& collapse)
  {
    const int t = collapse.t;
    const int depth = collapse.depth;
    int steps = 0;
    for (int l = 1; l <= depth; ++l)
    {
      const int a = Entry(k, t, l);
      const int an = Entry(k, t, l + 1);
      const int b = Entry(k, t + 1, l);
      const int bn = Entry(k, t + 1, l + 1);
      if (a < 0 || an < 0 || b < 0 || bn < 0)
        continue;
      const bool firstSame = Same(a, an);
      const bool secondSame = Same(b, bn);
      if (!firstSame && !secondSame)
        ++steps;
      else if (secondSame && !firstSame)
      {
        _condense(a, an);
        CondenseColumn(k, t - 1, l, false);
      }
      else if (firstSame && !secondSame)
      {
        _condense(b, bn);
        CondenseColumn(k, t + 2, l, false);
      }
      else if (depth - l <= 2)
      {
        const int before = Entry(k, t - 1, l);
        if (before >= 0 && Entry(k, t - 1, l + 1) >= 0 && !Same(before, Entry(k, t - 1, l + 1)))
          CondenseColumn(k, t - 1, l, true);
        else
          CondenseColumn(k, t + 2, l, true);
      }
    }
    int l = 1;
    for (int done = 0; done < steps; ++done)
    {
      const int a = Entry(k, t, l);
      const int b = Entry(k, t + 1, l);
      if (a < 0 || b < 0 || _condense(a, b) != 0)
        return;
      ++l;
      while (Entry(k, t + 1, l) >= 0 && Same(Entry(k, t + 1, l), Entry(k, t + 1, l - 1)))
        ++l;
    }
  }

  VyrQelStNode** _grid;
  int _N;
  int _M;
  Settings _settings;
  Condense _condense;
  std::array<std::vector<Collapse>, 4> _collapses;
};
}  // namespace

int VyrQelPatMappedFree::ResolveCollapses(VyrQelStNode** grid, int N, int M)
{
  if (!grid || N < 2 || M < 2)
    return 1;
  CollapseResolution::Settings settings{};
  std::copy(SideCounts, SideCounts + 4, settings.sideCounts);
  std::copy(DuplicateCounts, DuplicateCounts + 4, settings.duplicateCounts);
  settings.minLayers[0] = NbMinLayers;
  settings.minLayers[1] = NbMinLayersSecond;
  settings.imposedLayers[0] = NbLayers;
  settings.imposedLayers[1] = NbLayersSecond;
  settings.size = Size;
  settings.maxMeshSize = MaxMeshSize;
  settings.minMeshSize = MinMeshSize;
  settings.sizeDriven = SizeDriven != 0;
  CollapseResolution resolution(grid, N, M, settings,
                                [this, grid, N, M](int a, int b) { return CondensePair(grid, N, M, a, b); });
  const int first = resolution.FirstSide();
  if (first < 0)
    return 0;
  FirstSide = first;
  resolution.Resolve(first, Support ? Support->GetStudio() : nullptr);
  return 0;
}
