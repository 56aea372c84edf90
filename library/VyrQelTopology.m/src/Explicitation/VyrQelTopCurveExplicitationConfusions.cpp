// The confusions of a path with the topology: a confusion split where it is crossed, overlapping
// confusions resolved, and the touching confusions of one edge joined.
#include "VyrQelTopCurveExplicitation.h"

#include "VyrQelTessCurve.h"
#include "VyrQelTopCurveFilterEntry.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <numeric>
#include <vector>

namespace
{
using Geometry = VyrQelTopExplicitationGeometry;
// Bounds the work of the overlap resolution: 4 confusions at the start allow 100 passes.
constexpr double kResolutionPassesPerConfusion = 25.0;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

using Entry = VyrQelTopCurveExplicitation::FilterEntry;

// Sorts indices and leaves the entries in place, so an index stays usable for marking and
// splitting. Equal positions keep their order of entry: positions 5, 1, 5 give 1, 0, 2.
std::vector<int> SortedOrder(const std::vector<Entry>& entries)
{
  std::vector<int> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&entries](int i, int j) { return entries[i].Position() < entries[j].Position(); });
  return order;
}

// Tells whether the two entries have an attached vertex in common, whichever side it is on. Null
// sides match nothing.
bool ShareAttachedVertex(const Entry& first, const Entry& second)
{
  for (VyrQelTopVertex* vertex : {first.startSide, first.endSide})
    if (vertex && (vertex == second.startSide || vertex == second.endSide))
      return true;
  return false;
}

int CountConfusions(const std::vector<Entry>& entries)
{
  return static_cast<int>(
      std::count_if(entries.begin(), entries.end(), [](const Entry& entry) { return entry.keep && entry.IsConfusion(); }));
}
}  // namespace

// Cuts one confusion at a path abscissa into two pieces appended at the end of the array. The old
// slot stays, marked as not kept, so existing indices remain valid, but the array may be
// reallocated: references to entries held by a caller must not be used afterwards.
void VyrQelTopCurveExplicitation::SplitConfusion(std::vector<FilterEntry>& entries, int index, double at)
{
  FilterEntry first = entries[static_cast<std::size_t>(index)];
  FilterEntry second = first;
  // Must be taken before the ranges are changed, while the entry still describes the whole
  // confusion.
  const double metAt = first.MetAbscissa(at);
  first.a[1] = second.a[0] = at;
  // The cut itself is attached to no vertex; the outer sides keep theirs.
  first.endSide = nullptr;
  second.startSide = nullptr;
  // The range b stays in increasing order whatever the orientation. For b = [20, 30] cut at 26
  // with a negative orientation, the first piece on the path gets [26, 30] and the second [20,
  // 26].
  if (first.orientation >= 0)
    first.b[1] = second.b[0] = metAt;
  else
    first.b[0] = second.b[1] = metAt;
  for (FilterEntry* part : {&first, &second})
  {
    part->a[2] = 0.5 * (part->a[0] + part->a[1]);
    part->b[2] = 0.5 * (part->b[0] + part->b[1]);
    part->keep = true;
    // Each piece takes its own reference on the curve before the old entry gives up its one, so
    // the count can't reach zero in between.
    if (part->curve)
      part->curve->AddRef();
    ComputeConfusionDistance(*part, part->b[0], part->b[1], _Path, part->confusionDistance);
  }
  FilterEntry& old = entries[static_cast<std::size_t>(index)];
  old.keep = false;
  if (old.curve)
    old.curve->Release();
  old.curve = nullptr;
  // Room grows the way the work arrays always have: twice their size and two.
  if (entries.size() + 2 > entries.capacity())
    entries.reserve(2 * entries.size() + 2);
  entries.push_back(first);
  entries.push_back(second);
}

// Repeats passes over the sorted confusions until one ends without a split. A split ends its pass
// at once, since the order and the references are then out of date; a drop only clears an entry
// and the pass goes on. E_FAIL comes back when the passes run out, with the changes made so far
// left in the entries. With no kept confusion the limit is 0, so at least one is a precondition.
HRESULT VyrQelTopCurveExplicitation::ResolveOverlappingConfusions(std::vector<FilterEntry>& entries, double epsA)
{
  const double topologySize = _Manager->GetMeshSpecs()->GetMaxSize();
  const double tolerance = _VertexTolerance;
  const int maximumPasses = static_cast<int>(kResolutionPassesPerConfusion * CountConfusions(entries));
  const auto drop = [](FilterEntry& entry) {
    entry.keep = false;
    if (entry.curve)
      entry.curve->Release();
    entry.curve = nullptr;
  };

  for (int pass = 0;; ++pass)
  {
    if (pass >= maximumPasses)
    {
      if (Geometry::Print())
        Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Nombre d'it\xe9rations d\xe9pass\xe9s ( %i ) \n",
                          pass);
      return E_FAIL;
    }
    const std::vector<int> order = SortedOrder(entries);
    bool split = false;
    for (std::size_t i = 0; i < order.size() && !split; ++i)
    {
      const int first = order[i];
      for (std::size_t j = i + 1; j < order.size() && !split; ++j)
      {
        FilterEntry& current = entries[static_cast<std::size_t>(first)];
        // Tested again for each partner, because an earlier turn of the inner loop may have
        // dropped current.
        if (!current.keep || !current.IsConfusion())
          break;
        const int second = order[j];
        FilterEntry& next = entries[static_cast<std::size_t>(second)];
        if (!next.keep || !next.IsConfusion())
          continue;
        if (next.a[0] >= current.a[1] + epsA)
          break;
        const double low = std::max(current.a[0], next.a[0]);
        const double high = std::min(current.a[1], next.a[1]);
        // Overlaps no longer than epsA, and confusions joined by an attached vertex, are left as
        // they are. For [0, 5] and [4, 9] the common range is [4, 5].
        if (high - low <= epsA || ShareAttachedVertex(current, next))
          continue;

        double currentDistance = 0.0;
        double nextDistance = 0.0;
        // Both distances are measured over the common range only, mapped to the abscissas of each
        // met object, so that they can be compared.
        ComputeConfusionDistance(current, current.MetAbscissa(low), current.MetAbscissa(high), _Path,
                                 currentDistance);
        ComputeConfusionDistance(next, next.MetAbscissa(low), next.MetAbscissa(high), _Path, nextDistance);
        const double currentLength = current.a[1] - current.a[0];
        const double nextLength = next.a[1] - next.a[0];
        // A long confusion wins over a much shorter one.
        if (currentLength > topologySize && nextLength < topologySize && nextLength < 0.5 * currentLength)
          currentDistance = 0.0;
        // A distance forced to 0 wins or ties the comparisons below. At a topology size of 10, a
        // length of 12 against 5 qualifies, as 5 is below 6; 12 against 9 does not.
        if (nextLength > topologySize && currentLength < topologySize && currentLength < 0.5 * nextLength)
          nextDistance = 0.0;

        const bool startTogether = std::abs(next.a[0] - current.a[0]) <= tolerance;
        // The longer one is cut where the shorter ends, so the next pass meets two equal ranges
        // and can choose. [0, 10] against [0, 4] becomes [0, 4] and [4, 10], with [0, 4] left to
        // compare.
        if (startTogether && next.a[1] < current.a[1] - tolerance)
        {
          SplitConfusion(entries, first, entries[static_cast<std::size_t>(second)].a[1]);
          split = true;
        }
        else if (startTogether && next.a[1] > current.a[1] + tolerance)
        {
          SplitConfusion(entries, second, entries[static_cast<std::size_t>(first)].a[1]);
          split = true;
        }
        else if (startTogether)
        {
          VyrQelTopEdge* currentEdge = current.Edge();
          VyrQelTopEdge* nextEdge = next.Edge();
          const bool currentActive = currentEdge && currentEdge->IsActive();
          const bool nextActive = nextEdge && nextEdge->IsActive();
          const bool currentDouble = currentEdge && currentEdge->IsDouble();
          const bool nextDouble = nextEdge && nextEdge->IsDouble();
          // For equal ranges one entry goes: an active edge beats an inactive one, then a simple
          // edge beats a double one, then the smaller distance wins. On a full tie current is
          // dropped. An entry without an edge counts as inactive and not double.
          if (currentActive != nextActive)
            drop(currentActive ? next : current);
          else if (currentDouble != nextDouble)
            drop(currentDouble ? current : next);
          else if (nextDistance < currentDistance)
            drop(current);
          else if (currentDistance < nextDistance)
            drop(next);
          else
            drop(current);
        }
        else if (next.a[0] > current.a[0] + tolerance)
        {
          // Current is cut at the start of next, which brings both to a common start for the next
          // pass: [0, 10] and [6, 14] leave [6, 10] against [6, 14]. A next lying inside current
          // earns that cut only if it is at least as close; otherwise it is dropped.
          if (next.a[1] >= current.a[1] - tolerance || nextDistance <= currentDistance)
          {
            SplitConfusion(entries, first, entries[static_cast<std::size_t>(second)].a[0]);
            split = true;
          }
          else
          {
            drop(next);
          }
        }
        else
        {
          if (Geometry::Print())
            Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Confusion non trait\xe9" "e cur [%f, %f], "
                              "next [%f, %f] \n",
                              current.a[0], current.a[1], next.a[0], next.a[1]);
          drop(current);
          drop(next);
        }
      }
    }
    if (!split)
      return S_OK;
  }
}

// Walks the kept confusions in path order, comparing each with the last one kept. Those closer
// than epsA either meet halfway, when on different objects, or are merged into the earlier entry.
// No entry is added, so references stay valid throughout.
void VyrQelTopCurveExplicitation::JoinTouchingConfusions(std::vector<FilterEntry>& entries, double epsA)
{
  const std::vector<int> order = SortedOrder(entries);
  int previous = -1;
  for (int index : order)
  {
    FilterEntry& next = entries[static_cast<std::size_t>(index)];
    if (!next.keep || !next.IsConfusion())
      continue;
    if (previous < 0)
    {
      previous = index;
      continue;
    }
    FilterEntry& current = entries[static_cast<std::size_t>(previous)];
    if (next.a[0] >= current.a[1] + epsA)
    {
      previous = index;
      continue;
    }
    if (current.object != next.object)
    {
      // Two edges meet: the confusions meet halfway.
      const double middle = 0.5 * (current.a[1] + next.a[0]);
      current.a[1] = next.a[0] = middle;
      previous = index;
      continue;
    }
    VyrQelTopVertex* objectStart = nullptr;
    VyrQelTopVertex* objectEnd = nullptr;
    if (VyrQelTopEdge* edge = current.Edge())
      edge->GetCurrentVertices(objectStart, objectEnd);
    // On a closed edge, pieces such as b = [8, 10] and [0, 2] may touch on the path yet lie on
    // both sides of the closing vertex. Merging them by minimum and maximum would give [0, 10],
    // the whole span, so the gap of 10 keeps them apart.
    if (objectStart && objectStart == objectEnd)
    {
      // On a closed edge only contiguous pieces of the edge are one confusion.
      const double gap = current.orientation >= 0 ? std::abs(next.b[0] - current.b[1]) : std::abs(current.b[0] - next.b[1]);
      if (gap >= _ConfusionTolerance)
      {
        previous = index;
        continue;
      }
    }
    if (Geometry::Print())
      Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Concatenation de confusion orient = %i, "
                        "curPath  [%f, %f], nextPath [%f, %f], curTopo [%f, %f], nextTopo [%f, %f]  \n",
                        current.orientation, current.a[0], current.a[1], next.a[0], next.a[1], current.b[0],
                        current.b[1], next.b[0], next.b[1]);
    current.a[1] = next.a[1];
    // Minimum and maximum serve both orientations: reversed pieces [6, 10] and [1, 6] give [1,
    // 10].
    current.b[0] = std::min(current.b[0], next.b[0]);
    current.b[1] = std::max(current.b[1], next.b[1]);
    current.a[2] = 0.5 * (current.a[0] + current.a[1]);
    current.b[2] = 0.5 * (current.b[0] + current.b[1]);
    current.endSide = next.endSide;
    // Pieces of one curve are already that curve; distinct curves are chained in path order.
    if (current.curve && next.curve && current.curve != next.curve)
    {
      // Both parts are chained with orientation 1, so for a negative orientation next comes first
      // and the joined curve runs along increasing b.
      VyrQelTessCurve* const parts[2] = {current.orientation >= 0 ? current.curve : next.curve,
                                          current.orientation >= 0 ? next.curve : current.curve};
      const int orientations[2] = {1, 1};
      auto* joined = new VyrQelTessCurve(2, parts, orientations);
      current.curve->Release();
      current.curve = joined;
    }
    // The merged entry gives up its curve, and previous stays on current, so a third touching
    // piece can be folded into the same entry.
    next.keep = false;
    if (next.curve)
      next.curve->Release();
    next.curve = nullptr;
  }
}
