/*
 * Reconciles the node rows of several welds into one seed of normalized positions from 0 to 1,
 * then turns that seed into a node distribution for each weld. Initialize takes the input and Run
 * works in two steps: the rows are normalized into _seed with their imposed stretches noted as
 * index ranges, then a solver cuts and snaps those ranges until they no longer conflict and
 * replaces _seed by the merged result. GetSeed and GetDistribution are meant to follow Run, the
 * latter subdividing the seed by the smallest element size and following each weld's own
 * direction. Arrays count from 1, while the indexes held in ranges and records count from 0.
 */
#include "VyrQelCompatibleWeldReconciliator.h"

#include "VyrMathPoint.h"
#include "VyrQelGeomWire.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;  // double precision: below it a length is none
// For a regular length of 10, points at most 1.05 apart count as one node.
constexpr double kSameNodeRatio = 0.105;            // of the regular element length: one node
// For a regular length of 10, a spacing under 6 is imposed.
constexpr double kShortSpacingRatio = 0.6;          // of the regular element length: imposed
constexpr double kHeightRatio = 0.75;               // largest row height that may impose, of h
// A height of 4 is matched by spacings from 3 to 5.
constexpr double kHeightMatchLow = 0.75;            // a segment matches a height within 25 %
constexpr double kHeightMatchHigh = 1.25;
constexpr double kSagRatio = 0.005;        // of the element size: the sag of the weld's curve
constexpr double kNoSizeSagRatio = 0.01;   // of the length, for a weld without size
constexpr double kGapTolerance = 0.1;      // of the smallest gap between imposed positions
constexpr double kPieceSlack = 0.01;       // of the tolerance, around a split point
constexpr double kMergeRatio = 8.0;        // of the tolerance: two positions become their middle
constexpr double kExtraSnapRatio = 5.0;    // of the tolerance: an extra position moves a node
constexpr int kRecordsPerRange = 10;       // room and pass limit of the solver per imposed range
constexpr double kBreakAngle = 20.0 * 3.14159265358979323846 / 180.0;  // tangency break, radians

// A working record of the solver: one imposed range of a row, later a piece of one.
struct VyrQelSeedRange
{
  // Ranges of the same row are not set against each other in the overlap scan; pieces inherit this
  // number when a range is split.
  int row = 0;
  VyrRawColldouble values;  // ascending normalized positions
  // Copies of the two ends of values, which the sort and the overlap tests read. Any change to
  // values must be followed by Refresh.
  double first = 0.0;
  double last = 0.0;
  // A record is retired by setting this to 0, not by erasing it, so the indexes in _order stay
  // valid.
  int active = 1;

  void Refresh()
  {
    if (values.Size() > 0)
    {
      first = values[1];
      last = values[values.Size()];
    }
  }
  int LastIndex() const { return values.Size() - 1; }

  // The 0-based index of the value nearest x (the first on ties); replaces it by x when asked.
  int FindClosest(double x, bool replace)
  {
    // An empty record gives -1. For values 0, 0.5, 1 and x = 0.25 the result is 0, since the
    // strict comparison keeps the first of two equal distances. Replacing the nearest value cannot
    // break the ascending order.
    int best = -1;
    double distance = std::numeric_limits<double>::max();
    for (int k = 1; k <= values.Size(); ++k)
      if (std::fabs(values[k] - x) < distance)
      {
        distance = std::fabs(values[k] - x);
        best = k - 1;
      }
    if (replace && best >= 0)
    {
      values[best + 1] = x;
      Refresh();
    }
    return best;
  }

  // Puts x between the first two consecutive values that enclose it.
  void InsertInside(double x)
  {
    // For values 0.2, 0.4 and x = 0.3 the result is 0.2, 0.3, 0.4. A position outside the range is
    // not inserted.
    for (int k = 1; k < values.Size(); ++k)
      if (values[k] <= x && x < values[k + 1])
      {
        values.InsertAt(k + 1, x);
        Refresh();
        return;
      }
  }

  double SmallestGap() const
  {
    // Fewer than two values give the largest double, which has no effect when a minimum is taken
    // over several records.
    double gap = std::numeric_limits<double>::max();
    for (int k = 1; k < values.Size(); ++k)
      gap = std::min(gap, values[k + 1] - values[k]);
    return gap;
  }
};

double Distance(const VyrRawColldouble& row, int a, int b)
{
  // Points are counted from 0 but stored as x, y, z triples from entry 1, so point 1 is read from
  // entries 4, 5 and 6.
  const VyrMathPoint p(row[3 * a + 1], row[3 * a + 2], row[3 * a + 3]);
  const VyrMathPoint q(row[3 * b + 1], row[3 * b + 2], row[3 * b + 3]);
  return p.DistanceTo(q);
}

// The steps of SolveConflictingSeeding over its record store.
class SeedSolver
{
public:
  // Both inputs are held by reference and must outlive the solver.
  SeedSolver(const VyrQelMapUIntToPtr& ranges, const VyrRawColldouble& seed, int numberOfRanges)
      : _ranges(ranges), _seed(seed)
  {
    _capacity = kRecordsPerRange * numberOfRanges;
    _records.reserve(static_cast<std::size_t>(_capacity));
  }

  HRESULT Solve(VyrRawColldouble& seed, const VyrQelArrayOfPtr& extra, const VyrQelArrayOfPtr& imposed)
  {
    // The order matters: overlaps must be gone before junctions are joined, and the imposed
    // distributions come last because they remove whatever lies between their ends, extra
    // positions included.
    CollectRecords();
    HRESULT result = ResolveOverlaps();
    if (SUCCEEDED(result))
      SnapJunctions();
    // A failure leaves the output empty instead of half merged.
    seed.RemoveAll();
    if (FAILED(result))
      return result;
    Assemble(seed);
    PlaceExtraPositions(seed, extra);
    ImposeDistributions(seed, imposed);
    return result;
  }

private:
  void CollectRecords()
  {
    for (const auto& entry : _ranges)
    {
      // Index pairs need an even count; a list with an odd one is skipped whole.
      const auto* pairs = static_cast<const VyrRawCollint*>(entry.value);
      if (!pairs || pairs->Size() % 2 != 0)
        continue;
      for (int p = 1; p + 1 <= pairs->Size(); p += 2)
      {
        const int first = (*pairs)[p];
        const int last = (*pairs)[p + 1];
        if (first > last)
          continue;
        VyrQelSeedRange record;
        record.row = static_cast<int>(entry.key);
        // The pairs index all rows together from 0, hence the shift by one when reading the seed.
        for (int k = first; k <= last; ++k)
          if (k + 1 >= 1 && k + 1 <= _seed.Size())
            record.values.Append(_seed[k + 1]);
        record.Refresh();
        Add(std::move(record));
      }
    }
    // The tolerance is fixed once, before any split, and all later steps share it. With smallest
    // gaps of 0.2 and 0.05 in two records it is 0.005, well below the spacing of real nodes.
    double gap = std::numeric_limits<double>::max();
    for (const VyrQelSeedRange& record : _records)
      gap = std::min(gap, record.SmallestGap());
    _tolerance = kGapTolerance * gap;
    _passLimit = kRecordsPerRange * static_cast<int>(_records.size());
  }

  void Add(VyrQelSeedRange record)
  {
    if (static_cast<int>(_records.size()) + 1 > _capacity)
    {
      // Growth can move the records in memory, so no reference to a record may be used after Add.
      // A capacity of 30 becomes 62.
      _capacity = 2 * _capacity + 2;
      _records.reserve(static_cast<std::size_t>(_capacity));
    }
    _records.push_back(std::move(record));
  }

  void Sort()
  {
    // Only the index list is ordered; records stay where they are. Retired ones are sorted too, so
    // each reader of _order must test active.
    std::vector<double> keys;
    for (const VyrQelSeedRange& record : _records)
      keys.push_back(record.first);
    _order.assign(keys.size(), 0);
    VyrQelSort::SortTab(static_cast<int>(keys.size()), keys.data(), _order.data(), VyrQelSort::Ascending);
  }

  HRESULT ResolveOverlaps()
  {
    int passes = 0;
    while (true)
    {
      // A split adds records and makes the order stale, so each pass sorts again and starts from
      // the beginning. The work is done when a pass splits nothing.
      Sort();
      if (!ScanOnce())
        return S_OK;
      if (++passes >= _passLimit)
      {
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelCompatibleWeldReconciliator::SolveConflictingSeeding: Nombre d'it\xe9rations d\xe9pass\xe9s ( %i ) \n",
            passes);
        return E_FAIL;
      }
    }
  }

  // One pass; true when a record was split.
  bool ScanOnce()
  {
    const double t = _tolerance;
    for (std::size_t ia = 0; ia < _order.size(); ++ia)
    {
      const int a = _order[ia];
      if (!_records[a].active)
        continue;
      for (std::size_t ib = ia + 1; ib < _order.size(); ++ib)
      {
        const int b = _order[ib];
        // Only active ranges of different rows can conflict.
        if (!_records[b].active || _records[b].row == _records[a].row)
          continue;
        // Starts are ascending, so once one record begins past the end of this one, the later ones
        // need no test.
        if (_records[b].first > _records[a].last + t)
          break;
        // The ends must be read after this call, since snapping can move them in both records.
        Snap(_records[a], _records[b]);
        VyrQelSeedRange& A = _records[a];
        VyrQelSeedRange& B = _records[b];
        const double a1 = A.first, a2 = A.last, b1 = B.first, b2 = B.last;
        if (a2 - t < b1)
          continue;  // they only touch
        // Partial overlaps take several passes. With A from 0.1 to 0.6 and B from 0.4 to 0.9, A is
        // first cut at 0.4. The next pass finds 0.4 to 0.6 and 0.4 to 0.9 starting together and
        // cuts the longer at 0.6, which leaves two records over the same stretch, of which one is
        // retired.
        const double d = b1 - a1;
        if (d > t)
          return Split(a, b1);
        if (a2 - b2 > t)
          return Split(a, b2);
        if (b2 - a2 > t)
          return Split(b, a2);
        if (std::fabs(b2 - a2) < t)
        {
          // Both records now cover the same stretch and one must yield. If it is the second, the
          // first goes on to the next record; if it is the first, its comparisons end.
          if (KeepFirst(A, B))
          {
            B.active = 0;
            continue;
          }
          A.active = 0;
          break;
        }
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelCompatibleWeldReconciliator::SolveConflictingSeeding: Confusion non trait\xe9"
            "e cur [%f, %f], next [%f, %f] \n",
            a1, a2, b1, b2);
        A.active = 0;
        B.active = 0;
        break;
      }
    }
    return false;
  }

  // Of two records over the same stretch, whether the first stays.
  static bool KeepFirst(const VyrQelSeedRange& A, const VyrQelSeedRange& B)
  {
    // The finer description wins: 0, 0.5, 1 beats 0, 1. With equal counts above two, the smaller
    // gap decides, so 0.2, 0.3, 0.6 beats 0.2, 0.4, 0.6, and a tie keeps the second.
    if (A.values.Size() != B.values.Size())
      return A.values.Size() > B.values.Size();
    if (A.values.Size() == 2)
      return true;
    return A.SmallestGap() < B.SmallestGap();
  }

  // Brings the ends of two overlapping records onto each other's values.
  static void Snap(VyrQelSeedRange& A, VyrQelSeedRange& B)
  {
    // The indexes i and j tell which nodes of each record face the other's end. Giving both
    // records the same value there means that a later split falls on a node of each.
    const int i = A.FindClosest(B.first, false);
    if (B.last > A.last)
    {
      const int j = B.FindClosest(A.last, false);
      if (i == A.LastIndex())
      {
        if (j == 0)
        {
          // Only the two facing end nodes are concerned, so they meet halfway: an end at 0.50 and
          // a start at 0.48 both become 0.49.
          const double m = (A.last + B.first) / 2.0;
          A.FindClosest(m, true);
          B.FindClosest(m, true);
        }
        else
          A.FindClosest(B.first, true);
      }
      else if (j == 0)
        B.FindClosest(A.last, true);
      else
      {
        // A true overlap. A with 0.1, 0.3, 0.6 and B with 0.32, 0.58, 0.9 become 0.1, 0.32, 0.6
        // and 0.32, 0.6, 0.9.
        A.FindClosest(B.first, true);
        B.FindClosest(A.last, true);
      }
      return;
    }
    // From here B ends no later than A, so only A is adapted and B keeps its values.
    const int k = A.FindClosest(B.last, false);
    if (i == k && i == 0)
      A.FindClosest(B.last, true);
    else if (i == k && i == A.LastIndex())
      A.FindClosest(B.first, true);
    else if (i != k)
    {
      A.FindClosest(B.first, true);
      A.FindClosest(B.last, true);
    }
    else
    {
      // Both ends of B face the same inner node of A, which is therefore doubled. A with 0.1, 0.5,
      // 0.9 and B from 0.48 to 0.54 give 0.1, 0.48, 0.54, 0.9.
      const double last = B.last;
      A.FindClosest(B.first, true);
      A.InsertInside(last);
    }
  }

  bool Split(int index, double x)
  {
    const double t = _tolerance;
    _records[index].active = 0;
    // A copy is needed, because adding the pieces can move the stored records.
    const VyrQelSeedRange source = _records[index];
    VyrQelSeedRange low, high;
    low.row = high.row = source.row;
    // The small slack makes both pieces keep the node at the split point: 0.1, 0.4, 0.6 cut at 0.4
    // gives 0.1, 0.4 and 0.4, 0.6. A piece without values is not stored.
    for (const double v : source.values)
    {
      if (v >= source.first - kPieceSlack * t && v < x + kPieceSlack * t)
        low.values.Append(v);
      if (v >= x - kPieceSlack * t && v < source.last + kPieceSlack * t)
        high.values.Append(v);
    }
    for (VyrQelSeedRange* piece : {&low, &high})
      if (piece->values.Size() > 0)
      {
        piece->Refresh();
        Add(std::move(*piece));
      }
    return true;
  }

  void SnapJunctions()
  {
    const double t = _tolerance;
    // The last scan may have moved starts while snapping. Assemble relies on the order made here.
    Sort();
    for (std::size_t ia = 0; ia < _order.size(); ++ia)
    {
      VyrQelSeedRange& A = _records[_order[ia]];
      if (!A.active)
        continue;
      for (std::size_t ib = ia + 1; ib < _order.size(); ++ib)
      {
        VyrQelSeedRange& B = _records[_order[ib]];
        if (!B.active)
          continue;
        if (!(B.first < A.last + t))
          break;
        // An end at 0.400 and a start at 0.402 both become 0.401, so the junction gives one node
        // instead of two.
        const double m = (B.first + A.last) / 2.0;
        A.FindClosest(m, true);
        B.FindClosest(m, true);
      }
    }
  }

  void Assemble(VyrRawColldouble& seed) const
  {
    const double t = _tolerance;
    // The seed starts at exactly 0, and p follows the last position placed.
    seed.Append(0.0);
    double p = 0.0;
    for (const int index : _order)
    {
      const VyrQelSeedRange& record = _records[index];
      if (!record.active)
        continue;
      for (const double v : record.values)
      {
        // Values behind the last position or closer to it than the tolerance are dropped, which
        // also removes the doubled node at a junction.
        if (v <= p || v - p < t)
          continue;
        // With a tolerance of 0.001, 0.406 after 0.400 replaces it by 0.403. The start is exempt,
        // so 0 stays in place.
        if (v - p < kMergeRatio * t && p > 0.0)
        {
          seed[seed.Size()] = (v + p) / 2.0;
          p = seed[seed.Size()];
        }
        else
        {
          seed.Append(v);
          p = v;
        }
      }
    }
    // The seed must end at exactly 1. With a tolerance of 0.005, a last position of 0.998 is moved
    // to 1, while after 0.9 a new position 1 is added.
    if (std::fabs(1.0 - p) > t)
      seed.Append(1.0);
    else
      seed[seed.Size()] = 1.0;
  }

  void PlaceExtraPositions(VyrRawColldouble& seed, const VyrQelArrayOfPtr& extra) const
  {
    // With a tolerance of 0.002 the reach is 0.01. On the seed 0, 0.5, 1 the position 0.508 moves
    // the middle node, 0.3 is inserted, and 0.004 is dropped because the end nodes may not move.
    const double w = kExtraSnapRatio * _tolerance;
    for (int l = 1; l <= extra.Size(); ++l)
    {
      const auto* list = static_cast<const VyrRawColldouble*>(extra[l]);
      if (!list)
        continue;
      for (const double e : *list)
        for (int i = 1; i < seed.Size(); ++i)
        {
          if (!(seed[i] <= e && e <= seed[i + 1]))
            continue;
          if (e - seed[i] < w && i > 1)
            seed[i] = e;
          else if (seed[i + 1] - e < w && i + 1 != seed.Size())
            seed[i + 1] = e;
          else if (seed[i] + w < e && e < seed[i + 1] - w)
            seed.InsertAt(i + 1, e);
          // Each extra position is handled once, in the first interval that encloses it, even when
          // it lies on a node shared by two.
          break;
        }
    }
  }

  // The 1-based seed position nearest x within the first pair enclosing it (upper on ties), or 0.
  static int Locate(const VyrRawColldouble& seed, double x)
  {
    for (int i = 1; i < seed.Size(); ++i)
      if (seed[i] <= x && x <= seed[i + 1])
        return x - seed[i] < seed[i + 1] - x ? i : i + 1;
    return 0;
  }

  static void ImposeDistributions(VyrRawColldouble& seed, const VyrQelArrayOfPtr& imposed)
  {
    for (int l = 1; l <= imposed.Size(); ++l)
    {
      const auto* list = static_cast<const VyrRawColldouble*>(imposed[l]);
      if (!list || list->Size() == 0)
        continue;
      // The seed nodes nearest the list's two ends stay where they are; only what lies between is
      // replaced. On 0, 0.3, 0.5, 0.7, 1 the list 0.31, 0.4, 0.6, 0.69 gives 0, 0.3, 0.4, 0.6,
      // 0.7, 1.
      const int from = Locate(seed, (*list)[1]);
      const int to = Locate(seed, (*list)[list->Size()]);
      // A list with an end outside the seed, or with both ends at one node, is passed over.
      if (from == 0 || to == 0 || from >= to)
        continue;
      // Removing from the top down keeps the lower indexes valid.
      for (int k = to - 1; k > from; --k)
        seed.RemovePosition(k);
      for (int k = 2; k < list->Size(); ++k)
        seed.Append((*list)[k]);
      // The new positions were added at the end, and the next list is located by consecutive
      // pairs, so the order must be restored now.
      std::sort(seed.begin(), seed.end());
    }
  }

  const VyrQelMapUIntToPtr& _ranges;
  const VyrRawColldouble& _seed;
  std::vector<VyrQelSeedRange> _records;
  std::vector<int> _order;
  int _capacity = 0;
  int _passLimit = 0;
  double _tolerance = 0.0;
};
}  // namespace

VyrQelCompatibleWeldReconciliator::VyrQelCompatibleWeldReconciliator()
{
  _imposedRanges.Initialize(100, 0);
}

VyrQelCompatibleWeldReconciliator::~VyrQelCompatibleWeldReconciliator()
{
  Remove();
}

// Only the index ranges are owned and deleted here; wires, rows and lists behind the other
// pointers are left alone. The map is reset after the deletion so that it keeps no dangling
// pointers.
void VyrQelCompatibleWeldReconciliator::Remove()
{
  _wires.RemoveAll();
  _nodeRows.RemoveAll();
  _seeds.RemoveAll();
  _heights.RemoveAll();
  _extraPositions.RemoveAll();
  _imposedDistributions.RemoveAll();
  for (const auto& entry : _imposedRanges)
    delete static_cast<VyrRawCollint*>(entry.value);
  _imposedRanges.Initialize(100, 0);
  _seed.RemoveAll();
  _numberOfWelds = 0;
  _numberOfImposedRanges = 0;
}

HRESULT VyrQelCompatibleWeldReconciliator::Initialize(VyrQelArrayOfPtr& wires, VyrQelArrayOfPtr& nodeRows,
                                                      VyrRawColldouble& seeds, VyrQelArrayOfPtr& heights,
                                                      VyrQelArrayOfPtr& extraPositions,
                                                      VyrQelArrayOfPtr& imposedDistributions)
{
  // The old state goes first, so refused arguments leave an object without welds, on which Run
  // fails.
  Remove();
  if (wires.Size() == 0)
    return E_INVALIDARG;
  // These four arrays hold one entry per weld at the same index. Extra positions and imposed
  // distributions apply to the common seed and may have any size.
  if (nodeRows.Size() != wires.Size() || seeds.Size() != wires.Size() || heights.Size() != wires.Size())
    return E_UNEXPECTED;
  _numberOfWelds = wires.Size();
  _wires = wires;
  _nodeRows = nodeRows;
  _seeds = seeds;
  _heights = heights;
  _extraPositions = extraPositions;
  _imposedDistributions = imposedDistributions;
  return S_OK;
}

HRESULT VyrQelCompatibleWeldReconciliator::Run()
{
  // The second step reads the ranges and positions that this one stores. Since positions are
  // appended to _seed while indexes start from 0, _seed must be empty here, as Initialize leaves
  // it.
  VYR_TRY(ComputeLocalImposedSeeding());
  return SolveConflictingSeeding();
}

void VyrQelCompatibleWeldReconciliator::GetSeed(VyrRawColldouble& seed) const
{
  // Positions are added to what the caller's array already holds.
  seed.Append(_seed);
}

double VyrQelCompatibleWeldReconciliator::ElementSize(int weld, double length) const
{
  // A positive seed is a size and a negative one a number of elements: -4 on a length of 20 gives
  // 5. Zero means no size.
  const double seed = _seeds[weld + 1];
  if (seed > 0.0)
    return seed;
  if (seed < 0.0)
    return length / std::fabs(seed);
  return 0.0;
}

HRESULT VyrQelCompatibleWeldReconciliator::ComputeLocalImposedSeeding()
{
  if (_numberOfWelds == 0)
    return E_UNEXPECTED;
  _numberOfImposedRanges = 0;
  int totalRuns = 0;
  int offset = 0;
  unsigned int rowNumber = 0;
  for (int i = 0; i < _numberOfWelds; ++i)
  {
    auto* wire = static_cast<VyrQelGeomWire*>(_wires[i + 1]);
    if (!wire)
      continue;
    const double length = wire->GetLength();
    const double size = ElementSize(i, length);
    // A weld without size counts as one element: h is then its length.
    const int interior = size > 0.0 ? std::max(VyrQelMath::ComputeNumberOfNode(length, size), 0) : 0;
    // The regular element length against which spacings are judged: 4 interior nodes on a length
    // of 20 give 4.
    const double h = length / (interior + 1);
    const auto* heights = static_cast<const VyrRawColldouble*>(_heights[i + 1]);
    const auto* rows = static_cast<const VyrQelArrayOfPtr*>(_nodeRows[i + 1]);
    if (!rows)
      continue;
    for (int r = 1; r <= rows->Size(); ++r)
    {
      const auto* row = static_cast<const VyrRawColldouble*>((*rows)[r]);
      if (!row)
        continue;
      std::vector<double> abscissas{0.0};
      double c = 0.0;
      const int points = row->Size() / 3;
      for (int p = 0; p + 1 < points; ++p)
      {
        const double d = Distance(*row, p, p + 1);
        // A step too short to separate two nodes is skipped and its length not counted. With h =
        // 10, steps of 10, 1, 10 give the abscissas 0, 10, 20.
        if (d > kSameNodeRatio * h)
        {
          c += d;
          abscissas.push_back(c);
        }
      }
      const int q = static_cast<int>(abscissas.size());
      // Each row is scaled by its own total, which makes rows of different lengths comparable: 0,
      // 10, 20 becomes 0, 0.5, 1. A row without length gives 0 and avoids a division by zero.
      for (const double a : abscissas)
        _seed.Append(c > kEpsilon ? a / c : 0.0);

      auto matchesHeight = [&](double g) {
        if (!heights)
          return false;
        for (const double v : *heights)
          if (kEpsilon <= v && v <= kHeightRatio * h && kHeightMatchLow <= g / v && g / v <= kHeightMatchHigh)
            return true;
        return false;
      };
      VyrRawCollint ranges;
      int open = -1;
      // Ends the current run, if there is one, and stores its first and last node as indexes into
      // the common seed.
      auto close = [&](int last) {
        if (open < 0)
          return;
        ranges.Append(open + offset);
        ranges.Append(last + offset);
        ++_numberOfImposedRanges;
        ++totalRuns;
        open = -1;
      };
      // Consecutive imposed segments form one run. With h = 10 and spacings 10, 4, 4, 10, segments
      // 1 and 2 qualify and the run covers nodes 1 to 3.
      for (int t = 0; t + 1 < q; ++t)
      {
        const double g = abscissas[t + 1] - abscissas[t];
        if (matchesHeight(g) || g < kShortSpacingRatio * h)
        {
          if (open < 0)
            open = t;
        }
        else
          close(t);
      }
      // A run that reaches the end of the row has no regular segment after it to close it.
      close(q - 1);
      // Until a first run is found, a row without one is imposed whole, so the solver has
      // something to work on. Such a row does not count in totalRuns; once a run exists, later
      // rows without one add no range.
      if (ranges.Size() == 0 && totalRuns == 0)
      {
        ranges.Append(offset);
        ranges.Append(offset + q - 1);
        ++_numberOfImposedRanges;
      }
      // The map owns this copy until Remove deletes it.
      if (ranges.Size() > 0)
        _imposedRanges.Add(rowNumber, new VyrRawCollint(ranges));
      // Keeps the indexes in step with the q positions just appended to _seed.
      offset += q;
      ++rowNumber;
    }
  }
  return S_OK;
}

HRESULT VyrQelCompatibleWeldReconciliator::SolveConflictingSeeding()
{
  // Without imposed ranges there is nothing to reconcile, and _seed stays as it is.
  if (_numberOfImposedRanges == 0)
    return S_OK;
  SeedSolver solver(_imposedRanges, _seed, _numberOfImposedRanges);
  // The solver holds a reference to _seed, so the result is built apart and assigned afterwards.
  // On failure it is empty, and so is _seed then.
  VyrRawColldouble seed;
  const HRESULT result = solver.Solve(seed, _extraPositions, _imposedDistributions);
  _seed = seed;
  return result;
}

// The average is a plain mean over the welds that have a size, whatever their lengths: sizes 4 and
// 6 give 5. One weld of no length makes the whole call fail.
HRESULT VyrQelCompatibleWeldReconciliator::ComputeMeshSizes(double& minimum, double& maximum, double& average)
{
  minimum = std::numeric_limits<double>::max();
  maximum = -1.0;
  average = 0.0;
  if (_numberOfWelds == 0)
    return VYR_FAIL("no weld to size");
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < _numberOfWelds; ++i)
  {
    auto* wire = static_cast<VyrQelGeomWire*>(_wires[i + 1]);
    if (!wire)
      continue;
    const double length = wire->GetLength();
    if (length < kEpsilon)
      return VYR_FAIL("a weld has no length");
    // A weld without size takes no part: a size of 0 would leave its stretches without node.
    const double size = ElementSize(i, length);
    if (size <= 0.0)
      continue;
    minimum = std::min(minimum, size);
    maximum = std::max(maximum, size);
    sum += size;
    ++count;
  }
  if (count == 0)
    return VYR_FAIL("no weld has an element size");
  average = sum / count;
  return S_OK;
}

HRESULT VyrQelCompatibleWeldReconciliator::ComputeOrientation(int weld, int& orientation)
{
  orientation = 0;
  if (weld < 0 || weld >= _numberOfWelds)
    return E_INVALIDARG;
  auto* wire = static_cast<VyrQelGeomWire*>(_wires[weld + 1]);
  if (!wire)
    return VYR_FAIL("the weld has no wire");
  const double length = wire->GetLength();
  const double seed = _seeds[1];
  const double size = seed > 0.0 ? seed : (seed < 0.0 ? length / std::fabs(seed) : 0.0);
  const double sag = size > 0.0 ? kSagRatio * size : kNoSizeSagRatio * length;
  VyrQelTessCurve* curve = wire->GetCurve(sag);
  if (!curve)
    return VYR_FAIL("the weld's wire gives no curve");
  const auto* rows = static_cast<const VyrQelArrayOfPtr*>(_nodeRows[weld + 1]);
  if (!rows)
    return VYR_FAIL("the weld has no node rows");
  for (int r = 1; r <= rows->Size(); ++r)
  {
    const auto* row = static_cast<const VyrRawColldouble*>((*rows)[r]);
    if (!row)
      continue;
    // The row's points are projected on the curve, and the order of their abscissas shows whether
    // the row runs with or against the wire.
    std::vector<double> abscissas;
    for (int p = 0; p < row->Size() / 3; ++p)
    {
      const double point[3] = {(*row)[3 * p + 1], (*row)[3 * p + 2], (*row)[3 * p + 3]};
      double closest[3];
      double s = 0.0, d = 0.0;
      curve->ClosestPoint(point, closest, s, d);
      abscissas.push_back(s);
    }
    const int m = static_cast<int>(abscissas.size());
    int c = 0;
    for (int k = 0; k + 1 < m; ++k)
      if (abscissas[k + 1] - abscissas[k] > 0.0)
        ++c;
    // Ascending steps are weighed against the remaining points: five ascending points give 4 to 1
    // and the orientation 1. A tie, as with two ascending points at 1 to 1, leaves the decision to
    // the next row.
    if (c > m - c)
    {
      orientation = 1;
      return S_OK;
    }
    if (c < m - c)
    {
      orientation = -1;
      return S_OK;
    }
  }
  return VYR_FAIL("no node row tells the weld's orientation");
}

HRESULT VyrQelCompatibleWeldReconciliator::GetDistribution(int weld, VyrRawColldouble& distribution)
{
  distribution.RemoveAll();
  if (weld < 0 || weld >= _numberOfWelds)
    return E_INVALIDARG;
  auto* wire = static_cast<VyrQelGeomWire*>(_wires[weld + 1]);
  if (!wire)
    return E_UNEXPECTED;
  const double length = wire->GetLength();
  if (length < kEpsilon)
    return VYR_FAIL("the weld has no length");
  double minimum = 0.0, maximum = 0.0, average = 0.0;
  VYR_TRY(ComputeMeshSizes(minimum, maximum, average));
  int orientation = 0;
  VYR_TRY(ComputeOrientation(weld, orientation));
  VyrRawColldouble breaks;
  VYR_TRY(wire->GetTangencyDiscontinuities(kBreakAngle, kSagRatio * average, breaks));

  distribution.Append(0.0);
  double p = 0.0;
  const int count = _seed.Size();
  for (int k = 1; k <= count - 1; ++k)
  {
    // Against the wire, the seed is mirrored and read from its end, so positions still ascend: 0,
    // 0.3, 1 becomes 0, 0.7, 1.
    const double x = orientation == 1 ? _seed[k + 1] : 1.0 - _seed[count - k];
    // The smallest size of all welds sets the subdivision, and interior nodes plus one make the
    // pieces. Two pieces between 0 and 0.4 add 0.2 and 0.4, so the seed position itself is always
    // placed.
    const int nb = VyrQelMath::ComputeNumberOfNode((x - p) * length, minimum) + 1;
    for (int j = 1; j <= nb; ++j)
      distribution.Append(p + j * (x - p) / nb);
    p = x;
  }
  for (const double s : breaks)
  {
    // Breaks are lengths along the wire and must be normalized before the comparison. The nearer
    // node of the enclosing interval moves onto the break, so the node count stays the same: a
    // break at 0.52 between 0.5 and 0.6 turns 0.5 into 0.52. On a tie the upper node moves.
    const double u = s / length;
    for (int k = 1; k < distribution.Size(); ++k)
      if (distribution[k] <= u && u <= distribution[k + 1])
      {
        if (distribution[k + 1] - u > u - distribution[k])
          distribution[k] = u;
        else
          distribution[k + 1] = u;
        break;
      }
  }
  return S_OK;
}
