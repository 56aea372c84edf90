// The closest places between two contours, given as their edge uses: pairs of points, one on each
// side, from the tessellations of their edges.
#include "VyrQelTopologyServices.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashBPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrResult.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

namespace
{
constexpr double kShortestSpan = 1.1920929e-07;  // a segment of the tessellation shorter is no segment
constexpr int kPairTableGrowth = 80;

// The entry check accepts the range from kBest to kSpread, so the values must stay contiguous with
// these two at the ends.
enum SearchMode : int {
  kBest = 0,      // the n closest pairs, with boxes pruning the search
  kAll = 1,       // every pair of points, the n closest kept
  kSpread = 2,    // the closest of every pair of uses first, then the next ones
};

struct Side
{
  VyrQelTopEdgeUse* use;
  const VyrQelTessCurve* curve;
  // Upper limit of the abscissas written for this edge; Measure caps its sums with it.
  double length;
  const VyrMathBox* box;  // mode 0 only; may be null
};

// One measured pair of places. Abscissas are lengths along the tessellated curve, and distance is
// the true distance, not its square.
struct Candidate
{
  VyrQelTopEdgeUse* first;
  double firstAbscissa;
  VyrQelTopEdgeUse* second;
  double secondAbscissa;
  double distance;
};

// The number of tessellation points of the uses' edges; a use without edge or curve adds none.
long long PointCount(const VyrQelArrayOfPtr& uses)
{
  long long count = 0;
  for (int i = 1; i <= uses.Size(); ++i)
  {
    const auto* use = static_cast<const VyrQelTopEdgeUse*>(uses[i]);
    const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr)
      count += curve->GetNumberOfPoints();
  }
  return count;
}

// The uses of distinct edges, once each; an edge met on the first side is not taken again.
void KeepDistinct(const VyrQelArrayOfPtr& uses, bool withBoxes, VyrQelMapPtrToPtr& boxes, std::vector<Side>& kept)
{
  for (int i = 1; i <= uses.Size(); ++i)
  {
    auto* use = static_cast<VyrQelTopEdgeUse*>(uses[i]);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    // The key is the mark of an edge already taken, so the caller must hold one reservation over
    // both sides.
    if (!curve || edge->HasCurrentKey())
      continue;
    edge->SetCurrentKey();
    void* box = nullptr;
    if (withBoxes)
      boxes.Lookup(edge, box);
    kept.push_back({use, curve, edge->GetLengthOnTess(), static_cast<const VyrMathBox*>(box)});
  }
}

// The candidates of one pair of segments, or of a point and a segment at the ends.
template <class Keep>
void Measure(const Side& a, const Side& b, int i, int j, Keep&& keep)
{
  double pi[3];
  double rj[3];
  a.curve->GetCoordinatesAt(i, pi);
  b.curve->GetCoordinatesAt(j, rj);
  const double si = a.curve->GetLength(i);
  const double sj = b.curve->GetLength(j);
  // The point j of b is projected on the segment of a that starts at i. The last point starts no
  // segment, so only the other half can measure it.
  if (i + 1 < a.curve->GetNumberOfPoints())
  {
    const double span = a.curve->GetLength(i + 1) - si;
    if (span > kShortestSpan)
    {
      double next[3];
      a.curve->GetCoordinatesAt(i + 1, next);
      double t = 0.0;
      double u = 0.0;
      double foot[3];
      double squared = 0.0;
      VyrQelMath::ProjectPointOnSegment(pi, next, rj, 0.0, t, u, foot, squared);
      // The fraction t becomes a length along the curve: a segment starting at 4 with span 2 and t
      // 0.25 gives 4.5. The clamp keeps the place within the segment.
      t = std::clamp(t, 0.0, 1.0);
      keep(Candidate{a.use, std::min(si + t * span, a.length), b.use, std::min(sj, b.length), std::sqrt(squared)});
    }
  }
  // The same with the roles exchanged: the point i of a on the segment of b that starts at j. One
  // call thus gives two candidates at most.
  if (j + 1 < b.curve->GetNumberOfPoints())
  {
    const double span = b.curve->GetLength(j + 1) - sj;
    if (span > kShortestSpan)
    {
      double next[3];
      b.curve->GetCoordinatesAt(j + 1, next);
      double t = 0.0;
      double u = 0.0;
      double foot[3];
      double squared = 0.0;
      VyrQelMath::ProjectPointOnSegment(rj, next, pi, 0.0, t, u, foot, squared);
      t = std::clamp(t, 0.0, 1.0);
      keep(Candidate{a.use, std::min(si, a.length), b.use, std::min(sj + t * span, b.length), std::sqrt(squared)});
    }
  }
}
}  // namespace

HRESULT VyrQelTopologyServices::GetMinDistanceBetweenContours(
    VyrQelTopManager* manager, VyrQelArrayOfPtr& firstUses, VyrQelArrayOfPtr& secondUses, int n, int mode,
    VyrQelMapPtrToPtr* boxes, int& found, VyrQelTopEdgeUse** firstOut, double* firstAbscissas,
    VyrQelTopEdgeUse** secondOut, double* secondAbscissas, double* distances)
{
  // Set before any check, so that a refused call also reports no pairs.
  found = 0;
  if (mode < kBest || mode > kSpread)
    return E_INVALIDARG;
  if (!manager || n <= 0 || !firstOut || !firstAbscissas || !secondOut || !secondAbscissas || !distances || !boxes)
    return VYR_FAIL("no manager, count, output arrays or boxes");
  // Each output array must hold n entries. Slots past found keep these null and zero values.
  std::fill(firstOut, firstOut + n, nullptr);
  std::fill(secondOut, secondOut + n, nullptr);
  std::fill(firstAbscissas, firstAbscissas + n, 0.0);
  std::fill(secondAbscissas, secondAbscissas + n, 0.0);
  std::fill(distances, distances + n, 0.0);

  std::vector<Candidate> candidates;
  if (mode != kBest)
  {
    const long long na = PointCount(firstUses);
    const long long nb = PointCount(secondUses);
    if (na < 2 || nb < 2)
      return VYR_FAIL("a contour has fewer than two points");
    try
    {
      // Two candidates at most for each pair of points, so the list never grows during the search
      // and a lack of memory shows here. Sides of 3 and 2 points reserve 12 places and fill at
      // most 7: 4 from the segments of the first, 3 from the segment of the second.
      candidates.reserve(static_cast<std::size_t>(2 * na * nb));
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
  }

  std::vector<Side> first;
  std::vector<Side> second;
  {
    // One key covers both calls, so an edge shared by the two contours stays on the first side
    // only and is not measured against itself.
    const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
    KeepDistinct(firstUses, mode == kBest, *boxes, first);
    KeepDistinct(secondUses, mode == kBest, *boxes, second);
  }

  // Mode 0 keeps the n closest, sorted; the others keep everything.
  double threshold = DBL_MAX;
  const auto keep = [&](const Candidate& candidate) {
    if (mode != kBest)
    {
      candidates.push_back(candidate);
      return;
    }
    // The threshold stays at DBL_MAX until n candidates are held, then follows the worst of them.
    // With n = 2 and distances 5, 3, 4, it becomes 5 after the second; 4 then pushes 5 out and the
    // threshold drops to 4. A tie with the worst is refused, and so is a NaN, which the negated
    // test catches.
    if (!(candidate.distance < threshold))
      return;
    const auto at = std::upper_bound(candidates.begin(), candidates.end(), candidate.distance,
                                     [](double d, const Candidate& c) { return d < c.distance; });
    candidates.insert(at, candidate);
    if (static_cast<int>(candidates.size()) > n)
      candidates.pop_back();
    if (static_cast<int>(candidates.size()) == n)
      threshold = candidates.back().distance;
  };
  for (const Side& a : first)
    for (int i = 0; i < a.curve->GetNumberOfPoints(); ++i)
    {
      double pi[3];
      a.curve->GetCoordinatesAt(i, pi);
      for (const Side& b : second)
      {
        // Skipping starts only once n candidates are held. The limit is taken anew for each side
        // because keep may have lowered the threshold, and it is squared to match the box
        // distances. A side without a box is measured in full.
        if (mode == kBest && b.box && threshold < DBL_MAX)
        {
          const double limit = threshold * threshold;
          if (b.box->SquareDistanceTo(VyrMathPoint(pi)) > limit || (a.box && b.box->SquareDistanceTo(*a.box) > limit))
            continue;
        }
        for (int j = 0; j < b.curve->GetNumberOfPoints(); ++j)
          Measure(a, b, i, j, keep);
      }
    }

  // Holds candidate indices from closest to farthest. Mode 0 has kept its list sorted, so the
  // identity will do; the other modes sort a copy of the distances and leave the candidates in
  // place.
  std::vector<int> order(candidates.size());
  if (mode == kBest)
    for (std::size_t k = 0; k < order.size(); ++k)
      order[k] = static_cast<int>(k);
  else
  {
    std::vector<double> values(candidates.size());
    for (std::size_t k = 0; k < candidates.size(); ++k)
      values[k] = candidates[k].distance;
    VYR_TRY(VyrQelSort::SortTab(static_cast<int>(values.size()), values.data(), order.data(), VyrQelSort::Ascending));
  }
  const auto write = [&](const Candidate& candidate) {
    firstOut[found] = candidate.first;
    firstAbscissas[found] = candidate.firstAbscissa;
    secondOut[found] = candidate.second;
    secondAbscissas[found] = candidate.secondAbscissa;
    distances[found] = candidate.distance;
    ++found;
  };
  if (mode != kSpread)
  {
    for (const int k : order)
    {
      if (found >= n)
        break;
      write(candidates[static_cast<std::size_t>(k)]);
    }
    return S_OK;
  }

  // Each pair of uses gives its closest candidate before any gives a second one.
  const int pairCount = static_cast<int>(first.size() * second.size());
  // Holds the pairs of uses that have already given a candidate in the current round.
  VyrQelHashBPTab served(pairCount, kPairTableGrowth);
  std::vector<char> spent(candidates.size(), 0);
  while (found < n && pairCount > 0)
  {
    const int before = found;
    for (const int k : order)
    {
      if (found >= n)
        break;
      const Candidate& candidate = candidates[static_cast<std::size_t>(k)];
      // The spent test must come first: otherwise a candidate written in an earlier round would
      // mark its pair as served and block that pair's next one. With distances 1 and 2 for one
      // pair, 5 for another and n = 3, the first round writes 1 and 5, the second writes 2.
      if (spent[static_cast<std::size_t>(k)] || served.FindOrAdd(candidate.first, candidate.second) != 1)
        continue;
      spent[static_cast<std::size_t>(k)] = 1;
      write(candidate);
    }
    // A round that could not serve each pair means that one has run out, and the search ends there
    // even if found is below n. Otherwise the table is emptied so that each pair may give its next
    // closest.
    if (served.Size() < pairCount || found == before)
      break;
    served.Reset();
  }
  return S_OK;
}
