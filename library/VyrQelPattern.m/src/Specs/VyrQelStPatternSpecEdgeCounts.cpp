// The number of mesh edges that a pattern specification imposes on each edge of its boundary: a
// side's total is handed out segment by segment to its longest-segment edge, opposite sides may be
// balanced within the mesh sizes, and sides of equal totals are marked to be meshed by propagation.
#include "VyrQelStPatternSpec.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStServices.h"
#include "VyrResult.h"
#include "VyrSwitch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// This ratio also applies to larger differences as long as they stay within the share below: 103
// against 100 is 3 % and still gets 2.0.
constexpr double kSmallDifferenceRatio = 2.0;  // size ratio allowed when opposite totals differ by 1 or 2
constexpr double kLargeDifferenceRatio = 1.5;  // when they differ by more than 5 %
constexpr double kLargeDifferenceShare = 0.05;
constexpr double kRefinedAboveMinimum = 1.01;  // a refined segment stays this far above the minimum size
constexpr double kCoarsenedBelowMaximum = 0.99;
constexpr int kNoCandidate = -1;

// The non-fixed edge of edges [first, last) with the largest segment, strictly above `best` (which it
// raises); the first of equal edges wins. `found` is kept when no edge passes.
int Longest(int first, int last, const int* fixed, const std::vector<double>& segment, double& best, int found)
{
  // `best` goes in and out, so a second call with the same variable continues the search over
  // another range and wins just with a longer segment. The strict comparison passes over edges of
  // length zero when `best` starts at 0.
  for (int e = first; e < last; ++e)
    if (!fixed[e] && segment[static_cast<std::size_t>(e)] > best)
    {
      best = segment[static_cast<std::size_t>(e)];
      found = e;
    }
  return found;
}

double SizeRatio(double size, double segment)
{
  // Dividing the larger by the smaller makes the ratio symmetric and at least 1: sizes 4 and 2
  // give 2 in either order.
  return std::max(size, segment) / std::min(size, segment);
}

std::int32_t* NewCounts(int n)
{
  // At least one element is requested, since malloc may return null for zero bytes and the callers
  // take null for lack of memory. The block comes from malloc, so it has to be released with
  // std::free.
  return static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(n > 0 ? n : 1)));
}

// A distribution that fails hands no counts back: the callers return at once and would leak them.
void DropCounts(std::int32_t*& counts)
{
  std::free(counts);
  counts = nullptr;
}

// Hands out `amount` segments on the side, one at a time, to its longest-segment edge. The scan
// runs over two interleaved halves at once, so that the comparisons of one do not wait for the
// other's; of two equal halves' bests the first edge wins, as in a single scan.
void HandOut(int first, int last, int amount, const double* lengths, const int* fixed, std::int32_t* counts,
             std::vector<double>& segment)
{
  const double* const segments = segment.data();
  for (int a = 0; a < amount; ++a)
  {
    // The bests start again for each segment handed out, because the previous one has shortened an
    // edge and another may now be the longest.
    double bestEven = 0.0;
    double bestOdd = 0.0;
    int even = kNoCandidate;
    int odd = kNoCandidate;
    int k = first;
    // The pairs are counted from `first`, so "even" and "odd" are positions within the side and
    // not edge numbers.
    for (; k + 1 < last; k += 2)
    {
      if (!fixed[k] && segments[k] > bestEven)
      {
        bestEven = segments[k];
        even = k;
      }
      if (!fixed[k + 1] && segments[k + 1] > bestOdd)
      {
        bestOdd = segments[k + 1];
        odd = k + 1;
      }
    }
    // A side with an odd number of edges leaves one over, which belongs to the even half.
    if (k < last && !fixed[k] && segments[k] > bestEven)
    {
      bestEven = segments[k];
      even = k;
    }
    // On equal bests the lower index decides: 4.0 at edge 2 and 4.0 at edge 1 choose edge 1.
    // Without an odd candidate the even one is taken, which may be none as well.
    const int e = odd != kNoCandidate && (bestOdd > bestEven || (bestOdd == bestEven && odd < even)) ? odd : even;
    // No free edge of positive length is left, so the rest of the amount stays undistributed.
    if (e == kNoCandidate)
      return;
    ++counts[e];
    // Lengths 10 and 6 with one segment each and an amount of 3: 10 becomes 5, then 6 becomes 3,
    // then 5 becomes 3.33, which ends at 3 and 2 segments.
    segment[static_cast<std::size_t>(e)] = lengths[e] / counts[e];
  }
}

// Shares each side's amount among its edges from their starting counts; E_FAIL for a side whose
// reserves exceed its target.
HRESULT Distribute(const double* lengths, const int* sideStart, int nbSides, const int* target, const int* reserveA,
                   const int* reserveB, const int* fixed, const int* initial, std::int32_t* counts,
                   std::vector<double>& segment)
{
  const int nbEdges = sideStart[nbSides];
  for (int e = 0; e < nbEdges; ++e)
  {
    // Without starting counts each edge begins with one segment, since none can have fewer.
    counts[e] = initial ? initial[e] : 1;
    segment[static_cast<std::size_t>(e)] = lengths[e] / counts[e];
  }
  for (int k = 0; k < nbSides; ++k)
  {
    // `extra` holds the segments that free edges start with beyond their first. They are already
    // in `counts`, so they come off what is left to hand out.
    int extra = 0;
    for (int e = sideStart[k]; e < sideStart[k + 1]; ++e)
      if (fixed[e])
        counts[e] = fixed[e];
      else if (initial)
        extra += initial[e] - 1;
    // A target of 5 on two free edges with reserves of 2 in total leaves 3; starting counts of 2
    // and 1 leave 2. The side ends at its target when the reserves cover one segment per free edge
    // and the full count of each fixed one.
    const int amount = target[k] - reserveB[k] - reserveA[k] - extra;
    if (amount < 0)
      return VYR_FAIL("a side's reserves exceed the number of edges it must reach");
    HandOut(sideStart[k], sideStart[k + 1], amount, lengths, fixed, counts, segment);
  }
  return S_OK;
}

// Moves side i's total towards its opposite side's by refining side j or coarsening side i, within
// the size ratio; the changes go to `adjustment`.
void BalanceSide(int i, int j, const double* lengths, const int* sideStart, const int* target, const int* fixed,
                 const std::int32_t* counts, std::vector<int>& adjustment, std::vector<double>& segment, double size,
                 double minSize, double maxSize, double ratioLimit)
{
  // Each pair is visited from both sides, but a positive difference exists from just one of them,
  // so the pair is balanced once. Equal totals return here.
  const int difference = target[i] - target[j];
  if (difference < 1)
    return;
  // A caller can loosen the ratio but not tighten it, because the larger value is taken.
  double limit = std::max(ratioLimit, kSmallDifferenceRatio);
  // 110 against 100 differs by 10 % and gets 1.5. The first condition keeps short sides out: 6
  // against 4 is 50 %, but a difference of 2 stays at 2.0.
  if (difference > 2 && static_cast<double>(difference) / target[j] > kLargeDifferenceShare)
    limit = std::max(ratioLimit, kLargeDifferenceRatio);
  for (int steps = 0; steps < difference;)
  {
    double best = 0.0;
    // Refining the side with fewer segments is tried first, on its longest segment, where one more
    // cut does the least harm.
    const int onJ = Longest(sideStart[j], sideStart[j + 1], fixed, segment, best, kNoCandidate);
    if (onJ != kNoCandidate)
    {
      const std::size_t e = static_cast<std::size_t>(onJ);
      // The current count is `counts` plus `adjustment`, as `counts` is not changed while
      // balancing. An edge of length 12 in 3 segments is tried at 12 / 4 = 3.
      const double refined = lengths[onJ] / (counts[onJ] + adjustment[e] + 1);
      // With size 4 and minimum 2, a segment of 3 passes: the ratio is 1.33 and 3 lies above 2.02.
      if (SizeRatio(size, refined) <= limit && refined > kRefinedAboveMinimum * minSize)
      {
        ++adjustment[e];
        // The segment is updated along with the adjustment, or the next search would pick the same
        // edge again by its old length.
        segment[e] = refined;
        ++steps;
        continue;
      }
    }
    // The scan of side i goes on from the best segment of side j.
    const int chosen = Longest(sideStart[i], sideStart[i + 1], fixed, segment, best, onJ);
    if (chosen == kNoCandidate)
      return;
    const std::size_t e = static_cast<std::size_t>(chosen);
    const int coarser = counts[chosen] + adjustment[e] - 1;
    if (coarser == 0)
      return;
    const double coarsened = lengths[chosen] / coarser;
    if (!(SizeRatio(size, coarsened) <= limit && coarsened < kCoarsenedBelowMaximum * maxSize))
      return;
    --adjustment[e];
    segment[e] = coarsened;
    ++steps;
  }
}
}  // namespace

HRESULT VyrQelStPatternSpec::DistributeEdgeCounts(const double* lengths, const int* sideStart, int nbSides,
                                                  const int* target, const int* reserveA, const int* reserveB,
                                                  const int* fixed, int*& counts)
{
  // Set to null first, so that a caller who frees the result after a failure frees nothing.
  counts = nullptr;
  if (!lengths || !sideStart || !target || !reserveA || !reserveB || !fixed)
    return E_INVALIDARG;
  if (nbSides == 0)
    return E_UNEXPECTED;
  // `sideStart` has nbSides + 1 entries: side k owns the edges from sideStart[k] up to sideStart[k
  // + 1], and the last entry is the number of edges.
  const int nbEdges = sideStart[nbSides];
  // On success the array passes to the caller, who releases it with std::free.
  counts = NewCounts(nbEdges);
  if (!counts)
    return E_OUTOFMEMORY;
  std::vector<double> segment(static_cast<std::size_t>(std::max(nbEdges, 0)));
  const HRESULT distributed =
      Distribute(lengths, sideStart, nbSides, target, reserveA, reserveB, fixed, nullptr, counts, segment);
  if (FAILED(distributed))
    DropCounts(counts);
  return distributed;
}

HRESULT VyrQelStPatternSpec::DistributeEdgeCountsWithSizes(const double* lengths, const int* sideStart, int nbSides,
                                                           const int* target, const int* reserveA,
                                                           const int* reserveB, const int* fixed, const int* initial,
                                                           int*& counts, const int* oppositeOf, double size,
                                                           double minSize, double maxSize, double ratioLimit)
{
  // This variant also requires the starting counts; without `oppositeOf` it ends after the
  // distribution and the sizes are not used.
  counts = nullptr;
  if (!lengths || !sideStart || !target || !reserveA || !reserveB || !fixed || !initial)
    return E_INVALIDARG;
  if (nbSides == 0)
    return E_UNEXPECTED;
  const int nbEdges = sideStart[nbSides];
  counts = NewCounts(nbEdges);
  if (!counts)
    return E_OUTOFMEMORY;
  std::vector<double> segment(static_cast<std::size_t>(std::max(nbEdges, 0)));
  if (const HRESULT distributed =
          Distribute(lengths, sideStart, nbSides, target, reserveA, reserveB, fixed, initial, counts, segment);
      FAILED(distributed))
  {
    DropCounts(counts);
    return distributed;
  }
  // Without opposite sides the distributed counts are final.
  if (!oppositeOf)
    return S_OK;

  // Changes are collected apart, so the distributed counts stay readable until all sides are done.
  // `segment` and `adjustment` carry the result of one pair on to later sides.
  std::vector<int> adjustment(static_cast<std::size_t>(std::max(nbEdges, 0)), 0);
  for (int i = 0; i < nbSides; ++i)
    BalanceSide(i, oppositeOf[i], lengths, sideStart, target, fixed, counts, adjustment, segment, size, minSize,
                maxSize, ratioLimit);
  // The changes are applied in one go, after the last side has read `counts`.
  for (int e = 0; e < nbEdges; ++e)
    counts[e] += adjustment[static_cast<std::size_t>(e)];
  return S_OK;
}

HRESULT VyrQelStPatternSpec::MarkFixedSides(int nbSides, const int* sideStart, const double* lengths,
                                            const int* target, const int* reserveB, int* flags)
{
  if (!sideStart || !lengths || !reserveB || !target || !flags)
    return E_INVALIDARG;
  // All flags are cleared first, so any number of sides other than 2 or 4 ends with nothing
  // marked.
  for (int e = 0; e < sideStart[nbSides]; ++e)
    flags[e] = 0;
  // Four sides give the pairs 0-2 and 1-3, and two sides the pair 0-1; other loops have no
  // opposite sides.
  const int pairs = nbSides == 4 ? 2 : nbSides == 2 ? 1 : 0;
  const auto sideLength = [&](int k) {
    double length = 0.0;
    for (int e = sideStart[k]; e < sideStart[k + 1]; ++e)
      length += lengths[e];
    return length;
  };
  const auto edgesOf = [&](int k) { return sideStart[k + 1] - sideStart[k]; };
  const auto mark = [&](int k) {
    for (int e = sideStart[k]; e < sideStart[k + 1]; ++e)
      flags[e] = 1;
  };
  for (int i = 0; i < pairs; ++i)
  {
    const int j = (i + pairs) % nbSides;
    // Sides with different totals cannot take over each other's points one to one, so neither is
    // marked.
    if (target[i] != target[j])
      continue;
    // A side counts as free when `reserveB` holds exactly one segment per edge, which means that
    // no edge of it reserves more.
    const bool freeI = reserveB[i] == edgesOf(i);
    const bool freeJ = reserveB[j] == edgesOf(j);
    if (freeI && freeJ)
    {
      // Of two free sides one is marked: the one with fewer edges, then the longer one, then side
      // i. With 1 edge against 3, the side of 1 edge is marked whatever the lengths.
      const bool markI =
          edgesOf(i) < edgesOf(j) || (edgesOf(i) == edgesOf(j) && sideLength(i) >= sideLength(j));
      mark(markI ? i : j);
    }
    else if (freeI)
      mark(i);
    else if (freeJ)
      mark(j);
  }
  return S_OK;
}

HRESULT VyrQelStPatternSpec::ComputeEdgeCounts(int* target, double size, const double* lengths, const int* reserveA,
                                               const int* reserveB, const int* fixed, const int* initial)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return E_UNEXPECTED;
  // The distribution runs over `_NbCorners` while the totals below run over `_NbSides`, and both
  // index `_SideStart`, so the two numbers have to agree.
  if (!_SideStart || _NbSides != _NbCorners)
    return VYR_FAIL("the edge counts are asked over another number of sides than the loop has");
  const double minSize = studio->GetMinMeshSize(1);
  static const VyrSwitch newPropagation("VyrQelNewPropagation");

  // The old counts are dropped and the pointer cleared before the new computation, so a failure
  // leaves null, which `CheckMeshSizes` tests for, and not a stale array.
  std::free(_NbEdges);
  _NbEdges = nullptr;
  HRESULT result = S_OK;
  if (newPropagation.IsOn())
  {
    // Side 0 faces side 2 and side 1 faces side 3. The ratio limit of 0.0 passed below leaves the
    // built-in 2.0 and 1.5 in force.
    static constexpr int kOpposite[4] = {2, 3, 0, 1};
    result = DistributeEdgeCountsWithSizes(lengths, _SideStart, _NbCorners, target, reserveA, reserveB, fixed, initial,
                                           _NbEdges, kOpposite, size, minSize, 0.0, 0.0);
    if (SUCCEEDED(result))
      for (int k = 0; k < _NbSides; ++k)
      {
        int total = 0;
        for (int e = _SideStart[k]; e < _SideStart[k + 1]; ++e)
          total += _NbEdges[e];
        // Balancing may move a side away from the total that was asked for, so `target` is
        // rewritten with the total reached. Without balancing it stays as the caller gave it.
        target[k] = total;
      }
  }
  else
    result = DistributeEdgeCountsWithSizes(lengths, _SideStart, _NbCorners, target, reserveA, reserveB, fixed, initial,
                                           _NbEdges, nullptr, size, minSize, 0.0, 0.0);
  if (FAILED(result))
    return result;

  // The second set keeps the counts as distributed, before a descendant adjusts `_NbEdges`.
  std::free(_NbEdgesAlt);
  const int nbEdges = _SideStart[_NbCorners];
  _NbEdgesAlt = NewCounts(nbEdges);
  if (!_NbEdgesAlt)
    return E_OUTOFMEMORY;
  // The copy has its own memory, so later changes to `_NbEdges` do not reach it and each array is
  // freed by itself.
  std::memcpy(_NbEdgesAlt, _NbEdges, sizeof(std::int32_t) * static_cast<std::size_t>(std::max(nbEdges, 0)));
  return S_OK;
}

HRESULT VyrQelStPatternSpec::ComputeBoundaryPoints(VyrIQelStPartition* face, VyrQelStListOfPartitions& corners,
                                                   double size, int& nbPoints, double*& points, int sideFirstPoint[4])
{
  if (!face)
    return E_INVALIDARG;
  nbPoints = 0;
  points = nullptr;
  if (corners.GetNumberOf() != 4)
    return E_UNEXPECTED;

  VyrQelStListOfPartitions edges(10);
  int nbSides = 0;
  int* sideStart = nullptr;
  int* orientation = nullptr;
  // The corners cut the loop into sides. The two arrays that come back are copied into vectors and
  // deleted before the result is tested, so the failing way frees them too.
  const HRESULT ordered = VyrQelExtIStPartition2D::OrderLoop(face, corners, edges, nbSides, sideStart, orientation);
  const std::vector<int> starts(sideStart, sideStart ? sideStart + nbSides + 1 : sideStart);
  const std::vector<int> orientations(orientation, orientation ? orientation + edges.GetNumberOf() : orientation);
  delete[] sideStart;
  delete[] orientation;
  if (FAILED(ordered))
    return ordered;
  // The loops below index four sides and one orientation per edge, so both sizes are verified
  // first.
  if (nbSides != 4 || starts.empty() || static_cast<int>(orientations.size()) != edges.GetNumberOf())
    return VYR_FAIL("the boundary of a four-cornered face could not be ordered into four sides");

  const int nbEdges = edges.GetNumberOf();
  if (nbEdges == 0)
    return VYR_FAIL("a four-cornered face has no boundary edge");
  std::vector<double> lengths(static_cast<std::size_t>(nbEdges), 0.0);
  int maxN = 0;
  for (int e = 0; e < nbEdges; ++e)
  {
    VYR_TRY(VyrQelStServices::ComputeLength(edges[e], lengths[static_cast<std::size_t>(e)]));
    // The longest need of any single edge sets the amount for all four sides.
    maxN = std::max(maxN, VyrQelMath::ComputeNumberOfNode(lengths[static_cast<std::size_t>(e)], size));
  }

  std::vector<std::int32_t> counts(static_cast<std::size_t>(nbEdges), 1);
  std::vector<double> segment(lengths);
  const std::vector<int> noneFixed(static_cast<std::size_t>(nbEdges), 0);
  // `maxN` comes on top of the one segment that each edge starts with: with maxN 6, a side of one
  // edge ends at 7 and a side of two edges at 8.
  for (int k = 0; k < 4; ++k)
    HandOut(starts[static_cast<std::size_t>(k)], starts[static_cast<std::size_t>(k) + 1], maxN, lengths.data(),
            noneFixed.data(), counts.data(), segment);

  std::vector<double> xyz;
  for (int k = 0; k < 4; ++k)
  {
    // Three coordinates make a point, so this is the index of the side's first point, its starting
    // corner.
    sideFirstPoint[k] = static_cast<int>(xyz.size() / 3);
    for (int e = starts[static_cast<std::size_t>(k)]; e < starts[static_cast<std::size_t>(k) + 1]; ++e)
    {
      VyrQelStMesher1D mesher;
      VYR_TRY(mesher.SetSupport(edges[e]));
      VyrQelStIsoDistribution distribution;
      distribution.Reset();
      distribution.NbEdges = counts[static_cast<std::size_t>(e)];
      VYR_TRY(mesher.Compute(distribution));
      int n = 0;
      VyrQelPointOnSupport** computed = nullptr;
      VYR_TRY(mesher.GetComputedPoints(n, computed));
      const std::vector<VyrQelPointOnSupport*> row(computed, computed ? computed + n : computed);
      // This frees the array of pointers alone. The coordinates are copied below while the mesher
      // that computed the points is still in scope.
      delete[] computed;
      // The last point of each edge is left out because the next edge begins with it, and the last
      // edge ends where the first began. The loop thus closes without a repeated point.
      for (int p = 0; p + 1 < n; ++p)
      {
        // A reversed edge is read from its far end: points A B C D give D C B, and A is left for
        // the next edge.
        const VyrQelPointOnSupport* point =
            orientations[static_cast<std::size_t>(e)] > 0 ? row[static_cast<std::size_t>(p)]
                                                          : row[static_cast<std::size_t>(n - 1 - p)];
        if (!point)
          return VYR_FAIL("the 1D mesher left out a point of a boundary edge");
        const double* at = point->GetCoordinates();
        xyz.insert(xyz.end(), at, at + 3);
      }
    }
  }

  nbPoints = static_cast<int>(xyz.size() / 3);
  // The points leave in a malloc block that the caller has to free; at least one double is
  // requested so that null can mean just lack of memory.
  points = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(std::max(1, 3 * nbPoints))));
  if (!points)
    return E_OUTOFMEMORY;
  std::copy(xyz.begin(), xyz.end(), points);
  return S_OK;
}
