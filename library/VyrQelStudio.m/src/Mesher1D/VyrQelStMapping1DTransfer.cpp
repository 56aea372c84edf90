// The 1D mapping's transfer: the points of one receiver set, and the fractions of the transmitter
// nodes carried over by ratio or along a direction.
#include "VyrQelStMapping1D.h"

#include "VyrIQelStPartition.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStMapping1DLocal.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace VyrQelStMapping1DLocal;

namespace
{
// Owns the points made while one set is built.
struct OwnedPoints
{
  // The points are deleted with the struct, so an early return at any step of a build frees them.
  // A point that has to outlive the build is cloned first.
  std::vector<VyrQelPointOnSupport*> points;
  ~OwnedPoints()
  {
    for (VyrQelPointOnSupport* point : points)
      delete point;
  }
  // A null point passes through without being stored, so a caller can wrap a creation call in Keep
  // and test the result once.
  VyrQelPointOnSupport* Keep(VyrQelPointOnSupport* point)
  {
    if (point)
      points.push_back(point);
    return point;
  }
};

// A point of a vertex partition, at the vertex and located on it.
VyrQelPointOnSupport* VertexPoint(VyrIQelStPartition* vertex)
{
  // The caller owns the returned point. Null comes back both for a missing vertex and for a failed
  // creation, so callers need to test only the result.
  if (!vertex)
    return nullptr;
  VyrQelPointOnSupport* point = vertex->CreatePoint();
  if (!point)
    return nullptr;
  // If no centre can be estimated, the point keeps the coordinates it was created with and is
  // still located on the vertex.
  double center[3] = {};
  if (SUCCEEDED(vertex->EstimateCenter(center)))
    point->SetCoordinates(center);
  point->LocateOnSupport(nullptr, 1);
  return point;
}
}  // namespace

// The points of one receiver set ------------------------------------------------------------------

HRESULT VyrQelStMapping1D::BuildSetPoints(int set, const Chain& chain, const std::vector<double>& fractions,
                                          VyrQelPointOnSupport* start, VyrQelPointOnSupport* end, bool reversed)
{
  // vertices[j] is the index of the fraction that the vertex after partition j takes over. With
  // five fractions, two partitions and vertices[0] = 2, fractions 0 and 1 become points inside the
  // first partition, the vertex stands for fraction 2, and fractions 3 and 4 go to the second
  // partition.
  std::vector<int> vertices;
  VYR_TRY(ComputeInternalPositions(chain, fractions, vertices));
  // The clamp needs at least one curve, or size() - 1 wraps round. Both propagations compare the
  // set with the number of curves before they come here.
  VyrQelTessCurve* curve = _curves[std::min(static_cast<std::size_t>(set), _curves.size() - 1)];
  const double length = curve->GetLength(-1);
  const bool closed = chain.IsClosed();
  const int n = static_cast<int>(fractions.size());
  const int k = chain.partitions.GetNumberOf();

  // A point of the set with the fraction along the partition it belongs to.
  struct Placed
  {
    VyrQelPointOnSupport* point;
    double fraction;
  };
  // start and end stay the caller's, while the points created below belong to this holder. The
  // mapping keeps clones of both kinds, so no pointer in placed is used after the call.
  OwnedPoints made;
  std::vector<Placed> placed{{start, 0.0}};
  int next = 0;
  for (int j = 0; j < k; ++j)
  {
    VyrIQelStPartition* partition = chain.partitions[j];
    const int orientation = closed ? -1 : chain.orientations[static_cast<std::size_t>(j)];
    const double before = j > 0 ? chain.cumulative[static_cast<std::size_t>(j) - 1] : 0.0;
    const double after = chain.cumulative[static_cast<std::size_t>(j)];
    const double span = after - before;
    const double base = orientation > 0 ? before : after;
    // The last partition takes all the fractions that are left and gets no far vertex, because the
    // caller's end point closes the list. A closed chain is finished after its first partition for
    // the same reason.
    const bool lastPartition = closed || j + 1 == k;
    const int upto = lastPartition ? n : vertices[static_cast<std::size_t>(j)];
    std::vector<Placed> inner;
    for (int i = next; i < upto; ++i)
    {
      const double r = fractions[static_cast<std::size_t>(i)];
      // On an open chain the start and end points already stand at 0 and 1, so an inner point
      // there would double one of them.
      if (!closed && (r == 0.0 || r == 1.0))
        return VYR_FAIL("an inner fraction falls on an end of an open chain");
      // The curve is addressed by abscissa, not by fraction: 0.25 on a curve of length 80 is
      // abscissa 20.
      VyrQel1DPointOnSupport onCurve(curve, r * length);
      VyrQelPointOnSupport* point = made.Keep(partition->CreatePoint());
      if (!point)
        return E_OUTOFMEMORY;
      point->SetCoordinates(onCurve.GetCoordinates());
      point->LocateOnSupport(nullptr, 1);
      // Rescales the chain's fraction to the partition, measured from the end where the partition
      // itself begins. For a partition covering 0.4 to 1.0, r = 0.55 gives 0.15 / 0.6 = 0.25 when
      // it runs forward and 0.45 / 0.6 = 0.75 when it runs backward. A partition without extent
      // gives 0 instead of a division by zero.
      const double along = span > 0.0 ? (orientation > 0 ? (r - base) / span : (base - r) / span) : 0.0;
      inner.push_back({point, along});
    }
    // The fractions run along the partition itself; the points stay in chain order.
    if (orientation < 0)
    {
      std::vector<double> along;
      for (const Placed& p : inner)
        along.push_back(p.fraction);
      std::reverse(along.begin(), along.end());
      for (std::size_t i = 0; i < inner.size(); ++i)
        inner[i].fraction = along[i];
    }
    placed.insert(placed.end(), inner.begin(), inner.end());
    if (lastPartition)
      break;
    VyrIQelStPartition* first = nullptr;
    VyrIQelStPartition* second = nullptr;
    Ends(partition, first, second);
    // Going along the chain, a forward partition is left through its second end and a backward one
    // through its first.
    VyrIQelStPartition* far = orientation > 0 ? second : first;
    VyrQelPointOnSupport* vertex = made.Keep(VertexPoint(far));
    if (!vertex)
      return VYR_FAIL("the far vertex of a partition has no point");
    placed.push_back({vertex, 1.0});
    // Skips the fraction the vertex has just stood in for. Without the + 1 it would also get a
    // point inside the next partition.
    next = vertices[static_cast<std::size_t>(j)] + 1;
  }
  placed.push_back({end, 1.0});

  if (reversed && placed.size() > 2)
  {
    // The located fractions ran backwards: the inner points are put in chain order, their
    // fractions stay as they were computed.
    std::vector<VyrQelPointOnSupport*> points;
    for (std::size_t i = 1; i + 1 < placed.size(); ++i)
      points.push_back(placed[i].point);
    std::reverse(points.begin(), points.end());
    for (std::size_t i = 1; i + 1 < placed.size(); ++i)
      placed[i].point = points[i - 1];
  }

  // Slot of the partition whose range is being filled, or -1 before the first one. Each range is a
  // half-open pair of indices into _points that leaves the vertex points out. Two partitions with
  // two and one inner points give the sequence start, 1, 2, vertex, 4, end, and so the ranges [1,
  // 3) and [4, 5).
  int current = -1;
  for (std::size_t i = 0; i < placed.size(); ++i)
  {
    const int index = static_cast<int>(_points.size());
    VyrQelPointOnSupport* clone = placed[i].point ? placed[i].point->Clone() : nullptr;
    if (!clone)
      return E_OUTOFMEMORY;
    _points.push_back(clone);
    _fractions.push_back(placed[i].fraction);
    // A vertex point ends one partition's points and starts the next one's, wherever the reversal
    // above has put it.
    const bool closes = clone->GetSupportDimension() == 0 || (closed && (i == 0 || i + 1 == placed.size()));
    if (closes)
    {
      if (current >= 0)
        _ranges[2 * static_cast<std::size_t>(current) + 1] = index;
      // The last point of a set opens no new range, and the total in _setOffsets.back() caps the
      // number of ranges over all sets.
      if (i + 1 < placed.size() && static_cast<int>(_rangePartitions.size()) < _setOffsets.back())
      {
        const int slot = static_cast<int>(_rangePartitions.size());
        // Slots count through all sets, so the set's own offset is taken off to find the partition
        // in its chain: with offsets 0 and 2, slot 3 is partition 1 of set 1. This relies on the
        // earlier sets having filled all their slots.
        const int inSet = slot - _setOffsets[static_cast<std::size_t>(set)];
        if (inSet < k)
        {
          _rangePartitions.push_back(chain.partitions[inSet]);
          // The range starts empty, just after the closing point, and stays so if the partition
          // receives no inner point.
          _ranges.push_back(index + 1);
          _ranges.push_back(index + 1);
          current = slot;
        }
      }
    }
    else if (current >= 0)
      _ranges[2 * static_cast<std::size_t>(current) + 1] = index + 1;
  }
  _pointCount = static_cast<int>(_points.size());
  return S_OK;
}

// Propagations ----------------------------------------------------------------------------------

HRESULT VyrQelStMapping1D::PropagateOnRatio(const std::vector<double>& t)
{
  if (t.empty())
    return VYR_FAIL("no ratios are given");
  const int n = static_cast<int>(t.size());
  // BuildSetPoints only appends to the shared lists, so the results of an earlier propagation have
  // to go before the first set.
  ClearComputed();
  for (int set = 0; set < _setCount; ++set)
  {
    Chain chain;
    VYR_TRY(ReceiverChain(set, chain));
    // A chain of k partitions has k - 1 inner vertices and each uses up one fraction, so n must be
    // at least k - 1.
    if (chain.partitions.GetNumberOf() > n + 1)
      return E_UNEXPECTED;
    // A set that runs against the transmitters gets the mirrored ratios in reverse order, which
    // keeps them ascending: 0.2 and 0.5 become 0.5 and 0.8.
    std::vector<double> r(t);
    if (_orientations[static_cast<std::size_t>(set)] < 0)
      for (int i = 0; i < n; ++i)
        r[static_cast<std::size_t>(i)] = 1.0 - t[static_cast<std::size_t>(n - 1 - i)];
    // Records where the set begins. With the total pushed after the loop, the points of set s lie
    // between offsets s and s + 1, also for the last set.
    _pointOffsets.push_back(static_cast<int>(_points.size()));
    if (static_cast<std::size_t>(set) >= _curves.size())
      return E_UNEXPECTED;
    OwnedPoints ends;
    VyrQelPointOnSupport* start = nullptr;
    VyrQelPointOnSupport* end = nullptr;
    if (!chain.IsClosed())
    {
      start = ends.Keep(VertexPoint(chain.ends[0]));
      end = ends.Keep(VertexPoint(chain.ends[1]));
    }
    else
    {
      if (chain.partitions.GetNumberOf() != 1)
        return VYR_FAIL("a closed chain has more than one partition");
      // A closed chain has no end vertices, so its start and end are two points of the same
      // partition, put at its two boundary sides.
      start = ends.Keep(chain.partitions[0]->CreatePoint());
      end = ends.Keep(chain.partitions[0]->CreatePoint());
      if (start && start->Is1DPointOnSupport())
        start->SetBoundaryPosition(start, -1);
      if (end && end->Is1DPointOnSupport())
        end->SetBoundaryPosition(end, 1);
    }
    if (!start || !end)
      return VYR_FAIL("the chain's start or end point is missing");
    VYR_TRY(BuildSetPoints(set, chain, r, start, end, false));
  }
  _pointOffsets.push_back(static_cast<int>(_points.size()));
  return S_OK;
}

HRESULT VyrQelStMapping1D::PropagateOnDirection(const std::vector<double>& t, const double* direction)
{
  if (t.empty())
    return E_INVALIDARG;
  ClearComputed();
  std::vector<VyrQelPointOnSupport*> positions;
  VyrQelPointOnSupport* transmitterStart = nullptr;
  // The result is checked only after the positions have an owner, so points made before a failure
  // are freed too.
  const HRESULT computed = ComputeCoordinates(t, positions, transmitterStart);
  OwnedPoints owned;
  for (VyrQelPointOnSupport* position : positions)
    owned.Keep(position);
  owned.Keep(transmitterStart);
  VYR_TRY(computed);
  Chain transmitters;
  VYR_TRY(OrderChain(_transmitters, transmitters));
  const int n = static_cast<int>(t.size());

  for (int set = 0; set < _setCount; ++set)
  {
    Chain chain;
    VYR_TRY(ReceiverChain(set, chain));
    // Besides having enough nodes for the inner vertices, both chains must be open or both closed,
    // since a closed chain takes its start from the transmitters' start.
    if (chain.partitions.GetNumberOf() > n + 1 || chain.IsClosed() != transmitters.IsClosed() ||
        static_cast<std::size_t>(set) >= _curves.size())
      return VYR_FAIL("the receiving chain does not match the transmitting one");
    VyrQelTessCurve* curve = _curves[static_cast<std::size_t>(set)];
    double reach = 0.0;
    if (direction)
      VYR_TRY(ComputeCurvesDistance(curve, reach));

    // Places a point of the curve at a position: the closest point, or the point met along the
    // direction through it.
    const auto place = [&](VyrQelPointOnSupport& point, const double* at) -> HRESULT {
      if (!direction)
      {
        point.SetCoordinates(at);
        return point.LocateOnSupport(nullptr, 1);
      }
      double a[3];
      double b[3];
      for (int k = 0; k < 3; ++k)
      {
        // The search segment reaches to both sides of the position. With reach 2 and direction (0,
        // 0, 1), the origin gives the segment from (0, 0, 2) to (0, 0, -2). The direction is not
        // normalised here, so its length scales the segment.
        a[k] = at[k] + reach * direction[k];
        b[k] = at[k] - reach * direction[k];
      }
      double separation = 0.0;
      VYR_TRY(point.LocateNearsSegments(a, b, separation));
      return separation > reach * reach ? E_FAIL : S_OK;
    };

    OwnedPoints made;
    VyrQelPointOnSupport* cut = nullptr;
    if (chain.IsClosed())
    {
      if (!curve->IsClose())
        curve->SetClose();
      if (!chain.partitions[0])
        return VYR_FAIL("the closed receiving chain has no first partition");
      cut = made.Keep(chain.partitions[0]->CreatePoint());
      if (!cut || !transmitterStart)
        return E_OUTOFMEMORY;
      // The transmitters' start, carried over to the receiver, decides where the closed chain is
      // cut open.
      VYR_TRY(place(*cut, transmitterStart->GetCoordinates()));
    }
    VyrQel1DPointOnSupport curveStart(curve, 0.0);
    const double length = curve->GetLength(-1);
    // The length divides every abscissa below, so a curve without length is refused first.
    if (length <= 0.0)
      return VYR_FAIL("the receiving curve has no length");

    std::vector<double> r;
    bool reversed = false;
    const bool backwards = _orientations[static_cast<std::size_t>(set)] < 0;
    for (int i = 0; i < n; ++i)
    {
      // For a set of opposite orientation the positions are read from the last to the first, so
      // they arrive in the receiver's own order.
      const int source = backwards ? n - 1 - i : i;
      VyrQel1DPointOnSupport onCurve(curve, 0.0);
      VYR_TRY(place(onCurve, positions[static_cast<std::size_t>(source)]->GetCoordinates()));
      const double fraction = onCurve.GetAbscissa() / length;
      // One step back is enough to mark the set: 0.3 followed by 0.1 makes BuildSetPoints turn the
      // order of the inner points.
      if (!r.empty() && fraction < r.back())
        reversed = true;
      if (!r.empty() && std::fabs(fraction - r.back()) < DBL_EPSILON)
        return VYR_FAIL("two transmitted nodes fall on one place of the curve");
      if (!chain.IsClosed() &&
          (fraction == 0.0 || fraction == 1.0 || fraction < _ratioTolerance * t[static_cast<std::size_t>(source)]))
        return VYR_FAIL("a transmitted node falls on an end of the open curve");
      r.push_back(fraction);
    }

    VyrQelPointOnSupport* start = nullptr;
    VyrQelPointOnSupport* end = nullptr;
    if (!chain.IsClosed())
    {
      start = made.Keep(VertexPoint(chain.ends[0]));
      end = made.Keep(VertexPoint(chain.ends[1]));
    }
    else
    {
      // Both ends of a closed chain lie at the cut. Two clones are made because BuildSetPoints
      // takes a separate start and end; cut is not null here, as the closed branch above returned
      // otherwise.
      start = made.Keep(cut->Clone());
      end = made.Keep(cut->Clone());
    }
    if (!start || !end)
      return VYR_FAIL("no end points for the receiving chain");
    _pointOffsets.push_back(static_cast<int>(_points.size()));
    VYR_TRY(BuildSetPoints(set, chain, r, start, end, reversed));
  }
  _pointOffsets.push_back(static_cast<int>(_points.size()));
  return S_OK;
}
