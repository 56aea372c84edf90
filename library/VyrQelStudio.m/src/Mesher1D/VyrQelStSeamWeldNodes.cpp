/*
 * Edits the node distribution of a curve held in plain arrays: ascending abscissas, beside them
 * locations that give the vertex a node sits on or a negative value for a free node, and lists of
 * node indices that must stay put. InsertNode and RemoveNode find a partition's nodes from
 * locations, cut them into runs at the fixed nodes, change the longest run and respace it.
 * MergeCandidates thins proximity abscissas before TakeProximityNodes works them into the
 * distribution. Nothing is remembered between calls, so the caller carries the updated count and
 * arrays along.
 */
#include "VyrQelStSeamWeldNodes.h"

#include "VyrQelMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
int NodeOnVertex(int v, int n, const int* locations)
{
  for (int i = 0; i < n; ++i)
    if (locations[i] == v)
      return i;
  return -1;
}

// The nodes of partition p: from the last node on vertex p before the first node on vertex p + 1.
bool NodeRange(int p, int n, const int* locations, int& s, int& e)
{
  // Without a node on vertex p + 1, e is -1, the loop below does not run and the range is refused.
  // Locations {0, -1, -1, 1} with p = 0 give s = 0 and e = 3.
  e = NodeOnVertex(p + 1, n, locations);
  s = -1;
  for (int i = 0; i < e; ++i)
    if (locations[i] == p)
      s = i;
  return s >= 0 && e > s;
}

// The two bounding nodes stay where they are and the nodes strictly between them may move.
// Length() counts edges, so a run 3..6 has three edges and two movable nodes.
struct Run
{
  int start = 0;
  int end = 0;
  int Length() const { return end - start; }
};

// Runs of free nodes between the partition's ends, bounded by the fixed nodes.
std::vector<Run> FreeRuns(int s, int e, const VyrRawCollint& fixed)
{
  std::vector<Run> runs;
  bool open = false;
  Run current;
  for (int j = s; j < e; ++j)
  {
    const bool isFixed = fixed.Contains(j);
    if (!isFixed && !open)
    {
      // A run starts on the fixed node before its first free node, or on s when s itself is free.
      // With s = 0, e = 6 and node 3 fixed, the runs are 0..3 and 3..6; two adjacent fixed nodes
      // leave no run between them.
      current.start = j == s ? s : j - 1;
      open = true;
    }
    else if (isFixed && open)
    {
      current.end = j;
      runs.push_back(current);
      open = false;
    }
  }
  if (open)
  {
    current.end = e;
    runs.push_back(current);
  }
  return runs;
}

// The longest run of at least `least` edges, the later one on a tie; -1 when none.
int Longest(const std::vector<Run>& runs, int least)
{
  int best = -1;
  for (int r = 0; r < static_cast<int>(runs.size()); ++r)
    if (runs[static_cast<std::size_t>(r)].Length() >= least &&
        (best < 0 || runs[static_cast<std::size_t>(r)].Length() >= runs[static_cast<std::size_t>(best)].Length()))
      best = r;
  return best;
}
}  // namespace

namespace VyrQelStSeamWeldNodes
{
// Nodes a and b keep their abscissas. From 0 to 10 over a = 0, b = 4, the nodes between land on
// 2.5, 5 and 7.5.
void SpreadEvenly(double* abscissas, int a, int b)
{
  if (b - a < 2)
    return;
  const double step = (abscissas[b] - abscissas[a]) / (b - a);
  for (int k = a + 1; k < b; ++k)
    abscissas[k] = abscissas[k - 1] + step;
}

int NearestNode(const double* abscissas, int n, double x, double length)
{
  if (n < 1)
    return -1;
  if (n == 1)
    return 0;
  for (int i = 0; i + 1 < n; ++i)
  {
    // The first interval reaches down to 0 and the last one up to length, so an x outside the
    // nodes but on the curve still falls in an interval. An x midway between two nodes goes to the
    // lower one.
    const double lo = i == 0 ? 0.0 : abscissas[i];
    const double hi = i + 1 == n - 1 ? length : abscissas[i + 1];
    if (x >= lo && x <= hi)
      return x - abscissas[i] <= abscissas[i + 1] - x ? i : i + 1;
  }
  return x < abscissas[0] ? 0 : n - 1;
}

void MergeCandidates(std::vector<double>& candidates, double limit)
{
  std::vector<double>& P = candidates;
  // The second test ends the loop at once for an empty list, where size() - 1 wraps round to a
  // huge index.
  for (std::size_t i = P.size() - 1; i >= 1 && i < P.size(); --i)
  {
    if (P[i] - P[i - 1] >= limit)
      continue;
    if (P.size() == 2)
    {
      P.erase(P.begin());
      break;
    }
    // The curve's end stays the last entry however many candidates crowd it in turn.
    if (i == P.size() - 1)
      P.erase(P.begin() + static_cast<std::ptrdiff_t>(i - 1));
    else if (i - 1 == 0)
      P.erase(P.begin() + static_cast<std::ptrdiff_t>(i));
    else
    {
      // Two crowded inner candidates become their mean: with a limit of 2, {0, 5, 6, 20} turns
      // into {0, 5.5, 20}. The mean is then compared with the entry before it, so a cluster
      // collapses step by step.
      P[i - 1] = 0.5 * (P[i - 1] + P[i]);
      P.erase(P.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// The first and last candidates stand for the curve's ends and are not inserted; those between
// become nodes. On an early return n and abscissas are unchanged and proximity is empty. The
// indices in fixed follow the numbering on entry, so they are read before the nodes are rebuilt.
void TakeProximityNodes(const std::vector<double>& candidates, const VyrRawCollint& fixed, double size, int& n,
                        std::vector<double>& abscissas, VyrRawCollint& proximity)
{
  proximity.RemoveAll();
  if (candidates.size() < 2 || n < 0 || static_cast<int>(abscissas.size()) < n)
    return;
  // Remove the computed nodes that crowd the proximity nodes (the fixed ones stay).
  std::vector<bool> removed(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i)
  {
    if (fixed.Contains(i))
      continue;
    const double x = abscissas[static_cast<std::size_t>(i)];
    std::size_t j = 0;
    // Finds the gap of candidates that holds x; stopping at the last gap keeps j + 1 valid for an
    // x at the curve's end.
    while (j + 2 < candidates.size() && x >= candidates[j + 1])
      ++j;
    const double gap = candidates[j + 1] - candidates[j];
    // A node goes when its gap is too short to need any node at this size, or when it lies within
    // half a size of a candidate. The curve's start is exempt from the lower test because it is
    // not an inserted node.
    removed[static_cast<std::size_t>(i)] = VyrQelMath::ComputeNumberOfNode(gap, size) == 0 ||
                                           (x - candidates[j] <= 0.5 * size && j != 0) ||
                                           candidates[j + 1] - x <= 0.5 * size;
  }
  std::vector<double> kept;
  for (int i = 0; i < n; ++i)
    if (!removed[static_cast<std::size_t>(i)])
      kept.push_back(abscissas[static_cast<std::size_t>(i)]);
  const std::vector<double> inserted(candidates.begin() + 1, candidates.end() - 1);
  kept.insert(kept.end(), inserted.begin(), inserted.end());
  std::sort(kept.begin(), kept.end());

  // Proximity nodes are recognised by abscissa, since sorting loses their indices. The list must
  // therefore be rebuilt whenever kept changes.
  auto listProximity = [&] {
    proximity.RemoveAll();
    for (int i = 0; i < static_cast<int>(kept.size()); ++i)
      for (double p : inserted)
        if (std::fabs(kept[static_cast<std::size_t>(i)] - p) < DBL_EPSILON)
        {
          proximity.Append(i);
          break;
        }
  };
  listProximity();

  // Refill the gaps at the mesh size.
  std::vector<double> added;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i)
  {
    const double gap = kept[i + 1] - kept[i];
    // The count of inner nodes plus one is the number of edges: three nodes in a gap of 8 make c =
    // 4 and add nodes 2, 4 and 6 past its start. They are collected apart so that kept does not
    // change while it is walked.
    const int c = VyrQelMath::ComputeNumberOfNode(gap, size) + 1;
    for (int j = 1; j < c; ++j)
      added.push_back(kept[i] + j * gap / c);
  }
  if (!added.empty())
  {
    kept.insert(kept.end(), added.begin(), added.end());
    std::sort(kept.begin(), kept.end());
    listProximity();
  }
  // The node arrays grow with the nodes kept.
  n = static_cast<int>(kept.size());
  // The array may grow but does not shrink, so entries from n onwards carry no meaning.
  if (abscissas.size() < kept.size() + 1)
    abscissas.resize(kept.size() + 1, 0.0);
  std::copy(kept.begin(), kept.end(), abscissas.begin());
}

std::vector<std::vector<int>> SharedRuns(const std::vector<bool>& shared, bool closed)
{
  std::vector<std::vector<int>> runs;
  const int count = static_cast<int>(shared.size());
  int leading = 0;
  while (leading < count && shared[static_cast<std::size_t>(leading)])
    ++leading;
  // On a closed wire the walk starts at the first unshared position, so a run across the closing
  // point comes out whole: {true, true, false, true} gives {3, 0, 1}, against {0, 1} and {3} on an
  // open one. If all are shared, the walk starts at 0 and yields one run.
  const int from = closed && leading < count ? leading : 0;
  std::vector<int> run;
  for (int step = 0; step < count; ++step)
  {
    const int position = (from + step) % count;
    if (shared[static_cast<std::size_t>(position)])
      run.push_back(position);
    else if (!run.empty())
    {
      runs.push_back(run);
      run.clear();
    }
  }
  if (!run.empty())
    runs.push_back(run);
  return runs;
}

// Counts the edges between successive nodes on vertices, with node 0 as the start. Locations {0,
// -1, -1, 1, -1, -1} give 3, and closure 1 adds the 2 edges after the last such node. Closure 2
// ignores the vertices and gives n - 1 as one entry.
HRESULT ComputeNumberOfEdges(const int* locations, int n, int closure, VyrRawCollint& edges)
{
  edges.RemoveAll();
  if (!locations || n < 1 || closure > 2)
    return E_INVALIDARG;
  if (closure == 2)
  {
    edges.Append(n - 1);
    return S_OK;
  }
  int last = 0;
  for (int i = 1; i < n; ++i)
    if (locations[i] >= 0)
    {
      edges.Append(i - last);
      last = i;
    }
  if (closure == 1)
    edges.Append(n - last - 1);
  return S_OK;
}

// Hands vertex v to the next node in the given direction, which shifts one edge from one side of
// the vertex to the other. With nodes 0, 5, 10, 15, 20, 25, v on node 2 and direction 1, the
// result is 0, 5, 7.5, 10, 17.5, 25. The neighbour must be free; the failing checks come before
// any change.
HRESULT MoveNode(int v, int m, int direction, int n, const double* vertexAbscissas, double* abscissas, int* locations)
{
  if ((direction != 1 && direction != -1) || v < 0 || v > m)
    return E_INVALIDARG;
  const int i = NodeOnVertex(v, n, locations);
  if (i < 0)
    return E_FAIL;
  const double at = vertexAbscissas[v];
  if (direction == 1)
  {
    if (i == n - 1 || locations[i + 1] >= 0)
      return E_FAIL;
    locations[i + 1] = v;
    abscissas[i + 1] = at;
    locations[i] = -1;
    if (i > 0)
      abscissas[i] = (at + abscissas[i - 1]) / 2.0;
    if (i < n - 3 && locations[i + 2] < 0)
      abscissas[i + 2] = (at + abscissas[i + 3]) / 2.0;
  }
  else
  {
    if (i == 0 || locations[i - 1] >= 0)
      return E_FAIL;
    locations[i - 1] = v;
    abscissas[i - 1] = at;
    locations[i] = -1;
    if (i < n - 1)
      abscissas[i] = (at + abscissas[i + 1]) / 2.0;
    if (i > 3 && locations[i - 2] < 0)
      abscissas[i - 2] = (at + abscissas[i - 3]) / 2.0;
  }
  return S_OK;
}

// The node of v keeps its index and only follows the vertex to its abscissa; free neighbours are
// centred again so that the edges beside it stay balanced. The end vertices and end nodes are
// refused.
HRESULT MoveNodeLocation(int v, int m, int n, const double* vertexAbscissas, double* abscissas, int* locations)
{
  if (v < 1 || v >= m)
    return E_INVALIDARG;
  const int i = NodeOnVertex(v, n, locations);
  if (i < 0 || i == 0 || i == n - 1)
    return E_FAIL;
  abscissas[i] = vertexAbscissas[v];
  if (i > 2 && locations[i - 1] < 0)
    abscissas[i - 1] = (abscissas[i] + abscissas[i - 2]) / 2.0;
  if (i < n - 2 && locations[i + 1] < 0)
    abscissas[i + 1] = (abscissas[i] + abscissas[i + 2]) / 2.0;
  return S_OK;
}

HRESULT InsertNode(int p, int m, int& n, int& capacity, std::vector<double>& abscissas, std::vector<int>& locations,
                   VyrRawCollint& fixed)
{
  if (p < 0 || p > m)
    return E_INVALIDARG;
  int s = 0, e = 0;
  if (!NodeRange(p, n, locations.data(), s, e))
    return E_FAIL;
  const std::vector<Run> runs = FreeRuns(s, e, fixed);
  const int best = Longest(runs, 1);
  if (best < 0)
    return E_FAIL;
  const Run run = runs[static_cast<std::size_t>(best)];
  const int mid = static_cast<int>((run.start + run.end) * 0.5);
  // Only a run of one edge has its middle on its start, and such a run begins at s. Inserting at s
  // would push the partition's first node along, so the new node goes after it.
  const int k = mid == s ? s + 1 : mid;
  if (capacity <= n)
    capacity = 2 * capacity + 1;
  if (static_cast<int>(abscissas.size()) < capacity + 1)
    abscissas.resize(static_cast<std::size_t>(capacity) + 1, 0.0);
  if (static_cast<int>(locations.size()) < capacity + 1)
    locations.resize(static_cast<std::size_t>(capacity) + 1, -1);
  const double provisional =
      (abscissas[static_cast<std::size_t>(std::max(k - 1, s))] + abscissas[static_cast<std::size_t>(std::min(k + 1, e))]) /
      2.0;
  // Going from the top down reads each entry before it is overwritten.
  for (int j = n; j > k; --j)
  {
    abscissas[static_cast<std::size_t>(j)] = abscissas[static_cast<std::size_t>(j - 1)];
    locations[static_cast<std::size_t>(j)] = locations[static_cast<std::size_t>(j - 1)];
  }
  abscissas[static_cast<std::size_t>(k)] = provisional;
  locations[static_cast<std::size_t>(k)] = -1;
  // Fixed nodes from k on have moved up by one. The run's end moved too, hence run.end + 1 in the
  // spreading below.
  for (int f = 1; f <= fixed.Size(); ++f)
    if (fixed[f] >= k)
      ++fixed[f];
  ++n;
  SpreadEvenly(abscissas.data(), run.start, run.end + 1);
  return S_OK;
}

HRESULT RemoveNode(int p, int m, int& n, double* abscissas, int* locations, VyrRawCollint& fixed)
{
  if (p < 0 || p > m)
    return E_INVALIDARG;
  if (n < 1)
    return E_FAIL;
  int s = 0, e = 0;
  if (!NodeRange(p, n, locations, s, e) || e - s == 1)
    return E_FAIL;
  const std::vector<Run> runs = FreeRuns(s, e, fixed);
  // Two edges are the least that hold a node to remove. The middle is then strictly inside the
  // run, so neither a bounding node nor a fixed one is taken: run 2..6 loses node 4 and is
  // respaced over 2..5.
  const int best = Longest(runs, 2);
  if (best < 0)
    return E_FAIL;
  const Run run = runs[static_cast<std::size_t>(best)];
  const int k = static_cast<int>((run.start + run.end) * 0.5);
  for (int j = k; j + 1 < n; ++j)
  {
    abscissas[j] = abscissas[j + 1];
    locations[j] = locations[j + 1];
  }
  for (int f = 1; f <= fixed.Size(); ++f)
    if (fixed[f] >= k)
      --fixed[f];
  --n;
  if (run.end - 1 - run.start > 1)
    SpreadEvenly(abscissas, run.start, run.end - 1);
  return S_OK;
}
}  // namespace VyrQelStSeamWeldNodes
