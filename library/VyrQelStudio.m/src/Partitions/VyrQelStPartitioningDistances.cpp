// The points at which two sets of edge partitions come nearest to each other: the K best pairs of a
// point of one curve and its foot on a segment of the other, in squared 3D distance. The search is
// the full double loop over the points of both curves, pruned by the boxes of the curves against
// the K-th best distance so far; the boxes are cached by the caller across searches.
#include "VyrQelStPartitioningServices.h"

#include "VyrIQelStPartition.h"
#include "VyrMathBox.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double kSegmentStep = 1.1920929e-07;  // an abscissa step below this makes no segment
// Number of pairs GetSortedDistanceBetween asks for, and the size of each array it hands back.
constexpr int kSortedPairs = 20;

// A null curve means the edge takes no part in the search; otherwise box is set too. The box
// belongs to the caller's map, not to this struct.
struct Edge
{
  VyrIQelStPartition* partition = nullptr;
  int orientation = 0;
  const VyrQelTessCurve* curve = nullptr;
  const VyrMathBox* box = nullptr;
};

// The non-null edges of a list with their orientation and, when they have a curve, its cached box.
std::vector<Edge> Gather(const VyrQelStListOfPartitions& list, const VyrRawCollint& orientations,
                         VyrQelMapPtrToPtr& boxes)
{
  std::vector<Edge> edges;
  for (int i = 0; i < list.GetNumberOf(); ++i)
  {
    VyrIQelStPartition* partition = list[i];
    if (!partition)
      continue;
    Edge edge;
    edge.partition = partition;
    // Read with the list index, not the result index, since null partitions are skipped.
    // VyrRawCollint counts from 1, hence i + 1; a missing orientation becomes 0.
    edge.orientation = i < orientations.Size() ? orientations[i + 1] : 0;
    auto* impl = dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl());
    edge.curve = impl ? impl->GetCurve() : nullptr;
    // A curve without points or abscissas counts as no curve. LengthOf, PointOf and HasSegment
    // rely on this and do not test again.
    if (edge.curve && edge.curve->GetNumberOfPoints() > 0 && edge.curve->GetAbscissa())
    {
      void* cached = nullptr;
      if (boxes.Lookup(partition, cached) < 0)
      {
        auto* box = new VyrMathBox();
        edge.curve->Get3DBoundingBox(*box);
        // The new box passes to the map and outlives this search, so whoever owns the map must
        // delete it.
        boxes.Add(partition, box);
        cached = box;
      }
      edge.box = static_cast<const VyrMathBox*>(cached);
    }
    else
      edge.curve = nullptr;
    edges.push_back(edge);
  }
  return edges;
}

// The edges are pointers into the vectors built by Gather, which must neither grow nor go away
// while pairs are in use. The distance is squared.
struct Pair
{
  const Edge* a = nullptr;
  const Edge* b = nullptr;
  double onA = 0.0;
  double onB = 0.0;
  double distance = 0.0;
};

// The K best pairs, kept sorted by distance; a pair of the same distance as one already held goes
// after it.
class Table
{
public:
  // The capacity must be at least 1, because Bound reads the last pair once the size equals it;
  // GetMinDistanceBetween refuses k <= 0.
  explicit Table(int capacity) : _capacity(static_cast<std::size_t>(capacity)) { _pairs.reserve(_capacity); }

  // The bound a candidate must beat: the K-th best distance once the table is full.
  double Bound() const
  {
    return _pairs.size() == _capacity ? _pairs.back().distance : std::numeric_limits<double>::max();
  }

  void Offer(const Pair& pair)
  {
    // A tie with the worst pair of a full table is refused. With capacity 2 and distances 1 and 4
    // held, a 4 is dropped, while a 2 leaves 1 and 2.
    if (pair.distance >= Bound())
      return;
    const auto place = std::upper_bound(_pairs.begin(), _pairs.end(), pair.distance,
                                        [](double d, const Pair& held) { return d < held.distance; });
    // Making room first keeps the size within the reserved capacity. The test above ensures that
    // the place is no later than that of the pair removed.
    if (_pairs.size() == _capacity)
      _pairs.pop_back();
    _pairs.insert(place, pair);
  }

  const std::vector<Pair>& Pairs() const { return _pairs; }

private:
  std::size_t _capacity;
  std::vector<Pair> _pairs;
};

void PointOf(const VyrQelTessCurve* curve, int i, double xyz[3])
{
  // Coordinates are packed as x, y, z floats: point 2 starts at index 6.
  const float* p = curve->GetCoordinates() + 3 * i;
  xyz[0] = p[0];
  xyz[1] = p[1];
  xyz[2] = p[2];
}

// The foot of `point` on the segment from point i of `curve`: squared distance and abscissa.
void Project(const VyrQelTessCurve* curve, int i, const double point[3], double& distance, double& abscissa)
{
  // Reads point i + 1 and its abscissa, so callers must check HasSegment first.
  double from[3];
  double to[3];
  PointOf(curve, i, from);
  PointOf(curve, i + 1, to);
  double t = 0.0;
  double u = 0.0;
  double foot[3];
  VyrQelMath::ProjectPointOnSegment(from, to, point, 0.0, t, u, foot, distance);
  const float* w = curve->GetAbscissa();
  // Turns the segment parameter into a curve abscissa. Between abscissas 2 and 4, t = 0.25 gives
  // 2.5, and t = 1.3 is clamped and gives 4.
  abscissa = w[i] + std::clamp(t, 0.0, 1.0) * (w[i + 1] - w[i]);
}

bool HasSegment(const VyrQelTessCurve* curve, int i)
{
  const float* w = curve->GetAbscissa();
  // The point count is tested first so that w[i + 1] is not read past the end; the last point
  // starts no segment.
  return i + 1 < curve->GetNumberOfPoints() && std::abs(static_cast<double>(w[i + 1]) - w[i]) > kSegmentStep;
}

// Takes the last abscissa as the length, which needs at least one point. Compare uses it as the
// upper limit of the abscissas it reports.
double LengthOf(const VyrQelTessCurve* curve)
{
  return curve->GetAbscissa()[curve->GetNumberOfPoints() - 1];
}

// Every candidate between point i of a and the curve of b.
void Compare(const Edge& a, int i, const Edge& b, Table& table)
{
  const double lengthA = LengthOf(a.curve);
  const double lengthB = LengthOf(b.curve);
  const float* wa = a.curve->GetAbscissa();
  const float* wb = b.curve->GetAbscissa();
  double p[3];
  PointOf(a.curve, i, p);
  // Each turn offers up to two candidates: point j of b against the segment of a from i, and point
  // i of a against the segment of b from j. The last point of a has no segment but still meets
  // those of b.
  for (int j = 0; j < b.curve->GetNumberOfPoints(); ++j)
  {
    double q[3];
    PointOf(b.curve, j, q);
    Pair pair{&a, &b, 0.0, 0.0, 0.0};
    if (HasSegment(a.curve, i))
    {
      double along = 0.0;
      Project(a.curve, i, q, pair.distance, along);
      pair.onA = std::min(lengthA, along);
      pair.onB = std::min(lengthB, static_cast<double>(wb[j]));
      // The table stores a copy, so the same pair can be overwritten for the second candidate.
      table.Offer(pair);
    }
    if (HasSegment(b.curve, j))
    {
      double along = 0.0;
      Project(b.curve, j, p, pair.distance, along);
      pair.onA = std::min(lengthA, static_cast<double>(wa[i]));
      pair.onB = std::min(lengthB, along);
      table.Offer(pair);
    }
  }
}

// The arrays come from new[], so they need delete[], here and in the caller that receives them.
template <class T>
struct ArrayDelete
{
  void operator()(T* p) const { delete[] p; }
};
}  // namespace

// Gives up to k pairs, nearest first, with squared distances. The caller supplies arrays of at
// least k entries; only the first count entries describe pairs and the rest are zero.
HRESULT VyrQelStPartitioningServices::GetMinDistanceBetween(
  const VyrQelStListOfPartitions& listA, const VyrRawCollint& orientationsA, const VyrQelStListOfPartitions& listB,
  const VyrRawCollint& orientationsB, int k, VyrQelMapPtrToPtr& boxes, int& count, VyrQelStListOfPartitions& edgesA,
  int* edgeOrientationsA, double* abscissasA, VyrQelStListOfPartitions& edgesB, int* edgeOrientationsB,
  double* abscissasB, double* distances)
{
  // Tested before the fills, whose size comes from k; on this return the outputs are untouched.
  if (k <= 0)
    return E_INVALIDARG;
  count = 0;
  edgesA.Reset();
  edgesB.Reset();
  const auto size = static_cast<std::size_t>(k);
  std::fill_n(edgeOrientationsA, size, 0);
  std::fill_n(edgeOrientationsB, size, 0);
  std::fill_n(abscissasA, size, 0.0);
  std::fill_n(abscissasB, size, 0.0);
  std::fill_n(distances, size, 0.0);

  // Both vectors must outlive the table, whose pairs point into them, and they are not changed
  // after this.
  const std::vector<Edge> onA = Gather(listA, orientationsA, boxes);
  const std::vector<Edge> onB = Gather(listB, orientationsB, boxes);
  Table table(k);
  for (const Edge& a : onA)
  {
    if (!a.curve)
      continue;
    for (int i = 0; i < a.curve->GetNumberOfPoints(); ++i)
    {
      double p[3];
      PointOf(a.curve, i, p);
      for (const Edge& b : onB)
      {
        if (!b.curve)
          continue;
        // Read again for each edge because Compare may have tightened it. Until the table holds k
        // pairs the bound is the largest double, so the boxes skip nothing.
        const double bound = table.Bound();
        if (b.box->SquareDistanceTo(VyrMathPoint(p)) > bound || a.box->SquareDistanceTo(*b.box) > bound)
          continue;
        Compare(a, i, b, table);
      }
    }
  }

  // The table is already sorted, so the lists and arrays are filled in step, nearest pair first.
  // One edge can occur in several pairs.
  for (const Pair& pair : table.Pairs())
  {
    edgesA.Add(pair.a->partition);
    edgesB.Add(pair.b->partition);
    edgeOrientationsA[count] = pair.a->orientation;
    edgeOrientationsB[count] = pair.b->orientation;
    abscissasA[count] = pair.onA;
    abscissasB[count] = pair.onB;
    distances[count] = pair.distance;
    ++count;
  }
  return S_OK;
}

// On success the caller owns the four arrays and must free them with delete[]. On failure the four
// pointers are null and count is 0.
HRESULT VyrQelStPartitioningServices::GetSortedDistanceBetween(
  const VyrQelStListOfPartitions& listA, const VyrRawCollint& orientationsA, const VyrQelStListOfPartitions& listB,
  const VyrRawCollint& orientationsB, VyrQelMapPtrToPtr& boxes, int& count, VyrQelStListOfPartitions& edgesA,
  VyrQelStListOfPartitions& edgesB, int*& edgeOrientationsA, int*& edgeOrientationsB, double*& abscissasA,
  double*& abscissasB)
{
  count = 0;
  edgesA.Reset();
  edgesB.Reset();
  edgeOrientationsA = edgeOrientationsB = nullptr;
  abscissasA = abscissasB = nullptr;
  // The arrays stay in owners until the end, so every early return frees them. The nothrow form
  // turns a failed allocation into a null, tested below.
  std::unique_ptr<int[], ArrayDelete<int>> outOrientationsA(new (std::nothrow) int[kSortedPairs]);
  std::unique_ptr<int[], ArrayDelete<int>> outOrientationsB(new (std::nothrow) int[kSortedPairs]);
  std::unique_ptr<double[], ArrayDelete<double>> outAbscissasA(new (std::nothrow) double[kSortedPairs]);
  std::unique_ptr<double[], ArrayDelete<double>> outAbscissasB(new (std::nothrow) double[kSortedPairs]);
  if (!outOrientationsA || !outOrientationsB || !outAbscissasA || !outAbscissasB)
    return E_OUTOFMEMORY;

  int found = 0;
  VyrQelStListOfPartitions nearA(kSortedPairs);
  VyrQelStListOfPartitions nearB(kSortedPairs);
  int workOrientationsA[kSortedPairs];
  int workOrientationsB[kSortedPairs];
  double workAbscissasA[kSortedPairs];
  double workAbscissasB[kSortedPairs];
  double workDistances[kSortedPairs];
  const HRESULT nearest =
    GetMinDistanceBetween(listA, orientationsA, listB, orientationsB, kSortedPairs, boxes, found, nearA,
                          workOrientationsA, workAbscissasA, nearB, workOrientationsB, workAbscissasB, workDistances);
  // Finding nothing is a failure here, for example when one list has no edge with a usable curve.
  // Fewer than kSortedPairs pairs is a normal result.
  if (FAILED(nearest) || found <= 0)
    return VYR_FAIL("no nearest pair is found between the two lists");

  std::unique_ptr<int[], ArrayDelete<int>> order(new (std::nothrow) int[static_cast<std::size_t>(found)]);
  if (!order)
    return E_OUTOFMEMORY;
  // Leaves the distances' ranking in order as indices from 0, through which the lists and arrays
  // are then copied together. Distances {4, 1} would give {1, 0}.
  VYR_TRY(VyrQelSort::SortTab(found, workDistances, order.get(), VyrQelSort::Ascending));
  for (int n = 0; n < found; ++n)
  {
    const int pair = order[n];
    edgesA.Add(nearA[pair]);
    edgesB.Add(nearB[pair]);
    outOrientationsA[n] = workOrientationsA[pair];
    outOrientationsB[n] = workOrientationsB[pair];
    outAbscissasA[n] = workAbscissasA[pair];
    outAbscissasB[n] = workAbscissasB[pair];
  }
  // Outputs are handed over only after the last step that can fail. Entries of the arrays from
  // count onwards are not initialised.
  count = found;
  edgeOrientationsA = outOrientationsA.release();
  edgeOrientationsB = outOrientationsB.release();
  abscissasA = outAbscissasA.release();
  abscissasB = outAbscissasB.release();
  return S_OK;
}
